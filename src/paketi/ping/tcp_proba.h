#pragma once
// One TCP connect with a time-out: true only when the connection was made.
#include <chrono>
#include <string>

bool PoveziTcp(const std::string& host, int port, std::chrono::milliseconds cekanje);
