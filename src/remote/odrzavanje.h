#pragma once
// The maintenance requests as the broker's request handler hands them over: each runs
// on a new executor, and one at a time in the process (a second request waits for the
// first), since they share the work folder, the script library's connection and the
// update instructions. The handler has acknowledged the request and answers it
// through the given replies.
#include "remote/ibe_wrapper.h"
#include "remote/lanci_uploada.h"

namespace odrzavanje {

// Whether an "update" can be accepted (TIBEWrapper::PrihvatiZahtevZaUpdate).
bool PrihvatiUpdate(const ZaglavljaPoruke& zaglavlja);
// "update": the instructions written, the update program started or scheduled; a
// failure goes to the log only.
void Update(const ZaglavljaPoruke& zaglavlja);
// "uploadFiles" and "uploadDb".
void UploadFiles(const OdgovoriNaUpload& odgovori);
void UploadDb(const OdgovoriNaUpload& odgovori);

}  // namespace odrzavanje
