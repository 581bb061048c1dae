// The replay of the server's replication log into the shop's database, and what
// follows a statement that cannot be applied. How the statements and their read
// positions are written is ReplayGrupa's.
#include <string>

#include "datamodules/konekcije/konekcije.h"
#include "datamodules/provera_baze/dm_provera_baze.h"
#include "datamodules/provera_baze/dm_provera_baze_sinhro_grupa.h"
#include "datamodules/provera_baze/dm_provera_baze_sinhro_napredak.h"
#include "platform/exception.h"
#include "services/globalne_vrednosti.h"
#include "services/logging.h"
#include "services/logging_level.h"
#include "services/procesne_vrednosti.h"
#include "services/putanje.h"

bool TDM_PROVERA_BAZE::ReprodukujLog(std::int64_t pozicija, ProgressBar* cxPB) {
    // Only to have the replication connection answering; it logs for itself.
    Konekcije->ProveriKonekcijuSinhro();

    db::DataSet& paket = fdSinLogD.Query();
    try {
        paket.Close();
        paket.ParamByName("ID").SetAsInt64(pozicija);
        paket.ParamByName("IDB").SetAsInteger(IDBAZE.load());
        paket.Open();
    } catch (const platform::Exception& e) {
        Loguj("Sinhro_SinLog  Greska kod otvaranja sin_log na daljinskoj : " + e.Message(), Critical);
        return false;
    }

    if (PostojiFajl(DebugFajl())) {
        if (paket.RecordCount() > 0) {
            Loguj("Sinhro_SinLog  Broj podatak za prebacivanje : " + std::to_string(paket.RecordCount()), Debug);
        }
        Loguj("Sinhro_SinLog  Do sad je prebaceno : " + std::to_string(pozicija), Debug);
    }

    std::int64_t konacnaPozicija = pozicija;
    paket.First();
    PripremiNapredak(cxPB, paket.RecordCount());

    ReplayGrupa grupa(sqlSinLog);
    ReplayGrupa::Ishod ishod;
    while (!paket.Eof()) {
        const std::int64_t id = paket.FieldByName("ID").AsInt64();
        const std::string sql = TekstIskaza(paket);
        ishod = grupa.Primeni(id, sql);
        if (ishod.Neuspeh()) break;
        if (ishod.kontrolaTransakcije) {
            Loguj("Sinhro_SinLog  Iskaz za upravljanje transakcijom se ne izvrsava, smatra se primenjenim id=" +
                       std::to_string(id) + " : " + sql,
                   Critical);
        }
        paket.Next();
        PomeriNapredak(cxPB);
    }
    if (!ishod.Neuspeh()) ishod = grupa.Zavrsi();
    if (ishod.Neuspeh()) {
        Loguj("TDM_PROVERA_BAZE::NovaSinhro1 " + ishod.poruka, Critical);
        if (ishod.veza) {
            NeuspelaVeza(ishod.neuspeli, ishod.poruka, cxPB);
            return false;
        }
        // The failure path reads the failed row; a group's commit may have named an
        // earlier row than the current one.
        paket.Locate("ID", db::Value::Integer(ishod.neuspeli));
        NeuspeliIskaz(cxPB);
        return false;
    }
    VratiNapredak(cxPB);

    try {
        // After a full batch the cursor stands on its last row; an empty batch reads 0.
        const std::int64_t poslednji = paket.FieldByName("ID").AsInt64();
        if (poslednji >= 1) konacnaPozicija = poslednji;
        UpisiNaServer(konacnaPozicija, "", false);
    } catch (const platform::Exception& e) {
        Loguj("Sinhro_SinLog  Greska kod diskonektovanja sa baze : " + e.Message(), Critical);
        return false;
    }
    return true;
}

void TDM_PROVERA_BAZE::NeuspeliIskaz(ProgressBar* cxPB) {
    db::DataSet& paket = fdSinLogD.Query();
    try {
        ProveriTabelu(paket.FieldByName("TABELA").AsString());
        Loguj("TDM_PROVERA_BAZE::NovaSinhro2", Debug);
        VratiNapredak(cxPB);
        // The local SIN_LOG keys come from the local generator, so no local row is
        // marked by the server's id: the copy itself carries URADJENO -1.
        UpisiGresku(paket);
        UpisiNaServer(paket.FieldByName("ID").AsInt64(), TekstIskaza(paket), true);
    } catch (const platform::Exception& e) {
        Loguj("TDM_PROVERA_BAZE::NovaSinhro3 " + e.Message(), Critical);
    }
}

void TDM_PROVERA_BAZE::NeuspelaVeza(std::int64_t id, const std::string& poruka, ProgressBar* cxPB) {
    // No statement is at fault: none is copied as failed and no table is repaired. The
    // status row names the connection, and the statement that was running; its position
    // column keeps the last value, as the shop's own position has not moved.
    try {
        VratiNapredak(cxPB);
        std::string tekst = "Greska u vezi sa lokalnom bazom";
        if (id != 0) tekst += " kod iskaza id=" + std::to_string(id);
        UpisiNaServer(0, tekst + ": " + poruka, true);
    } catch (const platform::Exception& e) {
        Loguj("TDM_PROVERA_BAZE::NovaSinhro3 " + e.Message(), Critical);
    }
}
