// The clean-up of this program's idle attachments spares the connections it holds.
#include <algorithm>

#include "datamodules/connection_in_use.h"
#include "datamodules/data_module1/data_module1.h"
#include "datamodules/direct_query.h"
#include "datamodules/konekcije/konekcije.h"
#include "db/statement.h"
#include "platform/exception.h"
#include "platform/executable.h"
#include "support/datamodules/moduli.h"

namespace test_moduli {
namespace {

using AttachmentiTest = ModuliTest;

// Any platform::Exception from preparing or opening the trivial select counts as a dead
// connection, so an ended attachment reads as false instead of failing the test.
bool Radi(db::Connection& konekcija) {
    try {
        db::Statement upit(konekcija, "select 1 from rdb$database");
        upit.Open();
        return true;
    } catch (const platform::Exception&) {
        return false;
    }
}

bool Sadrzi(const std::vector<std::int64_t>& ids, std::int64_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The forgotten connection is opened but never registered, while the DirectQuery holds its
// connection for a job. After the clean-up, only the unregistered attachment stops answering.
TEST_F(AttachmentiTest, IdleAttachmentsEndExceptThoseOurConnectionsHold) {
    // A connection nobody registered, idle, as a job's forgotten connection would be.
    const auto zaboravljena = test_support::Shop::Connect(O().Local());
    zaboravljena->Open();
    // A direct connection that a query holds for its job.
    DirectQuery upit("fdSinLogL", "select 1 from rdb$database");
    upit.Attach(test_support::Shop::Connect(O().Local()));
    upit.Query().Open();
    // The ids are read before the clean-up, so the equal ids checked afterwards show that the same
    // attachments survived rather than being reconnected.
    const std::int64_t lokalna = DataModule1->SCL1.Connection().AttachmentId();
    const std::int64_t lc = Konekcije->LC.Connection().AttachmentId();
    const std::int64_t scl = Konekcije->SCL.Connection().AttachmentId();

    const auto uUpotrebi = AttachmentsInUse();
    for (const std::int64_t id : {lokalna, lc, scl, upit.Connection().AttachmentId()})
        EXPECT_TRUE(Sadrzi(uUpotrebi, id));
    EXPECT_FALSE(Sadrzi(uUpotrebi, zaboravljena->AttachmentId()));

    // The clean-up is given this test program's own executable path.
    Konekcije->ObrisiNeaktivneAttachmente(platform::ExecutablePath());

    EXPECT_FALSE(Radi(*zaboravljena));
    EXPECT_TRUE(Radi(DataModule1->SCL1.Connection()));
    EXPECT_TRUE(Radi(Konekcije->LC.Connection()));
    EXPECT_TRUE(Radi(Konekcije->SCL.Connection()));
    EXPECT_TRUE(Radi(upit.Connection()));
    EXPECT_EQ(DataModule1->SCL1.Connection().AttachmentId(), lokalna);
    EXPECT_EQ(Konekcije->LC.Connection().AttachmentId(), lc);
}

// Closing SCL, or releasing the query's connection, removes that attachment from AttachmentsInUse.
// Release also leaves the query with no connection at all.
TEST_F(AttachmentiTest, ClosedOrReleasedConnectionsAreNoLongerInUse) {
    const std::int64_t scl = Konekcije->SCL.Connection().AttachmentId();
    Konekcije->SCL.Close();
    EXPECT_FALSE(Sadrzi(AttachmentsInUse(), scl));

    DirectQuery upit("fdSinLogL", "select 1 from rdb$database");
    upit.Attach(test_support::Shop::Connect(O().Local()));
    const std::int64_t id = upit.Connection().AttachmentId();
    EXPECT_TRUE(Sadrzi(AttachmentsInUse(), id));
    upit.Release();
    EXPECT_FALSE(upit.HasConnection());
    EXPECT_FALSE(Sadrzi(AttachmentsInUse(), id));
}

}  // namespace
}  // namespace test_moduli
