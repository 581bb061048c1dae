/*
 * Open reads every row of the query into rows_ under the connection's lock, or takes the declared
 * fields when there is no query, then compiles the filter and settles the cursor on the first
 * visible record. Edits go into buffer_; Post moves it into rows_, marking the row inserted or
 * modified with the order of its first change, and Delete moves rows that were read into deleted_,
 * so rows_ flags plus deleted_ form the change log that ChangeCount counts. Cursor moves first
 * finish a pending edit through CheckBrowseMode, and landing on a record calls afterScroll. The
 * compiled filter decides which rows the cursor, counts and Locate see.
 */
#include "db/dataset.h"

#include <algorithm>

#include "db/statement.h"
#include "db/value_convert.h"
#include "platform/text.h"

namespace db {
namespace {

// Returned by reference from CellValue and OldCellValue when no record is current, so it must
// outlive every call.
const Value kNull;

}  // namespace

DataSet::DataSet(Connection& connection, std::string name)
    : name_(std::move(name)), query_(std::make_unique<Statement>(connection)) {}

DataSet::~DataSet() = default;

void DataSet::SetConnection(Connection& connection) {
    Close();
    query_->SetConnection(connection);
}

Connection& DataSet::GetConnection() const { return query_->GetConnection(); }

void DataSet::SetSql(std::string sql) {
    Close();
    query_->SetSql(std::move(sql));
}

const std::string& DataSet::Sql() const { return query_->Sql(); }

void DataSet::SetReadOnly(bool readOnly) { query_->SetReadOnly(readOnly); }

Params& DataSet::Parameters() { return query_->Parameters(); }

Param& DataSet::ParamByName(std::string_view name) { return query_->ParamByName(name); }

void DataSet::SetFieldDefs(std::vector<FieldDef> fields) {
    Close();
    declared_ = std::move(fields);
}

void DataSet::Open() {
    if (Active()) return;
    ReadRows();
    state_ = DataSetState::Browse;
    try {
        CompileFilter();
    } catch (...) {
        Close();
        throw;
    }
    SettleCursor();
    Scrolled();
}

void DataSet::ReadRows() {
    std::vector<Row> rows;
    std::vector<FieldDef> defs;
    // Without a query, the declared fields are taken and no rows are read.
    if (query_->Sql().empty() && !declared_.empty()) {
        defs = declared_;
    } else {
        // The lock is held for the whole read, so another thread's statement cannot run on this
        // connection between the fetches.
        auto lock = GetConnection().Lock();
        // Rows as read carry no original values and no change number; original is filled only at
        // their first change.
        for (query_->Open(); !query_->Eof(); query_->Next()) rows.push_back(Row{query_->Row(), {}, false, false, 0});
        defs = query_->FieldDefs();
    }
    // A field made optional by SetRequired(false) stays so when the same query reopens.
    for (auto& def : defs)
        for (const auto& old : defs_)
            if (old.name == def.name && !old.required) def.required = false;
    defs_ = std::move(defs);
    rows_ = std::move(rows);
    // Reading resets the change log; eof_ reflects only whether rows exist, and the filter is
    // applied later by SettleCursor.
    deleted_.clear();
    buffer_.clear();
    modified_ = false;
    current_ = 0;
    eof_ = rows_.empty();
}

void DataSet::Close() {
    // Unapplied changes are dropped along with the rows.
    query_->Close();
    filter_.reset();
    rows_.clear();
    deleted_.clear();
    buffer_.clear();
    modified_ = false;
    current_ = 0;
    eof_ = true;
    state_ = DataSetState::Inactive;
}

void DataSet::Refresh() {
    CheckActive();
    CheckBrowseMode();
    if (query_->Sql().empty()) throw platform::DatabaseError(Named("No query to read the records again"));
    if (ChangeCount() > 0) throw platform::DatabaseError(Named("Must apply updates before refreshing data"));
    // A raw index: with the cursor at index 7 and 5 rows read again, it returns to index 4; with
    // none, 0, and SettleCursor sets eof_.
    const std::size_t position = current_;
    ReadRows();
    CompileFilter();
    current_ = rows_.empty() ? 0 : std::min(position, rows_.size() - 1);
    SettleCursor();
    Scrolled();
}

void DataSet::EmptyDataSet() {
    CheckActive();
    // A record being edited or appended is dropped, not posted.
    Cancel();
    rows_.clear();
    deleted_.clear();
    current_ = 0;
    eof_ = true;
}

void DataSet::SetFilter(std::string expression) {
    // The text is kept while closed and compiled at the next Open; while open, a pending edit is
    // finished first, so the new filter judges it.
    filterText_ = std::move(expression);
    if (!Active()) return;
    CheckBrowseMode();
    CompileFilter();
    First();
}

void DataSet::SetFiltered(bool on) {
    filtered_ = on;
    if (!Active()) return;
    CheckBrowseMode();
    CompileFilter();
    First();
}

void DataSet::CompileFilter() {
    filter_.reset();
    // Filtering needs both the switch on and a non-empty text; either alone shows every record.
    if (filtered_ && !filterText_.empty()) filter_ = FilterExpression::Parse(filterText_, defs_);
}

bool DataSet::Visible(std::size_t index) const { return !filter_ || filter_->Matches(rows_[index].values); }

bool DataSet::HasCurrent() const { return current_ < rows_.size() && Visible(current_); }

void DataSet::SettleCursor() {
    if (HasCurrent()) {
        eof_ = false;
        return;
    }
    for (std::size_t i = current_ + 1; i < rows_.size(); ++i) {
        if (!Visible(i)) continue;
        current_ = i;
        eof_ = false;
        return;
    }
    // The downward search starts below current_, clamped to the size: with current_ 4, five rows
    // and only rows 1 and 3 visible, it lands on 3.
    for (std::size_t i = std::min(current_, rows_.size()); i-- > 0;) {
        if (!Visible(i)) continue;
        current_ = i;
        eof_ = false;
        return;
    }
    current_ = 0;
    eof_ = true;
}

int DataSet::RecordCount() const {
    if (!filter_) return static_cast<int>(rows_.size());
    int count = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) count += Visible(i) ? 1 : 0;
    return count;
}

int DataSet::RecNo() const {
    if (!HasCurrent()) return 0;
    int number = 0;
    // A 1-based position among the visible records: with rows 1 and 3 visible and the cursor on 3,
    // the result is 2.
    for (std::size_t i = 0; i <= current_; ++i) number += Visible(i) ? 1 : 0;
    return number;
}

Field DataSet::Fields(std::size_t index) {
    CheckActive();
    // Called only for its range check, which throws for an index past the field list.
    DefAt(index);
    return Field(*this, index);
}

Field DataSet::FieldByName(std::string_view name) {
    if (auto field = FindField(name)) return *field;
    throw platform::DatabaseError(Named("Field '" + std::string(name) + "' not found"));
}

std::optional<Field> DataSet::FindField(std::string_view name) {
    CheckActive();
    for (std::size_t i = 0; i < defs_.size(); ++i)
        if (platform::SameText(defs_[i].name, name)) return Field(*this, i);
    return std::nullopt;
}

void DataSet::First() {
    CheckActive();
    CheckBrowseMode();
    current_ = 0;
    SettleCursor();
    Scrolled();
}

void DataSet::Next() {
    CheckActive();
    CheckBrowseMode();
    for (std::size_t i = current_ + 1; i < rows_.size(); ++i) {
        if (!Visible(i)) continue;
        current_ = i;
        eof_ = false;
        Scrolled();
        return;
    }
    // At the last visible record, current_ stays where it is and afterScroll is not called.
    eof_ = true;
}

bool DataSet::Locate(std::string_view fieldName, const Value& value) {
    const Field field = FieldByName(fieldName);
    CheckBrowseMode();
    const FieldDef& def = defs_[field.index_];
    // The sought value is converted to the field's type first, so it compares like a stored cell;
    // rows hidden by the filter are skipped.
    const Value wanted = ConvertForField(value, def.type, def.scale);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (Visible(i) && rows_[i].values[field.index_] == wanted) {
            current_ = i;
            eof_ = false;
            Scrolled();
            return true;
        }
    }
    return false;
}

void DataSet::Append() {
    CheckActive();
    CheckBrowseMode();
    // A blank record of nulls; it joins rows_, at the end, only when posted.
    buffer_.assign(defs_.size(), Value());
    state_ = DataSetState::Insert;
    try {
        if (onNewRecord) onNewRecord(*this);
    } catch (...) {
        Cancel();
        throw;
    }
    // Values a new record starts with do not make it worth keeping by themselves.
    modified_ = false;
    Scrolled();
}

void DataSet::Edit() {
    CheckActive();
    // Does nothing while a record is already being edited or appended.
    if (state_ != DataSetState::Browse) return;
    if (!HasCurrent()) {
        Append();
        return;
    }
    // The edit works on a copy; modified_ turns true only through SetCell.
    buffer_ = rows_[current_].values;
    modified_ = false;
    state_ = DataSetState::Edit;
}

void DataSet::Post() {
    CheckActive();
    if (state_ == DataSetState::Browse) return;
    try {
        // The hook and the required-field check run before any state changes, so a throw leaves
        // the record still in edit or insert mode; only platform::Exception errors reach
        // onPostError.
        if (beforePost) beforePost(*this);
        for (std::size_t i = 0; i < defs_.size(); ++i)
            if (defs_[i].required && buffer_[i].IsNull())
                throw platform::DatabaseError("Field '" + defs_[i].name + "' must have a value");
    } catch (const platform::Exception& error) {
        if (onPostError) onPostError(*this, error);
        throw;
    }
    if (state_ == DataSetState::Insert) {
        // An appended record takes its change number here and keeps it through later edits.
        rows_.push_back(Row{std::move(buffer_), {}, true, false, ++changeCounter_});
        current_ = rows_.size() - 1;
        eof_ = false;
    } else if (Row& row = rows_[current_]; buffer_ != row.values) {
        if (!row.inserted && !row.modified) {
            row.original = row.values;
            row.modified = true;
            row.change = ++changeCounter_;
        }
        row.values = std::move(buffer_);
    }
    buffer_.clear();
    modified_ = false;
    state_ = DataSetState::Browse;
    // A record that the filter no longer lets through leaves the view.
    SettleCursor();
}

void DataSet::Cancel() {
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
    buffer_.clear();
    modified_ = false;
    state_ = DataSetState::Browse;
}

void DataSet::Delete() {
    CheckActive();
    if (state_ == DataSetState::Insert) {
        // Deleting a record being appended just discards it.
        Cancel();
        return;
    }
    Cancel();
    if (!HasCurrent()) throw platform::DatabaseError(Named("Cannot perform this operation on an empty dataset"));
    Row row = std::move(rows_[current_]);
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(current_));
    // A record appended and never applied leaves no trace; a read record goes to deleted_ with its
    // values as read kept in original.
    if (!row.inserted) {
        if (!row.modified) row.original = row.values;
        row.change = ++changeCounter_;
        deleted_.push_back(std::move(row));
    }
    // After the last row is removed, the cursor steps back to the new last one.
    if (current_ >= rows_.size()) current_ = rows_.empty() ? 0 : rows_.size() - 1;
    SettleCursor();
    Scrolled();
}

int DataSet::ChangeCount() const {
    const auto changed = std::count_if(rows_.begin(), rows_.end(), [](const Row& row) { return row.inserted || row.modified; });
    return static_cast<int>(changed + static_cast<std::ptrdiff_t>(deleted_.size()));
}

void DataSet::SetTableName(std::string table) { tableName_ = std::move(table); }

void DataSet::SetKeyFields(std::vector<std::string> fields) { keyFields_ = std::move(fields); }

const Value& DataSet::CellValue(std::size_t index) const {
    CheckActive();
    // While reconciling, fields read the failed record instead of the cursor's.
    if (reconciling_) return reconciling_->values.at(index);
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) return buffer_.at(index);
    return HasCurrent() ? rows_[current_].values.at(index) : kNull;
}

const Value& DataSet::OldCellValue(std::size_t index) const {
    CheckActive();
    const Row* row = reconciling_;
    if (!row) {
        if (state_ == DataSetState::Insert) return buffer_.at(index);
        if (!HasCurrent()) return kNull;
        row = &rows_[current_];
    }
    // A record never modified has no original, so its current values serve as the old ones.
    return row->original.empty() ? row->values.at(index) : row->original.at(index);
}

void DataSet::SetCell(std::size_t index, const Value& value) {
    CheckActive();
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        throw platform::DatabaseError(Named("Dataset not in edit or insert mode"));
    const FieldDef& def = DefAt(index);
    // Every assignment is converted to the field's type and marks the record modified, even when
    // the value is unchanged.
    buffer_[index] = ConvertForField(value, def.type, def.scale);
    modified_ = true;
}

FieldDef& DataSet::DefAt(std::size_t index) {
    if (index >= defs_.size())
        throw platform::DatabaseError(Named("Field index " + std::to_string(index) + " out of range"));
    return defs_[index];
}

// With name "Orders" a message reads "Orders: text"; an unnamed dataset gives the text alone.
std::string DataSet::Named(const std::string& text) const { return name_.empty() ? text : name_ + ": " + text; }

void DataSet::CheckActive() const {
    if (!Active()) throw platform::DatabaseError(Named("Cannot perform this operation on a closed dataset"));
}

void DataSet::CheckBrowseMode() {
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
    // A modified record is posted, which may throw; an unmodified one, such as an appended record
    // holding only onNewRecord's values, is dropped.
    if (modified_) {
        Post();
    } else {
        Cancel();
    }
}

void DataSet::Scrolled() {
    if (afterScroll) afterScroll(*this);
}

}  // namespace db
