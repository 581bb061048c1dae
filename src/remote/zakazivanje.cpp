#include "remote/zakazivanje.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <utility>

#include "platform/exception.h"
#include "platform/places.h"
#include "platform/private_folder.h"
#include "platform/process_list.h"
#include "platform/process_start.h"
#include "platform/text.h"
#include "remote/celi_fajl.h"
#include "remote/greska.h"
#include "remote/posao_updejta.h"
#include "remote/update_u_toku.h"

namespace {

constexpr std::chrono::milliseconds kRokAlata{10000};
const char* const kNaziv = "PelorinUpdate";
const char* const kGreska = "Greska pri zakazivanju updejta: ";
const char* const kBrojPosla = "at-posao";  // the `at` job's number, in the schedule's folder
// How late a job may start and still start the update: atd runs the jobs it missed
// (the computer was off at their hour) as soon as it runs again, at an hour no one
// chose; a timer that missed its hour never fires.
constexpr std::chrono::seconds kKasnjenje{600};


void BezKontrolnihZnakova(const std::string& vrednost) {
    if (platform::HasControlCharacter(vrednost)) {
        throw platform::Exception("Vrednost sa kontrolnim znakom ne moze u zakazani update");
    }
}

std::string UJednostrukimNavodnicima(const std::string& vrednost) {
    std::string tekst = "'";
    for (const char znak : vrednost) tekst += znak == '\'' ? std::string("'\\''") : std::string(1, znak);
    return tekst + "'";
}

// A pattern of find's -lname that names everything below the folder, and only that.
std::string IspodFoldera(const std::string& folder) {
    std::string uzorak;
    for (const char znak : folder) {
        if (znak == '\\' || znak == '*' || znak == '?' || znak == '[') uzorak += '\\';
        uzorak += znak;
    }
    return UJednostrukimNavodnicima(uzorak + "/*");
}

std::string TekstKomande(const platform::ProgramRun& run) {
    std::string tekst = run.program;
    for (const std::string& argument : run.arguments) tekst += " " + argument;
    return tekst;
}

std::string Ishod(const platform::RunResult& ishod) {
    switch (ishod.outcome) {
        case platform::RunResult::Outcome::Exited: return std::to_string(ishod.exitCode);
        case platform::RunResult::Outcome::Signalled: return "signal " + std::to_string(ishod.exitCode);
        case platform::RunResult::Outcome::TimedOut: return "isteklo vreme cekanja";
        case platform::RunResult::Outcome::NotStarted: return std::string("nije pokrenut: ") + std::strerror(ishod.error);
    }
    return {};
}

std::string ProcitajFajl(const std::string& putanja) { return ProcitajAkoPostoji(putanja).value_or(""); }

std::string SkriptaUFolderu(const std::string& posao) { return posao + "/" + kNaziv + ".sh"; }

// One tool run of the scheduling; a failure is logged with the whole command.
class Koraci {
public:
    explicit Koraci(const TLogger& logger) : logger_(logger) {}

    bool Pokreni(platform::ProgramRun run) {
        const platform::RunResult ishod = platform::RunAndWait(run, kRokAlata);
        if (ishod.Succeeded()) return true;
        logger_.Zapisi("Neuspeh kod zakazivanja updejta, komanda:", 3, "");
        logger_.Zapisi(TekstKomande(run), 3, "");
        razlog_ = Ishod(ishod);
        return false;
    }

    TRezultat<bool> Neuspeh() const { return Neuspesno(kGreska + razlog_); }

private:
    const TLogger& logger_;
    std::string razlog_;
};

platform::ProgramRun Systemctl(std::vector<std::string> argumenti) {
    argumenti.insert(argumenti.begin(), "--user");
    return {"systemctl", std::move(argumenti), "", {}, ""};
}

bool KorisnickiSystemdOdgovara() {
    return platform::RunAndWait(Systemctl({"show-environment"}), kRokAlata).Succeeded();
}

std::string ImeKorisnika() {
    const passwd* korisnik = ::getpwuid(::geteuid());
    return korisnik != nullptr && korisnik->pw_name != nullptr ? korisnik->pw_name : std::to_string(::geteuid());
}

bool ImaLingering() {
    std::error_code greska;
    return std::filesystem::exists(platform::Where(platform::Place::LingerFolder) + "/" + ImeKorisnika(), greska);
}

// atd's process-id file names a running atd (of another user as well). A file left by
// an atd that ended may name a process that got its number since.
bool AtdRadi() {
    std::istringstream tekst(ProcitajFajl(platform::Where(platform::Place::AtdPidFile)));
    long pid = 0;
    if (!(tekst >> pid) || pid <= 0) return false;
    const std::vector<pid_t> atd = platform::FindProcesses("atd");
    return std::find(atd.begin(), atd.end(), static_cast<pid_t>(pid)) != atd.end();
}

std::string FolderJedinica() {
    const char* konfig = std::getenv("XDG_CONFIG_HOME");
    const char* dom = std::getenv("HOME");
    const std::string osnova = konfig != nullptr && *konfig != '\0' ? konfig : std::string(dom != nullptr ? dom : "") + "/.config";
    return osnova + "/systemd/user";
}

// The units of one schedule by their name: the mark of its folder after "PelorinUpdate-",
// or the earlier layout's one "PelorinUpdate".
struct Jedinice {
    explicit Jedinice(std::string ime)
        : naziv(std::move(ime)), servis(FolderJedinica() + "/" + naziv + ".service"), tajmer(FolderJedinica() + "/" + naziv + ".timer") {}
    static Jedinice Posla(const std::string& posao) { return Jedinice(std::string(kNaziv) + "-" + OznakaPosla(posao)); }
    std::string naziv;
    std::string servis;
    std::string tajmer;
};

void UgasiTajmer(const Jedinice& jedinice) {
    platform::RunAndWait(Systemctl({"disable", "--now", jedinice.naziv + ".timer"}), kRokAlata);
    std::error_code ignorisano;
    std::filesystem::remove(jedinice.tajmer, ignorisano);
    std::filesystem::remove(jedinice.servis, ignorisano);
    platform::RunAndWait(Systemctl({"daemon-reload"}), kRokAlata);
}

TRezultat<bool> PrekoSystemd(const platform::DateTime& vreme, const std::string& posao, const TLogger& logger) {
    const Jedinice jedinice = Jedinice::Posla(posao);
    std::filesystem::create_directories(FolderJedinica());
    PisiFajl(jedinice.servis, ServisnaJedinica(SkriptaUFolderu(posao), posao));
    PisiFajl(jedinice.tajmer, TajmerJedinica(vreme, jedinice.naziv + ".service"));
    Koraci koraci(logger);
    const std::string tajmer = jedinice.naziv + ".timer";
    if (koraci.Pokreni(Systemctl({"daemon-reload"})) && koraci.Pokreni(Systemctl({"enable", tajmer})) &&
        koraci.Pokreni(Systemctl({"restart", tajmer}))) {
        return Uspesno();
    }
    // A timer that could not be set up in full is taken down again.
    UgasiTajmer(jedinice);
    return koraci.Neuspeh();
}

void UkloniPosaoAt(const std::string& brojFajl) {
    const std::string broj = ProcitajFajl(brojFajl);
    if (!broj.empty()) platform::RunAndWait({"atrm", {broj}, "", {}, ""}, kRokAlata);
}

TRezultat<bool> PrekoAt(const std::string& at, const platform::DateTime& vreme, const std::string& posao, const TLogger& logger) {
    const std::string izlaz = posao + "/at-izlaz.txt";
    Koraci koraci(logger);
    // `at` keeps the folder it is started in and its job enters it first: the schedule's
    // own folder, which stays while the job may still start.
    if (!koraci.Pokreni({at, {"-f", SkriptaUFolderu(posao), "-t", platform::FormatDateTime("yyyymmddhhnn.ss", vreme)}, posao, {}, izlaz})) {
        return koraci.Neuspeh();
    }
    // The number is what a later schedule takes the job off the queue by; a job that is
    // not recorded is taken off at once.
    std::smatch broj;
    const std::string ispis = ProcitajFajl(izlaz);
    if (std::regex_search(ispis, broj, std::regex("job ([0-9]+)"))) {
        try {
            PisiFajl(posao + "/" + kBrojPosla, broj[1].str());
        } catch (...) {
            platform::RunAndWait({"atrm", {broj[1].str()}, "", {}, ""}, kRokAlata);
            throw;
        }
    }
    return Uspesno();
}

void UgasiAkoPostoji(const Jedinice& jedinice) {
    std::error_code greska;
    if (std::filesystem::exists(jedinice.tajmer, greska) || std::filesystem::exists(jedinice.servis, greska)) UgasiTajmer(jedinice);
}

// Takes the schedule's job off its scheduler, whichever that was.
void UkloniIzPlanera(const std::string& posao) {
    UkloniPosaoAt(posao + "/" + kBrojPosla);
    UgasiAkoPostoji(Jedinice::Posla(posao));
}

// Cancelled, unless its job took the token first; one whose token cannot be removed
// keeps its job.
bool Otkazan(const std::string& posao, const TLogger& logger) {
    bool otkazan = false;
    if (const auto greska = TekstGreske([&] { otkazan = OtkaziPosao(posao); })) {
        logger.Zapisi("Raniji zakazani update nije otkazan: " + *greska, 3, "");
    }
    return otkazan;
}

}  // namespace

std::optional<platform::DateTime> ProcitajVremeUpdejta(const std::string& tekst) {
    try {
        return platform::ParseDateTime("dd/mm/yyyy hh:nn:ss", tekst);
    } catch (const platform::ConvertError&) {
        return std::nullopt;
    }
}

std::string NeispravnoVreme(const std::string& tekst) { return "'" + tekst + "' is not a valid date and time"; }

std::string VremeJeProslo(const std::string& tekst) { return "zakazano vreme " + tekst + " je proslo"; }

std::string VremeNePostoji(const std::string& tekst) {
    return "zakazano vreme " + tekst + " ne postoji po lokalnom satu (sat ga preskace)";
}

std::string ArgumentJedinice(const std::string& vrednost) {
    BezKontrolnihZnakova(vrednost);
    std::string tekst = "\"";
    for (const char znak : vrednost) {
        switch (znak) {
            case '\\': tekst += "\\\\"; break;
            case '"': tekst += "\\\""; break;
            case '%': tekst += "%%"; break;
            case '$': tekst += "$$"; break;
            default: tekst += znak;
        }
    }
    return tekst + "\"";
}

std::string ServisnaJedinica(const std::string& skripta, const std::string& posao) {
    BezKontrolnihZnakova(posao);
    std::string folder;
    for (const char znak : posao) folder += znak == '%' ? std::string("%%") : std::string(1, znak);
    // KillMode=process: what the update program starts (the restarted shop program)
    // outlives it.
    return "[Unit]\nDescription=Pelorin update\n\n[Service]\nType=simple\nWorkingDirectory=" + folder +
           "\nExecStart=/bin/sh " + ArgumentJedinice(skripta) + "\nKillMode=process\n";
}

std::string TajmerJedinica(const platform::DateTime& vreme, const std::string& servis) {
    BezKontrolnihZnakova(servis);
    const std::string kada = platform::FormatDateTime("yyyy-mm-dd hh:nn:ss", vreme);
    return "[Unit]\nDescription=Pelorin update at " + kada + "\n\n[Timer]\nOnCalendar=" + kada +
           "\nAccuracySec=1s\nUnit=" + servis + "\n\n[Install]\nWantedBy=timers.target\n";
}

std::string SkriptaPosla(const std::string& posao, const platform::DateTime& vreme, const PokretanjeUpdejta& pokretanje,
                         const std::vector<std::string>& folderiUpdejta, const std::string& brava) {
    std::string komanda = "exec " + UJednostrukimNavodnicima(pokretanje.program);
    for (const std::string& argument : pokretanje.argumenti) komanda += " " + UJednostrukimNavodnicima(argument);
    // A local time that does not exist (the hour a clock skips) is left to the scheduler.
    const std::string kada = UJednostrukimNavodnicima(platform::FormatDateTime("yyyy-mm-dd hh:nn:ss", vreme));
    std::string program;
    for (const std::string& folder : folderiUpdejta) program += (program.empty() ? "-lname " : " -o -lname ") + IspodFoldera(folder);
    return "#!/bin/sh\n# PelorinUpdate\ncd -- " + UJednostrukimNavodnicima(posao) + " || exit 1\n" +
           "kada=$(date -d " + kada + " +%s 2>/dev/null) || kada=0\n" +
           "while sada=$(date +%s) && [ \"$sada\" -lt \"$kada\" ]; do sleep $((kada - sada)); done\n" +
           "u_roku() { [ \"$kada\" -eq 0 ] || [ \"$(date +%s)\" -le $((kada + " + std::to_string(kKasnjenje.count()) + ")) ]; }\n" +
           "drugi_radi() { [ -n \"$(find /proc -mindepth 2 -maxdepth 2 -name exe \\( " + program +
           " \\) -print -quit 2>/dev/null)\" ]; }\n" +
           // The start lock (held by the program from its check to its start of an update
           // program) is taken for the check and kept to the start; a lock that cannot be
           // opened leaves the check alone, as before there was one.
           "brava=1\n{ command exec 9>>" + UJednostrukimNavodnicima(brava) + "; } 2>/dev/null || brava=0\n" +
           "zakljucaj() { [ \"$brava\" -eq 0 ] || if [ \"$kada\" -eq 0 ]; then flock 9; "
           "else w=$((kada + " + std::to_string(kKasnjenje.count()) + " - $(date +%s))); [ \"$w\" -gt 0 ] || w=0; "
           "flock -w \"$w\" 9; fi; }\n" +
           "while u_roku; do\n  zakljucaj && ! drugi_radi && break\n  [ \"$brava\" -eq 0 ] || flock -u 9\n"
           "  sleep 1\ndone\n" +
           "u_roku || { rm -f zakazan; exit 0; }\n" +
           "mv -T -- zakazan pokrenut 2>/dev/null || exit 0\n" +
           "cd -- " + UJednostrukimNavodnicima(pokretanje.folder) + " || exit 1\n" +
           // Let go in the copy's folder, where the next check sees this process.
           "exec 9>&-\n" + komanda + "\n";
}

PlanerUpdejta IzaberiPlaner() {
    const bool lingering = ImaLingering();
    if (lingering && KorisnickiSystemdOdgovara()) return {PlanerUpdejta::Vrsta::Systemd, "", ""};
    const std::string at = platform::FindProgram("at");
    const bool atd = AtdRadi();
    if (!at.empty() && atd) return {PlanerUpdejta::Vrsta::At, at, ""};
    const std::string systemd = lingering ? "korisnicki systemd ne odgovara"
                                          : "korisnik " + ImeKorisnika() + " nema lingering (loginctl enable-linger)";
    const std::string posao = at.empty() ? "nema programa at" : "atd ne radi";
    return {PlanerUpdejta::Vrsta::Nijedan, "", kGreska + std::string("nijedan planer nece pokrenuti update: ") + systemd + ", " + posao};
}

TRezultat<bool> ZakaziUpdate(const platform::DateTime& vreme, const std::string& posao, const PokretanjeUpdejta& pokretanje,
                             const TLogger& logger) {
    // A timer whose time has passed never fires (and `at` would start it at once), so a
    // time that passed while the copy was made is a failure.
    const std::string tekst = platform::FormatDateTime("dd/mm/yyyy hh:nn:ss", vreme);
    const auto neuspeh = [&](const std::string& razlog) {
        logger.Zapisi(kGreska + razlog, 3, "");
        return Neuspesno(kGreska + razlog);
    };
    const auto proslo = [&] { return neuspeh(VremeJeProslo(tekst)); };
    // Nor does a timer set to a time the clock skips: it is refused before any earlier
    // schedule gives way, on either scheduler.
    if (!vreme.ExistsLocally()) return neuspeh(VremeNePostoji(tekst));
    if (vreme <= platform::DateTime::Now()) return proslo();
    const PlanerUpdejta planer = IzaberiPlaner();
    if (planer.vrsta == PlanerUpdejta::Vrsta::Nijedan) {
        logger.Zapisi(planer.neuspeh, 3, "");
        return Neuspesno(planer.neuspeh);
    }
    // As the processes name their programs: by the path without links.
    std::vector<std::string> folderiUpdejta;
    for (const std::string& folder : {std::filesystem::path(posao).parent_path().string(), platform::WorkFolder()}) {
        std::error_code greska;
        const std::filesystem::path stvarni = std::filesystem::weakly_canonical(folder, greska);
        folderiUpdejta.push_back(greska ? folder : stvarni.string());
    }
    const platform::UserLock brava = BravaPokretanjaUpdejta();
    PisiFajl(SkriptaUFolderu(posao), SkriptaPosla(posao, vreme, pokretanje, folderiUpdejta, brava.Path()));
    TRezultat<bool> ishod;
    if (planer.vrsta == PlanerUpdejta::Vrsta::Systemd) {
        logger.Zapisi("Update se zakazuje korisnickim systemd tajmerom PelorinUpdate.", 2, "");
        ishod = PrekoSystemd(vreme, posao, logger);
    } else {
        logger.Zapisi("Update se zakazuje programom at (nema korisnickog systemd-a).", 2, "");
        ishod = PrekoAt(planer.at, vreme, posao, logger);
    }
    if (!ishod->DajUspeh()) return ishod;
    if (const auto greska = TekstGreske([&] { PotvrdiPosao(posao); })) {
        UkloniIzPlanera(posao);
        logger.Zapisi(kGreska + *greska, 3, "");
        return Neuspesno(kGreska + *greska);
    }
    // The time may have come while the job was queued: its job has then either started
    // already, and the request stands, or can be cancelled.
    if (vreme <= platform::DateTime::Now() && Otkazan(posao, logger)) {
        UkloniIzPlanera(posao);
        return proslo();
    }
    return Uspesno();
}

void PocistiZakazivanja(const std::string& koren, const std::string& zadrzi, bool otkazi, const TLogger& logger) {
    std::vector<std::filesystem::path> stavke;
    std::error_code greska;
    for (std::filesystem::directory_iterator stavka(koren, greska), kraj; !greska && stavka != kraj; stavka.increment(greska)) {
        stavke.push_back(stavka->path());
    }
    for (const std::filesystem::path& stavka : stavke) {
        const std::string put = stavka.string();
        if (put == zadrzi) continue;
        if (!JeFolderPosla(stavka.filename().string())) {
            // The one schedule of the earlier layout ("program" with its job beside it).
            if (!otkazi) continue;
            if (stavka.filename() == kBrojPosla) UkloniPosaoAt(put);
            // Its timer as well: a copy kept for a process in it must not start later.
            if (stavka.filename() == "program") UgasiAkoPostoji(Jedinice(kNaziv));
            if (platform::AnyProcessIn(put)) continue;
            platform::RemoveFolder(put);
            std::filesystem::remove(stavka, greska);
            continue;
        }
        const bool otkazan = otkazi && Stanje(put) == StanjePosla::Zakazan && Otkazan(put, logger);
        if (!otkazan && Stanje(put) == StanjePosla::Zakazan) continue;                    // its job may still start
        if (Stanje(put) == StanjePosla::Pokrenut && platform::AnyProcessIn(put)) continue;  // its update program runs
        UkloniIzPlanera(put);
        if (!platform::AnyProcessIn(put)) platform::RemoveFolder(put);
    }
}
