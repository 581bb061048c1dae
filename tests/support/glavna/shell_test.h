#pragma once
// The fixture of the shell's tests: a shop (with its local database, which the start-up's
// identity and registration read, unless a test needs none), the recording modules and
// window, a task pool, and the controller over them, with this test's thread as the
// main thread.
#include <gtest/gtest.h>

#include <memory>

#include "glavna/glavna_forma.h"
#include "platform/headless_main_thread.h"
#include "platform/task_pool.h"
#include "support/glavna/glavna_nit.h"
#include "support/glavna/moduli_zapis.h"
#include "support/glavna/prozor_zapis.h"
#include "support/shop.h"

namespace glavna_test {

class ShellTest : public ::testing::Test {
protected:
    explicit ShellTest(test_support::ShopOptions opcije = {.databases = test_support::ShopDatabases::Local})
        : prodavnica(std::move(opcije)) {}

    void Napravi(PodesavanjaForme podesavanja = {}) {
        if (podesavanja.putanjaPrograma.empty()) podesavanja.putanjaPrograma = prodavnica.ProgramPath();
        // Test programs run side by side under one name; none runs under this one.
        if (podesavanja.nazivPrograma.empty()) podesavanja.nazivPrograma = "pkolvira-proba";
        forma = std::make_unique<TGlavnaForma>(moduli, prozor, pool, std::move(podesavanja));
        prozor.Povezi(*forma);
    }

    // Runs the script with the loop of the main thread going; the loop is switched off
    // and every task has ended when it returns.
    void Vozi(const std::function<void()>& skripta) {
        SaGlavnomNiti(
            [&](platform::HeadlessMainThread& glavna) {
                skripta();
                glavna.Synchronize([&] {
                    if (forma->AutoRunning()) forma->bxSinhroClick();
                });
                EXPECT_TRUE(Sacekaj([&] { return !forma->LanacZiv() && !forma->Busy(); }));
            },
            [&] { forma->ZavrsiZadatke(); });
    }

    // Runs fn on the main thread from the script.
    static void NaGlavnoj(const std::function<void()>& fn) { platform::MainThread::Current().Synchronize(fn); }

    test_support::Shop prodavnica;
    ModuliZapis moduli;
    ProzorZapis prozor;
    platform::TaskPool pool;
    std::unique_ptr<TGlavnaForma> forma;
};

}  // namespace glavna_test
