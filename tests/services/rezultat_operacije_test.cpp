/*
 * Tests TRezultatOperacije, which carries a success flag, a value and a message. Reading the value
 * of a failed result throws std::runtime_error with the message, even an empty one. A successful
 * result hands out copies that leave it unchanged. A pointer value is not owned by the result, and
 * Preuzmi moves it into a unique_ptr or throws for a failure.
 */
#include "services/rezultat_operacije.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/exception.h"
#include "services/fb_baza.h"

namespace {

TEST(RezultatOperacije, FailedValueThrowsStandardErrorWithTheMessage) {
    // The empty message checks that the exception carries "" as well.
    for (const std::string poruka : {"Fajl confQV.json nije pronadjen.", ""}) {
        const TRezultatOperacije<std::string> rezultat(false, "", poruka);
        EXPECT_FALSE(rezultat.DajUspeh());
        EXPECT_EQ(rezultat.DajPoruku(), poruka);
        try {
            rezultat.DajVrednost();
            FAIL() << "no error for a failed result";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), poruka);
        }
    }
}

TEST(RezultatOperacije, HandlerForPlatformExceptionLetsTheErrorPass) {
    const TRezultatOperacije<int> rezultat(false, 0, "nema");
    const auto procitaj = [&] {
        try {
            return rezultat.DajVrednost();
        } catch (const platform::Exception&) {
            return -1;
        }
    };
    EXPECT_THROW(procitaj(), std::exception);
}

TEST(RezultatOperacije, SuccessReturnsCopiesAgainAndAgain) {
    const TRezultatOperacije<std::string> rezultat(true, "vrednost", "");
    std::string kopija = rezultat.DajVrednost();
    // Changing the returned copies leaves the stored value and message as they were.
    kopija[0] = 'X';
    std::string poruka = rezultat.DajPoruku();
    poruka += "x";
    EXPECT_EQ(rezultat.DajVrednost(), "vrednost");
    EXPECT_EQ(rezultat.DajPoruku(), "");
    EXPECT_TRUE(rezultat.DajUspeh());
}

TEST(RezultatOperacije, PointerValueOutlivesTheResult) {
    auto objekat = std::make_unique<std::string>("ziv");
    auto rezultat = std::make_unique<TRezultatOperacije<std::string*>>(true, objekat.get(), "");
    std::string* procitan = rezultat->DajVrednost();
    // Destroying the result does not delete the object it points to.
    rezultat.reset();
    EXPECT_EQ(*procitan, "ziv");
}

TEST(RezultatOperacije, PreuzmiTakesTheObjectOverOrThrowsForAFailure) {
    auto uspeh = std::make_unique<TRezultatOperacije<std::string*>>(true, new std::string("preuzet"), "");
    // The unique_ptr now owns the string, so it stays valid after the result is destroyed.
    const std::unique_ptr<std::string> preuzet = Preuzmi(uspeh);
    uspeh.reset();
    EXPECT_EQ(*preuzet, "preuzet");

    const auto neuspeh = std::make_unique<TRezultatOperacije<std::string*>>(false, nullptr, "nema konekcije");
    // A failed result throws instead of handing out its null pointer.
    EXPECT_THROW(Preuzmi(neuspeh), std::runtime_error);
}

TEST(RezultatOperacije, RecordCopyStaysValidAfterTheResultIsGone) {
    TFBBaza baza;
    baza.Fajl = "pos.fdb";
    auto rezultat = std::make_unique<TRezultatOperacije<TFBBaza>>(true, baza, "");
    // The record is copied out, so its Fajl outlives the result.
    const TFBBaza kopija = rezultat->DajVrednost();
    rezultat.reset();
    EXPECT_EQ(kopija.Fajl, "pos.fdb");
}

}  // namespace
