#pragma once
// The generic upsert request of "/sinhro/insert": the request holds groups, a group
// holds table descriptors, a descriptor holds the rows ("REDOVI") and the directives
// for one central table. Members appear in the order they are added, and a name may
// repeat inside "PRE" ("PRENOS", "TRAJNIPRENOS"): the service carries them out in that
// order. Every directive value is a JSON text.
#include <initializer_list>
#include <string>
#include <utility>

#include "json/value.h"

namespace restapi {

// The entries of a descriptor's "PRE", carried out before its rows are written.
class Pre {
public:
    // The generator's new key goes into that column of the rows: name: {"OUT": kolona}.
    Pre& Generator(std::string generator, std::string kolona);
    // A procedure called with these parameters: name: {parametar: vrednost, ...}.
    Pre& Procedura(std::string procedura, std::initializer_list<std::pair<std::string, std::string>> parametri);
    // The key generated for izvor in an earlier table of the same group goes into cilj.
    Pre& Prenos(std::string izvor, std::string cilj);
    // The value an earlier group kept under sacuvano goes into cilj.
    Pre& TrajniPrenos(std::string sacuvano, std::string cilj);

    // Hands the entries over; the builder is empty afterwards.
    json::Object Objekat() { return std::move(unosi_); }

private:
    json::Object unosi_;
};

// One table descriptor; the caller adds its members in the order the table wants them.
class OpisTabele {
public:
    OpisTabele& Pre(restapi::Pre pre);
    // After the rows are written the service keeps the column's value under sacuvano.
    OpisTabele& Posle(std::string kolona, std::string sacuvano);
    // Columns of the rows that are not written.
    OpisTabele& Ignorisi(std::initializer_list<const char*> kolone);
    // Columns (after renaming) that identify an existing row to update.
    OpisTabele& Matching(std::initializer_list<const char*> kolone);
    // Row member to central column.
    OpisTabele& Zamena(std::initializer_list<std::pair<const char*, const char*>> parovi);
    OpisTabele& Redovi(json::Array redovi);

    // Hands the members over; the builder is empty afterwards.
    json::Object Objekat() { return std::move(clanovi_); }

private:
    json::Object clanovi_;
};

}  // namespace restapi
