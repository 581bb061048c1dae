// What a log upload collects into the work folder: the database server's log, the
// settings (with the passwords of confQV.json masked) and the log files.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/exception.h"
#include "platform/file_copy.h"
#include "platform/text.h"
#include "remote/greska.h"
#include "remote/ibe_wrapper.h"
#include "remote/redakcija.h"
#include "services/putanje.h"

namespace {

const char* const kNemaBaze = "Konfig za bazu nije ok, proveri confQV.json";

void KopirajBezLozinki(const std::string& izvor, const std::string& cilj) {
    std::ifstream ulaz(izvor, std::ios::binary);
    if (!ulaz) throw platform::FileError("Ne mogu da procitam " + izvor);
    std::ostringstream sadrzaj;
    sadrzaj << ulaz.rdbuf();
    std::ofstream izlaz(cilj, std::ios::binary | std::ios::trunc);
    izlaz << BezLozinki(sadrzaj.str());
    izlaz.close();
    if (!izlaz) throw platform::FileError("Ne mogu da upisem " + cilj);
}

// The base folder's log folder, found as Windows finds it: without regard to the case
// of its name, so that "Log" serves where the installation wrote "log".
std::string LogFolder(const std::string& bazni) {
    const std::string tacno = SpojiPutanju(bazni, "log");
    std::error_code greska;
    if (std::filesystem::is_directory(tacno, greska)) return tacno;
    for (std::filesystem::directory_iterator stavka(bazni, greska), kraj; !greska && stavka != kraj; stavka.increment(greska)) {
        std::error_code ignorisano;
        if (stavka->is_directory(ignorisano) && platform::SameText(stavka->path().filename().string(), "log")) {
            return stavka->path().string();
        }
    }
    return tacno;
}

}  // namespace

TRezultat<bool> TIBEWrapper::DohvatiServerLog() {
    if (const auto greska = TekstGreske([this] { Inicijalizuj(); })) {
        return Neuspesno("Greska pri inicijalizaciji: " + *greska);
    }
    if (!BazaOmogucena) return Neuspesno(kNemaBaze);
    if (!DllWrap->Izvrsi(7)) return Neuspesno("Greska pri uzimanju FB server logova.");
    return Uspesno();
}

TRezultat<bool> TIBEWrapper::DohvatiPodesavanja() {
    const std::string cilj = SpojiPutanju(Folderi->RadniFolder, "podesavanje");
    std::filesystem::create_directories(cilj);
    ZapisiIzostavljene(platform::CopyTree(SpojiPutanju(Folderi->BazniFolder, "podesavanje"), cilj));
    KopirajBezLozinki(SpojiPutanju(Folderi->BazniFolder, "confQV.json"), SpojiPutanju(Folderi->RadniFolder, "confQV.json"));
    return Uspesno();
}

TRezultat<bool> TIBEWrapper::DohvatiLogove() {
    std::vector<std::string> izostavljene;
    for (const char* maska : {"*.log*", "*.txt*"}) {
        for (const std::string& ime : platform::ListFiles(Folderi->BazniFolder, maska, &izostavljene)) {
            try {
                platform::CopyFileOfFolder(Folderi->BazniFolder, ime, SpojiPutanju(Folderi->RadniFolder, ime));
            } catch (...) {
                // A file that cannot be copied (one that another program holds) is left out.
            }
        }
    }
    ZapisiIzostavljene(izostavljene);
    const std::string cilj = SpojiPutanju(Folderi->RadniFolder, "log");
    std::filesystem::create_directories(cilj);
    const std::string logovi = LogFolder(Folderi->BazniFolder);
    ZapisiIzostavljene(platform::CopyTree(logovi, cilj));
    const auto dodatni = Helper->CitajKonfig("lokalno", "logDirektorijum", "confQV.json");
    if (dodatni->DajUspeh() && !platform::SameText(dodatni->DajVrednost(), logovi)) {
        ZapisiIzostavljene(platform::CopyTree(dodatni->DajVrednost(), cilj));
    }
    return Uspesno();
}
