/*
 * Builds a receipt group's table descriptors, each from a PRE block and the given rows, adding the
 * header table first.
 */
#include "sinhro/grupa_racuna.h"

#include <utility>

#include "restapi/opis_tabele.h"

namespace {

json::Object Opis(restapi::Pre pre, json::Array redovi) {
    // The rows are moved into the descriptor, so the caller's arrays are consumed.
    return restapi::OpisTabele().Pre(std::move(pre)).Redovi(std::move(redovi)).Objekat();
}

}  // namespace

json::Object GrupaRegularnogRacuna(json::Array zaglavlje, json::Array fakture, json::Array obracun) {
    json::Object grupa;
    grupa.Add("MP_FISK_Z", Opis(restapi::Pre().Generator("SP_GEN_MP_FISK_Z_ID", "IDZ"), std::move(zaglavlje)));
    grupa.Add("INVOICE",
              Opis(restapi::Pre().Generator("SP_GEN_INVOICE_ID", "ID").Prenos("IDZ", "IDZ"), std::move(fakture)));
    grupa.Add("JQ_OBRACUN",
              Opis(restapi::Pre().Generator("SP_GEN_JQ_OBRACUN_ID", "ID").Prenos("IDZ", "IDZG"), std::move(obracun)));
    return grupa;
}

json::Object GrupaObrisanogRacuna(json::Array zaglavlje, json::Array obracun) {
    json::Object grupa;
    // The deleted tables only generate their own IDs; no key passes from header to settlement
    // rows.
    grupa.Add("MP_FISK_Z_OBRISAN",
              Opis(restapi::Pre().Generator("SP_GEN_MP_FISK_Z_OBRISAN_ID", "ID"), std::move(zaglavlje)));
    grupa.Add("JQ_OBRACUN_OBRISAN",
              Opis(restapi::Pre().Generator("SP_GEN_JQ_OBRACUN_OBRISAN_ID", "ID"), std::move(obracun)));
    return grupa;
}
