// The server log's high-water mark: the highest SIN_LOG id above a position, else the
// current value of the log's id generator.
#include "datamodules/provera_baze/dm_provera_baze.h"
#include "platform/exception.h"
#include "services/logging.h"
#include "services/logging_level.h"

std::int64_t TDM_PROVERA_BAZE::MaxSinhroDaljinska(std::int64_t pozicija) {
    auto brava = Zakljucaj();
    std::int64_t rezultat = -1;
    try {
        cdsMaxIDD.Close();
        cdsMaxIDD.ParamByName("id").SetAsInt64(pozicija);
        cdsMaxIDD.Open();
        cdsMaxIDD.First();
        rezultat = cdsMaxIDD.FieldByName("max_id").AsInt64();
        if (rezultat != 0) return rezultat;
        cdsTotalMaxIDD.Close();
        cdsTotalMaxIDD.Open();
        cdsTotalMaxIDD.First();
        rezultat = cdsTotalMaxIDD.FieldByName("max_id").AsInt64();
    } catch (const platform::Exception& e) {
        Loguj("TDM_PROVERA_BAZE::MaxSinhroDaljinska Greska:" + e.Message(), Critical);
    } catch (...) {
        Loguj("TDM_PROVERA_BAZE::MaxSinhroDaljinska Greska:", Critical);
    }
    return rezultat;
}
