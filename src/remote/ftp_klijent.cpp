#include "remote/ftp_klijent.h"

#include <cstdio>
#include <memory>

#include "platform/curl_transfer.h"
#include "platform/exception.h"
#include "platform/integer_text.h"
#include "platform/text.h"

namespace {

// A silent server is given up on; a large backup may take as long as it moves.
const platform::TransferLimits kRokovi{std::chrono::seconds(10), std::chrono::seconds(300), std::chrono::hours(24)};

// The server's replies, of which a failure reports the last. Only lines that come in
// are looked at: the lines going out include the password.
int ZapamtiOdgovor(CURL*, curl_infotype vrsta, char* podaci, std::size_t duzina, void* odgovor) {
    if (vrsta == CURLINFO_HEADER_IN) {
        const std::string linija = platform::Trim(std::string(podaci, duzina));
        // Each non-empty trimmed line overwrites the one before, so after the transfer the string
        // holds the last reply; blank lines leave it as it was.
        if (!linija.empty()) *static_cast<std::string*>(odgovor) = linija;
    }
    return 0;
}

std::string Kodirano(const std::string& deo) {
    static const char* const kHeks = "0123456789ABCDEF";
    std::string tekst;
    for (const unsigned char znak : deo) {
        // Unreserved characters stay as they are; every other byte becomes "%" and two hex digits
        // from its high and low halves, e.g. a space (0x20) gives "%20" and "/" gives "%2F".
        if ((znak >= 'a' && znak <= 'z') || (znak >= 'A' && znak <= 'Z') || (znak >= '0' && znak <= '9') ||
            znak == '-' || znak == '_' || znak == '.' || znak == '~') {
            tekst += static_cast<char>(znak);
        } else {
            tekst += '%';
            tekst += kHeks[znak >> 4];
            tekst += kHeks[znak & 15];
        }
    }
    return tekst;
}

struct Zatvarac {
    void operator()(std::FILE* fajl) const { std::fclose(fajl); }
};

}  // namespace

std::vector<std::string> DeloviFoldera(const std::string& folder) {
    std::vector<std::string> delovi;
    std::string deo;
    const bool odKorena = !folder.empty() && (folder[0] == '/' || folder[0] == '\\');
    for (const char znak : folder) {
        if (znak == '/' || znak == '\\') {
            if (!deo.empty()) delovi.push_back(deo);
            deo.clear();
        } else {
            deo += znak;
        }
    }
    if (!deo.empty()) delovi.push_back(deo);
    if (odKorena) delovi.insert(delovi.begin(), "/");
    return delovi;
}

FtpKlijent::FtpKlijent(const TFtpPodesavanja& podesavanja)
    : server_(podesavanja.Server),
      port_(static_cast<unsigned short>(platform::StrToIntDef(podesavanja.Port, 21))),
      korisnik_(podesavanja.Korisnik),
      lozinka_(podesavanja.Lozinka),
      tls_(podesavanja.Tls) {}

std::string FtpKlijent::Adresa(const std::vector<std::string>& folder, const std::string& ime) const {
    std::string adresa = "ftp://" + server_ + ":" + std::to_string(port_) + "/";
    for (std::size_t i = 0; i < folder.size(); ++i) {
        // The root comes as "%2F" glued to the next part: one CWD to an absolute folder.
        if (folder[i] == "/") {
            adresa += "%2F";
            continue;
        }
        adresa += Kodirano(folder[i]) + "/";
    }
    return adresa + Kodirano(ime);
}

namespace {

// One session: login, the folder changes, and what the options ask for.
void Izvrsi(platform::CurlTransfer& prenos, const std::string& adresa, const std::string& korisnik,
            const std::string& lozinka, bool tls) {
    std::string odgovor;
    prenos.Set(CURLOPT_URL, adresa.c_str());
    prenos.Set(CURLOPT_USERNAME, korisnik.c_str());
    prenos.Set(CURLOPT_PASSWORD, lozinka.c_str());
    // With CURLUSESSL_ALL the transfer fails when TLS cannot be set up; it does not fall back to
    // plain FTP.
    if (tls) prenos.Set(CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    prenos.Set(CURLOPT_DEBUGFUNCTION, &ZapamtiOdgovor);
    prenos.Set(CURLOPT_DEBUGDATA, static_cast<void*>(&odgovor));
    // libcurl calls the debug callback only in verbose mode, so without this line the server's
    // replies would never be kept.
    prenos.Set(CURLOPT_VERBOSE, 1L);
    try {
        prenos.Perform(kRokovi);
    } catch (const platform::Exception& e) {
        // A refusal of the server is told in its own words.
        const bool odbijeno = odgovor.size() >= 3 && (odgovor[0] == '4' || odgovor[0] == '5');
        throw platform::Exception(odbijeno ? odgovor : e.Message());
    }
}

}  // namespace

void FtpKlijent::UdjiU(const std::vector<std::string>& folder) const {
    platform::CurlTransfer prenos;
    // With no body requested, the transfer only logs in and changes folders, so it tests that the
    // folder can be entered.
    prenos.Set(CURLOPT_NOBODY, 1L);
    Izvrsi(prenos, Adresa(folder, ""), korisnik_, lozinka_, tls_);
}

void FtpKlijent::NapraviIUdji(const std::vector<std::string>& folder) const {
    platform::CurlTransfer prenos;
    prenos.Set(CURLOPT_NOBODY, 1L);
    // libcurl makes any folder it cannot change into, then changes into it.
    prenos.Set(CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR));
    Izvrsi(prenos, Adresa(folder, ""), korisnik_, lozinka_, tls_);
}

void FtpKlijent::Posalji(const std::string& lokalniFajl, const std::vector<std::string>& folder, const std::string& ime) const {
    // The file stays open until the upload returns, because libcurl reads from it during the
    // transfer; the deleter closes it on every exit, thrown ones included.
    const std::unique_ptr<std::FILE, Zatvarac> fajl(std::fopen(lokalniFajl.c_str(), "rb"));
    if (!fajl) throw platform::FileError("Ne mogu da otvorim " + lokalniFajl);
    platform::CurlTransfer prenos;
    prenos.Set(CURLOPT_UPLOAD, 1L);
    // With no read callback set, libcurl reads this FILE* with fread.
    prenos.Set(CURLOPT_READDATA, static_cast<void*>(fajl.get()));
    Izvrsi(prenos, Adresa(folder, ime), korisnik_, lozinka_, tls_);
}
