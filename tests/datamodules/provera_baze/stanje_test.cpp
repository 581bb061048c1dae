// The replication status query: its four values, the cap of 500, a missing position
// row, a replication server it cannot reach, the refusal of one database, and the
// restart script it starts when the positions cannot be read.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "datamodules/provera_baze/dm_provera_baze.h"
#include "support/datamodules/sinhro_okruzenje.h"
#include "support/datamodules/sinhro_pomocnici.h"
#include "support/temp_folder.h"

namespace sinhro_test {
namespace {

using ::testing::IsEmpty;
using ::testing::SizeIs;
using Mapa = std::map<std::string, std::string>;

// Tests DM_PROVERA_BAZE->Stanje, which returns a map of texts: id_baze, id_max, za_prebacivanje
// and MaxSinhro normally, a single "greska" entry when both connections name one database, and an
// empty map when the positions table cannot be read. A test stages the databases, the connection
// entries or a restart script, builds the modules with NapraviModule, calls Stanje and then looks
// for the log lines it left. In the restart cases a marker file written by the script shows it was
// started.
class StanjeTest : public ::testing::Test {
protected:
    SinhroOkruzenje o;
};

struct SlucajStanja {
    const char* opis;
    // Uvecanja(2, naCekanju) adds statements with ids 2 to naCekanju + 1.
    int naCekanju;           // server statements above position 1
    bool bezReda;            // no 'SIN_LOG' row in SIN_TBL
    Mapa ocekivano;
};
void PrintTo(const SlucajStanja& slucaj, std::ostream* izlaz) { *izlaz << slucaj.opis; }

class VrednostiStanja : public StanjeTest, public ::testing::WithParamInterface<SlucajStanja> {};

// za_prebacivanje counts server statements above the position, capped at 500, and MaxSinhro is the
// highest server ID. Three waiting: ids 2..4 give 3 and 4; 600 waiting: ids 2..601 give 500 and
// 601. Without a position row id_max is "" and statement 1 counts too, so ids 1..3 give 3 and 3.
TEST_P(VrednostiStanja, ReportsPositionWaitingStatementsAndHighWaterMark) {
    o.DodajULog(Uvecanja(2, GetParam().naCekanju));
    if (GetParam().bezReda) o.Izvrsi(o.VezaLokalna(), "DELETE FROM SIN_TBL");
    o.NapraviModule();
    // Stanje must leave the local attachment count as it found it.
    const int lokalniPre = BrojAttachmenta(o, o.VezaLokalna());

    EXPECT_EQ(DM_PROVERA_BAZE->Stanje(), GetParam().ocekivano);

    EXPECT_EQ(BrojAttachmenta(o, o.VezaLokalna()), lokalniPre);
    EXPECT_THAT(o.shop.Log().Containing("Restartujem"), IsEmpty());
    EXPECT_THAT(o.shop.Log().Containing("TDM_PROVERA_BAZE::Stanje() greska1"), IsEmpty());
    EXPECT_THAT(o.shop.Log().Containing("fdSinLogL->Close() greska1"), IsEmpty());
    EXPECT_THAT(o.shop.Log().Containing("TDM_PROVERA_BAZE::Stanje()1 id_max: "), SizeIs(1));
}

INSTANTIATE_TEST_SUITE_P(
    Slucajevi, VrednostiStanja,
    ::testing::Values(
        SlucajStanja{"three_waiting", 3, false,
                     {{"id_baze", "12"}, {"id_max", "1"}, {"za_prebacivanje", "3"}, {"MaxSinhro", "4"}}},
        SlucajStanja{"more_than_500", 600, false,
                     {{"id_baze", "12"}, {"id_max", "1"}, {"za_prebacivanje", "500"}, {"MaxSinhro", "601"}}},
        // Position 0: the server's statement 1 waits too.
        SlucajStanja{"no_position_row", 2, true,
                     {{"id_baze", "12"}, {"id_max", ""}, {"za_prebacivanje", "3"}, {"MaxSinhro", "3"}}}),
    [](const auto& slucaj) { return std::string(slucaj.param.opis); });

// "nema_takve" names no connection entry, so there is no replication side to count: nothing waits
// and MaxSinhro reads 1.
TEST_F(StanjeTest, WithoutAReplicationConnectionNothingWaits) {
    o.shop.SetConnectionEntries("baza2006", "nema_takve");
    o.NapraviModule();

    EXPECT_EQ(DM_PROVERA_BAZE->Stanje(),
              (Mapa{{"id_baze", "12"}, {"id_max", "1"}, {"za_prebacivanje", "0"}, {"MaxSinhro", "1"}}));
    EXPECT_THAT(o.shop.Log().Containing("fdSinLogL->Close() greska1"), IsEmpty());
}

// The refusal replaces the whole map with one "greska" entry holding the logged message.
TEST_F(StanjeTest, OneDatabaseForBothIsRefused) {
    const std::string lokalna = test_support::Shop::Reachable(o.shop.Local());
    o.shop.SetDbx("sinhro", lokalna);
    o.NapraviModule();

    const std::string poruka = "Sinhro_SinLog  Lokalna i sinhro baza su iste sto nije dozvoljeno  lokalna=" + lokalna +
                               " sqlSinhro=" + lokalna;
    EXPECT_EQ(DM_PROVERA_BAZE->Stanje(), (Mapa{{"greska", poruka}}));
    EXPECT_THAT(o.shop.Log().Containing(poruka), SizeIs(1));
}

struct SlucajRestarta {
    const char* opis;
    bool skriptaPostoji;
    // izvrsna defaults to true, so a case with three fields has an executable script.
    bool drugoMesto;  // KOLVIRA_RESTART_SCRIPT names a script elsewhere
    bool izvrsna = true;
};
void PrintTo(const SlucajRestarta& slucaj, std::ostream* izlaz) { *izlaz << slucaj.opis; }

class RestartSkripta : public StanjeTest, public ::testing::WithParamInterface<SlucajRestarta> {};

TEST_P(RestartSkripta, UnreadablePositionsStartTheRestartScript) {
    const auto& slucaj = GetParam();
    // Created in every case, but only used when drugoMesto is set.
    test_support::TempFolder drugde;
    const std::string folder = slucaj.drugoMesto ? drugde.Path() : o.shop.Root();
    const std::string ime = slucaj.drugoMesto ? "restart-sinhro" : "Sinhro.sh";
    const std::string oznaka = o.shop.Root() + "/restart-pokrenut";
    if (slucaj.skriptaPostoji) {
        // The temporary ofstream is closed at the end of this statement, before the permissions
        // change.
        std::ofstream(folder + "/" + ime) << "#!/bin/sh\ntouch '" << oznaka << "'\n";
        std::filesystem::permissions(folder + "/" + ime, slucaj.izvrsna ? std::filesystem::perms::owner_all
                                                                        : std::filesystem::perms::owner_read |
                                                                              std::filesystem::perms::owner_write);
    }
    // Empty in the other cases; the expected log lines then name Sinhro.sh in the installation
    // folder.
    const test_support::EnvSetting mesto("KOLVIRA_RESTART_SCRIPT", slucaj.drugoMesto ? folder + "/" + ime : "");
    // Without SIN_TBL the positions cannot be read, which is what starts the restart.
    o.Izvrsi(o.VezaLokalna(), "DROP TABLE SIN_TBL");
    o.NapraviModule();

    EXPECT_EQ(DM_PROVERA_BAZE->Stanje(), Mapa{});

    EXPECT_THAT(o.shop.Log().Containing("fdSinLogL->Open() Restartujem pKolvira sa Sinhro.bat greska1: "), SizeIs(1));
    EXPECT_THAT(o.shop.Log().Containing("1.Restartujem program: " + ime + " iz direktorijuma: " + folder), SizeIs(1));
    // A missing script and a non-executable one each log their own line with the full path.
    EXPECT_THAT(o.shop.Log().Containing("Sinhro_SinLog  Nema skripte za restart: " + folder + "/" + ime),
                SizeIs(slucaj.skriptaPostoji ? 0 : 1));
    EXPECT_THAT(o.shop.Log().Containing("Sinhro_SinLog  Skripta za restart nije izvrsna: " + folder + "/" + ime),
                SizeIs(slucaj.skriptaPostoji && !slucaj.izvrsna ? 1 : 0));
    EXPECT_THAT(o.shop.Log().Containing("fdSinLogL->Close() greska1"), IsEmpty());
    // Polled only when the script exists and can run; it may finish after Stanje returns.
    if (slucaj.skriptaPostoji && slucaj.izvrsna) {
        const auto rok = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!std::filesystem::exists(oznaka) && std::chrono::steady_clock::now() < rok)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(std::filesystem::exists(oznaka));
    }
}

// not_executable sets the fourth field to false; the rest keep the default.
INSTANTIATE_TEST_SUITE_P(Slucajevi, RestartSkripta,
                         ::testing::Values(SlucajRestarta{"in_the_start_folder", true, false},
                                           SlucajRestarta{"missing", false, false},
                                           SlucajRestarta{"named_by_the_places_table", true, true},
                                           SlucajRestarta{"not_executable", true, false, false}),
                         [](const auto& slucaj) { return std::string(slucaj.param.opis); });

}  // namespace
}  // namespace sinhro_test
