// A replication process killed with SIGKILL in the middle of a batch, then run again:
// every statement is applied exactly once. Each statement adds 1 to a counter row of
// its own, so a statement applied twice or lost shows in its row.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/datamodules/sinhro_okruzenje.h"
#include "support/datamodules/sinhro_pomocnici.h"

namespace sinhro_test {
namespace {

constexpr int kIskaza = 1500;  // three batches

pid_t Pokreni(const char* brojRunova) {
    const pid_t pid = fork();
    if (pid == 0) {
        execl(SINHRO_REPLAY_CHILD, SINHRO_REPLAY_CHILD, brojRunova, static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// How the process ended: its exit status, or 128 + the signal that ended it; -1 while
// it still runs (when not waiting).
int Zavrsetak(pid_t pid, bool cekaj) {
    int status = 0;
    if (waitpid(pid, &status, cekaj ? 0 : WNOHANG) != pid) return -1;
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

TEST(Prekid, KilledInTheMiddleOfABatchEveryStatementAppliedExactlyOnce) {
    SinhroOkruzenje o;
    NapraviBrojac(o, kIskaza);
    o.DodajULog(Uvecanja(2, kIskaza));

    const pid_t prvi = Pokreni("3");
    ASSERT_GT(prvi, 0);
    // Kill once the position moved into the second batch.
    const auto rok = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int kraj = -1;
    while (o.IdRead() < 700 && std::chrono::steady_clock::now() < rok && (kraj = Zavrsetak(prvi, false)) == -1)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(kraj, -1) << "the replication ended on its own before it could be killed";
    kill(prvi, SIGKILL);
    ASSERT_EQ(Zavrsetak(prvi, true), 128 + SIGKILL) << "the replication ended before it could be killed";

    const std::int64_t pozicija = o.IdRead();
    ASSERT_GE(pozicija, 700);
    ASSERT_LT(pozicija, kIskaza + 1) << "nothing was left to replay when the process was killed";
    // Statements 2..pozicija are in, the others not, none twice.
    EXPECT_EQ(o.Vrednost(o.VezaLokalna(), "SELECT COUNT(*) FROM BROJAC WHERE N <> IIF(ID <= " +
                                              std::to_string(pozicija - 1) + ", 1, 0)"),
              "0");

    const pid_t drugi = Pokreni("3");
    ASSERT_GT(drugi, 0);
    EXPECT_EQ(Zavrsetak(drugi, true), 0);

    EXPECT_EQ(o.IdRead(), kIskaza + 1);
    EXPECT_EQ(o.Vrednost(o.VezaLokalna(), "SELECT COUNT(*) FROM BROJAC WHERE N = 1"), std::to_string(kIskaza));
    EXPECT_EQ(o.Vrednost(o.VezaLokalna(), "SELECT COUNT(*) FROM BROJAC WHERE N <> 1"), "0");
}

}  // namespace
}  // namespace sinhro_test
