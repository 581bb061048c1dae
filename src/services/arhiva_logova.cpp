/*
 * Collects the older daily log files of a folder and hands them to 7-Zip in one run that adds them
 * to stariLogovi.7z. The files are deleted only after that run succeeds. A failure to start the
 * program is written to archLog.txt, the same file that receives the program's output. Every error
 * and exception is swallowed.
 */
#include "services/arhiva_logova.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/places.h"
#include "platform/process_start.h"

namespace fs = std::filesystem;

namespace {

// Compares the end of tekst with kraj, optionally folding only the ASCII letters A-Z, so "X.LOG"
// ends with ".log" when bezObziraNaVelicinu is true.
bool ZavrsavaSe(const std::string& tekst, const std::string& kraj, bool bezObziraNaVelicinu) {
    if (tekst.size() < kraj.size()) return false;
    for (std::size_t i = 0; i < kraj.size(); ++i) {
        char a = tekst[tekst.size() - kraj.size() + i];
        char b = kraj[i];
        if (bezObziraNaVelicinu) {
            if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
            if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        }
        if (a != b) return false;
    }
    return true;
}

std::vector<std::string> StariLogovi(const std::string& logFolder, const std::string& danas) {
    std::vector<std::string> imena;
    std::error_code greska;
    // A failed open or a failed step ends the loop with the names gathered so far, instead of
    // throwing.
    for (fs::directory_iterator it(logFolder, greska), kraj; !greska && it != kraj; it.increment(greska)) {
        // A symbolic link is not one of our logs: it is neither archived nor deleted.
        std::error_code greskaStatusa;
        if (!fs::is_regular_file(it->symlink_status(greskaStatusa))) continue;
        const std::string ime = it->path().filename().string();
        // ".log" is matched without regard to case, but today's suffix with its leading space is
        // matched exactly, so a today's file ending in ".LOG" is still collected.
        if (ZavrsavaSe(ime, ".log", true) && !ZavrsavaSe(ime, " " + danas + ".log", false)) imena.push_back(ime);
    }
    return imena;
}

void ZabeleziUArhLog(const std::string& putanja, const std::string& tekst) {
    // The file is opened for appending on each call and created with mode 0644 when it is missing;
    // a failed open or write is ignored.
    const int fd = open(putanja.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    (void)!write(fd, tekst.data(), tekst.size());
    close(fd);
}

}  // namespace

PodesavanjaArhive PodrazumevanaArhiva() {
    PodesavanjaArhive podesavanja;
    podesavanja.program = platform::Where(platform::Place::SevenZip);
    return podesavanja;
}

void ArhivirajStareLogove(const std::string& logFolder, const std::string& danas,
                          const PodesavanjaArhive& podesavanja) {
    try {
        const std::vector<std::string> imena = StariLogovi(logFolder, danas);
        if (imena.empty()) return;

        platform::ProgramRun poziv;
        poziv.program = podesavanja.program;
        // "--" keeps a name that begins with "-" or "@" from being read as a switch.
        poziv.arguments = {"a", "-y", "--", "stariLogovi.7z"};
        poziv.arguments.insert(poziv.arguments.end(), imena.begin(), imena.end());
        poziv.folder = logFolder;
        poziv.outputFile = logFolder + "/archLog.txt";

        const platform::RunResult ishod = platform::RunAndWait(poziv, podesavanja.cekanje);
        if (ishod.outcome == platform::RunResult::Outcome::NotStarted) {
            ZabeleziUArhLog(poziv.outputFile, "Cannot start " + poziv.program + ": " +
                                                  std::generic_category().message(ishod.error) + "\n");
            return;
        }
        // Any outcome other than success leaves every file in place.
        if (!ishod.Succeeded()) return;
        for (const auto& ime : imena) {
            std::error_code greska;
            // A file that cannot be removed is left where it is, without an error.
            fs::remove(fs::path(logFolder) / ime, greska);
        }
    } catch (...) {
        // Archiving is best effort: the files stay and the next new day tries again.
    }
}
