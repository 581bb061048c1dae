#pragma once
// A minimal client over the Firebird client's own interface, for the limits and floors
// of the benchmarks: one attachment, transactions begun and committed by the caller,
// statements prepared once and executed with no input parameters.
#include <firebird/Interface.h>

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

// Throws std::runtime_error with the status's error, if it holds one.
void CheckFirebird(Firebird::CheckStatusWrapper* status);

class FbAttachment {
public:
    FbAttachment(const std::string& target, const std::string& user, const std::string& password);
    ~FbAttachment();
    FbAttachment(const FbAttachment&) = delete;
    FbAttachment& operator=(const FbAttachment&) = delete;

    // Read committed, waiting on locks; a read-only one ends without a write.
    Firebird::ITransaction* Begin(bool readOnly = false);
    void Commit(Firebird::ITransaction* transaction);
    // Prepares once; the statement is freed with the attachment.
    Firebird::IStatement* Prepare(const std::string& sql);
    // Runs a prepared statement without inputs, its outputs (if any) read into a buffer.
    void Run(Firebird::IStatement* statement, Firebird::ITransaction* transaction);
    // Runs a text once, without inputs or outputs.
    void Execute(Firebird::ITransaction* transaction, const std::string& sql);
    // Opens the query and fetches every row; returns the count of rows.
    std::size_t ReadAll(Firebird::ITransaction* transaction, const std::string& sql);

private:
    Firebird::IMaster* master_;
    Firebird::IStatus* owned_;
    Firebird::CheckStatusWrapper status_;
    Firebird::IProvider* provider_ = nullptr;
    Firebird::IAttachment* attachment_ = nullptr;
    std::vector<unsigned char> write_, read_;  // transaction parameter blocks
    struct Prepared {
        Firebird::IStatement* statement;
        Firebird::IMessageMetadata* output;
        std::vector<unsigned char> buffer;
    };
    std::vector<Prepared> prepared_;
};

}  // namespace bench
