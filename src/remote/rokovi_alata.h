#pragma once
// How long the maintenance waits for the programs it starts before it ends them:
// 7za 5 minutes, each nbackup run 2 seconds, gbak 10 minutes. One value per process;
// a test may shorten them.
#include <atomic>
#include <chrono>

struct RokoviAlata {
    std::atomic<std::chrono::milliseconds> sedamZa{std::chrono::milliseconds(300000)};
    std::atomic<std::chrono::milliseconds> nbackup{std::chrono::milliseconds(2000)};
    std::atomic<std::chrono::milliseconds> gbak{std::chrono::milliseconds(600000)};
};

RokoviAlata& Rokovi();
