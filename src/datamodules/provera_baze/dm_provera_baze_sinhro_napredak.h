#pragma once
// The replication run's progress bar, moved on the main thread. The run queues each
// change and goes on without waiting for it, so a run never waits for the main thread
// while the main thread may be waiting for the replication module.
#include "datamodules/progress_bar.h"

// Shown, at 0, with the batch size as its maximum.
void PripremiNapredak(ProgressBar* bar, int maksimum);
// One more statement replayed.
void PomeriNapredak(ProgressBar* bar);
// Back to 0.
void VratiNapredak(ProgressBar* bar);
