#pragma once
// The Firebird client library that the maintenance names to the script library and
// requires to be present: the place's setting when it is a path, else the file that the
// dynamic linker finds for the bare name, which is the system's client library. The
// bare name itself when the linker finds none, so that the check reports it missing.
#include <string>

std::string KlijentskaBiblioteka();
