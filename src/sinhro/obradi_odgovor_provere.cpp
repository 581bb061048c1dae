/*
 * Turns the check reply into one optional row per member, in the members' order, so row n pairs
 * with member n. Only a named member with a final verdict on a GUID the request asked about fills
 * its row.
 */
#include "sinhro/obradi_odgovor_provere.h"

#include "datamodules/zapis.h"
#include "platform/text.h"

std::vector<std::optional<Potvrda>> ObradiOdgovorProvere(const json::Object& odgovor,
                                                         const std::set<std::string>& pitani) {
    // Sized to the reply up front, so a skipped member leaves an empty row instead of shifting the
    // later ones.
    std::vector<std::optional<Potvrda>> redovi(odgovor.Size());
    for (std::size_t n = 0; n < odgovor.Size(); ++n) {
        const json::Member& clan = odgovor.Members()[n];
        if (clan.name.empty() || !(clan.value.IsString() || clan.value.IsNumber())) continue;
        const std::string odluka = clan.value.Text();
        if (platform::SameText(odluka, "START")) {
            Zapisi("Server jos uvek radi za guid: " + clan.name, Debug);
        } else if (platform::SameText(odluka, "RED")) {
            Zapisi("Server drzi u redu guid: " + clan.name, Debug);
        } else if (pitani.count(clan.name) != 0) {
            // START and RED are tested first, so they never fill a row, even for a GUID that was
            // asked about.
            redovi[n] = Potvrda{clan.name, odluka.empty() ? 1 : -1};
        }
    }
    return redovi;
}
