/*
 * Backs a database up with Firebird's nbackup and gbak, each run as a child program and judged
 * only by whether it succeeded within its limit from Rokovi(). A failure is logged at level 3 and
 * returned as an unsuccessful result carrying the same text.
 */
#include "remote/alati_baze.h"

#include "platform/file_copy.h"
#include "platform/places.h"
#include "platform/process_start.h"
#include "remote/greska.h"
#include "remote/rokovi_alata.h"

namespace {

// The program comes from platform::Where, and the database account of baza goes into the
// environment.
platform::ProgramRun Alat(platform::Place alat, std::vector<std::string> argumenti, const TFBBaza& baza) {
    platform::ProgramRun run;
    run.program = platform::Where(alat);
    run.arguments = std::move(argumenti);
    run.environment = {{"ISC_USER", baza.Korisnik}, {"ISC_PASSWORD", baza.Lozinka}};
    return run;
}

bool Uspeo(const platform::ProgramRun& run, std::chrono::milliseconds rok) { return platform::RunAndWait(run, rok).Succeeded(); }

TRezultat<bool> Neuspeh(const TLogger& logger, const std::string& tekst) {
    logger.Zapisi(tekst, 3, "");
    return Neuspesno(tekst);
}

}  // namespace

TRezultat<bool> KopijaPodBravom(const TFBBaza& baza, const std::string& putanja, const std::string& cilj,
                                std::string& nazivArhive, const std::string& nazivKopije, const TLogger& logger) {
    // The unlock run is built before the lock is tried, so every later path can run it.
    const auto otkljucaj = Alat(platform::Place::Nbackup, {"-UN", putanja}, baza);
    if (!Uspeo(Alat(platform::Place::Nbackup, {"-L", putanja}, baza), Rokovi().nbackup.load())) {
        // The result of this unlock is ignored: the lock failure is the one that gets reported.
        Uspeo(otkljucaj, Rokovi().nbackup.load());
        return Neuspeh(logger, "Neuspeh kod zakljucavanja baze");
    }
    nazivArhive = nazivKopije;
    // TekstGreske holds a copy failure as text, so the unlock still runs before anything is
    // reported.
    const auto kopija = TekstGreske([&] { platform::CopyFileReplacing(putanja, cilj); });
    // A failed unlock is reported ahead of a failed copy.
    if (!Uspeo(otkljucaj, Rokovi().nbackup.load())) return Neuspeh(logger, "Neuspeh kod otkljucavanja baze");
    if (kopija) return Neuspeh(logger, "Neuspeh kod kopiranja baze: " + *kopija);
    return Uspesno();
}

TRezultat<bool> GbakBekap(const TFBBaza& baza, const std::string& cilj, const TLogger& logger) {
    if (!Uspeo(Alat(platform::Place::Gbak, {"-b", baza.DajKonekcioniString(), cilj}, baza), Rokovi().gbak.load())) {
        return Neuspeh(logger, "Neuspeh kod bekapovanja baze");
    }
    return Uspesno();
}
