/*
 * Defines the callbacks the script library calls, which log what it reports into the daily log and
 * clear the shared sveUspesno flag when a failure is reported. It also builds the wrapper, which
 * loads the library and resolves its four exports, and implements the connection and the emptying
 * of the work folder.
 */
#include "remote/dll_wrap.h"

#include <type_traits>

#include "platform/exception.h"
#include "platform/private_folder.h"
#include "remote/skripte.h"
#include "remote/update_u_toku.h"
#include "services/logger.h"

std::atomic<bool> sveUspesno{true};
std::atomic<bool> prekiniNaGresci{true};

namespace {

constexpr int kKriticno = 3;

// Each line goes through a fresh TLogger, so the library's plain-function callbacks need no
// wrapper instance.
void ZapisiDnevno(const std::string& tekst, int nivo) {
    TLogger logger;
    logger.Zapisi(tekst, nivo, "");
}

std::string Tekst(const char* tekst) { return tekst != nullptr ? tekst : ""; }

}  // namespace

void TDllWrap::Zapisi(const std::string& tekst, int nivo) { ZapisiDnevno(tekst, nivo); }

// Only logs; sveUspesno is left as it is.
int NaGresciKonekcije(const char* poruka) {
    ZapisiDnevno("ibescript.dll prijavljuje gresku pri konekciji: " + Tekst(poruka), kKriticno);
    return 1;
}

// Logs the error and the text it came from, then marks the current operation as failed.
int NaGresci(const char* tekst, const char* greska) {
    ZapisiDnevno("ibescript.dll prijavljuje gresku: " + Tekst(greska), kKriticno);
    ZapisiDnevno("ibescript.dll tekst: " + Tekst(tekst), kKriticno);
    sveUspesno = false;
    return 0;
}

int NaNapretku(const char* tekst, const char* stanje) {
    ZapisiDnevno("ibescript.dll radi: " + Tekst(tekst), kKriticno);
    // The routine state "Executing IBEBlock..." gets no line of its own.
    if (Tekst(stanje) != "Executing IBEBlock...") ZapisiDnevno(Tekst(stanje), kKriticno);
    return 0;
}

int NaZavrsetku(const char* tekst, int kod) {
    // 1 is the only code taken as success; any other code marks the operation as failed.
    if (kod != 1) {
        ZapisiDnevno("ibescript.dll nije uspeo da izvrsi: " + Tekst(tekst), kKriticno);
        sveUspesno = false;
    }
    return 0;
}

TDllWrap::TDllWrap(TFolderi* folderiInstalacije, TFtpPodesavanja* ftpServer, TIbePodesavanja* biblioteka, bool prekini)
    : folderi(folderiInstalacije),
      ftp(ftpServer),
      ibe(biblioteka),
      pomocnik(std::make_unique<THelper>()),
      modul(biblioteka->IbeScriptDll, platform::DynamicLibrary::Unloading::AtProcessEnd),
      Connect(modul.Function<std::remove_pointer_t<IbeConnectFunction>>("Connect")),
      Disconnect(modul.Function<std::remove_pointer_t<IbeDisconnectFunction>>("Disconnect")),
      ExecScriptFile(modul.Function<std::remove_pointer_t<IbeExecFunction>>("ExecScriptFile")),
      ExecScriptText(modul.Function<std::remove_pointer_t<IbeExecFunction>>("ExecScriptText")) {
    // A global, so the last wrapper built decides for all of them.
    prekiniNaGresci = prekini;
}

void TDllWrap::KonektujNaBazu() { Connect(skripte::KonekcioniTekst(*ibe).c_str(), NaGresciKonekcije); }

void TDllWrap::OcistiRadniFolder() {
    Zapisi("Brisanje fajlova.", 1);
    platform::EnsurePrivateFolder(folderi->RadniFolder);
    // What a process runs from or works in stays whole, as Windows keeps a running
    // program's files: an update program that an earlier version started here.
    if (const auto proces = ProcesUFolderu(folderi->RadniFolder, true)) {
        const std::string razlog = "Radni folder se ne prazni: " + *proces;
        Zapisi(razlog, kKriticno);
        throw platform::FileError(razlog);
    }
    // The folder is emptied only after the check has found no process tied to it.
    platform::EmptyFolder(folderi->RadniFolder);
}
