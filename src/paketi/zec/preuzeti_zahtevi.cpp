#include "paketi/zec/preuzeti_zahtevi.h"

#include <algorithm>
#include <utility>

std::optional<std::uint64_t> PreuzetiZahtevi::Preuzmi(std::string sadrzaj, bool ponovo) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (ponovo && std::any_of(zahtevi_.begin(), zahtevi_.end(), [&](const Zahtev& z) { return z.sadrzaj == sadrzaj; }))
        return std::nullopt;
    if (zahtevi_.size() == kNajvise) zahtevi_.pop_front();
    zahtevi_.push_back({++poslednja_, std::move(sadrzaj)});
    return poslednja_;
}

void PreuzetiZahtevi::Potvrdjen(std::uint64_t oznaka) {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(zahtevi_, [oznaka](const Zahtev& z) { return z.oznaka == oznaka; });
}
