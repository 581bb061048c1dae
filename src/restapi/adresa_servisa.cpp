/*
 * Builds the service's base address from two configuration reads; the first read that failed
 * becomes a failed result carrying that read's message, and no address is built.
 */
#include "restapi/adresa_servisa.h"

#include <memory>

namespace restapi {

TRezultat<std::string> AdresaServisa(THelper& helper) {
    const auto host = helper.CitajKonfig("udaljeno", "sinhroApi", "confQV.json");
    const auto port = helper.CitajKonfig("udaljeno", "sinhroApiPort", "confQV.json");
    for (const auto* procitano : {host.get(), port.get()}) {
        if (!procitano->DajUspeh())
            return std::make_unique<TRezultatOperacije<std::string>>(false, std::string(), procitano->DajPoruku());
    }
    // Host and port are joined exactly as read, with no trimming or check of their form.
    return std::make_unique<TRezultatOperacije<std::string>>(
        true, "http://" + host->DajVrednost() + ":" + port->DajVrednost(), std::string());
}

}  // namespace restapi
