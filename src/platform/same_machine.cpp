/*
 * Compares two host names, first as text, then by their resolved addresses, then by whether each
 * names this machine. getaddrinfo resolves the names and getifaddrs lists this machine's
 * addresses, both turned into text so the sets compare directly.
 */
#include "platform/same_machine.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <set>

#include "platform/text.h"

namespace platform {
namespace {

// An address as text, or "" for a family that is neither IPv4 nor IPv6.
std::string AddressText(const sockaddr* address) {
    // INET6_ADDRSTRLEN holds the text of either family; an inet_ntop failure gives "".
    std::array<char, INET6_ADDRSTRLEN> text{};
    if (address->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        return inet_ntop(AF_INET, &v4->sin_addr, text.data(), text.size()) ? text.data() : "";
    }
    if (address->sa_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        return inet_ntop(AF_INET6, &v6->sin6_addr, text.data(), text.size()) ? text.data() : "";
    }
    return "";
}

// Any 127.x.x.x address counts, matched by its text; for IPv6 only the exact text "::1".
bool Loopback(const std::string& address) { return address.starts_with("127.") || address == "::1"; }

std::set<std::string> Resolve(const std::string& host) {
    std::set<std::string> addresses;
    // An empty name is not resolved; ThisMachine takes it as this machine.
    if (host.empty()) return addresses;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // A name that fails to resolve gets no addresses, so it can then match only by equal text or
    // by being empty.
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return addresses;
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next)
        if (std::string text = AddressText(entry->ai_addr); !text.empty()) addresses.insert(std::move(text));
    freeaddrinfo(found);
    return addresses;
}

std::set<std::string> InterfaceAddresses() {
    std::set<std::string> addresses;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return addresses;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // Some interfaces have no address.
        if (entry->ifa_addr == nullptr) continue;
        if (std::string text = AddressText(entry->ifa_addr); !text.empty()) addresses.insert(std::move(text));
    }
    freeifaddrs(list);
    return addresses;
}

bool ThisMachine(const std::string& host, const std::set<std::string>& addresses,
                 const std::set<std::string>& own) {
    // A name with no resolved address never counts as this machine, since any_of over an empty set
    // is false.
    if (host.empty()) return true;
    return std::any_of(addresses.begin(), addresses.end(),
                       [&](const std::string& address) { return Loopback(address) || own.contains(address); });
}

}  // namespace

bool SameMachine(const std::string& first, const std::string& second) {
    // Equal names decide before any resolver call.
    if (SameText(first, second)) return true;
    const std::set<std::string> one = Resolve(first);
    const std::set<std::string> other = Resolve(second);
    if (std::any_of(one.begin(), one.end(), [&](const std::string& address) { return other.contains(address); }))
        return true;
    // Only reached when no address is shared; both names must then reach this machine, as its own
    // host name against "::1".
    const std::set<std::string> own = InterfaceAddresses();
    return ThisMachine(first, one, own) && ThisMachine(second, other, own);
}

}  // namespace platform
