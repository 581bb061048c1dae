// Finding a named database in dbxconnections.ini: the shared folder first, then the
// base folder; the file is read anew on every call.
#include <fstream>

#include "platform/ini_file.h"
#include "platform/places.h"
#include "platform/text.h"
#include "services/dbx_parsiranje.h"
#include "services/helper.h"
#include "services/putanje.h"

namespace {

const char* const kDbxFajl = "dbxconnections.ini";

bool JeZaglavljeSekcije(const std::string& linija) {
    const std::string bezRazmaka = platform::TrimLeft(linija);
    return !bezRazmaka.empty() && bezRazmaka[0] == '[';
}

// Reads the entry's Database line straight from the text, for files the INI reader
// does not understand (a byte-order mark before the first header). The section name
// matches exactly, and the scan ends at the next section so that a section without a
// Database line never borrows the next one's.
std::string SkenirajLinije(const std::string& putanja, const std::string& naziv) {
    std::ifstream ulaz(putanja, std::ios::binary);
    const std::string zaglavlje = "[" + naziv + "]";
    bool uSekciji = false;
    std::string linija;
    while (std::getline(ulaz, linija)) {
        if (uSekciji) {
            if (linija.rfind("Database", 0) == 0) {
                const auto jednako = linija.find('=');
                if (jednako == std::string::npos) return "";
                const auto sledece = linija.find('=', jednako + 1);
                return platform::Trim(linija.substr(jednako + 1, sledece - jednako - 1));
            }
            if (JeZaglavljeSekcije(linija)) return "";
        } else if (linija.find(zaglavlje) != std::string::npos) {
            uSekciji = true;
        }
    }
    return "";
}

TRezultat<TFBBaza> Rezultat(bool uspeh, const TFBBaza& baza, std::string poruka) {
    return std::make_unique<TRezultatOperacije<TFBBaza>>(uspeh, baza, std::move(poruka));
}

}  // namespace

TRezultat<TFBBaza> THelper::CitajDbxKonekciju(std::string naziv) {
    TFBBaza baza;
    try {
        std::string fajl = SpojiPutanju(platform::Where(platform::Place::DbxFolder), kDbxFajl);
        if (!PostojiFajl(fajl)) {
            fajl = SpojiPutanju(platform::BaseFolder(), kDbxFajl);
            if (!PostojiFajl(fajl)) return Rezultat(false, baza, "Ne postoji dbxconnections.ini!");
        }
        const platform::IniFile ini(fajl);
        std::string v = ini.ReadString(naziv, "Database", "");
        baza.DbxDatabase = v;
        if (v.empty()) v = SkenirajLinije(fajl, naziv);
        if (v.empty()) {
            return Rezultat(false, baza, "Ne mogu da procitam podatke o " + naziv + " iz dbxconnections.ini");
        }
        // The account is a setting of the entry; without it a connection cannot be made.
        baza.Korisnik = ini.ReadString(naziv, "User_Name", "");
        baza.Lozinka = ini.ReadString(naziv, "Password", "");
        if (!ParsirajDbxBazu(v, baza)) return Rezultat(false, baza, "Parsiranje dbx nije proslo ok za: " + v);
        return Rezultat(true, baza, "");
    } catch (...) {
        return Rezultat(false, baza, "Problem u citanju konekcije");
    }
}

TRezultat<TFBBaza> THelper::CitajDbxBazu(bool centralna) {
    return CitajDbxKonekciju(centralna ? "bat_2006" : "BAZA2006");
}
