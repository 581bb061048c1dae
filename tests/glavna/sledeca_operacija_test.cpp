// The loop's next-operation rule and the operation names of the status bar.
#include <gtest/gtest.h>

#include "glavna/glavna_forma.h"

namespace {

struct Slucaj {
    int posle;
    bool apiOk, pojedinacni, pazar, veresija;
    int sledeca;
};

TEST(SledecaOperacija, FollowsTheSendFlagsAndTheTaxNumberCheck) {
    const Slucaj slucajevi[] = {
        // After replication: the first flagged job, only while the check passes.
        {0, true, true, true, true, 1},
        {0, true, false, true, true, 2},
        {0, true, false, false, true, 3},
        {0, true, false, false, false, 0},
        {0, false, true, true, true, 0},
        // After individual receipts: daily sales, then credit sales; the check is not read.
        {1, true, true, true, true, 2},
        {1, false, true, false, true, 3},
        {1, true, true, false, false, 0},
        // After daily sales: credit sales when flagged.
        {2, true, true, true, true, 3},
        {2, true, true, true, false, 0},
        // After credit sales and after idle: replication.
        {3, true, true, true, true, 0},
        {4, true, true, true, true, 0},
        {4, false, false, false, false, 0},
    };
    for (const auto& s : slucajevi) {
        EXPECT_EQ(SledecaOperacija(s.posle, s.apiOk, s.pojedinacni, s.pazar, s.veresija), s.sledeca)
            << "after " << s.posle << " api " << s.apiOk << " flags " << s.pojedinacni << s.pazar << s.veresija;
    }
}

TEST(SledecaOperacija, StatusBarNamesEveryOperation) {
    const std::pair<int, const char*> nazivi[] = {{0, "Sinhronizacija"}, {1, "Pojedinacni"}, {2, "Pazar"},
                                                  {3, "Veresija"},       {4, "Zaustavljeno"}, {7, "Zaustavljeno"}};
    for (const auto& [operacija, naziv] : nazivi) EXPECT_STREQ(NazivOperacije(operacija), naziv);
}

}  // namespace
