// Creating the daily takings module and counting the receipts not yet fiscalised.
#include "datamodules/dnevni_pazar/dnevni_pazar.h"

#include "datamodules/dnevni_pazar/dnevni_pazar_sql.h"
#include "datamodules/konekcije/konekcije.h"
#include "datamodules/skupovi_modula.h"
#include "platform/exception.h"

std::unique_ptr<TDM_dnevni_pazarAPI> DM_dnevni_pazarAPI;

namespace {

// Every dataset and statement of the module is bound to the connection LC of the global
// connections module, so that module must exist before this one is built.
db::Connection& LokalnaKonekcija() {
    if (!Konekcije) throw platform::Exception("TDM_dnevni_pazarAPI: modul konekcija ne postoji");
    return Konekcije->LC.Connection();
}

}  // namespace

TDM_dnevni_pazarAPI::TDM_dnevni_pazarAPI(VlasnikModula vlasnik)
    : cdsNefiskalizovani(LokalnaKonekcija(), "cdsNefiskalizovani"),
      insDnevniSlanja(LokalnaKonekcija(), dnevni_pazar_sql::kNoviId),
      fdDnevnikSlanja("fdDnevnikSlanja", dnevni_pazar_sql::kDnevnikSlanja),
      cdsDnevniPazar(LokalnaKonekcija(), "cdsDnevniPazar"),
      vlasnik_(vlasnik),
      Helper(std::make_unique<THelper>()) {
    // The sending-log query writes its changes back to FISKALNA_DNEVNIK_SLANJA by ID; this is set
    // once here because the query gets a fresh connection for each job.
    fdDnevnikSlanja.SetTableName("FISKALNA_DNEVNIK_SLANJA");
    fdDnevnikSlanja.SetKeyFields({"ID"});
    PripremiSkupove(this, "DM_dnevni_pazarAPI", vlasnik_, {},
                    {{cdsNefiskalizovani, dnevni_pazar_sql::kNefiskalizovani},
                     {cdsDnevniPazar, dnevni_pazar_sql::kDnevniPazar}});
}

TDM_dnevni_pazarAPI::~TDM_dnevni_pazarAPI() { OdjaviSkupove(this, vlasnik_); }

int TDM_dnevni_pazarAPI::BrojNefiskalizovanih(int sifraMagacina, platform::DateTime dan) {
    // Closed first so that the new day and warehouse take effect; sm -1 counts every warehouse.
    cdsNefiskalizovani.Close();
    cdsNefiskalizovani.ParamByName("sm").SetAsInteger(sifraMagacina);
    cdsNefiskalizovani.ParamByName("d1").SetAsDate(dan);
    cdsNefiskalizovani.Open();
    // count(*) always gives exactly one row, so the field is read without an emptiness check.
    return cdsNefiskalizovani.FieldByName("broj_nefiskalizovanih").AsInteger();
}
