/*
 * Checks that DescribeCurrentError, called inside a catch, sorts the exception in flight into
 * platform exceptions (those derived from them, such as DatabaseError, included), standard
 * exceptions and anything else. The text, fallback text and prefixed description of the result
 * must each follow that kind.
 */
#include "platform/caught_error.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "platform/exception.h"

namespace {

using platform::ErrorKind;

// Returns the description of whatever fn throws; DescribeCurrentError is called only inside the
// catch, where an exception is in flight. If fn returns normally, the test fails and an empty
// CaughtError is returned.
platform::CaughtError Caught(const std::function<void()>& fn) {
    try {
        fn();
    } catch (...) {
        return platform::DescribeCurrentError();
    }
    ADD_FAILURE() << "nothing was thrown";
    return {};
}

TEST(CaughtError, TellsTheThreeKindsApartInTheHandlersOrder) {
    const struct {
        const char* what;
        std::function<void()> fn;
        ErrorKind kind;
        const char* text;
        const char* described;
    } cases[] = {
        {"platform", [] { throw platform::Exception("poruka"); }, ErrorKind::Exception, "poruka", "E: poruka"},
        {"platform family", [] { throw platform::DatabaseError("baza"); }, ErrorKind::Exception, "baza", "E: baza"},
        {"standard", [] { throw std::runtime_error("opis"); }, ErrorKind::Standard, "opis", "S: opis"},
        {"anything else", [] { throw 42; }, ErrorKind::Other, "", "ostalo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const platform::CaughtError error = Caught(c.fn);
        EXPECT_EQ(error.kind, c.kind);
        EXPECT_EQ(error.text, c.text);
        // Only the Other kind falls back: for throw 42 the text is empty and TextOr yields
        // "nepoznato".
        EXPECT_EQ(error.TextOr("nepoznato"), c.kind == ErrorKind::Other ? "nepoznato" : c.text);
        EXPECT_EQ(error.Described("E: ", "S: ", "ostalo"), c.described);
    }
    // Handlers number their clauses from these values.
    EXPECT_EQ(static_cast<int>(ErrorKind::Exception), 0);
    EXPECT_EQ(static_cast<int>(ErrorKind::Standard), 1);
    EXPECT_EQ(static_cast<int>(ErrorKind::Other), 2);
}

}  // namespace
