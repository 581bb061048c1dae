// The database backup of an upload: gbak through the server, or, for a database file
// on a local Windows-style path below 3.9 GB, a copy of the file under an nbackup lock.
#include <cmath>
#include <filesystem>

#include "remote/alati_baze.h"
#include "remote/greska.h"
#include "remote/ibe_wrapper.h"
#include "services/putanje.h"

namespace {

constexpr double kGigabajt = 1073741824.0;
constexpr double kGranicaKopije = 3.9;

// Whole gigabytes free for this user on the file system of the folder.
double SlobodnoNa(const std::string& folder) {
    const auto prostor = std::filesystem::space(folder);
    return std::floor(static_cast<double>(prostor.available) / kGigabajt);
}

}  // namespace

TRezultat<bool> TIBEWrapper::BekapujBazu(const std::string& naziv) {
    if (const auto greska = TekstGreske([this] { Inicijalizuj(); })) {
        return Neuspesno("Greska pri inicijalizaciji: " + *greska);
    }
    if (!BazaOmogucena) return Neuspesno("Konfig za bazu nije ok, proveri confQV.json");
    Folderi->NazivArhive = naziv;
    const TFBBaza& baza = IbePodesavanja->Baza;
    const std::string putanja = baza.DajPutanju();
    if (!baza.Folder.empty() && !PostojiFajl(putanja)) return Neuspesno("Neuspeo pristup bazi: " + putanja);

    double velicina = 0;
    bool premalo = false;
    const auto merenje = TekstGreske([&] {
        if (baza.Folder.empty()) return;
        const double slobodno = SlobodnoNa(Folderi->RadniFolder);
        velicina = Helper->VelicinaFajla(putanja)->DajVrednost();
        premalo = 2 * velicina >= slobodno;
    });
    if (merenje) return Neuspesno("Problem pri proveri velicina fajla i slobodnog prostora");
    if (premalo) return Neuspesno("Kriticno malo praznog prostora na disku");

    if (!baza.JeUnixPutanja() && !baza.Folder.empty() && velicina < kGranicaKopije) {
        return KopijaPodBravom(baza, putanja, SpojiPutanju(Folderi->RadniFolder, naziv + ".fdb"), Folderi->NazivArhive,
                               naziv + ".fdb", *Logger);
    }
    Folderi->NazivArhive = naziv + ".fbk";
    return GbakBekap(baza, SpojiPutanju(Folderi->RadniFolder, Folderi->NazivArhive), *Logger);
}
