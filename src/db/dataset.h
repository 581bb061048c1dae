#pragma once
// The client dataset: a query's rows held in memory with their field list, a cursor,
// editing (Append, Edit, Post, Cancel, Delete) into a change log, and ApplyUpdates()
// writing the log back to the source table as INSERT, UPDATE and DELETE statements
// located by the key fields (or by every field as read), all in one transaction.
// A dataset may also live in memory alone, with declared fields and no query, and may
// show only the records that a client-side filter lets through.
// A dataset must not outlive its connection, and serves one thread at a time.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"
#include "db/field.h"
#include "db/filter_expression.h"
#include "db/params.h"
#include "platform/exception.h"

namespace db {

class Statement;

enum class DataSetState { Inactive, Browse, Edit, Insert };
enum class UpdateMode { KeyOnly, AllFields };
enum class UpdateKind { Modify, Insert, Delete };

class DataSet {
public:
    explicit DataSet(Connection& connection, std::string name = {});
    ~DataSet();
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    const std::string& Name() const { return name_; }

    // The query.
    void SetConnection(Connection& connection);
    Connection& GetConnection() const;
    void SetSql(std::string sql);
    const std::string& Sql() const;
    // A query that only reads: Statement::SetReadOnly.
    void SetReadOnly(bool readOnly);
    Params& Parameters();
    Param& ParamByName(std::string_view name);
    // A dataset without a query: it opens empty with these fields and holds only what is
    // appended. Its changes can still be applied when the fields name their table
    // (relation and origin) or SetTableName does.
    void SetFieldDefs(std::vector<FieldDef> fields);

    // Open reads every row (doing nothing when already open); Close drops the rows
    // and the change log. Refresh reads the rows again and returns to the same record
    // number, or the last one when fewer remain; it refuses while changes are pending,
    // and for a dataset without a query.
    void Open();
    void Close();
    bool Active() const { return state_ != DataSetState::Inactive; }
    void Refresh();
    // Drops every record and the change log; the dataset stays open.
    void EmptyDataSet();

    // Client-side filtering (FilterExpression): while it is on, the cursor, RecordCount,
    // IsEmpty and Locate see only the records that match; the others stay in the
    // dataset. Changing the filter or switching it moves to the first record seen.
    // Throws platform::DatabaseError for an expression that cannot be read.
    void SetFilter(std::string expression);
    const std::string& Filter() const { return filterText_; }
    void SetFiltered(bool on);
    bool Filtered() const { return filtered_; }

    std::size_t FieldCount() const { return defs_.size(); }
    Field Fields(std::size_t index);
    // Case-insensitive; throws platform::DatabaseError "<name>: Field 'X' not found".
    Field FieldByName(std::string_view name);
    std::optional<Field> FindField(std::string_view name);

    // Moving posts a modified record being edited or appended (and drops an unmodified one).
    void First();
    void Next();
    bool Eof() const { return eof_; }
    bool IsEmpty() const { return RecordCount() == 0; }
    int RecordCount() const;
    int RecNo() const;
    // Moves to the first record whose field equals the value (converted to the
    // field's type); false and no move when there is none.
    bool Locate(std::string_view fieldName, const Value& value);

    DataSetState State() const { return state_; }
    void Append();
    void Edit();  // on an empty dataset: Append
    void Post();
    void Cancel();
    void Delete();
    // Records inserted, modified or deleted since the last successful apply.
    int ChangeCount() const;

    void SetTableName(std::string table);  // else the one table the query reads
    // Dataset field names; without any, the table's primary key.
    void SetKeyFields(std::vector<std::string> fields);
    void SetUpdateMode(UpdateMode mode) { updateMode_ = mode; }

    // Writes the change log inside the connection's transaction when one is active
    // (undoing only its own writes on failure), else inside one of its own. An UPDATE
    // or DELETE that finds no row is an error of that record. When more than maxErrors
    // records fail (maxErrors -1: no limit) everything is rolled back and the whole log
    // stays; otherwise the written records leave the log and the failed ones stay.
    // onReconcileError is called for each failed record after the transaction ended,
    // with the dataset showing that record. Returns the number of failed records.
    int ApplyUpdates(int maxErrors);

    std::function<void(DataSet&)> onNewRecord;  // after Append created the record
    std::function<void(DataSet&)> beforePost;
    std::function<void(DataSet&)> afterScroll;  // the cursor moved to another record
    std::function<void(DataSet&, const platform::Exception&)> onPostError;  // then Post throws it
    std::function<void(DataSet&, const platform::DatabaseError&, UpdateKind)> onReconcileError;

private:
    friend class Field;
    struct Row {
        std::vector<Value> values;
        std::vector<Value> original;  // as read; empty for a record appended here
        bool inserted = false;
        bool modified = false;
        std::uint64_t change = 0;  // order of the record's first change
    };
    struct Change;
    struct Failure;

    const Value& CellValue(std::size_t index) const;
    const Value& OldCellValue(std::size_t index) const;
    void SetCell(std::size_t index, const Value& value);
    FieldDef& DefAt(std::size_t index);

    std::string Named(const std::string& text) const;
    void CheckActive() const;
    void CheckBrowseMode();
    void Scrolled();
    void ReadRows();
    void CompileFilter();
    bool Visible(std::size_t index) const;
    bool HasCurrent() const;  // a record is seen and the cursor stands on it
    // Moves the cursor off a record no longer seen: to the next one seen, else the
    // previous one; past the end when none is.
    void SettleCursor();
    std::vector<Change> PendingChanges() const;
    void Merge(const std::vector<Change>& written);

    std::string name_;
    std::unique_ptr<Statement> query_;
    std::vector<FieldDef> defs_;
    std::vector<Row> rows_;
    std::vector<Row> deleted_;
    std::size_t current_ = 0;
    bool eof_ = true;
    DataSetState state_ = DataSetState::Inactive;
    std::vector<Value> buffer_;  // the record being edited or appended
    bool modified_ = false;
    const Row* reconciling_ = nullptr;
    std::uint64_t changeCounter_ = 0;
    std::string tableName_;
    std::vector<std::string> keyFields_;
    UpdateMode updateMode_ = UpdateMode::KeyOnly;
    std::vector<FieldDef> declared_;
    std::string filterText_;
    bool filtered_ = false;
    std::optional<FilterExpression> filter_;  // while active and filtering
};

}  // namespace db
