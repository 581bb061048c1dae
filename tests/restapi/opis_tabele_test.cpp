// The requests as they travel: members in the order added, repeated names kept.
#include <gtest/gtest.h>

#include <string>

#include "json/writer.h"
#include "restapi/krajnje_tacke.h"
#include "restapi/opis_tabele.h"
#include "restapi/statusi_provere.h"
#include "restapi/zahtev_dohvati.h"

namespace {

using restapi::OpisTabele;
using restapi::Pre;

// Sections come out in the order their builder calls are made. Each Pre directive becomes its own
// member, so repeated PRENOS and TRAJNIPRENOS names are written repeatedly rather than merged.
// Generator(name, out) writes name:{"OUT":out}.
TEST(OpisTabele, DirectivesInTheOrderAddedWithRepeatedEntriesKept) {
    json::Array red;
    red.Add(json::Object().Add("ID", 7).Add("OPIS", "a/b"));
    const json::Object raspodela =
        OpisTabele()
            .Pre(Pre()
                     .Generator("SP_GEN_TBLIZVODRASPOD_ID", "ID")
                     .Prenos("IDNOVCANO", "IDNOVCANO")
                     .TrajniPrenos("IDNOVCANOTRAJNO", "IDN1")
                     .TrajniPrenos("IDNOVCANOTRAJNO", "IDN2")
                     .Prenos("ID", "IDIZVODA")
                     .Prenos("ID", "IDI1")
                     .Prenos("ID", "IDI2"))
            .Redovi(red)
            .Objekat();
    // The writer escapes "/" as "\/".
    EXPECT_EQ(json::Write(raspodela),
              R"({"PRE":{"SP_GEN_TBLIZVODRASPOD_ID":{"OUT":"ID"},"PRENOS":{"IDNOVCANO":"IDNOVCANO"},)"
              R"("TRAJNIPRENOS":{"IDNOVCANOTRAJNO":"IDN1"},"TRAJNIPRENOS":{"IDNOVCANOTRAJNO":"IDN2"},)"
              R"("PRENOS":{"ID":"IDIZVODA"},"PRENOS":{"ID":"IDI1"},"PRENOS":{"ID":"IDI2"}},)"
              R"("REDOVI":[{"ID":7,"OPIS":"a\/b"}]})");

    // Ignorisi maps each listed name to an empty string. Posle(a, b) writes
    // "POSLE":{"ZATRAJNIPRENOS":{a:b}}. An empty Redovi is still written, as [].
    const json::Object zaglavlje = OpisTabele()
                                       .Ignorisi({"VEZA_SCNT", "ID_OTKUP"})
                                       .Pre(Pre().Generator("sp_gen_tblnovcano_id", "IDNOVCANO"))
                                       .Posle("IDNOVCANO", "IDNOVCANOTRAJNO")
                                       .Redovi(json::Array())
                                       .Objekat();
    EXPECT_EQ(json::Write(zaglavlje),
              R"({"IGNORISI":{"VEZA_SCNT":"","ID_OTKUP":""},"PRE":{"sp_gen_tblnovcano_id":{"OUT":"IDNOVCANO"}},)"
              R"("POSLE":{"ZATRAJNIPRENOS":{"IDNOVCANO":"IDNOVCANOTRAJNO"}},"REDOVI":[]})");

    // Matching maps names to empty strings as Ignorisi does, and Zamena keeps its pairs in the
    // given order. PRE and REDOVI are absent because they were never called.
    const json::Object izvestaj = OpisTabele()
                                      .Matching({"IDKASE", "DATUM"})
                                      .Zamena({{"SIFRA_MAGACINA", "IDKASE"}, {"DATUMDPO", "DATUM"}})
                                      .Ignorisi({"SDJP", "ID"})
                                      .Objekat();
    EXPECT_EQ(json::Write(izvestaj),
              R"({"MATCHING":{"IDKASE":"","DATUM":""},"ZAMENA":{"SIFRA_MAGACINA":"IDKASE","DATUMDPO":"DATUM"},)"
              R"("IGNORISI":{"SDJP":"","ID":""}})");
}

// ZahtevDohvati writes the store, the year and each item code as strings. It adds one REDOVI row
// per code, so duplicates stay, and no codes gives an empty list. The second argument adds a
// LAGERVEZANI section only when it has a value, and 0 counts as a value. ZahtevKomitent keeps its
// argument a number, and quotes and slashes in GUIDs are escaped.
TEST(Zahtevi, TheSmallRequestsOfTheEndpoints) {
    const struct {
        json::Object zahtev;
        const char* telo;
    } slucajevi[] = {
        {restapi::ZahtevProvera({"G-1", "G\"2"}), R"({"Provera":["G-1","G\"2"]})"},
        {restapi::ZahtevProvera({}), R"({"Provera":[]})"},
        {restapi::ZahtevGuid("A/B"), R"({"GUID":"A\/B"})"},
        {restapi::ZahtevKomitent(-3), R"({"sk":-3})"},
        {restapi::ZahtevPib("101883562"), R"({"pib":"101883562"})"},
        {restapi::ZahtevDohvati(12, std::nullopt, 2025, {7, 7}),
         R"({"LAGER":{"PRE":{"AZURIRANJE_LAGERA_MP":{"MG":"12","GODINA":"2025"}}},)"
         R"("LagerTLOK":{"TLOKACIJA":{"REDOVI":[{"SIFRA_MAGACINA":"12","SIFRA_ROBE":"7","GODINA":"2025"},)"
         R"({"SIFRA_MAGACINA":"12","SIFRA_ROBE":"7","GODINA":"2025"}]}}})"},
        {restapi::ZahtevDohvati(12, 0, 2024, {}),
         R"({"LAGER":{"PRE":{"AZURIRANJE_LAGERA_MP":{"MG":"12","GODINA":"2024"}}},)"
         R"("LAGERVEZANI":{"PRE":{"AZURIRANJE_LAGERA_MP":{"MG":"0","GODINA":"2024"}}},)"
         R"("LagerTLOK":{"TLOKACIJA":{"REDOVI":[]}}})"},
    };
    for (const auto& s : slucajevi) EXPECT_EQ(json::Write(s.zahtev), s.telo);
}

}  // namespace
