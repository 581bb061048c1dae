/*
 * Builds and tears down a temporary shop installation for the data-module tests and reads back
 * what the program writes there. The constructor makes three fixture databases and a temporary
 * root, moves the process's current folder into it, and points the environment variables at it. It
 * then writes confQV.json and fills dbxconnections.ini from the sample with the fixture paths and
 * the server account. The other methods rewrite an entry or the marker file, format Database
 * values, and parse today's log into level-and-text lines. The destructor undoes the folder change
 * and the variables, and deletes the root.
 */
#include "datamodules/okolina.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "db/connection.h"
#include "db/statement.h"
#include "platform/date_time.h"
#include "platform/ini_file.h"
#include "services/log_worker.h"
#include "services/procesne_vrednosti.h"
#include "support/fixture_connection.h"
#include "support/services.h"

namespace test_moduli {
namespace {

// Reads the whole file as bytes; a missing file gives an empty string because the stream simply
// yields nothing.
std::string Procitaj(const std::string& putanja) {
    std::ifstream ulaz(putanja, std::ios::binary);
    std::ostringstream sadrzaj;
    sadrzaj << ulaz.rdbuf();
    return sadrzaj.str();
}

void Upisi(const std::string& putanja, const std::string& sadrzaj) {
    std::ofstream(putanja, std::ios::binary) << sadrzaj;
}

// Replaces every occurrence of each placeholder. The search resumes after the inserted value, so a
// value that itself contains the placeholder is not replaced again. For example, with "@X@" mapped
// to "a@X@", the text "@X@" becomes "a@X@" and the loop stops.
std::string Popuni(std::string tekst, const std::map<std::string, std::string>& vrednosti) {
    for (const auto& [mesto, vrednost] : vrednosti)
        for (auto i = tekst.find(mesto); i != std::string::npos; i = tekst.find(mesto, i + vrednost.size()))
            tekst.replace(i, mesto.size(), vrednost);
    return tekst;
}

// "dd.mm.yyyy - hh:nn:ss - Level - text"
LogLinija Rasclani(const std::string& linija) {
    // The level lies between the second and third " - ", and the text is everything after the
    // third. So "d - t - Info - a - b" gives the level "Info" and the text "a - b", and a message
    // containing " - " stays whole.
    const std::string razmak = " - ";
    std::size_t i = linija.find(razmak);
    i = linija.find(razmak, i + razmak.size());
    const std::size_t pocetakNivoa = i + razmak.size();
    const std::size_t krajNivoa = linija.find(razmak, pocetakNivoa);
    return {linija.substr(pocetakNivoa, krajNivoa - pocetakNivoa), linija.substr(krajNivoa + razmak.size())};
}

}  // namespace

Okolina::Okolina()
    : lokalna_(std::make_unique<test_support::FixtureDatabase>(std::vector<std::string>{"baza2006"})),
      sinhro_(std::make_unique<test_support::FixtureDatabase>(std::vector<std::string>{"sinhro"})),
      centralna_(std::make_unique<test_support::FixtureDatabase>(std::vector<std::string>{"bat_2006"})) {
    // mkdtemp replaces the XXXXXX in the array in place, so koren_ takes the name it actually
    // created.
    char sablon[] = "/tmp/kolvira-moduli-XXXXXX";
    if (!mkdtemp(sablon)) throw std::runtime_error("cannot create a temporary folder");
    koren_ = sablon;
    std::filesystem::create_directories(koren_ + "/bin");
    // The previous folder is saved before the change so that the destructor can return to it.
    staraFascikla_ = std::filesystem::current_path().string();
    std::filesystem::current_path(koren_);
    setenv("KOLVIRA_CONFIG_FALLBACK", (koren_ + "/nema/confQV.json").c_str(), 1);
    setenv("KOLVIRA_LOG_FOLDER", (koren_ + "/log").c_str(), 1);
    setenv("KOLVIRA_DBX_FOLDER", koren_.c_str(), 1);
    // The environment and process values are set before the log worker instance is dropped, and no
    // test has logged yet.
    PostaviProcesneVrednosti(koren_ + "/bin/pKolvira", koren_);
    TLogWorker::UnistiInstancu();

    // An empty host writes confQV.json with no "udaljeno" object.
    PostaviServis("", "");
    const auto& servisi = test_support::Services();
    const std::string uzorak = Procitaj(test_support::FixtureSqlFolder() + "/../config/dbxconnections.ini");
    Upisi(koren_ + "/dbxconnections.ini", Popuni(uzorak, {{"@BAZA2006_PATH@", lokalna_->Path()},
                                                          {"@BAT_2006_PATH@", centralna_->Path()},
                                                          {"@SINHRO_PATH@", sinhro_->Path()},
                                                          {"@FB_USER@", servisi.fbUser},
                                                          {"@FB_PASSWORD@", servisi.fbPassword}}));
}

Okolina::~Okolina() {
    // The error_code overloads keep a failed restore or removal from throwing out of the
    // destructor. The folder is restored before the removal because the current folder lies inside
    // the root.
    TLogWorker::UnistiInstancu();
    unsetenv("KOLVIRA_DBX_FOLDER");
    unsetenv("KOLVIRA_LOG_FOLDER");
    unsetenv("KOLVIRA_CONFIG_FALLBACK");
    std::error_code greska;
    std::filesystem::current_path(staraFascikla_, greska);
    std::filesystem::remove_all(koren_, greska);
}

void Okolina::PostaviDbx(const std::string& naziv, const std::string& database) const {
    // Writes the Database key of the section named naziv, leaving the section's other keys as they
    // are.
    platform::IniFile(koren_ + "/dbxconnections.ini").WriteString(naziv, "Database", database);
}

std::string Okolina::Nedostupna(const test_support::FixtureDatabase& baza) { return "127.0.0.1/3059:" + baza.Path(); }

std::string Okolina::Dostupna(const test_support::FixtureDatabase& baza) { return "localhost/3050:" + baza.Path(); }

void Okolina::PostaviServis(const std::string& host, const std::string& port) const {
    // With host "h" and port "1", this inserts ` "udaljeno": {"sinhroApi": "h", "sinhroApiPort":
    // "1"},` between the FB and konfiguracija objects.
    const std::string udaljeno =
        host.empty() ? "" : R"( "udaljeno": {"sinhroApi": ")" + host + R"(", "sinhroApiPort": ")" + port + R"("},)";
    Upisi(koren_ + "/confQV.json", R"({"FB": {"dbKonekcija": "baza2006", "dbKonekcijaUdaljena": "sinhro"},)" +
                                       udaljeno + R"( "konfiguracija": {"logNivo": "Debug"}})");
}

void Okolina::DebugMarker(bool postoji) const {
    const std::string marker = koren_ + "/debug.txt";
    if (postoji) {
        Upisi(marker, "");
    } else {
        // Removing a marker that is absent returns false and does not throw.
        std::filesystem::remove(marker);
    }
}

std::vector<LogLinija> Okolina::Log() const { return LogOd(0); }

std::vector<LogLinija> Okolina::LogOd(std::size_t oznaka) const {
    const std::string fajl =
        koren_ + "/log/pKolvira " + platform::FormatDateTime("dd-mm-yyyy", platform::DateTime::Now()) + ".log";
    std::istringstream ulaz(Procitaj(fajl));
    // A message of several lines (the server's texts) continues on lines without a date.
    const std::regex pocetak(R"(^\d\d\.\d\d\.\d{4} - )");
    std::vector<LogLinija> linije;
    // A line without a leading date is appended, after a newline, to the previous entry. Only the
    // very first line starts an entry regardless of its form.
    for (std::string linija; std::getline(ulaz, linija);) {
        if (std::regex_search(linija, pocetak) || linije.empty()) {
            linije.push_back(Rasclani(linija));
        } else {
            linije.back().tekst += "\n" + linija;
        }
    }
    // The mark is clamped to the number of entries, so a mark past the end gives an empty result
    // instead of an invalid erase.
    linije.erase(linije.begin(), linije.begin() + static_cast<std::ptrdiff_t>(std::min(oznaka, linije.size())));
    return linije;
}

std::unique_ptr<db::Connection> Okolina::NovaKonekcija(const test_support::FixtureDatabase& baza) {
    return std::make_unique<db::Connection>(test_support::ConnectionParamsFor(baza));
}

// Deleting the row from MON$ATTACHMENTS ends that attachment on the Firebird server. The helper
// connection is released when the function returns.
void Okolina::PrekiniAttachment(const test_support::FixtureDatabase& baza, std::int64_t id) {
    const auto administrator = NovaKonekcija(baza);
    db::Statement brisanje(*administrator, "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :ID");
    brisanje.ParamByName("ID").SetAsInt64(id);
    brisanje.Execute();
}

std::string Okolina::Vrednost(const test_support::FixtureDatabase& baza, const std::string& upit) {
    const auto kolona = baza.QueryColumn(upit);
    // When the query returns no rows, the result is an empty string.
    return kolona.empty() ? std::string() : kolona.front();
}

std::vector<std::string> Tekstovi(const std::vector<LogLinija>& linije) {
    std::vector<std::string> tekstovi;
    for (const auto& linija : linije) tekstovi.push_back(linija.tekst);
    return tekstovi;
}

}  // namespace test_moduli
