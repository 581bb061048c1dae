/*
 * Resolves the path once into a ReachedProgram and maps its finding to an outcome. When a pregled
 * is given, the caller may veto based on the file's first bytes. Executability is checked next,
 * and then the program starts detached from the same object. Any exception becomes NijePokrenut
 * with its text.
 */
#include "services/pokreni_aplikaciju.h"

#include <system_error>
#include <utility>

#include "platform/reached_program.h"
#include "services/putanje.h"

IshodPokretanja PokreniAplikaciju(const std::string& folder, const std::string& fajl,
                                  const std::function<std::string(const std::string& pocetak)>& pregled) {
    using Vrsta = IshodPokretanja::Vrsta;
    using Finding = platform::ReachedProgram::Finding;
    try {
        const platform::ReachedProgram program(SpojiPutanju(folder, fajl));
        switch (program.Found()) {
            case Finding::Startable: break;
            case Finding::Missing: return {Vrsta::NemaFajla, {}};
            case Finding::Refused: return {Vrsta::TudjeMesto, program.Place()};
            case Finding::Unreachable:
                // The system error number becomes readable text through the generic category.
                return {Vrsta::NijePokrenut, std::generic_category().message(program.Error())};
        }
        if (pregled) {
            constexpr std::size_t kPocetak = 64 * 1024;
            // An empty reason lets the start go on; an unreadable beginning reaches pregled as "".
            if (std::string razlog = pregled(program.Beginning(kPocetak).value_or(std::string())); !razlog.empty())
                return {Vrsta::Odbijen, std::move(razlog)};
        }
        if (!program.Executable()) return {Vrsta::NijeIzvrsan, {}};
        const platform::StartResult pokretanje = program.StartDetached();
        if (!pokretanje.Started()) return {Vrsta::NijePokrenut, std::generic_category().message(pokretanje.error)};
        // A default IshodPokretanja means started, with an empty greska.
        return {};
    } catch (const std::exception& e) {
        return {Vrsta::NijePokrenut, e.what()};
    }
}
