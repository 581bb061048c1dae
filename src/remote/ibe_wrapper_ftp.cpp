// The upload of a work-folder file into the shop's folder (named by its tax number)
// below the configured root of the FTP server.
#include "platform/text.h"
#include "remote/ftp_klijent.h"
#include "remote/greska.h"
#include "remote/ibe_wrapper.h"
#include "services/naziv_racunara.h"
#include "services/putanje.h"

namespace {

// A failed text result has an empty value and carries the message.
TRezultat<std::string> Neuspeh(std::string poruka) {
    return std::make_unique<TRezultatOperacije<std::string>>(false, std::string(), std::move(poruka));
}

// A name from the identity becomes a folder or a file name on the server: it must stay
// one name there.
bool JeJedanNaziv(const std::string& naziv) {
    // Any slash, backslash, "..", even inside "a..b", or control character fails; e.g. "12345678"
    // passes, while "a/b" fails.
    return naziv.find_first_of("/\\") == std::string::npos && naziv.find("..") == std::string::npos &&
           !platform::HasControlCharacter(naziv);
}

// stem-dd-mm-yyyy-computer.ext
std::string UdaljenoIme(const std::string& fajl, const std::string& datum, const std::string& racunar) {
    // Only the part after the last "\", "/" or ":" is kept, e.g. "c:\x\baza.fbk" gives "baza.fbk".
    const std::string ime = fajl.substr(fajl.find_last_of("\\/:") == std::string::npos ? 0 : fajl.find_last_of("\\/:") + 1);
    // The split is at the last dot: "arh.tar.7z" with date D and computer K gives
    // "arh.tar-D-K.7z"; a name with no dot gets no extension.
    const std::size_t tacka = ime.rfind('.');
    const std::string osnova = tacka == std::string::npos ? ime : ime.substr(0, tacka);
    const std::string nastavak = tacka == std::string::npos ? std::string() : ime.substr(tacka);
    return osnova + "-" + datum + "-" + racunar + nastavak;
}

}  // namespace

std::unique_ptr<FtpKlijent> TIBEWrapper::NapraviFtp() { return std::make_unique<FtpKlijent>(*FtpPodesavanja); }

TRezultat<std::string> TIBEWrapper::PosaljiNaFtp(const std::string& fajl) {
    if (const auto greska = TekstGreske([this] { Inicijalizuj(); })) {
        return Neuspeh("Greska pri inicijalizaciji: " + *greska);
    }
    if (!FtpOmogucen) return Neuspeh("Konfig za ftp nije ok, proveri confQV.json");
    Zapisi("Krece slanje na ftp.", 1);
    const std::unique_ptr<FtpKlijent> ftp = NapraviFtp();
    const std::vector<std::string> koren = DeloviFoldera(FtpPodesavanja->Koren);
    // The root is entered alone first, so a wrong login or root stops here, before the tax-number
    // folder is touched.
    if (const auto greska = TekstGreske([&] { ftp->UdjiU(koren); })) {
        return Neuspeh("Greska pri startu ftpa: " + platform::Trim(*greska));
    }

    const std::string& pib = IbePodesavanja->Pib;
    if (!JeJedanNaziv(pib)) {
        Zapisi("Pib ne moze biti naziv foldera na ftp serveru.", 3);
        return Neuspeh("Greska pri navigaciji kroz ftp server");
    }
    std::vector<std::string> folder = koren;
    folder.push_back(pib);
    // A failed entry may only mean that the folder does not exist yet. One attempt makes it, and
    // only when both fail does the upload stop, logging both errors.
    if (const auto ulazak = TekstGreske([&] { ftp->UdjiU(folder); })) {
        Zapisi("Greska pri prelaska u dir po pibu: " + pib, 3);
        Zapisi("Pokusavam da ga napravim.", 1);
        if (const auto kreiranje = TekstGreske([&] { ftp->NapraviIUdji(folder); })) {
            Zapisi("Neuspelo, zaustavljam proces", 3);
            Zapisi("Greska pri ulasku: " + platform::Trim(*ulazak), 3);
            Zapisi("Greska pri kreiranju: " + *kreiranje, 3);
            return Neuspeh("Greska pri navigaciji kroz ftp server");
        }
    }

    std::string udaljenaPutanja;
    // Any error in the computer name, the date or the upload ends in the same message.
    try {
        const std::string racunar = NazivRacunara();
        if (!JeJedanNaziv(racunar)) return Neuspeh("Greska pri preuzimanju fajla");
        const std::string ime = UdaljenoIme(fajl, Helper->DanasnjiDatum(), racunar);
        // The reported path joins the configured root text, as written, with Windows separators;
        // it is not built from the parts.
        udaljenaPutanja = SpojiWindowsPutanju(SpojiWindowsPutanju(FtpPodesavanja->Koren, pib), ime);
        // The local file is the work folder joined with the name as given, while the server name
        // uses only its last part.
        ftp->Posalji(SpojiPutanju(Folderi->RadniFolder, fajl), folder, ime);
    } catch (...) {
        return Neuspeh("Greska pri preuzimanju fajla");
    }
    Zapisi("Slanje zavrseno.", 1);
    return std::make_unique<TRezultatOperacije<std::string>>(true, udaljenaPutanja, "");
}
