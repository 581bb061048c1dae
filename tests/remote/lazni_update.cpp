/*
 * Coordinates with the fake update program through files named in two environment variables. The
 * program writes a key=value start record and is held until the sign file exists. Pusti writes
 * that sign, then waits both for the ".kraj" record and for the process to leave its folder. Srusi
 * kills the process instead, and the destructor releases and waits the same way. Iznova removes
 * the records and the sign, so the next program is held again.
 */
#include "lazni_update.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "radnja.h"
#include "support/temp_folder.h"

namespace remote_test {
namespace {

// Splits each line at its first '='. Lines without '=' are skipped, and a repeated key keeps its
// last value. For example, "pid=42\nx\n" gives {pid: 42}.
ZapisUpdejta Procitaj(const std::string& tekst) {
    ZapisUpdejta vrednosti;
    std::istringstream linije(tekst);
    for (std::string linija; std::getline(linije, linija);) {
        const auto jednako = linija.find('=');
        if (jednako != std::string::npos) vrednosti[linija.substr(0, jednako)] = linija.substr(jednako + 1);
    }
    return vrednosti;
}

// Whether the process still works in a folder: a process that ended (a zombie as well)
// has no working folder to read.
bool RadiU(const std::string& pid) {
    // readlink returns a positive length only while /proc/<pid>/cwd still points at a folder.
    char cilj[4096];
    return ::readlink(("/proc/" + pid + "/cwd").c_str(), cilj, sizeof cilj) > 0;
}

void SacekajKraj(const std::string& pid) {
    // Polls every 20 ms for at most 120 s. An empty pid returns at once, and reaching the bound
    // ends the wait without any error.
    const auto rok = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!pid.empty() && RadiU(pid) && std::chrono::steady_clock::now() < rok) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

LazniUpdate::LazniUpdate(const std::string& folder)
    : zapis(folder + "/zapis.txt"),
      znak_(folder + "/pusti-update"),
      zapisEnv_("KOLVIRA_FAKE_UPDATE_RECORD", zapis),
      znakEnv_("KOLVIRA_FAKE_UPDATE_HOLD", znak_) {}

LazniUpdate::~LazniUpdate() {
    // The sign is written first, so that a program still held can end before the wait for its pid.
    // The error_code overload keeps exists from throwing inside a destructor.
    test_support::WriteFile(znak_, "");
    std::error_code greska;
    if (std::filesystem::exists(zapis, greska)) SacekajKraj(Procitaj(test_support::ReadFile(zapis))["pid"]);
}

ZapisUpdejta LazniUpdate::Pokrenut(int sekundi) const { return Procitaj(SacekajFajl(zapis, sekundi)); }

int LazniUpdate::Pokretanja() const {
    std::error_code greska;
    if (!std::filesystem::exists(zapis + ".pokretanja", greska)) return 0;
    // One line in the ".pokretanja" file per start. If the file is absent, the count is zero.
    return static_cast<int>(test_support::ReadLines(zapis + ".pokretanja").size());
}

ZapisUpdejta LazniUpdate::Pusti() const {
    // The pid is read before the release, because the process may be gone by the time the end
    // record appears.
    const std::string pid = Procitaj(test_support::ReadFile(zapis))["pid"];
    test_support::WriteFile(znak_, "");
    ZapisUpdejta kraj = Procitaj(SacekajFajl(zapis + ".kraj", 120));
    SacekajKraj(pid);
    return kraj;
}

void LazniUpdate::Srusi() const {
    const std::string pid = Procitaj(test_support::ReadFile(zapis))["pid"];
    if (pid.empty()) return;
    ::kill(std::stoi(pid), SIGKILL);
    SacekajKraj(pid);
}

void LazniUpdate::Iznova() const {
    // Removing a file that is not there does nothing, so Iznova also works before anything has
    // started.
    for (const char* nastavak : {"", ".kraj", ".pokretanja"}) std::filesystem::remove(zapis + nastavak);
    std::filesystem::remove(znak_);
}

}  // namespace remote_test
