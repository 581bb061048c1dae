#include "services/program_za_restart.h"

#include <unistd.h>

#include <string_view>

#include "platform/process_start.h"

std::optional<ProgramZaRestart> ProgramSkripte(const std::string& tekst) {
    constexpr std::string_view kOznaka = "\nbuilt='";
    const std::size_t oznaka = tekst.find(kOznaka);
    if (oznaka == std::string::npos) return std::nullopt;
    const std::size_t pocetak = oznaka + kOznaka.size();
    const std::size_t kraj = tekst.find("'\n", pocetak);
    if (kraj == std::string::npos) return std::nullopt;
    ProgramZaRestart program;
    program.ugradjen = tekst.substr(pocetak, kraj - pocetak);
    if (program.ugradjen.find_first_of("'\n") != std::string::npos) return std::nullopt;
    program.program = ::access(program.ugradjen.c_str(), X_OK) == 0 ? program.ugradjen
                                                                     : platform::FindProgram("kolvira-restart");
    return program;
}
