// The automatic loop: the order of the steps and their waits, the tax-number gate,
// switching off, and never two chains or two jobs at once.
#include <algorithm>

#include "services/globalne_vrednosti.h"
#include "support/glavna/shell_test.h"

namespace glavna_test {
namespace {

using std::chrono::milliseconds;

class PetljaTest : public ShellTest {
protected:
    // Every case here starts with replication allowed for the shop, before any form is built.
    PetljaTest() { prodavnica.AllowReplication(); }

    // Fills in the modules' settings and the pause before Napravi builds the form. The cases pass
    // -1 where the loop runs from FormCreate, and 0 where it stays off until something switches it
    // on.
    void Pocni(int autoSinhro, milliseconds minut) {
        moduli.podesavanja.autoSinhro = autoSinhro;
        PodesavanjaForme podesavanja;
        podesavanja.minut = minut;
        Napravi(podesavanja);
    }

    // The lock the loop's links share is never held by more than one of them.
    void OcekujJedanLanacZa(milliseconds trajanje) {
        // Polls every 2 ms until trajanje runs out. The ASSERT ends only this helper, so a case
        // that calls it keeps running after a failure.
        const auto kraj = std::chrono::steady_clock::now() + trajanje;
        while (std::chrono::steady_clock::now() < kraj) {
            ASSERT_LE(forma->BrojZivihKarika(), 1);
            std::this_thread::sleep_for(milliseconds(2));
        }
    }

    // Seconds between two recorded call times as a double; 1500 ms apart gives 1.5.
    static double Sekunde(ModuliZapis::Vreme od, ModuliZapis::Vreme doo) {
        return std::chrono::duration<double>(doo - od).count();
    }
};

TEST_F(PetljaTest, StartedLoopBeginsIdleThenRunsTheJobsInTurnWithTheirWaits) {
    // All four job switches are on, so a round runs every step in turn.
    moduli.prekidaci = [] { return PrekidaciPoslova{.zec = true, .pojedinacni = true, .pazar = true, .veresija = true}; };
    moduli.podesavanja.sifraMagacina = 12;
    moduli.podesavanja.idBaze = 0;
    moduli.podesavanja.godina = 2025;
    moduli.podesavanja.defMpMg = 12;
    // The pause is well apart from the one-second waits, so a busy machine cannot blur them.
    Pocni(-1, milliseconds(5000));
    ModuliZapis::Vreme pocetak;
    Vozi([&] {
        NaGlavnoj([&] {
            pocetak = std::chrono::steady_clock::now();
            forma->FormCreate();
        });
        EXPECT_TRUE(forma->AutoRunning());
        EXPECT_TRUE(forma->ApiOk());
        EXPECT_EQ(SIFRA_MAGACINA, 12);
        EXPECT_EQ(IDBAZE, 12);
        EXPECT_EQ(GODINA, 2025);
        EXPECT_EQ(START_DIR.Procitaj(), prodavnica.Base());
        EXPECT_TRUE(prodavnica.Log().HasEnding("jq_fiskal.def_mp_mg: 12 SYSTEM_MP.idbaze:12"));
        // Two rounds take some 15 s on a quiet machine, with every link's tax-number check
        // and connection refresh; beside a full parallel run, well over 30 s.
        EXPECT_TRUE(Sacekaj([&] { return moduli.Broj("NovaSinhro") == 2; }, std::chrono::minutes(2)));
    });

    // Keeps only the four step calls, in the order recorded, and drops the status refresh and
    // other calls.
    std::vector<std::pair<std::string, ModuliZapis::Vreme>> koraci;
    for (const auto& poziv : moduli.PoziviSaVremenom()) {
        if (poziv.first == "NovaSinhro" || poziv.first == "NovcanoStart" || poziv.first == "PazarStart" ||
            poziv.first == "StartVeresija")
            koraci.push_back(poziv);
    }
    // Five steps are one full round plus the replication that opens the next round.
    ASSERT_GE(koraci.size(), 5u);
    const char* const redosled[] = {"NovaSinhro", "NovcanoStart", "PazarStart", "StartVeresija", "NovaSinhro"};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(koraci[i].first, redosled[i]);
    EXPECT_GE(Sekunde(pocetak, koraci[0].second), 5.0) << "the pause comes before the first replication";
    // Neighbouring steps within one round are at least 1 s and less than 4 s apart.
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_GE(Sekunde(koraci[i - 1].second, koraci[i].second), 1.0);
        EXPECT_LT(Sekunde(koraci[i - 1].second, koraci[i].second), 4.0);
    }
    // From the last step of a round to the next replication, the full 5 s pause passes again.
    EXPECT_GE(Sekunde(koraci[3].second, koraci[4].second), 5.0);
    EXPECT_EQ(moduli.Broj("Stanje"), 1) << "the status is refreshed at most once in five minutes";
    EXPECT_EQ(moduli.Broj("PokreniDrelmo"), 1);
    EXPECT_EQ(moduli.NajviseIstovremeno(), 1);
    const StanjeForme stanje = forma->Snimak();
    EXPECT_EQ(stanje.napredakMax, 10);
    EXPECT_EQ(stanje.napredakPozicija, 7);
    EXPECT_EQ(stanje.bxSinhroNatpis, "Pokreni sinhro");
    EXPECT_EQ(stanje.panel2, "Zaustavljeno");
}

TEST_F(PetljaTest, FailingTaxNumberCheckKeepsTheLoopOnReplicationAlone) {
    moduli.prekidaci = [] { return PrekidaciPoslova{.pojedinacni = true, .pazar = true, .veresija = true}; };
    prodavnica.SetLoopTiming("0", "1");
    // The service answers with a tax number unlike the local one, so the check fails. The log line
    // below names both numbers and the service's address.
    prodavnica.Service().SetReply("/sinhro/pib", fakes::Reply::Body(R"({"result":"999"})"));
    Pocni(-1, milliseconds(1000));
    Vozi([&] {
        NaGlavnoj([&] { forma->FormCreate(); });
        // At least three replications give the other steps room to run, had the gate let them.
        EXPECT_TRUE(Sacekaj([&] { return moduli.Broj("NovaSinhro") >= 3; }));
    });

    EXPECT_FALSE(forma->ApiOk());
    // A zero sum means no step but replication ran.
    EXPECT_EQ(moduli.Broj("NovcanoStart") + moduli.Broj("PazarStart") + moduli.Broj("StartVeresija"), 0);
    EXPECT_TRUE(prodavnica.Log().HasEnding("Dobio je od RestAPI da se pibovi razlikuju : lokalni pib: 101883562 server pib: 999 na "
                                     "http://127.0.0.1:" + std::to_string(prodavnica.Service().Port())));
}

TEST_F(PetljaTest, SwitchingOffDuringTheWaitEndsTheChainAtOnce) {
    // A one-minute pause keeps the chain surely inside its wait when it is switched off.
    Pocni(-1, std::chrono::minutes(1));
    Vozi([&] {
        NaGlavnoj([&] { forma->FormCreate(); });
        // The first link waits out its pause once it has refreshed the status.
        ASSERT_TRUE(Sacekaj([&] { return moduli.Broj("Stanje") == 1 && forma->Snimak().panel2 == "Sinhronizacija"; }));
        // Lets the chain settle into its wait, so the click lands mid-pause and not at its start.
        std::this_thread::sleep_for(milliseconds(200));
        const auto iskljuceno = std::chrono::steady_clock::now();
        NaGlavnoj([&] { forma->bxSinhroClick(); });
        EXPECT_TRUE(Sacekaj([&] { return !forma->LanacZiv(); }, milliseconds(1000)));
        // The chain ended well before its minute: the wait was cut short, not run out.
        EXPECT_LT(std::chrono::steady_clock::now() - iskljuceno, milliseconds(1000));
        EXPECT_EQ(forma->Operacija(), 4);
        EXPECT_EQ(forma->Snimak().panel2, "Zaustavljeno");
    });
    // The pause never ended, so no replication began.
    EXPECT_EQ(moduli.Broj("NovaSinhro"), 0);
    EXPECT_TRUE(prodavnica.Log().HasEnding("TGlavnaForma::bxSinhroClick Ukljuci sinhro click!!!"));
    EXPECT_TRUE(prodavnica.Log().HasEnding("TGlavnaForma::bxSinhroClick Zaustavi sinhro click!!!"));
}

TEST_F(PetljaTest, SwitchingOffAndOnDuringAStepNeverMakesASecondChain) {
    prodavnica.SetLoopTiming("0", "1");
    // Holds the modules' steps, so the first replication stays in progress until Pusti.
    moduli.Zadrzi();
    Pocni(-1, milliseconds(1000));
    Vozi([&] {
        NaGlavnoj([&] { forma->FormCreate(); });
        ASSERT_TRUE(Sacekaj([&] { return moduli.Broj("NovaSinhro") == 1; }));
        // Four clicks are off, on, off, on, so the loop ends switched on, as the next line checks.
        for (int i = 0; i < 4; ++i) NaGlavnoj([&] { forma->bxSinhroClick(); });
        EXPECT_TRUE(forma->AutoRunning());
        // While the step is still held, the clicks must not have started a second live chain.
        OcekujJedanLanacZa(milliseconds(300));
        moduli.Pusti();
        EXPECT_TRUE(Sacekaj([&] { return moduli.Broj("NovaSinhro") >= 3; }));
        // Once released, the loop goes on with a single chain through several links.
        OcekujJedanLanacZa(milliseconds(500));
    });
    EXPECT_EQ(moduli.NajviseIstovremeno(), 1);
}

TEST_F(PetljaTest, RemoteSwitchOnDuringAManualRunWaitsForIt) {
    moduli.Zadrzi();
    // With 0 the loop does not start with the form; btnSinhroClick starts a manual run that Zadrzi
    // holds.
    Pocni(0, std::chrono::minutes(1));
    Vozi([&] {
        NaGlavnoj([&] { forma->FormCreate(); });
        NaGlavnoj([&] { forma->btnSinhroClick(); });
        ASSERT_TRUE(Sacekaj([&] { return moduli.Broj("NovaSinhro") == 1; }));
        forma->ObrtSinhro();  // the broker's soft toggle, from a thread of its own
        EXPECT_TRUE(forma->AutoRunning());
        std::this_thread::sleep_for(milliseconds(300));
        EXPECT_EQ(moduli.Broj("Stanje"), 0) << "the new chain waits for the manual run";
        moduli.Pusti();
        // The chain begins idle: it refreshes the status and waits, replicating nothing.
        EXPECT_TRUE(Sacekaj([&] { return moduli.Broj("Stanje") == 1; }));
        std::this_thread::sleep_for(milliseconds(300));
        // Still one replication: the count comes from the manual run alone, since the new chain
        // only waits.
        EXPECT_EQ(moduli.Broj("NovaSinhro"), 1);
    });
    EXPECT_EQ(moduli.NajviseIstovremeno(), 1);
}

}  // namespace
}  // namespace glavna_test
