#pragma once
// The receipt copy's progress bar, changed on the main thread while the run waits.
#include "datamodules/progress_bar.h"

// Position 0, then the batch size as the maximum.
void PostaviMaksimum(ProgressBar& bar, int maksimum);
// A larger maximum as the batch takes more receipts; the position stays.
void ProduziMaksimum(ProgressBar& bar, int maksimum);
// One receipt more, drawn at once.
void PovecajNapredak(ProgressBar& bar);
// Back to 0 before the batch is sent.
void PonistiNapredak(ProgressBar& bar);
