// Reading one value of confQV.json: the file is read and parsed anew on every call, so
// a change to it reaches the running system at the next read.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "json/errors.h"
#include "json/parser.h"
#include "platform/exception.h"
#include "platform/places.h"
#include "platform/text.h"
#include "services/helper.h"
#include "services/putanje.h"

namespace {

// Matched case-insensitively as a substring of the requested name to decide whether the fallback
// file may stand in, so "/opt/x/CONFQV.JSON" qualifies and "app.json" does not.
const char* const kImeKonfiga = "confQV.json";

// Reads the whole file as raw bytes; an open failure (with the errno text) or a failed read throws
// platform::FileError, which CitajKonfig's outer handler turns into a failed result.
std::string ProcitajFajl(const std::string& putanja) {
    std::ifstream ulaz(putanja, std::ios::binary);
    if (!ulaz) {
        throw platform::FileError("Ne mogu da otvorim fajl " + putanja + ": " + std::strerror(errno));
    }
    std::ostringstream sadrzaj;
    sadrzaj << ulaz.rdbuf();
    if (ulaz.bad()) throw platform::FileError("Greska pri citanju fajla " + putanja);
    return sadrzaj.str();
}

TRezultat<std::string> Neuspeh(std::string poruka) {
    return std::make_unique<TRezultatOperacije<std::string>>(false, std::string(), std::move(poruka));
}

}  // namespace

TRezultat<std::string> THelper::CitajKonfig(std::string sekcija, std::string kljuc, std::string fajl) {
    std::string putanja = fajl;
    // The fallback is tried only when the requested file is absent and its name contains the
    // config name; otherwise the failure names the file as it was passed.
    if (!PostojiFajl(putanja)) {
        const std::string rezervni = platform::Where(platform::Place::ConfigFallback);
        const bool imeKonfiga =
            platform::UpperCase(fajl).find(platform::UpperCase(kImeKonfiga)) != std::string::npos;
        if (!imeKonfiga || !PostojiFajl(rezervni)) return Neuspeh("Fajl " + fajl + " nije pronadjen.");
        putanja = rezervni;
    }
    try {
        json::Value koren;
        try {
            // Parse errors get their own message naming the path actually read, which may be the
            // fallback.
            koren = json::Parse(ProcitajFajl(putanja));
        } catch (const json::ParseError& e) {
            return Neuspeh("Fajl " + putanja + " nije ispravan JSON: " + e.Message());
        }
        if (!koren.IsObject()) return Neuspeh("Fajl " + putanja + " ne sadrzi JSON objekat");

        // The lookup is two levels deep, top-level object then section then key, and each missing
        // or non-object level returns its own message.
        const json::Value* deo = koren.AsObject().Find(sekcija);
        if (deo == nullptr) return Neuspeh("Sekcija " + sekcija + " ne postoji u fajlu " + putanja);
        if (!deo->IsObject()) {
            return Neuspeh("Sekcija " + sekcija + " u fajlu " + putanja + " nije JSON objekat");
        }
        const json::Value* vrednost = deo->AsObject().Find(kljuc);
        if (vrednost == nullptr) {
            return Neuspeh("Kljuc " + kljuc + " ne postoji unutar sekcije " + sekcija + " u fajlu " + putanja);
        }
        // Success carries the key's value as json::Value::Text renders it, with an empty message.
        return std::make_unique<TRezultatOperacije<std::string>>(true, vrednost->Text(), std::string());
    } catch (const platform::Exception& e) {
        return Neuspeh(e.Message());
    } catch (const std::exception& e) {
        return Neuspeh(e.what());
    }
}
