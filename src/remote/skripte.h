#pragma once
// The texts that the maintenance hands to the script library: its connect text and the
// block scripts of the database operations. Every value goes in with its single quotes
// doubled; a value of an option string ("key=value;...") that holds ";" or a control
// character is refused with platform::Exception naming the key, never the value.
#include <string>

#include "remote/podesavanja.h"

namespace skripte {

std::string KonekcioniTekst(const TIbePodesavanja& ibe);

// mod: "" or "Mode=Single" / "Mode=Full"
std::string Online(const TIbePodesavanja& ibe, const std::string& mod);
std::string Shutdown(const TIbePodesavanja& ibe, const std::string& mod);
std::string Restore(const TFolderi& folderi, const TIbePodesavanja& ibe);
std::string Rekompajliranje();
std::string ServerskiLog(const TIbePodesavanja& ibe, const std::string& fajl);

}  // namespace skripte
