#pragma once
// The window's guarded methods end in three handlers: the system's Exception, a
// standard exception and anything else, each writing one level-3 line
// "<name> 1 = <message>", "<name> 2 = <text>" or "<name> 3 = nedefinisana greska".
// A main thread that is shutting down is no error worth a line: the work just ends.
#include <functional>
#include <string>

// Runs fn under those handlers; false when one of them caught an error.
// prviBroj numbers the first handler (1, or 4 for the credit sales step).
bool Cuvano(const std::string& ime, const std::function<void()>& fn, int prviBroj = 1);
