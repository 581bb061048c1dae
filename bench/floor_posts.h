#pragma once
// The floor of an upload benchmark: recorded requests POSTed one after the other over
// one connection, with the headers our own POSTs send (no 100 Continue wait).
#include <string>
#include <vector>

namespace bench {

struct FloorRequest {
    std::string path;  // e.g. "/sinhro/insert"
    std::string body;
};

// Seconds the POSTs took; throws when one fails.
double PostFloor(const std::string& address, const std::vector<FloorRequest>& requests);

}  // namespace bench
