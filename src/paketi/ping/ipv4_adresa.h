#pragma once
// The IPv4 address of a host: a dotted address as it is, otherwise the first address
// the resolver gives for TCP on the port.
#include <netinet/in.h>

#include <string>

bool NadjiIpv4Adresu(const std::string& host, int port, sockaddr_in& adresa);
