// Creating and destroying the receipt-copy module.
#include "datamodules/kopi/dm_kopi.h"

#include "datamodules/kopi/kopi_sql.h"
#include "datamodules/konekcije/konekcije.h"
#include "services/moduli_aplikacije.h"

std::unique_ptr<TdmKopi> dmKopi;

namespace {

TKonekcije& Veze() { return KonekcijeZa("TdmKopi"); }

}  // namespace

TdmKopi::TdmKopi(VlasnikModula vlasnik)
    : cdsZL(Veze().LC.Connection(), "cdsZL"),
      cdsZLObrisano(Veze().LC.Connection(), "cdsZLObrisano"),
      cdsZLFull(Veze().LC.Connection(), "cdsZLFull"),
      cdsZLFullObrisano(Veze().LC.Connection(), "cdsZLFullObrisano"),
      cdsIL(Veze().LC.Connection(), "cdsIL"),
      cdsSL(Veze().LC.Connection(), "cdsSL"),
      cdsSLObrisano(Veze().LC.Connection(), "cdsSLObrisano"),
      cdsPotvrde(Veze().LC.Connection(), "cdsPotvrde"),
      cdsPotvrdeObrisano(Veze().LC.Connection(), "cdsPotvrdeObrisano"),
      sqlBrojNeprenetih(Veze().LC.Connection(), "sqlBrojNeprenetih"),
      sqlBrojNeprenetihObrisano(Veze().LC.Connection(), "sqlBrojNeprenetihObrisano"),
      sqlSetInfoPrenos(Veze().SC.Connection(), kopi_sql::kSetInfoPrenos),
      vlasnik_(vlasnik) {
    cdsZL.SetSql(kopi_sql::kZL);
    cdsZLObrisano.SetSql(kopi_sql::kZLObrisano);
    cdsZLFull.SetSql(kopi_sql::kZLFull);
    cdsZLFullObrisano.SetSql(kopi_sql::kZLFullObrisano);
    cdsIL.SetSql(kopi_sql::kIL);
    cdsSL.SetSql(kopi_sql::kSL);
    cdsSLObrisano.SetSql(kopi_sql::kSLObrisano);
    cdsPotvrde.SetSql(kopi_sql::kPotvrde);
    cdsPotvrdeObrisano.SetSql(kopi_sql::kPotvrdeObrisano);
    sqlBrojNeprenetih.SetSql(kopi_sql::kBrojNeprenetih);
    sqlBrojNeprenetihObrisano.SetSql(kopi_sql::kBrojNeprenetihObrisano);

    if (vlasnik_ == VlasnikModula::Aplikacija) {
        RegistrujModul(this, "dmKopi",
                       {{&cdsZL, nullptr},
                        {&cdsZLObrisano, nullptr},
                        {&cdsZLFull, nullptr},
                        {&cdsZLFullObrisano, nullptr},
                        {&cdsIL, nullptr},
                        {&cdsSL, nullptr},
                        {&cdsSLObrisano, nullptr},
                        {&cdsPotvrde, nullptr},
                        {&cdsPotvrdeObrisano, nullptr},
                        {&sqlBrojNeprenetih, nullptr},
                        {&sqlBrojNeprenetihObrisano, nullptr}});
    }
}

TdmKopi::~TdmKopi() {
    if (vlasnik_ == VlasnikModula::Aplikacija) OdjaviModul(this);
}

std::unique_lock<std::recursive_mutex> TdmKopi::Zakljucaj() { return std::unique_lock(brava_); }
