// The local database module's reads over a direct connection of their own.
#include "datamodules/data_module1/data_module1.h"
#include "datamodules/data_module1/data_module1_sql.h"
#include "db/connection.h"
#include "services/helper.h"

namespace {

// Whether the first row's field holds the integer 1; no row reads as 0.
bool Jedan(db::DataSet& upit, const char* polje) { return !upit.IsEmpty() && upit.FieldByName(polje).AsInteger() == 1; }

}  // namespace

PrekidaciPoslova TDataModule1::CitajPrekidace() {
    THelper helper;
    const auto konekcija = Preuzmi(helper.DajKonekciju(false));
    db::DataSet upit(*konekcija);
    PrekidaciPoslova prekidaci;
    upit.SetSql(data_module1_sql::kZec);
    upit.Open();
    prekidaci.zec = Jedan(upit, "RABBIT");
    upit.Close();
    upit.SetSql(data_module1_sql::kPslPrekidaci);
    upit.Open();
    prekidaci.pojedinacni = Jedan(upit, "psl_pojedinacni");
    prekidaci.pazar = Jedan(upit, "psl_pazar");
    prekidaci.veresija = Jedan(upit, "psl_veresija");
    upit.Close();
    konekcija->Close();
    return prekidaci;
}

int TDataModule1::BrojProblematicnihRacuna() {
    THelper helper;
    const auto konekcija = Preuzmi(helper.DajKonekciju(false));
    db::DataSet upit(*konekcija);
    upit.SetSql(data_module1_sql::kProblematicniRacuni);
    upit.Open();
    return upit.FieldByName("broj").AsInteger();
}
