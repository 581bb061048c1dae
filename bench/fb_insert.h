#pragma once
// The limit of auto-committed single-row INSERTs: a minimal program over the Firebird
// client's own interface, preparing the statement once and executing it per row, each
// in a transaction of its own that is committed at once.
#include <string>

// Seconds to attach, insert rows (ID from first) into MERENJE and detach.
double FirebirdInsertSeconds(const std::string& target, const std::string& user, const std::string& password,
                             int first, int rows);
