// The individual receipts step and the credit sales step.
#include <stdexcept>

#include "platform/exception.h"
#include "support/glavna/shell_test.h"

namespace glavna_test {
namespace {

// The steps are called directly on the form, case after case, over the same recording modules.
class KoraciTest : public ShellTest {
protected:
    // The steps reach the modules only through the recording seam: no database.
    KoraciTest() : ShellTest({.databases = test_support::ShopDatabases::None}) { Napravi(); }

    // The lines written since the mark, each holding its expected text.
    void ProveriNoveLinije(std::size_t oznaka, const std::vector<std::string>& ocekivane) {
        const std::vector<std::string> nove = prodavnica.Log().Lines(oznaka);
        // The count must match exactly, so an unexpected extra log line fails the case.
        ASSERT_EQ(nove.size(), ocekivane.size());
        for (std::size_t i = 0; i < ocekivane.size(); ++i)
            EXPECT_NE(nove[i].find(ocekivane[i]), std::string::npos) << nove[i];
    }
};

TEST_F(KoraciTest, NovcanoStartRunsDeletedReceiptsAfterAFailedRunButNotAfterAnError) {
    const std::string regularni = " - Critical - Greska pri slanju regularnih racuna";
    const std::string obrisani = " - Critical - Greska pri slanju obrisanih racuna";
    struct Slucaj {
        const char* ime;
        std::function<bool(bool)> kopiranje;
        int brojObrisanih;  // runs over deleted receipts
        std::vector<std::string> linije;
    };
    // The copying seam gets false for the regular receipts and true for the deleted ones. A false
    // result logs its own line and the deleted run still follows. Abort (code 1) or a standard
    // exception (code 2) in the regular run skips the deleted run. Any other throw, here in the
    // deleted run, logs code 3.
    const Slucaj slucajevi[] = {
        {"both succeed", [](bool) { return true; }, 1, {}},
        {"regular fails", [](bool o) { return o; }, 1, {regularni}},
        {"both fail", [](bool) { return false; }, 1, {regularni, obrisani}},
        {"regular aborts", [](bool) -> bool { throw platform::Abort(); }, 0, {" - Critical - NovcanoStart 1 = Operation aborted"}},
        {"regular lacks its address",
         [](bool) -> bool { throw std::runtime_error("Kljuc sinhroApi ne postoji unutar sekcije udaljeno"); }, 0,
         {" - Critical - NovcanoStart 2 = Kljuc sinhroApi ne postoji unutar sekcije udaljeno"}},
        {"deleted throws anything", [](bool o) -> bool { return o ? throw 7 : true; }, 1,
         {" - Critical - NovcanoStart 3 = nedefinisana greska"}},
    };
    for (const Slucaj& slucaj : slucajevi) {
        SCOPED_TRACE(slucaj.ime);
        const std::size_t oznaka = prodavnica.Log().Mark();
        // The recording modules keep counting across cases, so each case checks the difference
        // from these counts.
        const int regularnihPre = moduli.Broj("NovcanoStart"), obrisanihPre = moduli.Broj("NovcanoStart obrisani");
        moduli.kopiranje = slucaj.kopiranje;

        forma->NovcanoStart();

        EXPECT_EQ(moduli.Broj("NovcanoStart") - regularnihPre, 1);
        EXPECT_EQ(moduli.Broj("NovcanoStart obrisani") - obrisanihPre, slucaj.brojObrisanih);
        ProveriNoveLinije(oznaka, slucaj.linije);
    }
}

TEST_F(KoraciTest, StartVeresijaPassesOverUnsentThenFailedRowsUntilAnErrorEndsIt) {
    struct Slucaj {
        const char* ime;
        std::function<void(int)> prolaz;
        int brojDrugih;  // passes over failed rows
        std::vector<std::string> linije;
    };
    // The pass seam gets -1 for the second pass over failed rows. A database error (code 4) or a
    // non-standard throw (code 6) in the first pass ends the step before the second pass. A
    // standard exception in the second pass logs code 5 after that pass has run.
    const Slucaj slucajevi[] = {
        {"both passes", [](int) {}, 1, {" - Debug - StartVeresija task 1"}},
        {"rows unreadable", [](int) { throw platform::DatabaseError("connection lost"); }, 0,
         {" - Debug - StartVeresija task 1", " - Critical - StartVeresija 4 = connection lost"}},
        {"standard error in the second pass", [](int p) { if (p == -1) throw std::runtime_error("x"); }, 1,
         {" - Debug - StartVeresija task 1", " - Critical - StartVeresija 5 = x"}},
        {"anything else", [](int) { throw 3; }, 0,
         {" - Debug - StartVeresija task 1", " - Critical - StartVeresija 6 = nedefinisana greska"}},
    };
    for (const Slucaj& slucaj : slucajevi) {
        SCOPED_TRACE(slucaj.ime);
        const std::size_t oznaka = prodavnica.Log().Mark();
        const int prviPre = moduli.Broj("StartVeresija"), drugiPre = moduli.Broj("StartVeresija -1");
        moduli.prolaz = slucaj.prolaz;

        forma->StartVeresija();

        // The first pass runs once in every case, and its Debug line always comes first.
        EXPECT_EQ(moduli.Broj("StartVeresija") - prviPre, 1);
        EXPECT_EQ(moduli.Broj("StartVeresija -1") - drugiPre, slucaj.brojDrugih);
        ProveriNoveLinije(oznaka, slucaj.linije);
    }
}

}  // namespace
}  // namespace glavna_test
