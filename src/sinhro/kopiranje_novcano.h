#pragma once
// The individual fiscal receipt copy: one run for the shop's regular receipts
// (MP_FISK_Z) or its deleted ones (MP_FISK_Z_OBRISAN, obrisani). A run asks the
// central service about the receipts it sent before and stores the verdicts, writes
// the shop's count of unsent receipts into the central SIN_MAG, and sends the next
// batch of at most max_broj_prenosa receipts in one "/sinhro/insert", marking them as
// sent. It runs on a worker task; the progress bar, when given, moves on the main
// thread.
#include "datamodules/progress_bar.h"

// True when the run ended normally: nothing to send, an empty batch, or a batch sent
// and marked. False when refused (novaProdaja false), when the verdicts could not be
// fetched or stored, when the unsent receipts could not be counted, while receipts of
// the kind that could not be read wait for their next try (readable ones take their
// places in the batch), or when the batch could not be sent or marked, also when the
// local connection was lost after groups were built (those go all the same); the reason
// is in the central log. An error leaves the run when its private connections cannot
// be opened, the service's address cannot be read or the batch cannot be opened
// (platform::Abort).
bool KopiranjeNovcanoMPfiskAPI(bool novaProdaja, int max_broj_prenosa, ProgressBar* progressBar, bool obrisani);
