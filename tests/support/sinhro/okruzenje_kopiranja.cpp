#include "support/sinhro/okruzenje_kopiranja.h"

#include "datamodules/kopi/dm_kopi.h"
#include "db/statement.h"
#include "platform/date_time.h"

namespace kopiranje_test {

OkruzenjeKopiranja::OkruzenjeKopiranja(const std::string& logNivo)
    : SinhroOkruzenje(logNivo, true), vezaCentralna_(test_support::Shop::Connect(shop.Central())) {
    for (const char* tabela : {"INVOICE", "JQ_OBRACUN", "MP_FISK_Z"}) Izvrsi(VezaLokalna(), std::string("DELETE FROM ") + tabela);
    NapraviModule();
    dmKopi = std::make_unique<TdmKopi>(VlasnikModula::Aplikacija);
}

OkruzenjeKopiranja::~OkruzenjeKopiranja() {
    dmKopi.reset();
    UkloniModule();
    vezaCentralna_->Close();
}

void OkruzenjeKopiranja::PonovoPokreni() {
    dmKopi.reset();
    dmKopi = std::make_unique<TdmKopi>(VlasnikModula::Aplikacija);
}

void OkruzenjeKopiranja::Dodaj(const Racun& racun, bool obrisan) {
    const platform::DateTime sada = platform::DateTime::Now();
    db::Statement zaglavlje(
        VezaLokalna(),
        std::string("INSERT INTO ") + (obrisan ? "MP_FISK_Z_OBRISAN" : "MP_FISK_Z") +
            " (IDZ, DATUMDPO, PLACENO, GUID, POSLATO, DATUMPRAVLJENJA, SIFRA_MAGACINA, IZNOS" +
            (obrisan ? ")" : ", ZAVRSENO)") +
            " VALUES (:IDZ, :DATUMDPO, :PLACENO, :GUID, :POSLATO, :DATUMPRAVLJENJA, 12, 100.5" +
            (obrisan ? ")" : ", :ZAVRSENO)"));
    zaglavlje.ParamByName("IDZ").SetAsInteger(racun.idz);
    zaglavlje.ParamByName("DATUMDPO").SetAsDate(platform::DateTime(sada.DatePart().Days() - racun.danaStar));
    zaglavlje.ParamByName("PLACENO").SetAsString(racun.placeno);
    if (racun.guid.empty())
        zaglavlje.ParamByName("GUID").Clear();
    else
        zaglavlje.ParamByName("GUID").SetAsString(racun.guid);
    zaglavlje.ParamByName("POSLATO").SetAsInteger(racun.poslato);
    zaglavlje.ParamByName("DATUMPRAVLJENJA").SetAsDateTime(platform::DateTime(sada.Days() - racun.minuta / 1440.0));
    if (!obrisan) zaglavlje.ParamByName("ZAVRSENO").SetAsInteger(racun.zavrseno);
    zaglavlje.Execute();

    db::Statement faktura(VezaLokalna(),
                          "INSERT INTO INVOICE (ID, IDZ, INVOICENUMBER, INVOICETYPE) VALUES (:ID, :IDZ, :BROJ, :TIP)");
    for (std::size_t i = 0; i < racun.fakture.size(); ++i) {
        faktura.ParamByName("ID").SetAsInteger(racun.idz * 10 + static_cast<int>(i));
        faktura.ParamByName("IDZ").SetAsInteger(racun.idz);
        faktura.ParamByName("BROJ").SetAsString("F-" + std::to_string(racun.idz) + "-" + std::to_string(i));
        faktura.ParamByName("TIP").SetAsString(racun.fakture[i]);
        faktura.Execute();
    }
    db::Statement stavka(VezaLokalna(), std::string("INSERT INTO ") + (obrisan ? "JQ_OBRACUN_OBRISAN" : "JQ_OBRACUN") +
                                            " (ID, IDZG, IZNOS) VALUES (:ID, :IDZG, :IZNOS)");
    for (int i = 0; i < racun.stavki; ++i) {
        stavka.ParamByName("ID").SetAsInteger(racun.idz * 10 + i);
        stavka.ParamByName("IDZG").SetAsInteger(racun.idz);
        stavka.ParamByName("IZNOS").SetAsString("10.5");
        stavka.Execute();
    }
}

std::string OkruzenjeKopiranja::Poslato(int idz, bool obrisan) {
    const auto kolona = Kolona(VezaLokalna(), std::string("SELECT POSLATO FROM ") +
                                                  (obrisan ? "MP_FISK_Z_OBRISAN" : "MP_FISK_Z") +
                                                  " WHERE IDZ = " + std::to_string(idz));
    return kolona.empty() ? std::string() : kolona.front();
}

void OkruzenjeKopiranja::CentralnaDostupna(bool dostupna) {
    shop.SetDbx("bat_2006", dostupna ? test_support::Shop::Reachable(shop.Central())
                                     : test_support::Shop::Unreachable(shop.Central()));
}

void OkruzenjeKopiranja::DebugJson() const { shop.Write("debug.txtjson", ""); }

std::vector<std::string> OkruzenjeKopiranja::LinijeOd(std::size_t oznaka) const {
    std::vector<std::string> linije;
    for (const test_support::LogEntry& unos : shop.Log().Entries(oznaka)) linije.push_back(unos.level + " - " + unos.text);
    return linije;
}

std::vector<std::string> OkruzenjeKopiranja::Zahtevi(const std::string& putanja) const {
    std::vector<std::string> tela;
    for (const auto& zahtev : shop.Service().Requests())
        if (zahtev.path == putanja) tela.push_back(zahtev.body);
    return tela;
}

}  // namespace kopiranje_test
