#pragma once
// How long a request to the central service may wait: for the connection, with no byte
// moving either way, and in all. Without them a silent or trickling peer would hold the
// calling thread, the main thread included, for ever. Process-wide; the defaults hold
// until someone sets others. The stall limit and the overall deadline are generous
// because the service may think for a while over a whole day's sales; a request that
// the window waits for gets the short deadline instead.
#include <chrono>

struct HttpTimeouts {
    std::chrono::milliseconds connect{10000};
    std::chrono::milliseconds stalled{300000};
    std::chrono::milliseconds total{1800000};
    std::chrono::milliseconds mainThread{10000};
};

HttpTimeouts CurrentHttpTimeouts();
void SetHttpTimeouts(HttpTimeouts timeouts);
