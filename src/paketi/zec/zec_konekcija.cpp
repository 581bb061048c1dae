// The connection attempt and the three connection callbacks of the bridge.
#include <chrono>
#include <thread>

#include "paketi/zec/zec.h"
#include "paketi/zec/zec_stanje.h"
#include "platform/caught_error.h"
#include "platform/exception.h"
#include "platform/integer_text.h"
#include "platform/last_resort.h"
#include "services/helper.h"

using zec::S;
using zec::Zapisi;

namespace {

constexpr int kPortBrokera = 5672;
constexpr int kOtkucajSekundi = 30;

std::string Kljuc(THelper& helper, const char* kljuc) {
    return helper.CitajKonfig("zec", kljuc, "confQV.json")->DajVrednost();
}

// An optional key: its default when the section lacks it.
std::string KljucIliPodrazumevano(THelper& helper, const char* kljuc, const std::string& podrazumevano) {
    const auto rezultat = helper.CitajKonfig("zec", kljuc, "confQV.json");
    return rezultat->DajUspeh() ? rezultat->DajVrednost() : podrazumevano;
}

// What the attempt reads before it connects.
struct Podesavanja {
    std::string user, pass, vhost;
    int heartbeat = kOtkucajSekundi;
};

// Steps 4 to 11: the old binding goes, a new one is made and the configuration and the
// identity are read. Any error here leaves to the caller.
std::shared_ptr<DllWrapper> PripremiPokusaj(const std::string& vrsta, Podesavanja& p) {
    zec::Stanje& s = S();
    std::shared_ptr<DllWrapper> stari;
    {
        const std::lock_guard<std::mutex> lock(s.mutex);
        stari = s.wrapper;
    }
    if (stari) {
        Zapisi("Brisem dll wrapper", 1);
        try {
            stari->Disconnect();
            std::this_thread::sleep_for(std::chrono::milliseconds(2000));
        } catch (...) {
        }
        const std::lock_guard<std::mutex> lock(s.mutex);
        s.wrapper.reset();
    }
    Zapisi("Novi dll wrapper", 1);
    auto novi = std::make_shared<DllWrapper>();
    {
        const std::lock_guard<std::mutex> lock(s.mutex);
        s.wrapper = novi;
    }
    THelper helper;
    const std::string server = Kljuc(helper, "server");
    const int port = platform::StrToIntDef(Kljuc(helper, "port"), kPortBrokera);
    p.vhost = KljucIliPodrazumevano(helper, "vhost", "/");
    p.heartbeat = platform::StrToIntDef(KljucIliPodrazumevano(helper, "heartbeat", ""), kOtkucajSekundi);
    {
        const std::lock_guard<std::mutex> lock(s.mutex);
        s.server = server;
        s.port = port;
    }
    Zapisi("Procitao confqv", 1);
    bool citaj;
    {
        const std::lock_guard<std::mutex> lock(s.mutex);
        citaj = !s.infoUcitan;
    }
    if (citaj) {
        // Without the installation's GUID there is no queue of this shop to declare (a
        // made-up name would be shared by every shop in the same state): the attempt
        // breaks off and the next one reads the identity again.
        const auto info = helper.DajInfoRacunara();
        if (!info->DajUspeh()) throw platform::Exception("Greska pri hvatanju informacija!\n" + info->DajPoruku());
        const std::lock_guard<std::mutex> lock(s.mutex);
        s.infoRacunara = info->DajVrednost();
        s.infoUcitan = true;
    }
    {
        // The listener consumes the queue named by this same identity.
        const std::lock_guard<std::mutex> lock(s.mutex);
        novi->NazivReda = s.infoRacunara.Guid + "." + vrsta;
    }
    p.user = Kljuc(helper, "user");
    p.pass = Kljuc(helper, "pass");
    return novi;
}

}  // namespace

void TZec::KonektujSe(std::function<void()> posleKonekcije, int parametar, std::string vrsta) {
    zec::Stanje& s = S();
    {
        const std::lock_guard<std::mutex> lock(s.mutex);
        s.vrsta = vrsta;
    }
    if (s.konekcijaUToku.exchange(true)) {
        Zapisi("Konekcija je vec u toku, zaustavljam pokusaj.", 3);
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(s.mutex);
        s.posleKonekcije = std::move(posleKonekcije);
        s.parametar = parametar;
    }
    Podesavanja p;
    std::shared_ptr<DllWrapper> wrapper;
    try {
        wrapper = PripremiPokusaj(vrsta, p);
    } catch (...) {
        // A missing setting, library or identity is not final: the supervision makes the
        // whole attempt again after its pause, so a mended cause is picked up without a
        // restart.
        Zapisi("Greska pri konekciji: " + platform::DescribeCurrentError().TextOr("unknown error"), 3);
        s.prekinutPreKonekcije = true;
        s.greskaKonekcije = true;
        s.konekcijaUToku = false;
        zec::PokreniNadzor(std::chrono::seconds(10));
        return;
    }
    s.prekinutPreKonekcije = false;
    // The error flag speaks of the last attempt only. Left from the one before, it would
    // make the supervision that starts as soon as Connect returns judge this connection
    // bad and tear it down while its callbacks are still arriving.
    s.greskaKonekcije = false;
    if (s.prijemZaustavljen) {  // stopping meanwhile: no connection is made for it
        s.konekcijaUToku = false;
        return;
    }
    try {
        Zapisi("Krece konekcija.", 1);
        std::string server;
        int port;
        {
            const std::lock_guard<std::mutex> lock(s.mutex);
            server = s.server;
            port = s.port;
        }
        const char* greska = wrapper->Connect(&TZec::NaKonektovanju, &TZec::NaZatvaranju, p.user.c_str(),
                                              p.pass.c_str(), server.c_str(), port, parametar, p.vhost.c_str(),
                                              p.heartbeat);
        if (greska != nullptr && *greska != '\0') {
            s.konekcijaUToku = false;
            s.greskaKonekcije = true;
            Zapisi("Greska pri konekciji", 3);
            Zapisi(greska, 3);
        } else if (s.prijemZaustavljen) {
            // A stop that came while the connection was being made found none to close:
            // the connection is closed here, before its callbacks declare or consume.
            wrapper->Disconnect();
            wrapper->Konektovan = false;
            s.konekcijaUToku = false;
        }
    } catch (...) {
        s.konekcijaUToku = false;
    }
    zec::PokreniNadzor(std::chrono::milliseconds(0));
}

void TZec::NaKonektovanju() {
    zec::UPovratnomPozivu("NaKonektovanju", [] {
        // A connection that came up after the stop began is being closed: it declares nothing.
        if (PrijemZaustavljen()) return;
        Zapisi("Pravim razmene.", 1);
        zec::Stanje& s = S();
        std::shared_ptr<DllWrapper> wrapper;
        std::string pib, vrsta;
        {
            const std::lock_guard<std::mutex> lock(s.mutex);
            wrapper = s.wrapper;
            pib = s.infoRacunara.Pib;
            vrsta = s.vrsta;
        }
        if (!wrapper) return;
        wrapper->DeclareRcvExchange(&TZec::NaProglasenimRazmenama, pib.c_str(), wrapper->NazivReda.c_str(),
                                    vrsta.c_str());
        Zapisi("Razmene proglasene", 1);
    });
}

void TZec::NaProglasenimRazmenama() {
    zec::UPovratnomPozivu("NaProglasenimRazmenama", [] {
        zec::Stanje& s = S();
        if (s.prijemZaustavljen) return;  // neither connected nor consuming once stopping
        Zapisi("Konektovan na RabbitMQ", 1);
        s.greskaKonekcije = false;
        s.konekcijaUToku = false;
        std::shared_ptr<DllWrapper> wrapper;
        std::function<void()> posleKonekcije;
        {
            const std::lock_guard<std::mutex> lock(s.mutex);
            wrapper = s.wrapper;
            posleKonekcije = s.posleKonekcije;
        }
        if (!wrapper) return;
        wrapper->Konektovan = true;
        if (posleKonekcije) posleKonekcije();
    });
}

void TZec::NaZatvaranju() {
    zec::UPovratnomPozivu("NaZatvaranju", [] {
        Zapisi("Zatvaram konekciju", 1);
        S().konekcijaUToku = false;
        if (const std::shared_ptr<DllWrapper> wrapper = Wrapper()) wrapper->Konektovan = false;
    });
}

std::shared_ptr<DllWrapper> TZec::Wrapper() {
    const std::lock_guard<std::mutex> lock(S().mutex);
    return S().wrapper;
}

TCompInfo TZec::InfoRacunara() {
    const std::lock_guard<std::mutex> lock(S().mutex);
    return S().infoRacunara;
}

bool TZec::Zaustavljen() { return S().zaustavljen.load(); }

bool TZec::Konektovan() {
    const std::shared_ptr<DllWrapper> wrapper = Wrapper();
    return wrapper && wrapper->Konektovan.load();
}

bool TZec::BezVracenih() {
    const std::shared_ptr<DllWrapper> wrapper = Wrapper();
    return wrapper && wrapper->Konektovan.load() && wrapper->ReturnsOver();
}

TipPoruke TZec::DajTipPoruke(std::string tekst) { return TekstUTipPoruke(std::move(tekst)); }
