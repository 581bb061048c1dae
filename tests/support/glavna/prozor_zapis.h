#pragma once
// The window as the shell's tests see it: messages and close requests are recorded,
// and a close request goes to the controller's closing as the window's would.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "glavna/glavna_forma.h"
#include "glavna/prozor_forme.h"

namespace glavna_test {

class ProzorZapis final : public ProzorForme {
public:
    void Povezi(TGlavnaForma& forma) { forma_ = &forma; }

    void Osvezi(const StanjeForme&) override { ++crtanja; }
    void Poruka(const std::string& tekst) override;
    void Zatvori() override;
    void Zavrsi() override { ++zavrseno; }

    std::vector<std::string> Poruke() const;

    std::atomic<int> crtanja{0};
    std::atomic<int> zatvaranja{0};
    std::atomic<int> prihvacenaZatvaranja{0};
    std::atomic<int> zavrseno{0};

private:
    TGlavnaForma* forma_ = nullptr;
    mutable std::mutex mutex_;
    std::vector<std::string> poruke_;
};

}  // namespace glavna_test
