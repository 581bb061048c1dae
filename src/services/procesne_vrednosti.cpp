/*
 * Computes the log, backup-log and debug-file paths from the executable's path and a folder, keeps
 * them in one never-freed struct behind one never-freed mutex, and returns copies of them. A
 * namespace-scope initializer builds the struct while the program loads. PostaviProcesneVrednosti
 * computes the new set outside the lock and moves it in under the lock, so a reader gets either
 * the old path or the new one.
 */
#include "services/procesne_vrednosti.h"

#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/exception.h"
#include "platform/executable.h"

namespace {

struct Vrednosti {
    std::string logFajl, logFajlBackup, debugFajl;
};

// Path without its last extension (of the part after the last "/").
std::string BezEkstenzije(const std::string& putanja) {
    const auto kosa = putanja.find_last_of('/');
    const auto tacka = putanja.find_last_of('.');
    // A dot before the last slash belongs to a folder: "/opt/a.b/prog" (dot 6, slash 8) comes back
    // whole, while "/opt/prog.x" gives "/opt/prog".
    if (tacka == std::string::npos || (kosa != std::string::npos && tacka < kosa)) return putanja;
    return putanja.substr(0, tacka);
}

Vrednosti Izracunaj(const std::string& putanjaPrograma, const std::string& tekuciFolder) {
    Vrednosti v;
    const std::string osnova = BezEkstenzije(putanjaPrograma);
    v.logFajl = osnova + ".log";
    v.logFajlBackup = osnova + ".log1";
    v.debugFajl = tekuciFolder + "/debug.txt";
    return v;
}

std::string PutanjaPrograma() {
    try {
        return platform::ExecutablePath();
    } catch (const platform::Exception&) {
        // With no executable path the base is empty, so the log is ".log", relative to the current
        // folder.
        return "";
    }
}

std::string TekuciFolder() {
    std::vector<char> buf(4096);
    // A failed getcwd, such as a path over 4096 bytes, gives ".", so the debug file becomes
    // "./debug.txt".
    return getcwd(buf.data(), buf.size()) ? std::string(buf.data()) : std::string(".");
}

// Never destroyed: threads that still log while the process ends read these.
std::mutex& Brava() {
    static auto* brava = new std::mutex;
    return *brava;
}

Vrednosti& Stanje() {
    static auto* stanje = new Vrednosti(Izracunaj(PutanjaPrograma(), TekuciFolder()));
    return *stanje;
}

// Fixes the values at load, while the folder current then is still current.
const bool postavljenoPriUcitavanju = (Stanje(), true);

std::string Procitaj(std::string Vrednosti::*polje) {
    std::lock_guard lock(Brava());
    // The string is copied while the lock is held, so it cannot be replaced halfway through the
    // copy.
    return Stanje().*polje;
}

}  // namespace

std::string LogFajl() { return Procitaj(&Vrednosti::logFajl); }
std::string LogFajlBackup() { return Procitaj(&Vrednosti::logFajlBackup); }
std::string DebugFajl() { return Procitaj(&Vrednosti::debugFajl); }
std::string NazivServisa() { return "Vivazavova"; }

void PostaviProcesneVrednosti(const std::string& putanjaPrograma, const std::string& tekuciFolder) {
    // Computing first keeps the lock held only for the move.
    Vrednosti nove = Izracunaj(putanjaPrograma, tekuciFolder);
    std::lock_guard lock(Brava());
    Stanje() = std::move(nove);
}
