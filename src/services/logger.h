#pragma once
// The handle through which a component writes log lines. It holds a share of the
// worker that was current when it was made; any thread may use it.
#include <memory>
#include <string>

#include "services/log_worker.h"

class TLogger {
public:
    TLogger();
    TLogger(const TLogger&) = delete;
    TLogger& operator=(const TLogger&) = delete;

    // One line at the level into the daily file that fajl names ("" gives "log");
    // lines below the worker's minimum level are dropped. Never throws.
    void Zapisi(const std::string& tekst, int nivo, const std::string& fajl = "") const;

    const std::shared_ptr<TLogWorker> LogWorker;
};
