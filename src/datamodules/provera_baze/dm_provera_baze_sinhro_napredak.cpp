#include "datamodules/provera_baze/dm_provera_baze_sinhro_napredak.h"

#include <functional>

#include "platform/main_thread.h"

namespace {

// A run without a bar moves nothing.
void NaGlavnojNiti(ProgressBar* bar, std::function<void(ProgressBar&)> promena) {
    if (bar == nullptr) return;
    // Refused only once the shutdown began, when nobody looks at the bar any more.
    platform::MainThread::Current().Queue([bar, promena = std::move(promena)] { promena(*bar); });
}

}  // namespace

void PripremiNapredak(ProgressBar* bar, int maksimum) {
    NaGlavnojNiti(bar, [maksimum](ProgressBar& b) {
        b.SetVisible(true);
        b.SetPosition(0);
        b.SetMaximum(maksimum);
    });
}

void PomeriNapredak(ProgressBar* bar) {
    NaGlavnojNiti(bar, [](ProgressBar& b) {
        b.SetPosition(b.Position() + 1);
        b.Repaint();
    });
}

void VratiNapredak(ProgressBar* bar) {
    NaGlavnojNiti(bar, [](ProgressBar& b) { b.SetPosition(0); });
}
