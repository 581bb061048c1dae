// The work folder of the executor: emptied at the start of a request, then packed into
// one 7-Zip archive by 7za, started without a shell.
#include <filesystem>

#include "platform/process_start.h"
#include "remote/greska.h"
#include "remote/ibe_wrapper.h"
#include "remote/rokovi_alata.h"
#include "services/putanje.h"

TRezultat<bool> TIBEWrapper::OcistiTempFolder() {
    const auto greska = TekstGreske([this] {
        Inicijalizuj();
        DllWrap->OcistiRadniFolder();
    });
    if (greska) return Neuspesno("Greska pri ciscenju temp foldera: " + *greska);
    return Uspesno();
}

void TIBEWrapper::IzaberiKorenArhive(bool bazniFolder) {
    if (const auto greska = TekstGreske([this] { Inicijalizuj(); })) {
        Zapisi("Greska pri inicijalizaciji: " + *greska, 3);
    }
    Folderi->KorenArhive = bazniFolder ? Folderi->BazniFolder : Folderi->RadniFolder;
}

// Success is 7za's exit code 0 (or 1, a warning such as a file it could not read) with
// the archive in place. A 7za still running at the limit has been ended; what it had
// written is no archive and is removed.
TRezultat<bool> TIBEWrapper::ArhivirajDirektorijum(const std::string& naziv, bool bazniFolder) {
    if (const auto greska = TekstGreske([this] { Inicijalizuj(); })) {
        return Neuspesno("Greska pri inicijalizaciji: " + *greska);
    }
    Folderi->NazivArhive = naziv + ".7z";
    IzaberiKorenArhive(bazniFolder);
    Zapisi("Arhiviranje u toku...", 1);
    const std::string koren = Folderi->KorenArhive;
    std::string arhiva = SpojiPutanju(koren, Folderi->NazivArhive);
    platform::ProgramRun sedamZa;
    sedamZa.program = Putanja7za;
    sedamZa.arguments = {"a", "-bb0", "-r", "-y"};
    if (bazniFolder) {
        std::filesystem::create_directories(SpojiPutanju(koren, "backup"));
        arhiva = SpojiPutanju(SpojiPutanju(koren, "backup"), Folderi->NazivArhive);
        sedamZa.arguments.push_back("-xr!*.7z");
    }
    // 7za reads the mask itself; "*" takes every file, with an extension or without.
    sedamZa.arguments.insert(sedamZa.arguments.end(), {arhiva, SpojiPutanju(koren, "*")});
    sedamZa.outputFile = "archLog.txt";
    const platform::RunResult ishod = platform::RunAndWait(sedamZa, Rokovi().sedamZa.load());
    if (ishod.outcome == platform::RunResult::Outcome::TimedOut) {
        std::error_code ignorisano;
        std::filesystem::remove(arhiva, ignorisano);
    }
    const bool izasao = ishod.outcome == platform::RunResult::Outcome::Exited && (ishod.exitCode == 0 || ishod.exitCode == 1);
    if (izasao && PostojiFajl(arhiva)) return Uspesno();
    return Neuspesno("Greska pri arhiviranju direktorijuma: " + koren);
}
