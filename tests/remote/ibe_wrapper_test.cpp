// The maintenance executor's one-time preparation: what it reads into its records,
// what switches a feature off, and the program files without which it cannot start;
// and how each step reports a preparation that failed or a feature that is off.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/exception.h"
#include "platform/places.h"
#include "radnja.h"
#include "remote/ibe_wrapper.h"
#include "support/env_setting.h"
#include "support/services.h"

namespace {

using remote_test::Radnja;

// Runs Inicijalizuj and turns a platform::Exception into its message, returning an empty string on
// success, so each test can compare the failure text directly with EXPECT_EQ; any other exception
// type escapes and fails the test.
std::string Pripremi(TIBEWrapper& izvrsilac) {
    try {
        izvrsilac.Inicijalizuj();
        return "";
    } catch (const platform::Exception& e) {
        return e.Message();
    }
}

// Adding the strings together gives "" only when every one of them is empty, so each EXPECT_EQ
// checks a whole group of fields at once.
TEST(Zapisi, StartWithTheirDefaults) {
    const TIbePodesavanja ibe;
    EXPECT_EQ(ibe.ClientLib, platform::Where(platform::Place::FirebirdClient));
    EXPECT_EQ(ibe.Pib + ibe.SkriptFajl + ibe.IbeScriptDll, "");
    EXPECT_EQ(ibe.Baza.DajServer(), "localhost/3050");
    const TFolderi folderi;
    EXPECT_EQ(folderi.KorenArhive + folderi.NazivArhive + folderi.BazniFolder + folderi.RadniFolder, "");
    const TFtpPodesavanja ftp;
    EXPECT_EQ(ftp.Server + ftp.Koren + ftp.Port + ftp.Korisnik + ftp.Lozinka, "");
    EXPECT_FALSE(ftp.Tls);
}

// Preparation against a complete installation. Construction reads nothing, so DllWrap stays null
// until Inicijalizuj runs. After that, both features are on, and KorenArhive starts out as the
// working folder.
TEST(Priprema, FillsTheRecordsOnceFromTheInstallation) {
    Radnja radnja;
    const auto& servisi = test_support::Services();
    TIBEWrapper izvrsilac;
    EXPECT_EQ(izvrsilac.DllWrap, nullptr);  // constructing reads nothing
    ASSERT_EQ(Pripremi(izvrsilac), "");
    EXPECT_TRUE(izvrsilac.Inicijalizovan);
    EXPECT_NE(izvrsilac.DllWrap, nullptr);
    EXPECT_TRUE(izvrsilac.FtpOmogucen && izvrsilac.BazaOmogucena);
    EXPECT_EQ(izvrsilac.Folderi->BazniFolder, radnja.Bazni());
    EXPECT_EQ(izvrsilac.Folderi->RadniFolder, radnja.Radni());
    EXPECT_EQ(izvrsilac.Folderi->KorenArhive, radnja.Radni());
    EXPECT_EQ(izvrsilac.FtpPodesavanja->Server, servisi.ftpHost);
    EXPECT_EQ(izvrsilac.FtpPodesavanja->Koren, radnja.FtpKoren());
    EXPECT_EQ(izvrsilac.FtpPodesavanja->Port, servisi.ftpPort);
    EXPECT_EQ(izvrsilac.FtpPodesavanja->Korisnik, servisi.ftpUser);
    EXPECT_EQ(izvrsilac.FtpPodesavanja->Lozinka, servisi.ftpPassword);
    EXPECT_FALSE(izvrsilac.FtpPodesavanja->Tls);
    EXPECT_EQ(izvrsilac.IbePodesavanja->Pib, "101883562");
    EXPECT_EQ(izvrsilac.IbePodesavanja->IbeScriptDll, KOLVIRA_IBESCRIPT_LIBRARY);
    // The system's client library, as the dynamic linker finds it.
    EXPECT_EQ(izvrsilac.IbePodesavanja->ClientLib.front(), '/');
    EXPECT_TRUE(std::filesystem::is_regular_file(izvrsilac.IbePodesavanja->ClientLib));
    // The database path is the folder, then "//", then the file name.
    EXPECT_EQ(izvrsilac.IbePodesavanja->Baza.DajPutanju(), radnja.lokalna.Folder() + "//" + radnja.lokalna.FileName());
    EXPECT_EQ(izvrsilac.Putanja7za, "/usr/bin/7za");
    EXPECT_FALSE(radnja.ImaLiniju("funkcionalnost onemogucena!"));

    // Prepared once: a later change of the configuration is not seen, nothing is logged.
    const std::size_t linije = radnja.LogLinije().size();
    // Emptying the "udaljeno" section and calling Inicijalizuj again changes nothing and logs
    // nothing. A prepared executor keeps its first reading.
    radnja.PisiKonfig({{"udaljeno", ""}});
    izvrsilac.Inicijalizuj();
    EXPECT_TRUE(izvrsilac.FtpOmogucen);
    EXPECT_EQ(radnja.LogLinije().size(), linije);
}

TEST(Priprema, AConfigurationThatCannotBeReadSwitchesItsFeatureOff) {
    Radnja radnja;
    radnja.PisiKonfig({{"udaljeno.port", ""}, {"FB", ""}, {"udaljeno.FTPtls", "DA"}});
    std::filesystem::remove(radnja.Fajl("Pelorin"));  // the identity cannot be read without it
    TIBEWrapper izvrsilac;
    ASSERT_EQ(Pripremi(izvrsilac), "");
    EXPECT_FALSE(izvrsilac.FtpOmogucen);
    EXPECT_EQ(izvrsilac.FtpPodesavanja->Koren, radnja.FtpKoren());
    EXPECT_EQ(izvrsilac.FtpPodesavanja->Port + izvrsilac.FtpPodesavanja->Korisnik + izvrsilac.FtpPodesavanja->Lozinka, "");
    EXPECT_TRUE(radnja.ImaLiniju("Critical - Nema konfiguracije za ftp, funkcionalnost onemogucena!"));
    EXPECT_TRUE(radnja.ImaLiniju("Critical - Kljuc port ne postoji unutar sekcije udaljeno u fajlu confQV.json"));
    EXPECT_FALSE(izvrsilac.BazaOmogucena);
    EXPECT_EQ(izvrsilac.IbePodesavanja->Baza.Fajl, "");
    EXPECT_EQ(izvrsilac.IbePodesavanja->IbeScriptDll, KOLVIRA_IBESCRIPT_LIBRARY);
    EXPECT_TRUE(radnja.ImaLiniju("Critical - Nema konfiguracije za bazu, funkcionalnost onemogucena!"));
    EXPECT_TRUE(radnja.ImaLiniju("Critical - Sekcija FB ne postoji u fajlu confQV.json"));
    EXPECT_EQ(izvrsilac.IbePodesavanja->Pib, "???");
    EXPECT_TRUE(radnja.ImaLiniju("Critical - Pib nije procitan!"));

    // The steps that need a switched-off feature refuse it.
    EXPECT_EQ(izvrsilac.DohvatiServerLog()->DajPoruku(), "Konfig za bazu nije ok, proveri confQV.json");
    EXPECT_EQ(izvrsilac.BekapujBazu("Baza--x")->DajPoruku(), "Konfig za bazu nije ok, proveri confQV.json");
    EXPECT_EQ(izvrsilac.PosaljiNaFtp("x.7z")->DajPoruku(), "Konfig za ftp nije ok, proveri confQV.json");
}

// Each case points one program path, through its environment variable, at a file that does not
// exist. Inicijalizuj then throws "Ne postoji <path>", and Inicijalizovan stays false.
TEST(Priprema, AMissingProgramFileStopsItAndEveryStepSaysSo) {
    const struct {
        const char* fbclient;
        const char* ibescript;
        const char* sedamZa;
        const char* nedostaje;
    } slucajevi[] = {
        {"/nema/libfbclient.so.2", "/nema/libibescript.so", nullptr, "/nema/libfbclient.so.2"},
        {nullptr, "/nema/libibescript.so", nullptr, "/nema/libibescript.so"},
        {nullptr, nullptr, "/nema/7za", "/nema/7za"},
    };
    Radnja radnja;
    for (const auto& s : slucajevi) {
        // The optionals hold each setting for one pass of the loop only, so a case sets just the
        // variables it lists.
        std::optional<test_support::EnvSetting> fb, ibe, sedam;
        if (s.fbclient) fb.emplace("KOLVIRA_FBCLIENT", s.fbclient);
        if (s.ibescript) ibe.emplace("KOLVIRA_IBESCRIPT", s.ibescript);
        if (s.sedamZa) sedam.emplace("KOLVIRA_7ZA", s.sedamZa);
        const std::string poruka = std::string("Ne postoji ") + s.nedostaje;
        TIBEWrapper izvrsilac;
        EXPECT_EQ(Pripremi(izvrsilac), poruka);
        EXPECT_FALSE(izvrsilac.Inicijalizovan);
        EXPECT_EQ(izvrsilac.DllWrap, nullptr);
        // OcistiTempFolder tries the preparation again and puts its own prefix before the
        // preparation's message.
        EXPECT_EQ(izvrsilac.OcistiTempFolder()->DajPoruku(), "Greska pri ciscenju temp foldera: " + poruka);
        for (const std::string& neuspeh :
             {izvrsilac.DohvatiServerLog()->DajPoruku(), izvrsilac.BekapujBazu("b")->DajPoruku(),
              izvrsilac.ArhivirajDirektorijum("a", false)->DajPoruku(), izvrsilac.PosaljiNaFtp("a.7z")->DajPoruku(),
              izvrsilac.PokreniUpdate("", false)->DajPoruku()}) {
            EXPECT_EQ(neuspeh, "Greska pri inicijalizaciji: " + poruka);
        }
        // IzaberiKorenArhive(true) still sets KorenArhive to the base folder, even though
        // preparation failed.
        izvrsilac.IzaberiKorenArhive(true);
        EXPECT_EQ(izvrsilac.Folderi->KorenArhive, radnja.Bazni());
        EXPECT_TRUE(radnja.ImaLiniju("Critical - Greska pri inicijalizaciji: " + poruka));
        // Every failed preparation is made again in full, its lines with it.
        int puta = 0;
        // The count is eight: one line for each call in this pass (Pripremi, OcistiTempFolder, the
        // five steps and IzaberiKorenArhive). Each case has its own message, so lines from earlier
        // passes do not match.
        for (const std::string& linija : radnja.LogLinije()) puta += linija.ends_with("Critical - " + poruka);
        EXPECT_EQ(puta, 8) << s.nedostaje;
        // A failed preparation never creates the working folder.
        EXPECT_FALSE(std::filesystem::exists(radnja.Radni()));
    }
}

}  // namespace
