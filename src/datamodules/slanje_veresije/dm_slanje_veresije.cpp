// Creating and destroying the credit-sales module.
#include "datamodules/slanje_veresije/dm_slanje_veresije.h"

#include "datamodules/konekcije/konekcije.h"
#include "datamodules/slanje_veresije/slanje_veresije_sql.h"
#include "services/logovanje_gresaka.h"
#include "services/moduli_aplikacije.h"

std::unique_ptr<TDMslanjeVeresije> DMslanjeVeresije;

namespace {

TKonekcije& Veze() { return KonekcijeZa("TDMslanjeVeresije"); }

}  // namespace

TDMslanjeVeresije::TDMslanjeVeresije(VlasnikModula vlasnik)
    : cdsVeresijaL(Veze().LC.Connection(), "cdsVeresijaL"),
      cdsVeresijaD(Veze().SC.Connection(), "cdsVeresijaD"),
      spIdVeresija(Veze().SC.Connection(), slanje_veresije_sql::kIdVeresija),
      vlasnik_(vlasnik) {
    // Written back by the key alone.
    for (db::DataSet* skup : {&cdsVeresijaL, &cdsVeresijaD}) {
        skup->SetTableName("AC_CREDIT_HISTORY");
        skup->SetKeyFields({"ID"});
        skup->SetUpdateMode(db::UpdateMode::KeyOnly);
    }
    cdsVeresijaL.SetSql(slanje_veresije_sql::kVeresijaL);
    cdsVeresijaD.SetSql(slanje_veresije_sql::kVeresijaD);
    // A local mark that the database refuses stays as it was; the row is dumped.
    cdsVeresijaL.onReconcileError = [](db::DataSet& skup, const platform::DatabaseError& greska, db::UpdateKind vrsta) {
        LogujGreskuDataSeta(skup, greska, vrsta, "StartVeresija: oznaka slanja veresije nije upisana");
    };

    if (vlasnik_ == VlasnikModula::Aplikacija)
        RegistrujModul(this, "DMslanjeVeresije", {{&cdsVeresijaL, nullptr}, {&cdsVeresijaD, nullptr}});
}

TDMslanjeVeresije::~TDMslanjeVeresije() {
    if (vlasnik_ == VlasnikModula::Aplikacija) OdjaviModul(this);
}
