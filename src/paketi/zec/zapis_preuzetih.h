#pragma once
// The file in the shop's private state folder that keeps the maintenance requests this
// shop took, so that a later start knows them too: each with its mark, whether its run
// has ended, and its content. Small and bounded; read and written whole, in one step.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PreuzetZahtev {
    std::uint64_t oznaka = 0;
    // Answered, or acknowledged for its last run: a copy handed back is not run again.
    // Otherwise its run began and has not answered.
    bool zavrsen = false;
    std::string sadrzaj;
};

namespace zapis_preuzetih {

// Entries kept, and the largest content recorded.
constexpr std::size_t kNajviseZahteva = 16;
constexpr std::size_t kNajvecaVelicina = 16 * 1024;

// "<state folder>/DrelmoZahtevi/preuzeti".
std::string Putanja();

// The entries, in the order taken; none when there is no file. Throws
// platform::FileError when the folder or the file cannot be trusted or read, or the
// file is not one this program wrote whole.
std::vector<PreuzetZahtev> Procitaj(const std::string& putanja);

// Replaces the file (its folder made private first). Throws platform::FileError.
void Upisi(const std::string& putanja, const std::vector<PreuzetZahtev>& zahtevi);

}  // namespace zapis_preuzetih
