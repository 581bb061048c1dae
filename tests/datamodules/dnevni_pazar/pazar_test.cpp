// The daily takings report: the day's takings rows as one upsert of the central table,
// and what every failure leaves in the log.
#include <string>
#include <vector>

#include "datamodules/dnevni_pazar/dnevni_pazar.h"
#include "support/datamodules/prodaja.h"
#include "platform/date_time.h"

namespace test_moduli {
namespace {

using PazarTest = ProdajaTest;

// The date one day before today.
platform::DateTime Juce() { return platform::DateTime(platform::DateTime::Today().Days() - 1); }

TEST_F(PazarTest, TheDaysTakingsGoAsOneRowMatchedOnRegisterAndDay) {
    // Warehouse 12 has takings yesterday in the fixture, so one upsert request is expected.
    DM_dnevni_pazarAPI->PosaljiPazar(12, Juce());
    const auto zahtevi = Servis().Requests();
    ASSERT_EQ(zahtevi.size(), 1u);
    EXPECT_EQ(zahtevi[0].path, "/sinhro/insert");
    // The expected body carries the day month first, in the format built here.
    const std::string juce = platform::FormatDateTime("mm\\/dd\\/yyyy", Juce());
    // Rows are matched on IDKASE and DATUM, the ZAMENA pairs give the names SIFRA_MAGACINA,
    // DATUMDPO and IZNOS take in the central table, and SDJP and ID are skipped. KES 1350.49 +
    // KARTICA 310.01 = 1660.5, the IZNOS.
    EXPECT_EQ(zahtevi[0].body,
              R"({"PAZAR":{"FISKALNA_DNEVIN_IZVESTAJ":{"MATCHING":{"IDKASE":"","DATUM":""},)"
              R"("ZAMENA":{"SIFRA_MAGACINA":"IDKASE","DATUMDPO":"DATUM","IZNOS":"PROMETT"},)"
              R"("IGNORISI":{"SDJP":"","ID":""},"REDOVI":[{"SIFRA_MAGACINA":12,"DATUMDPO":")" +
                  juce +
                  R"(","KES":1350.49,"CEK":0,"KARTICA":310.01,"VIRMAN":0,"IZNOS":1660.5,"ID":12,"PRODAJA":1660.5,)"
                  R"("REFUNDACIJA":0,"BROJ_PRODATI":2,"BROJ_REFUNDACIJA":0,"BROJ_DOKUMENATA":2,"SDJP":"SDJP-12",)"
                  R"("AVANS":0,"AVANSREF":0,"REF_JP_KASA":0,"REF_KASA":0,"REF_AVANS_KASA":0,"AVANS_KASA":0}]}}})");
}

TEST_F(PazarTest, EveryOutcomeShowsOnlyInTheLog) {
    const struct {
        const char* naziv;
        int magacin;
        bool debug;
        std::string servis;  // a scripted reply of the service; "x": no address in confQV.json
        std::vector<std::string> linije;
        std::size_t zahteva;
    } slucajevi[] = {
        {"no takings, debug", 13, true, "", {"TDM_dnevni_pazarAPI::PosaljiPazar Nema podataka za dnevni pazar za magacin13"}, 0},
        {"no takings", 13, false, "", {}, 0},
        {"refused", 12, false, "500", {"Neuspeh pri slanju PosaljiPazar"}, 1},
        {"no address", 12, false, "x",
         {"Neuspeh pri slanju PosaljiPazar: Sekcija udaljeno ne postoji u fajlu confQV.json"}, 0},
    };
    for (const auto& s : slucajevi) {
        SCOPED_TRACE(s.naziv);
        // The marker is set in each case, so the second case runs with debug off.
        O().DebugMarker(s.debug);
        // The 500 reply and the removed section are never restored, so their order in the table
        // matters.
        if (s.servis == "500") Servis().SetReply("/sinhro/insert", fakes::Reply::With(500, "{}"));
        if (s.servis == "x") {
            O().Config().RemoveSection("udaljeno");
            O().WriteConfig();
        }
        const std::size_t oznaka = O().Log().Mark();
        // Requests build up across cases, so only the ones this call adds are counted.
        const std::size_t pre = Servis().Requests().size();
        DM_dnevni_pazarAPI->PosaljiPazar(s.magacin, Juce());
        auto linije = LogOd(oznaka);
        // Connection lines are dropped so that only what the outcome writes is compared.
        std::erase_if(linije, [](const std::string& l) { return l.rfind("Konektujem", 0) == 0; });
        EXPECT_EQ(linije, s.linije);
        EXPECT_EQ(Servis().Requests().size() - pre, s.zahteva);
    }
}

}  // namespace
}  // namespace test_moduli
