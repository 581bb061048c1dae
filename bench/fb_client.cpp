/*
 * Wraps one Firebird attachment for the benchmarks. The constructor attaches with a user and
 * password and builds two transaction parameter blocks, both read committed with record versions
 * and waiting: one for writing, one read-only. Every call reports through the one status wrapper
 * the object owns and then hands it to CheckFirebird, which turns an error into
 * std::runtime_error. Prepare keeps each statement with its output metadata and a buffer sized to
 * its output message. Run looks statements up there, so it accepts only statements this object
 * prepared, and the destructor frees them before detaching.
 */
#include "fb_client.h"

#include <stdexcept>

namespace bench {
namespace {

// Builds the parameter block once, so Begin can reuse the bytes. They are copied out of the
// builder before dispose, because the buffer belongs to the builder. The status is checked once at
// the end, so an error from any builder call still becomes an exception.
std::vector<unsigned char> Tpb(Firebird::IMaster* master, Firebird::CheckStatusWrapper* status, bool readOnly) {
    Firebird::IXpbBuilder* tpb = master->getUtilInterface()->getXpbBuilder(status, Firebird::IXpbBuilder::TPB, nullptr, 0);
    for (const unsigned char tag : {static_cast<unsigned char>(readOnly ? isc_tpb_read : isc_tpb_write),
                                    static_cast<unsigned char>(isc_tpb_read_committed),
                                    static_cast<unsigned char>(isc_tpb_rec_version),
                                    static_cast<unsigned char>(isc_tpb_wait)})
        tpb->insertTag(status, tag);
    const unsigned char* buffer = tpb->getBuffer(status);
    std::vector<unsigned char> bytes(buffer, buffer + tpb->getBufferLength(status));
    tpb->dispose();
    CheckFirebird(status);
    return bytes;
}

}  // namespace

void CheckFirebird(Firebird::CheckStatusWrapper* status) {
    // Only the error bit matters; a status holding just warnings returns without throwing.
    if (!(status->getState() & Firebird::IStatus::STATE_ERRORS)) return;
    char text[512];
    Firebird::fb_get_master_interface()->getUtilInterface()->formatStatus(text, sizeof text, status);
    // The status is reset before throwing, so the shared wrapper starts clean for the next call
    // after a caught exception.
    status->init();
    throw std::runtime_error(text);
}

FbAttachment::FbAttachment(const std::string& target, const std::string& user, const std::string& password)
    : master_(Firebird::fb_get_master_interface()), owned_(master_->getStatus()), status_(owned_) {
    Firebird::IXpbBuilder* dpb =
        master_->getUtilInterface()->getXpbBuilder(&status_, Firebird::IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&status_, isc_dpb_user_name, user.c_str());
    dpb->insertString(&status_, isc_dpb_password, password.c_str());
    provider_ = master_->getDispatcher();
    attachment_ =
        provider_->attachDatabase(&status_, target.c_str(), dpb->getBufferLength(&status_), dpb->getBuffer(&status_));
    dpb->dispose();
    // Checked after dispose, so the DPB builder is released before any attach error is thrown.
    CheckFirebird(&status_);
    write_ = Tpb(master_, &status_, false);
    read_ = Tpb(master_, &status_, true);
}

FbAttachment::~FbAttachment() {
    // Prepared statements are freed first because they belong to the attachment that is detached
    // below.
    for (Prepared& p : prepared_) {
        if (p.output) p.output->release();
        p.statement->free(&status_);
    }
    if (attachment_) attachment_->detach(&status_);
    if (provider_) provider_->release();
    owned_->dispose();
}

Firebird::ITransaction* FbAttachment::Begin(bool readOnly) {
    // Each call starts a new transaction from the prebuilt bytes; the caller owns it and ends it
    // with Commit.
    const std::vector<unsigned char>& tpb = readOnly ? read_ : write_;
    Firebird::ITransaction* transaction =
        attachment_->startTransaction(&status_, static_cast<unsigned>(tpb.size()), tpb.data());
    CheckFirebird(&status_);
    return transaction;
}

void FbAttachment::Commit(Firebird::ITransaction* transaction) {
    transaction->commit(&status_);
    CheckFirebird(&status_);
}

Firebird::IStatement* FbAttachment::Prepare(const std::string& sql) {
    // Preparing needs a transaction, so a short read-only one is begun and committed at once; Run
    // later executes the statement under the caller's transaction.
    Firebird::ITransaction* transaction = Begin(true);
    Firebird::IStatement* statement =
        attachment_->prepare(&status_, transaction, 0, sql.c_str(), 3, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    CheckFirebird(&status_);
    Commit(transaction);
    Firebird::IMessageMetadata* output = statement->getOutputMetadata(&status_);
    CheckFirebird(&status_);
    const unsigned length = output->getMessageLength(&status_);
    // The output buffer is sized once here from the metadata, so Run reuses it instead of
    // allocating on every call.
    prepared_.push_back({statement, output, std::vector<unsigned char>(length)});
    return statement;
}

void FbAttachment::Run(Firebird::IStatement* statement, Firebird::ITransaction* transaction) {
    // Linear search by pointer; a statement not found here throws std::logic_error instead of
    // executing.
    for (Prepared& p : prepared_) {
        if (p.statement != statement) continue;
        statement->execute(&status_, transaction, nullptr, nullptr, p.output, p.buffer.data());
        CheckFirebird(&status_);
        return;
    }
    throw std::logic_error("a statement not prepared here");
}

void FbAttachment::Execute(Firebird::ITransaction* transaction, const std::string& sql) {
    attachment_->execute(&status_, transaction, 0, sql.c_str(), 3, nullptr, nullptr, nullptr, nullptr);
    CheckFirebird(&status_);
}

std::size_t FbAttachment::ReadAll(Firebird::ITransaction* transaction, const std::string& sql) {
    Firebird::IResultSet* rows =
        attachment_->openCursor(&status_, transaction, 0, sql.c_str(), 3, nullptr, nullptr, nullptr, nullptr, 0);
    CheckFirebird(&status_);
    Firebird::IMessageMetadata* output = rows->getMetadata(&status_);
    std::vector<unsigned char> buffer(output->getMessageLength(&status_));
    std::size_t count = 0;
    while (rows->fetchNext(&status_, buffer.data()) == Firebird::IStatus::RESULT_OK) ++count;
    CheckFirebird(&status_);
    output->release();
    // The cursor close is checked separately, so an error on close also throws.
    rows->close(&status_);
    CheckFirebird(&status_);
    return count;
}

}  // namespace bench
