#pragma once
// Splitting the Database value of a dbxconnections.ini entry into server, port, folder
// and file.
#include <string>

#include "services/fb_baza.h"

// Fills baza from v (not empty) and returns true, or returns false when the value has
// no recognised form (three or more ":"). Throws std::out_of_range for a server path
// that is empty.
bool ParsirajDbxBazu(const std::string& v, TFBBaza& baza);
