// Manual runs, the tray and the closing.
#include <condition_variable>
#include <future>
#include <mutex>

#include "support/glavna/shell_test.h"

namespace glavna_test {
namespace {

using std::chrono::milliseconds;

// Where a task waits until the test opens it; open at the latest when it goes.
class Kapija {
public:
    ~Kapija() { Otvori(); }
    void Otvori() {
        const std::lock_guard<std::mutex> lock(mutex_);
        otvorena_ = true;
        promena_.notify_all();
    }
    void Cekaj() {
        std::unique_lock<std::mutex> lock(mutex_);
        promena_.wait(lock, [this] { return otvorena_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable promena_;
    bool otvorena_ = false;
};

class ZatvaranjeTest : public ShellTest {
protected:
    ZatvaranjeTest() {
        prodavnica.AllowReplication();
        PodesavanjaForme podesavanja;
        podesavanja.minut = std::chrono::minutes(1);
        Napravi(podesavanja);
    }

    // From the script: the start-up, then the loop switched on until its first
    // replication step, which the held modules keep running.
    void DoZadrzanogKoraka() {
        NaGlavnoj([&] { forma->FormCreate(); });
        NaGlavnoj([&] { forma->bxSinhroClick(); });
        ASSERT_TRUE(Sacekaj([&] { return moduli.Broj("NovaSinhro") == 1; }));
    }
};

TEST_F(ZatvaranjeTest, RefusedCloseIsForgottenAndTheNextCloseEndsTheProgram) {
    Vozi([&] {
        NaGlavnoj([&] {
            forma->FormCreate();
            forma->FormActivate();
        });
        EXPECT_FALSE(forma->Snimak().prozorVidljiv);
        EXPECT_TRUE(forma->Snimak().ikonaVidljiva);
        NaGlavnoj([&] { forma->bxSinhroClick(); });

        NaGlavnoj([&] { forma->btnZatvoriClick(); });
        EXPECT_EQ(prozor.Poruke(), std::vector<std::string>{"Zaustavite sinhronizaciju pre zatvaranja."});
        EXPECT_EQ(forma->CloseRequested(), 0);
        EXPECT_EQ(prozor.zavrseno, 0);
        // The title bar hides the window again and the tray brings it back.
        NaGlavnoj([&] { prozor.Zatvori(); });
        EXPECT_FALSE(forma->Snimak().prozorVidljiv);
        EXPECT_TRUE(forma->Snimak().ikonaVidljiva);
        NaGlavnoj([&] { forma->TrayIcon1DblClick(); });
        EXPECT_TRUE(forma->Snimak().prozorVidljiv);
        EXPECT_FALSE(forma->Snimak().ikonaVidljiva);

        NaGlavnoj([&] { forma->bxSinhroClick(); });
        ASSERT_TRUE(Sacekaj([&] { return !forma->LanacZiv(); }));
        NaGlavnoj([&] { forma->btnZatvoriClick(); });
        EXPECT_EQ(prozor.zavrseno, 1);
        EXPECT_TRUE(forma->Zatvorena());
        NaGlavnoj([&] { forma->bxSinhroClick(); });
        EXPECT_FALSE(forma->AutoRunning()) << "a closing program starts no loop";
    });
    EXPECT_TRUE(prodavnica.Log().HasEnding("TGlavnaForma::btnZatvoriClick Zatvori click!!!"));
    EXPECT_TRUE(prodavnica.Log().HasEnding("Gasim aplikaciju pkolvira."));
}

TEST_F(ZatvaranjeTest, ManualRunShowsItsOperationAndLeavesTheLoopSwitchLocked) {
    moduli.Zadrzi();
    Vozi([&] {
        NaGlavnoj([&] { forma->FormCreate(); });
        NaGlavnoj([&] { forma->sbStatusnaDblClick(); });
        EXPECT_TRUE(forma->Snimak().bxSinhroOmogucen);
        NaGlavnoj([&] { forma->btnSinhroClick(); });
        StanjeForme stanje = forma->Snimak();
        EXPECT_TRUE(forma->Busy());
        EXPECT_EQ(stanje.panel2, "Sinhronizacija");
        EXPECT_EQ(stanje.dugmeOmoguceno, (std::array<bool, 4>{false, false, false, false}));
        EXPECT_FALSE(stanje.bxSinhroOmogucen);
        NaGlavnoj([&] { forma->btnZatvoriClick(); });
        EXPECT_EQ(prozor.zavrseno, 0) << "no close while a run is busy";
        moduli.Pusti();
        ASSERT_TRUE(Sacekaj([&] { return !forma->Busy(); }));
        stanje = forma->Snimak();
        EXPECT_EQ(stanje.panel2, "Zaustavljeno");
        EXPECT_EQ(stanje.dugmeOmoguceno, (std::array<bool, 4>{true, true, true, true}));
        EXPECT_FALSE(stanje.bxSinhroOmogucen);
        EXPECT_EQ(forma->Operacija(), 4);
    });
    EXPECT_EQ(moduli.Broj("NovaSinhro"), 1);
}

TEST_F(ZatvaranjeTest, RequestToEndStopsTheLoopAndClosesOnceTheStepHasEnded) {
    prodavnica.SetLoopTiming("0", "1");
    moduli.Zadrzi();
    Vozi([&] {
        DoZadrzanogKoraka();
        NaGlavnoj([&] { forma->ZatvoriNaZahtev(); });
        EXPECT_FALSE(forma->AutoRunning());
        std::this_thread::sleep_for(milliseconds(300));
        EXPECT_EQ(prozor.zavrseno, 0);
        moduli.Pusti();
        EXPECT_TRUE(Sacekaj([&] { return prozor.zavrseno == 1; }));
        EXPECT_FALSE(forma->LanacZiv());
    });
    EXPECT_EQ(moduli.Broj("NovaSinhro"), 1);
}

TEST_F(ZatvaranjeTest, SecondRequestToEndClosesAtOnceAndWaitsForTheStepOnlyBriefly) {
    prodavnica.SetLoopTiming("0", "1");
    moduli.Zadrzi();
    Vozi([&] {
        DoZadrzanogKoraka();
        NaGlavnoj([&] { forma->ZatvoriNaZahtev(); });
        EXPECT_EQ(prozor.zavrseno, 0);
        NaGlavnoj([&] { forma->ZatvoriNaZahtev(); });
        EXPECT_EQ(prozor.zavrseno, 1);
        // The held step never ends by itself: the wait gives up.
        EXPECT_FALSE(forma->ZavrsiZadatke());
        NaGlavnoj([&] { forma->ZatvoriNaZahtev(); });
        EXPECT_EQ(prozor.zavrseno, 1);
        moduli.Pusti();
        EXPECT_TRUE(Sacekaj([&] { return forma->ZavrsiZadatke(); }));
    });
    EXPECT_EQ(prodavnica.Log().CountEnding("Drugi zahtev za gasenje, gasim odmah."), 2);
    EXPECT_EQ(prodavnica.Log().CountEnding("Gasim aplikaciju pkolvira."), 1);
}

// What the switched-off loop's last link may still be doing when the window is closed:
// the status read after its step, or the connection refresh before the next one.
class ZatvaranjeTokomKarike : public ZatvaranjeTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The loop on until the link reaches the held job, then switched off, and the close
    // button clicked.
    void ZatvoriTokomKarike() {
        prodavnica.SetLoopTiming("0", "1");
        NaGlavnoj([&] { forma->FormCreate(); });
        moduli.Zadrzi(GetParam());
        NaGlavnoj([&] { forma->bxSinhroClick(); });
        ASSERT_TRUE(Sacekaj([&] { return moduli.Broj(GetParam()) == 1; }));
        NaGlavnoj([&] { forma->bxSinhroClick(); });
        ASSERT_FALSE(forma->AutoRunning());
        ASSERT_FALSE(forma->Busy());
        ASSERT_TRUE(forma->LanacZiv());
        NaGlavnoj([&] { forma->btnZatvoriClick(); });
    }
};

TEST_P(ZatvaranjeTokomKarike, TheCloseWaitsForTheLastLinkAndThenEndsTheProgram) {
    Vozi([&] {
        ASSERT_NO_FATAL_FAILURE(ZatvoriTokomKarike());
        std::this_thread::sleep_for(milliseconds(300));
        EXPECT_EQ(prozor.zavrseno, 0) << "the program ended while the link still worked";
        EXPECT_TRUE(prozor.Poruke().empty());
        NaGlavnoj([&] { forma->bxSinhroClick(); });
        EXPECT_FALSE(forma->AutoRunning()) << "a closing program starts no loop";
        moduli.Pusti();
        EXPECT_TRUE(Sacekaj([&] { return prozor.zavrseno == 1; }));
        EXPECT_FALSE(forma->LanacZiv());
        EXPECT_TRUE(forma->ZavrsiZadatke());
    });
    EXPECT_TRUE(prodavnica.Log().HasEnding("Zahtev za gasenje: cekam da se zavrsi zapoceti posao."));
    EXPECT_EQ(prodavnica.Log().CountEnding("Gasim aplikaciju pkolvira."), 1);
}

TEST_P(ZatvaranjeTokomKarike, ASecondCloseEndsAtOnce) {
    Vozi([&] {
        ASSERT_NO_FATAL_FAILURE(ZatvoriTokomKarike());
        EXPECT_EQ(prozor.zavrseno, 0);
        NaGlavnoj([&] { forma->btnZatvoriClick(); });
        EXPECT_TRUE(Sacekaj([&] { return prozor.zavrseno == 1; }));
        // The held link never ends by itself: the wait gives up after its short bound.
        EXPECT_FALSE(forma->ZavrsiZadatke());
        moduli.Pusti();
        EXPECT_TRUE(Sacekaj([&] { return forma->ZavrsiZadatke(); }));
    });
    EXPECT_EQ(prodavnica.Log().CountEnding("Drugi zahtev za gasenje, gasim odmah."), 1);
    EXPECT_EQ(prodavnica.Log().CountEnding("Gasim aplikaciju pkolvira."), 1);
}

INSTANTIATE_TEST_SUITE_P(Karika, ZatvaranjeTokomKarike, ::testing::Values("Stanje", "IzbrojAttachmente"));

// A task that outlives an accepted close (the broker client's start, waiting for its
// connection) holds the close no longer than its bound; once it ends, the wait is over
// at once.
TEST_F(ZatvaranjeTest, TheCloseWaitsForATaskThatOutlivesItOnlyWithinItsBound) {
    PodesavanjaForme podesavanja;
    podesavanja.cekanjeZadataka = milliseconds(300);
    Napravi(podesavanja);
    Kapija kapija;
    moduli.prekidaci = [] { return PrekidaciPoslova{.zec = true}; };
    moduli.pokretanjeZeca = [&kapija] { kapija.Cekaj(); };
    Vozi([&] {
        NaGlavnoj([&] { forma->FormCreate(); });
        ASSERT_TRUE(Sacekaj([&] { return moduli.Broj("PokreniDrelmo") == 1; }));
        NaGlavnoj([&] { forma->btnZatvoriClick(); });
        EXPECT_EQ(prozor.zavrseno, 1);

        auto cekanje = std::async(std::launch::async, [&] { return forma->ZavrsiZadatke(); });
        const bool uRoku = cekanje.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        kapija.Otvori();
        EXPECT_TRUE(uRoku) << "the close waited for the task without a bound";
        EXPECT_FALSE(cekanje.get());
        EXPECT_TRUE(Sacekaj([&] { return forma->ZavrsiZadatke(); }));
    });
}

}  // namespace
}  // namespace glavna_test
