/*
 * Stages receipts in the local fixture database and reads back what an upload did to them. The
 * constructor clears the receipt tables, creates the global modules and then dmKopi; Dodaj turns
 * Racun values into one parameter array per table and inserts each array with a single statement;
 * Poslato reads a receipt's POSLATO back; CentralnaDostupna repoints the central entry of
 * dbxconnections.ini; LinijeOd and Zahtevi read the central log and the fake service's requests.
 * The destructor drops dmKopi before removing the modules and closes the central connection last.
 */
#include "support/sinhro/okruzenje_kopiranja.h"

#include <algorithm>
#include <utility>

#include "datamodules/kopi/dm_kopi.h"
#include "db/statement.h"
#include "fakes/json_tree.h"
#include "platform/date_time.h"

namespace kopiranje_test {

// The other fields keep Racun's defaults: POSLATO 0, PLACENO "Y", ZAVRSENO 1 and one JQ_OBRACUN
// row.
Racun Neposlat(int idz, int danaStar, std::vector<std::string> fakture) {
    Racun racun;
    racun.idz = idz;
    racun.guid = "G-" + std::to_string(idz);
    racun.danaStar = danaStar;
    racun.minuta = 46;
    racun.fakture = std::move(fakture);
    return racun;
}

std::vector<std::string> Grupe(const std::string& telo) {
    // value() requires the body to parse as JSON; the top-level member names are the groups.
    const fakes::JsonValue zahtev = fakes::ParseJson(telo).value();
    std::vector<std::string> imena;
    for (const auto& [ime, grupa] : zahtev.members) imena.push_back(ime);
    return imena;
}

std::size_t Broj(const std::vector<std::string>& linije, const std::string& pocetak) {
    // rfind at position 0 is a prefix test: "Critical - x" counts for the prefix "Critical".
    return static_cast<std::size_t>(std::count_if(linije.begin(), linije.end(), [&](const std::string& linija) {
        return linija.rfind(pocetak, 0) == 0;
    }));
}

OkruzenjeKopiranja::OkruzenjeKopiranja(const std::string& logNivo)
    : SinhroOkruzenje(logNivo, true), vezaCentralna_(test_support::Shop::Connect(shop.Central())) {
    // Only the regular tables are cleared; the _OBRISAN tables keep their rows.
    for (const char* tabela : {"INVOICE", "JQ_OBRACUN", "MP_FISK_Z"}) Izvrsi(VezaLokalna(), std::string("DELETE FROM ") + tabela);
    NapraviModule();
    // dmKopi is created after the global modules.
    dmKopi = std::make_unique<TdmKopi>(VlasnikModula::Aplikacija);
}

OkruzenjeKopiranja::~OkruzenjeKopiranja() {
    // dmKopi goes before the modules it was made after.
    dmKopi.reset();
    UkloniModule();
    vezaCentralna_->Close();
}

void OkruzenjeKopiranja::PonovoPokreni() {
    // The old module is destroyed before the new one is made, so the two never exist together.
    dmKopi.reset();
    dmKopi = std::make_unique<TdmKopi>(VlasnikModula::Aplikacija);
}

void OkruzenjeKopiranja::Dodaj(const Racun& racun, bool obrisan) { Dodaj(std::vector<Racun>{racun}, obrisan); }

void OkruzenjeKopiranja::Dodaj(const std::vector<Racun>& racuni, bool obrisan) {
    const platform::DateTime sada = platform::DateTime::Now();
    std::vector<db::Params> zaglavlja, fakture, stavke;
    for (const Racun& racun : racuni) {
        db::Params z;
        z.Set("IDZ", db::Value::Integer(racun.idz));
        // DATUMDPO is midnight danaStar days back: danaStar 1 gives yesterday's date.
        z.Set("DATUMDPO", db::Value::Date(platform::DateTime(sada.DatePart().Days() - racun.danaStar)));
        z.Set("PLACENO", db::Value::Text(racun.placeno));
        z.Set("GUID", racun.guid.empty() ? db::Value() : db::Value::Text(racun.guid));
        z.Set("POSLATO", db::Value::Integer(racun.poslato));
        // minuta becomes a fraction of a day: 46 minutes are 46/1440 ≈ 0.032 days before now.
        z.Set("DATUMPRAVLJENJA", db::Value::Timestamp(platform::DateTime(sada.Days() - racun.minuta / 1440.0)));
        // The deleted table's insert has no ZAVRSENO column, so the parameter is left out as well.
        if (!obrisan) z.Set("ZAVRSENO", db::Value::Integer(racun.zavrseno));
        zaglavlja.push_back(std::move(z));
        for (std::size_t i = 0; i < racun.fakture.size(); ++i) {
            db::Params f;
            // IDs are idz*10+i: receipt 7 gets 70, 71 and so on, and stays clear of receipt 8's
            // IDs only with at most ten rows.
            f.Set("ID", db::Value::Integer(racun.idz * 10 + static_cast<int>(i)));
            f.Set("IDZ", db::Value::Integer(racun.idz));
            // For example "F-7-0" for receipt 7's first invoice.
            f.Set("BROJ", db::Value::Text("F-" + std::to_string(racun.idz) + "-" + std::to_string(i)));
            f.Set("TIP", db::Value::Text(racun.fakture[i]));
            fakture.push_back(std::move(f));
        }
        for (int i = 0; i < racun.stavki; ++i) {
            db::Params s;
            s.Set("ID", db::Value::Integer(racun.idz * 10 + i));
            s.Set("IDZG", db::Value::Integer(racun.idz));
            s.Set("IZNOS", db::Value::Text("10.5"));
            stavke.push_back(std::move(s));
        }
    }
    // Every header gets warehouse 12 and the amount 100.5.
    db::Statement zaglavlje(
        VezaLokalna(),
        std::string("INSERT INTO ") + (obrisan ? "MP_FISK_Z_OBRISAN" : "MP_FISK_Z") +
            " (IDZ, DATUMDPO, PLACENO, GUID, POSLATO, DATUMPRAVLJENJA, SIFRA_MAGACINA, IZNOS" +
            (obrisan ? ")" : ", ZAVRSENO)") +
            " VALUES (:IDZ, :DATUMDPO, :PLACENO, :GUID, :POSLATO, :DATUMPRAVLJENJA, 12, 100.5" +
            (obrisan ? ")" : ", :ZAVRSENO)"));
    zaglavlje.ExecuteArray(zaglavlja);
    // No statement is prepared when no receipt has invoices.
    if (!fakture.empty()) {
        db::Statement faktura(VezaLokalna(),
                              "INSERT INTO INVOICE (ID, IDZ, INVOICENUMBER, INVOICETYPE) VALUES (:ID, :IDZ, :BROJ, :TIP)");
        faktura.ExecuteArray(fakture);
    }
    if (!stavke.empty()) {
        db::Statement stavka(VezaLokalna(), std::string("INSERT INTO ") +
                                                (obrisan ? "JQ_OBRACUN_OBRISAN" : "JQ_OBRACUN") +
                                                " (ID, IDZG, IZNOS) VALUES (:ID, :IDZG, :IZNOS)");
        stavka.ExecuteArray(stavke);
    }
}

std::string OkruzenjeKopiranja::Poslato(int idz, bool obrisan) {
    const auto kolona = Kolona(VezaLokalna(), std::string("SELECT POSLATO FROM ") +
                                                  (obrisan ? "MP_FISK_Z_OBRISAN" : "MP_FISK_Z") +
                                                  " WHERE IDZ = " + std::to_string(idz));
    // "" when no row matches.
    return kolona.empty() ? std::string() : kolona.front();
}

void OkruzenjeKopiranja::CentralnaDostupna(bool dostupna) {
    // SetDbx writes dbxconnections.ini again at once.
    shop.SetDbx("bat_2006", dostupna ? test_support::Shop::Reachable(shop.Central())
                                     : test_support::Shop::Unreachable(shop.Central()));
}

// Only the file's existence counts, so it is written empty.
void OkruzenjeKopiranja::DebugJson() const { shop.Write("debug.txtjson", ""); }

std::vector<std::string> OkruzenjeKopiranja::LinijeOd(std::size_t oznaka) const {
    std::vector<std::string> linije;
    // The "<level> - <text>" form matches the prefixes that Broj and Zbir use.
    for (const test_support::LogEntry& unos : shop.Log().Entries(oznaka)) linije.push_back(unos.level + " - " + unos.text);
    return linije;
}

std::vector<std::string> OkruzenjeKopiranja::Zahtevi(const std::string& putanja) const {
    std::vector<std::string> tela;
    // Only exact path matches, in the order the fake recorded them.
    for (const auto& zahtev : shop.Service().Requests())
        if (zahtev.path == putanja) tela.push_back(zahtev.body);
    return tela;
}

}  // namespace kopiranje_test
