// Creating and destroying the local database module.
#include "datamodules/data_module1/data_module1.h"

#include <exception>

#include "datamodules/data_module1/data_module1_sql.h"
#include "datamodules/skupovi_modula.h"
#include "platform/exception.h"
#include "services/globalne_vrednosti.h"
#include "services/logging.h"
#include "services/logging_level.h"
#include "services/logovanje_gresaka.h"

std::unique_ptr<TDataModule1> DataModule1;

TDataModule1::TDataModule1(VlasnikModula vlasnik)
    : SCL1("baza2006"),
      SCSlanjeD("bat_2006"),
      cdsfis(SCL1.Connection(), "cdsfis"),
      cdsSystem(SCL1.Connection(), "cdsSystem"),
      cdsSystemMP(SCL1.Connection(), "cdsSystemMP"),
      cdsSYSTEM_MP(SCL1.Connection(), "cdsSYSTEM_MP"),
      cdsHost(SCL1.Connection(), "cdsHost"),
      cdsR(SCL1.Connection(), "cdsR"),
      cdsVremeBaze(SCL1.Connection(), "cdsVremeBaze"),
      vlasnik_(vlasnik) {
    SCL1.Open();
    try {
        // Connected when first used; its "Database" parameter is compared before that.
        SCSlanjeD.LoadParams();
    } catch (const platform::Exception&) {
        // Without the entry the parameter stays empty, and connecting reports why.
    }
    // Only once the local connection is open: a creation that ends there registers nothing.
    PripremiSkupove(this, "DataModule1", vlasnik_, {&SCL1.Connection(), &SCSlanjeD.Connection()},
                    {{cdsfis, data_module1_sql::kFiskal},
                     {cdsSystem, data_module1_sql::kSystem},
                     {cdsSystemMP, data_module1_sql::kSystemMP},
                     {cdsSYSTEM_MP, data_module1_sql::kSystemMP},
                     {cdsHost, data_module1_sql::kHost},
                     {cdsR, data_module1_sql::kRadnik},
                     {cdsVremeBaze, data_module1_sql::kVremeBaze}});
    // Read twice for every stock batch row of an upload: a read-only transaction spares
    // the database file a write each time.
    cdsVremeBaze.SetReadOnly(true);
    DataModuleCreate();
    if (vlasnik_ == VlasnikModula::Aplikacija) PostaviSlogRadnika(&cdsR);
}

TDataModule1::~TDataModule1() {
    OdjaviSkupove(this, vlasnik_);
    if (vlasnik_ == VlasnikModula::Aplikacija) PostaviSlogRadnika(nullptr);
}

// Like any creation handler, its errors are reported and the creation goes on.
void TDataModule1::DataModuleCreate() {
    const std::string tekst = "TDataModule1::DataModuleCreate greska: ";
    try {
        cdsfis.Open();
        cdsSystem.Open();
        GODINA = cdsSystem.FieldByName("godina").AsInteger();
    } catch (const platform::Exception& e) {
        Loguj(tekst + e.Message(), Critical);
    } catch (const std::exception& e) {
        Loguj(tekst + e.what(), Critical);
    }
}

int TekuciRadnik() {
    if (!DataModule1 || !DataModule1->cdsR.Active()) return 0;
    return DataModule1->cdsR.FieldByName("SIFRA_RADNIKA").AsInteger();
}
