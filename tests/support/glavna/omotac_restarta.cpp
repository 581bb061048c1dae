/*
 * Copies the built restart script to a new path with its built= line rewritten to name another
 * program.
 */
#include "support/glavna/omotac_restarta.h"

#include <stdexcept>

#include "support/temp_folder.h"

namespace glavna_test {

void NapisiOmotac(const std::string& omotac, const std::string& putanja, const std::string& program) {
    std::string skripta = test_support::ReadFile(omotac);
    const std::size_t ugradjen = skripta.find("\nbuilt='");
    if (ugradjen == std::string::npos) throw std::runtime_error("no built program in " + omotac);
    const std::size_t kraj = skripta.find('\n', ugradjen + 1);
    // Only the text after the newline up to the next one is replaced; on a last line with no
    // newline, the oversized count replaces through the end.
    skripta.replace(ugradjen + 1, kraj - ugradjen - 1, "built='" + program + "'");
    test_support::WriteFile(putanja, skripta);
}

}  // namespace glavna_test
