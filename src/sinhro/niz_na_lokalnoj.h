#pragma once
// Statements over many receipts on a connection of their own to the shop's local
// database: all rows are written or none.
#include <string>
#include <vector>

#include "db/params.h"
#include "services/helper.h"

// One statement over an array of parameter rows. Throws when no connection can be had
// (the reason as the error's text). A failed execution is written to the central log
// as greska + the error's text, at level 3, and reported by false.
bool IzvrsiNizNaLokalnoj(THelper& helper, const char* sql, const std::vector<db::Params>& redovi,
                         const std::string& greska);
// One statement for a list of keys: sql ends where " IN (...)" over the keys follows
// (a long list goes in several statements, all in one transaction). Failures as above.
bool IzvrsiZaKljuceveNaLokalnoj(THelper& helper, const std::string& sql, const std::vector<int>& kljucevi,
                                const std::string& greska);
