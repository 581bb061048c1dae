#pragma once
// The main window's logic without widgets: its state, the start-up checks, the
// automatic loop, the watchdog and idle timer, the tax-number check, the steps, the
// connection and status refreshes, the manual runs, the tray and the closing. The Qt
// window and the headless run are thin views over it, and the tests drive it directly.
//
// One job at a time: a step of the loop, a manual run and a refresh of the idle timer
// each hold the job gate while they use the shared data modules. The loop is one chain
// of links; each switch-on, switch-off and watchdog restart starts a new generation of
// the chain, and a link of an older generation ends at its wait instead of going on, so
// two chains never run side by side.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "glavna/moduli_forme.h"
#include "glavna/napredak_forme.h"
#include "glavna/prozor_forme.h"
#include "glavna/stanje_forme.h"
#include "paketi/zec/ljuska_zeca.h"
#include "platform/date_time.h"
#include "platform/main_thread.h"
#include "platform/task_pool.h"

struct PodesavanjaForme {
    std::chrono::milliseconds minut{60000};       // one minute of the pause before replication
    std::chrono::milliseconds kratkaPauza{1000};  // the wait before every other step
    std::chrono::milliseconds watchdogInterval{1800000};
    std::chrono::milliseconds zecInterval{30000};
    // How long the close waits for the shell's tasks.
    std::chrono::milliseconds cekanjeZadataka{60000};
    std::function<platform::DateTime()> sada = [] { return platform::DateTime::Now(); };
    std::string nazivPrograma;    // counted at start-up; "" = this executable's file name
    std::string putanjaPrograma;  // MON$REMOTE_PROCESS of our attachments; "" = this executable
};

// The loop's next operation after the one whose step has just run.
int SledecaOperacija(int posle, bool apiOk, bool pslPojedinacni, bool pslPazar, bool pslVeresija);
// Text of status panel 2 for an operation.
const char* NazivOperacije(int operacija);

class TGlavnaForma final : public LjuskaZeca {
public:
    TGlavnaForma(ModuliForme& moduli, ProzorForme& prozor, platform::TaskPool& pool,
                 PodesavanjaForme podesavanja = {});
    ~TGlavnaForma() override;
    TGlavnaForma(const TGlavnaForma&) = delete;
    TGlavnaForma& operator=(const TGlavnaForma&) = delete;

    // Start-up checks; main thread.
    void FormCreate();

    // The automatic loop. bxSinhroClick on the main thread; ObrtSinhro from any thread,
    // returning once the main thread has run the toggle.
    void bxSinhroClick();
    void ObrtSinhro() override;

    // The status report for the broker; any thread.
    void PosaljiStanje() override;

    // Watchdog and idle timer (main thread), and the heartbeat.
    void StartTimers();
    void WatchdogTimerTimer() { ProveraVreme(); }
    void ProveraVreme();
    void ZecTimerTimer();
    void ZabeleziOtkucaj();

    void ProveraPib();  // main thread

    // The four steps; on a pool task.
    void SinhroStart();
    void NovcanoStart();
    void PazarStart();
    void StartVeresija();

    void OsveziKonekcije();
    void Status();

    // Controls, manual runs, tray and closing (main thread, UiUpdejt from any thread).
    void UiUpdejt();
    void btnSinhroClick() { RucnoPokretanje(0); }
    void bntNovcanoClick() { RucnoPokretanje(1); }
    void btnProdajaClick() { RucnoPokretanje(2); }
    void btnVeresijaClick() { RucnoPokretanje(3); }
    void sbStatusnaDblClick();
    void btnZatvoriClick();
    void ApplicationEvents1Minimize();
    void TrayIcon1DblClick();
    void FormShow();
    void FormActivate();
    // True when the window may close; then the application ends.
    bool FormClose();

    // A request to end from outside (Ctrl-C, SIGTERM): switches the loop off, takes no
    // new work nor a new request of the broker, and closes once the running step has
    // finished. A second request closes at once.
    void ZatvoriNaZahtev();
    // After the event loop: waits until every task of the shell and every request the
    // broker client took before the stop have ended, at most cekanjeZadataka (2 s after
    // a second request to end), then closes the broker client, and says whether they
    // have; a task still running then is left to end with the process (the server rolls
    // its transaction back, and the replay's positions make a repeat safe), and so is a
    // request (one not yet answered is still unacknowledged, and the broker queues it
    // again for the next run).
    bool ZavrsiZadatke();
    // Why the start-up refused to run or marked the window to close, line by line as the
    // operator was told or the log says; empty otherwise. Main thread.
    const std::vector<std::string>& RazlogZatvaranja() const { return razlogZatvaranja_; }

    // State as other threads and the tests read it.
    StanjeForme Snimak() const;
    int Operacija() const { return operation_.load(); }
    bool AutoRunning() const { return autoRunning_.load(); }
    bool Busy() const { return busy_.load(); }
    bool ApiOk() const { return apiOk_.load(); }
    bool SyncPossible() const { return syncPossible_.load(); }
    bool MustClose() const { return mustClose_.load(); }
    int CloseRequested() const { return closeRequested_.load(); }
    int SinhroPauzaMinute() const { return sinhroPauzaMinute_.load(); }
    int SinhroWatchdogSati() const { return sinhroWatchdogSati_.load(); }
    bool PslPojedinacni() const { return pslPojedinacni_.load(); }
    bool PslPazar() const { return pslPazar_.load(); }
    bool PslVeresija() const { return pslVeresija_.load(); }
    int WatchdogCount() const { return watchdogCount_; }
    bool LanacZiv() const { return BrojZivihKarika() > 0; }
    int BrojZivihKarika() const;
    bool Zatvorena() const { return zatvaranje_.load(); }

    // A change of the controls: on the main thread, under the state lock, then drawn.
    void Promeni(const std::function<void(StanjeForme&)>& promena);

private:
    void NaGlavnoj(const std::function<void()>& fn);
    // The central log line; a failure line also goes live to the operators.
    void Loguj(const std::string& poruka, int nivo);
    // A refusing start-up check, with its reason.
    void Odbij(std::vector<std::string> razlog);
    platform::DateTime Sada() const { return podesavanja_.sada(); }

    // Loop internals.
    void PokreniKariku(std::uint64_t lanac);  // loopMutex held
    void Karika(std::uint64_t lanac);
    bool IzvrsiOperaciju(std::uint64_t lanac);
    bool PromenaStanja(std::uint64_t lanac, std::unique_lock<std::mutex>& posao);
    bool Aktuelan(std::uint64_t lanac) const;
    void Probudi();
    void StatusAkoTreba();
    void Korak(int operacija, const std::function<void()>& korak);
    void RucnoPokretanje(int operacija);
    void PostaviDugmad();
    void PostaviDugmeSinhro();
    void ZavrsiZatvaranje();
    // A step or a manual run is busy, or a link of the loop has not ended yet: a close
    // now would leave it to be cut.
    bool PosaoUToku() const;
    void ProveriZahtevZaKraj();
    // Waits for every task, without a bound when rok is empty; whether they have ended.
    bool CekajZadatke(std::optional<std::chrono::steady_clock::time_point> rok);
    // Runs fn on a pool task that ZavrsiZadatke waits for; false when the pool refused.
    bool Pokreni(std::function<void()> fn);

    ModuliForme& moduli_;
    ProzorForme& prozor_;
    platform::TaskPool& pool_;
    const PodesavanjaForme podesavanja_;
    NapredakForme cxPB_;

    // The window's fields.
    std::atomic<bool> busy_{false};
    std::atomic<int> closeRequested_{0};
    bool activatedOnce_ = false;
    std::atomic<bool> mustClose_{false};
    std::vector<std::string> razlogZatvaranja_;  // main thread
    std::atomic<bool> apiOk_{false};
    std::atomic<bool> syncPossible_{true};
    std::atomic<bool> pslPojedinacni_{false}, pslPazar_{false}, pslVeresija_{false};
    std::atomic<int> operation_{4};
    std::mutex waitMutex_;
    std::condition_variable waitCondition_;
    std::optional<platform::DateTime> heartbeat_;  // under loopMutex_
    mutable std::mutex loopMutex_;
    std::atomic<int> sinhroPauzaMinute_{5};
    std::atomic<int> sinhroWatchdogSati_{1};
    int watchdogCount_ = 0;  // main thread
    std::atomic<bool> autoRunning_{false};

    // The chain: its generation, the links alive (started and not yet ended or handed
    // over; never more than one), whether the live link is in its wait, and when the
    // chain began.
    std::atomic<std::uint64_t> lanac_{0};
    int karike_ = 0;                             // under loopMutex_
    std::atomic<bool> karikaCeka_{false};
    platform::DateTime pocetakLanca_;            // under loopMutex_

    std::mutex posao_;  // the job gate

    mutable std::mutex stanjeMutex_;
    StanjeForme stanje_;

    std::mutex zadaciMutex_;
    std::condition_variable zadaciGotovi_;
    int zadaci_ = 0;

    std::atomic<bool> zatvaranje_{false};   // an accepted close or a request to end: no new work
    std::atomic<bool> zahtevZaKraj_{false};
    std::atomic<bool> gasiOdmah_{false};   // a second request to end came
    std::atomic<bool> zatvorena_{false};   // the closing has run
    platform::MainThread::TimerId watchdogTimer_ = 0, zecTimer_ = 0, krajTimer_ = 0;
};
