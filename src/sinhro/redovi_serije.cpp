/*
 * Reads a batch's headers, its invoices (regular receipts only) and its settlement rows with one
 * IN-list query each, then serves one receipt at a time by filtering the open dataset on its key.
 * The three datasets belong to the module and are closed again both when a read fails and on
 * destruction.
 */
#include "sinhro/redovi_serije.h"

#include <string>

#include "sinhro/kopiranje_sql.h"
#include "sinhro/lista_kljuceva.h"

namespace {

void Procitaj(db::DataSet& skup, const std::string& sql, const std::vector<int>& idzovi) {
    const std::string tekst = sql + lista_kljuceva::Uslov(idzovi.size());
    // A new text is prepared anew; the same one keeps the statement it has.
    if (skup.Sql() != tekst) skup.SetSql(tekst);
    skup.Close();
    // The filter is cleared before opening, so a filter left by the previous batch's last receipt
    // cannot hide rows.
    skup.SetFiltered(false);
    lista_kljuceva::Vezi(skup, idzovi);
    skup.Open();
}

db::DataSet& Racuna(db::DataSet& skup, const char* kljuc, int idz) {
    // The filter stays on until the next call or the next read, so the returned dataset shows only
    // that receipt's rows; idz 42 on obracuni_ gives "IDZG = 42".
    skup.SetFilter(std::string(kljuc) + " = " + std::to_string(idz));
    skup.SetFiltered(true);
    return skup;
}

}  // namespace

RedoviSerije::RedoviSerije(TdmKopi& modul, bool obrisani, const std::vector<int>& idzovi)
    : zaglavlja_(obrisani ? modul.cdsZaglavljaSerijeObrisano : modul.cdsZaglavljaSerije),
      fakture_(obrisani ? nullptr : &modul.cdsFaktureSerije),
      obracuni_(obrisani ? modul.cdsObracunSerijeObrisano : modul.cdsObracunSerije) {
    try {
        Procitaj(zaglavlja_, obrisani ? kopiranje_sql::kZaglavljaObrisanih : kopiranje_sql::kZaglavlja, idzovi);
        if (fakture_ != nullptr) Procitaj(*fakture_, kopiranje_sql::kFakture, idzovi);
        Procitaj(obracuni_, obrisani ? kopiranje_sql::kObracuniObrisanih : kopiranje_sql::kObracuni, idzovi);
    } catch (...) {
        // Closes whichever of the three datasets were opened before the failure, then rethrows.
        Zatvori();
        throw;
    }
}

RedoviSerije::~RedoviSerije() { Zatvori(); }

void RedoviSerije::Zatvori() {
    zaglavlja_.Close();
    if (fakture_ != nullptr) fakture_->Close();
    obracuni_.Close();
}

db::DataSet& RedoviSerije::Zaglavlje(int idz) { return Racuna(zaglavlja_, "IDZ", idz); }

// Only for a regular batch, since fakture_ is null for deleted receipts.
db::DataSet& RedoviSerije::Fakture(int idz) { return Racuna(*fakture_, "IDZ", idz); }

db::DataSet& RedoviSerije::Obracun(int idz) { return Racuna(obracuni_, "IDZG", idz); }
