/*
 * Builds the JSON objects of the "/sinhro/insert" table descriptors. Each builder method appends
 * one member to the builder's private object and returns the builder, so calls can be chained;
 * Objekat then moves the finished object out. Directive values come from two helpers: Par makes a
 * one-member object, and Prazni maps column names to empty texts.
 */
#include "restapi/opis_tabele.h"

namespace restapi {
namespace {

json::Object Par(std::string naziv, std::string vrednost) {
    json::Object par;
    par.Add(std::move(naziv), std::move(vrednost));
    return par;
}

// Each listed column becomes a member with an empty text value, so only the names carry meaning;
// for example {"A", "B"} gives {"A": "", "B": ""}.
json::Object Prazni(std::initializer_list<const char*> kolone) {
    json::Object spisak;
    for (const char* kolona : kolone) spisak.Add(kolona, "");
    return spisak;
}

}  // namespace

Pre& Pre::Generator(std::string generator, std::string kolona) {
    unosi_.Add(std::move(generator), Par("OUT", std::move(kolona)));
    return *this;
}

Pre& Pre::Procedura(std::string procedura, std::initializer_list<std::pair<std::string, std::string>> parametri) {
    json::Object vrednosti;
    for (const auto& [naziv, vrednost] : parametri) vrednosti.Add(naziv, vrednost);
    unosi_.Add(std::move(procedura), std::move(vrednosti));
    return *this;
}

Pre& Pre::Prenos(std::string izvor, std::string cilj) {
    // Each call adds another "PRENOS" member and does not replace an earlier one, so several
    // transfers keep their call order.
    unosi_.Add("PRENOS", Par(std::move(izvor), std::move(cilj)));
    return *this;
}

Pre& Pre::TrajniPrenos(std::string sacuvano, std::string cilj) {
    unosi_.Add("TRAJNIPRENOS", Par(std::move(sacuvano), std::move(cilj)));
    return *this;
}

// The Pre builder is taken by value, so moving its entries out through Objekat empties only this
// parameter.
OpisTabele& OpisTabele::Pre(restapi::Pre pre) {
    clanovi_.Add("PRE", pre.Objekat());
    return *this;
}

OpisTabele& OpisTabele::Posle(std::string kolona, std::string sacuvano) {
    json::Object posle;
    posle.Add("ZATRAJNIPRENOS", Par(std::move(kolona), std::move(sacuvano)));
    clanovi_.Add("POSLE", std::move(posle));
    return *this;
}

OpisTabele& OpisTabele::Ignorisi(std::initializer_list<const char*> kolone) {
    clanovi_.Add("IGNORISI", Prazni(kolone));
    return *this;
}

OpisTabele& OpisTabele::Matching(std::initializer_list<const char*> kolone) {
    clanovi_.Add("MATCHING", Prazni(kolone));
    return *this;
}

OpisTabele& OpisTabele::Zamena(std::initializer_list<std::pair<const char*, const char*>> parovi) {
    json::Object zamene;
    for (const auto& [lokalna, centralna] : parovi) zamene.Add(lokalna, centralna);
    clanovi_.Add("ZAMENA", std::move(zamene));
    return *this;
}

OpisTabele& OpisTabele::Redovi(json::Array redovi) {
    clanovi_.Add("REDOVI", std::move(redovi));
    return *this;
}

}  // namespace restapi
