#pragma once
// The maintenance work behind the "update", "uploadFiles" and "uploadDb" requests,
// carried out by one executor per request. The request handler makes it through the
// registered factory once it has checked the request's sender; without a factory, or
// when making the executor fails, the requester gets a failure reply.
#include <functional>
#include <memory>
#include <string>

#include "paketi/zec/mapa_zaglavlja.h"

// The requester's side of one request: its replies and its download notice.
class OdgovorZahtevu {
public:
    virtual ~OdgovorZahtevu() = default;
    // An operation-end message to the request's "uid", naming the request's type.
    virtual void KrajOperacije(bool uspeh, const std::string& poruka) = 0;
    // The download notice to the request's "primaoc", naming this computer.
    virtual void Download(const std::string& fajl) = 0;
};

class IzvrsilacOdrzavanja {
public:
    virtual ~IzvrsilacOdrzavanja() = default;
    // Whether an update can be carried out, checked before it is accepted; a refusal
    // is logged with its reason.
    virtual bool PrihvatiZahtevZaUpdate(const TMapaZaglavlja& zaglavlja) = 0;
    // Update instructions; the requester already has "0:Zahtev za apdejt prihvacen".
    virtual void ObradiZahtevZaUpdate(const TMapaZaglavlja& zaglavlja) = 0;
    // The log and database upload chains, answering every step themselves.
    virtual void UploadLogova(OdgovorZahtevu& odgovor) = 0;
    virtual void UploadBaze(OdgovorZahtevu& odgovor) = 0;
};

using FabrikaIzvrsilaca = std::function<std::unique_ptr<IzvrsilacOdrzavanja>()>;

// Registers the factory of executors (none: the three requests are answered with a
// failure). Any thread; the next request uses it.
void PostaviFabrikuIzvrsilaca(FabrikaIzvrsilaca fabrika);
