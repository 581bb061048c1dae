/*
 * Holds one registry behind a mutex. Modules are keyed by increasing ids, so map order is
 * registration order. Callers walk the modules by token through KomponentaModulaNa without holding
 * the lock across the walk, and each call checks that the module is still there.
 */
#include "services/moduli_aplikacije.h"

#include <map>
#include <mutex>

namespace {

struct Modul {
    const void* adresa;
    std::string naziv;
    std::vector<KomponentaModula> komponente;
};

struct Registar {
    std::mutex brava;
    // Ids start at 1 and are never reused, so a departed module's token finds nothing even after
    // later registrations.
    unsigned long long sledeci = 1;
    std::map<unsigned long long, Modul> moduli;  // by registration order
    std::function<void()> obrada;
};

Registar& Stanje() {
    static Registar registar;
    return registar;
}

}  // namespace

void RegistrujModul(const void* modul, std::string naziv, std::vector<KomponentaModula> komponente) {
    auto& r = Stanje();
    std::lock_guard lock(r.brava);
    r.moduli.emplace(r.sledeci++, Modul{modul, std::move(naziv), std::move(komponente)});
}

void OdjaviModul(const void* modul) {
    auto& r = Stanje();
    std::lock_guard lock(r.brava);
    // Every entry with this address is removed; registering the same address twice leaves two
    // entries, and one call removes both.
    std::erase_if(r.moduli, [modul](const auto& par) { return par.second.adresa == modul; });
}

std::string VlasnikSeta(const db::DataSet& dataSet) {
    auto& r = Stanje();
    std::lock_guard lock(r.brava);
    // When several modules list the dataset, the earliest registered one wins.
    for (const auto& [id, modul] : r.moduli)
        for (const auto& komponenta : modul.komponente)
            if (komponenta.dataSet == &dataSet) return modul.naziv;
    return "";
}

std::vector<unsigned long long> RegistrovaniModuli() {
    auto& r = Stanje();
    std::lock_guard lock(r.brava);
    std::vector<unsigned long long> moduli;
    for (const auto& [id, modul] : r.moduli) moduli.push_back(id);
    return moduli;
}

std::optional<KomponentaModula> KomponentaModulaNa(unsigned long long modul, std::size_t index) {
    auto& r = Stanje();
    std::lock_guard lock(r.brava);
    const auto it = r.moduli.find(modul);
    if (it == r.moduli.end() || index >= it->second.komponente.size()) return std::nullopt;
    return it->second.komponente[index];
}

void PostaviObraduDogadjaja(std::function<void()> obrada) {
    auto& r = Stanje();
    std::lock_guard lock(r.brava);
    r.obrada = std::move(obrada);
}

void ObradiDogadjaje() {
    std::function<void()> obrada;
    {
        auto& r = Stanje();
        std::lock_guard lock(r.brava);
        // The handler is copied under the lock and called outside it, so it may call back into
        // this registry without deadlocking on the non-recursive mutex.
        obrada = r.obrada;
    }
    if (obrada) obrada();
}
