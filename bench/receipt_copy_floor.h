#pragma once
// The fair floor of the receipt copy: the leanest client doing, per run of ten, the work
// that the central service, the central database and a restart can see, on the same
// databases: a minimal program over the Firebird client's own interface and one
// kept-alive HTTP client. Per run: the receipts waiting for a verdict read, the
// "/sinhro/provera" request, the verdicts written by key and committed, the count, the
// shop's SIN_MAG row written and committed in the central database, one batch selection,
// the batch's rows in three set queries, the "/sinhro/insert" request and the batch
// marked as sent and committed. The requests carry the bodies the copy sent, in order.
#include <string>
#include <vector>

namespace bench {

struct ReceiptCopyFloor {
    std::string local;    // connection strings of the shop's and the central database
    std::string central;
    std::string user;
    std::string password;
    std::string service;  // the central service's base address
    int batch = 10;
    std::vector<std::string> checks;   // the "/sinhro/provera" bodies, in order
    std::vector<std::string> inserts;  // the "/sinhro/insert" bodies, in order
};

// Seconds of the floor's steps, summed over its runs.
struct ReceiptCopyFloorTimes {
    double total = 0;
    double waiting = 0;   // the receipts waiting for a verdict read
    double check = 0;     // "/sinhro/provera"
    double verdicts = 0;  // written and committed
    double count = 0;
    double shopRow = 0;   // SIN_MAG written and committed
    double batch = 0;     // the batch selected and its rows read
    double insert = 0;    // "/sinhro/insert"
    double sent = 0;      // the batch marked and committed
    int runs = 0;
};

// The copy of every unsent regular receipt (the service accepting each), over as many
// runs as it needs; throws when a step fails or the bodies do not match the runs.
ReceiptCopyFloorTimes ReceiptCopyFloorSeconds(const ReceiptCopyFloor& floor);

}  // namespace bench
