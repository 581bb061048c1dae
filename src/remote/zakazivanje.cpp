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

#include "platform/exception.h"
#include "platform/places.h"
#include "platform/process_list.h"
#include "platform/process_start.h"
#include "platform/text.h"
#include "remote/celi_fajl.h"
#include "remote/greska.h"

namespace {

constexpr std::chrono::milliseconds kRokAlata{10000};
const char* const kNaziv = "PelorinUpdate";
const char* const kGreska = "Greska pri zakazivanju updejta: ";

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

TRezultat<bool> PrekoSystemd(const platform::DateTime& vreme, const PokretanjeUpdejta& pokretanje, const TLogger& logger) {
    const std::string folder = FolderJedinica();
    const std::string servis = folder + "/" + kNaziv + ".service";
    const std::string tajmer = folder + "/" + kNaziv + ".timer";
    std::filesystem::create_directories(folder);
    PisiFajl(servis, ServisnaJedinica(pokretanje));
    PisiFajl(tajmer, TajmerJedinica(vreme));
    Koraci koraci(logger);
    const std::string jedinica = std::string(kNaziv) + ".timer";
    if (koraci.Pokreni(Systemctl({"daemon-reload"})) && koraci.Pokreni(Systemctl({"enable", jedinica})) &&
        koraci.Pokreni(Systemctl({"restart", jedinica}))) {
        return Uspesno();
    }
    // A timer that could not be set up in full is taken down again.
    platform::RunAndWait(Systemctl({"disable", "--now", jedinica}), kRokAlata);
    std::error_code ignorisano;
    std::filesystem::remove(tajmer, ignorisano);
    std::filesystem::remove(servis, ignorisano);
    platform::RunAndWait(Systemctl({"daemon-reload"}), kRokAlata);
    return koraci.Neuspeh();
}

TRezultat<bool> PrekoAt(const std::string& at, const platform::DateTime& vreme, const PokretanjeUpdejta& pokretanje,
                        const std::string& stanje, const TLogger& logger) {
    const std::string skripta = stanje + "/" + kNaziv + ".sh";
    const std::string posao = stanje + "/at-posao";
    const std::string izlaz = stanje + "/at-izlaz.txt";
    std::error_code ignorisano;
    std::filesystem::remove(izlaz, ignorisano);
    PisiFajl(skripta, SkriptaZaAt(pokretanje));
    Koraci koraci(logger);
    if (!koraci.Pokreni({at, {"-f", skripta, "-t", platform::FormatDateTime("yyyymmddhhnn.ss", vreme)}, "", {}, izlaz})) {
        return koraci.Neuspeh();
    }
    // The job of an earlier schedule is replaced once the new one is queued (`at` took a
    // copy of the script): a schedule that fails leaves it.
    const std::string stari = ProcitajFajl(posao);
    if (!stari.empty()) platform::RunAndWait({"atrm", {stari}, "", {}, ""}, kRokAlata);
    std::filesystem::remove(posao, ignorisano);
    std::smatch broj;
    const std::string ispis = ProcitajFajl(izlaz);
    if (std::regex_search(ispis, broj, std::regex("job ([0-9]+)"))) PisiFajl(posao, broj[1].str());
    return Uspesno();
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

std::string ServisnaJedinica(const PokretanjeUpdejta& pokretanje) {
    BezKontrolnihZnakova(pokretanje.folder);
    std::string folder;
    for (const char znak : pokretanje.folder) folder += znak == '%' ? std::string("%%") : std::string(1, znak);
    std::string komanda = ArgumentJedinice(pokretanje.program);
    for (const std::string& argument : pokretanje.argumenti) komanda += " " + ArgumentJedinice(argument);
    // KillMode=process: what the update program starts (the restarted shop program)
    // outlives it.
    return "[Unit]\nDescription=Pelorin update\n\n[Service]\nType=simple\nWorkingDirectory=" + folder +
           "\nExecStart=" + komanda + "\nKillMode=process\n";
}

std::string TajmerJedinica(const platform::DateTime& vreme) {
    const std::string kada = platform::FormatDateTime("yyyy-mm-dd hh:nn:ss", vreme);
    return "[Unit]\nDescription=Pelorin update at " + kada + "\n\n[Timer]\nOnCalendar=" + kada +
           "\nAccuracySec=1s\nUnit=PelorinUpdate.service\n\n[Install]\nWantedBy=timers.target\n";
}

std::string SkriptaZaAt(const PokretanjeUpdejta& pokretanje) {
    std::string komanda = "exec " + UJednostrukimNavodnicima(pokretanje.program);
    for (const std::string& argument : pokretanje.argumenti) komanda += " " + UJednostrukimNavodnicima(argument);
    return "#!/bin/sh\n# PelorinUpdate\ncd -- " + UJednostrukimNavodnicima(pokretanje.folder) + " || exit 1\n" + komanda + "\n";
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

TRezultat<bool> ZakaziUpdate(const platform::DateTime& vreme, const PokretanjeUpdejta& pokretanje,
                             const std::string& stanje, const TLogger& logger) {
    // A timer whose time has passed never fires (and `at` would start it at once), so a
    // time that passed while the copy was made is a failure.
    if (vreme <= platform::DateTime::Now()) {
        const std::string neuspeh = kGreska + VremeJeProslo(platform::FormatDateTime("dd/mm/yyyy hh:nn:ss", vreme));
        logger.Zapisi(neuspeh, 3, "");
        return Neuspesno(neuspeh);
    }
    const PlanerUpdejta planer = IzaberiPlaner();
    switch (planer.vrsta) {
        case PlanerUpdejta::Vrsta::Systemd:
            logger.Zapisi("Update se zakazuje korisnickim systemd tajmerom PelorinUpdate.", 2, "");
            return PrekoSystemd(vreme, pokretanje, logger);
        case PlanerUpdejta::Vrsta::At:
            logger.Zapisi("Update se zakazuje programom at (nema korisnickog systemd-a).", 2, "");
            return PrekoAt(planer.at, vreme, pokretanje, stanje, logger);
        case PlanerUpdejta::Vrsta::Nijedan:
            break;
    }
    logger.Zapisi(planer.neuspeh, 3, "");
    return Neuspesno(planer.neuspeh);
}
