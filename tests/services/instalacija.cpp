/*
 * Implements Instalacija and DbxUnos. The constructor works inside the current temporary folder,
 * points the dbx folder and the configuration fallback at temporary locations, and passes the base
 * folder as a "--" argument, which the destructor clears. PoveziSaBazom writes confQV.json and two
 * dbx sections sharing one connection string.
 */
#include "instalacija.h"

#include "platform/places.h"
#include "support/services.h"

namespace test_services {

Instalacija::Instalacija()
    : uTekucem_(tekuci_.Path()),
      dbxFolder_("KOLVIRA_DBX_FOLDER", deljeno_.Path()),
      rezervniKonfig_("KOLVIRA_CONFIG_FALLBACK", tekuci_.File("nema/confQV.json")) {
    platform::SetProgramArguments({"--" + bazni_.Path()});
}

Instalacija::~Instalacija() { platform::SetProgramArguments({}); }

void Instalacija::PoveziSaBazom(const std::string& konekcioniString) const {
    UpisiKonfig(R"({"FB": {"dbKonekcija": "baza2006", "dbKonekcijaUdaljena": "sinhro"}})");
    const auto& servisi = test_support::Services();
    UpisiDbx(DbxUnos("baza2006", konekcioniString, servisi.fbUser, servisi.fbPassword) +
             DbxUnos("sinhro", konekcioniString, servisi.fbUser, servisi.fbPassword));
}

std::string DbxUnos(const std::string& naziv, const std::string& baza, const std::string& korisnik,
                    const std::string& lozinka) {
    std::string unos = "[" + naziv + "]\nDriverName=Firebird\nDatabase=" + baza + "\n";
    // An empty user or password leaves out its line, and the trailing empty line separates
    // sections.
    if (!korisnik.empty()) unos += "User_Name=" + korisnik + "\n";
    if (!lozinka.empty()) unos += "Password=" + lozinka + "\n";
    return unos + "\n";
}

}  // namespace test_services
