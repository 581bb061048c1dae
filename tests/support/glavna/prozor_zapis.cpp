/*
 * Keeps messages under a mutex so Poruke can copy them while others are added.
 */
#include "support/glavna/prozor_zapis.h"

namespace glavna_test {

void ProzorZapis::Poruka(const std::string& tekst) {
    const std::lock_guard<std::mutex> lock(mutex_);
    poruke_.push_back(tekst);
}

void ProzorZapis::Zatvori() {
    ++zatvaranja;
    // Without a linked form a close is counted but never accepted.
    if (forma_ != nullptr && forma_->FormClose()) ++prihvacenaZatvaranja;
}

std::vector<std::string> ProzorZapis::Poruke() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return poruke_;
}

}  // namespace glavna_test
