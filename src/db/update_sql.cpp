/*
 * Builds the INSERT, UPDATE or DELETE text and the named parameters for one record from an
 * UpdateTarget. Every non-NULL value travels as a parameter named after its field's index, never
 * inside the text. ModifyCommand and DeleteCommand take their WHERE clause from WhereClause, which
 * reads the locating fields' original values. Each value vector must hold one entry per field, in
 * the order of target.columns and target.locates.
 */
#include "db/update_sql.h"

namespace db {
namespace {

std::string Quoted(const std::string& name) {
    std::string quoted = "\"";
    // Doubling each quote keeps any name a single identifier: the name a"b becomes "a""b".
    for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// "O3" for the value column 3 had when read, "N3" for its new one.
std::string ParamName(char prefix, std::size_t index) {
    std::string name(1, prefix);
    name += std::to_string(index);
    return name;
}

// " WHERE A = :O0 AND B IS NULL": NULL never equals anything, so it is asked for as such.
std::string WhereClause(const UpdateTarget& target, const std::vector<Value>& original, Params& params) {
    std::string where;
    for (std::size_t i = 0; i < original.size(); ++i) {
        if (!target.locates[i]) continue;
        where += where.empty() ? " WHERE " : " AND ";
        if (original[i].IsNull()) {
            where += Quoted(target.columns[i]) + " IS NULL";
        } else {
            const std::string name = ParamName('O', i);
            where += Quoted(target.columns[i]) + " = :" + name;
            // Parameter names carry the field index, so they need not be consecutive: O0 and O3
            // may stand alone.
            params.Set(name, original[i]);
        }
    }
    return where;
}

}  // namespace

UpdateCommand InsertCommand(const UpdateTarget& target, const std::vector<Value>& values) {
    UpdateCommand command;
    std::string columns;
    std::string placeholders;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Skipped fields leave gaps in the names: if fields 0 and 2 are written, the text lists
        // their two columns against :N0, :N2.
        if (target.columns[i].empty() || values[i].IsNull()) continue;
        const std::string name = ParamName('N', i);
        columns += (columns.empty() ? "" : ", ") + Quoted(target.columns[i]);
        placeholders += (placeholders.empty() ? ":" : ", :") + name;
        command.params.Set(name, values[i]);
    }
    command.sql = "INSERT INTO " + Quoted(target.table) +
                  (columns.empty() ? " DEFAULT VALUES" : " (" + columns + ") VALUES (" + placeholders + ")");
    return command;
}

UpdateCommand ModifyCommand(const UpdateTarget& target, const std::vector<Value>& values,
                            const std::vector<Value>& original) {
    UpdateCommand command;
    std::string assignments;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // A column is written only when operator== sees a difference, and a change of kind alone,
        // such as Integer to Decimal, counts as one.
        if (target.columns[i].empty() || values[i] == original[i]) continue;
        const std::string name = ParamName('N', i);
        assignments += (assignments.empty() ? "" : ", ") + Quoted(target.columns[i]) + " = :" + name;
        command.params.Set(name, values[i]);
    }
    // With no changed column, the command keeps an empty sql and no parameters.
    if (assignments.empty()) return command;
    command.sql = "UPDATE " + Quoted(target.table) + " SET " + assignments + WhereClause(target, original, command.params);
    return command;
}

UpdateCommand DeleteCommand(const UpdateTarget& target, const std::vector<Value>& original) {
    UpdateCommand command;
    command.sql = "DELETE FROM " + Quoted(target.table) + WhereClause(target, original, command.params);
    return command;
}

}  // namespace db
