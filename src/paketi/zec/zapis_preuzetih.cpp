/*
 * Reads and writes the record of taken requests as a versioned text file in the private state
 * folder. Procitaj parses it strictly and raises FileError on any malformed entry, while Upisi
 * rebuilds the whole text from the list and replaces the file with mode 0600. The read is capped
 * at the largest size that Upisi can produce.
 */
#include "paketi/zec/zapis_preuzetih.h"

#include <charconv>
#include <filesystem>
#include <optional>

#include "platform/exception.h"
#include "platform/places.h"
#include "platform/private_file.h"
#include "platform/private_folder.h"

namespace zapis_preuzetih {
namespace {

// A file written with a different header line is rejected as not whole.
constexpr std::string_view kZaglavlje = "kolvira preuzeti zahtevi 1\n";
// Every entry at its largest, with room for its line.
constexpr std::size_t kNajvisePisano = kZaglavlje.size() + kNajviseZahteva * (kNajvecaVelicina + 64);

// Reads "<number><end>" at the position and moves past it.
std::optional<std::uint64_t> Broj(std::string_view tekst, std::size_t& mesto, char kraj) {
    std::uint64_t broj = 0;
    const char* pocetak = tekst.data() + mesto;
    const auto [iza, greska] = std::from_chars(pocetak, tekst.data() + tekst.size(), broj);
    // At least one digit is required, along with the terminator right after it; from_chars also
    // fails on a value over 64 bits.
    if (greska != std::errc() || iza == pocetak || iza == tekst.data() + tekst.size() || *iza != kraj)
        return std::nullopt;
    mesto = static_cast<std::size_t>(iza - tekst.data()) + 1;
    return broj;
}

[[noreturn]] void Neispravan(const std::string& putanja) {
    throw platform::FileError("The record " + putanja + " is not whole");
}

}  // namespace

std::string Putanja() { return platform::Where(platform::Place::StateFolder) + "/DrelmoZahtevi/preuzeti"; }

std::vector<PreuzetZahtev> Procitaj(const std::string& putanja) {
    platform::EnsurePrivateFolder(std::filesystem::path(putanja).parent_path());
    // A missing file comes back as nullopt here and gives an empty list.
    const std::optional<std::string> tekst = platform::ReadPrivateFile(putanja, kNajvisePisano);
    std::vector<PreuzetZahtev> zahtevi;
    if (!tekst) return zahtevi;
    if (tekst->compare(0, kZaglavlje.size(), kZaglavlje) != 0) Neispravan(putanja);
    // Each entry: "p" (taken) or "z" (ended), its mark and its length, then the content
    // and a line end.
    std::size_t mesto = kZaglavlje.size();
    while (mesto < tekst->size()) {
        PreuzetZahtev zahtev;
        const char stanje = (*tekst)[mesto];
        // For example, "z 42 5\nhello\n" is an ended entry with mark 42 and content "hello".
        if ((stanje != 'p' && stanje != 'z') || mesto + 1 >= tekst->size() || (*tekst)[mesto + 1] != ' ')
            Neispravan(putanja);
        zahtev.zavrsen = stanje == 'z';
        mesto += 2;
        const auto oznaka = Broj(*tekst, mesto, ' ');
        const auto duzina = Broj(*tekst, mesto, '\n');
        // The length must fit the limit, the content and its line end must lie within the text,
        // and one entry more than kNajviseZahteva makes the file invalid.
        if (!oznaka || !duzina || *duzina > kNajvecaVelicina || tekst->size() - mesto < *duzina + 1 ||
            (*tekst)[mesto + *duzina] != '\n' || zahtevi.size() == kNajviseZahteva)
            Neispravan(putanja);
        zahtev.oznaka = *oznaka;
        zahtev.sadrzaj = tekst->substr(mesto, *duzina);
        mesto += *duzina + 1;
        zahtevi.push_back(std::move(zahtev));
    }
    return zahtevi;
}

void Upisi(const std::string& putanja, const std::vector<PreuzetZahtev>& zahtevi) {
    platform::EnsurePrivateFolder(std::filesystem::path(putanja).parent_path());
    std::string tekst(kZaglavlje);
    for (const PreuzetZahtev& zahtev : zahtevi) {
        tekst += zahtev.zavrsen ? "z " : "p ";
        tekst += std::to_string(zahtev.oznaka) + ' ' + std::to_string(zahtev.sadrzaj.size()) + '\n';
        tekst += zahtev.sadrzaj;
        tekst += '\n';
    }
    // The whole file is replaced on every write, so no entry left out of the list survives.
    platform::ReplaceFile(putanja, tekst, 0600);
}

}  // namespace zapis_preuzetih
