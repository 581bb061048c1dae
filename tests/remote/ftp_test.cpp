// The upload of a work-folder file to the loopback FTP server, into the folder of the
// shop's tax number below the configured root.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "radnja.h"
#include "remote/ibe_wrapper.h"
#include "services/helper.h"
#include "support/env_setting.h"
#include "support/services.h"

namespace {

using remote_test::Radnja;

class FtpTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(izvrsilac.OcistiTempFolder()->DajUspeh());
        test_support::WriteFile(radnja.Radni() + "/Logovi--abcdefgh.7z", "sadrzaj arhive");
    }

    std::string Danas() const { return THelper().DanasnjiDatum(); }

    Radnja radnja;
    TIBEWrapper izvrsilac;
};

TEST_F(FtpTest, StoresTheFileInTheShopsFolderWhichItCreatesWhenMissing) {
    const auto rezultat = izvrsilac.PosaljiNaFtp("Logovi--abcdefgh.7z");
    ASSERT_TRUE(rezultat->DajUspeh()) << rezultat->DajPoruku() << "\n" << radnja.Log();
    const std::string ime = "Logovi--abcdefgh-" + Danas() + "-TEST-PC.7z";
    EXPECT_EQ(rezultat->DajVrednost(), radnja.FtpKoren() + "\\101883562\\" + ime);
    EXPECT_EQ(test_support::ReadFile(radnja.FtpNaDisku() + "/101883562/" + ime), "sadrzaj arhive");
    EXPECT_TRUE(radnja.ImaLiniju("Critical - Greska pri prelaska u dir po pibu: 101883562"));
    EXPECT_TRUE(radnja.ImaLiniju("Debug - Pokusavam da ga napravim."));
    EXPECT_TRUE(radnja.ImaLiniju("Debug - Slanje zavrseno."));

    // The second time the folder is there: no line about it, the same name replaced.
    const std::size_t linije = radnja.LogLinije().size();
    test_support::WriteFile(radnja.Radni() + "/Logovi--abcdefgh.7z", "novije");
    ASSERT_TRUE(izvrsilac.PosaljiNaFtp("Logovi--abcdefgh.7z")->DajUspeh());
    EXPECT_EQ(test_support::ReadFile(radnja.FtpNaDisku() + "/101883562/" + ime), "novije");
    const auto linijePosle = radnja.LogLinije();
    for (std::size_t i = linije; i < linijePosle.size(); ++i) EXPECT_EQ(linijePosle[i].find("Critical"), std::string::npos);
}

TEST_F(FtpTest, TheRemoteNameIsStemDateComputerAndExtension) {
    test_support::WriteFile(radnja.Radni() + "/Baza", "b");
    test_support::WriteFile(radnja.Radni() + "/a.b.7z", "ab");
    std::filesystem::create_directories(radnja.FtpNaDisku() + "/101883562");
    const std::string folder = radnja.FtpKoren() + "\\101883562\\";
    EXPECT_EQ(izvrsilac.PosaljiNaFtp("Baza")->DajVrednost(), folder + "Baza-" + Danas() + "-TEST-PC");
    EXPECT_EQ(izvrsilac.PosaljiNaFtp("a.b.7z")->DajVrednost(), folder + "a.b-" + Danas() + "-TEST-PC.7z");
    EXPECT_TRUE(std::filesystem::exists(radnja.FtpNaDisku() + "/101883562/a.b-" + Danas() + "-TEST-PC.7z"));
    {
        // Without the setting the computer is named by its host name.
        const test_support::EnvSetting racunar("COMPUTERNAME", nullptr);
        char domacin[256] = {};
        ::gethostname(domacin, sizeof domacin - 1);
        EXPECT_EQ(izvrsilac.PosaljiNaFtp("Baza")->DajVrednost(), folder + "Baza-" + Danas() + "-" + domacin);
    }
    // A computer name that would leave the folder is refused.
    const test_support::EnvSetting racunar("COMPUTERNAME", "../X");
    EXPECT_EQ(izvrsilac.PosaljiNaFtp("Baza")->DajPoruku(), "Greska pri preuzimanju fajla");
}

TEST_F(FtpTest, FailuresOfEachStageAreToldApart) {
    const auto& servisi = test_support::Services();
    // A missing file is found only when the transfer starts.
    EXPECT_EQ(izvrsilac.PosaljiNaFtp("nema.7z")->DajPoruku(), "Greska pri preuzimanju fajla");

    // A root that does not exist is not created.
    izvrsilac.FtpPodesavanja->Koren = radnja.FtpKoren() + "/nema";
    const auto bezKorena = izvrsilac.PosaljiNaFtp("Logovi--abcdefgh.7z");
    EXPECT_EQ(bezKorena->DajPoruku().rfind("Greska pri startu ftpa: 550", 0), 0U) << bezKorena->DajPoruku();
    EXPECT_FALSE(std::filesystem::exists(radnja.FtpNaDisku() + "/nema"));

    izvrsilac.FtpPodesavanja->Koren = radnja.FtpKoren();
    izvrsilac.FtpPodesavanja->Lozinka = "Pogresna-FTP-Lozinka";
    const auto odbijen = izvrsilac.PosaljiNaFtp("Logovi--abcdefgh.7z");
    EXPECT_EQ(odbijen->DajPoruku().rfind("Greska pri startu ftpa: 530", 0), 0U) << odbijen->DajPoruku();

    // A server that does not answer at all is the client's own text.
    izvrsilac.FtpPodesavanja->Lozinka = servisi.ftpPassword;
    izvrsilac.FtpPodesavanja->Port = "1";
    EXPECT_EQ(izvrsilac.PosaljiNaFtp("Logovi--abcdefgh.7z")->DajPoruku().rfind("Greska pri startu ftpa: ", 0), 0U);

    // Explicit FTPS asked of a server that speaks plain FTP goes no further.
    izvrsilac.FtpPodesavanja->Port = servisi.ftpPort;
    izvrsilac.FtpPodesavanja->Tls = true;
    EXPECT_EQ(izvrsilac.PosaljiNaFtp("Logovi--abcdefgh.7z")->DajPoruku().rfind("Greska pri startu ftpa: ", 0), 0U);
    izvrsilac.FtpPodesavanja->Tls = false;

    // A tax number that would leave the shop's folder never reaches the server.
    izvrsilac.FtpPodesavanja->Port = servisi.ftpPort;
    for (const char* pib : {"../drugi", "a/b", "a\\b", "12\n3"}) {
        izvrsilac.IbePodesavanja->Pib = pib;
        EXPECT_EQ(izvrsilac.PosaljiNaFtp("Logovi--abcdefgh.7z")->DajPoruku(), "Greska pri navigaciji kroz ftp server") << pib;
    }
    EXPECT_EQ(radnja.Log().find("Pogresna-FTP-Lozinka"), std::string::npos);
    EXPECT_EQ(radnja.Log().find(servisi.ftpPassword), std::string::npos);
}

TEST_F(FtpTest, AShopFolderThatCannotBeMadeEndsWithTheNavigationFailure) {
    // A file in the way of the shop's folder: it can neither be entered nor made.
    test_support::WriteFile(radnja.FtpNaDisku() + "/101883562", "zauzeto");
    EXPECT_EQ(izvrsilac.PosaljiNaFtp("Logovi--abcdefgh.7z")->DajPoruku(), "Greska pri navigaciji kroz ftp server");
    EXPECT_TRUE(radnja.ImaLiniju("Critical - Neuspelo, zaustavljam proces"));
    bool ulazak = false, kreiranje = false;
    for (const std::string& linija : radnja.LogLinije()) {
        ulazak |= linija.find("Critical - Greska pri ulasku: 5") != std::string::npos;
        kreiranje |= linija.find("Critical - Greska pri kreiranju: ") != std::string::npos;
    }
    EXPECT_TRUE(ulazak && kreiranje) << radnja.Log();
}

}  // namespace
