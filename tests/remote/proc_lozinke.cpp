#include "proc_lozinke.h"

#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "platform/proc_file.h"
#include "support/temp_folder.h"

namespace remote_test {
namespace {

// Every process's parent, in one pass over /proc: the field after the parenthesised
// name of its stat.
std::map<pid_t, pid_t> Roditelji() {
    std::map<pid_t, pid_t> roditelji;
    std::error_code greska;
    for (std::filesystem::directory_iterator stavka("/proc", greska), kraj; !greska && stavka != kraj; stavka.increment(greska)) {
        const std::string ime = stavka->path().filename().string();
        if (ime.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = platform::ReadProcFile(stavka->path() / "stat");
        const auto zagrada = stat.rfind(')');
        if (zagrada == std::string::npos) continue;
        std::istringstream ostatak(stat.substr(zagrada + 2));
        char stanje = 0;
        pid_t roditelj = 0;
        ostatak >> stanje >> roditelj;
        roditelji[std::stoi(ime)] = roditelj;
    }
    return roditelji;
}

// Only this test's own processes count: others on the machine run their own tests. One
// read per process keeps a pass short, so that a tool that runs for a moment is seen.
std::vector<pid_t> Potomci() {
    const std::map<pid_t, pid_t> roditelji = Roditelji();
    std::vector<pid_t> potomci;
    for (const auto& [pid, roditelj] : roditelji) {
        pid_t predak = roditelj;
        for (int dubina = 0; dubina < 32 && predak > 1; ++dubina) {
            if (predak == ::getpid()) {
                potomci.push_back(pid);
                break;
            }
            const auto dalje = roditelji.find(predak);
            if (dalje == roditelji.end()) break;
            predak = dalje->second;
        }
    }
    return potomci;
}

}  // namespace

PosmatracKomandi::PosmatracKomandi(std::string tajna) : tajna_(std::move(tajna)) {
    nit_ = std::thread([this] {
        while (radi_) {
            for (const pid_t pid : Potomci()) {
                const std::string komanda = platform::ReadProcFile("/proc/" + std::to_string(pid) + "/cmdline");
                if (komanda.empty()) continue;
                ++pregledano_;
                if (komanda.find(tajna_) != std::string::npos) nadjeno_.push_back(komanda);
            }
        }
    });
}

PosmatracKomandi::~PosmatracKomandi() {
    if (nit_.joinable()) Zaustavi();
}

std::vector<std::string> PosmatracKomandi::Zaustavi() {
    radi_ = false;
    nit_.join();
    return nadjeno_;
}

std::string LazniAlat(const std::string& folder, const std::string& ime, const std::string& telo) {
    const std::string putanja = folder + "/" + ime;
    test_support::WriteFile(putanja, "#!/bin/sh\necho \"$* lozinka:${ISC_PASSWORD:+da}\" >> '" + putanja + ".pozivi'\n" + telo + "\n");
    std::filesystem::permissions(putanja, std::filesystem::perms::owner_all);
    return putanja;
}

}  // namespace remote_test
