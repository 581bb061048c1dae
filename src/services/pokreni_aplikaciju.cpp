#include "services/pokreni_aplikaciju.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/process_start.h"
#include "services/putanje.h"

IshodPokretanja PokreniAplikaciju(const std::string& folder, const std::string& fajl) {
    using Vrsta = IshodPokretanja::Vrsta;
    try {
        const std::string putanja = SpojiPutanju(folder, fajl);
        if (!PostojiFajl(putanja)) return {Vrsta::NemaFajla, {}};
        if (::access(putanja.c_str(), X_OK) != 0) return {Vrsta::NijeIzvrsan, {}};
        platform::ProgramRun program;
        // Absolute, so that neither the working folder nor PATH changes which file runs.
        program.program = std::filesystem::absolute(putanja).string();
        program.folder = folder;
        const platform::StartResult pokretanje = platform::StartDetached(program);
        if (!pokretanje.Started()) return {Vrsta::NijePokrenut, std::generic_category().message(pokretanje.error)};
        return {};
    } catch (const std::exception& e) {
        return {Vrsta::NijePokrenut, e.what()};
    }
}
