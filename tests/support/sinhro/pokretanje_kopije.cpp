/*
 * Runs one upload through KopiranjeNovcanoMPfiskAPI and collects its outcome: success, the central
 * log lines written during the run and the GUID groups of a new /sinhro/insert request. The
 * helpers build the expected summary lines, receipt series and SQL for either table; Kvar adds a
 * computed column over the staged rows; Kuka hooks the progress calls; SaZapamcenim stages a
 * failed first run.
 */
#include "support/sinhro/pokretanje_kopije.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <utility>

#include "datamodules/kopi/dm_kopi.h"
#include "platform/headless_main_thread.h"
#include "sinhro/kopiranje_novcano.h"

namespace kopiranje_test {

std::string Zbir(bool obrisani) {
    return obrisani ? "Critical - Broj obrisanih racuna koji ne mogu da se procitaju: "
                    : "Critical - Broj racuna koji ne mogu da se procitaju: ";
}

std::string LinijaZbira(bool obrisani, int cekaju) {
    // LinijaZbira(false, 3) gives "Critical - Broj racuna koji ne mogu da se procitaju: 3, ponovo
    // ih pokusavam za sat."
    return Zbir(obrisani) + std::to_string(cekaju) + ", ponovo ih pokusavam za sat.";
}

std::vector<std::string> Guidovi(int od, int broj) {
    std::vector<std::string> guidovi;
    for (int idz = od; idz < od + broj; ++idz) guidovi.push_back("G-" + std::to_string(idz));
    return guidovi;
}

std::vector<Racun> Niz(int od, int broj, int najmladji) {
    std::vector<Racun> racuni;
    // Older receipts come first: Niz(5, 3, 2) gives receipt 5 four days old, 6 three days and 7
    // two days.
    for (int i = 0; i < broj; ++i) racuni.push_back(Neposlat(od + i, najmladji + broj - 1 - i));
    return racuni;
}

std::string ZaTabelu(std::string sql, bool obrisani) {
    // Every "%Z" is replaced, not only the first.
    for (std::size_t mesto; (mesto = sql.find("%Z")) != std::string::npos;)
        sql.replace(mesto, 2, obrisani ? "MP_FISK_Z_OBRISAN" : "MP_FISK_Z");
    return sql;
}

std::string NazivSlucaja(const std::string& opis, bool obrisani) {
    std::string naziv = opis;
    for (char& znak : naziv)
        if (!std::isalnum(static_cast<unsigned char>(znak))) znak = '_';
    return naziv + (obrisani ? "__deleted" : "__regular");
}

void Kvar::Uvedi() const {
    // The computed column divides IZNOS by KOLICINA, so its value depends on the KOLICINA that
    // Postavi sets.
    okruzenje.Izvrsi(okruzenje.VezaLokalna(),
                     "ALTER TABLE " + Obracun() + " ADD JEDINICNA_CENA COMPUTED BY (IZNOS / KOLICINA)");
}

void Kvar::Postavi(int od, int broj, int kolicina) const {
    // BETWEEN includes both ends: od 5, broj 3 covers IDZG 5 to 7.
    okruzenje.Izvrsi(okruzenje.VezaLokalna(), "UPDATE " + Obracun() + " SET KOLICINA = " + std::to_string(kolicina) +
                                                  " WHERE IDZG BETWEEN " + std::to_string(od) + " AND " +
                                                  std::to_string(od + broj - 1));
}

namespace {

Kopija Run(OkruzenjeKopiranja& okruzenje, bool obrisani, ProgressBar* traka) {
    const std::size_t oznaka = okruzenje.Oznaka();
    // The count before the run lets only a request sent by this run supply the groups.
    const std::size_t poslatih = okruzenje.Zahtevi("/sinhro/insert").size();
    const bool uspela = KopiranjeNovcanoMPfiskAPI(true, 10, traka, obrisani);
    const auto zahtevi = okruzenje.Zahtevi("/sinhro/insert");
    return Kopija{uspela, okruzenje.LinijeOd(oznaka),
                  zahtevi.size() > poslatih ? Grupe(zahtevi.back()) : std::vector<std::string>{}};
}

}  // namespace

Kopija Kopiraj(OkruzenjeKopiranja& okruzenje, bool obrisani) { return Run(okruzenje, obrisani, nullptr); }

void Kuka::SetMaximum(int) {
    // exchange clears the hook before calling it, so it fires at most once.
    if (naMaksimumu) std::exchange(naMaksimumu, nullptr)();
}

void Kuka::SetPosition(int pozicija) {
    pozicija_ = pozicija;
    if (naPoziciji) naPoziciji(pozicija);
}

Kopija KopirajSaKukom(OkruzenjeKopiranja& okruzenje, bool obrisani, Kuka& kuka) {
    // The main thread object lives only for this call, so it is installed just for this run.
    platform::HeadlessMainThread glavna;
    platform::MainThread::Install(&glavna);
    return Run(okruzenje, obrisani, &kuka);
}

SaZapamcenim::SaZapamcenim(bool obrisani, int od, int broj, int najmladji) {
    // The hook reads the field sat, so the test sets the clock that the module sees.
    dmKopi->SatNecitljivih = [this] { return sat; };
    const Kvar kvar{okruzenje, obrisani};
    // With no receipts only the hook is set and nothing is staged.
    if (broj == 0) return;
    kvar.Uvedi();
    okruzenje.Dodaj(Niz(od, broj, najmladji), obrisani);
    kvar.Pokvari(od, broj);
    // This first run must fail, so the module has unreadable receipts to remember.
    EXPECT_FALSE(Kopiraj(okruzenje, obrisani).uspela);
}

}  // namespace kopiranje_test
