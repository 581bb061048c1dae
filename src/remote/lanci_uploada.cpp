/*
 * Runs each upload request as a fixed array of steps over one executor. Each step's outcome is
 * reported through krajOperacije, and the loop stops at the first failure. When every step
 * succeeds, the archive under a random name is sent to FTP, and the server path it returns goes to
 * the download reply.
 */
#include "remote/lanci_uploada.h"

#include <random>

namespace {

// One step of a chain: the executor call and the two texts reported for its outcome. The texts
// given here are string literals, so plain pointers outlive the chain.
struct Korak {
    std::function<TRezultat<bool>()> posao;
    const char* uspeh;
    const char* neuspeh;
};

// Reports with the text that matches the outcome, then returns it so the caller can stop the
// chain.
bool Izvrsi(const Korak& korak, const OdgovoriNaUpload& odgovori) {
    const bool uspeo = korak.posao()->DajUspeh();
    odgovori.krajOperacije(uspeo, uspeo ? korak.uspeh : korak.neuspeh);
    return uspeo;
}

void Posalji(TIBEWrapper& izvrsilac, const std::string& naziv, const OdgovoriNaUpload& odgovori) {
    // Sends naziv plus ".7z"; the archive step of both chains is given the same naziv.
    const auto upload = izvrsilac.PosaljiNaFtp(naziv + ".7z");
    if (!upload->DajUspeh()) {
        odgovori.krajOperacije(false, "Greska pri uploadu");
        return;
    }
    // The value of a successful upload is the file's path on the server. It is passed to download
    // only after the success answer.
    const std::string putanja = upload->DajVrednost();
    odgovori.krajOperacije(true, "Upload ok");
    odgovori.download(putanja);
}

}  // namespace

std::string NasumicanNaziv(const std::string& prefiks) {
    static const char kZnaci[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // One generator per thread, seeded once from random_device, so concurrent callers share no
    // generator state.
    thread_local std::mt19937 slucaj{std::random_device{}()};
    // sizeof counts the terminating null, so the last valid index is sizeof - 2: 62 characters,
    // indices 0 to 61.
    std::uniform_int_distribution<std::size_t> izbor(0, sizeof kZnaci - 2);
    std::string naziv = prefiks;
    for (int i = 0; i < 8; ++i) naziv += kZnaci[izbor(slucaj)];
    return naziv;
}

void UploadujLogove(TIBEWrapper& izvrsilac, const OdgovoriNaUpload& odgovori) {
    // Acceptance is answered before any step runs, so the requester hears back before the long
    // steps start.
    odgovori.krajOperacije(true, "Zahtev za upload logova prihvacen");
    const std::string naziv = NasumicanNaziv("Logovi--");
    // The temp folder is cleared first, and archiving comes only after every gathering step.
    const Korak koraci[] = {
        {[&] { return izvrsilac.OcistiTempFolder(); }, "Direktorijum obrisan", "Greska pri brisanju direktorijuma"},
        {[&] { return izvrsilac.DohvatiServerLog(); }, "Server log dohvacen", "Greska pri dohvatanju server loga"},
        {[&] { return izvrsilac.DohvatiPodesavanja(); }, "Podesavanja dohvacena", "Greska pri dohvatanju podesavanja"},
        {[&] { return izvrsilac.DohvatiLogove(); }, "Logovi dohvaceni", "Greska pri dohvatanju logova"},
        {[&] { return izvrsilac.ArhivirajDirektorijum(naziv, false); }, "Fajlovi arhivirani", "Greska pri arhiviranju"},
    };
    for (const Korak& korak : koraci) {
        // The failing step was already answered inside Izvrsi, so returning here adds no message
        // and skips the upload.
        if (!Izvrsi(korak, odgovori)) return;
    }
    Posalji(izvrsilac, naziv, odgovori);
}

void UploadujBazu(TIBEWrapper& izvrsilac, const OdgovoriNaUpload& odgovori) {
    odgovori.krajOperacije(true, "Zahtev za upload baze prihvacen");
    const std::string naziv = NasumicanNaziv("Baza--");
    const Korak koraci[] = {
        {[&] { return izvrsilac.OcistiTempFolder(); }, "Direktorijum obrisan", "Greska pri brisanju direktorijuma"},
        {[&] { return izvrsilac.BekapujBazu(naziv); }, "Baza bekapovana", "Greska pri backuapu baze"},
        {[&] { return izvrsilac.ArhivirajDirektorijum(naziv, false); }, "Fajlovi arhivirani", "Greska pri arhiviranju"},
    };
    for (const Korak& korak : koraci) {
        if (!Izvrsi(korak, odgovori)) return;
    }
    Posalji(izvrsilac, naziv, odgovori);
}
