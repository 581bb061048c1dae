#pragma once
// The process-wide writer of log lines. At most one worker is current; handles share
// ownership of theirs, so a handle made before UnistiInstancu keeps a live worker.
// The creation mutex, the write lock and the archiving flag belong to no instance.
#include <memory>
#include <string>

class TLogWorker {
public:
    // The current worker, created (reading "logNivo" from confQV.json) when none is.
    static std::shared_ptr<TLogWorker> DajInstancu();
    // Drops the current worker; the next DajInstancu creates a new one.
    static void UnistiInstancu();
    // Whether older logs are being handed to the archiver right now.
    static bool ArhiviranjeUToku();

    TLogWorker(int minimalniNivo, std::string logFolder);
    TLogWorker(const TLogWorker&) = delete;
    TLogWorker& operator=(const TLogWorker&) = delete;

    // Appends one line to the daily file that fajl names; never throws.
    void Zapisi(const std::string& tekst, int nivo, const std::string& fajl) const;

    int MinimalniNivo() const { return minimalniNivo_; }
    const std::string& LogFolder() const { return logFolder_; }

private:
    const int minimalniNivo_;
    const std::string logFolder_;
};
