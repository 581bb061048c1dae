/*
 * Gives each listed dataset its SQL and, for an application-owned module, registers the module's
 * connections first, then its datasets in list order.
 */
#include "datamodules/skupovi_modula.h"

#include "services/moduli_aplikacije.h"

void PripremiSkupove(const void* modul, const std::string& naziv, VlasnikModula vlasnik,
                     const std::vector<db::Connection*>& konekcije, std::initializer_list<SkupModula> skupovi) {
    std::vector<KomponentaModula> komponente;
    for (db::Connection* konekcija : konekcije) komponente.push_back({nullptr, konekcija});
    for (const SkupModula& s : skupovi) {
        // A null sql leaves the dataset's text untouched.
        if (s.sql != nullptr) s.skup.SetSql(s.sql);
        komponente.push_back({&s.skup, nullptr});
    }
    // For a private module the list is built but never registered.
    if (vlasnik == VlasnikModula::Aplikacija) RegistrujModul(modul, naziv, std::move(komponente));
}

void OdjaviSkupove(const void* modul, VlasnikModula vlasnik) {
    if (vlasnik == VlasnikModula::Aplikacija) OdjaviModul(modul);
}
