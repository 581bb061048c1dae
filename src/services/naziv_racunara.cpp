/*
 * Takes the COMPUTERNAME variable when set, else the host name, else "".
 */
#include "services/naziv_racunara.h"

#include <unistd.h>

#include <cstdlib>

std::string NazivRacunara() {
    if (const char* ime = std::getenv("COMPUTERNAME")) return ime;
    char ime[256] = {};
    // Passing one byte less than the zeroed buffer keeps its last byte as a terminator even if the
    // name is truncated.
    if (gethostname(ime, sizeof ime - 1) != 0) return "";
    return ime;
}
