/*
 * Times a whole Firebird insert path. It attaches, builds a write parameter block, prepares the
 * parameterised INSERT once, and then, for each row, fills the input message by hand and executes
 * it in a transaction of its own that is committed at once. Last it frees the statement and
 * detaches. The clock starts before the attach, so connecting and teardown are part of the
 * returned seconds. The message layout comes from the statement's input metadata: each parameter's
 * offset and its null indicator.
 */
#include "fb_insert.h"

#include <firebird/Interface.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fb_client.h"

double FirebirdInsertSeconds(const std::string& target, const std::string& user, const std::string& password,
                             int first, int rows) {
    Firebird::IMaster* master = Firebird::fb_get_master_interface();
    Firebird::IStatus* owned = master->getStatus();
    Firebird::CheckStatusWrapper checked(owned);
    Firebird::CheckStatusWrapper* status = &checked;
    const auto start = std::chrono::steady_clock::now();

    Firebird::IXpbBuilder* dpb = master->getUtilInterface()->getXpbBuilder(status, Firebird::IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(status, isc_dpb_user_name, user.c_str());
    dpb->insertString(status, isc_dpb_password, password.c_str());
    Firebird::IProvider* provider = master->getDispatcher();
    Firebird::IAttachment* attachment =
        provider->attachDatabase(status, target.c_str(), dpb->getBufferLength(status), dpb->getBuffer(status));
    bench::CheckFirebird(status);

    // Read committed, the usual choice for short writes that see the last committed rows.
    Firebird::IXpbBuilder* tpb = master->getUtilInterface()->getXpbBuilder(status, Firebird::IXpbBuilder::TPB, nullptr, 0);
    for (const unsigned char tag : {isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_wait})
        tpb->insertTag(status, tag);
    const unsigned tpbLength = tpb->getBufferLength(status);
    const unsigned char* tpbBuffer = tpb->getBuffer(status);
    bench::CheckFirebird(status);

    Firebird::ITransaction* transaction = attachment->startTransaction(status, tpbLength, tpbBuffer);
    // This transaction serves only the prepare and is committed right after it, since every row
    // gets its own.
    Firebird::IStatement* statement = attachment->prepare(
        status, transaction, 0, "INSERT INTO MERENJE (ID, NAZIV, IZNOS) VALUES (?, ?, ?)", 3,
        Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    bench::CheckFirebird(status);
    transaction->commit(status);
    bench::CheckFirebird(status);
    Firebird::IMessageMetadata* input = statement->getInputMetadata(status);
    bench::CheckFirebird(status);
    // One message buffer, sized by the metadata, is reused for every row; only the values in it
    // change.
    std::vector<unsigned char> message(input->getMessageLength(status));
    const unsigned idAt = input->getOffset(status, 0);
    const unsigned nameAt = input->getOffset(status, 1);
    const unsigned amountAt = input->getOffset(status, 2);
    // The three null indicators are zeroed once, which marks every parameter not null for all
    // rows.
    for (unsigned i = 0; i < 3; ++i) std::memset(&message[input->getNullOffset(status, i)], 0, sizeof(std::int16_t));

    for (int id = first; id < first + rows; ++id) {
        const std::int32_t idValue = id;
        std::memcpy(&message[idAt], &idValue, sizeof idValue);
        const std::string name = "artikal " + std::to_string(id);
        const std::uint16_t length = static_cast<std::uint16_t>(name.size());
        // The name goes in as a 16-bit length followed by its bytes; for id 7, "artikal 7" is
        // stored with length 9.
        std::memcpy(&message[nameAt], &length, sizeof length);
        std::memcpy(&message[nameAt + sizeof length], name.data(), name.size());
        // For id 7 the amount is 7 * 100 + 50 = 750.
        const std::int64_t amount = static_cast<std::int64_t>(id) * 100 + 50;
        std::memcpy(&message[amountAt], &amount, sizeof amount);
        // A fresh transaction per row, committed before the next row, is the auto-commit pattern
        // being measured.
        Firebird::ITransaction* own = attachment->startTransaction(status, tpbLength, tpbBuffer);
        statement->execute(status, own, input, message.data(), nullptr, nullptr);
        bench::CheckFirebird(status);
        own->commit(status);
        bench::CheckFirebird(status);
    }

    input->release();
    // The statement and its metadata are released before the detach because both belong to the
    // attachment.
    statement->free(status);
    attachment->detach(status);
    bench::CheckFirebird(status);
    provider->release();
    // The TPB builder must outlive the loop because tpbBuffer points into it and is passed to
    // every startTransaction.
    tpb->dispose();
    dpb->dispose();
    owned->dispose();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
