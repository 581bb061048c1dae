#pragma once
// What a column is: its name, type code and shape, as a dataset's field list and a
// statement's result describe it. The type codes are the numbering the system's
// dataset-to-JSON conversion and error dumps rely on.
#include <string>

namespace db {

enum class FieldType : int {
    Unknown = 0,
    String = 1,     // CHAR, VARCHAR
    Smallint = 2,
    Integer = 3,
    Boolean = 5,
    Float = 6,      // FLOAT, DOUBLE PRECISION
    Date = 9,
    Time = 10,
    DateTime = 11,  // TIMESTAMP
    Blob = 15,      // BLOB of any sub-type but text
    Memo = 16,      // BLOB SUB_TYPE TEXT
    Largeint = 25,  // BIGINT
    FmtBcd = 37,    // NUMERIC, DECIMAL
};

struct FieldDef {
    std::string name;      // the column's name in the result (its alias)
    FieldType type = FieldType::Unknown;
    int size = 0;          // bytes of a text column, 0 for the others
    int scale = 0;         // digits after the decimal point of NUMERIC and DECIMAL
    bool required = false; // declared NOT NULL
    std::string relation;  // table or view the column comes from; empty for expressions
    std::string origin;    // the column's own name in that table
};

}  // namespace db
