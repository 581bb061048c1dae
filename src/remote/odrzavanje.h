#pragma once
// The maintenance requests as the broker's request handler hands them over: each runs
// on a new executor, and one at a time in the process (a second request waits for the
// first), since they share the work folder, the script library's connection and the
// update instructions. The handler answers each through the given replies and
// acknowledges it once answered (an update once accepted or refused), so one that a
// stop cuts short is queued again for the next copy.
#include <memory>
#include <mutex>

#include "remote/ibe_wrapper.h"
#include "remote/lanci_uploada.h"

namespace odrzavanje {

// "update", on one executor that holds the turn from the check to the end: whether it
// can be accepted (TIBEWrapper::PrihvatiZahtevZaUpdate, which already writes, copies
// and schedules what it can), then what is left once it is (the immediate start, or the
// instructions of an update neither urgent nor scheduled); a failure after the
// acceptance goes to the log only.
class Update {
public:
    bool Prihvati(const ZaglavljaPoruke& zaglavlja);
    void Obradi(const ZaglavljaPoruke& zaglavlja);

private:
    TIBEWrapper& Izvrsilac();

    std::unique_lock<std::mutex> red_;
    std::unique_ptr<TIBEWrapper> izvrsilac_;
};

// "uploadFiles" and "uploadDb".
void UploadFiles(const OdgovoriNaUpload& odgovori);
void UploadDb(const OdgovoriNaUpload& odgovori);

}  // namespace odrzavanje
