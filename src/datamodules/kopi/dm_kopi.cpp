// Creating and destroying the receipt-copy module.
#include "datamodules/kopi/dm_kopi.h"

#include "datamodules/kopi/kopi_sql.h"
#include "datamodules/konekcije/konekcije.h"
#include "datamodules/skupovi_modula.h"

// Stays empty until the program entry creates the module; the status refresh and the receipt copy
// reach it through this pointer.
std::unique_ptr<TdmKopi> dmKopi;

namespace {

// Looks up the connections module under this module's name. Each initializer below calls it, so a
// missing Konekcije stops creation before the body runs.
TKonekcije& Veze() { return KonekcijeZa("TdmKopi"); }

}  // namespace

// Every dataset is bound to the local connection LC. sqlSetInfoPrenos alone runs on the central
// SC, and it gets its text here. The others get their text from PripremiSkupove.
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
      cdsZaglavljaSerije(Veze().LC.Connection(), "cdsZaglavljaSerije"),
      cdsZaglavljaSerijeObrisano(Veze().LC.Connection(), "cdsZaglavljaSerijeObrisano"),
      cdsFaktureSerije(Veze().LC.Connection(), "cdsFaktureSerije"),
      cdsObracunSerije(Veze().LC.Connection(), "cdsObracunSerije"),
      cdsObracunSerijeObrisano(Veze().LC.Connection(), "cdsObracunSerijeObrisano"),
      sqlSetInfoPrenos(Veze().SC.Connection(), kopi_sql::kSetInfoPrenos),
      vlasnik_(vlasnik) {
    // The five batch datasets take nullptr: their text depends on the batch's length and is given
    // by the reader for each batch.
    PripremiSkupove(this, "dmKopi", vlasnik_, {},
                    {{cdsZL, kopi_sql::kZL},
                     {cdsZLObrisano, kopi_sql::kZLObrisano},
                     {cdsZLFull, kopi_sql::kZLFull},
                     {cdsZLFullObrisano, kopi_sql::kZLFullObrisano},
                     {cdsIL, kopi_sql::kIL},
                     {cdsSL, kopi_sql::kSL},
                     {cdsSLObrisano, kopi_sql::kSLObrisano},
                     {cdsPotvrde, kopi_sql::kPotvrde},
                     {cdsPotvrdeObrisano, kopi_sql::kPotvrdeObrisano},
                     {sqlBrojNeprenetih, kopi_sql::kBrojNeprenetih},
                     {sqlBrojNeprenetihObrisano, kopi_sql::kBrojNeprenetihObrisano},
                     {cdsZaglavljaSerije, nullptr},
                     {cdsZaglavljaSerijeObrisano, nullptr},
                     {cdsFaktureSerije, nullptr},
                     {cdsObracunSerije, nullptr},
                     {cdsObracunSerijeObrisano, nullptr}});
    // The datasets only read: each read then ends without a write to the database file.
    for (db::DataSet* skup : {&cdsZL, &cdsZLObrisano, &cdsZLFull, &cdsZLFullObrisano, &cdsIL, &cdsSL, &cdsSLObrisano,
                              &cdsPotvrde, &cdsPotvrdeObrisano, &sqlBrojNeprenetih, &sqlBrojNeprenetihObrisano,
                              &cdsZaglavljaSerije, &cdsZaglavljaSerijeObrisano, &cdsFaktureSerije, &cdsObracunSerije,
                              &cdsObracunSerijeObrisano})
        skup->SetReadOnly(true);
}

// Unregisters with the same owner that creation registered under.
TdmKopi::~TdmKopi() { OdjaviSkupove(this, vlasnik_); }

// The mutex is recursive, so SetInfoSlanja can hold it and call BrojNeprenetih, which locks it
// again on the same thread.
std::unique_lock<std::recursive_mutex> TdmKopi::Zakljucaj() { return std::unique_lock(brava_); }
