// A fake of the update program, written from its contract with this system: it is
// started with "--" and the base folder, in a copy of itself whose podesavanje/
// settings.ini holds the update instructions in section "Generalno". It does nothing
// to the installation: it records what it was given, for the test to read, in the
// file that KOLVIRA_FAKE_UPDATE_RECORD names (written whole, then renamed into place):
//   argument<N>=<the Nth argument>      folder=<working folder>
//   grupa=<process group>  sesija=<session>
//   <key>=<value> for each instruction key, as read from the settings file
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ini_file.h"

int main(int argc, char** argv) {
    const char* zapis = std::getenv("KOLVIRA_FAKE_UPDATE_RECORD");
    if (zapis == nullptr || *zapis == '\0') return 2;
    std::string tekst;
    for (int i = 1; i < argc; ++i) tekst += "argument" + std::to_string(i) + "=" + argv[i] + "\n";
    tekst += "folder=" + std::filesystem::current_path().string() + "\n";
    tekst += "grupa=" + std::to_string(getpgid(0)) + "\nsesija=" + std::to_string(getsid(0)) + "\n";
    const platform::IniFile podesavanja("podesavanje/settings.ini");
    for (const char* kljuc : {"BackupBaze", "BackupApp", "RestartApp", "KopiranjeFajlova", "UpdateBaze", "Fajl", "UpdateStatus"}) {
        tekst += std::string(kljuc) + "=" + podesavanja.ReadString("Generalno", kljuc, "") + "\n";
    }
    const std::string privremeni = std::string(zapis) + ".novi";
    std::ofstream(privremeni, std::ios::binary) << tekst;
    return std::rename(privremeni.c_str(), zapis) == 0 ? 0 : 1;
}
