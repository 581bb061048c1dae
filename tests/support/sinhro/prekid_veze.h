#pragma once
// A receipt whose own read ends the attachment that reads it, as a server process or an
// external function dying on that record would: while its IDZ is switched on, reading
// its header row (every column) marks the reading attachment and keeps the server busy
// until a watcher of the test's own ends that attachment through MON$ATTACHMENTS. The
// copy's other reads (the batch, the counts) never touch it.
#include <atomic>
#include <thread>

#include "support/sinhro/okruzenje_kopiranja.h"

namespace kopiranje_test {

class PrekidVeze {
public:
    PrekidVeze(OkruzenjeKopiranja& okruzenje, bool obrisani);
    ~PrekidVeze();  // stops the watcher
    PrekidVeze(const PrekidVeze&) = delete;
    PrekidVeze& operator=(const PrekidVeze&) = delete;

    void Ukljuci(int idz);
    void Iskljuci(int idz);

private:
    void Nadziri();

    OkruzenjeKopiranja& okruzenje_;
    std::atomic<bool> kraj_{false};
    std::thread nadzor_;
};

}  // namespace kopiranje_test
