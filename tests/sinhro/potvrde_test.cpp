// The confirmation step of the receipt copy: the service's verdicts on the receipts
// sent before, against the real local database and the fake service.
#include <gtest/gtest.h>

#include <algorithm>

#include "sinhro/kopiranje_novcano.h"
#include "support/sinhro/okruzenje_kopiranja.h"

namespace kopiranje_test {
namespace {

// Matches whole log lines only; a line that merely starts with the text does not count.
bool Ima(const std::vector<std::string>& linije, const std::string& linija) {
    return std::find(linije.begin(), linije.end(), linija) != linije.end();
}

// Receipts made a minute ago: a refused one is not taken into the same run's batch.
Racun Cekajuci(int idz, const std::string& guid, int poslato = 2, int zavrseno = 1) {
    // All other fields keep Racun's defaults: paid "Y", one JQ_OBRACUN row, DATUMDPO one day back.
    Racun racun;
    racun.idz = idz;
    racun.guid = guid;
    racun.poslato = poslato;
    racun.minuta = 1;
    racun.zavrseno = zavrseno;
    return racun;
}

TEST(Potvrde, EachVerdictOfTheReplyMovesOnlyTheReceiptItNamesWhenItWasAskedAbout) {
    OkruzenjeKopiranja okruzenje;
    struct Slucaj {
        const char* guid;
        const char* vrednost;  // the member's JSON value
        const char* posle;     // POSLATO after the run
        const char* linija;    // the debug line, when one is written
    };
    // Each vrednost is spliced into the reply as raw JSON text, so the fake's parser sees escapes,
    // numbers, literals and containers exactly as written.
    const Slucaj slucajevi[] = {
        {"G-PRAZNO", R"("")", "1", nullptr},
        {"G-START", R"("START")", "2", "Debug - Server jos uvek radi za guid: G-START"},
        {"G-START-MALO", R"("sTaRt")", "2", "Debug - Server jos uvek radi za guid: G-START-MALO"},
        {"G-START-ESCAPE", R"("\u0053TART")", "2", "Debug - Server jos uvek radi za guid: G-START-ESCAPE"},
        {"G-RED", R"("red")", "2", "Debug - Server drzi u redu guid: G-RED"},
        {"G-BLANKO-START", R"(" START")", "-1", nullptr},
        {"G-STARTX", R"("STARTX")", "-1", nullptr},
        {"G-NUL", R"("\u0000")", "-1", nullptr},
        {"G-BROJ-0", "0", "-1", nullptr},
        {"G-BROJ-5", "5", "-1", nullptr},
        {"G-TRUE", "true", "2", nullptr},
        {"G-NULL", "null", "2", nullptr},
        {"G-OBJEKAT", "{}", "2", nullptr},
        {"G-NIZ", "[]", "2", nullptr},
        {"G-GRESKA", R"("greska")", "-1", nullptr},
    };
    // Built by hand rather than by a JSON writer so that duplicate keys and an empty key can be
    // sent.
    std::string odgovor = "{";
    int idz = 100;
    // Receipts get IDZ 100, 101, … in table order, so the check loop below finds each case's
    // receipt by restarting at 100.
    for (const Slucaj& slucaj : slucajevi) {
        okruzenje.Dodaj(Cekajuci(idz++, slucaj.guid));
        // The comma is skipped only while odgovor is still "{": after two cases it reads
        // {"G-PRAZNO":"","G-START":"START".
        odgovor += std::string(odgovor.size() > 1 ? "," : "") + "\"" + slucaj.guid + "\":" + slucaj.vrednost;
    }
    // A GUID named twice: the later verdict holds, and one the service still works on
    // leaves the other to decide.
    okruzenje.Dodaj(Cekajuci(200, "G-DVA-PUTA"));
    okruzenje.Dodaj(Cekajuci(201, "G-START-PA-PRAZNO"));
    // Both GUIDs get two members each; the expected states at 200 (-1) and 201 (1) hold only if
    // members are applied in reply order.
    odgovor += R"(,"G-DVA-PUTA":"","G-DVA-PUTA":"odbijen","G-START-PA-PRAZNO":"START","G-START-PA-PRAZNO":"")";
    // Receipts the request did not ask about keep their state whatever the reply says:
    // never sent, already accepted, waiting but not finished.
    okruzenje.Dodaj(Cekajuci(300, "N-NIKAD", 0));
    okruzenje.Dodaj(Cekajuci(301, "N-PRIHVACEN", 1));
    okruzenje.Dodaj(Cekajuci(302, "N-NEZAVRSEN", 2, 0));
    // The trailing "}" closes the object; the empty key names no staged receipt and must move
    // nothing.
    odgovor += R"(,"N-NIKAD":"","N-PRIHVACEN":"greska","N-NEZAVRSEN":"","":""})";
    okruzenje.shop.Service().SetReply("/sinhro/provera", fakes::Reply::Body(odgovor));
    // Taken before the run so LinijeOd returns only the lines this run writes.
    const std::size_t oznaka = okruzenje.Oznaka();

    // The last argument matches Dodaj's obrisan flag, so this run covers the regular tables.
    EXPECT_TRUE(KopiranjeNovcanoMPfiskAPI(true, 10, nullptr, false));

    idz = 100;
    for (const Slucaj& slucaj : slucajevi) {
        SCOPED_TRACE(slucaj.guid);
        // POSLATO is compared as text, so "-1" and "2" are exact column values.
        EXPECT_EQ(okruzenje.Poslato(idz++), slucaj.posle);
        if (slucaj.linija != nullptr) {
            EXPECT_TRUE(Ima(okruzenje.LinijeOd(oznaka), slucaj.linija));
        }
    }
    EXPECT_EQ(okruzenje.Poslato(200), "-1");
    EXPECT_EQ(okruzenje.Poslato(201), "1");
    EXPECT_EQ(okruzenje.Poslato(300), "0");
    EXPECT_EQ(okruzenje.Poslato(301), "1");
    EXPECT_EQ(okruzenje.Poslato(302), "2");
    // The whole waiting set goes in a single confirmation request, not one per receipt.
    ASSERT_EQ(okruzenje.Zahtevi("/sinhro/provera").size(), 1u);
    const std::string pitanje = okruzenje.Zahtevi("/sinhro/provera").front();
    EXPECT_EQ(pitanje.find("N-NEZAVRSEN"), std::string::npos) << "an unfinished receipt is not asked about";
    // The request names the receipts asked about as strings in a "Provera" array.
    EXPECT_NE(pitanje.find("\"Provera\":[\""), std::string::npos) << pitanje;
}

TEST(Potvrde, AVerdictMovesTheReceiptAskedAboutAndNotAnotherWaitingUnderTheSameGuid) {
    OkruzenjeKopiranja okruzenje;
    okruzenje.Dodaj(Cekajuci(100, "DUPLI"));
    // Shares the GUID with 100 but stays at 2, so the verdict is applied to the receipt that was
    // asked about, not to every row carrying that GUID.
    okruzenje.Dodaj(Cekajuci(101, "DUPLI", 2, 0));  // waiting, but unfinished: not asked about
    okruzenje.Dodaj(Cekajuci(102, "DRUGI"));
    okruzenje.shop.Service().SetReply("/sinhro/provera", fakes::Reply::Body(R"({"DUPLI":"","DRUGI":"odbijen"})"));

    EXPECT_TRUE(KopiranjeNovcanoMPfiskAPI(true, 10, nullptr, false));

    EXPECT_EQ(okruzenje.Poslato(100), "1");
    EXPECT_EQ(okruzenje.Poslato(101), "2");
    EXPECT_EQ(okruzenje.Poslato(102), "-1");
}

TEST(Potvrde, AReplyThatIsNoObjectChangesNothingAndTheRunGoesOn) {
    OkruzenjeKopiranja okruzenje;
    okruzenje.Dodaj(Cekajuci(100, "G-1"));
    // The list covers an empty body, an empty object, an array, a bare string, non-JSON text, two
    // objects in a row and null; receipt 100 must stay waiting after each one.
    const char* const odgovori[] = {"", "{}", "[]", R"("x")", "nije json", R"({"G-1":""} {})", "null"};
    for (const char* odgovor : odgovori) {
        SCOPED_TRACE(odgovor);
        // Clears the status row so that each pass checks only the row its own run wrote.
        okruzenje.Izvrsi(okruzenje.VezaCentralna(), "DELETE FROM SIN_MAG");
        okruzenje.shop.Service().SetReply("/sinhro/provera", fakes::Reply::Body(odgovor));

        EXPECT_TRUE(KopiranjeNovcanoMPfiskAPI(true, 10, nullptr, false));

        EXPECT_EQ(okruzenje.Poslato(100), "2");
        // A count of 1 is receipt 100, still waiting; the row exists only if the run got past the
        // confirmation step.
        EXPECT_EQ(okruzenje.Kolona(okruzenje.VezaCentralna(), "SELECT BROJ_NEPOSLATIH_RACUNA FROM SIN_MAG"),
                  std::vector<std::string>{"1"})
            << "the run went on to the shop's status row";
    }
}

TEST(Potvrde, AFailedRequestOrWriteEndsTheRunBeforeTheStatusRowWithNothingChanged) {
    OkruzenjeKopiranja okruzenje;
    okruzenje.Dodaj(Cekajuci(100, "G-1"));
    okruzenje.Dodaj(Cekajuci(101, "G-2"));
    // Defaults make it 60 minutes old and unsent (0), so it stays 0 only if the run stops before
    // sending.
    Racun nov;  // would be sent by a run that went on
    nov.idz = 102;
    nov.guid = "G-NOV";
    okruzenje.Dodaj(nov);
    // Both a server error and a missing path must end the run with the same critical line.
    for (const int status : {500, 404}) {
        SCOPED_TRACE(status);
        okruzenje.shop.Service().SetReply("/sinhro/provera", fakes::Reply::With(status, R"({"G-1":""})"));
        const std::size_t oznaka = okruzenje.Oznaka();

        EXPECT_FALSE(KopiranjeNovcanoMPfiskAPI(true, 10, nullptr, false));

        EXPECT_TRUE(Ima(okruzenje.LinijeOd(oznaka), "Critical - Neuspeh pri slanju racuna za proveru na Pelorin API."));
        EXPECT_EQ(okruzenje.Poslato(100), "2");
    }

    // The local database refuses the second verdict: the first is not kept either.
    okruzenje.Izvrsi(okruzenje.VezaLokalna(),
                     "CREATE EXCEPTION ODBIJENA_PRESUDA 'presuda odbijena'");
    // The trigger fails only when G-2 is set to 1, the second verdict, after G-1's update has
    // already gone through in the same write.
    okruzenje.Izvrsi(okruzenje.VezaLokalna(),
                     "CREATE TRIGGER ODBIJ_PRESUDU FOR MP_FISK_Z BEFORE UPDATE AS BEGIN "
                     "IF (NEW.GUID = 'G-2' AND NEW.POSLATO = 1) THEN EXCEPTION ODBIJENA_PRESUDA; END");
    okruzenje.shop.Service().SetReply("/sinhro/provera", fakes::Reply::Body(R"({"G-1":"","G-2":""})"));
    const std::size_t oznaka = okruzenje.Oznaka();

    EXPECT_FALSE(KopiranjeNovcanoMPfiskAPI(true, 10, nullptr, false));

    const auto linije = okruzenje.LinijeOd(oznaka);
    EXPECT_TRUE(std::any_of(linije.begin(), linije.end(), [](const std::string& l) {
        // rfind(…, 0) == 0 is a prefix test; the text after "Array row 1: " comes from the
        // database error.
        return l.rfind("Critical - Neuspeh pri upisu stanja u bazu. Array row 1: ", 0) == 0;
    }));
    // G-1 back at 2 shows that both verdicts are kept or dropped together.
    EXPECT_EQ(okruzenje.Poslato(100), "2");
    EXPECT_EQ(okruzenje.Poslato(101), "2");
    EXPECT_EQ(okruzenje.Poslato(102), "0") << "a failed confirmation sends no batch";
    // An empty result means the status row was never written, because the table was left empty by
    // the earlier passes that failed.
    EXPECT_TRUE(okruzenje.Kolona(okruzenje.VezaCentralna(), "SELECT SIFRA_MAGACINA FROM SIN_MAG").empty())
        << "nor writes the shop's status row";
    EXPECT_TRUE(okruzenje.Zahtevi("/sinhro/insert").empty());
}

}  // namespace
}  // namespace kopiranje_test
