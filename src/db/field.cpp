/*
 * Each accessor forwards to the owning dataset by the field's column index, so reads and writes
 * act on the dataset's current record.
 */
#include "db/field.h"

#include "db/dataset.h"

namespace db {

const FieldDef& Field::Def() const { return dataSet_->DefAt(index_); }

void Field::SetRequired(bool required) { dataSet_->DefAt(index_).required = required; }

const Value& Field::GetValue() const { return dataSet_->CellValue(index_); }

const Value& Field::OldValue() const { return dataSet_->OldCellValue(index_); }

void Field::SetValue(const Value& value) { dataSet_->SetCell(index_, value); }

}  // namespace db
