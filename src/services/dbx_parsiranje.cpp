/*
 * Splits a database connection text into server, port, folder and file by counting its ':', '/'
 * and '\' separators and choosing one of four forms. A Linux path splits at its last '/', while
 * paths with '\' split at every backslash.
 */
#include "services/dbx_parsiranje.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

// Empty pieces are kept and at least one piece is always returned, so back() is safe; for example
// "a::b" on ':' gives {"a", "", "b"}.
std::vector<std::string> Podeli(const std::string& tekst, char znak) {
    std::vector<std::string> delovi;
    std::string::size_type pocetak = 0;
    for (;;) {
        const auto kraj = tekst.find(znak, pocetak);
        delovi.push_back(tekst.substr(pocetak, kraj - pocetak));
        if (kraj == std::string::npos) return delovi;
        pocetak = kraj + 1;
    }
}

// The piece count is the separator count plus one, so "srv:C:\db" has three ':' pieces.
std::size_t BrojDelova(const std::string& tekst, char znak) {
    return static_cast<std::size_t>(std::count(tekst.begin(), tekst.end(), znak)) + 1;
}

// Every piece but the last, each followed by the separator.
std::string SpojiFolder(const std::vector<std::string>& delovi, char separator) {
    std::string folder;
    for (std::size_t i = 0; i + 1 < delovi.size(); ++i) folder += delovi[i] + separator;
    return folder;
}

// For example, "C:\baze\x.fdb" gives Folder "C:\baze\" and Fajl "x.fdb".
void LokalnaPutanja(const std::string& v, TFBBaza& baza) {
    // A Linux path splits at its last "/"; Windows paths at every "\".
    const auto kosaCrta = v.rfind('/');
    if (kosaCrta != std::string::npos) {
        baza.Folder = v.substr(0, kosaCrta + 1);
        baza.Fajl = v.substr(kosaCrta + 1);
        return;
    }
    const auto delovi = Podeli(v, '\\');
    baza.Fajl = delovi.back();
    baza.Folder = SpojiFolder(delovi, '\\');
}

// For example, "srv/3050:/data/x.fdb" gives Server "srv", Port "3050", Folder "/data/" and Fajl
// "x.fdb".
void ServerIPutanja(const std::string& v, TFBBaza& baza) {
    const auto dvotacka = v.find(':');
    const std::string serverDeo = v.substr(0, dvotacka);
    const auto serverDelovi = Podeli(serverDeo, '/');
    if (serverDelovi.size() == 2) {
        baza.Server = serverDelovi[0];
        baza.Port = serverDelovi[1];
    } else {
        baza.Server = serverDeo;
    }
    const std::string putanja = v.substr(dvotacka + 1);
    // The exception is not caught here or in ParsirajDbxBazu, so it reaches the caller of
    // ParsirajDbxBazu.
    if (putanja.empty()) throw std::out_of_range("prazna putanja baze");
    const bool imaObrnutu = putanja.find('\\') != std::string::npos;
    const auto delovi = Podeli(putanja, imaObrnutu ? '\\' : '/');
    const char separator = putanja.find('/') != std::string::npos ? '/' : '\\';
    baza.Fajl = delovi.back();
    baza.Folder = SpojiFolder(delovi, separator);
}

}  // namespace

bool ParsirajDbxBazu(const std::string& v, TFBBaza& baza) {
    const std::size_t c = BrojDelova(v, ':');
    const std::size_t s = BrojDelova(v, '/');
    const std::size_t b = BrojDelova(v, '\\');
    if (c == 1 && s == 1 && b == 1) {
        baza.Fajl = v;
    } else if (c == 2 && s == 1 && b == 1) {
        const auto dvotacka = v.find(':');
        baza.Server = v.substr(0, dvotacka);
        baza.Fajl = v.substr(dvotacka + 1);
    } else if ((c == 2 && b >= 2) || c == 1) {
        LokalnaPutanja(v, baza);
    } else if (c == 3 || (c == 2 && s >= 2)) {
        ServerIPutanja(v, baza);
    } else {
        // Any other combination, such as four ':' pieces, returns false without setting any field
        // of baza.
        return false;
    }
    return true;
}
