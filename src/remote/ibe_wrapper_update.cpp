// The "update" request: its instructions written into the base folder's
// podesavanje/settings.ini for the update program, then the update program started at
// once from the work folder, or scheduled from a staging folder of its own that no
// upload empties.
#include <cstring>
#include <optional>
#include <vector>

#include "platform/exception.h"
#include "platform/file_copy.h"
#include "platform/folders.h"
#include "platform/ini_file.h"
#include "platform/places.h"
#include "platform/private_folder.h"
#include "platform/process_start.h"
#include "platform/text.h"
#include "remote/greska.h"
#include "remote/ibe_wrapper.h"
#include "remote/zakazivanje.h"
#include "services/putanje.h"

namespace {

const char* const kSekcija = "Generalno";
const char* const kOdbijen = "Zahtev za apdejt odbijen: ";

// Request header, settings key.
const std::pair<const char*, const char*> kUputstva[] = {
    {"backupbaze", "BackupBaze"}, {"backupapp", "BackupApp"}, {"restart", "RestartApp"},
    {"fajlovi", "KopiranjeFajlova"}, {"skripte", "UpdateBaze"}, {"fajl", "Fajl"},
};

const std::pair<const char*, const char*> kPodrazumevano[] = {
    {"BackupBaze", "ne"}, {"BackupApp", "ne"}, {"RestartApp", "da"}, {"KopiranjeFajlova", "da"},
    {"UpdateBaze", "da"}, {"Fajl", "update.7z"}, {"UpdateStatus", "start"},
};

platform::IniFile Podesavanja(const std::string& bazni) {
    return platform::IniFile(SpojiPutanju(SpojiPutanju(bazni, "podesavanje"), "settings.ini"));
}

// The update package is a file of the update program's own folder, never a path.
bool JeImeFajla(const std::string& vrednost) {
    return vrednost.find_first_of("/\\") == std::string::npos && vrednost != "." && vrednost != "..";
}

// Why a request's instructions cannot go into the settings file, or nothing.
std::optional<std::string> NedozvoljenaVrednost(ZaglavljaPoruke& zaglavlja) {
    for (const auto& [zaglavlje, kljuc] : kUputstva) {
        if (platform::HasControlCharacter(zaglavlja[zaglavlje])) return std::string("zaglavlje ") + zaglavlje + " ima kontrolni znak";
    }
    if (!JeImeFajla(zaglavlja["fajl"])) return std::string("zaglavlje fajl nije ime fajla");
    return std::nullopt;
}

// confQV.json of the base folder, or of the current folder where the base has none.
std::string Konfiguracija(const std::string& bazni) {
    const std::string uBaznom = SpojiPutanju(bazni, "confQV.json");
    return PostojiFajl(uBaznom) ? uBaznom : std::string("confQV.json");
}

// Returns the base folder's libraries left out: links that lead out of it.
std::vector<std::string> OsveziSwapper(const std::string& bazni, const std::string& swapper) {
    platform::CopyFileReplacing(Konfiguracija(bazni), SpojiPutanju(swapper, "confQV.json"));
    std::vector<std::string> izostavljene;
    for (const char* maska : {"*.so", "*.so.*"}) {
        for (const std::string& ime : platform::ListFiles(bazni, maska, &izostavljene)) {
            platform::CopyFileReplacing(SpojiPutanju(bazni, ime), SpojiPutanju(swapper, ime));
        }
    }
    const std::string podesavanja = SpojiPutanju(swapper, "podesavanje");
    platform::CreateFolders(podesavanja);
    platform::CopyFileReplacing(SpojiPutanju(SpojiPutanju(bazni, "podesavanje"), "settings.ini"),
                                SpojiPutanju(podesavanja, "settings.ini"));
    return izostavljene;
}

// The copy is of use only with the program and its instructions in place.
void ProveriKopiju(const std::string& folder, const std::string& program) {
    for (const std::string& potreban : {program, SpojiPutanju(SpojiPutanju(folder, "podesavanje"), "settings.ini")}) {
        if (!PostojiFajl(potreban)) throw platform::FileError("Ne postoji " + potreban);
    }
}

}  // namespace

bool TIBEWrapper::PrihvatiZahtevZaUpdate(ZaglavljaPoruke zaglavlja) {
    if (const auto razlog = NedozvoljenaVrednost(zaglavlja)) {
        Zapisi(kOdbijen + *razlog, 3);
        return false;
    }
    const std::string& vreme = zaglavlja["zakazano"];
    if (platform::SameText(zaglavlja["hitno"], "da") || vreme.empty()) return true;
    if (!ProcitajVremeUpdejta(vreme)) {
        Zapisi(kOdbijen + NeispravnoVreme(vreme), 3);
        return false;
    }
    const PlanerUpdejta planer = IzaberiPlaner();
    if (planer.vrsta != PlanerUpdejta::Vrsta::Nijedan) return true;
    Zapisi(planer.neuspeh, 3);
    return false;
}

void TIBEWrapper::ObradiZahtevZaUpdate(ZaglavljaPoruke zaglavlja) {
    if (const auto razlog = NedozvoljenaVrednost(zaglavlja)) {
        Zapisi(kOdbijen + *razlog, 3);
        return;
    }
    const platform::IniFile podesavanja = Podesavanja(platform::BaseFolder());
    for (const auto& [zaglavlje, kljuc] : kUputstva) podesavanja.WriteString(kSekcija, kljuc, zaglavlja[zaglavlje]);
    TRezultat<bool> ishod;
    if (platform::SameText(zaglavlja["hitno"], "da")) {
        podesavanja.WriteString(kSekcija, "UpdateStatus", "start");
        ishod = PokreniUpdate("", false);
    } else if (zaglavlja["zakazano"].empty()) {
        podesavanja.WriteString(kSekcija, "UpdateStatus", "start");
        return;
    } else {
        ishod = PokreniUpdate(zaglavlja["zakazano"], false);
    }
    if (!ishod->DajUspeh()) Zapisi(ishod->DajPoruku(), 3);
}

TRezultat<bool> TIBEWrapper::PokreniUpdate(const std::string& vreme, bool resetuj) {
    if (const auto greska = TekstGreske([this] { Inicijalizuj(); })) {
        return Neuspesno("Greska pri inicijalizaciji: " + *greska);
    }
    TRezultat<bool> ishod;
    const auto greska = TekstGreske([&] {
        const std::string& bazni = Folderi->BazniFolder;
        if (resetuj) {
            const platform::IniFile podesavanja = Podesavanja(bazni);
            for (const auto& [kljuc, vrednost] : kPodrazumevano) podesavanja.WriteString(kSekcija, kljuc, vrednost);
        }
        // A scheduled update runs from a folder of its own, so that an upload before its
        // hour cannot empty it away.
        std::string folder = Folderi->RadniFolder;
        if (vreme.empty()) {
            DllWrap->OcistiRadniFolder();
        } else {
            platform::EnsurePrivateFolder(platform::UpdateFolder());
            folder = SpojiPutanju(platform::UpdateFolder(), "program");
            platform::EnsurePrivateFolder(folder);
            platform::EmptyFolder(folder);
        }
        const std::string swapper = SpojiPutanju(bazni, "swapper");
        ZapisiIzostavljene(OsveziSwapper(bazni, swapper));
        ZapisiIzostavljene(platform::CopyTree(swapper, folder));
        const PokretanjeUpdejta pokretanje{SpojiPutanju(folder, platform::Where(platform::Place::Swapper)),
                                           {"--" + bazni}, folder};
        ProveriKopiju(folder, pokretanje.program);
        if (vreme.empty()) {
            const platform::StartResult start =
                platform::StartDetached({pokretanje.program, pokretanje.argumenti, pokretanje.folder, {}, ""});
            if (!start.Started()) throw platform::Exception(pokretanje.program + ": " + std::strerror(start.error));
            ishod = Uspesno();
            return;
        }
        const auto kada = ProcitajVremeUpdejta(vreme);
        if (!kada) throw platform::ConvertError(NeispravnoVreme(vreme));
        ishod = ZakaziUpdate(*kada, pokretanje, platform::UpdateFolder(), *Logger);
    });
    if (greska) return Neuspesno("Greska pri pokretanju updejta: " + platform::Trim(*greska));
    return ishod;
}
