// The maintenance executor's life and its one-time preparation.
#include "remote/ibe_wrapper.h"

#include "platform/places.h"
#include "remote/ftp_klijent.h"
#include "platform/process_start.h"
#include "platform/text.h"
#include "remote/greska.h"
#include "remote/klijentska_biblioteka.h"
#include "services/putanje.h"

namespace {

// The logger level of every line this file writes about a failed reading or a missing program; the
// lines about left-out links use 2.
constexpr int kKriticno = 3;
const char* const kKonfig = "confQV.json";

}  // namespace

TIBEWrapper::TIBEWrapper()
    : Logger(std::make_unique<TLogger>()),
      Helper(std::make_unique<THelper>()),
      FtpPodesavanja(std::make_unique<TFtpPodesavanja>()),
      IbePodesavanja(std::make_unique<TIbePodesavanja>()),
      Folderi(std::make_unique<TFolderi>()) {}

TIBEWrapper::~TIBEWrapper() {
    // The wrapper refers to the records, so it goes first.
    DllWrap.reset();
}

// The first key that cannot be read ends the reading; what was read stays.
void TIBEWrapper::CitajFtp() {
    const auto greska = TekstGreske([this] {
        const auto citaj = [this](const char* kljuc) { return Helper->CitajKonfig("udaljeno", kljuc, kKonfig)->DajVrednost(); };
        FtpPodesavanja->Server = citaj("FTPserver");
        FtpPodesavanja->Koren = citaj("FTPRoot");
        FtpPodesavanja->Port = citaj("port");
        FtpPodesavanja->Korisnik = citaj("username");
        FtpPodesavanja->Lozinka = citaj("password");
    });
    // A failure turns FTP off for this executor, and PosaljiNaFtp then refuses; the TLS key is not
    // read, so Tls keeps the value it had.
    if (greska) {
        FtpOmogucen = false;
        Zapisi("Nema konfiguracije za ftp, funkcionalnost onemogucena!", kKriticno);
        Zapisi(*greska, kKriticno);
        return;
    }
    // Explicit FTPS is a choice of the installation; without the key the upload speaks plain FTP.
    const auto tls = Helper->CitajKonfig("udaljeno", "FTPtls", kKonfig);
    // TLS is on only when the key is read and equals "da" in any case ("DA" and "Da" count); a
    // missing key or any other value means plain FTP.
    FtpPodesavanja->Tls = tls->DajUspeh() && platform::SameText(tls->DajVrednost(), "da");
}

void TIBEWrapper::CitajBazu() {
    const auto greska = TekstGreske([this] {
        IbePodesavanja->ClientLib = KlijentskaBiblioteka();
        IbePodesavanja->IbeScriptDll = SpojiPutanju(Folderi->BazniFolder, platform::Where(platform::Place::IbeScript));
        const std::string konekcija = Helper->CitajKonfig("FB", "dbKonekcija", kKonfig)->DajVrednost();
        IbePodesavanja->Baza = Helper->CitajDbxKonekciju(konekcija)->DajVrednost();
    });
    // The database is turned off for BekapujBazu and DohvatiServerLog, but preparation goes on.
    if (greska) {
        BazaOmogucena = false;
        Zapisi("Nema konfiguracije za bazu, funkcionalnost onemogucena!", kKriticno);
        Zapisi(*greska, kKriticno);
    }
}

void TIBEWrapper::CitajPib() {
    const auto greska = TekstGreske([this] { IbePodesavanja->Pib = Helper->DajInfoRacunara()->DajVrednost().Pib; });
    if (greska) {
        Zapisi("Pib nije procitan!", kKriticno);
        Zapisi(*greska, kKriticno);
        IbePodesavanja->Pib = "???";
    }
}

void TIBEWrapper::ZapisiIzostavljene(const std::vector<std::string>& veze) const {
    for (const std::string& veza : veze) Zapisi("Veza " + veza + " nije kopirana: ne vodi do fajla unutar svog foldera", 2);
}

void TIBEWrapper::Inicijalizuj() {
    // The flag is set only at the very end, so a call that threw is repeated in full by the next
    // step.
    if (Inicijalizovan) return;
    Folderi->BazniFolder = platform::BaseFolder();
    CitajFtp();
    CitajBazu();
    CitajPib();
    Folderi->RadniFolder = platform::WorkFolder();
    // The archive root is the work folder until IzaberiKorenArhive chooses another.
    Folderi->KorenArhive = Folderi->RadniFolder;
    const std::string sedamZa = platform::Where(platform::Place::SevenZip);
    const std::string naPutanji = platform::FindProgram(sedamZa);
    // An empty search result means the program is not on the path; the configured place is then
    // kept as written and checked below.
    Putanja7za = naPutanji.empty() ? sedamZa : naPutanji;
    // The checks go in order: client library, script library, 7za. The first missing one throws,
    // and DllWrap is then left unmade.
    for (const std::string* program : {&IbePodesavanja->ClientLib, &IbePodesavanja->IbeScriptDll, &Putanja7za}) {
        if (!PostojiFajl(*program)) {
            const std::string poruka = "Ne postoji " + *program;
            Zapisi(poruka, kKriticno);
            throw platform::Exception(poruka);
        }
    }
    // DllWrap holds plain pointers to records this object owns, which is why the destructor
    // releases it first.
    DllWrap = std::make_unique<TDllWrap>(Folderi.get(), FtpPodesavanja.get(), IbePodesavanja.get(), PrekidNaGresci);
    Inicijalizovan = true;
}
