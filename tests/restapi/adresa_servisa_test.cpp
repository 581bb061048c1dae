// The service address, read from confQV.json at every call.
#include <gtest/gtest.h>

#include <string>

#include "restapi/adresa_servisa.h"
#include "support/current_folder.h"
#include "support/env_setting.h"
#include "support/temp_folder.h"

namespace {

// Each test works inside a fresh temporary folder that is made current. The fallback config
// variable points at a file in that folder that is never written. Members are built in declaration
// order, so folder_ exists before the two members that use its path.
class AdresaServisaTest : public testing::Test {
protected:
    // Rewrites the whole file on each call, placing the given members inside the "udaljeno"
    // section; an empty argument leaves that section empty.
    void Konfig(const std::string& udaljeno) const {
        folder_.Write("confQV.json", R"({"udaljeno": {)" + udaljeno + "}}");
    }

    test_support::TempFolder folder_;
    test_support::CurrentFolder uFolderu_{folder_.Path()};
    test_support::EnvSetting bezRezervnog_{"KOLVIRA_CONFIG_FALLBACK", folder_.File("nema.json")};
    THelper helper_;
};

TEST_F(AdresaServisaTest, HostAndPortOfEachCallAsTheFileStandsThen) {
    Konfig(R"("sinhroApi": "127.0.0.1", "sinhroApiPort": "8085")");
    EXPECT_EQ(restapi::AdresaServisa(helper_)->DajVrednost(), "http://127.0.0.1:8085");
    // Keys are swapped and the port is now a JSON number. The next call still sees the new values,
    // so nothing is kept between calls.
    Konfig(R"("sinhroApiPort": 9090, "sinhroApi": "centrala.lan")");
    EXPECT_EQ(restapi::AdresaServisa(helper_)->DajVrednost(), "http://centrala.lan:9090");
}

TEST_F(AdresaServisaTest, AMissingKeyFailsWithTheHostsMessageFirst) {
    const struct {
        const char* udaljeno;
        const char* poruka;
    } slucajevi[] = {
        {R"("sinhroApiPort": "1")", "Kljuc sinhroApi ne postoji unutar sekcije udaljeno u fajlu confQV.json"},
        {R"("sinhroApi": "h")", "Kljuc sinhroApiPort ne postoji unutar sekcije udaljeno u fajlu confQV.json"},
        {"", "Kljuc sinhroApi ne postoji unutar sekcije udaljeno u fajlu confQV.json"},
    };
    // The last case has both keys missing, and the host key's message wins.
    for (const auto& s : slucajevi) {
        SCOPED_TRACE(s.udaljeno);
        Konfig(s.udaljeno);
        const auto adresa = restapi::AdresaServisa(helper_);
        EXPECT_FALSE(adresa->DajUspeh());
        EXPECT_EQ(adresa->DajPoruku(), s.poruka);
        // A failed result throws when its value is asked for.
        EXPECT_THROW(adresa->DajVrednost(), std::runtime_error);
    }
}

}  // namespace
