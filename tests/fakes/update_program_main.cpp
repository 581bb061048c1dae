// A fake of the update program, written from its contract with this system: it is
// started with "--" and the base folder, in a copy of itself whose podesavanje/
// settings.ini holds the update instructions in section "Generalno". It does nothing
// to the installation: it records what it was given, for the test to read, in the
// file that KOLVIRA_FAKE_UPDATE_RECORD names (written whole, then renamed into place):
//   argument<N>=<the Nth argument>      folder=<working folder>
//   grupa=<process group>  sesija=<session>  pid=<process id>
//   <key>=<value> for each instruction key, as read from the settings file
// and adds its process id as one line to that name + ".pokretanja" at every start.
//
// An update program runs for a while and needs its copy to the end. With
// KOLVIRA_FAKE_UPDATE_HOLD set, it holds its program file, its settings file and the
// package ("Fajl") open and runs on in its folder until a file of that name exists (at
// most ten minutes); then it records in the record's name + ".kraj", for "program",
// "podesavanja" and "paket", whether the name still gives the file it found at its
// start ("isti"), another file ("drugi") or none ("nema"), or that it found none then
// ("nije bio").
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ini_file.h"

namespace {

bool Upisi(const std::string& putanja, const std::string& tekst) {
    const std::string privremeni = putanja + ".novi";
    std::ofstream(privremeni, std::ios::binary) << tekst;
    return std::rename(privremeni.c_str(), putanja.c_str()) == 0;
}

// A file found at the start, held open to tell later whether its name still gives it.
struct Drzan {
    std::string ime;
    std::string putanja;
    int fd = -1;

    std::string Stanje() const {
        if (fd < 0) return "nije bio";
        struct stat sada {}, tada {};
        if (::stat(putanja.c_str(), &sada) != 0) return "nema";
        ::fstat(fd, &tada);
        return sada.st_dev == tada.st_dev && sada.st_ino == tada.st_ino ? "isti" : "drugi";
    }
};

void Drzi(const std::string& zapis, const char* znak, const std::vector<Drzan>& fajlovi) {
    const auto rok = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    std::error_code greska;
    while (!std::filesystem::exists(znak, greska) && std::chrono::steady_clock::now() < rok) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::string tekst;
    for (const Drzan& fajl : fajlovi) tekst += fajl.ime + "=" + fajl.Stanje() + "\n";
    Upisi(zapis + ".kraj", tekst);
}

}  // namespace

int main(int argc, char** argv) {
    const char* zapis = std::getenv("KOLVIRA_FAKE_UPDATE_RECORD");
    if (zapis == nullptr || *zapis == '\0') return 2;
    std::ofstream(std::string(zapis) + ".pokretanja", std::ios::binary | std::ios::app) << ::getpid() << "\n";
    std::string tekst;
    for (int i = 1; i < argc; ++i) tekst += "argument" + std::to_string(i) + "=" + argv[i] + "\n";
    tekst += "folder=" + std::filesystem::current_path().string() + "\n";
    tekst += "grupa=" + std::to_string(getpgid(0)) + "\nsesija=" + std::to_string(getsid(0)) + "\n";
    tekst += "pid=" + std::to_string(::getpid()) + "\n";
    const platform::IniFile podesavanja("podesavanje/settings.ini");
    for (const char* kljuc : {"BackupBaze", "BackupApp", "RestartApp", "KopiranjeFajlova", "UpdateBaze", "Fajl", "UpdateStatus"}) {
        tekst += std::string(kljuc) + "=" + podesavanja.ReadString("Generalno", kljuc, "") + "\n";
    }
    const std::string paket = podesavanja.ReadString("Generalno", "Fajl", "");
    // The program file, the settings and the package are held before the start is told.
    std::vector<Drzan> drzani = {{"program", argv[0]}, {"podesavanja", "podesavanje/settings.ini"}, {"paket", paket}};
    const char* znak = std::getenv("KOLVIRA_FAKE_UPDATE_HOLD");
    const bool drzi = znak != nullptr && *znak != '\0';
    if (drzi) {
        for (Drzan& fajl : drzani) fajl.fd = ::open(fajl.putanja.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (!Upisi(zapis, tekst)) return 1;
    if (drzi) Drzi(zapis, znak, drzani);
    return 0;
}
