// Creating and destroying the credit-sales module.
#include "datamodules/slanje_veresije/dm_slanje_veresije.h"

#include <algorithm>

#include "datamodules/konekcije/konekcije.h"
#include "datamodules/skupovi_modula.h"
#include "datamodules/slanje_veresije/slanje_veresije_sql.h"
#include "services/logovanje_gresaka.h"

std::unique_ptr<TDMslanjeVeresije> DMslanjeVeresije;

namespace {

// The connections are looked up by the module's name on each call.
TKonekcije& Veze() { return KonekcijeZa("TDMslanjeVeresije"); }

}  // namespace

// Local datasets bind to LC and central ones to SC, each call to Veze looking the connections up
// again.
TDMslanjeVeresije::TDMslanjeVeresije(VlasnikModula vlasnik)
    : cdsVeresijaL(Veze().LC.Connection(), "cdsVeresijaL"),
      cdsVeresijaD(Veze().SC.Connection(), "cdsVeresijaD"),
      sqlVeresijaBezGuida(Veze().LC.Connection(), slanje_veresije_sql::kVeresijaBezGuida),
      spIdVeresija(Veze().SC.Connection(), slanje_veresije_sql::kIdVeresija),
      vlasnik_(vlasnik) {
    // Written back by the key alone.
    for (db::DataSet* skup : {&cdsVeresijaL, &cdsVeresijaD}) {
        // Both datasets write back to AC_CREDIT_HISTORY, identified by ID.
        skup->SetTableName("AC_CREDIT_HISTORY");
        skup->SetKeyFields({"ID"});
        skup->SetUpdateMode(db::UpdateMode::KeyOnly);
    }
    sqlVeresijaBezGuida.SetReadOnly(true);
    // A local mark that the database refuses stays as it was; the row is dumped.
    cdsVeresijaL.onReconcileError = [](db::DataSet& skup, const platform::DatabaseError& greska, db::UpdateKind vrsta) {
        LogujGreskuDataSeta(skup, greska, vrsta, "StartVeresija: oznaka slanja veresije nije upisana");
    };

    // Registers both datasets with their SQL under the owner; the destructor unregisters with the
    // same this and owner.
    PripremiSkupove(this, "DMslanjeVeresije", vlasnik_, {},
                    {{cdsVeresijaL, slanje_veresije_sql::kVeresijaL.c_str()},
                     {cdsVeresijaD, slanje_veresije_sql::kVeresijaD.c_str()}});
}

TDMslanjeVeresije::~TDMslanjeVeresije() { OdjaviSkupove(this, vlasnik_); }

// Opens, reads BROJ and closes; an error from Open propagates to the caller.
int TDMslanjeVeresije::BrojBezGuida(int poslato) {
    sqlVeresijaBezGuida.ParamByName("poslato").SetAsInteger(poslato);
    sqlVeresijaBezGuida.Open();
    const int broj = sqlVeresijaBezGuida.FieldByName("BROJ").AsInteger();
    sqlVeresijaBezGuida.Close();
    return broj;
}

int TDMslanjeVeresije::BrojNaCekanju(int poslato) {
    cdsVeresijaL.Close();
    cdsVeresijaL.ParamByName("poslato").SetAsInteger(poslato);
    cdsVeresijaL.Open();
    // With 30 rows read and 5 without a GUID the result is 35, while 100 read and 7 without a GUID
    // give 100.
    return std::min(kNajviseUListi, cdsVeresijaL.RecordCount() + BrojBezGuida(poslato));
}
