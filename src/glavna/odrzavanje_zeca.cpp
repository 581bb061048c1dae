/*
 * Adapts the maintenance code to the broker's executor interface and registers a factory for it.
 * Each executor owns its own Update object. Uploads answer through callbacks that write into the
 * request's reply.
 */
#include "glavna/odrzavanje_zeca.h"

#include <memory>

#include "paketi/zec/izvrsilac_odrzavanja.h"
#include "remote/odrzavanje.h"

namespace {

// The chains answer through the request's own replies.
OdgovoriNaUpload Odgovori(OdgovorZahtevu& odgovor) {
    // Both callbacks hold a reference to odgovor, so they are valid only while that reply object
    // lives.
    return {[&odgovor](bool uspeh, const std::string& poruka) { odgovor.KrajOperacije(uspeh, poruka); },
            [&odgovor](const std::string& fajl) { odgovor.Download(fajl); }};
}

class Odrzavanje final : public IzvrsilacOdrzavanja {
public:
    bool PrihvatiZahtevZaUpdate(const TMapaZaglavlja& zaglavlja) override { return update_.Prihvati(zaglavlja); }
    void ObradiZahtevZaUpdate(const TMapaZaglavlja& zaglavlja) override { update_.Obradi(zaglavlja); }
    void UploadLogova(OdgovorZahtevu& odgovor) override { odrzavanje::UploadFiles(Odgovori(odgovor)); }
    void UploadBaze(OdgovorZahtevu& odgovor) override { odrzavanje::UploadDb(Odgovori(odgovor)); }

private:
    odrzavanje::Update update_;
};

}  // namespace

void PostaviOdrzavanjeZeca() {
    // Each call of the factory makes a fresh executor.
    PostaviFabrikuIzvrsilaca([] { return std::make_unique<Odrzavanje>(); });
}
