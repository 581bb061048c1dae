// The maintenance requests end to end over the real RabbitMQ: an operator's
// "uploadFiles", "uploadDb" and "update" reach the maintenance executor through the
// broker client, against the loopback Firebird and FTP servers, the real 7za and the
// fake update program. Replies and the download notice come back in order.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "glavna/odrzavanje_zeca.h"
#include "lazni_update.h"
#include "paketi/zec/drelmo_zec.h"
#include "paketi/zec/izvrsilac_odrzavanja.h"
#include "paketi/zec/zec.h"
#include "platform/date_time.h"
#include "platform/places.h"
#include "platform/process_list.h"
#include "platform/process_start.h"
#include "proc_lozinke.h"
#include "radnja.h"
#include "remote/ibe_wrapper.h"
#include "services/helper.h"
#include "support/amqp_client.h"
#include "support/current_folder.h"
#include "support/datamodules/prosledjivac.h"
#include "support/env_setting.h"
#include "support/file_size_limit.h"
#include "support/mounted_folder.h"
#include "support/services.h"
#include "support/user_systemd.h"

namespace {

using namespace std::chrono_literals;
using test_support::AmqpClient;
using test_support::AmqpMessage;
using test_support::Services;

using Odgovori = std::vector<std::pair<bool, std::string>>;

test_support::AmqpLogin Prijava(const std::string& korisnik, const std::string& lozinka) {
    return {"127.0.0.1", korisnik, lozinka, std::stoi(Services().amqpPort)};
}

class ZecOdrzavanjeTest : public ::testing::Test {
protected:
    ZecOdrzavanjeTest() {
        static int broj = 0;
        guid = "{ODRZAVANJE-" + std::to_string(::getpid()) + "-" + std::to_string(++broj) + "}";
        radnja.Pisi("podesavanje/settings.ini", "[Generalno]\nGUID=" + guid + "\n");
    }
    ~ZecOdrzavanjeTest() override {
        TZec::Resetuj();
        PostaviFabrikuIzvrsilaca(nullptr);
    }

    // The shop's settings with the agent's broker account and the operator allowed.
    void Pokreni(std::vector<std::pair<std::string, std::string>> izmene = {}) {
        PisiKonfig(std::move(izmene));
        PostaviOdrzavanjeZeca();
        PokreniDrelmo();
        const auto rok = std::chrono::steady_clock::now() + 30s;
        while (!TZec::Konektovan() && std::chrono::steady_clock::now() < rok) std::this_thread::sleep_for(20ms);
        ASSERT_TRUE(TZec::Konektovan()) << radnja.Log();
    }

    void PisiKonfig(std::vector<std::pair<std::string, std::string>> izmene) const {
        const auto& s = Services();
        izmene.insert(izmene.begin(), {{"zec.port", s.amqpPort}, {"zec.user", s.amqpUser}, {"zec.pass", s.amqpPassword},
                                       {"zec.posiljaoci", s.amqpOperatorUser}});
        radnja.PisiKonfig(izmene);
    }

    // Sends the request with its reply and notice targets and reads the replies until
    // the download notice, a failure, as many as expected, or silence; the notice's file
    // is returned apart.
    Odgovori Zahtev(const std::string& tip, std::string* download = nullptr,
                    std::vector<std::pair<std::string, std::string>> zaglavlja = {}, std::size_t najvise = 16) {
        const std::string red = operater.ReplyQueue();
        zaglavlja.insert(zaglavlja.begin(), {{"tip", tip}, {"uid", red}, {"primaoc", red}});
        operater.SendToQueue(guid + ".TQ", zaglavlja);
        Odgovori odgovori;
        while (odgovori.size() < najvise) {
            const auto poruka = operater.Next(120s, [&](const AmqpMessage& m) { return m.routingKey == red; });
            if (!poruka) break;
            if (poruka->Header("tip") == "download") {
                EXPECT_EQ(poruka->Header("naziv"), "TEST-PC");
                if (download != nullptr) *download = poruka->Header("fajl");
                break;
            }
            EXPECT_EQ(poruka->Header("operacija"), tip);
            odgovori.emplace_back(poruka->Header("uspeh") == "da", poruka->Header("poruka"));
            if (!odgovori.back().first) break;
        }
        return odgovori;
    }

    remote_test::Radnja radnja;
    test_support::EnvSetting biblioteka_{"KOLVIRA_RABBITWRAP", KOLVIRA_RABBITWRAP_FILE};
    AmqpClient operater{Prijava(Services().amqpOperatorUser, Services().amqpOperatorPassword)};
    std::string guid;
};

TEST_F(ZecOdrzavanjeTest, LogUploadAnswersEveryStepAndAnnouncesTheArchive) {
    Pokreni();
    const auto& s = Services();
    remote_test::PosmatracKomandi posmatrac(s.fbPassword);
    std::string fajl;
    const Odgovori odgovori = Zahtev("uploadFiles", &fajl);
    EXPECT_TRUE(posmatrac.Zaustavi().empty());
    EXPECT_EQ(odgovori, (Odgovori{{true, "Zahtev za upload logova prihvacen"}, {true, "Direktorijum obrisan"},
                                  {true, "Server log dohvacen"}, {true, "Podesavanja dohvacena"},
                                  {true, "Logovi dohvaceni"}, {true, "Fajlovi arhivirani"}, {true, "Upload ok"}}))
        << radnja.Log();
    ASSERT_FALSE(fajl.empty());

    test_support::TempFolder raspakovano;
    remote_test::Raspakuj(radnja, fajl, raspakovano.Path());
    EXPECT_TRUE(std::filesystem::exists(raspakovano.File("serverLog-" + THelper().DanasnjiDatum() + ".txt")));
    EXPECT_TRUE(std::filesystem::exists(raspakovano.File("podesavanje/settings.ini")));
    EXPECT_EQ(test_support::ReadFile(raspakovano.File("log/pelorin.log")), "prodaja\n");
    const std::string konfig = test_support::ReadFile(raspakovano.File("confQV.json"));
    EXPECT_NE(konfig.find("\"pass\": \"***\""), std::string::npos) << konfig;
    EXPECT_NE(konfig.find("\"password\": \"***\""), std::string::npos) << konfig;
    for (const std::string& tajna : {s.fbPassword, s.ftpPassword, s.amqpPassword}) {
        EXPECT_EQ(konfig.find(tajna), std::string::npos);
        EXPECT_EQ(radnja.Log().find(tajna), std::string::npos);
    }
}

TEST_F(ZecOdrzavanjeTest, DatabaseUploadSendsABackupThatRestoresToTheSameData) {
    radnja.lokalna.RunSql("create table u_arhivi (a integer); insert into u_arhivi values (5); commit;");
    Pokreni();
    const auto& s = Services();
    remote_test::PosmatracKomandi posmatrac(s.fbPassword);
    std::string fajl;
    const Odgovori odgovori = Zahtev("uploadDb", &fajl);
    EXPECT_TRUE(posmatrac.Zaustavi().empty());
    EXPECT_GT(posmatrac.Pregledano(), 0);
    EXPECT_EQ(odgovori, (Odgovori{{true, "Zahtev za upload baze prihvacen"}, {true, "Direktorijum obrisan"},
                                  {true, "Baza bekapovana"}, {true, "Fajlovi arhivirani"}, {true, "Upload ok"}}))
        << radnja.Log();
    ASSERT_FALSE(fajl.empty());
    EXPECT_EQ(remote_test::VratiBekap(radnja, fajl, "select a from u_arhivi;"), std::vector<std::string>{"5"});
    EXPECT_EQ(radnja.Log().find(s.fbPassword), std::string::npos);
}

TEST_F(ZecOdrzavanjeTest, AFailingStepEndsTheChainWithItsFailure) {
    Pokreni({{"udaljeno.FTPRoot", radnja.FtpKoren() + "/nema"}});  // the server has no such root
    std::string fajl;
    EXPECT_EQ(Zahtev("uploadDb", &fajl), (Odgovori{{true, "Zahtev za upload baze prihvacen"},
                                                   {true, "Direktorijum obrisan"}, {true, "Baza bekapovana"},
                                                   {true, "Fajlovi arhivirani"}, {false, "Greska pri uploadu"}}))
        << radnja.Log();
    EXPECT_TRUE(fajl.empty());
    // No notice follows the failure.
    EXPECT_FALSE(operater.Next(2s, [](const AmqpMessage& m) { return m.Header("tip") == "download"; }));
}

TEST_F(ZecOdrzavanjeTest, UpdateFromAnAllowedOperatorStartsTheUpdateProgram) {
    std::filesystem::create_directories(radnja.Fajl("swapper"));
    std::filesystem::copy_file(FAKE_UPDATE_PROGRAM, radnja.Fajl("swapper/swapper"));
    const std::string zapis = radnja.Privremeni() + "/zapis.txt";
    const test_support::EnvSetting zapisEnv("KOLVIRA_FAKE_UPDATE_RECORD", zapis);
    Pokreni();

    // Another broker user is refused and nothing starts.
    AmqpClient drugi(Prijava(Services().amqpOtherUser, Services().amqpOtherPassword));
    const std::string red = drugi.ReplyQueue();
    drugi.SendToQueue(guid + ".TQ", {{"tip", "update"}, {"uid", red}, {"hitno", "da"}});
    const auto odbijen = drugi.Next(15s);
    ASSERT_TRUE(odbijen);
    EXPECT_EQ(odbijen->Header("uspeh"), "ne");

    EXPECT_EQ(Zahtev("update", nullptr, {{"hitno", "da"}, {"fajl", "paket.7z"}}, 1),
              (Odgovori{{true, "0:Zahtev za apdejt prihvacen"}}));
    const std::string zapisano = remote_test::SacekajFajl(zapis);
    EXPECT_NE(zapisano.find("argument1=--" + radnja.Bazni() + "\n"), std::string::npos) << zapisano << radnja.Log();
    EXPECT_NE(zapisano.find("UpdateStatus=start\n"), std::string::npos) << zapisano;
    EXPECT_NE(zapisano.find("folder=" + platform::UpdateFolder() + "/posao-"), std::string::npos) << zapisano;
}

// An update program runs on after its request is answered, from its copy: its
// settings and its package. A request taken right after it (an upload queued behind
// it, as after the shop was offline, or the same update sent again) leaves that copy
// whole while it runs, and no second update program starts beside it: the repeat is
// refused.
TEST_F(ZecOdrzavanjeTest, RequestsTakenWhileAnUpdateProgramRunsLeaveItsCopyWhole) {
    std::filesystem::create_directories(radnja.Fajl("swapper"));
    std::filesystem::copy_file(FAKE_UPDATE_PROGRAM, radnja.Fajl("swapper/swapper"));
    radnja.Pisi("swapper/paket.7z", "paket");
    const remote_test::LazniUpdate update(radnja.Privremeni());
    Pokreni();
    const std::vector<std::pair<std::string, std::string>> hitan = {{"hitno", "da"}, {"fajl", "paket.7z"}};
    const struct {
        const char* tip;
        std::vector<std::pair<std::string, std::string>> zaglavlja;
        Odgovori odgovori;
    } slucajevi[] = {
        {"uploadFiles", {}, {{true, "Zahtev za upload logova prihvacen"}, {true, "Direktorijum obrisan"},
                             {true, "Server log dohvacen"}, {true, "Podesavanja dohvacena"}, {true, "Logovi dohvaceni"},
                             {true, "Fajlovi arhivirani"}, {true, "Upload ok"}}},
        {"uploadDb", {}, {{true, "Zahtev za upload baze prihvacen"}, {true, "Direktorijum obrisan"},
                          {true, "Baza bekapovana"}, {true, "Fajlovi arhivirani"}, {true, "Upload ok"}}},
        {"update", hitan, {{false, "0:Zahtev za apdejt odbijen"}}},
    };
    for (const auto& slucaj : slucajevi) {
        SCOPED_TRACE(slucaj.tip);
        update.Iznova();
        ASSERT_EQ(Zahtev("update", nullptr, hitan, 1), (Odgovori{{true, "0:Zahtev za apdejt prihvacen"}})) << radnja.Log();
        const auto pokrenut = update.Pokrenut();
        ASSERT_FALSE(pokrenut.empty()) << radnja.Log();

        std::string fajl;
        EXPECT_EQ(Zahtev(slucaj.tip, &fajl, slucaj.zaglavlja), slucaj.odgovori) << radnja.Log();
        EXPECT_EQ(fajl.empty(), slucaj.tip == std::string("update"));
        EXPECT_EQ(update.Pusti(), (remote_test::ZapisUpdejta{{"program", "isti"}, {"podesavanja", "isti"}, {"paket", "isti"}}))
            << "in " << pokrenut.at("folder") << "\n" << radnja.Log();
        EXPECT_EQ(update.Pokretanja(), 1);
        if (slucaj.tip == std::string("update")) {
            const std::string folder = std::filesystem::path(pokrenut.at("folder")).parent_path();
            EXPECT_TRUE(radnja.ImaLiniju("Critical - Zahtev za apdejt odbijen: update je vec u toku: proces " + pokrenut.at("pid") +
                                         " (swapper) u " + folder))
                << radnja.Log();
        }
    }
}

// An update that will not be carried out is refused before anything is accepted: the
// requester hears only the refusal, and nothing is written or started.
TEST_F(ZecOdrzavanjeTest, ARefusedUpdateGetsOnlyItsFailureReply) {
    std::filesystem::create_directories(radnja.Fajl("swapper"));
    std::filesystem::copy_file(FAKE_UPDATE_PROGRAM, radnja.Fajl("swapper/swapper"));
    const std::string zapis = radnja.Privremeni() + "/zapis.txt";
    const test_support::EnvSetting zapisEnv("KOLVIRA_FAKE_UPDATE_RECORD", zapis);
    // No scheduler will start a scheduled update: no lingering for this user, no atd.
    std::filesystem::create_directories(radnja.Privremeni() + "/linger");
    const test_support::EnvSetting linger("KOLVIRA_LINGER_FOLDER", radnja.Privremeni() + "/linger");
    const test_support::EnvSetting atd("KOLVIRA_ATD_PID", radnja.Privremeni() + "/atd.pid");
    Pokreni();
    const std::string podesavanja = test_support::ReadFile(radnja.Fajl("podesavanje/settings.ini"));
    const std::string godina = std::to_string(platform::DateTime::Now().Year() + 1);
    const std::vector<std::vector<std::pair<std::string, std::string>>> zahtevi = {
        {{"hitno", "da"}, {"fajl", "../paket.7z"}},
        {{"hitno", "da"}, {"fajl", "/tmp/paket.7z"}},
        {{"zakazano", "05/03/" + godina + " 22:30:00"}, {"fajl", "paket.7z"}},
    };
    for (const auto& zaglavlja : zahtevi) {
        EXPECT_EQ(Zahtev("update", nullptr, zaglavlja, 1), (Odgovori{{false, "0:Zahtev za apdejt odbijen"}}))
            << zaglavlja[1].second << radnja.Log();
        EXPECT_FALSE(operater.Next(2s)) << "a reply after the refusal";
    }
    EXPECT_TRUE(radnja.ImaLiniju("Critical - Zahtev za apdejt odbijen: zaglavlje fajl nije ime fajla"));
    EXPECT_TRUE(radnja.ImaLiniju("nijedan planer nece pokrenuti update: korisnik " + std::string(::getpwuid(::geteuid())->pw_name) +
                                 " nema lingering (loginctl enable-linger), " +
                                 (platform::FindProgram("at").empty() ? "nema programa at" : "atd ne radi")))
        << radnja.Log();
    EXPECT_EQ(test_support::ReadFile(radnja.Fajl("podesavanje/settings.ini")), podesavanja);
    EXPECT_FALSE(std::filesystem::exists(zapis));
    EXPECT_FALSE(std::filesystem::exists(platform::UpdateFolder()));
}

// An upload whose broker connection drops while it waits on the FTP server: the broker
// hands it back, marked redelivered, to the same copy's next connection, as the first
// handling's acknowledgement never reached it. It runs once: one reply set and one
// archive. The same request
// sent twice on purpose runs twice all the same.
class PrekinutaVeza : public ZecOdrzavanjeTest {
protected:
    void UploadTokomPrekida(const std::string& tip, int poslato, const std::vector<std::string>& jedanKrug) {
        const auto& s = Services();
        sinhro_test::Prosledjivac zecPut{std::stoi(s.amqpPort)};
        sinhro_test::Prosledjivac ftpPut{std::stoi(s.ftpPort)};
        const std::string ftpPort = std::to_string(ftpPut.Port());
        Pokreni({{"zec.port", std::to_string(zecPut.Port())}, {"udaljeno.port", ftpPort}});
        ftpPut.Zamrzni();
        const std::string red = operater.ReplyQueue();
        for (int i = 0; i < poslato; ++i)
            operater.SendToQueue(guid + ".TQ", {{"tip", tip}, {"uid", red}, {"primaoc", red}});
        std::vector<std::string> odgovori;
        const auto citaj = [&](std::chrono::milliseconds tisina, const std::string& doTeksta) {
            while (const auto poruka = operater.Next(tisina, [&](const AmqpMessage& m) { return m.routingKey == red; })) {
                odgovori.push_back(poruka->Header("tip") == "download" ? "download" : poruka->Header("uspeh") + " " + poruka->Header("poruka"));
                if (odgovori.back() == doTeksta) return;
            }
        };
        citaj(120s, "da Fajlovi arhivirani");
        ASSERT_FALSE(odgovori.empty()) << radnja.Log();
        ASSERT_EQ(odgovori.back(), "da Fajlovi arhivirani") << radnja.Log();
        std::this_thread::sleep_for(1s);  // at the FTP server, which does not answer

        zecPut.Prekini();
        // The transfer goes on, and ends before the next connection is made (the FTP
        // client gives the server 10 s to answer): its acknowledgement finds no
        // connection of its own.
        std::this_thread::sleep_for(1s);
        ftpPut.Odmrzni();
        const auto rok = std::chrono::steady_clock::now() + 60s;
        while (radnja.Log().find(tip + " stigao ponovo") == std::string::npos && std::chrono::steady_clock::now() < rok)
            std::this_thread::sleep_for(100ms);
        ASSERT_NE(radnja.Log().find(tip + " stigao ponovo"), std::string::npos) << "not handed back\n" << radnja.Log();
        citaj(15s, "");

        std::vector<std::string> ocekivano;
        for (int i = 0; i < poslato; ++i) ocekivano.insert(ocekivano.end(), jedanKrug.begin(), jedanKrug.end());
        EXPECT_EQ(odgovori, ocekivano) << radnja.Log();
        std::size_t arhive = 0;
        std::error_code greska;
        for (const auto& stavka : std::filesystem::directory_iterator(radnja.FtpNaDisku() + "/101883562", greska)) {
            (void)stavka;
            ++arhive;
        }
        EXPECT_EQ(arhive, static_cast<std::size_t>(poslato));
        EXPECT_EQ(operater.ReadyMessages(guid + ".TQ"), 0);
    }

    const std::vector<std::string> uploadLogova{"da Zahtev za upload logova prihvacen", "da Direktorijum obrisan",
                                                "da Server log dohvacen", "da Podesavanja dohvacena",
                                                "da Logovi dohvaceni", "da Fajlovi arhivirani", "da Upload ok",
                                                "download"};
};

TEST_F(PrekinutaVeza, ALogUploadHandedBackToTheCopyThatTookItRunsOnce) {
    UploadTokomPrekida("uploadFiles", 1, uploadLogova);
}

TEST_F(PrekinutaVeza, ADatabaseUploadHandedBackToTheCopyThatTookItRunsOnce) {
    UploadTokomPrekida("uploadDb", 1,
                       {"da Zahtev za upload baze prihvacen", "da Direktorijum obrisan", "da Baza bekapovana",
                        "da Fajlovi arhivirani", "da Upload ok", "download"});
}

// The second, sent on purpose and still queued at the drop, is not a redelivery.
TEST_F(PrekinutaVeza, TheSameLogUploadSentTwiceOnPurposeRunsTwice) {
    UploadTokomPrekida("uploadFiles", 2, uploadLogova);
}

// A scheduled update left to `at` (this user's systemd does not linger here), as the
// shop's atd runs it; the jobs of the test are taken off the queue afterwards.
class ZakazaniUpdateTest : public ZecOdrzavanjeTest {
protected:
    void SetUp() override {
        if (platform::FindProgram("at").empty()) GTEST_SKIP() << "no at";
        std::filesystem::create_directories(radnja.Fajl("swapper"));
        std::filesystem::copy_file(FAKE_UPDATE_PROGRAM, radnja.Fajl("swapper/swapper"));
        radnja.Pisi("swapper/dodatak/uputstvo.txt", "uputstvo");
        std::filesystem::create_directories(linger);
        Pokreni();
    }
    ~ZakazaniUpdateTest() override {
        for (const std::string& posao : poslovi) platform::RunAndWait({"atrm", {posao}, "", {}, ""}, 10s);
    }

    // The `at` job of the one accepted schedule that has not started, noted for the
    // clean-up; "" when there is none.
    std::string Posao() {
        const std::vector<std::string> zakazani = remote_test::PosloviUpdejta(true);
        if (zakazani.size() != 1) return "";
        const std::string posao = test_support::ReadFile(zakazani[0] + "/at-posao");
        if (!posao.empty()) poslovi.push_back(posao);
        return posao;
    }
    // The staged copy of the one accepted schedule.
    static std::string Program() {
        const std::vector<std::string> zakazani = remote_test::PosloviUpdejta(true);
        return zakazani.size() == 1 ? zakazani[0] + "/program" : "";
    }
    bool UReduCekanja(const std::string& posao) const {
        const std::string spisak = radnja.Privremeni() + "/atq.txt";
        std::filesystem::remove(spisak);
        platform::RunAndWait({"atq", {}, "", {}, spisak}, 10s);
        for (const std::string& linija : test_support::ReadLines(spisak)) {
            // atq lists a job that runs in the queue "=": it no longer waits.
            if (linija.substr(0, linija.find('\t')) == posao) return linija.find(" = ") == std::string::npos;
        }
        return false;
    }
    // The queued jobs that start a copy of this test's update folder, noted for the
    // clean-up.
    std::vector<std::string> NasiPoslovi() {
        const std::string spisak = radnja.Privremeni() + "/atq.txt";
        std::filesystem::remove(spisak);
        platform::RunAndWait({"atq", {}, "", {}, spisak}, 10s);
        std::vector<std::string> nasi;
        for (const std::string& linija : test_support::ReadLines(spisak)) {
            const std::string broj = linija.substr(0, linija.find('\t'));
            const std::string sadrzaj = radnja.Privremeni() + "/posao-" + broj;
            std::filesystem::remove(sadrzaj);
            platform::RunAndWait({"at", {"-c", broj}, "", {}, sadrzaj}, 10s);
            if (test_support::ReadFile(sadrzaj).find(platform::UpdateFolder()) == std::string::npos) continue;
            nasi.push_back(broj);
            poslovi.push_back(broj);
        }
        std::sort(nasi.begin(), nasi.end());
        return nasi;
    }
    // "zakazano" of a whole second some seconds ahead, with that second; with istiMinut,
    // in the minute it is asked in (waiting for the next minute where it would not be).
    static std::pair<std::string, std::chrono::system_clock::time_point> Uskoro(int sekundi, bool istiMinut) {
        using std::chrono::system_clock;
        auto sada = std::chrono::ceil<std::chrono::seconds>(system_clock::now());
        std::time_t t = system_clock::to_time_t(sada);
        std::tm lokalno{};
        ::localtime_r(&t, &lokalno);
        if (istiMinut && lokalno.tm_sec + sekundi > 58) {
            std::this_thread::sleep_until(sada + std::chrono::seconds(61 - lokalno.tm_sec));
            sada = std::chrono::ceil<std::chrono::seconds>(system_clock::now());
        }
        const auto kada = sada + std::chrono::seconds(sekundi);
        t = system_clock::to_time_t(kada);
        ::localtime_r(&t, &lokalno);
        char tekst[32];
        std::strftime(tekst, sizeof tekst, "%d/%m/%Y %H:%M:%S", &lokalno);
        return {tekst, kada};
    }
    // What the fake update program recorded once started, and when it wrote it.
    static std::pair<std::string, std::chrono::system_clock::time_point> Pokrenut(const std::string& zapis) {
        const std::string zapisano = remote_test::SacekajFajl(zapis, 90);
        if (zapisano.empty()) return {};
        return {zapisano, std::chrono::file_clock::to_sys(std::filesystem::last_write_time(zapis))};
    }

    // Every file below the staged copy, by its path below it, with its content.
    static std::map<std::string, std::string> Sadrzaj(const std::string& folder) {
        std::map<std::string, std::string> fajlovi;
        for (const auto& stavka : std::filesystem::recursive_directory_iterator(folder)) {
            if (stavka.is_regular_file()) fajlovi[stavka.path().lexically_relative(folder)] = test_support::ReadFile(stavka.path());
        }
        return fajlovi;
    }
    // A first schedule, accepted and queued, whose staged copy and job a failed second
    // request must leave as they are.
    void ZakaziPrvi() {
        ASSERT_EQ(Zahtev("update", nullptr, {{"zakazano", "01/02/" + godina + " 03:04:05"}, {"fajl", "prvi.7z"}}, 1),
                  (Odgovori{{true, "0:Zahtev za apdejt prihvacen"}}))
            << radnja.Log();
        prvi = Posao();
        ASSERT_FALSE(prvi.empty()) << radnja.Log();
        program = Program();
        pre = Sadrzaj(program);
        ASSERT_EQ(pre.at("swapper").size(), std::filesystem::file_size(FAKE_UPDATE_PROGRAM));
        ASSERT_NE(pre.at("podesavanje/settings.ini").find("Fajl=prvi.7z"), std::string::npos);
    }
    void DrugiJeOdbijen() {
        EXPECT_EQ(Zahtev("update", nullptr, {{"zakazano", "05/03/" + godina + " 22:30:00"}, {"fajl", "drugi.7z"}}, 1),
                  (Odgovori{{false, "0:Zahtev za apdejt odbijen"}}))
            << radnja.Log();
    }
    void PrviJeNetaknut() {
        // Whatever the request went on to do after its reply has been done once the log
        // says it was scheduled or failed.
        const auto rok = std::chrono::steady_clock::now() + 20s;
        while (radnja.Log().find("Critical") == std::string::npos && Posao() == prvi && std::chrono::steady_clock::now() < rok) {
            std::this_thread::sleep_for(50ms);
        }
        EXPECT_EQ(Program(), program);
        EXPECT_TRUE(Sadrzaj(program) == pre) << "the staged copy changed";
        EXPECT_EQ(Posao(), prvi);
        EXPECT_TRUE(UReduCekanja(prvi)) << "the first job is gone";
        EXPECT_EQ(NasiPoslovi(), std::vector<std::string>{prvi}) << "a job of the refused request is queued";
        // Nothing of the failed copy is left beside the staged one.
        EXPECT_EQ(remote_test::PosloviUpdejta(), (std::vector<std::string>{program.substr(0, program.rfind('/'))}));
    }
    // libfaketime is preloaded ahead of every library, also of the address sanitizer's
    // runtime in a sanitized build of the update program, which then refuses to start
    // unless told not to check; the job sets the sanitizer's options it was queued with.
    static void PustiIzaFaketimea(const std::string& skripta) {
        std::string tekst = test_support::ReadFile(skripta);
        const auto izvoz = tekst.find("; export ASAN_OPTIONS\n");
        if (izvoz == std::string::npos) return;
        tekst.insert(izvoz, ":verify_asan_link_order=0");
        test_support::WriteFile(skripta, tekst);
    }
    // "zakazano" of now moved by the seconds.
    static std::string Vreme(int sekundi) {
        const auto sada = platform::DateTime::Now().Milliseconds();
        return platform::FormatDateTime("dd/mm/yyyy hh:nn:ss", platform::DateTime::FromMilliseconds(sada + sekundi * 1000LL));
    }

    const std::string linger = radnja.Privremeni() + "/linger";
    test_support::EnvSetting lingerEnv{"KOLVIRA_LINGER_FOLDER", linger};
    std::vector<std::string> poslovi;
    const std::string godina = std::to_string(platform::DateTime::Now().Year() + 1);
    std::string program;
    std::string prvi;
    std::map<std::string, std::string> pre;
};

// A second schedule whose copy runs out of room midway (a file-size limit standing in
// for a full disk) is refused, and the first one still starts its whole copy at its hour.
TEST_F(ZakazaniUpdateTest, AStagingThatFailsMidwayIsRefusedAndLeavesTheEarlierScheduleAsItWas) {
    ZakaziPrvi();
    {
        const test_support::FileSizeLimit limit(std::filesystem::file_size(FAKE_UPDATE_PROGRAM) / 2);
        DrugiJeOdbijen();
    }
    PrviJeNetaknut();
    EXPECT_TRUE(radnja.ImaLiniju("Critical - Zahtev za apdejt odbijen: Greska pri pokretanju updejta: Cannot copy " +
                                 radnja.Fajl("swapper/swapper") + ": File too large"))
        << radnja.Log();
}

// A second schedule that `at` does not take (a stand-in that fails, first on PATH) is
// refused, and the first job and its copy stay.
TEST_F(ZakazaniUpdateTest, AScheduleThatAtDoesNotTakeIsRefusedAndLeavesTheEarlierOne) {
    ZakaziPrvi();
    const std::string bin = radnja.Privremeni() + "/bin";
    std::filesystem::create_directories(bin);
    test_support::WriteFile(bin + "/at", "#!/bin/sh\necho 'at: cannot queue the job' >&2\nexit 1\n");
    std::filesystem::permissions(bin + "/at", std::filesystem::perms::owner_all);
    {
        const test_support::EnvSetting path("PATH", (bin + ":" + std::getenv("PATH")).c_str());
        DrugiJeOdbijen();
    }
    PrviJeNetaknut();
    EXPECT_TRUE(radnja.ImaLiniju("Critical - Zahtev za apdejt odbijen: Greska pri zakazivanju updejta: 1")) << radnja.Log();
}

// A second schedule whose job is queued but cannot be recorded (the place of its number
// taken, right after `at` queued it, by a folder) is refused: its job is taken off the
// queue again, and the first job and its copy stay.
TEST_F(ZakazaniUpdateTest, AJobThatCannotBeRecordedIsRefusedAndTakenOffTheQueue) {
    ZakaziPrvi();
    const std::string bin = radnja.Privremeni() + "/bin";
    std::filesystem::create_directories(bin);
    test_support::WriteFile(bin + "/at", "#!/bin/sh\n'" + platform::FindProgram("at") +
                                             "' \"$@\" || exit\nd=$(dirname \"$2\")\n"
                                             "rm -f \"$d/at-posao\"\nmkdir -p \"$d/at-posao/zauzeto\"\n");
    std::filesystem::permissions(bin + "/at", std::filesystem::perms::owner_all);
    {
        const test_support::EnvSetting path("PATH", (bin + ":" + std::getenv("PATH")).c_str());
        DrugiJeOdbijen();
    }
    PrviJeNetaknut();
}

// `at` starts a job at the start of its minute: a time later in the current minute is
// accepted, and the update program starts no earlier than that second, from the copy
// staged for it.
TEST_F(ZakazaniUpdateTest, ATimeLaterInTheCurrentMinuteStartsNoEarlierThanItsSecond) {
    const std::string zapis = radnja.Privremeni() + "/zapis.txt";
    const test_support::EnvSetting zapisEnv("KOLVIRA_FAKE_UPDATE_RECORD", zapis);
    const auto [vreme, kada] = Uskoro(10, true);
    ASSERT_EQ(Zahtev("update", nullptr, {{"zakazano", vreme}, {"fajl", "sada.7z"}}, 1),
              (Odgovori{{true, "0:Zahtev za apdejt prihvacen"}}))
        << vreme << radnja.Log();
    const std::string posao = Posao();
    program = Program();
    ASSERT_FALSE(program.empty()) << radnja.Log();
    const auto [zapisano, upisano] = Pokrenut(zapis);
    ASSERT_FALSE(zapisano.empty()) << radnja.Log();
    EXPECT_GE(upisano, kada) << "started before " << vreme;
    EXPECT_NE(zapisano.find("folder=" + program + "\n"), std::string::npos) << zapisano;
    EXPECT_NE(zapisano.find("Fajl=sada.7z\n"), std::string::npos) << zapisano;
    EXPECT_FALSE(UReduCekanja(posao));
}

// A scheduled update and an immediate one meet. While the update program that a
// scheduled job started runs, an immediate update is refused and leaves that copy
// whole; while an immediate one runs, a schedule is accepted, and the clean-up of its
// acceptance leaves the running copy whole.
TEST_F(ZakazaniUpdateTest, AScheduledAndAnImmediateUpdateLeaveEachOthersRunningCopyWhole) {
    radnja.Pisi("swapper/paket.7z", "paket");
    const remote_test::LazniUpdate update(radnja.Privremeni());
    const remote_test::ZapisUpdejta ceo{{"program", "isti"}, {"podesavanja", "isti"}, {"paket", "isti"}};
    const std::vector<std::pair<std::string, std::string>> hitan = {{"hitno", "da"}, {"fajl", "paket.7z"}};
    const Odgovori prihvacen{{true, "0:Zahtev za apdejt prihvacen"}};

    const auto [vreme, kada] = Uskoro(10, false);
    ASSERT_EQ(Zahtev("update", nullptr, {{"zakazano", vreme}, {"fajl", "paket.7z"}}, 1), prihvacen) << radnja.Log();
    ASSERT_FALSE(Posao().empty());
    const auto zakazan = update.Pokrenut(120);
    ASSERT_FALSE(zakazan.empty()) << radnja.Log();
    EXPECT_EQ(Zahtev("update", nullptr, hitan, 1), (Odgovori{{false, "0:Zahtev za apdejt odbijen"}})) << radnja.Log();
    EXPECT_EQ(update.Pusti(), ceo) << radnja.Log();
    EXPECT_EQ(update.Pokretanja(), 1);

    update.Iznova();
    ASSERT_EQ(Zahtev("update", nullptr, hitan, 1), prihvacen) << radnja.Log();
    ASSERT_FALSE(update.Pokrenut().empty()) << radnja.Log();
    EXPECT_EQ(Zahtev("update", nullptr, {{"zakazano", Vreme(3600)}}, 1), prihvacen) << radnja.Log();
    EXPECT_FALSE(Posao().empty()) << radnja.Log();
    EXPECT_EQ(update.Pusti(), ceo) << radnja.Log();
    EXPECT_EQ(update.Pokretanja(), 1);
}

// atd runs the jobs it missed as soon as it runs again, after the computer was off at
// their hour: a job started well after its second ends without starting the copy (it
// would stop the tills at an hour no one chose) and gives up its token, so the next
// request removes its folder; one started a little late still starts it. The job is
// taken off the queue, as the computer that was off missed it, and run as atd runs it,
// with the clock moved on.
TEST_F(ZakazaniUpdateTest, AJobThatAtdStartsLongAfterItsSecondDoesNotStartTheUpdate) {
    const std::string faketime = platform::FindProgram("faketime");
    if (faketime.empty()) GTEST_SKIP() << "no faketime";
    const std::string zapis = radnja.Privremeni() + "/zapis.txt";
    const test_support::EnvSetting zapisEnv("KOLVIRA_FAKE_UPDATE_RECORD", zapis);
    struct Slucaj {
        int kasni;  // seconds after its second
        bool pokrece;
    };
    for (const Slucaj slucaj : {Slucaj{60, true}, Slucaj{9 * 60, true}, Slucaj{11 * 60, false}, Slucaj{8 * 3600, false}}) {
        SCOPED_TRACE(slucaj.kasni);
        std::filesystem::remove(zapis);
        ASSERT_EQ(Zahtev("update", nullptr, {{"zakazano", Vreme(3600)}}, 1), (Odgovori{{true, "0:Zahtev za apdejt prihvacen"}}))
            << radnja.Log();
        const std::string posao = Posao();
        program = Program();
        ASSERT_FALSE(posao.empty()) << radnja.Log();
        const std::string folder = program.substr(0, program.rfind('/'));
        const std::string skripta = radnja.Privremeni() + "/at-" + posao + ".sh";
        ASSERT_TRUE(platform::RunAndWait({"at", {"-c", posao}, "", {}, skripta}, 10s).Succeeded());
        ASSERT_TRUE(platform::RunAndWait({"atrm", {posao}, "", {}, ""}, 10s).Succeeded());
        const std::string pomak = "+" + std::to_string(3600 + slucaj.kasni) + "s";
        PustiIzaFaketimea(skripta);
        EXPECT_TRUE(platform::RunAndWait({faketime, {"-f", pomak, "/bin/sh", skripta}, "", {}, skripta + ".izlaz"}, 60s).Succeeded())
            << test_support::ReadFile(skripta + ".izlaz");
        if (slucaj.pokrece) {
            EXPECT_NE(test_support::ReadFile(zapis).find("folder=" + program + "\n"), std::string::npos) << radnja.Log();
            EXPECT_TRUE(std::filesystem::exists(folder + "/pokrenut"));
        } else {
            EXPECT_FALSE(std::filesystem::exists(zapis)) << "started " << slucaj.kasni << " s late";
            EXPECT_FALSE(std::filesystem::exists(folder + "/zakazan"));
            EXPECT_FALSE(std::filesystem::exists(folder + "/pokrenut"));
        }
    }
    // The next request leaves only its own schedule.
    ASSERT_EQ(Zahtev("update", nullptr, {{"zakazano", Vreme(3600)}}, 1), (Odgovori{{true, "0:Zahtev za apdejt prihvacen"}}))
        << radnja.Log();
    EXPECT_FALSE(Posao().empty());
    EXPECT_EQ(remote_test::PosloviUpdejta(), remote_test::PosloviUpdejta(true));
    EXPECT_EQ(remote_test::PosloviUpdejta().size(), 1U);
}

// A schedule's job whose second comes while another update program runs (here one
// started at once) starts nothing beside it: it waits until that one has ended and then
// starts its own copy, or gives up its token when its ten minutes pass first. Each job
// is taken off the queue and run as atd runs it at its second, the clock moved on (and,
// for the ten minutes, running sixty times faster).
TEST_F(ZakazaniUpdateTest, AJobWaitsWithinItsTenMinutesWhileAnotherUpdateProgramRuns) {
    const std::string faketime = platform::FindProgram("faketime");
    if (faketime.empty()) GTEST_SKIP() << "no faketime";
    radnja.Pisi("swapper/paket.7z", "paket");
    const remote_test::LazniUpdate update(radnja.Privremeni());
    const Odgovori prihvacen{{true, "0:Zahtev za apdejt prihvacen"}};
    ASSERT_EQ(Zahtev("update", nullptr, {{"hitno", "da"}, {"fajl", "paket.7z"}}, 1), prihvacen) << radnja.Log();
    ASSERT_FALSE(update.Pokrenut().empty()) << radnja.Log();
    const auto zakazi = [&](std::string& folder, std::string& skripta) {
        ASSERT_EQ(Zahtev("update", nullptr, {{"zakazano", Vreme(3600)}, {"fajl", "paket.7z"}}, 1), prihvacen) << radnja.Log();
        const std::string posao = Posao();
        folder = Program();
        ASSERT_FALSE(posao.empty()) << radnja.Log();
        skripta = radnja.Privremeni() + "/at-" + posao + ".sh";
        ASSERT_TRUE(platform::RunAndWait({"at", {"-c", posao}, "", {}, skripta}, 10s).Succeeded());
        ASSERT_TRUE(platform::RunAndWait({"atrm", {posao}, "", {}, ""}, 10s).Succeeded());
        PustiIzaFaketimea(skripta);
        folder = folder.substr(0, folder.rfind('/'));
    };

    std::string folder, skripta;
    zakazi(folder, skripta);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(platform::RunAndWait({faketime, {"-f", "+3600s x60", "/bin/sh", skripta}, "", {}, skripta + ".izlaz"}, 120s).Succeeded())
        << test_support::ReadFile(skripta + ".izlaz");
    EXPECT_EQ(update.Pokretanja(), 1) << "started beside the running update program";
    EXPECT_FALSE(std::filesystem::exists(folder + "/zakazan"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/pokrenut"));

    zakazi(folder, skripta);
    if (HasFatalFailure()) return;
    const platform::StartResult posao = platform::StartChild({faketime, {"-f", "+3600s", "/bin/sh", skripta}, "", {}, skripta + ".izlaz"});
    ASSERT_TRUE(posao.Started());
    EXPECT_EQ(update.Pusti(), (remote_test::ZapisUpdejta{{"program", "isti"}, {"podesavanja", "isti"}, {"paket", "isti"}}));
    const auto kraj = std::filesystem::last_write_time(update.zapis + ".kraj");
    const auto rok = std::chrono::steady_clock::now() + 120s;
    while (update.Pokrenut(1)["folder"] != folder + "/program" && std::chrono::steady_clock::now() < rok) std::this_thread::sleep_for(50ms);
    EXPECT_EQ(update.Pokrenut(1)["folder"], folder + "/program") << test_support::ReadFile(skripta + ".izlaz");
    EXPECT_GE(std::filesystem::last_write_time(update.zapis), kraj) << "started before the other update program ended";
    EXPECT_EQ(update.Pokretanja(), 2);
    update.Pusti();
    int stanje = 0;
    ::waitpid(posao.pid, &stanje, 0);
}

// The parent of the process; 0 when it cannot be read.
pid_t Roditelj(pid_t proces) {
    const std::string stanje = test_support::ReadFile("/proc/" + std::to_string(proces) + "/stat");
    const auto kraj = stanje.rfind(')');
    if (kraj == std::string::npos) return 0;
    std::istringstream polja(stanje.substr(kraj + 1));
    std::string slovo;
    pid_t roditelj = 0;
    polja >> slovo >> roditelj;
    return roditelj;
}

// Whether a `flock` below the process (faketime runs its program as a child) waits: the
// job at its start lock.
bool CekaNaBravi(pid_t posao) {
    for (const platform::ProcessEntry& proces : platform::ListProcesses()) {
        if (proces.name != "flock") continue;
        for (pid_t predak = Roditelj(proces.pid); predak > 1; predak = Roditelj(predak))
            if (predak == posao) return true;
    }
    return false;
}

// A job whose second comes while an update to start at once is accepted (checked, copied
// and answered, not yet started) waits for that update program instead of starting its
// own beside it, and starts its own once that one has ended.
TEST_F(ZakazaniUpdateTest, AJobWhoseHourComesWhileAnImmediateUpdateIsAcceptedStartsOnlyAfterIt) {
    const std::string faketime = platform::FindProgram("faketime");
    if (faketime.empty()) GTEST_SKIP() << "no faketime";
    radnja.Pisi("swapper/paket.7z", "paket");
    const remote_test::LazniUpdate update(radnja.Privremeni());
    ASSERT_EQ(Zahtev("update", nullptr, {{"zakazano", Vreme(3600)}, {"fajl", "paket.7z"}}, 1),
              (Odgovori{{true, "0:Zahtev za apdejt prihvacen"}}))
        << radnja.Log();
    const std::string posao = Posao();
    const std::string kopijaPosla = Program();
    ASSERT_FALSE(posao.empty()) << radnja.Log();
    const std::string skripta = radnja.Privremeni() + "/at-" + posao + ".sh";
    ASSERT_TRUE(platform::RunAndWait({"at", {"-c", posao}, "", {}, skripta}, 10s).Succeeded());
    ASSERT_TRUE(platform::RunAndWait({"atrm", {posao}, "", {}, ""}, 10s).Succeeded());
    PustiIzaFaketimea(skripta);

    // As the broker's handler takes it: accepted, then answered, then started.
    const ZaglavljaPoruke hitno{{"tip", "update"}, {"hitno", "da"}, {"fajl", "paket.7z"}};
    TIBEWrapper izvrsilac;
    ASSERT_TRUE(izvrsilac.PrihvatiZahtevZaUpdate(hitno)) << radnja.Log();
    const platform::StartResult job = platform::StartChild({faketime, {"-f", "+3600s", "/bin/sh", skripta}, "", {}, skripta + ".izlaz"});
    ASSERT_TRUE(job.Started());
    const auto rok = std::chrono::steady_clock::now() + 120s;
    while (update.Pokretanja() == 0 && !CekaNaBravi(job.pid) && std::chrono::steady_clock::now() < rok)
        std::this_thread::sleep_for(20ms);
    izvrsilac.ObradiZahtevZaUpdate(hitno);
    // Until the immediate one shows its start (the job's, if it started first, is no sign).
    const auto rokHitnog = std::chrono::steady_clock::now() + 120s;
    while ((update.Pokretanja() == 0 || update.Pokrenut(1)["folder"] == kopijaPosla) &&
           std::chrono::steady_clock::now() < rokHitnog)
        std::this_thread::sleep_for(50ms);
    EXPECT_EQ(update.Pokretanja(), 1) << "two update programs run side by side";

    EXPECT_EQ(update.Pusti(), (remote_test::ZapisUpdejta{{"program", "isti"}, {"podesavanja", "isti"}, {"paket", "isti"}}));
    const auto rokPosla = std::chrono::steady_clock::now() + 120s;
    while (update.Pokrenut(1)["folder"] != kopijaPosla && std::chrono::steady_clock::now() < rokPosla)
        std::this_thread::sleep_for(50ms);
    EXPECT_EQ(update.Pokrenut(1)["folder"], kopijaPosla) << test_support::ReadFile(skripta + ".izlaz");
    EXPECT_EQ(update.Pokretanja(), 2);
    update.Pusti();
    int stanje = 0;
    ::waitpid(job.pid, &stanje, 0);
}

// The state folder on a file system that refuses RENAME_EXCHANGE (bindfs here; NFS,
// CIFS, ecryptfs alike): schedules are accepted as on any other, a later one replaces
// the earlier one whole, and its update program starts from its own copy.
TEST_F(ZakazaniUpdateTest, WithoutRenameExchangeALaterScheduleReplacesTheEarlierOneAndRunsItsOwnCopy) {
    const auto mounted =
        test_support::MountedFolder::Bindfs(radnja.Privremeni() + "/stanje-izvor", platform::Where(platform::Place::StateFolder));
    if (!mounted.Mounted()) GTEST_SKIP() << mounted.Why();
    const std::string zapis = radnja.Privremeni() + "/zapis.txt";
    const test_support::EnvSetting zapisEnv("KOLVIRA_FAKE_UPDATE_RECORD", zapis);
    ZakaziPrvi();
    const std::string prviFolder = program.substr(0, program.rfind('/'));
    const auto [vreme, kada] = Uskoro(10, false);
    ASSERT_EQ(Zahtev("update", nullptr, {{"zakazano", vreme}, {"fajl", "drugi.7z"}}, 1),
              (Odgovori{{true, "0:Zahtev za apdejt prihvacen"}}))
        << radnja.Log();
    const std::string drugi = Posao();
    const std::string drugiProgram = Program();
    EXPECT_EQ(NasiPoslovi(), std::vector<std::string>{drugi});
    EXPECT_FALSE(UReduCekanja(prvi));
    EXPECT_FALSE(std::filesystem::exists(prviFolder));
    const auto [zapisano, upisano] = Pokrenut(zapis);
    ASSERT_FALSE(zapisano.empty()) << radnja.Log();
    EXPECT_GE(upisano, kada);
    EXPECT_NE(zapisano.find("folder=" + drugiProgram + "\n"), std::string::npos) << zapisano;
    EXPECT_NE(zapisano.find("Fajl=drugi.7z\n"), std::string::npos) << zapisano;
    EXPECT_EQ(radnja.Log().find("Critical"), std::string::npos) << radnja.Log();
}

// A time already past (a request that waited overnight in the queue of a shop that was
// offline) would never start: it is refused, and nothing is staged or queued.
TEST_F(ZakazaniUpdateTest, ATimeAlreadyPastIsRefusedNeverAccepted) {
    for (const int sekundi : {-12 * 3600, -60, -1}) {
        const std::string vreme = Vreme(sekundi);
        EXPECT_EQ(Zahtev("update", nullptr, {{"zakazano", vreme}}, 1), (Odgovori{{false, "0:Zahtev za apdejt odbijen"}}))
            << vreme << radnja.Log();
        EXPECT_TRUE(radnja.ImaLiniju("Critical - Zahtev za apdejt odbijen: zakazano vreme " + vreme + " je proslo")) << radnja.Log();
        EXPECT_TRUE(Posao().empty());
    }
    EXPECT_TRUE(remote_test::PosloviUpdejta().empty());
    // A time ahead is accepted and queued.
    EXPECT_EQ(Zahtev("update", nullptr, {{"zakazano", Vreme(3600)}}, 1),
              (Odgovori{{true, "0:Zahtev za apdejt prihvacen"}}))
        << radnja.Log();
    const std::string posao = Posao();
    EXPECT_TRUE(!posao.empty() && UReduCekanja(posao)) << radnja.Log();
}


// A folder that a process works in or runs a program from is not removed when a new
// schedule is accepted: the earlier layout's copy (DrelmoUpdate/program, its job's
// number beside it) or the folder of the schedule the new one replaces, held by this
// program itself (restarted from there by an update), a technician's shell, or an update
// program running from it. The earlier job gives way all the same, the new job runs
// from its own folder whatever this program's current folder (once an update program
// running from the held folder has ended: no two run at once), and the held folder goes
// at a later request once nothing holds it.
TEST_F(ZakazaniUpdateTest, AFolderAProcessWorksInOrRunsFromStaysAndTheAcceptedJobRuns) {
    const std::string zapis = radnja.Privremeni() + "/zapis.txt";
    const test_support::EnvSetting zapisEnv("KOLVIRA_FAKE_UPDATE_RECORD", zapis);
    enum class Drzalac { OvajProgram, Ljuska, ProgramIzFoldera };
    const struct {
        const char* ime;
        Drzalac drzalac;
        bool stariRaspored;  // else the folder of the schedule the new one replaces
    } slucajevi[] = {
        {"this program in the earlier layout", Drzalac::OvajProgram, true},
        {"a shell in the earlier layout", Drzalac::Ljuska, true},
        {"an update program of the earlier layout", Drzalac::ProgramIzFoldera, true},
        {"this program in the replaced schedule's folder", Drzalac::OvajProgram, false},
        {"a shell in the replaced schedule's folder", Drzalac::Ljuska, false},
    };
    for (const auto& slucaj : slucajevi) {
        SCOPED_TRACE(slucaj.ime);
        std::filesystem::remove(zapis);
        std::string drzan;
        std::string raniji;  // the earlier schedule's `at` job
        if (slucaj.stariRaspored) {
            drzan = platform::UpdateFolder() + "/program";
            std::filesystem::create_directories(drzan);
            // As the copy was made: the update program with the settings it restarts this
            // program with.
            std::filesystem::copy_file("/bin/sleep", drzan + "/swapper");
            std::filesystem::copy_file(radnja.Fajl("confQV.json"), drzan + "/confQV.json");
            const std::string izlaz = radnja.Privremeni() + "/stari-posao.txt";
            std::filesystem::remove(izlaz);
            platform::RunAndWait({"at", {"-f", "/dev/null", "-t", godina + "01020304"}, "", {}, izlaz}, 10s);
            const std::string ispis = test_support::ReadFile(izlaz);
            const auto broj = ispis.find("job ");
            ASSERT_NE(broj, std::string::npos) << ispis;
            raniji = ispis.substr(broj + 4, ispis.find(' ', broj + 4) - broj - 4);
            poslovi.push_back(raniji);
            test_support::WriteFile(platform::UpdateFolder() + "/at-posao", raniji);
        } else {
            ZakaziPrvi();
            drzan = program;
            raniji = prvi;
        }
        ASSERT_TRUE(UReduCekanja(raniji));
        std::optional<test_support::CurrentFolder> tekuci;
        pid_t drzi = -1;
        if (slucaj.drzalac == Drzalac::OvajProgram) tekuci.emplace(drzan);
        if (slucaj.drzalac == Drzalac::Ljuska) drzi = platform::StartDetached({"/bin/sleep", {"600"}, drzan, {}, ""}).pid;
        if (slucaj.drzalac == Drzalac::ProgramIzFoldera) drzi = platform::StartDetached({drzan + "/swapper", {"600"}, "/", {}, ""}).pid;

        const auto [vreme, kada] = Uskoro(10, false);
        EXPECT_EQ(Zahtev("update", nullptr, {{"zakazano", vreme}, {"fajl", "novi.7z"}}, 1),
                  (Odgovori{{true, "0:Zahtev za apdejt prihvacen"}}))
            << radnja.Log();
        const std::string novi = Program();
        EXPECT_FALSE(UReduCekanja(raniji)) << "the earlier job is still queued";
        EXPECT_TRUE(std::filesystem::exists(drzan)) << "a held folder was removed";
        if (slucaj.drzalac == Drzalac::ProgramIzFoldera) {
            platform::EndProcess(drzi);
            drzi = -1;
        }
        const auto [zapisano, upisano] = Pokrenut(zapis);
        EXPECT_NE(zapisano.find("folder=" + novi + "\n"), std::string::npos) << "the accepted job did not run\n" << zapisano << radnja.Log();
        EXPECT_NE(zapisano.find("Fajl=novi.7z\n"), std::string::npos) << zapisano;

        tekuci.reset();
        if (drzi > 0) platform::EndProcess(drzi);
        EXPECT_EQ(Zahtev("update", nullptr, {{"zakazano", Vreme(3600)}}, 1), (Odgovori{{true, "0:Zahtev za apdejt prihvacen"}}))
            << radnja.Log();
        EXPECT_FALSE(std::filesystem::exists(drzan)) << "a folder no longer held stays";
        EXPECT_EQ(remote_test::PosloviUpdejta(), remote_test::PosloviUpdejta(true));
        for (const std::string& posao : NasiPoslovi()) platform::RunAndWait({"atrm", {posao}, "", {}, ""}, 10s);
        std::filesystem::remove_all(platform::UpdateFolder());
    }
}

// The shop's clock in a zone with summer time (TZ set before the copy starts; every tool
// it starts, and the test's own user manager, take it). Each scheduler in turn: `at`,
// and a systemd user timer (lingering on, the manager of the test's own).
class ObaPlaneraTest : public ZakazaniUpdateTest {
protected:
    enum class Planer { At, Systemd };

    struct Zona {
        explicit Zona(const char* ime) { tz.emplace("TZ", ime), ::tzset(); }
        ~Zona() { tz.reset(), ::tzset(); }
        std::optional<test_support::EnvSetting> tz;
    };

    // Sets up the scheduler; false (with the reason) where this computer cannot run it.
    bool Koristi(Planer planer) {
        if (planer == Planer::At) return true;
        test_support::WriteFile(linger + "/" + ::getpwuid(::geteuid())->pw_name, "");
        systemd.emplace(radnja.Privremeni() + "/systemd");
        return systemd->Running();
    }

    // The one accepted schedule's folder, "" when there is not exactly one.
    static std::string Zakazan() {
        const std::vector<std::string> zakazani = remote_test::PosloviUpdejta(true);
        return zakazani.size() == 1 ? zakazani[0] : "";
    }

    // Whether the schedule's job will still start its copy: its `at` job waits in the
    // queue, or its timer runs with a time to fire.
    bool PosaoCeka(const std::string& folder) {
        if (!systemd) {
            const std::string broj = test_support::ReadFile(folder + "/at-posao");
            if (!broj.empty()) poslovi.push_back(broj);
            return !broj.empty() && UReduCekanja(broj);
        }
        const std::string tajmer = "PelorinUpdate-" + folder.substr(folder.rfind("/posao-") + 7) + ".timer";
        return systemd->Property(tajmer, "ActiveState") == "active" && !systemd->Property(tajmer, "NextElapseUSecRealtime").empty();
    }

    // "zakazano" on the day of the year's change of the clock in the month, at the time.
    std::string Dana(unsigned mesec, const std::string& vreme) const {
        using namespace std::chrono;
        const year_month_day dan{sys_days{year{std::stoi(godina)} / month{mesec} / Sunday[last]}};
        char tekst[16];
        std::snprintf(tekst, sizeof tekst, "%02u/%02u/%s ", static_cast<unsigned>(dan.day()), mesec, godina.c_str());
        return tekst + vreme;
    }

    Zona zona{"Europe/Belgrade"};
    std::optional<test_support::UserSystemd> systemd;
};

// A time in the hour the clock skips in spring never comes (a timer set to it never
// fires): it is refused on either scheduler, and the schedule accepted before keeps its
// copy and its job. The seconds on either side of the gap are accepted and each takes
// the earlier one's place.
TEST_F(ObaPlaneraTest, ATimeTheClockSkipsIsRefusedAndTheEarlierScheduleStays) {
    for (const Planer planer : {Planer::At, Planer::Systemd}) {
        SCOPED_TRACE(planer == Planer::At ? "at" : "systemd");
        if (!Koristi(planer)) GTEST_SKIP() << "no systemd user manager here: " << systemd->Why();
        ASSERT_EQ(Zahtev("update", nullptr, {{"zakazano", "01/02/" + godina + " 03:04:05"}}, 1),
                  (Odgovori{{true, "0:Zahtev za apdejt prihvacen"}}))
            << radnja.Log();
        EXPECT_TRUE(radnja.ImaLiniju(planer == Planer::At ? "Info - Update se zakazuje programom at (nema korisnickog systemd-a)."
                                                          : "Info - Update se zakazuje korisnickim systemd tajmerom PelorinUpdate."))
            << radnja.Log();
        std::string ranije = Zakazan();
        ASSERT_TRUE(!ranije.empty() && PosaoCeka(ranije)) << radnja.Log();
        for (const char* preskocen : {"02:30:00", "02:00:00", "02:59:59"}) {
            const std::string vreme = Dana(3, preskocen);
            EXPECT_EQ(Zahtev("update", nullptr, {{"zakazano", vreme}}, 1), (Odgovori{{false, "0:Zahtev za apdejt odbijen"}}))
                << vreme << radnja.Log();
            EXPECT_TRUE(radnja.ImaLiniju("Critical - Zahtev za apdejt odbijen: zakazano vreme " + vreme +
                                         " ne postoji po lokalnom satu (sat ga preskace)"))
                << radnja.Log();
            EXPECT_EQ(Zakazan(), ranije) << vreme;
            EXPECT_TRUE(PosaoCeka(ranije)) << vreme << ": the earlier job is gone";
            EXPECT_EQ(remote_test::PosloviUpdejta(), std::vector<std::string>{ranije});
        }
        for (const char* postoji : {"01:59:59", "03:00:00"}) {
            const std::string vreme = Dana(3, postoji);
            EXPECT_EQ(Zahtev("update", nullptr, {{"zakazano", vreme}}, 1), (Odgovori{{true, "0:Zahtev za apdejt prihvacen"}}))
                << vreme << radnja.Log();
            const std::string novi = Zakazan();
            EXPECT_TRUE(!novi.empty() && novi != ranije && PosaoCeka(novi)) << vreme << radnja.Log();
            EXPECT_FALSE(std::filesystem::exists(ranije));
            ranije = novi;
        }
        // The other scheduler starts from an empty update folder.
        for (const std::string& posao : NasiPoslovi()) platform::RunAndWait({"atrm", {posao}, "", {}, ""}, 10s);
        std::filesystem::remove_all(platform::UpdateFolder());
    }
}

// A time the clock shows twice in autumn starts the update once, at its second showing
// (standard time), on either scheduler: `at` queues the job then, and the timer fires
// at the first showing while the job's script waits for the second (its `date -d`).
// Both read the time in the same zone, and the token lets only one start through.
TEST_F(ObaPlaneraTest, ATimeTheClockShowsTwiceStartsAtItsSecondShowingOnEitherScheduler) {
    using namespace std::chrono;
    const std::string vreme = Dana(10, "02:30:00");
    const year_month_day dan{sys_days{year{std::stoi(godina)} / October / Sunday[last]}};
    const auto drugi = sys_days{dan} + 1h + 30min;  // 02:30 CET in UTC
    const std::string izlaz = radnja.Privremeni() + "/cilj.txt";
    const std::string lokalno = godina + "-10-" + std::to_string(static_cast<unsigned>(dan.day())) + " 02:30:00";
    ASSERT_TRUE(platform::RunAndWait({"date", {"-d", lokalno, "+%s"}, "", {}, izlaz}, 10s).Succeeded());
    EXPECT_EQ(std::stoll(test_support::ReadFile(izlaz)), duration_cast<seconds>(drugi.time_since_epoch()).count())
        << "the job's script waits for another second";
    for (const Planer planer : {Planer::At, Planer::Systemd}) {
        SCOPED_TRACE(planer == Planer::At ? "at" : "systemd");
        if (!Koristi(planer)) GTEST_SKIP() << "no systemd user manager here: " << systemd->Why();
        ASSERT_EQ(Zahtev("update", nullptr, {{"zakazano", vreme}}, 1), (Odgovori{{true, "0:Zahtev za apdejt prihvacen"}}))
            << radnja.Log();
        const std::string folder = Zakazan();
        ASSERT_TRUE(!folder.empty() && PosaoCeka(folder)) << radnja.Log();
        if (planer == Planer::At) {
            const std::string spisak = radnja.Privremeni() + "/atq-utc.txt";
            std::filesystem::remove(spisak);
            platform::RunAndWait({"atq", {}, "", {{"TZ", "UTC0"}}, spisak}, 10s);
            const std::string broj = test_support::ReadFile(folder + "/at-posao");
            const std::string cekanje = test_support::ReadFile(spisak);
            EXPECT_NE(cekanje.find(broj + "\t"), std::string::npos) << cekanje;
            EXPECT_NE(cekanje.find(" 01:30:00 "), std::string::npos) << "not queued at the second showing\n" << cekanje;
        } else {
            const std::string tajmer = "PelorinUpdate-" + folder.substr(folder.rfind("/posao-") + 7) + ".timer";
            const std::string sledece = systemd->Property(tajmer, "NextElapseUSecRealtime");
            EXPECT_NE(sledece.find("02:30:00 CEST"), std::string::npos) << "fires after the script's second: " << sledece;
        }
        for (const std::string& posao : NasiPoslovi()) platform::RunAndWait({"atrm", {posao}, "", {}, ""}, 10s);
        std::filesystem::remove_all(platform::UpdateFolder());
    }
}

// The earlier layout's timer (PelorinUpdate) gives way to the first accepted schedule
// also when its copy is kept for a process working in it: the kept copy never starts.
TEST_F(ObaPlaneraTest, TheEarlierLayoutsTimerGivesWayThoughItsCopyIsKeptForAProcessInIt) {
    if (!Koristi(Planer::Systemd)) GTEST_SKIP() << "no systemd user manager here: " << systemd->Why();
    const std::string stari = platform::UpdateFolder() + "/program";
    std::filesystem::create_directories(stari);
    std::filesystem::copy_file(FAKE_UPDATE_PROGRAM, stari + "/swapper");
    const std::string jedinice = std::string(std::getenv("XDG_CONFIG_HOME")) + "/systemd/user/PelorinUpdate";
    test_support::WriteFile(jedinice + ".service", "[Service]\nType=simple\nWorkingDirectory=" + stari + "\nExecStart=" + stari +
                                                       "/swapper --" + radnja.Bazni() + "\n");
    test_support::WriteFile(jedinice + ".timer", "[Timer]\nOnCalendar=" + godina +
                                                     "-02-01 03:04:05\nUnit=PelorinUpdate.service\n\n[Install]\nWantedBy=timers.target\n");
    for (const std::vector<std::string>& korak : {std::vector<std::string>{"--user", "daemon-reload"},
                                                  std::vector<std::string>{"--user", "enable", "--now", "PelorinUpdate.timer"}}) {
        ASSERT_TRUE(platform::RunAndWait({"systemctl", korak, "", {}, ""}, 10s).Succeeded());
    }
    ASSERT_EQ(systemd->Property("PelorinUpdate.timer", "ActiveState"), "active");
    const pid_t ljuska = platform::StartDetached({"/bin/sleep", {"600"}, stari, {}, ""}).pid;

    EXPECT_EQ(Zahtev("update", nullptr, {{"zakazano", Vreme(3600)}}, 1), (Odgovori{{true, "0:Zahtev za apdejt prihvacen"}}))
        << radnja.Log();
    EXPECT_TRUE(std::filesystem::exists(stari + "/swapper"));
    EXPECT_NE(systemd->Property("PelorinUpdate.timer", "ActiveState"), "active") << "the earlier timer still runs";
    EXPECT_FALSE(std::filesystem::exists(jedinice + ".timer"));
    platform::EndProcess(ljuska);
}

}  // namespace
