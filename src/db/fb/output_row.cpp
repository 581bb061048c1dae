/*
 * Holds one fetched row in the server's own message layout and turns it into Values. The
 * constructor reads each column's type, scale, length and offsets once, builds the FieldDef list,
 * and sizes the buffer to the message length. The caller has the server fill Buffer() for each row
 * and then calls Decode, which reads every column at the offsets the constructor stored.
 */
#include "db/fb/output_row.h"

#include <cstring>

#include "db/fb/blob_io.h"
#include "db/fb/fb_date.h"

namespace db::fb {
namespace {

constexpr int kTextSubType = 1;

// Scaled integers of any width report as FmtBcd because they hold NUMERIC or DECIMAL values. A
// BLOB counts as Memo only for the text sub-type.
FieldType TypeOf(unsigned type, int subType, int scale) {
    switch (type) {
    case SQL_TEXT:
    case SQL_VARYING: return FieldType::String;
    case SQL_SHORT: return scale < 0 ? FieldType::FmtBcd : FieldType::Smallint;
    case SQL_LONG: return scale < 0 ? FieldType::FmtBcd : FieldType::Integer;
    case SQL_INT64: return scale < 0 ? FieldType::FmtBcd : FieldType::Largeint;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return FieldType::Float;
    case SQL_TYPE_DATE: return FieldType::Date;
    case SQL_TYPE_TIME: return FieldType::Time;
    case SQL_TIMESTAMP: return FieldType::DateTime;
    case SQL_BLOB: return subType == kTextSubType ? FieldType::Memo : FieldType::Blob;
    case SQL_BOOLEAN: return FieldType::Boolean;
    default: return FieldType::Unknown;
    }
}

template <class T>
T Get(const unsigned char* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// A negative Firebird scale becomes a positive Decimal scale: units 1234 with scale -2 give 12.34,
// while scale 0 gives a plain integer.
Value Whole(std::int64_t units, int scale) {
    return scale < 0 ? Value::FromDecimal(Decimal{units, -scale}) : Value::Integer(units);
}

}  // namespace

OutputRow::OutputRow(Owned<Firebird::IMessageMetadata> metadata) : metadata_(std::move(metadata)) {
    Status status;
    const unsigned count = metadata_->getCount(status.get());
    status.Check();
    for (unsigned i = 0; i < count; ++i) {
        Column column;
        // Masking the low bit removes the nullable flag, so the type matches the base codes that
        // TypeOf and DecodeColumn switch on.
        column.type = metadata_->getType(status.get(), i) & ~1u;
        column.scale = metadata_->getScale(status.get(), i);
        column.length = metadata_->getLength(status.get(), i);
        column.offset = metadata_->getOffset(status.get(), i);
        column.nullOffset = metadata_->getNullOffset(status.get(), i);
        const int subType = metadata_->getSubType(status.get(), i);
        FieldDef def;
        def.name = metadata_->getAlias(status.get(), i);
        def.relation = metadata_->getRelation(status.get(), i);
        def.origin = metadata_->getField(status.get(), i);
        def.required = !metadata_->isNullable(status.get(), i);
        status.Check();
        def.type = TypeOf(column.type, subType, column.scale);
        // Only text columns report a byte size. def.scale flips the server's negative scale to
        // digits after the point, so -2 becomes 2.
        def.size = def.type == FieldType::String ? static_cast<int>(column.length) : 0;
        def.scale = column.scale < 0 ? -column.scale : 0;
        defs_.push_back(std::move(def));
        columns_.push_back(column);
    }
    const unsigned length = metadata_->getMessageLength(status.get());
    status.Check();
    buffer_.assign(length, 0);
}

void OutputRow::Decode(std::vector<Value>& values, Firebird::IAttachment* attachment,
                       Firebird::ITransaction* transaction) const {
    // Resizing lets one vector be reused across rows; each slot is overwritten.
    values.resize(columns_.size());
    for (std::size_t i = 0; i < columns_.size(); ++i) values[i] = DecodeColumn(columns_[i], attachment, transaction);
}

Value OutputRow::DecodeColumn(const Column& column, Firebird::IAttachment* attachment,
                              Firebird::ITransaction* transaction) const {
    const unsigned char* at = buffer_.data() + column.offset;
    // Any non-zero null indicator yields an empty Value before the data bytes are looked at.
    if (Get<ISC_SHORT>(buffer_.data() + column.nullOffset) != 0) return Value();
    switch (column.type) {
    // CHAR keeps its full declared length, trailing padding included.
    case SQL_TEXT: return Value::Text(std::string(reinterpret_cast<const char*>(at), column.length));
    case SQL_VARYING:
        // A VARCHAR starts with a two-byte length, and only that many bytes after it are taken.
        return Value::Text(std::string(reinterpret_cast<const char*>(at) + sizeof(ISC_USHORT), Get<ISC_USHORT>(at)));
    case SQL_SHORT: return Whole(Get<ISC_SHORT>(at), column.scale);
    case SQL_LONG: return Whole(Get<ISC_LONG>(at), column.scale);
    case SQL_INT64: return Whole(Get<ISC_INT64>(at), column.scale);
    case SQL_FLOAT: return Value::Float(Get<float>(at));
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return Value::Float(Get<double>(at));
    case SQL_TYPE_DATE:
        return Value::Date(platform::DateTime::FromMilliseconds(MillisecondsOf(Get<ISC_DATE>(at), 0)));
    // ISC_TIME counts ten-thousandths of a second, so dividing by 10 gives milliseconds: noon,
    // 432000000, becomes 43200000.
    case SQL_TYPE_TIME: return Value::Time(platform::DateTime::FromMilliseconds(Get<ISC_TIME>(at) / 10));
    case SQL_TIMESTAMP: {
        const auto stamp = Get<ISC_TIMESTAMP>(at);
        return Value::Timestamp(
            platform::DateTime::FromMilliseconds(MillisecondsOf(stamp.timestamp_date, stamp.timestamp_time)));
    }
    case SQL_BOOLEAN: return Value::Boolean(Get<FB_BOOLEAN>(at) != FB_FALSE);
    // The row holds only the blob id. The content is read through the given attachment and
    // transaction, whatever the sub-type.
    case SQL_BLOB: return Value::Text(ReadBlob(attachment, transaction, Get<ISC_QUAD>(at)));
    default: return Value();  // arrays and other kinds the system never reads
    }
}

}  // namespace db::fb
