#pragma once
// How long a request to the central service may wait: for the connection, and for a
// transfer in which no byte moves either way for that long. Without
// them a silent peer would hold the calling thread, the main thread included, for ever.
// Process-wide; the defaults hold until someone sets others. The stall limit is
// generous because the service may think for a while over a whole day's sales.
#include <chrono>

struct HttpTimeouts {
    std::chrono::milliseconds connect{10000};
    std::chrono::milliseconds stalled{300000};
};

HttpTimeouts CurrentHttpTimeouts();
void SetHttpTimeouts(HttpTimeouts timeouts);
