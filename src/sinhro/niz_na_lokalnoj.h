#pragma once
// One statement over an array of parameter rows on a connection of its own to the
// shop's local database: all rows are written or none.
#include <memory>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/params.h"
#include "services/helper.h"

// The connection is the one kept in zadrzana while it still answers and the
// configuration still leads to it; otherwise a new one, which zadrzana then keeps.
// Throws when no connection can be had (the reason as the error's text). A failed
// execution is written to the central log as greska + the error's text, at level 3,
// and reported by false; the connection is then let go.
bool IzvrsiNizNaLokalnoj(THelper& helper, std::unique_ptr<db::Connection>& zadrzana, const char* sql,
                         const std::vector<db::Params>& redovi, const std::string& greska);
