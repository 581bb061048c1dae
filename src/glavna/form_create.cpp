// The start-up checks, in the order in which the shop's program has always made them.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "glavna/glavna_forma.h"
#include "paketi/zec/drelmo_zec.h"
#include "platform/exception.h"
#include "platform/executable.h"
#include "platform/integer_text.h"
#include "platform/text.h"
#include "services/globalne_vrednosti.h"
#include "services/helper.h"
#include "services/logging.h"
#include "services/logging_level.h"
#include "platform/caught_error.h"

namespace {

// Only '/' separates, so "/opt/shop/prodaja" gives "prodaja", and a path with no slash comes back
// whole.
std::string ImeFajla(const std::string& putanja) {
    const auto kosa = putanja.find_last_of('/');
    return kosa == std::string::npos ? putanja : putanja.substr(kosa + 1);
}

}  // namespace

// The reason and the close flags are set before Zatvori, because the headless window's Zatvori
// runs FormClose at once.
void TGlavnaForma::Odbij(std::vector<std::string> razlog) {
    razlogZatvaranja_ = std::move(razlog);
    mustClose_ = true;
    closeRequested_ = 1;
    prozor_.Zatvori();
}

// Each check that refuses the start returns at once; a failed registration and bad config values
// are only logged and passed over.
void TGlavnaForma::FormCreate() {
    {
        THelper helper;
        const auto info = helper.DajInfoRacunara();
        if (!info->DajUspeh()) {
            Loguj("Neuspeh pri citanju informacija o racunaru:", Critical);
            Loguj(info->DajPoruku(), Critical);
            Odbij({"Neuspeh pri citanju informacija o racunaru:", info->DajPoruku()});
            return;
        }
        const TCompInfo racunar = info->DajVrednost();
        const auto registracija = helper.RegistrujRacunar(racunar);
        // Set from the computer info even when registration failed.
        START_DIR.Postavi(racunar.BazniFolder);
        if (!registracija->DajUspeh()) {
            Loguj("Neuspeh pri apdejtu lokalne baze:", Critical);
            Loguj(registracija->DajPoruku(), Critical);
        }
        if (!racunar.SinhroDozvoljen) {
            prozor_.Poruka("Sinhronizacija nije omogucena na ovom racunaru!");
            Loguj("Sinhro nije ukljucen u TBLRACUNARI.SINHRO_DOZVOLJEN, stajem", Critical);
            Odbij({"Sinhronizacija nije omogucena na ovom racunaru!"});
            return;
        }
        const std::string program =
            podesavanja_.nazivPrograma.empty() ? ImeFajla(platform::ExecutablePath()) : podesavanja_.nazivPrograma;
        // A count above one refuses the start; a single process by that name is allowed.
        if (helper.BrojProcesa(program, true)->DajVrednost() > 1) {
            prozor_.Poruka("Program je vec pokrenut");
            Odbij({"Program je vec pokrenut"});
            return;
        }

        const auto pauza = helper.CitajKonfig("udaljeno", "sinhroPauzaMinute", "confQV.json");
        const auto sati = helper.CitajKonfig("udaljeno", "sinhroWatchdogSati", "confQV.json");
        // Each value replaces the default only when reading the config succeeds; StrToIntDef keeps
        // the current value for text that is not a number.
        if (pauza->DajUspeh()) sinhroPauzaMinute_ = platform::StrToIntDef(pauza->DajVrednost(), sinhroPauzaMinute_);
        if (sati->DajUspeh()) sinhroWatchdogSati_ = platform::StrToIntDef(sati->DajVrednost(), sinhroWatchdogSati_);
        // A negative pause is kept as it is, while a negative watchdog becomes 1.
        if (sinhroPauzaMinute_ < 0)
            Loguj("sinhroPauzaMinute " + std::to_string(sinhroPauzaMinute_) + " je negativan, pauze nema", Critical);
        if (sinhroWatchdogSati_ < 0) {
            Loguj("sinhroWatchdogSati " + std::to_string(sinhroWatchdogSati_) + " je negativan, uzimam 1", Critical);
            sinhroWatchdogSati_ = 1;
        }

        ProveraPib();

        const auto lokalna = helper.CitajDbxBazu(false);
        const auto centralna = helper.CitajDbxBazu(true);
        // Unlike Odbij, this path sets only the reason lines and mustClose_, leaving
        // closeRequested_ and the window alone.
        if (!lokalna->DajUspeh() || !centralna->DajUspeh()) {
            razlogZatvaranja_ = {"Greska pri citanju informacija o bazi", "Lokalna: " + lokalna->DajPoruku(),
                                 "Udaljena: " + centralna->DajPoruku()};
            for (const std::string& linija : razlogZatvaranja_) Loguj(linija, Critical);
            mustClose_ = true;
            return;
        }
        // Connection strings that are equal ignoring case turn syncing off.
        if (platform::CompareText(lokalna->DajVrednost().DajKonekcioniString(),
                                  centralna->DajVrednost().DajKonekcioniString()) == 0)
            syncPossible_ = false;
    }

    const PodesavanjaProdavnice p = moduli_.CitajPodesavanja();
    StaraSinhronizacija = p.staraSinhronizacija;
    SIFRA_MAGACINA = p.sifraMagacina;
    IDBAZE = p.idBaze;
    GODINA = p.godina;
    // A zero IDBAZE falls back to SIFRA_MAGACINA.
    if (IDBAZE == 0) IDBAZE = SIFRA_MAGACINA.load();
    TekstMagacina.Postavi(std::to_string(p.defMpMg));

    for (int i = 0; i < 6; ++i) Loguj("*: ", Info);
    Loguj("Firma: " + p.nazivFirme, Info);
    Loguj("PERIOD_SLANJA_PODATAKA: " + p.periodSlanja, Info);
    Loguj("auto_sinhro: " + p.autoSinhroTekst, Info);
    Loguj("jq_fiskal.def_mp_mg: " + TekstMagacina.Procitaj() + " SYSTEM_MP.idbaze:" + std::to_string(IDBAZE.load()),
          Info);
    Loguj("Sinhro baza za sin_log podatke je : " + p.sinhroBaza, Info);
    Loguj("Lokalna baza za sin_log podatke je : " + p.lokalnaBaza, Info);
    for (int i = 0; i < 3; ++i) Loguj("*: ", Info);

    // A negative autoSinhro calls bxSinhroClick before the first UiUpdejt.
    if (p.autoSinhro < 0) bxSinhroClick();
    UiUpdejt();

    // Any error from reading the switches or starting Zec is logged here, and FormCreate still
    // returns normally.
    try {
        const PrekidaciPoslova prekidaci = moduli_.CitajPrekidace();
        pslPojedinacni_ = prekidaci.pojedinacni;
        pslPazar_ = prekidaci.pazar;
        pslVeresija_ = prekidaci.veresija;
        // Zec starts only when its switch is on and it is not already running.
        if (prekidaci.zec && !moduli_.ZecPokrenut()) {
            PostaviLjusku(this);  // before the start, so that no request finds it missing
            if (!Pokreni([this] { moduli_.PokreniDrelmo(); })) Loguj("Zec nije pokrenut: program se gasi", Critical);
        }
    } catch (...) {
        const std::string prefiks = "Zec nije prosao: ";
        // The same prefix goes before each kind of error, with a fixed text when nothing describes
        // it.
        Loguj(platform::DescribeCurrentError().Described(prefiks, prefiks, prefiks + "nedefinisana greska"), Critical);
    }
}
