/*
 * Builds the input buffer for one execution of a prepared statement. The constructor records each
 * parameter's declared slot. Fill picks a slot for each bound value through ShapeFor, calls
 * Relayout only when that list of slots differs from the one last laid out, and writes each value
 * at the offsets the layout gives. Callers pass Metadata() and Buffer() to the server after each
 * Fill.
 */
#include "db/fb/input_message.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "db/fb/blob_io.h"
#include "db/fb/fb_date.h"
#include "platform/exception.h"

namespace db::fb {
namespace {

// The largest VARCHAR room a bound text may get; longer texts are refused.
constexpr unsigned kMaxVarchar = 32765;
constexpr unsigned kCharsetNone = 0;  // bytes pass untouched

// Room for a text: a power of two, so that texts of similar lengths share one layout.
unsigned VarcharRoom(std::size_t length) {
    if (length > kMaxVarchar)
        throw platform::DatabaseError("A text of " + std::to_string(length) +
                                      " bytes is too long for a parameter that is not a blob");
    // Doubling starts at 32: a 40-byte text gets 64, and a 20000-byte text reaches 32768, which is
    // cut back to kMaxVarchar and still holds it.
    unsigned room = 32;
    while (room < length) room *= 2;
    return std::min(room, kMaxVarchar);
}

template <class T>
void Put(unsigned char* at, T value) {
    std::memcpy(at, &value, sizeof value);
}

}  // namespace

InputMessage::InputMessage(Owned<Firebird::IMessageMetadata> declared) : declaredMetadata_(std::move(declared)) {
    Status status;
    const unsigned count = declaredMetadata_->getCount(status.get());
    status.Check();
    for (unsigned i = 0; i < count; ++i) {
        Slot slot;
        // Clearing the low bit drops Firebird's nullable flag, so the slot holds the even base
        // type that the switches compare against.
        slot.type = declaredMetadata_->getType(status.get(), i) & ~1u;
        slot.subType = declaredMetadata_->getSubType(status.get(), i);
        slot.length = declaredMetadata_->getLength(status.get(), i);
        slot.scale = declaredMetadata_->getScale(status.get(), i);
        slot.charSet = declaredMetadata_->getCharSet(status.get(), i);
        status.Check();
        declared_.push_back(slot);
    }
}

InputMessage::Slot InputMessage::ShapeFor(std::size_t index, const Value& value) const {
    const Slot& declared = declared_[index];
    // A NULL carries no bytes, so the declared slot serves. A BLOB parameter keeps its slot
    // because Fill stores a blob id there.
    if (value.IsNull() || declared.type == SQL_BLOB) return declared;
    switch (value.Kind()) {
    case ValueKind::Integer: return Slot{SQL_INT64, 0, 8, 0, 0};
    // Firebird scales are negative: a Decimal 12.34, held as 1234 units with scale 2, becomes a
    // BIGINT of scale -2.
    case ValueKind::Decimal: return Slot{SQL_INT64, 0, 8, -value.AsDecimal().scale, 0};
    case ValueKind::Float: return Slot{SQL_DOUBLE, 0, 8, 0, 0};
    case ValueKind::Boolean: return Slot{SQL_BOOLEAN, 0, 1, 0, 0};
    case ValueKind::Date: return Slot{SQL_TYPE_DATE, 0, 4, 0, 0};
    case ValueKind::Time: return Slot{SQL_TYPE_TIME, 0, 4, 0, 0};
    case ValueKind::Timestamp: return Slot{SQL_TIMESTAMP, 0, 8, 0, 0};
    case ValueKind::Text: return Slot{SQL_VARYING, 0, VarcharRoom(value.AsString().size()), 0, kCharsetNone};
    case ValueKind::Null: break;
    }
    return declared;
}

void InputMessage::Relayout(const std::vector<Slot>& shape) {
    Status status;
    // The builder starts from the declared metadata, and each field is overwritten with its chosen
    // slot before the server computes the offsets.
    Owned<Firebird::IMetadataBuilder> builder(declaredMetadata_->getBuilder(status.get()));
    status.Check();
    for (unsigned i = 0; i < shape.size(); ++i) {
        builder->setType(status.get(), i, shape[i].type);
        builder->setSubType(status.get(), i, shape[i].subType);
        builder->setLength(status.get(), i, shape[i].length);
        builder->setCharSet(status.get(), i, shape[i].charSet);
        builder->setScale(status.get(), i, shape[i].scale);
    }
    status.Check();
    Owned<Firebird::IMessageMetadata> layout(builder->getMetadata(status.get()));
    status.Check();
    offsets_.assign(shape.size(), 0);
    nullOffsets_.assign(shape.size(), 0);
    for (unsigned i = 0; i < shape.size(); ++i) {
        offsets_[i] = layout->getOffset(status.get(), i);
        nullOffsets_[i] = layout->getNullOffset(status.get(), i);
    }
    const unsigned length = layout->getMessageLength(status.get());
    status.Check();
    buffer_.assign(length, 0);
    layout_ = std::move(layout);
    // shape_ is stored so that the next Fill compares against the layout now in use.
    shape_ = shape;
}

void InputMessage::Fill(const std::vector<const Value*>& values, Firebird::IAttachment* attachment,
                        Firebird::ITransaction* transaction) {
    std::vector<Slot> shape(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) shape[i] = ShapeFor(i, *values[i]);
    // An unchanged shape reuses the current layout, buffer and offsets. The first Fill always lays
    // out, because layout_ is still empty.
    if (!layout_ || shape != shape_) Relayout(shape);
    // Zeroing clears the previous execution's bytes, such as the tail of a longer text, before
    // anything is written.
    std::fill(buffer_.begin(), buffer_.end(), 0);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const Value& value = *values[i];
        unsigned char* at = buffer_.data() + offsets_[i];
        // The null indicator is -1 for NULL and 0 otherwise, and it is written for every
        // parameter.
        Put<ISC_SHORT>(buffer_.data() + nullOffsets_[i], value.IsNull() ? -1 : 0);
        if (value.IsNull()) continue;
        const Slot& slot = shape_[i];
        switch (slot.type) {
        // The text is first stored as a blob in the given transaction, and only its id goes into
        // the message.
        case SQL_BLOB: Put(at, WriteBlob(attachment, transaction, value.AsString())); break;
        // With a scale, the unscaled units are written, which matches the scale that ShapeFor set
        // from the same Decimal.
        case SQL_INT64: Put<ISC_INT64>(at, slot.scale == 0 ? value.AsInt64() : value.AsDecimal().units); break;
        case SQL_DOUBLE: Put(at, value.AsFloat()); break;
        case SQL_BOOLEAN: Put<FB_BOOLEAN>(at, value.AsBoolean() ? FB_TRUE : FB_FALSE); break;
        case SQL_TYPE_DATE: Put(at, DateOf(value.AsDateTime().Milliseconds())); break;
        case SQL_TYPE_TIME: Put(at, TimeOf(value.AsDateTime().Milliseconds())); break;
        case SQL_TIMESTAMP: {
            const std::int64_t ms = value.AsDateTime().Milliseconds();
            Put(at, ISC_TIMESTAMP{DateOf(ms), TimeOf(ms)});
            break;
        }
        case SQL_VARYING: {
            const std::string text = value.AsString();
            // A VARCHAR is a two-byte length followed by the bytes. VarcharRoom made the room at
            // least the text's size.
            Put(at, static_cast<ISC_USHORT>(text.size()));
            std::memcpy(at + sizeof(ISC_USHORT), text.data(), text.size());
            break;
        }
        default: break;
        }
    }
}

}  // namespace db::fb
