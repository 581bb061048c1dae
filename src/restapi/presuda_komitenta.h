#pragma once
// "/sinhro/proveriKomitenta": the service's verdict on a receipt's customer. The
// verdict is the content of the JSON text "rezultat": empty accepts the customer, any
// other content is the reason of a refusal. A reply without "rezultat", or with a value
// that is not a JSON text, refuses too, its JSON text being the reason, so that no
// number or other value can pass for an acceptance.
#include <string>

#include "json/value.h"

namespace restapi {

std::string PresudaKomitenta(const json::Object& odgovor);

}  // namespace restapi
