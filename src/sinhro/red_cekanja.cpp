/*
 * Keeps the receipts read so far in first-seen order, with a set against repeats and a cursor,
 * sledeci_, marking how far they were handed out.
 */
#include "sinhro/red_cekanja.h"

void RedCekanja::Dodaj(const std::vector<int>& kljucevi, bool doKraja) {
    for (const int idz : kljucevi)
        if (poznati_.insert(idz).second) redosled_.push_back(idz);
    // Once complete, the queue stays complete; a later partial read cannot clear it.
    potpun_ = potpun_ || doKraja;
}

std::vector<int> RedCekanja::Uzmi(std::size_t broj, const std::function<bool(int)>& preskoci) {
    std::vector<int> uzeti;
    while (uzeti.size() < broj && sledeci_ < redosled_.size()) {
        const int idz = redosled_[sledeci_++];
        // The cursor moves past a skipped receipt too, so that receipt is not offered again this
        // run.
        if (!preskoci(idz)) uzeti.push_back(idz);
    }
    return uzeti;
}
