// The "update" request: its instructions written into the base folder's
// podesavanje/settings.ini for the update program, then the update program started at
// once, or scheduled, from a copy in a folder of its own that no upload empties and no
// later update changes. The copy (and the schedule) is made before the request is
// accepted, so that one that fails is refused; so is one to start at once while an
// update program runs.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/date_time.h"
#include "platform/exception.h"
#include "platform/file_copy.h"
#include "platform/folders.h"
#include "platform/ini_file.h"
#include "platform/places.h"
#include "platform/private_folder.h"
#include "platform/process_start.h"
#include "platform/text.h"
#include "remote/celi_fajl.h"
#include "remote/greska.h"
#include "remote/ibe_wrapper.h"
#include "remote/posao_updejta.h"
#include "remote/update_u_toku.h"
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
            platform::CopyFileOfFolder(bazni, ime, SpojiPutanju(swapper, ime));
        }
    }
    const std::string podesavanja = SpojiPutanju(swapper, "podesavanje");
    platform::CreateFolders(podesavanja);
    platform::CopyFileReplacing(SpojiPutanju(SpojiPutanju(bazni, "podesavanje"), "settings.ini"),
                                SpojiPutanju(podesavanja, "settings.ini"));
    return izostavljene;
}

// The copy is of use only with the program and its instructions in place.
void ProveriKopiju(const std::string& folder) {
    const std::string program = SpojiPutanju(folder, platform::Where(platform::Place::Swapper));
    for (const std::string& potreban : {program, SpojiPutanju(SpojiPutanju(folder, "podesavanje"), "settings.ini")}) {
        if (!PostojiFajl(potreban)) throw platform::FileError("Ne postoji " + potreban);
    }
}

PokretanjeUpdejta Pokretanje(const std::string& folder, const std::string& bazni) {
    return {SpojiPutanju(folder, platform::Where(platform::Place::Swapper)), {"--" + bazni}, folder};
}

bool Hitno(ZaglavljaPoruke& zaglavlja) { return platform::SameText(zaglavlja["hitno"], "da"); }

// Puts the settings file back as it was before a refused request (gone, where it was).
// One that is as it was (a full disk refused even the instructions) needs nothing.
void Vrati(const std::string& putanja, const std::optional<std::string>& sadrzaj) {
    if (ProcitajAkoPostoji(putanja) == sadrzaj) return;
    if (!sadrzaj) {
        std::remove(putanja.c_str());
        return;
    }
    PisiFajl(putanja, *sadrzaj);
}

}  // namespace

void TIBEWrapper::UpisiUputstva(ZaglavljaPoruke& zaglavlja) const {
    const platform::IniFile podesavanja = Podesavanja(platform::BaseFolder());
    for (const auto& [zaglavlje, kljuc] : kUputstva) podesavanja.WriteString(kSekcija, kljuc, zaglavlja[zaglavlje]);
    // A scheduled update keeps the status the file had.
    if (Hitno(zaglavlja) || zaglavlja["zakazano"].empty()) podesavanja.WriteString(kSekcija, "UpdateStatus", "start");
}

bool TIBEWrapper::PrihvatiZahtevZaUpdate(ZaglavljaPoruke zaglavlja) {
    if (const auto razlog = NedozvoljenaVrednost(zaglavlja)) {
        Zapisi(kOdbijen + *razlog, 3);
        return false;
    }
    const bool hitno = Hitno(zaglavlja);
    const std::string& vreme = zaglavlja["zakazano"];
    if (!hitno && vreme.empty()) return true;
    // One update program at a time: the one that runs keeps its instructions, and the
    // installation is not updated twice at once.
    if (hitno) {
        if (const auto uToku = ZauzmiPokretanje()) {
            bravaPokretanja_.reset();
            Zapisi(kOdbijen + *uToku, 3);
            return false;
        }
    } else {
        const auto kada = ProcitajVremeUpdejta(vreme);
        if (!kada) {
            Zapisi(kOdbijen + NeispravnoVreme(vreme), 3);
            return false;
        }
        // A systemd timer set to a time the clock skips never fires.
        if (!kada->ExistsLocally()) {
            Zapisi(kOdbijen + VremeNePostoji(vreme), 3);
            return false;
        }
        // No scheduler starts a run whose hour has passed, and starting it now, at an
        // hour no one chose, could stop the shop's tills in business hours.
        if (*kada <= platform::DateTime::Now()) {
            Zapisi(kOdbijen + VremeJeProslo(vreme), 3);
            return false;
        }
        const PlanerUpdejta planer = IzaberiPlaner();
        if (planer.vrsta == PlanerUpdejta::Vrsta::Nijedan) {
            Zapisi(planer.neuspeh, 3);
            return false;
        }
    }
    const std::string podesavanja = SpojiPutanju(SpojiPutanju(platform::BaseFolder(), "podesavanje"), "settings.ini");
    const std::optional<std::string> pre = ProcitajAkoPostoji(podesavanja);
    TRezultat<bool> ishod;
    if (const auto greska = TekstGreske([&] { UpisiUputstva(zaglavlja); })) ishod = Neuspesno(*greska);
    else ishod = PripremiUpdate(hitno ? "" : vreme, false);
    if (!ishod->DajUspeh()) {
        // A refused request leaves the instructions as they were; where even that
        // fails, its line says so.
        bravaPokretanja_.reset();
        const auto vracanje = TekstGreske([&] { Vrati(podesavanja, pre); });
        Zapisi(kOdbijen + ishod->DajPoruku() + (vracanje ? " (podesavanja nisu vracena: " + *vracanje + ")" : ""), 3);
        return false;
    }
    updatePripremljen_ = true;
    return true;
}

void TIBEWrapper::ObradiZahtevZaUpdate(ZaglavljaPoruke zaglavlja) {
    TRezultat<bool> ishod;
    if (updatePripremljen_) {
        // Accepted with its copy (and schedule) made: what is left is an immediate start.
        if (!Hitno(zaglavlja)) return;
        ishod = PokreniPripremljeniUpdate();
    } else {
        if (const auto razlog = NedozvoljenaVrednost(zaglavlja)) {
            Zapisi(kOdbijen + *razlog, 3);
            return;
        }
        UpisiUputstva(zaglavlja);
        if (Hitno(zaglavlja)) ishod = PokreniUpdate("", false);
        else if (zaglavlja["zakazano"].empty()) return;
        else ishod = PokreniUpdate(zaglavlja["zakazano"], false);
    }
    if (!ishod->DajUspeh()) Zapisi(ishod->DajPoruku(), 3);
}

TRezultat<bool> TIBEWrapper::PokreniUpdate(const std::string& vreme, bool resetuj) {
    TRezultat<bool> ishod = PripremiUpdate(vreme, resetuj);
    if (!ishod->DajUspeh() || !vreme.empty()) return ishod;
    return PokreniPripremljeniUpdate();
}

TRezultat<bool> TIBEWrapper::PripremiUpdate(const std::string& vreme, bool resetuj) {
    if (const auto greska = TekstGreske([this] { Inicijalizuj(); })) {
        return Neuspesno("Greska pri inicijalizaciji: " + *greska);
    }
    TRezultat<bool> ishod = Uspesno();
    const auto greska = TekstGreske([&] {
        const std::string& bazni = Folderi->BazniFolder;
        if (resetuj) {
            const platform::IniFile podesavanja = Podesavanja(bazni);
            for (const auto& [kljuc, vrednost] : kPodrazumevano) podesavanja.WriteString(kSekcija, kljuc, vrednost);
        }
        std::optional<platform::DateTime> kada;
        if (!vreme.empty() && !(kada = ProcitajVremeUpdejta(vreme))) throw platform::ConvertError(NeispravnoVreme(vreme));
        const std::string koren = platform::UpdateFolder();
        if (!kada) {
            if (const auto uToku = ZauzmiPokretanje()) throw platform::Exception(*uToku);
        }
        const std::string swapper = SpojiPutanju(bazni, "swapper");
        ZapisiIzostavljene(OsveziSwapper(bazni, swapper));
        // Every update program runs from a folder of its own, which stays whole while a
        // process works there (Windows keeps a running program's files; Linux does not):
        // an upload cannot empty it away, and a newer update never changes a copy that
        // runs or that a job may start. What ended, and what earlier stops left over,
        // goes first.
        platform::EnsurePrivateFolder(koren);
        PocistiZakazivanja(koren, "", false, *Logger);
        const std::string posao = NapraviFolderPosla(koren);
        try {
            const std::string program = SpojiPutanju(posao, "program");
            platform::EnsurePrivateFolder(program);
            ZapisiIzostavljene(platform::CopyTree(swapper, program, platform::TreeCopy::Whole));
            ProveriKopiju(program);
            if (!kada) {
                programUpdejta_ = program;
                return;
            }
            ishod = ZakaziUpdate(*kada, posao, Pokretanje(program, bazni), *Logger);
        } catch (...) {
            // A copy that failed midway (a full disk) goes first: the room it took is
            // what putting the settings back needs.
            platform::RemoveFolder(posao);
            throw;
        }
        if (!ishod->DajUspeh()) {
            platform::RemoveFolder(posao);
            return;
        }
        // Accepted, whatever follows: the earlier schedule gives way.
        if (const auto neotkazan = TekstGreske([&] { PocistiZakazivanja(koren, posao, true, *Logger); })) {
            Zapisi("Raniji zakazani update nije otkazan: " + *neotkazan, 3);
        }
    });
    if (greska) {
        bravaPokretanja_.reset();
        return Neuspesno("Greska pri pokretanju updejta: " + platform::Trim(*greska));
    }
    return ishod;
}

std::optional<std::string> TIBEWrapper::ZauzmiPokretanje() {
    if (!bravaPokretanja_) {
        // Another holder has it only from its own check to its start. A lock that cannot
        // be opened at all (no lock folder left) leaves the check alone, as it does in a
        // schedule's job.
        bravaPokretanja_.emplace(BravaPokretanjaUpdejta());
        if (bravaPokretanja_->Problem().empty() && !bravaPokretanja_->Take(std::chrono::seconds(30))) {
            bravaPokretanja_.reset();
            return "update je vec u toku: drugi update se upravo pokrece";
        }
    }
    return UpdateUToku(platform::UpdateFolder(), platform::WorkFolder());
}

TRezultat<bool> TIBEWrapper::PokreniPripremljeniUpdate() {
    const PokretanjeUpdejta pokretanje = Pokretanje(programUpdejta_, Folderi->BazniFolder);
    const platform::StartResult start = platform::StartDetached({pokretanje.program, pokretanje.argumenti, pokretanje.folder, {}, ""});
    // Started, it shows in its folder to the next check; not started, it needs none.
    bravaPokretanja_.reset();
    if (!start.Started()) return Neuspesno("Greska pri pokretanju updejta: " + pokretanje.program + ": " + std::strerror(start.error));
    return Uspesno();
}
