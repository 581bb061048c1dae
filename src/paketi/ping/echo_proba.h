#pragma once
// One ICMP echo request through an unprivileged ICMP datagram socket: true when the
// reply came within the time-out.
#include <chrono>
#include <string>

bool PosaljiEcho(const std::string& host, std::chrono::milliseconds cekanje);
