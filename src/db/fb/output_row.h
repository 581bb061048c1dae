#pragma once
// One row of a statement's result in the server's own layout, and its columns
// described as fields.
#include <vector>

#include "db/fb/fb_owned.h"
#include "db/field_type.h"
#include "db/value.h"

namespace db::fb {

class OutputRow {
public:
    explicit OutputRow(Owned<Firebird::IMessageMetadata> metadata);

    const std::vector<FieldDef>& Defs() const { return defs_; }
    Firebird::IMessageMetadata* Metadata() const { return metadata_.get(); }
    unsigned char* Buffer() { return buffer_.data(); }

    // The buffer's values; blobs are read in the given transaction.
    void Decode(std::vector<Value>& values, Firebird::IAttachment* attachment,
                Firebird::ITransaction* transaction) const;

private:
    struct Column {
        unsigned type = 0;
        int scale = 0;
        unsigned length = 0;
        unsigned offset = 0;
        unsigned nullOffset = 0;
    };

    Value DecodeColumn(const Column& column, Firebird::IAttachment* attachment,
                       Firebird::ITransaction* transaction) const;

    Owned<Firebird::IMessageMetadata> metadata_;
    std::vector<FieldDef> defs_;
    std::vector<Column> columns_;
    std::vector<unsigned char> buffer_;
};

}  // namespace db::fb
