// The run's command step: the next queued server commands above the command position,
// handed to the executor before the replay.
#include <string>

#include "datamodules/konekcije/konekcije.h"
#include "datamodules/provera_baze/dm_provera_baze.h"
#include "platform/exception.h"
#include "services/logging.h"
#include "services/logging_level.h"

bool TDM_PROVERA_BAZE::KomandniKorak(std::int64_t idCmd) {
    // Only to have the replication connection answering; it logs for itself.
    Konekcije->ProveriKonekcijuSinhro();
    try {
        cdsSinCMD.Close();
        cdsSinCMD.ParamByName("ID").SetAsInt64(idCmd);
        cdsSinCMD.Open();
        if (cdsSinCMD.RecordCount() > 0) {
            Loguj("Sinhro_SinCMD  Broj podatak za IZVRSAVANJE : " + std::to_string(cdsSinCMD.RecordCount()), Debug);
        }
    } catch (const platform::Exception& e) {
        Loguj("Sinhro_SinLog1  Greska kod otvaranja sin_log.cmd na daljinskoj : " + e.Message(), Critical);
        return false;
    } catch (...) {
        Loguj("Sinhro_SinLog2  Greska kod otvaranja sin_log.cmd na daljinskoj2 : ", Critical);
        return false;
    }
    if (cdsSinCMD.RecordCount() > 0) IzvrsiKomande(cdsSinCMD);
    return true;
}
