/*
 * Turns a "/sinhro/proveriKomitenta" reply into its verdict text; any "rezultat" that is not a
 * string is written out as JSON.
 */
#include "restapi/presuda_komitenta.h"

#include "json/writer.h"

namespace restapi {

std::string PresudaKomitenta(const json::Object& odgovor) {
    const json::Value* rezultat = odgovor.Find("rezultat");
    if (rezultat == nullptr) return json::Write(odgovor);
    if (rezultat->IsString()) return rezultat->AsString();
    return json::Write(*rezultat);
}

}  // namespace restapi
