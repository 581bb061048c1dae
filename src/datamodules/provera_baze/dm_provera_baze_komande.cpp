// The commands that the server queues for the shops.
#include "datamodules/provera_baze/dm_provera_baze.h"
#include "datamodules/provera_baze/dm_provera_baze_sql.h"
#include "datamodules/zapis.h"
#include "services/globalne_vrednosti.h"

void TDM_PROVERA_BAZE::IzvrsiKomande(db::DataSet& komande) {
    static const std::string kIzvrsavanje = "Sinhro_SinCMD  Greska kod izvrsavanja komande";
    static const std::string kCitanje = "Sinhro_SinCMD  Greska kod citanja komandi";
    auto lock = Zakljucaj();
    try {
        komande.First();
        while (!komande.Eof()) {
            try {
                IzvrsiKomandu(komande);
            } catch (...) {
                // The row's position stays unstored; a later row that completes moves past it.
                ZapisiUhvacenu(kIzvrsavanje + ": ", kIzvrsavanje);
            }
            komande.Next();
        }
    } catch (...) {
        // The rows not handled stay above the position for the next run.
        ZapisiUhvacenu(kCitanje + ": ", kCitanje);
    }
}

// The action (when the row is still valid and meant for this shop), its line, and
// then the position, in this order.
void TDM_PROVERA_BAZE::IzvrsiKomandu(db::DataSet& komande) {
    if (komande.FieldByName("KOMANDA").AsString() == "CMD" && ProlaziKapiju(komande)) {
        const std::string folder = komande.FieldByName("CMD").AsString();
        const std::string program = komande.FieldByName("PROGRAM").AsString();
        THelper().PokreniProgram(folder, program);
        Loguj("Sinhro_SinLog startujem CMD: " + folder + " : " + program, Debug);
    }
    if (komande.FieldByName("KOMANDA").AsString() == "KILL" && ProlaziKapiju(komande)) {
        const std::string program = komande.FieldByName("PROGRAM").AsString();
        // A process that was not running, or could not be ended, is not reported as ended.
        const bool ugasen = THelper().UgasiProces(program)->DajUspeh();
        Loguj((ugasen ? "Sinhro_SinLog GASIM CMD: " : "Sinhro_SinLog NIJE UGASEN CMD: ") + program, Debug);
    }
    sqlSinLog.SetSql(provera_sql::kPozicijaKomandi);
    sqlSinLog.ParamByName("ID").SetAsInt64(komande.FieldByName("ID").AsInt64());
    sqlSinLog.Execute();
}

// Valid while DATUM lies ahead of the local time; meant for every shop (-1) or for
// the one whose warehouse code it names.
bool TDM_PROVERA_BAZE::ProlaziKapiju(db::DataSet& komande) {
    if (!(komande.FieldByName("DATUM").AsDateTime() > platform::DateTime::Now())) return false;
    const std::int64_t adresat = komande.FieldByName("IDBAZE").AsInt64();
    return adresat == -1 || adresat == SIFRA_MAGACINA;
}
