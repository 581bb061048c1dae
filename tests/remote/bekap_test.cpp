// The database backup of an upload: gbak through the server into the work folder, the
// copy under an nbackup lock, and the checks before either.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>

#include "db/connection.h"
#include "db/statement.h"
#include "platform/process_start.h"
#include "proc_lozinke.h"
#include "radnja.h"
#include "remote/alati_baze.h"
#include "remote/ibe_wrapper.h"
#include "remote/rokovi_alata.h"
#include "support/env_setting.h"
#include "support/fixture_connection.h"
#include "support/services.h"

namespace {

using remote_test::Radnja;

// A tool's limit for one scope; the old one comes back afterwards.
class RokAlata {
public:
    RokAlata(std::atomic<std::chrono::milliseconds>& rok, std::chrono::milliseconds vrednost)
        : rok_(rok), prethodni_(rok.exchange(vrednost)) {}
    ~RokAlata() { rok_ = prethodni_; }
    RokAlata(const RokAlata&) = delete;
    RokAlata& operator=(const RokAlata&) = delete;

private:
    std::atomic<std::chrono::milliseconds>& rok_;
    std::chrono::milliseconds prethodni_;
};

platform::ProgramRun Gbak(std::vector<std::string> argumenti) {
    const auto& servisi = test_support::Services();
    return {"gbak", std::move(argumenti), "", {{"ISC_USER", servisi.fbUser}, {"ISC_PASSWORD", servisi.fbPassword}}, ""};
}

class BekapTest : public ::testing::Test {
protected:
    void SetUp() override {
        radnja.lokalna.RunSql("create table bekap (a integer); insert into bekap values (11); insert into bekap values (12); commit;");
        ASSERT_TRUE(izvrsilac.OcistiTempFolder()->DajUspeh());
    }

    // The backup state of the database: 0 normal, 1 locked (stalled), 2 merge.
    std::string StanjeBekapa() const {
        return radnja.lokalna.QueryColumn("select mon$backup_state from mon$database").at(0);
    }

    Radnja radnja;
    TIBEWrapper izvrsilac;
};

TEST_F(BekapTest, GbakWritesABackupThatRestoresToTheSameDataWithoutAPasswordOnItsCommandLine) {
    const auto& servisi = test_support::Services();
    // The real gbak behind a fake that records how it was called.
    const std::string gbak = remote_test::LazniAlat(radnja.Privremeni(), "gbak", "exec /usr/bin/gbak \"$@\"");
    const test_support::EnvSetting alat("KOLVIRA_GBAK", gbak);
    remote_test::PosmatracKomandi posmatrac(servisi.fbPassword);
    const auto rezultat = izvrsilac.BekapujBazu("Baza--abcdefgh");
    EXPECT_TRUE(posmatrac.Zaustavi().empty());
    EXPECT_GT(posmatrac.Pregledano(), 0);  // the tools were seen while they ran
    ASSERT_TRUE(rezultat->DajUspeh()) << rezultat->DajPoruku();
    EXPECT_EQ(izvrsilac.Folderi->NazivArhive, "Baza--abcdefgh.fbk");
    const std::string bekap = radnja.Radni() + "/Baza--abcdefgh.fbk";
    EXPECT_EQ(test_support::ReadFile(gbak + ".pozivi"),
              "-b " + izvrsilac.IbePodesavanja->Baza.DajKonekcioniString() + " " + bekap + " lozinka:da\n");

    // The server reads the backup back from a folder of its own.
    const std::string kopija = radnja.lokalna.Folder() + "/kopija.fbk";
    std::filesystem::copy_file(bekap, kopija);
    const std::string vracena = radnja.lokalna.Folder() + "/vracena.fdb";
    ASSERT_TRUE(platform::RunAndWait(Gbak({"-c", kopija, servisi.fbHost + "/" + servisi.fbPort + ":" + vracena}),
                                     std::chrono::seconds(60)).Succeeded());
    db::ConnectionParams parametri = test_support::ConnectionParamsFor(radnja.lokalna);
    parametri.database = vracena;
    db::Connection konekcija(parametri);
    db::Statement upit(konekcija, "select count(*) as broj, sum(a) as zbir from bekap");
    upit.Open();
    EXPECT_EQ(upit.FieldByName("BROJ").AsInteger(), 2);
    EXPECT_EQ(upit.FieldByName("ZBIR").AsInteger(), 23);
}

TEST_F(BekapTest, ChecksBeforeTheToolAndAToolThatFails) {
    const std::string lozinka = "Pogresna-Lozinka-Baze";
    izvrsilac.IbePodesavanja->Baza.Lozinka = lozinka;
    EXPECT_EQ(izvrsilac.BekapujBazu("Baza--x")->DajPoruku(), "Neuspeh kod bekapovanja baze");
    EXPECT_TRUE(radnja.ImaLiniju("Critical - Neuspeh kod bekapovanja baze"));
    EXPECT_EQ(izvrsilac.Folderi->NazivArhive, "Baza--x.fbk");
    EXPECT_EQ(radnja.Log().find(lozinka), std::string::npos);

    // A gbak that outlives its limit is ended.
    const test_support::EnvSetting alat("KOLVIRA_GBAK", remote_test::LazniAlat(radnja.Privremeni(), "gbak", "exec sleep 60"));
    const auto prethodni = Rokovi().gbak.load();
    Rokovi().gbak = std::chrono::milliseconds(500);
    EXPECT_EQ(izvrsilac.BekapujBazu("Baza--y")->DajPoruku(), "Neuspeh kod bekapovanja baze");
    Rokovi().gbak = prethodni;

    izvrsilac.IbePodesavanja->Baza.Fajl = "nema.fdb";
    EXPECT_EQ(izvrsilac.BekapujBazu("Baza--z")->DajPoruku(), "Neuspeo pristup bazi: " + radnja.lokalna.Folder() + "//nema.fdb");
    izvrsilac.IbePodesavanja->Baza.Folder = "C:\\Baze\\";
    EXPECT_EQ(izvrsilac.BekapujBazu("Baza--z")->DajPoruku(), "Neuspeo pristup bazi: C:\\Baze\\nema.fdb");
}

TEST_F(BekapTest, TheCopyUnderLockAlwaysEndsUnlocked) {
    // The real nbackup reaches the server in well under the program's 2 s on a quiet
    // machine, not always beside a full parallel run under a sanitizer: what is checked
    // here is the unlock after every outcome, so its runs get a bound a busy machine meets.
    const RokAlata rok(Rokovi().nbackup, std::chrono::seconds(60));
    const TFBBaza& baza = izvrsilac.IbePodesavanja->Baza;
    const std::string putanja = radnja.lokalna.Path();
    std::string naziv = "Baza--k";
    const auto kopija = KopijaPodBravom(baza, putanja, radnja.Radni() + "/Baza--k.fdb", naziv, "Baza--k.fdb", *izvrsilac.Logger);
    ASSERT_TRUE(kopija->DajUspeh()) << kopija->DajPoruku();
    EXPECT_EQ(naziv, "Baza--k.fdb");
    EXPECT_GT(std::filesystem::file_size(radnja.Radni() + "/Baza--k.fdb"), 0U);
    EXPECT_EQ(StanjeBekapa(), "0");

    // A copy that fails still unlocks.
    const auto neuspela = KopijaPodBravom(baza, putanja, radnja.Radni() + "/nema/Baza--k.fdb", naziv, "x", *izvrsilac.Logger);
    EXPECT_EQ(neuspela->DajPoruku().rfind("Neuspeh kod kopiranja baze: ", 0), 0U) << neuspela->DajPoruku();
    EXPECT_EQ(StanjeBekapa(), "0");

    // A lock that fails, or does not answer in time, is followed by an unlock all the same.
    // The silent lock is ended at its limit, which only has to outlast the line each
    // fake writes first; the unlock after it finds nothing locked.
    const struct {
        const char* telo;
        std::chrono::milliseconds rok;
    } brave[] = {
        {"case \"$1\" in -L) exit 1;; esac; exec /usr/bin/nbackup \"$@\"", std::chrono::seconds(60)},
        {"case \"$1\" in -L) exec sleep 60;; esac; exec /usr/bin/nbackup \"$@\"", std::chrono::seconds(5)},
    };
    for (const auto& brava : brave) {
        const RokAlata rokBrave(Rokovi().nbackup, brava.rok);
        const std::string nbackup = remote_test::LazniAlat(radnja.Privremeni(), "nbackup", brava.telo);
        std::filesystem::remove(nbackup + ".pozivi");
        const test_support::EnvSetting alat("KOLVIRA_NBACKUP", nbackup);
        naziv = "Baza--k";
        EXPECT_EQ(KopijaPodBravom(baza, putanja, radnja.Radni() + "/l.fdb", naziv, "l.fdb", *izvrsilac.Logger)->DajPoruku(),
                  "Neuspeh kod zakljucavanja baze");
        EXPECT_EQ(naziv, "Baza--k");
        EXPECT_EQ(test_support::ReadFile(nbackup + ".pozivi"), "-L " + putanja + " lozinka:da\n-UN " + putanja + " lozinka:da\n");
    }
    EXPECT_TRUE(radnja.ImaLiniju("Critical - Neuspeh kod zakljucavanja baze"));
}

}  // namespace
