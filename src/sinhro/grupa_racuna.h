#pragma once
// A receipt's group in the "/sinhro/insert" request: one table descriptor per central
// table, each with its "PRE" block (the key generator the service calls first, the
// column that takes the new key, and the key carried over from the header) and then
// its rows under "REDOVI".
#include "json/value.h"

// MP_FISK_Z (a new IDZ), INVOICE and JQ_OBRACUN (each a new ID, the header's IDZ
// carried into IDZ and IDZG).
json::Object GrupaRegularnogRacuna(json::Array zaglavlje, json::Array fakture, json::Array obracun);
// MP_FISK_Z_OBRISAN and JQ_OBRACUN_OBRISAN, each a new ID, nothing carried over.
json::Object GrupaObrisanogRacuna(json::Array zaglavlje, json::Array obracun);
