#pragma once
// The maintenance executor's gateway to the script library (libibescript.so): loads it,
// connects it to the shop's database, runs the database operations through it and logs
// what its callbacks report. The library stays loaded until the process ends.
#include <atomic>
#include <memory>

#include "ibescript/ibescript.h"
#include "platform/dynamic_library.h"
#include "remote/podesavanja.h"
#include "services/helper.h"

// No failure reported during the current operation; set at the start of every run of
// Izvrsi, cleared by NaGresci and by NaZavrsetku with a code other than 1.
extern std::atomic<bool> sveUspesno;
// Stop an operation chain at its first failure; set by every wrapper's constructor,
// cleared by the restore.
extern std::atomic<bool> prekiniNaGresci;

int NaGresciKonekcije(const char* poruka);
int NaGresci(const char* tekst, const char* greska);
int NaNapretku(const char* tekst, const char* stanje);
int NaZavrsetku(const char* tekst, int kod);

class TDllWrap {
public:
    // Loads the library named by ibe->IbeScriptDll; throws platform::LibraryError when
    // it cannot be loaded or lacks an export. The records stay the caller's.
    TDllWrap(TFolderi* folderi, TFtpPodesavanja* ftp, TIbePodesavanja* ibe, bool prekiniNaGresci);
    TDllWrap(const TDllWrap&) = delete;
    TDllWrap& operator=(const TDllWrap&) = delete;

    void KonektujNaBazu();
    // Empties the private work folder, creating it when it is missing. Throws
    // platform::FileError, with a level-3 line, while a process runs a program from it
    // or works in it.
    void OcistiRadniFolder();
    // Operations 0 online, 1 online single-user, 2 shutdown single-user, 3 shutdown
    // full, 4 restore, 5 script file, 6 recompile, 7 server log. True when the library
    // reported no failure.
    bool Izvrsi(int operacija);

private:
    // One line into the shared daily log file.
    static void Zapisi(const std::string& tekst, int nivo);
    // ponovljen: the one repeat of a failed shutdown, which is not retried again.
    bool Izvrsi(int operacija, bool ponovljen);
    bool PonoviShutdown(int operacija);
    bool ZameniRestauriranu();

    TFolderi* folderi;
    TFtpPodesavanja* ftp;
    TIbePodesavanja* ibe;
    std::unique_ptr<THelper> pomocnik;
    platform::DynamicLibrary modul;
    IbeConnectFunction Connect;
    IbeDisconnectFunction Disconnect;
    IbeExecFunction ExecScriptFile;
    IbeExecFunction ExecScriptText;
};
