/*
 * Works out where a dataset's edits are written. SourceTable picks the table from the fields'
 * relations, and each field of that table gets its column name. One of three ways then marks the
 * locating fields: every comparable column, the table's primary key read from the system tables,
 * or the key fields the request names. Every failure throws a DatabaseError, prefixed by the
 * dataset name when there is one.
 */
#include "db/update_target.h"

#include <algorithm>

#include "db/statement.h"
#include "platform/exception.h"
#include "platform/text.h"

namespace db {
namespace {

[[noreturn]] void Fail(const UpdateRequest& request, const std::string& text) {
    throw platform::DatabaseError(request.dataSetName.empty() ? text : request.dataSetName + ": " + text);
}

std::vector<std::string> PrimaryKey(Connection& connection, const std::string& table) {
    // TRIM lets the stored names compare exactly with the fields' column names in
    // ResolveUpdateTarget; rows come in key position order.
    Statement query(connection,
                    "SELECT TRIM(S.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS C "
                    "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                    "WHERE C.RDB$RELATION_NAME = :TABLE_NAME AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                    "ORDER BY S.RDB$FIELD_POSITION");
    query.ParamByName("TABLE_NAME").SetAsString(table);
    std::vector<std::string> columns;
    for (query.Open(); !query.Eof(); query.Next()) columns.push_back(query.Field(0).AsString());
    return columns;
}

std::string SourceTable(const std::vector<FieldDef>& fields, const UpdateRequest& request) {
    std::string found;
    for (const auto& field : fields) {
        if (field.relation.empty()) continue;
        // With a named table, the first field whose relation matches it ignoring case wins and its
        // own spelling is returned, so the table is named as the database stores it; other fields
        // are not checked.
        if (!request.table.empty()) {
            if (platform::SameText(field.relation, request.table)) return field.relation;
        } else if (found.empty()) {
            found = field.relation;
        } else if (found != field.relation) {
            Fail(request, "the query reads more than one table; name the table to write");
        }
    }
    // Reached when the named table matched no field, or when no field has a relation at all.
    if (found.empty())
        Fail(request, request.table.empty() ? "no field comes from a table"
                                            : "no field belongs to table " + request.table);
    return found;
}

}  // namespace

UpdateTarget ResolveUpdateTarget(Connection& connection, const std::vector<FieldDef>& fields,
                                 const UpdateRequest& request) {
    UpdateTarget target;
    target.table = SourceTable(fields, request);
    for (const auto& field : fields)
        target.columns.push_back(field.relation == target.table ? field.origin : std::string());
    target.locates.assign(fields.size(), false);

    if (request.mode == UpdateMode::AllFields) {
        // Blobs cannot be compared; every other column of the table takes part.
        for (std::size_t i = 0; i < fields.size(); ++i)
            target.locates[i] = !target.columns[i].empty() && fields[i].type != FieldType::Blob &&
                                fields[i].type != FieldType::Memo;
        if (std::find(target.locates.begin(), target.locates.end(), true) == target.locates.end())
            Fail(request, "no field of table " + target.table + " can locate a record");
        return target;
    }
    if (request.keyFields.empty()) {
        const auto key = PrimaryKey(connection, target.table);
        if (key.empty()) Fail(request, "table " + target.table + " has no primary key; name the key fields");
        for (const auto& column : key) {
            // A key column must be among this table's fields; if two fields share the column, only
            // the first is marked.
            const auto at = std::find(target.columns.begin(), target.columns.end(), column);
            if (at == target.columns.end()) Fail(request, "key column " + column + " is not in the dataset");
            target.locates[static_cast<std::size_t>(at - target.columns.begin())] = true;
        }
        return target;
    }
    for (const auto& name : request.keyFields) {
        std::size_t i = 0;
        while (i < fields.size() && !platform::SameText(fields[i].name, name)) ++i;
        if (i == fields.size()) Fail(request, "Field '" + name + "' not found");
        if (target.columns[i].empty()) Fail(request, "key field " + name + " is not a column of " + target.table);
        target.locates[i] = true;
    }
    return target;
}

}  // namespace db
