#pragma once
// What the text of a statement tells about its kind before the server sees it. Only a
// sure answer counts: whatever the text leaves in doubt is left to the type the server
// gives the prepared statement.
#include <string_view>

namespace db {

// The first word of the text, past whitespace, "--" line comments and "/* */"
// comments; empty when the text starts with anything else, or when a comment leaves
// in doubt where it ends (it never ends, or a line comment holds a lone carriage return,
// which not every reader of SQL takes as a line's end).
std::string_view FirstWord(std::string_view sql);

// True when the text may run unprepared, as it is: its first words name a kind of
// statement that can neither end nor replace the transaction it runs in and returns no
// rows: a data change (INSERT, UPDATE, DELETE, MERGE; what a RETURNING clause gives is
// dropped), EXECUTE PROCEDURE, a change of metadata (CREATE, ALTER, DROP, RECREATE;
// not CREATE DATABASE or CREATE SCHEMA, which only the prepared way refuses).
// False says nothing either way.
bool MayRunUnprepared(std::string_view sql);

}  // namespace db
