// What the start-up reads through the local database module: the database's time,
// whether the old synchronisation may run, and the shop's default warehouse.
#include "datamodules/data_module1/data_module1.h"
#include "datamodules/ista_baza.h"
#include "platform/exception.h"
#include "platform/text.h"
#include "services/globalne_vrednosti.h"
#include "services/logging.h"
#include "services/logging_level.h"

platform::DateTime TDataModule1::DohvatiVremeBaze() {
    cdsVremeBaze.Close();
    cdsVremeBaze.Open();
    return cdsVremeBaze.FieldByName("VREME").AsDateTime();
}

int TDataModule1::ProveraStareSinhronizacije() {
    const std::string lokalna = SCL1.Param("database");
    const std::string udaljena = SCSlanjeD.Param("database");
    if (platform::UpperCase(lokalna) != platform::UpperCase(udaljena) && !JednaBazaNaServeru()) {
        StaraSinhronizacija = 1;
        return 1;
    }
    StaraSinhronizacija = 0;
    Loguj("Isti naziv i lokalne i udaljene baze pa ne moze da se radi stara sinhronizacija!!!", Critical);
    Loguj("Lokalna = " + lokalna, Critical);
    Loguj("Udaljena = " + udaljena, Critical);
    Loguj("START_DIR = " + START_DIR.Procitaj(), Critical);
    return 0;
}

bool TDataModule1::JednaBazaNaServeru() {
    // The central connection is otherwise first used later; it is left as it was found.
    const bool bilaOtvorena = SCSlanjeD.Connected();
    bool ista = false;
    try {
        SCL1.Open();
        SCSlanjeD.Open();
        ista = IstaBaza(SCL1.Connection(), SCSlanjeD.Connection());
    } catch (const platform::Exception& e) {
        // Unknown stays as the names say: two databases.
        Loguj("TDataModule1::ProveraStareSinhronizacije greska: " + e.Message(), Critical);
    }
    if (!bilaOtvorena) SCSlanjeD.Close();
    return ista;
}

int TDataModule1::DefaultniMagacin() {
    if (!cdsfis.Active()) cdsfis.Open();
    if (!cdsHost.Active()) cdsHost.Open();
    const db::Field magacin = cdsfis.FieldByName("def_mp_mg");
    if (!magacin.IsNull() && StaraSinhronizacija == 1) return magacin.AsInteger();
    if (StaraSinhronizacija == 0) {
        Loguj("1.Lokalna i udaljena baza su iste i ne moze da radi auto sinhro. UDALJENI_KORISNIK = 0 ", Critical);
    } else {
        Loguj("Nije definisan magacin u jq_fiskal.def_mp_mg : ", Critical);
    }
    return -1;
}
