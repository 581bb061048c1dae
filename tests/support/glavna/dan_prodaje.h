#pragma once
// The day that the daily sales tests send, and the batches of it that the service got.
#include <string>
#include <vector>

#include "fakes/central_service.h"

namespace glavna_test {

// One paid receipt of two days ago in warehouse 12, with an item of an article in stock
// and a service; its lines come to 15. The shop's other receipts count as sent.
extern const char* const kDanSaRacunom;

// The batch GUIDs of the day's inserts the service received, in order.
std::vector<std::string> PoslatiPaketi(const fakes::CentralService& servis);

}  // namespace glavna_test
