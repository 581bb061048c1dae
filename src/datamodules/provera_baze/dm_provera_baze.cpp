// Creating and destroying the replication module.
#include "datamodules/provera_baze/dm_provera_baze.h"

#include "datamodules/data_module1/data_module1.h"
#include "datamodules/provera_baze/dm_provera_baze_sql.h"
#include "datamodules/konekcije/konekcije.h"
#include "platform/exception.h"
#include "datamodules/skupovi_modula.h"

std::unique_ptr<TDM_PROVERA_BAZE> DM_PROVERA_BAZE;

namespace {

// Local here means DataModule1's SCL1 connection, not Konekcije's LC. It throws when DataModule1
// has not been created, so DataModule1 must exist before this module.
db::Connection& Lokalna() {
    if (!DataModule1) throw platform::Exception("TDM_PROVERA_BAZE: DataModule1 nije napravljen");
    return DataModule1->SCL1.Connection();
}

TKonekcije& Veze() { return KonekcijeZa("TDM_PROVERA_BAZE"); }

}  // namespace

// The three DirectQuery members get only a name and text here, with no connection. sqlSinLog
// through spIdGreske use SCL1, and the rest use Konekcije's LC or sqlSinhro.
TDM_PROVERA_BAZE::TDM_PROVERA_BAZE(VlasnikModula vlasnik)
    : fdSinLogL("fdSinLogL", provera_sql::kSinLogL),
      fdSinLogD("fdSinLogD", provera_sql::kSinLogD),
      fdSinMagD("fdSinMagD", provera_sql::kSinMag),
      sqlSinLog(Lokalna()),
      cdsVerzija(Lokalna(), "cdsVerzija"),
      cdsProveraPoljaL(Lokalna(), "cdsProveraPoljaL"),
      cdsSniLogGreska(Lokalna(), "cdsSniLogGreska"),
      spIdGreske(Lokalna(), provera_sql::kIdGreske),
      cdsRazuniZaSlanje(Veze().LC.Connection(), "cdsRazuniZaSlanje"),
      cdsProveraPoljaD(Veze().sqlSinhro.Connection(), "cdsProveraPoljaD"),
      cdsSinCMD(Veze().sqlSinhro.Connection(), "cdsSinCMD"),
      cdsMaxIDD(Veze().sqlSinhro.Connection(), "cdsMaxIDD"),
      cdsTotalMaxIDD(Veze().sqlSinhro.Connection(), "cdsTotalMaxIDD"),
      vlasnik_(vlasnik) {
    // A SIN_MAG row is identified by warehouse code and database id together, not by warehouse
    // alone.
    fdSinMagD.SetTableName("SIN_MAG");
    fdSinMagD.SetKeyFields({"SIFRA_MAGACINA", "IDBAZE"});
    cdsSniLogGreska.SetKeyFields({"ID"});

    // These are created after every dataset member is built, so a failed initializer leaves none
    // of them.
    Pinger = std::make_unique<TPinger>();
    Logger = std::make_unique<TLogger>();
    Helper = std::make_unique<THelper>();

    // The same kProveraPolja text serves the local and the server dataset, so the column check
    // runs alike on both databases.
    PripremiSkupove(this, "DM_PROVERA_BAZE", vlasnik_, {},
                    {{cdsVerzija, provera_sql::kVerzija},
                     {cdsProveraPoljaL, provera_sql::kProveraPolja},
                     {cdsSniLogGreska, provera_sql::kSniLogGreska},
                     {cdsRazuniZaSlanje, provera_sql::kRazuniZaSlanje},
                     {cdsProveraPoljaD, provera_sql::kProveraPolja},
                     {cdsSinCMD, provera_sql::kSinCMD},
                     {cdsMaxIDD, provera_sql::kMaxIDD},
                     {cdsTotalMaxIDD, provera_sql::kTotalMaxIDD}});
}

// Unregisters the datasets first, then releases the helpers as Pinger, Logger, Helper. Member
// destruction alone would release them in reverse declaration order.
TDM_PROVERA_BAZE::~TDM_PROVERA_BAZE() {
    OdjaviSkupove(this, vlasnik_);
    Pinger.reset();
    Logger.reset();
    Helper.reset();
}

// Recursive, so a thread holding the lock may take it again; one locked operation can call another
// that locks.
std::unique_lock<std::recursive_mutex> TDM_PROVERA_BAZE::Zakljucaj() { return std::unique_lock(brava_); }
