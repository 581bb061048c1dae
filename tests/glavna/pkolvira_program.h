#pragma once
// The real program as the end-to-end tests start it: a shop whose program is a copy
// under a name of this test run's own, a loop that starts with replication at once, and
// a look at the statements the program waits in.
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "support/shop.h"
#include "support/shop_program.h"

namespace glavna_test {

// A shop whose program is a copy under a name of this test run's own: a copy that another
// test program started at the same moment would make this one refuse to start.
inline test_support::Shop Prodavnica(test_support::ShopOptions opcije = {}) {
    opcije.program = "pkolvira-" + std::to_string(getpid());
    return test_support::Shop(std::move(opcije));
}

// The real program, started from its copy in the shop's bin folder.
class Program : public test_support::ShopProgram {
public:
    Program(const test_support::Shop& prodavnica, const std::vector<std::string>& argumenti,
            std::vector<std::pair<std::string, std::string>> okruzenje = {})
        : ShopProgram(prodavnica, PKOLVIRA_PROGRAM, argumenti, std::move(okruzenje)) {}
};

// A shop whose loop starts with replication at once: counters 1..broj at 0, and on the
// server one waiting statement per counter that adds one to it (SIN_LOG 2..broj+1).
inline void BrojaciNaCekanju(test_support::Shop& prodavnica, int broj) {
    prodavnica.SetLoopTiming("0", "1");
    prodavnica.AllowReplication();
    prodavnica.SetSwitches(0, false, false, false);
    std::string lokalno =
        "CREATE TABLE BROJAC (ID INTEGER NOT NULL PRIMARY KEY, N INTEGER NOT NULL);\n"
        "COMMIT;\n"
        "UPDATE JQ_FISKAL SET AUTO_SINHRO = -1, PERIOD_SLANJA_PODATAKA = 15;\n"
        "UPDATE SYSTEM SET GODINA = 2025;\n";
    std::string log;
    for (int id = 1; id <= broj; ++id) {
        lokalno += "INSERT INTO BROJAC (ID, N) VALUES (" + std::to_string(id) + ", 0);\n";
        log += "INSERT INTO SIN_LOG (ID, SQL, \"USER\", TS, URADJENO, DATUM, TABELA, IDBAZE) VALUES (" +
               std::to_string(id + 1) + ", 'UPDATE BROJAC SET N = N + 1 WHERE ID = " + std::to_string(id) +
               "', 'SYSDBA', CURRENT_TIMESTAMP, 0, CURRENT_TIMESTAMP - 1, 'BROJAC', 12);\n";
    }
    prodavnica.Local().RunSql(lokalno);
    prodavnica.Replication().RunSql(log);
}

// Whether a statement of the program that holds the text is running (waiting for a
// row that the test's attachment holds).
inline bool NaredbaCeka(const test_support::Shop& prodavnica, const std::string& tekst) {
    return prodavnica.Local().QueryColumn("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1"
                                          " AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION"
                                          " AND MON$SQL_TEXT CONTAINING '" + tekst + "'") ==
           std::vector<std::string>{"1"};
}

}  // namespace glavna_test
