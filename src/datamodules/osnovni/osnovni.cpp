/*
 * Builds the basic module's datasets on the local connection, opens three settings reads at
 * creation, and serves two reads for a sales batch: a fresh GUID from a stored procedure and the
 * batch's sum. The global Konekcije must exist before creation.
 */
#include "datamodules/osnovni/osnovni.h"

#include "datamodules/konekcije/konekcije.h"
#include "datamodules/osnovni/osnovni_sql.h"
#include "datamodules/skupovi_modula.h"
#include "datamodules/zapis.h"
#include "platform/exception.h"

std::unique_ptr<TDM_osnovni> DM_osnovni;

namespace {

// Throws instead of using a null global. Every member initializer calls it, so creation stops at
// the first dataset when the connections module is missing.
db::Connection& LokalnaKonekcija() {
    if (!Konekcije) throw platform::Exception("TDM_osnovni: modul konekcija ne postoji");
    return Konekcije->LC.Connection();
}

}  // namespace

TDM_osnovni::TDM_osnovni(VlasnikModula vlasnik)
    : cdsVerzija(LokalnaKonekcija(), "cdsVerzija"),
      cdsSystemMP(LokalnaKonekcija(), "cdsSystemMP"),
      cdsJqFiskal(LokalnaKonekcija(), "cdsJqFiskal"),
      cdsTipPlacanja(LokalnaKonekcija(), "cdsTipPlacanja"),
      cdsIznosGuidSlanja(LokalnaKonekcija(), "cdsIznosGuidSlanja"),
      sqlGUID(LokalnaKonekcija(), osnovni_sql::kNoviGuid),
      vlasnik_(vlasnik) {
    // sqlGUID already has its text from its initializer; this list gives each dataset its
    // statement.
    PripremiSkupove(this, "DM_osnovni", vlasnik_, {},
                    {{cdsVerzija, osnovni_sql::kVerzija},
                     {cdsSystemMP, osnovni_sql::kSystemMP},
                     {cdsJqFiskal, osnovni_sql::kJqFiskal},
                     {cdsTipPlacanja, osnovni_sql::kTipPlacanja},
                     {cdsIznosGuidSlanja, osnovni_sql::kIznosGuidSlanja}});
    // Runs after PripremiSkupove, so each dataset has its text by the time it is opened.
    DataModuleCreate();
}

TDM_osnovni::~TDM_osnovni() { OdjaviSkupove(this, vlasnik_); }

// Like any creation handler, its errors are reported and the creation goes on; the
// dataset that failed and those after it stay closed.
void TDM_osnovni::DataModuleCreate() {
    try {
        for (db::DataSet* skup : {&cdsVerzija, &cdsSystemMP, &cdsJqFiskal}) {
            skup->Close();
            skup->Open();
        }
    } catch (...) {
        ZapisiUhvacenu("TDM_osnovni::DataModuleCreate greska: ", "TDM_osnovni::DataModuleCreate nedefinisana greska");
    }
}

std::string TDM_osnovni::NoviGuid() {
    // Runs the procedure on every call; each caller gets a new GUID from the output field.
    sqlGUID.Execute();
    return sqlGUID.FieldByName("GUID").AsString();
}

Iznos TDM_osnovni::IznosGuidSlanja(const std::string& guid) {
    // Closed first so that the new GUID is used on Open; otherwise the dataset could keep the
    // previous batch's rows.
    cdsIznosGuidSlanja.Close();
    cdsIznosGuidSlanja.ParamByName("GUID").SetAsString(guid);
    cdsIznosGuidSlanja.Open();
    // When no receipt matches, sum still gives one row, holding NULL, and that value goes to
    // Iznos::Iz as it is.
    return Iznos::Iz(cdsIznosGuidSlanja.FieldByName("iznos").GetValue());
}
