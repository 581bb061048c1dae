// The shop's status row on the replication server.
#include <string>

#include "datamodules/konekcije/konekcije.h"
#include "datamodules/primeni_izmene.h"
#include "datamodules/provera_baze/dm_provera_baze.h"
#include "platform/exception.h"
#include "services/globalne_vrednosti.h"
#include "services/logging.h"
#include "services/logging_level.h"

// Writes the shop's status row on the server. An id > 0 sets MAX_SINHRO; otherwise the stored
// value stays. greska chooses between recording tekst as the error and stamping a good sync.
// VremeUpisa and UpisUspesan change only after the server accepts the row.
void TDM_PROVERA_BAZE::UpisiNaServer(std::int64_t id, const std::string& tekst, bool greska) {
    auto lock = Zakljucaj();
    const std::string baza = Konekcije->sqlSinhro.Param("database");
    int razlikaTransakcija = -1;
    int velicinaBaze = -1;
    int brojAttachmenta = -1;
    // Runs before the try. Any value the read fails to set stays -1 and is written to the row as
    // -1.
    CitajStatistikuBaze(razlikaTransakcija, velicinaBaze, brojAttachmenta);

    // Read once, so the log description and the row use the same pair.
    const int magacin = SIFRA_MAGACINA;
    const int idBaze = IDBAZE;
    const std::string opis = "sm=" + std::to_string(magacin) + " idbaze=" + std::to_string(idBaze) + " za bazu:" +
                             baza + " kod upisivanja podataka UpisiNaServer : ";
    try {
        if (!Konekcije->ProveriKonekcijuSinhro()) {
            Loguj("UpisiNaServer3::Nema konekcije sa serverom!!!", Critical);
            return;
        }
        // A warehouse code of 0 or less writes nothing and logs nothing.
        if (magacin <= 0) return;

        db::DataSet& red = fdSinMagD.Query();
        red.Close();
        red.ParamByName("SM").SetAsInteger(magacin);
        red.ParamByName("IDB").SetAsInteger(idBaze);
        red.Open();
        // If a row for the pair exists it is edited; if none exists a new one is appended.
        if (red.RecordCount() != 0) {
            red.Edit();
        } else {
            red.Append();
        }
        red.FieldByName("SIFRA_MAGACINA").SetAsInteger(magacin);
        if (id > 0) red.FieldByName("MAX_SINHRO").SetAsInt64(id);
        red.FieldByName("IDBAZE").SetAsInteger(idBaze);
        red.FieldByName("VERZIJAMP").SetAsString(CitajVerziju());
        red.FieldByName("BROJ_NEPOSLATIH_DANA").SetAsInteger(BrojNeposlatihDana());
        red.FieldByName("RAZLIKA_TRANSAKCIJA").SetAsInteger(razlikaTransakcija);
        red.FieldByName("VELICINA_BAZE").SetAsInteger(velicinaBaze);
        // Taken once for VremeUpisa; the row's time columns each take their own Now() call.
        const platform::DateTime vremeUpisa = platform::DateTime::Now();
        if (greska) {
            red.FieldByName("GRESKA").SetAsString(tekst);
            red.FieldByName("VREME_GRESKE").SetAsDateTime(platform::DateTime::Now());
            red.FieldByName("IMA_GRESKU").SetAsInteger(1);
        } else {
            red.FieldByName("VREME_SINHRO").SetAsDateTime(platform::DateTime::Now());
            red.FieldByName("IMA_GRESKU").SetAsInteger(0);
        }
        red.Post();
        // A refused write counts as a failure: the status report shows these two
        // values, so they must name a row that is really there.
        if (const auto odbijanje = PrimeniBezGreske(red)) {
            Loguj("TDM_PROVERA_BAZE::UpisiNaServer Greska " + opis, Critical);
            Loguj(*odbijanje, Critical);
            return;
        }
        // Reached only when the apply reported no refusal.
        VremeUpisa = vremeUpisa;
        // UpisUspesan becomes true only after a success row is written; an error row sets it to
        // false.
        UpisUspesan = !greska;
    } catch (const platform::Exception& e) {
        Loguj("Sinhro_SinLog  TDM_PROVERA_BAZE::UpisiNaServer Greska " + opis + " Greska:" + e.Message(), Critical);
    }
}
