#pragma once
// How the maintenance steps turn a caught error into their own failure: the text of
// the platform's Exception (its message) or of a standard exception (its description);
// errors of any other kind pass on, as the steps' handlers catch only these two.
#include <exception>
#include <optional>
#include <string>

#include "platform/exception.h"
#include "services/helper.h"

template <typename Posao>
std::optional<std::string> TekstGreske(Posao&& posao) {
    try {
        posao();
        return std::nullopt;
    } catch (const platform::Exception& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
}

inline TRezultat<bool> Uspesno() { return std::make_unique<TRezultatOperacije<bool>>(true, true, ""); }
inline TRezultat<bool> Neuspesno(std::string poruka) {
    return std::make_unique<TRezultatOperacije<bool>>(false, false, std::move(poruka));
}
