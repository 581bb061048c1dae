#pragma once
// A value turned into the type of the field that stores it: what a dataset's setters
// do, so that a field always holds values of its own column type (a NUMERIC(18,2)
// field holds decimals of scale 2, a SMALLINT field integers within 16 bits).
#include "db/field_type.h"
#include "db/value.h"

namespace db {

// Throws platform::ConvertError when the value cannot become that type.
Value ConvertForField(const Value& value, FieldType type, int scale);

}  // namespace db
