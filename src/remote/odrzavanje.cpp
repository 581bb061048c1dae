/*
 * Serializes maintenance work through one process-wide mutex. Each upload holds it for its whole
 * call, while an Update takes it on first use of its executor and keeps it until the Update object
 * is destroyed.
 */
#include "remote/odrzavanje.h"

#include <mutex>

namespace odrzavanje {
namespace {

std::mutex& JedanPosao() {
    static std::mutex posao;
    return posao;
}

}  // namespace

TIBEWrapper& Update::Izvrsilac() {
    if (!izvrsilac_) {
        // The lock is taken before the executor is built, so the turn covers the executor's whole
        // life. Members are destroyed in reverse order, so izvrsilac_ goes before red_ releases
        // the mutex.
        red_ = std::unique_lock<std::mutex>(JedanPosao());
        izvrsilac_ = std::make_unique<TIBEWrapper>();
    }
    return *izvrsilac_;
}

bool Update::Prihvati(const ZaglavljaPoruke& zaglavlja) { return Izvrsilac().PrihvatiZahtevZaUpdate(zaglavlja); }

void Update::Obradi(const ZaglavljaPoruke& zaglavlja) { Izvrsilac().ObradiZahtevZaUpdate(zaglavlja); }

void UploadFiles(const OdgovoriNaUpload& odgovori) {
    const std::lock_guard<std::mutex> red(JedanPosao());
    TIBEWrapper izvrsilac;
    UploadujLogove(izvrsilac, odgovori);
}

void UploadDb(const OdgovoriNaUpload& odgovori) {
    const std::lock_guard<std::mutex> red(JedanPosao());
    TIBEWrapper izvrsilac;
    UploadujBazu(izvrsilac, odgovori);
}

}  // namespace odrzavanje
