/*
 * Turns the client library setting into the file the script library is pointed at; a slash marks
 * an explicit path.
 */
#include "remote/klijentska_biblioteka.h"

#include "platform/dynamic_library.h"
#include "platform/places.h"

std::string KlijentskaBiblioteka() {
    const std::string naziv = platform::Where(platform::Place::FirebirdClient);
    if (naziv.find('/') != std::string::npos) return naziv;
    try {
        return platform::DynamicLibrary(naziv).Path();
    } catch (const platform::LibraryError&) {
        return naziv;
    }
}
