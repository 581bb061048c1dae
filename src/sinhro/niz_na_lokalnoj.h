#pragma once
// One statement over an array of parameter rows on a connection of its own to the
// shop's local database: all rows are written or none.
#include <string>
#include <vector>

#include "db/params.h"
#include "services/helper.h"

// Throws when no connection can be had (the reason as the error's text). A failed
// execution is written to the central log as greska + the error's text, at level 3,
// and reported by false.
bool IzvrsiNizNaLokalnoj(THelper& helper, const char* sql, const std::vector<db::Params>& redovi,
                         const std::string& greska);
