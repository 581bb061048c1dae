#include "remote/odrzavanje.h"

#include <mutex>

namespace odrzavanje {
namespace {

std::mutex& JedanPosao() {
    static std::mutex posao;
    return posao;
}

}  // namespace

bool PrihvatiUpdate(const ZaglavljaPoruke& zaglavlja) { return TIBEWrapper().PrihvatiZahtevZaUpdate(zaglavlja); }

void Update(const ZaglavljaPoruke& zaglavlja) {
    const std::lock_guard<std::mutex> red(JedanPosao());
    TIBEWrapper izvrsilac;
    izvrsilac.ObradiZahtevZaUpdate(zaglavlja);
}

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
