// The status refresh over the program's own modules and the shop's local database: the
// unsent and failed credit sales it reports are every sale in that state, those the
// credit-sales step cannot send for want of a GUID included.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "datamodules/kopi/dm_kopi.h"
#include "datamodules/slanje_veresije/dm_slanje_veresije.h"
#include "glavna/glavna_forma.h"
#include "glavna/moduli_programa.h"
#include "platform/headless_main_thread.h"
#include "platform/task_pool.h"
#include "support/datamodules/prodaja.h"
#include "support/glavna/prozor_zapis.h"

namespace glavna_test {
namespace {

// Credit sales of one send state (POSLATO) and kind of GUID.
struct Veresije {
    int broj;
    int poslato;
    const char* guid;  // an SQL literal; "'G'" gives each sale a GUID of its own
};

struct Slucaj {
    const char* naziv;
    std::vector<Veresije> veresije;
    const char* neposlate;
    const char* greske;
};

void PrintTo(const Slucaj& slucaj, std::ostream* tok) { *tok << slucaj.naziv; }

class VeresijeStanjeTest : public test_moduli::ProdajaTest, public ::testing::WithParamInterface<Slucaj> {
protected:
    void SetUp() override {
        ProdajaTest::SetUp();
        platform::MainThread::Install(&glavna_);
        dmKopi = std::make_unique<TdmKopi>(VlasnikModula::Aplikacija);
        DMslanjeVeresije = std::make_unique<TDMslanjeVeresije>(VlasnikModula::Aplikacija);
        forma_ = std::make_unique<TGlavnaForma>(moduli_, prozor_, pool_);
    }
    void TearDown() override {
        forma_.reset();
        DMslanjeVeresije.reset();
        dmKopi.reset();
        platform::MainThread::Install(nullptr);
        ProdajaTest::TearDown();
    }

    void Dodaj(const std::vector<Veresije>& veresije) const {
        std::string sql;
        int id = 0;
        for (const Veresije& v : veresije)
            for (int i = 0; i < v.broj; ++i) {
                const std::string kljuc = std::to_string(++id);
                const std::string guid = std::string(v.guid) == "'G'" ? "'V-" + kljuc + "'" : v.guid;
                sql += "INSERT INTO AC_CREDIT_HISTORY (ID, \"VALUE\", DATE_INSERT, CARD_ID, SIFRA_MAGACINA, POSLATO, "
                       "GUID) VALUES (" + kljuc + ", 5, '2025-03-07 10:15:00', 'K', 12, " +
                       std::to_string(v.poslato) + ", " + guid + ");\n";
            }
        Lokalno(sql);
    }

    platform::HeadlessMainThread glavna_;
    ModuliPrograma moduli_;
    ProzorZapis prozor_;
    platform::TaskPool pool_;
    std::unique_ptr<TGlavnaForma> forma_;
};

TEST_P(VeresijeStanjeTest, TheUnsentAndFailedCountsIncludeSalesWithoutAGuid) {
    const Slucaj& slucaj = GetParam();
    Dodaj(slucaj.veresije);

    forma_->Status();

    const StanjeForme stanje = forma_->Snimak();
    EXPECT_EQ(stanje.status.BrojVeresijeNeposlat, slucaj.neposlate);
    EXPECT_EQ(stanje.status.BrojVeresijeGreska, slucaj.greske);
    EXPECT_EQ(stanje.lblVeresije,
              std::string("Neposlate: ") + slucaj.neposlate + " Neposlate sa greskom: " + slucaj.greske);
}

INSTANTIATE_TEST_SUITE_P(
    Status, VeresijeStanjeTest,
    ::testing::Values(
        Slucaj{"EmptyAndNullGuidsInBothStates",
               {{3, 0, "'G'"}, {2, 0, "''"}, {1, 0, "NULL"}, {1, -1, "''"}, {2, -1, "'G'"}, {4, 1, "''"}},
               "6",
               "3"},
        Slucaj{"OnlySalesWithoutAGuid", {{2, 0, "NULL"}, {5, -1, "''"}}, "2", "5"},
        // The list reads at most a hundred, and so does the count with them.
        Slucaj{"MoreThanTheListReads", {{30, 0, "'G'"}, {120, 0, "''"}, {99, -1, "''"}, {2, -1, "'G'"}}, "100", "100"}),
    [](const ::testing::TestParamInfo<Slucaj>& s) { return std::string(s.param.naziv); });

}  // namespace
}  // namespace glavna_test
