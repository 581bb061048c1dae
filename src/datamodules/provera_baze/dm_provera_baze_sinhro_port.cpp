// The wait for the central database server's port before the replication touches the
// server. The time is counted in whole seconds of a steady clock, so a clock set back
// or forward meanwhile does not change the wait; the counting stays as it always was:
// with a port that refuses at once the counter reads 2, 4, ..., 30 and the wait gives
// up at 32, about 32 seconds after it began.
#include <chrono>
#include <string>
#include <thread>

#include "datamodules/provera_baze/dm_provera_baze.h"
#include "datamodules/konekcije/konekcije.h"
#include "services/logging.h"

namespace {

constexpr int kGranicaSekundi = 30;
constexpr auto kPauza = std::chrono::milliseconds(100);

std::int64_t CeleSekunde() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

bool TDM_PROVERA_BAZE::CekajPortServera(const std::string& prefiks) {
    int izbrojano = 0;
    double neizbrojano = 0.0;
    std::int64_t oznaka = CeleSekunde();
    for (;;) {
        // The probe gives up after a few seconds of its own; that time counts too.
        if (Konekcije->ProveriPortServera()) return true;
        std::this_thread::sleep_for(kPauza);
        neizbrojano += static_cast<double>(CeleSekunde() - oznaka);
        if (neizbrojano > 1.0) {
            const int n = static_cast<int>(neizbrojano);
            izbrojano += n;
            neizbrojano -= n;
            if (izbrojano > kGranicaSekundi) {
                UpisiDebugLog("Nema konekcije vise od 30 sekundi, odustajem.");
                return false;
            }
            UpisiDebugLog(prefiks + "Nema konekcije, cekam " + std::to_string(izbrojano) +
                          " sekundi. Slanje jos nije u toku " + Konekcije->Daljinska().DajKonekcioniString());
        }
        oznaka = CeleSekunde();
    }
}
