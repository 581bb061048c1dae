// Creating and destroying the connections module, and its connection event lines.
#include "datamodules/konekcije/konekcije.h"

#include "datamodules/konekcije/konekcije_sql.h"
#include "platform/exception.h"
#include "services/logging.h"
#include "datamodules/skupovi_modula.h"

std::unique_ptr<TKonekcije> Konekcije;

TKonekcije& KonekcijeZa(const std::string& modul) {
    if (!Konekcije) throw platform::Exception(modul + ": Konekcije nisu napravljene");
    return *Konekcije;
}

TKonekcije::TKonekcije(VlasnikModula vlasnik)
    : sqlSinhro("sinhro"),
      SCL("baza2006"),
      LC("baza2006"),
      SC("bat_2006"),
      cdsVremeD(SC.Connection(), "cdsVremeD"),
      cdsVremeL(LC.Connection(), "cdsVremeL"),
      cdsVremeSinhro(sqlSinhro.Connection(), "cdsVremeSinhro"),
      cdsTransaction(LC.Connection(), "cdsTransaction"),
      sdsIzbrojAttachmente(LC.Connection(), konekcije_sql::kIzbrojAttachmente),
      sdsObrisiAttachment(LC.Connection(), konekcije_sql::kObrisiAttachment),
      vlasnik_(vlasnik) {
    sqlSinhro.beforeConnect = [] { UpisiDebugLog("Konektujem sqlsinhro sqlSinhroBeforeConnect"); };
    sqlSinhro.beforeDisconnect = [] { UpisiDebugLog("Diskonektujem sqlSinhro sqlSinhroBeforeDisconnect"); };
    SCL.beforeDisconnect = [] { UpisiDebugLog("Diskonektujem SCL"); };
    LC.beforeDisconnect = [] { UpisiDebugLog("Diskonektujem LC"); };
    SC.beforeDisconnect = [] { UpisiDebugLog("Diskonektujem SC"); };

    // The first connection that cannot be opened ends the creation; the members made so
    // far close what they opened.
    for (IniConnection* konekcija : {&sqlSinhro, &SCL, &LC, &SC}) konekcija->Open();

    const auto centralna = THelper().CitajDbxBazu(true);
    if (centralna->DajUspeh()) DaljinskaBaza = centralna->DajVrednost();

    Helper = std::make_unique<THelper>();
    Pinger = std::make_unique<TPinger>();

    PripremiSkupove(this, "Konekcije", vlasnik_,
                    {&sqlSinhro.Connection(), &SCL.Connection(), &LC.Connection(), &SC.Connection()},
                    {{cdsVremeD, konekcije_sql::kVreme},
                     {cdsVremeL, konekcije_sql::kVreme},
                     {cdsVremeSinhro, konekcije_sql::kVreme},
                     {cdsTransaction, konekcije_sql::kTransakcije}});
    // The central database's probe only reads: it then ends without a write to the
    // database file that every shop shares.
    cdsVremeD.SetReadOnly(true);
}

TKonekcije::~TKonekcije() { OdjaviSkupove(this, vlasnik_); }
