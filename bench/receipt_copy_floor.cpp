/*
 * Times, step by step, the least work a client must do to copy the shop's paid receipts to the
 * central service, using the Firebird client interface directly. Prepared holds one statement with
 * its message buffers. KeyStatements keeps one Prepared for each length of key list.
 * ReceiptCopyFloorSeconds runs a loop over two attachments: it reads the receipts waiting for a
 * verdict, posts a check and writes the verdicts, then counts the unsent receipts and updates the
 * shop's central row. It then reads one batch and posts it, and marks that batch as sent. Each
 * step's time goes into its own sum, and the loop ends when a run finds nothing waiting and
 * nothing to send.
 */
#include "receipt_copy_floor.h"

#include <firebird/Interface.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "fb_client.h"
#include "floor_posts.h"

namespace bench {
namespace {

// A statement prepared once on an attachment, its integer parameters set by position;
// rows are fetched and dropped, except the first column when it is an integer that the
// caller wants.
class Prepared {
public:
    Prepared(FbAttachment& database, const std::string& sql)
        : owned_(Firebird::fb_get_master_interface()->getStatus()), status_(owned_),
          statement_(database.Prepare(sql)) {
        // Both metadata objects are released in the destructor, so they live as long as the
        // statement.
        input_ = statement_->getInputMetadata(&status_);
        output_ = statement_->getOutputMetadata(&status_);
        CheckFirebird(&status_);
        // Both buffers are sized from the metadata's message lengths and zero-filled, so every
        // offset the metadata reports falls inside them.
        in_.assign(input_->getMessageLength(&status_), 0);
        out_.assign(output_->getMessageLength(&status_), 0);
    }
    ~Prepared() {
        input_->release();
        output_->release();
        owned_->dispose();
    }
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;

    void SetInt(unsigned index, std::int32_t value) {
        // Every parameter of the floor is an integer, or one the server takes from one.
        const unsigned type = input_->getType(&status_, index) & ~1u;
        const unsigned at = input_->getOffset(&status_, index);
        // A zero null indicator marks the parameter as not NULL. Every call writes it, because the
        // buffer keeps the previous values.
        std::memset(&in_[input_->getNullOffset(&status_, index)], 0, sizeof(std::int16_t));
        // A BIGINT parameter gets the value widened to eight bytes and a SMALLINT one gets it
        // truncated to two. Every other type gets the four bytes as they are.
        if (type == SQL_INT64) {
            const std::int64_t wide = value;
            std::memcpy(&in_[at], &wide, sizeof wide);
        } else if (type == SQL_SHORT) {
            const std::int16_t narrow = static_cast<std::int16_t>(value);
            std::memcpy(&in_[at], &narrow, sizeof narrow);
        } else {
            std::memcpy(&in_[at], &value, sizeof value);
        }
    }

    void Execute(Firebird::ITransaction* transaction) {
        // No output message is passed, so this path suits only statements that return no rows,
        // such as the UPDATEs here.
        statement_->execute(&status_, transaction, input_, in_.data(), nullptr, nullptr);
        CheckFirebird(&status_);
    }

    // Every row fetched; the first column of each, read as an integer, when wanted.
    std::vector<std::int32_t> Rows(Firebird::ITransaction* transaction, bool firstColumn = false) {
        Firebird::IResultSet* cursor = statement_->openCursor(&status_, transaction, input_, in_.data(), output_, 0);
        CheckFirebird(&status_);
        std::vector<std::int32_t> values;
        // The offset is looked up once, before the loop. When no column is wanted it stays 0 and
        // is never read.
        const unsigned at = firstColumn ? output_->getOffset(&status_, 0) : 0;
        // Every row is copied into out_ whether or not it is kept, so the cost of fetching is paid
        // in full. The loop stops on any result other than RESULT_OK.
        while (cursor->fetchNext(&status_, out_.data()) == Firebird::IStatus::RESULT_OK) {
            if (!firstColumn) continue;
            std::int32_t value = 0;
            std::memcpy(&value, &out_[at], sizeof value);
            values.push_back(value);
        }
        // Checking only after the loop also catches an error that ended the fetching early, not
        // just the normal end of data.
        CheckFirebird(&status_);
        cursor->close(&status_);
        CheckFirebird(&status_);
        return values;
    }

private:
    // owned_ is declared before status_ so that it is initialised first; the wrapper is built from
    // it.
    Firebird::IStatus* owned_;
    Firebird::CheckStatusWrapper status_;
    Firebird::IStatement* statement_;  // freed with the attachment
    Firebird::IMessageMetadata* input_ = nullptr;
    Firebird::IMessageMetadata* output_ = nullptr;
    std::vector<unsigned char> in_;
    std::vector<unsigned char> out_;
};

// Builds the parameter list for n keys. For example, InList(3) gives " IN (?, ?, ?)".
std::string InList(std::size_t count) {
    std::string list = " IN (";
    for (std::size_t i = 0; i < count; ++i) list += i == 0 ? "?" : ", ?";
    return list + ")";
}

// Statements over a list of keys, prepared once for each length of list.
class KeyStatements {
public:
    KeyStatements(FbAttachment& database, std::string head) : database_(database), head_(std::move(head)) {}
    // Returns the statement for this many keys, with the keys already bound. A full batch of 10
    // and a shorter last batch of 4 therefore prepare two statements, and each is reused
    // afterwards.
    Prepared& For(const std::vector<std::int32_t>& keys) {
        // The map's operator[] inserts an empty pointer for a new length, which the next line
        // fills with a freshly prepared statement.
        std::unique_ptr<Prepared>& statement = byLength_[keys.size()];
        if (!statement) statement = std::make_unique<Prepared>(database_, head_ + InList(keys.size()));
        for (std::size_t i = 0; i < keys.size(); ++i) statement->SetInt(static_cast<unsigned>(i), keys[i]);
        return *statement;
    }

private:
    FbAttachment& database_;
    std::string head_;
    std::map<std::size_t, std::unique_ptr<Prepared>> byLength_;
};

// The count and the batch selection share this condition, so the batch is drawn from exactly the
// rows that were counted. It matches rows with PLACENO 'Y' and POSLATO below 1 that have no
// INVOICE or one whose type is not 'Training', and that are at least 45 minutes old.
const char* const kPaidOldNotTraining =
    "Z.PLACENO = 'Y' and Z.POSLATO < 1 and"
    " (not exists (select 1 from INVOICE I where I.IDZ = Z.IDZ) or"
    " exists (select 1 from INVOICE I where I.IDZ = Z.IDZ and I.INVOICETYPE is distinct from 'Training')) and"
    " Z.DATUMPRAVLJENJA <= DATEADD(-45 MINUTE TO CURRENT_TIMESTAMP)";

}  // namespace

ReceiptCopyFloorTimes ReceiptCopyFloorSeconds(const ReceiptCopyFloor& floor) {
    FloorClient service(floor.service);
    ReceiptCopyFloorTimes times;
    const auto start = std::chrono::steady_clock::now();
    auto mark = start;
    // Adds the time since the last step to the step's sum.
    const auto step = [&mark](double& sum) {
        const auto now = std::chrono::steady_clock::now();
        sum += std::chrono::duration<double>(now - mark).count();
        mark = now;
    };
    // The attachments are declared before every Prepared, so the statements are destroyed first
    // while their attachments still exist.
    FbAttachment local(floor.local, floor.user, floor.password);
    FbAttachment central(floor.central, floor.user, floor.password);

    Prepared waiting(local, "SELECT FIRST 100 IDZ FROM MP_FISK_Z WHERE ZAVRSENO = 1 AND POSLATO = 2");
    // The POSLATO = 2 guard limits the change to rows that are still waiting.
    Prepared verdict(local, "UPDATE MP_FISK_Z SET POSLATO = ? WHERE IDZ = ? AND POSLATO = 2");
    Prepared count(local, std::string("SELECT CAST(COUNT(Z.IDZ) AS INTEGER), COALESCE(MIN(Z.DATUMDPO), CURRENT_DATE)"
                                      " FROM MP_FISK_Z Z WHERE ") + kPaidOldNotTraining);
    // MATCHING on SIFRA_MAGACINA keeps a single row for shop 12, updated on every run after the
    // first.
    Prepared shopRow(central,
                     "UPDATE OR INSERT INTO SIN_MAG (DATUM_NAJST_RACUNA, BROJ_NEPOSLATIH_RACUNA, VREME_PRENOSA_RACUNA,"
                     " SIFRA_MAGACINA, IDBAZE) VALUES (CURRENT_DATE, ?, CURRENT_TIMESTAMP, 12, 12)"
                     " MATCHING (SIFRA_MAGACINA)");
    // The batch size goes into FIRST ?. Rows with a higher POSLATO come first, and the oldest
    // DATUMDPO comes first within each POSLATO.
    Prepared batch(local, std::string("SELECT FIRST ? Z.IDZ, Z.DATUMDPO, Z.POSLATO, Z.GUID FROM MP_FISK_Z Z WHERE ") +
                              kPaidOldNotTraining + " ORDER BY Z.POSLATO DESC, Z.DATUMDPO");
    KeyStatements headers(local, "SELECT * FROM MP_FISK_Z WHERE IDZ");
    KeyStatements invoices(local, "SELECT * FROM INVOICE WHERE IDZ");
    KeyStatements lines(local, "SELECT * FROM JQ_OBRACUN WHERE IDZG");
    // Setting POSLATO to 2 puts the batch into the state the waiting query looks for, so a later
    // run checks these rows.
    KeyStatements sent(local, "UPDATE MP_FISK_Z SET POSLATO = 2 WHERE IDZ");

    std::size_t checks = 0;
    std::size_t inserts = 0;
    mark = std::chrono::steady_clock::now();  // the attachments and prepares count in the total only
    for (;;) {
        ++times.runs;
        Firebird::ITransaction* read = local.Begin(true);
        const std::vector<std::int32_t> asked = waiting.Rows(read, true);
        local.Commit(read);
        step(times.waiting);
        if (!asked.empty()) {
            // Every check consumes the next recorded body in order. Running out of bodies means
            // the floor made more requests than the copy did.
            if (checks == floor.checks.size()) throw std::runtime_error("the floor asks more often than the copy");
            service.Post({"/sinhro/provera", floor.checks[checks++]});
            step(times.check);
            // The service accepts every receipt.
            Firebird::ITransaction* write = local.Begin(false);
            for (const std::int32_t idz : asked) {
                verdict.SetInt(0, 1);
                verdict.SetInt(1, idz);
                verdict.Execute(write);
            }
            local.Commit(write);
            step(times.verdicts);
        }

        // Nothing waits any more: the count is the unsent receipts alone.
        read = local.Begin(true);
        // A COUNT without GROUP BY always returns one row, so at(0) has a value. The read
        // transaction stays open through the batch reads and is committed below.
        const std::int32_t unsent = count.Rows(read, true).at(0);
        step(times.count);
        Firebird::ITransaction* write = central.Begin(false);
        shopRow.SetInt(0, unsent);
        shopRow.Execute(write);
        central.Commit(write);
        step(times.shopRow);
        std::vector<std::int32_t> keys;
        // When nothing is unsent, the batch query is skipped and keys stays empty.
        if (unsent > 0) {
            batch.SetInt(0, floor.batch);
            keys = batch.Rows(read, true);
        }
        if (!keys.empty()) {
            // The three sets of rows are fetched and dropped, so only the cost of reading them is
            // measured.
            headers.For(keys).Rows(read);
            invoices.For(keys).Rows(read);
            lines.For(keys).Rows(read);
        }
        local.Commit(read);
        step(times.batch);
        // An empty batch after a check still needs another run, to confirm that nothing is
        // waiting. A run with neither ends the loop.
        if (keys.empty()) {
            if (asked.empty()) break;
            continue;
        }
        if (inserts == floor.inserts.size()) throw std::runtime_error("the floor sends more batches than the copy");
        service.Post({"/sinhro/insert", floor.inserts[inserts++]});
        step(times.insert);
        write = local.Begin(false);
        sent.For(keys).Execute(write);
        local.Commit(write);
        step(times.sent);
    }
    // Leftover bodies mean the copy made requests that the floor did not.
    if (checks != floor.checks.size() || inserts != floor.inserts.size())
        throw std::runtime_error("the floor's requests do not match the copy's");
    // The total starts before the attachments and prepares, so it is larger than the sum of the
    // steps.
    times.total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return times;
}

}  // namespace bench
