#include "sinhro/grupa_racuna.h"

#include <utility>

namespace {

// A table descriptor: "PRE" {generator: {"OUT": kolona}[, "PRENOS": {od: u}]}, "REDOVI".
json::Object Opis(const char* generator, const char* kolona, const char* prenosOd, const char* prenosU,
                  json::Array redovi) {
    json::Object pre;
    pre.Add(generator, json::Object().Add("OUT", kolona));
    if (prenosOd != nullptr) pre.Add("PRENOS", json::Object().Add(prenosOd, prenosU));
    json::Object opis;
    opis.Add("PRE", std::move(pre));
    opis.Add("REDOVI", std::move(redovi));
    return opis;
}

}  // namespace

json::Object GrupaRegularnogRacuna(json::Array zaglavlje, json::Array fakture, json::Array obracun) {
    json::Object grupa;
    grupa.Add("MP_FISK_Z", Opis("SP_GEN_MP_FISK_Z_ID", "IDZ", nullptr, nullptr, std::move(zaglavlje)));
    grupa.Add("INVOICE", Opis("SP_GEN_INVOICE_ID", "ID", "IDZ", "IDZ", std::move(fakture)));
    grupa.Add("JQ_OBRACUN", Opis("SP_GEN_JQ_OBRACUN_ID", "ID", "IDZ", "IDZG", std::move(obracun)));
    return grupa;
}

json::Object GrupaObrisanogRacuna(json::Array zaglavlje, json::Array obracun) {
    json::Object grupa;
    grupa.Add("MP_FISK_Z_OBRISAN", Opis("SP_GEN_MP_FISK_Z_OBRISAN_ID", "ID", nullptr, nullptr, std::move(zaglavlje)));
    grupa.Add("JQ_OBRACUN_OBRISAN", Opis("SP_GEN_JQ_OBRACUN_OBRISAN_ID", "ID", nullptr, nullptr, std::move(obracun)));
    return grupa;
}
