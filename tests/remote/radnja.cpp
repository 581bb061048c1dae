/*
 * Sets up and tears down a temporary shop installation and gives tests ways to read back what the
 * code under test produced. The constructor creates a unique folder below the FTP root, points the
 * environment at folders under one temporary root, writes the base folder's files and settings,
 * and only then makes the base folder current and passes it as the program argument. The
 * destructor drops the log worker, clears the program arguments and removes the FTP folder. Konfig
 * renders the settings with edits, the log readers parse today's log file, and the free functions
 * unpack an upload, restore and query its backup, list update jobs and poll for files.
 */
#include "radnja.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <thread>

#include "platform/date_time.h"
#include "platform/places.h"
#include "platform/process_start.h"
#include "services/log_worker.h"
#include "support/services.h"

namespace remote_test {
namespace {

// mkdtemp replaces the trailing XXXXXX with unique characters and creates the folder, so two
// installations never share one. Only the last component is returned because the settings name the
// folder relative to the server's root.
std::string NoviFtpKoren() {
    std::string sablon = test_support::Services().ftpRoot + "/kolvira-test-XXXXXX";
    if (::mkdtemp(sablon.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return std::filesystem::path(sablon).filename().string();
}

}  // namespace

// Members are initialised in declaration order, with koren_ first, so koren_.File is usable for
// every EnvSetting. The config fallback points below nema/, which this constructor does not
// create.
Radnja::Radnja()
    : ftpKoren_(NoviFtpKoren()),
      temp_("KOLVIRA_TEMP", koren_.File("tmp")),
      stanje_("KOLVIRA_STATE", koren_.File("stanje")),
      dbx_("KOLVIRA_DBX_FOLDER", koren_.File("dbx")),
      logovi_("KOLVIRA_LOG_FOLDER", koren_.File("log")),
      rezervni_("KOLVIRA_CONFIG_FALLBACK", koren_.File("nema/confQV.json")),
      biblioteka_("KOLVIRA_IBESCRIPT", KOLVIRA_IBESCRIPT_LIBRARY),
      racunar_("COMPUTERNAME", "TEST-PC") {
    const auto& servisi = test_support::Services();
    // The folder of the work folders is created up front, since the writes below only place files.
    std::filesystem::create_directories(Privremeni());
    // The section name baza2006 is what the FB section's dbKonekcija refers to in Konfig. The
    // database path is the fixture database's, reached on the loopback server's port.
    koren_.Write("dbx/dbxconnections.ini", "[baza2006]\nDriverName=Firebird\nDatabase=localhost/" + servisi.fbPort + ":" +
                                               lokalna.Path() + "\nUser_Name=" + servisi.fbUser +
                                               "\nPassword=" + servisi.fbPassword + "\n");
    Pisi("Pelorin", "pos");
    Pisi("podesavanje/settings.ini", "[Generalno]\nGUID={5C7A1A7E-0000-4000-8000-000000000001}\n");
    Pisi("log/pelorin.log", "prodaja\n");
    Pisi("app.log", "aplikacija\n");
    PisiKonfig();
    // The current folder and program argument change only after every base file and the settings
    // are written.
    tekuci_ = std::make_unique<test_support::CurrentFolder>(Bazni());
    platform::SetProgramArguments({"--" + Bazni()});
    TLogWorker::UnistiInstancu();
}

Radnja::~Radnja() {
    TLogWorker::UnistiInstancu();
    platform::SetProgramArguments({});
    std::error_code ignorisano;
    // The error_code overload keeps a missing folder or a failed removal from throwing out of the
    // destructor.
    std::filesystem::remove_all(FtpNaDisku(), ignorisano);
}

std::string Radnja::Radni() const { return platform::WorkFolder(); }

void Radnja::Pisi(const std::string& relativno, const std::string& sadrzaj) const { koren_.Write("bazni/" + relativno, sadrzaj); }

std::string Radnja::FtpNaDisku() const { return test_support::Services().ftpRoot + "/" + ftpKoren_; }

// Edits apply in order to the default sections. "sekcija.kljuc" drops that key and, for a
// non-empty value, appends it at the end of its section; a path without a dot removes the whole
// section; an unknown section is first appended empty. E.g. {"udaljeno.port", ""} removes port,
// {"zec", ""} removes zec, and {"novo.k", "v"} adds "novo": {"k": "v"}.
std::string Radnja::Konfig(const std::vector<std::pair<std::string, std::string>>& izmene) const {
    const auto& servisi = test_support::Services();
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> sekcije = {
        {"udaljeno",
         {{"FTPserver", servisi.ftpHost}, {"FTPRoot", ftpKoren_}, {"port", servisi.ftpPort},
          {"username", servisi.ftpUser}, {"password", servisi.ftpPassword}}},
        {"FB", {{"dbKonekcija", "baza2006"}}},
        {"zec", {{"server", "127.0.0.1"}, {"port", "5672"}, {"user", "guest"}, {"pass", "Tajna-Zeca-77"}}},
        {"konfiguracija", {{"logNivo", "Debug"}}},
    };
    for (const auto& [putanja, vrednost] : izmene) {
        const auto tacka = putanja.find('.');
        const std::string sekcija = putanja.substr(0, tacka);
        auto nadjena = std::find_if(sekcije.begin(), sekcije.end(), [&](const auto& s) { return s.first == sekcija; });
        if (nadjena == sekcije.end()) nadjena = sekcije.insert(sekcije.end(), {sekcija, {}});
        if (tacka == std::string::npos) {
            sekcije.erase(nadjena);
            continue;
        }
        const std::string kljuc = putanja.substr(tacka + 1);
        auto& kljucevi = nadjena->second;
        std::erase_if(kljucevi, [&](const auto& k) { return k.first == kljuc; });
        if (!vrednost.empty()) kljucevi.emplace_back(kljuc, vrednost);
    }
    // The JSON is built by hand: one section per line, and every value is written as a quoted
    // string without escaping, ports included.
    std::string json = "{";
    for (const auto& [sekcija, kljucevi] : sekcije) {
        json += (json.size() > 1 ? ",\n" : "\n") + std::string("  \"") + sekcija + "\": {";
        for (std::size_t i = 0; i < kljucevi.size(); ++i) {
            json += (i ? ", " : "") + std::string("\"") + kljucevi[i].first + "\": \"" + kljucevi[i].second + "\"";
        }
        json += "}";
    }
    return json + "\n}\n";
}

void Radnja::PisiKonfig(const std::vector<std::pair<std::string, std::string>>& izmene) const {
    Pisi("confQV.json", Konfig(izmene));
}

std::vector<std::string> Radnja::LogLinije() const {
    std::vector<std::string> linije;
    std::istringstream tekst(Log());
    for (std::string linija; std::getline(tekst, linija);) linije.push_back(linija);
    return linije;
}

std::string Radnja::Log() const {
    // The log file is named after today's date, e.g. "log 05-03-2025.log", inside the log folder
    // set for KOLVIRA_LOG_FOLDER.
    const std::string danas = platform::FormatDateTime("dd-mm-yyyy", platform::DateTime::Now());
    return test_support::ReadFile(koren_.File("log/log " + danas + ".log"));
}

bool Radnja::ImaLiniju(const std::string& tekst) const {
    for (const std::string& linija : LogLinije()) {
        // Compares only the tail, so whatever prefix a line carries is ignored; a line shorter
        // than the text never matches.
        if (linija.size() >= tekst.size() && linija.compare(linija.size() - tekst.size(), tekst.size(), tekst) == 0) return true;
    }
    return false;
}

void Raspakuj(const Radnja& radnja, const std::string& udaljeno, const std::string& folder) {
    // The part after the last backslash is the archive's name, which is looked up under the shop's
    // FTP folder in 101883562/. With no backslash, rfind gives npos, npos + 1 is 0, and the whole
    // string is used.
    const std::string arhiva = radnja.FtpNaDisku() + "/101883562/" + udaljeno.substr(udaljeno.rfind('\\') + 1);
    EXPECT_TRUE(platform::RunAndWait({"7za", {"x", "-y", "-o" + folder, arhiva}, "", {}, ""}, std::chrono::seconds(60)).Succeeded());
}

std::vector<std::string> VratiBekap(const Radnja& radnja, const std::string& udaljeno, const std::string& upit) {
    test_support::TempFolder raspakovano;
    Raspakuj(radnja, udaljeno, raspakovano.Path());
    std::vector<std::string> bekapi;
    for (const auto& stavka : std::filesystem::directory_iterator(raspakovano.Path())) bekapi.push_back(stavka.path().filename());
    EXPECT_EQ(bekapi.size(), 1U);
    // Returning early keeps bekapi[0] from being read when the count expectation has already
    // failed.
    if (bekapi.size() != 1) return {};
    EXPECT_EQ(bekapi[0].rfind("Baza--", 0), 0U);
    EXPECT_TRUE(bekapi[0].ends_with(".fbk"));

    const auto& servisi = test_support::Services();
    const std::vector<std::pair<std::string, std::string>> nalog = {{"ISC_USER", servisi.fbUser}, {"ISC_PASSWORD", servisi.fbPassword}};
    const std::string bekap = radnja.lokalna.Folder() + "/iz-arhive.fbk";
    // gbak -c creates a new database, iz-arhive.fdb, from the copied backup, reached through the
    // server's host and port, so the shop's own database is left untouched.
    const std::string vracena = servisi.fbHost + "/" + servisi.fbPort + ":" + radnja.lokalna.Folder() + "/iz-arhive.fdb";
    std::filesystem::copy_file(raspakovano.File(bekapi[0]), bekap);
    EXPECT_TRUE(platform::RunAndWait({"gbak", {"-c", bekap, vracena}, "", nalog, ""}, std::chrono::seconds(60)).Succeeded());
    // "set heading off" makes isql print only the values, which the loop below trims of spaces,
    // tabs and carriage returns, skipping blank lines.
    test_support::WriteFile(radnja.Privremeni() + "/upit.sql", "set heading off; " + upit + "\n");
    EXPECT_TRUE(platform::RunAndWait({"isql-fb", {"-q", "-i", radnja.Privremeni() + "/upit.sql", vracena}, "", nalog,
                                      radnja.Privremeni() + "/upit.txt"},
                                     std::chrono::seconds(60))
                    .Succeeded());
    std::vector<std::string> redovi;
    std::istringstream izlaz(test_support::ReadFile(radnja.Privremeni() + "/upit.txt"));
    for (std::string linija; std::getline(izlaz, linija);) {
        const auto pocetak = linija.find_first_not_of(" \t\r");
        if (pocetak != std::string::npos) redovi.push_back(linija.substr(pocetak, linija.find_last_not_of(" \t\r") - pocetak + 1));
    }
    return redovi;
}

std::vector<std::string> PosloviUpdejta(bool zakazani) {
    std::vector<std::string> poslovi;
    std::error_code greska;
    // Iterating with an error_code yields an empty list, rather than an exception, when the update
    // folder is missing; sorting gives a stable order.
    for (std::filesystem::directory_iterator stavka(platform::UpdateFolder(), greska), kraj; !greska && stavka != kraj;
         stavka.increment(greska)) {
        if (zakazani && !std::filesystem::exists(stavka->path() / "zakazan")) continue;
        poslovi.push_back(stavka->path().string());
    }
    std::sort(poslovi.begin(), poslovi.end());
    return poslovi;
}

// Polls every 20 ms against a steady clock, so changes to the wall clock cannot stretch or cut the
// wait.
std::string SacekajFajl(const std::string& putanja, int sekundi) {
    const auto rok = std::chrono::steady_clock::now() + std::chrono::seconds(sekundi);
    while (std::chrono::steady_clock::now() < rok) {
        std::error_code greska;
        if (std::filesystem::exists(putanja, greska)) return test_support::ReadFile(putanja);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return "";
}

}  // namespace remote_test
