// Host names that reach one machine, by loopback, by this machine's own interface
// addresses or by an address in common. Only literal addresses and "localhost" are
// used, so the resolver never leaves this machine.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <string>

#include "platform/same_machine.h"

namespace {

// An IPv4 address of an interface of this machine other than loopback; "" when none.
std::string OwnAddress() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return "";
    std::string found;
    for (const ifaddrs* entry = list; entry != nullptr && found.empty(); entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr, text, sizeof text);
        if (std::string(text).rfind("127.", 0) != 0) found = text;
    }
    freeifaddrs(list);
    return found;
}

TEST(SameMachine, NamesOfOneMachineAndOfTwo) {
    const struct {
        const char* first;
        const char* second;
        bool same;
    } cases[] = {
        {"localhost", "127.0.0.1", true},
        {"LOCALHOST", "localhost", true},
        {"", "localhost", true},
        {"127.0.0.2", "::1", true},
        {"192.0.2.10", "192.0.2.10", true},
        {"no-such-host.invalid", "NO-SUCH-HOST.invalid", true},
        {"192.0.2.10", "192.0.2.11", false},
        {"localhost", "192.0.2.10", false},
        {"", "198.51.100.7", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::SameMachine(c.first, c.second), c.same) << c.first << " / " << c.second;
        EXPECT_EQ(platform::SameMachine(c.second, c.first), c.same) << c.second << " / " << c.first;
    }
}

TEST(SameMachine, AnInterfaceAddressIsThisMachine) {
    const std::string own = OwnAddress();
    if (own.empty()) GTEST_SKIP() << "no interface address besides loopback";
    EXPECT_TRUE(platform::SameMachine(own, "localhost"));
    EXPECT_FALSE(platform::SameMachine(own, "192.0.2.10"));
}

}  // namespace
