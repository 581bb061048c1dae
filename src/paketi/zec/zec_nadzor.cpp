// Supervision of the connection, the wait for it, and the stop.
#include <chrono>
#include <exception>
#include <thread>

#include "paketi/ping/pinger.h"
#include "paketi/zec/zec.h"
#include "paketi/zec/zec_stanje.h"
#include "platform/exception.h"

using zec::S;
using zec::Zapisi;

namespace {

constexpr std::chrono::seconds kProlaz{10};
constexpr std::chrono::milliseconds kProba{250};
constexpr std::chrono::seconds kZaustavljanje{20};

// The text of a caught error as the supervision writes it: its message, or nothing.
std::string Poruka(std::exception_ptr greska, bool& imaPoruku) {
    imaPoruku = true;
    try {
        std::rethrow_exception(greska);
    } catch (const platform::Exception& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        imaPoruku = false;
        return "";
    }
}

void ZapisiGresku(const std::string& naslov, std::exception_ptr greska) {
    bool imaPoruku;
    const std::string poruka = Poruka(greska, imaPoruku);
    Zapisi(imaPoruku ? naslov + ": " + poruka : naslov + ".", 3);
}

// One pass; true when the run ends here (stopped, or a new attempt took over).
bool Prolaz() {
    zec::Stanje& s = S();
    if (s.zaustavljen) {
        try {
            Zapisi("Zec staje zbog stop.", 2);
        } catch (...) {
        }
        return true;
    }
    try {
        const std::shared_ptr<DllWrapper> wrapper = TZec::Wrapper();
        const bool soket = wrapper && wrapper->GetSocketStatus();
        if (soket && !s.greskaKonekcije) {
            Zapisi("Sve ok.", 1);
            return false;
        }
        if (wrapper) wrapper->Konektovan = false;
        std::string server, vrsta;
        int port, parametar;
        std::function<void()> posleKonekcije;
        {
            const std::lock_guard<std::mutex> lock(s.mutex);
            server = s.server;
            port = s.port;
            vrsta = s.vrsta;
            posleKonekcije = s.posleKonekcije;
            parametar = s.parametar;
        }
        Zapisi("Konekcija ka RabbitMQu nije ok server:" + server + " port:" + std::to_string(port), 3);
        if (s.prijemZaustavljen) {
            Zapisi("Izlazim iz provere stanja, sve ok, regularno zaustavljanje", 1);
            return true;
        }
        // After an attempt that broke off before it connected, the host and port above
        // are none or old ones: probing them would decide nothing, the attempt reads
        // the settings again itself.
        if (!s.prekinutPreKonekcije) {
            if (!TPinger().ProveriPort(server, port)) {
                Zapisi("Nema pinga ka serveru.", 3);
                return false;
            }
            Zapisi("Ping ka serveru ok.", 1);
        }
        if (s.konekcijaUToku) {
            Zapisi("Konekcija je u toku.", 1);
            return false;
        }
        Zapisi("Konekcija nije u toku, idem ponovo.", 1);
        try {
            Zapisi("Ponovna konekcija.", 1);
            // The same kind again: the queue stays the one the operators write to.
            TZec::KonektujSe(posleKonekcije, parametar, vrsta);
        } catch (...) {
            ZapisiGresku("Greska pri konekciji", std::current_exception());
            s.konekcijaUToku = false;
        }
        return true;
    } catch (...) {
        ZapisiGresku("Greska pri proveri stanja", std::current_exception());
        return false;
    }
}

}  // namespace

void TZec::ProveraStanja() {
    while (!Prolaz()) zec::PauzaDoStopa(kProlaz);
}

void TZec::CekajKonekciju() {
    int probe = 0, sekunde = 0, minuti = 0;
    for (;;) {
        // A stopping program makes no new connection: a reply that finds none is left.
        if (Konektovan() || PrijemZaustavljen()) return;
        std::this_thread::sleep_for(kProba);
        if (++probe == 4) {
            probe = 0;
            if (++sekunde == 60) {
                sekunde = 0;
                Zapisi("Nema konekcije ka rabbitu " + std::to_string(++minuti) + " minuta.", 3);
            }
        }
    }
}

void TZec::ZaustaviPrijem() {
    zec::Stanje& s = S();
    // Under the lock of the consume request and the count: a request is either counted
    // now, and waited for, or never handled.
    const std::lock_guard<std::mutex> lock(s.obradaMutex);
    if (s.prijemZaustavljen.exchange(true)) return;
    if (const std::shared_ptr<DllWrapper> wrapper = Wrapper()) wrapper->StopConsuming();
}

bool TZec::PrijemZaustavljen() { return S().prijemZaustavljen.load(); }

bool TZec::SacekajObradu(std::chrono::steady_clock::time_point rok) {
    zec::Stanje& s = S();
    std::unique_lock<std::mutex> lock(s.obradaMutex);
    return s.obradaPromena.wait_until(lock, rok, [&s] { return s.uObradi == 0; });
}

void TZec::Zaustavi() {
    zec::Stanje& s = S();
    {
        const std::lock_guard<std::mutex> lock(s.obradaMutex);
        s.prijemZaustavljen = true;
    }
    {
        const std::lock_guard<std::mutex> lock(s.nadzorMutex);
        s.zaustavljen = true;
        s.nadzorPromena.notify_all();
    }
    if (const std::shared_ptr<DllWrapper> wrapper = Wrapper()) {
        try {
            wrapper->Disconnect();
        } catch (...) {
        }
        wrapper->Konektovan = false;
    }
    std::unique_lock<std::mutex> lock(s.nadzorMutex);
    s.nadzorPromena.wait_for(lock, kZaustavljanje, [&s] { return s.aktivnihProvera == 0; });
}

void TZec::Resetuj() {
    Zaustavi();
    zec::Stanje& s = S();
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.wrapper.reset();
    s.server.clear();
    s.vrsta.clear();
    s.port = 0;
    s.posleKonekcije = nullptr;
    s.parametar = 1;
    s.infoRacunara = TCompInfo();
    s.infoUcitan = false;
    s.konekcijaUToku = false;
    s.greskaKonekcije = false;
    s.prekinutPreKonekcije = false;
    s.zaustavljen = false;
    s.prijemZaustavljen = false;
}
