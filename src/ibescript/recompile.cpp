/*
 * Rebuilds and runs an ALTER PROCEDURE statement for each user stored procedure from what the
 * system tables hold. RecompileProcedures first reads the matching names and sources into memory
 * and closes that query. Then, for each procedure, it reruns one parameter query and turns each
 * row into a declaration through Declaration, TypeOf and Quoted, sorting the rows into inputs and
 * outputs. Each assembled statement runs on the caller's connection, so an exception from one
 * ALTER stops the loop and leaves the later procedures unaltered.
 */
#include "ibescript/recompile.h"

#include <vector>

#include "db/statement.h"
#include "platform/exception.h"
#include "platform/text.h"

namespace ibescript {
namespace {

// Lists procedures that are outside packages, have a stored source and have a zero or null system
// flag. NAME appears twice: an empty name matches every such procedure, and any other name matches
// only that one. The rows come ordered by name, so procedures are altered alphabetically.
constexpr const char* kProcedures =
    "select rdb$procedure_name, rdb$procedure_source from rdb$procedures "
    "where coalesce(rdb$system_flag, 0) = 0 and rdb$package_name is null "
    "and rdb$procedure_source is not null and (cast(:NAME as varchar(63)) = '' or rdb$procedure_name = :NAME) "
    "order by rdb$procedure_name";

// Returns the parameters of one procedure with their domain's type details. The left join keeps
// parameters whose domain has no character set. Ordering by type and then number puts the inputs
// (type 0) first, each group in declared order, which the ALTER text relies on.
constexpr const char* kParameters =
    "select p.rdb$parameter_name, p.rdb$parameter_type, p.rdb$field_source, p.rdb$null_flag, "
    "p.rdb$default_source, p.rdb$parameter_mechanism, p.rdb$relation_name, p.rdb$field_name, "
    "f.rdb$field_type, f.rdb$field_sub_type, f.rdb$field_length, f.rdb$field_precision, "
    "f.rdb$field_scale, f.rdb$character_length, f.rdb$segment_length, c.rdb$character_set_name "
    "from rdb$procedure_parameters p "
    "join rdb$fields f on f.rdb$field_name = p.rdb$field_source "
    "left join rdb$character_sets c on c.rdb$character_set_id = f.rdb$character_set_id "
    "where p.rdb$procedure_name = :NAME and p.rdb$package_name is null "
    "order by p.rdb$parameter_type, p.rdb$parameter_number";

// Writes a name as a double-quoted identifier, dropping the trailing padding and doubling each
// embedded quote. For example, MY"P followed by blanks becomes "MY""P".
std::string Quoted(const std::string& name) {
    std::string quoted = "\"";
    for (const char c : platform::TrimRight(name)) {
        quoted += c;
        if (c == '"') quoted += '"';
    }
    return quoted + "\"";
}

// Trims trailing blanks from the field, because the metadata's fixed-length name columns come back
// padded.
std::string Text(const db::Statement& row, const char* field) { return platform::TrimRight(row.FieldByName(field).AsString()); }

// Gives an empty string when the row names no character set; otherwise gives the clause with a
// leading space, ready to append.
std::string CharacterSet(const db::Statement& row) {
    const std::string name = Text(row, "rdb$character_set_name");
    return name.empty() ? std::string() : " CHARACTER SET " + name;
}

// The data type of a parameter as a declaration writes it.
std::string TypeOf(const db::Statement& row) {
    const int type = row.FieldByName("rdb$field_type").AsInteger();
    const int subType = row.FieldByName("rdb$field_sub_type").AsInteger();
    const int scale = row.FieldByName("rdb$field_scale").AsInteger();
    const int precision = row.FieldByName("rdb$field_precision").AsInteger();
    // An integer type with a non-zero scale or subtype is declared as an exact decimal, and
    // subtype 2 selects DECIMAL. The scale is stored negative, and a zero precision falls back to
    // the type's default. For example, type 16 with scale -2, subtype 1 and precision 0 gives
    // NUMERIC(18, 2).
    const auto exact = [&](const char* plain, int defaultPrecision) {
        if (scale == 0 && subType == 0) return std::string(plain);
        const std::string kind = subType == 2 ? "DECIMAL" : "NUMERIC";
        return kind + "(" + std::to_string(precision > 0 ? precision : defaultPrecision) + ", " + std::to_string(-scale) + ")";
    };
    switch (type) {
        case 7: return exact("SMALLINT", 4);
        case 8: return exact("INTEGER", 9);
        case 16: return exact("BIGINT", 18);
        case 10: return "FLOAT";
        // A double with a negative scale goes through exact(), whose scale test then always picks
        // NUMERIC or DECIMAL. For example, scale -4 with precision 0 gives NUMERIC(15, 4).
        case 27: return scale < 0 ? exact("DOUBLE PRECISION", 15) : "DOUBLE PRECISION";
        case 12: return "DATE";
        case 13: return "TIME";
        case 35: return "TIMESTAMP";
        case 23: return "BOOLEAN";
        case 14: return "CHAR(" + std::to_string(row.FieldByName("rdb$character_length").AsInteger()) + ")" + CharacterSet(row);
        case 37: return "VARCHAR(" + std::to_string(row.FieldByName("rdb$character_length").AsInteger()) + ")" + CharacterSet(row);
        // The subtype and segment length are always written; the character set is added only for
        // subtype 1.
        case 261:
            return "BLOB SUB_TYPE " + std::to_string(subType) + " SEGMENT SIZE " +
                   std::to_string(row.FieldByName("rdb$segment_length").AsInteger()) + (subType == 1 ? CharacterSet(row) : "");
    }
    // Any type code not listed above throws before this procedure's ALTER is built.
    throw platform::DatabaseError("Unknown parameter type " + std::to_string(type));
}

// Builds one parameter declaration: the quoted name, then the type, then NOT NULL and the stored
// default text appended after a single space.
std::string Declaration(const db::Statement& row) {
    std::string declaration = Quoted(Text(row, "rdb$parameter_name")) + " ";
    const std::string source = Text(row, "rdb$field_source");
    const std::string relation = Text(row, "rdb$relation_name");
    const bool typeOf = row.FieldByName("rdb$parameter_mechanism").AsInteger() == 1;
    // A relation name takes priority over the domain, so the parameter is declared as TYPE OF
    // COLUMN table.column.
    if (!relation.empty()) {
        declaration += "TYPE OF COLUMN " + Quoted(relation) + "." + Quoted(Text(row, "rdb$field_name"));
    } else if (source.rfind("RDB$", 0) != 0) {
        declaration += (typeOf ? "TYPE OF " : "") + Quoted(source);
    } else {
        declaration += TypeOf(row);
    }
    if (row.FieldByName("rdb$null_flag").AsInteger() == 1) declaration += " NOT NULL";
    const std::string defaultSource = Text(row, "rdb$default_source");
    if (!defaultSource.empty()) declaration += " " + defaultSource;
    return declaration;
}

// Joins the parts with ", ". An empty vector gives an empty string, so the callers check for
// emptiness before adding parentheses.
std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

struct Procedure {
    std::string name;
    std::string source;
};

}  // namespace

// The listing query is read to its end and closed before any ALTER runs.
void RecompileProcedures(db::Connection& connection, const std::string& name) {
    std::vector<Procedure> procedures;
    db::Statement list(connection, kProcedures);
    list.ParamByName("NAME").SetAsString(name);
    for (list.Open(); !list.Eof(); list.Next()) {
        // The name is trimmed for quoting, but the source is kept as stored and replayed verbatim
        // after AS.
        procedures.push_back({Text(list, "rdb$procedure_name"), list.FieldByName("rdb$procedure_source").AsString()});
    }
    list.Close();

    // One statement object is reused: NAME is rebound, and the query is opened and closed for each
    // procedure.
    db::Statement parameters(connection, kParameters);
    for (const Procedure& procedure : procedures) {
        std::vector<std::string> inputs;
        std::vector<std::string> outputs;
        parameters.ParamByName("NAME").SetAsString(procedure.name);
        // Rows of type 0 go to inputs; every other type goes to outputs.
        for (parameters.Open(); !parameters.Eof(); parameters.Next()) {
            (parameters.FieldByName("rdb$parameter_type").AsInteger() == 0 ? inputs : outputs).push_back(Declaration(parameters));
        }
        parameters.Close();
        // For example, procedure P with input A INTEGER and output B gives: ALTER PROCEDURE "P"
        // ("A" INTEGER) RETURNS ("B" ...) AS followed by the source. An empty list drops its
        // parentheses.
        std::string sql = "ALTER PROCEDURE " + Quoted(procedure.name);
        if (!inputs.empty()) sql += " (" + Joined(inputs) + ")";
        if (!outputs.empty()) sql += " RETURNS (" + Joined(outputs) + ")";
        sql += " AS " + procedure.source;
        // A fresh statement is created per procedure; the verbatim text is executed as built.
        db::Statement alter(connection);
        alter.SetVerbatimSql(sql);
        alter.Execute();
    }
}

}  // namespace ibescript
