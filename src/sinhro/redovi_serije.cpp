#include "sinhro/redovi_serije.h"

#include "sinhro/kopiranje_sql.h"
#include "sinhro/lista_kljuceva.h"

namespace {

void Procitaj(db::DataSet& skup, const std::string& sql, const std::vector<int>& idzovi) {
    skup.SetSql(sql + lista_kljuceva::Uslov(idzovi.size()));
    lista_kljuceva::Vezi(skup, idzovi);
    skup.SetReadOnly(true);
    skup.Open();
}

db::DataSet& Racuna(db::DataSet& skup, const char* kljuc, int idz) {
    skup.SetFilter(std::string(kljuc) + " = " + std::to_string(idz));
    skup.SetFiltered(true);
    return skup;
}

}  // namespace

RedoviSerije::RedoviSerije(db::Connection& veza, bool obrisani, const std::vector<int>& idzovi)
    : zaglavlja_(veza, "RedoviSerije.zaglavlja"), fakture_(veza, "RedoviSerije.fakture"),
      obracuni_(veza, "RedoviSerije.obracuni") {
    Procitaj(zaglavlja_, obrisani ? kopiranje_sql::kZaglavljaObrisanih : kopiranje_sql::kZaglavlja, idzovi);
    if (!obrisani) Procitaj(fakture_, kopiranje_sql::kFakture, idzovi);
    Procitaj(obracuni_, obrisani ? kopiranje_sql::kObracuniObrisanih : kopiranje_sql::kObracuni, idzovi);
}

db::DataSet& RedoviSerije::Zaglavlje(int idz) { return Racuna(zaglavlja_, "IDZ", idz); }

db::DataSet& RedoviSerije::Fakture(int idz) { return Racuna(fakture_, "IDZ", idz); }

db::DataSet& RedoviSerije::Obracun(int idz) { return Racuna(obracuni_, "IDZG", idz); }
