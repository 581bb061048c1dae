/*
 * Reads the built='...' value from a script's text, then uses that file when it is executable and
 * otherwise searches the PATH, or the shell's default folders, for kolvira-restart.
 */
#include "services/program_za_restart.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "platform/process_start.h"

namespace {

// The shell's own folders where it finds no PATH.
constexpr std::string_view kPutLjuske = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";

}  // namespace

std::optional<ProgramZaRestart> ProgramSkripte(const std::string& tekst, const std::string& folder) {
    // The leading newline means a built= on the script's first line is never found.
    constexpr std::string_view kOznaka = "\nbuilt='";
    const std::size_t oznaka = tekst.find(kOznaka);
    if (oznaka == std::string::npos) return std::nullopt;
    const std::size_t pocetak = oznaka + kOznaka.size();
    const std::size_t kraj = tekst.find("'\n", pocetak);
    if (kraj == std::string::npos) return std::nullopt;
    ProgramZaRestart program;
    program.ugradjen = tekst.substr(pocetak, kraj - pocetak);
    // The value ends at the first "'\n", so a quote followed by something else could stay inside
    // it; any quote or newline means no program.
    if (program.ugradjen.find_first_of("'\n") != std::string::npos) return std::nullopt;
    const char* put = std::getenv("PATH");
    program.program = ::access(program.ugradjen.c_str(), X_OK) == 0
                          ? program.ugradjen
                          : platform::FindProgramOn("kolvira-restart", put != nullptr ? put : kPutLjuske, folder);
    return program;
}
