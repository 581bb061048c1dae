#pragma once
// The input of one execution of a prepared statement. Its layout follows the values
// bound rather than the parameters' declared types: an integer goes as BIGINT, a
// decimal as a scaled BIGINT, a text as VARCHAR of character set NONE, and the server
// converts each to the parameter's own type. A NULL keeps the declared type, and any
// value bound to a BLOB parameter is written as a blob first.
#include <vector>

#include "db/fb/fb_owned.h"
#include "db/value.h"

namespace db::fb {

class InputMessage {
public:
    // The parameters' declared layout, as the prepared statement describes them.
    explicit InputMessage(Owned<Firebird::IMessageMetadata> declared);

    std::size_t Count() const { return declared_.size(); }
    // values[i] belongs to the i-th "?"; blobs are created in the given transaction.
    void Fill(const std::vector<const Value*>& values, Firebird::IAttachment* attachment,
              Firebird::ITransaction* transaction);

    Firebird::IMessageMetadata* Metadata() const { return layout_.get(); }
    unsigned char* Buffer() { return buffer_.data(); }

private:
    struct Slot {
        unsigned type = 0;
        int subType = 0;
        unsigned length = 0;
        int scale = 0;
        unsigned charSet = 0;
        bool operator==(const Slot&) const = default;
    };

    Slot ShapeFor(std::size_t index, const Value& value) const;
    void Relayout(const std::vector<Slot>& shape);

    Owned<Firebird::IMessageMetadata> declaredMetadata_;
    std::vector<Slot> declared_;
    std::vector<Slot> shape_;
    Owned<Firebird::IMessageMetadata> layout_;
    std::vector<unsigned> offsets_;
    std::vector<unsigned> nullOffsets_;
    std::vector<unsigned char> buffer_;
};

}  // namespace db::fb
