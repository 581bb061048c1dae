/*
 * Each progress-bar change runs inside one Synchronize call on the main thread, with the bar
 * captured by reference, so the calling run waits until the bar has changed.
 */
#include "sinhro/napredak_kopiranja.h"

#include "platform/main_thread.h"

void PostaviMaksimum(ProgressBar& bar, int maksimum) {
    platform::MainThread::Current().Synchronize([&bar, maksimum] {
        bar.SetPosition(0);
        bar.SetMaximum(maksimum);
    });
}

void ProduziMaksimum(ProgressBar& bar, int maksimum) {
    platform::MainThread::Current().Synchronize([&bar, maksimum] { bar.SetMaximum(maksimum); });
}

void PovecajNapredak(ProgressBar& bar) {
    platform::MainThread::Current().Synchronize([&bar] {
        // The position is read and raised within one main-thread call, so each call adds exactly
        // one.
        bar.SetPosition(bar.Position() + 1);
        bar.Repaint();
    });
}

void PonistiNapredak(ProgressBar& bar) {
    platform::MainThread::Current().Synchronize([&bar] { bar.SetPosition(0); });
}
