#pragma once
// The fake update program of tests/fakes as a test starts it through the system, kept
// running in its folder until the test lets it go (KOLVIRA_FAKE_UPDATE_HOLD): what it
// recorded at its start, how many were started, and what it found of its copy at its
// end. Every one still held is let go when this ends.
#include <map>
#include <string>

#include "support/env_setting.h"

namespace remote_test {

using ZapisUpdejta = std::map<std::string, std::string>;

class LazniUpdate {
public:
    explicit LazniUpdate(const std::string& folder);
    ~LazniUpdate();
    LazniUpdate(const LazniUpdate&) = delete;
    LazniUpdate& operator=(const LazniUpdate&) = delete;

    // The start record, once it is there (empty after the bound).
    ZapisUpdejta Pokrenut(int sekundi = 120) const;
    // How many were started since the last Iznova.
    int Pokretanja() const;
    // Lets the held ones go; returns what the last one started found of its copy
    // ("program", "podesavanja", "paket": "isti" when whole) once it has left its folder.
    ZapisUpdejta Pusti() const;
    // Kills the last one started (SIGKILL), as a crash ends it, once it has left its folder.
    void Srusi() const;
    // Forgets the records and holds the next ones again.
    void Iznova() const;

    const std::string zapis;

private:
    const std::string znak_;
    test_support::EnvSetting zapisEnv_;
    test_support::EnvSetting znakEnv_;
};

}  // namespace remote_test
