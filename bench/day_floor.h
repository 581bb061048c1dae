#pragma once
// The fair floor of the day upload: the leanest client that does the work the day
// upload makes visible to its peers, on the same databases (forced writes on, as a
// shop's are): a minimal program over the Firebird client's own interface and one
// kept-alive HTTP client.
#include <string>
#include <vector>

#include "floor_posts.h"

namespace bench {

struct DayFloorWork {
    std::string user, password;
    std::string local, central;  // connection strings
    std::string address;         // of the central service
    int warehouse = 0;
    std::string batchGuid;
    int receipts = 0;
    // The key-draw statements of one receipt on each database, in the order drawn.
    std::vector<std::string> localDraws, centralDraws;
    // The requests the upload sent, in order: the stock refresh first, the insert last,
    // the customer checks between them.
    std::vector<FloorRequest> requests;
    // The stock refresh's writes, each committed by itself.
    std::vector<std::string> stockWrites;
};

// Seconds of the floor's work: the 'P' marking; the batch-log row; the stock refresh's
// request and writes; every customer check; every key draw, one transaction and one
// commit per database for the day; the day's rows read once with set queries in one
// read-only transaction; the insert request; the 'D' marking; the batch-log close.
// The attachments are made before the clock starts.
double DayFloorSeconds(const DayFloorWork& work);

}  // namespace bench
