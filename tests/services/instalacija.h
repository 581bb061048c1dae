#pragma once
// A shop installation in temporary folders: the current folder holding confQV.json,
// the shared folder holding dbxconnections.ini and the base folder given on the
// command line. The fixed configuration fallback points at a file that does not exist.
#include <string>

#include "support/current_folder.h"
#include "support/env_setting.h"
#include "support/temp_folder.h"

namespace test_services {

class Instalacija {
public:
    Instalacija();
    ~Instalacija();
    Instalacija(const Instalacija&) = delete;
    Instalacija& operator=(const Instalacija&) = delete;

    const test_support::TempFolder& Tekuci() const { return tekuci_; }
    const test_support::TempFolder& Deljeno() const { return deljeno_; }
    const test_support::TempFolder& Bazni() const { return bazni_; }

    void UpisiKonfig(const std::string& json) const { tekuci_.Write("confQV.json", json); }
    void UpisiDbx(const std::string& ini) const { deljeno_.Write("dbxconnections.ini", ini); }
    // confQV.json naming "baza2006" for the local and "sinhro" for the remote
    // database, and both entries pointing at the given connection text with the test
    // server's account.
    void PoveziSaBazom(const std::string& konekcioniString) const;

private:
    test_support::TempFolder tekuci_;
    test_support::TempFolder deljeno_;
    test_support::TempFolder bazni_;
    test_support::CurrentFolder uTekucem_;
    test_support::EnvSetting dbxFolder_;
    test_support::EnvSetting rezervniKonfig_;
};

// One dbxconnections.ini section.
std::string DbxUnos(const std::string& naziv, const std::string& baza, const std::string& korisnik,
                    const std::string& lozinka);

}  // namespace test_services
