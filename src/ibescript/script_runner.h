#pragma once
// Runs a script statement by statement and reports through the callbacks: progress
// before each statement, an error for the first one that fails (which ends the script)
// and the end. SQL statements run on the script connection in one transaction that
// COMMIT and ROLLBACK end and the script's end commits (a failure rolls it back); a
// data-definition statement first commits the work before it and commits itself, as
// isql does with AUTODDL. SET SQL DIALECT 3, SET NAMES and SET AUTODDL are accepted and
// need nothing. Texts handed to the callbacks have their passwords masked.
#include <string_view>

#include "ibescript/ibescript.h"

namespace db {
class Connection;
}

namespace ibescript {

struct Callbacks {
    IbeErrorCallback onError = nullptr;
    IbeProgressCallback onProgress = nullptr;
    IbeDoneCallback onDone = nullptr;
};

// The done callback's code: 1 when every statement worked, else 0.
int RunScript(std::string_view script, db::Connection* session, const Callbacks& callbacks);

}  // namespace ibescript
