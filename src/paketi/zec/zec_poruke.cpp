// The program's messages: the common headers, the typed sends, consuming, deliveries
// and acknowledgements.
#include <mutex>
#include <string>
#include <vector>

#include "paketi/zec/zec.h"
#include "paketi/zec/zec_stanje.h"
#include "platform/date_time.h"

using zec::Zapisi;

namespace {

// The target of every fan-out send: the state sync, the live logs, and an end of operation that
// names no target.
const char* const kFanOut = "drelmo.fan";
// The expiry text given to end-of-operation and download messages and to level-3 live logs; the
// state sync passes its own, and other live logs pass an empty one.
const char* const kIstekSat = "3600000";

// Zero-terminated copies of the names or the values of a map, in map order, ending
// with a null entry; valid while the object lives.
class MapaUNiz {
public:
    // Two objects built from the same map list names and values at matching indexes, because both
    // walk the map in its order. The pointers are taken only after every string is pushed, so no
    // later growth of tekstovi_ can move the text they point to.
    MapaUNiz(const TMapaZaglavlja& mapa, bool vrednosti) {
        for (const auto& [ime, vrednost] : mapa) tekstovi_.push_back(vrednosti ? vrednost : ime);
        for (std::string& tekst : tekstovi_) pokazivaci_.push_back(tekst.data());
        pokazivaci_.push_back(nullptr);
    }
    char** Niz() { return pokazivaci_.data(); }

private:
    std::vector<std::string> tekstovi_;
    std::vector<char*> pokazivaci_;
};

// The headers every send starts from. The typed sends add their own keys after this, and a key
// they repeat replaces the one set here.
TMapaZaglavlja ZajednickaZaglavlja(TipPoruke tip) {
    const TCompInfo info = TZec::InfoRacunara();
    // The date parts are always joined by "/", the time parts by ":".
    return {{"vreme", platform::FormatDateTime("mm/dd/yyyy hh:nn:ss", platform::DateTime::Now())},
            {"tip", TipPorukeUTekst(tip)},
            {"pib", info.Pib},
            {"hostname", info.Magacin + " - " + info.NazivRacunara},
            {"uid", info.Guid},
            {"ver", info.VerzijaMp}};
}

void Posalji(const TMapaZaglavlja& zaglavlja, const std::string& telo, const std::string& cilj,
             RabbitSendResultCallback naRezultatu, bool fanOut, const std::string& istek) {
    // CekajKonekciju also returns once the taking has stopped. Until Zaustavi, a reply still goes
    // out on a connection that is up; without one it is only logged. Errors from the bridge send
    // are swallowed here.
    TZec::CekajKonekciju();
    if (TZec::Zaustavljen()) return;
    MapaUNiz imena(zaglavlja, false);
    MapaUNiz vrednosti(zaglavlja, true);
    try {
        const std::shared_ptr<DllWrapper> wrapper = TZec::Wrapper();
        if (wrapper && wrapper->Konektovan) {
            wrapper->SendMessageMQ(cilj.c_str(), telo.c_str(), imena.Niz(), vrednosti.Niz(), naRezultatu, fanOut,
                                   istek.c_str());
            Zapisi("Poruka poslata", 1);
        } else {
            Zapisi("Ne saljemo poruku, stanje nije ok", 3);
        }
    } catch (...) {
    }
}

// One request from the start of its handling to its end, counted for the stop's wait;
// none is taken once the stop has begun.
class Obrada {
public:
    // The flag is read under the same lock ZaustaviPrijem sets it under. So a delivery is either
    // counted before the stop, and SacekajObradu waits for it, or it sees the stop and is not
    // handled. The destructor wakes that wait on every decrement.
    Obrada() {
        const std::lock_guard<std::mutex> lock(zec::S().obradaMutex);
        primljena_ = !zec::S().prijemZaustavljen;
        if (primljena_) ++zec::S().uObradi;
    }
    ~Obrada() {
        if (!primljena_) return;
        const std::lock_guard<std::mutex> lock(zec::S().obradaMutex);
        --zec::S().uObradi;
        zec::S().obradaPromena.notify_all();
    }
    Obrada(const Obrada&) = delete;
    Obrada& operator=(const Obrada&) = delete;
    bool Primljena() const { return primljena_; }

private:
    bool primljena_;
};

}  // namespace

// The state's own entries overwrite the common ones, so a caller may replace even "tip" or
// "vreme".
void TZec::PosaljiStanjeSinhro(TMapaZaglavlja stanje, RabbitSendResultCallback naRezultatu) {
    CekajKonekciju();
    TMapaZaglavlja zaglavlja = ZajednickaZaglavlja(stanjeSinhro);
    for (auto& [ime, vrednost] : stanje) zaglavlja[ime] = vrednost;
    Posalji(zaglavlja, "", kFanOut, naRezultatu, true, "60000");
}

void TZec::PosaljiKrajOperacije(const std::string& cilj, int tip, bool uspeh, const std::string& poruka,
                                RabbitSendResultCallback naRezultatu) {
    const std::string operacija = TipPorukeUTekst(tip);
    CekajKonekciju();
    TMapaZaglavlja zaglavlja = ZajednickaZaglavlja(krajOperacije);
    zaglavlja["operacija"] = operacija;
    zaglavlja["uspeh"] = uspeh ? "da" : "ne";
    zaglavlja["poruka"] = poruka;
    // An empty target sends to the fan-out exchange; any other name is sent to directly.
    const bool fanOut = cilj.empty();
    Posalji(zaglavlja, "", fanOut ? kFanOut : cilj, naRezultatu, fanOut, kIstekSat);
}

void TZec::PosaljiDownload(const std::string& cilj, const std::string& naziv, const std::string& fajl,
                           RabbitSendResultCallback naRezultatu) {
    CekajKonekciju();
    TMapaZaglavlja zaglavlja = ZajednickaZaglavlja(download);
    zaglavlja["naziv"] = naziv;
    zaglavlja["fajl"] = fajl;
    Posalji(zaglavlja, "", cilj, naRezultatu, false, kIstekSat);
}

void TZec::PosaljiLiveLog(const std::string& tekst, int nivo, RabbitSendResultCallback naRezultatu) {
    try {
        CekajKonekciju();
        TMapaZaglavlja zaglavlja = ZajednickaZaglavlja(liveLogovi);
        zaglavlja["nivo"] = std::to_string(nivo);
        // Only level 3 gets the expiry. Any error, including one from building the headers, ends
        // as a log line and never reaches the caller.
        Posalji(zaglavlja, tekst, kFanOut, naRezultatu, true, nivo == 3 ? kIstekSat : "");
    } catch (...) {
        Zapisi("Neuspelo slanje zahteva", 3);
    }
}

void TZec::CitajPoruke(const std::string& red, TObradjivac obradjivac) {
    CekajKonekciju();
    const std::shared_ptr<DllWrapper> wrapper = Wrapper();
    if (!wrapper) return;
    // A stopping client takes no requests: they stay queued for the next run.
    const std::lock_guard<std::mutex> lock(zec::S().obradaMutex);
    if (PrijemZaustavljen()) return;
    wrapper->PostaviObradjivac(std::move(obradjivac));
    wrapper->ReadMessageMQ(&TZec::NaPoruci, red.c_str());
}

void TZec::NaPoruci(char** imena, char** vrednosti, intptr_t isporuka, int tag) {
    zec::UPovratnomPozivu("NaPoruci", [&] {
        // Delivered as the client stops: left unacknowledged, the broker queues it again
        // once the connection closes.
        const Obrada obrada;
        if (!obrada.Primljena()) return;
        TMapaZaglavlja zaglavlja;
        // Values are read at the same index as the names. A null name list gives empty headers,
        // and a repeated name keeps its last value.
        for (int i = 0; imena != nullptr && imena[i] != nullptr; ++i) zaglavlja[imena[i]] = vrednosti[i];
        const std::shared_ptr<DllWrapper> wrapper = Wrapper();
        // Without a handler on the current binding the delivery is counted and ended but stays
        // unacknowledged.
        const TObradjivac obradjivac = wrapper ? wrapper->Obradjivac() : TObradjivac();
        if (obradjivac) obradjivac(zaglavlja, isporuka, tag);
    });
}

// The acknowledgement goes to whichever binding is current when the wait ends, which after a
// reconnect is not the one the delivery came on.
void TZec::PotvrdiPoruku(int tag) {
    CekajKonekciju();
    if (const std::shared_ptr<DllWrapper> wrapper = Wrapper()) wrapper->AckMessageMQ(tag);
}
