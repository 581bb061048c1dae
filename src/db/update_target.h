#pragma once
// Where a dataset's changes go: the table, the column behind each field (none for
// fields of other tables and for expressions), and the fields that locate a record.
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/dataset.h"
#include "db/field_type.h"

namespace db {

struct UpdateTarget {
    std::string table;                 // as the database stores it
    std::vector<std::string> columns;  // per field; empty: not written
    std::vector<bool> locates;         // per field: part of the WHERE clause
};

struct UpdateRequest {
    std::string dataSetName;
    std::string table;                   // empty: the one table the fields come from
    std::vector<std::string> keyFields;  // empty: the table's primary key
    UpdateMode mode = UpdateMode::KeyOnly;
};

// Throws platform::DatabaseError when the table cannot be told, no field belongs to
// it, or (by key) a key field is missing.
UpdateTarget ResolveUpdateTarget(Connection& connection, const std::vector<FieldDef>& fields,
                                 const UpdateRequest& request);

}  // namespace db
