#include "paketi/zec/drelmo_zec.h"

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <string_view>

#include "paketi/zec/izvrsilac_odrzavanja.h"
#include "paketi/zec/preuzeti_zahtevi.h"
#include "paketi/zec/provera_zahteva.h"
#include "paketi/zec/zec.h"
#include "paketi/zec/zec_stanje.h"
#include "platform/caught_error.h"
#include "platform/executable.h"
#include "platform/exception.h"
#include "platform/last_resort.h"
#include "platform/text.h"
#include "services/helper.h"
#include "services/skripta_za_restart.h"

using zec::Zapisi;

namespace {

std::atomic<bool> zecPokrenut{false};

struct Veze {
    std::mutex mutex;
    LjuskaZeca* ljuska = nullptr;
    FabrikaIzvrsilaca fabrika;
    TCompInfo podaciRacunara;
    // The record of this start, made at its first request: a request still running
    // from an earlier start (only a test starts twice) is no run of this one.
    std::shared_ptr<PreuzetiZahtevi> preuzeti;
};

Veze& V() {
    static Veze* veze = new Veze;
    return *veze;
}

std::shared_ptr<PreuzetiZahtevi> Preuzeti() {
    const std::lock_guard<std::mutex> lock(V().mutex);
    if (!V().preuzeti) V().preuzeti = std::make_shared<PreuzetiZahtevi>(zapis_preuzetih::Putanja());
    return V().preuzeti;
}

LjuskaZeca* Ljuska() {
    const std::lock_guard<std::mutex> lock(V().mutex);
    return V().ljuska;
}

std::string Vrednost(const TMapaZaglavlja& zaglavlja, const std::string& ime) {
    const auto nadjen = zaglavlja.find(ime);
    return nadjen == zaglavlja.end() ? std::string() : nadjen->second;
}

class Odgovor final : public OdgovorZahtevu {
public:
    Odgovor(TipPoruke tip, std::string uid, std::string primaoc)
        : tip_(tip), uid_(std::move(uid)), primaoc_(std::move(primaoc)) {}
    void KrajOperacije(bool uspeh, const std::string& poruka) override {
        TZec::PosaljiKrajOperacije(uid_, tip_, uspeh, poruka, NaRezultatuSlanja);
    }
    void Download(const std::string& fajl) override {
        TZec::PosaljiDownload(primaoc_, PodaciRacunara().NazivRacunara, fajl, NaRezultatuSlanja);
    }

private:
    const TipPoruke tip_;
    const std::string uid_, primaoc_;
};

// A request's acknowledgement, made once: when asked, or else at the end of its
// handling, however that ends. A process that ends first leaves it unacknowledged.
class Potvrda {
public:
    explicit Potvrda(int tag) : tag_(tag), veza_(TZec::Wrapper()) {}
    ~Potvrda() {
        try {
            Sada();
        } catch (...) {
        }
    }
    Potvrda(const Potvrda&) = delete;
    Potvrda& operator=(const Potvrda&) = delete;
    // The request's entry among the taken ones: its answer ends the entry and
    // acknowledges the deliveries held for it.
    void Zapamti(std::shared_ptr<PreuzetiZahtevi> preuzeti, std::uint64_t oznaka) {
        preuzeti_ = std::move(preuzeti);
        oznaka_ = oznaka;
    }
    // Held for the run of the same request, which acknowledges it: never here.
    void Predaj() { potvrdjena_ = true; }
    void Sada() {
        if (potvrdjena_) return;
        potvrdjena_ = true;
        TZec::PotvrdiPoruku(tag_);
        if (!preuzeti_) return;
        const PreuzetiZahtevi::Zadrzani zadrzani = preuzeti_->Odgovoren(oznaka_);
        for (const int token : zadrzani.tokeni) TZec::PotvrdiPoruku(token);
        // The entry stays until the acknowledgement of the latest delivery goes out on the
        // connection that delivered it (the broker keeps one copy, handed back to each
        // new connection); one made after a reconnect acknowledges nothing, and the entry
        // goes once the connection of the moment has shown that no copy is left to come.
        const std::shared_ptr<const void> poslednja = zadrzani.tokeni.empty() ? veza_.lock() : zadrzani.veza.lock();
        const std::shared_ptr<const void> sada = TZec::Wrapper();
        if ((poslednja && TZec::Konektovan() && sada == poslednja) || (sada != poslednja && TZec::BezVracenih()))
            preuzeti_->Potvrdjen(oznaka_);
    }
    std::weak_ptr<DllWrapper> Veza() const { return veza_; }

private:
    const int tag_;
    const std::weak_ptr<DllWrapper> veza_;
    std::shared_ptr<PreuzetiZahtevi> preuzeti_;
    std::uint64_t oznaka_ = 0;
    bool potvrdjena_ = false;
};

// The maintenance requests, which may run long, are acknowledged once answered.
bool PotvrdaPosleOdgovora(TipPoruke tip) { return tip == update || tip == uploadFiles || tip == uploadDb; }

void Odrzavanje(TipPoruke tip, const TMapaZaglavlja& zaglavlja, Odgovor& odgovor, Potvrda& potvrda) {
    FabrikaIzvrsilaca fabrika;
    {
        const std::lock_guard<std::mutex> lock(V().mutex);
        fabrika = V().fabrika;
    }
    std::unique_ptr<IzvrsilacOdrzavanja> izvrsilac;
    try {
        if (fabrika) izvrsilac = fabrika();
    } catch (...) {
    }
    if (!izvrsilac) {
        const std::string tekst = "IbeWrapper nije mogao da se inicijalizuje";
        Zapisi(tekst, 3);
        odgovor.KrajOperacije(false, tekst);
        return;
    }
    if (tip == update) {
        // A refused update hears only its refusal.
        if (!izvrsilac->PrihvatiZahtevZaUpdate(zaglavlja)) {
            odgovor.KrajOperacije(false, "0:Zahtev za apdejt odbijen");
            return;
        }
        odgovor.KrajOperacije(true, "0:Zahtev za apdejt prihvacen");
        // Answered: what follows may start the update program, which ends this run.
        potvrda.Sada();
        izvrsilac->ObradiZahtevZaUpdate(zaglavlja);
    } else if (tip == uploadFiles) {
        izvrsilac->UploadLogova(odgovor);
    } else {
        izvrsilac->UploadBaze(odgovor);
    }
}

void SinhroToggle(const TMapaZaglavlja& zaglavlja) {
    if (platform::SameText(Vrednost(zaglavlja, "hard"), "DA")) {
        if (const std::string greska = PokreniSkriptuZaRestart(platform::ExecutableFolder(), "sinhroToggle ");
            !greska.empty())
            Zapisi(greska, 3);
    } else if (LjuskaZeca* ljuska = Ljuska()) {
        ljuska->ObrtSinhro();
    }
}

std::string Posiljalac(intptr_t isporuka) {
    const auto* podaci = reinterpret_cast<const RabbitDelivery*>(isporuka);
    return podaci != nullptr && podaci->userId != nullptr ? podaci->userId : "";
}

// Delivered before and never acknowledged: by a connection that closed first, before
// or while its handler ran.
bool VecIsporucena(intptr_t isporuka) {
    const auto* podaci = reinterpret_cast<const RabbitDelivery*>(isporuka);
    return podaci != nullptr && podaci->redelivered;
}

// The request as its sender sent it, the same when the broker hands it back: every
// header but the broker's own "x-" ones (a quorum queue counts deliveries in one), the
// sender and the body, each preceded by its length.
std::string Sadrzaj(const TMapaZaglavlja& zaglavlja, intptr_t isporuka) {
    std::string sadrzaj;
    const auto dodaj = [&sadrzaj](std::string_view deo) {
        sadrzaj += std::to_string(deo.size());
        sadrzaj += ':';
        sadrzaj += deo;
    };
    for (const auto& [ime, vrednost] : zaglavlja) {
        if (ime.starts_with("x-")) continue;
        dodaj(ime);
        dodaj(vrednost);
    }
    if (const auto* podaci = reinterpret_cast<const RabbitDelivery*>(isporuka)) {
        dodaj(podaci->userId != nullptr ? podaci->userId : "");
        dodaj(podaci->body != nullptr ? std::string_view(podaci->body, podaci->bodyLength) : std::string_view());
    }
    return sadrzaj;
}

}  // namespace

bool ZecPokrenut() { return zecPokrenut.load(); }

void PostaviLjusku(LjuskaZeca* ljuska) {
    const std::lock_guard<std::mutex> lock(V().mutex);
    V().ljuska = ljuska;
}

void PostaviFabrikuIzvrsilaca(FabrikaIzvrsilaca fabrika) {
    const std::lock_guard<std::mutex> lock(V().mutex);
    V().fabrika = std::move(fabrika);
}

TCompInfo PodaciRacunara() {
    const std::lock_guard<std::mutex> lock(V().mutex);
    return V().podaciRacunara;
}

void PokreniDrelmo() {
    zecPokrenut = true;
    {
        const std::lock_guard<std::mutex> lock(V().mutex);
        V().preuzeti.reset();
    }
    TZec::KonektujSe(SlusajDrelmo, 1, "TQ");
}

void ZaustaviPrijemDrelmo() { TZec::ZaustaviPrijem(); }

bool SacekajObraduDrelmo(std::chrono::steady_clock::time_point rok) { return TZec::SacekajObradu(rok); }

void ZaustaviDrelmo() { TZec::Zaustavi(); }

void SlusajDrelmo() {
    // The identity that the connection attempt read and named its queue by: a read of
    // its own could fail, or differ, and leave the declared queue unconsumed.
    const TCompInfo podaci = TZec::InfoRacunara();
    {
        const std::lock_guard<std::mutex> lock(V().mutex);
        V().podaciRacunara = podaci;
    }
    TZec::CitajPoruke(podaci.Guid + ".TQ", ObradiPoruku);
}

void ObradiPoruku(TMapaZaglavlja zaglavlja, intptr_t isporuka, int tag) {
    zec::UPovratnomPozivu("ObradiPoruku", [&] {
        Potvrda potvrda(tag);
        // Any request shows it: over a connection that the broker can hand back nothing
        // any more, no answered request's copy is left to acknowledge unrun.
        if (TZec::BezVracenih()) Preuzeti()->NistaSeNeVraca();
        TipPoruke tip;
        try {
            tip = TZec::DajTipPoruke(Vrednost(zaglavlja, "tip"));
        } catch (const platform::Exception& e) {
            potvrda.Sada();
            Zapisi(e.Message(), 3);  // acknowledged; there is no type to answer with
            return;
        }
        // Acknowledged once answered, whatever connection delivered it then; one that
        // an earlier start began and never answered runs once more, acknowledged first,
        // so that one that brings down, or outlasts, every start that takes it does not
        // come back for ever.
        if (PotvrdaPosleOdgovora(tip)) {
            const std::string naziv = "Zahtev " + TipPorukeUTekst(tip) + " stigao ponovo";
            const std::shared_ptr<PreuzetiZahtevi> preuzeti = Preuzeti();
            const PreuzetiZahtevi::Preuzimanje preuzimanje =
                preuzeti->Preuzmi(Sadrzaj(zaglavlja, isporuka), VecIsporucena(isporuka), tag, potvrda.Veza());
            switch (preuzimanje.odluka) {
            case PreuzetiZahtevi::Odluka::Zadrzan:
                potvrda.Predaj();
                Zapisi(naziv + " dok se jos izvrsava: potvrdjuje se kad se zavrsi", 1);
                return;
            case PreuzetiZahtevi::Odluka::VecZavrsen:
                potvrda.Zapamti(preuzeti, preuzimanje.oznaka);
                potvrda.Sada();
                Zapisi(naziv + ", a vec je preuzet: ne izvrsava se opet", 1);
                return;
            case PreuzetiZahtevi::Odluka::JosJednom:
                potvrda.Zapamti(preuzeti, preuzimanje.oznaka);
                potvrda.Sada();
                Zapisi(naziv, 1);
                break;
            case PreuzetiZahtevi::Odluka::Pokreni:
                potvrda.Zapamti(preuzeti, preuzimanje.oznaka);
                break;
            }
        } else {
            potvrda.Sada();
        }
        Odgovor odgovor(tip, BezbedanCilj(zaglavlja, "uid"), BezbedanCilj(zaglavlja, "primaoc"));
        try {
            if (TrazeDozvoljenogPosiljaoca(tip) && !DozvoljenPosiljalac(Posiljalac(isporuka))) {
                Zapisi("Zahtev " + TipPorukeUTekst(tip) + " odbijen: posiljalac \"" + Posiljalac(isporuka) +
                           "\" nije dozvoljen",
                       3);
                odgovor.KrajOperacije(false, "Posiljalac nije dozvoljen");
                return;
            }
            switch (tip) {
            case prijava:
                if (LjuskaZeca* ljuska = Ljuska()) ljuska->PosaljiStanje();
                break;
            case update:
            case uploadFiles:
            case uploadDb:
                Odrzavanje(tip, zaglavlja, odgovor, potvrda);
                break;
            case sinhroToggle:
                SinhroToggle(zaglavlja);
                break;
            default:
                break;  // known, and not for this program to act on
            }
        } catch (...) {
            Zapisi("Greska pri obradi zahteva " + TipPorukeUTekst(tip) + ": " +
                       platform::DescribeCurrentError().TextOr("unknown error"),
                   3);
            odgovor.KrajOperacije(false, "Greska pri obradi zahteva");
        }
    });
}

intptr_t NaRezultatuSlanja(bool, intptr_t vrednost) { return vrednost; }
