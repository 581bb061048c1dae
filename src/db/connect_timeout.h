#pragma once
// How long an attachment waits for the server: to connect and for its answers while
// attaching. Without a bound a server that accepts and never answers holds the caller
// (the start-up among them) for the client's own three minutes. Process-wide: 15 s,
// or the whole seconds the environment setting KOLVIRA_CONNECT_TIMEOUT gives.
#include <chrono>

namespace db {

std::chrono::seconds ConnectTimeout();

}  // namespace db
