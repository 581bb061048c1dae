// The operator's command line: sends one request to a shop's queue and prints what
// comes back within ten seconds (replies and download notices to its own queue, messages
// on the fan-out exchange). The broker login comes from the environment, never from the
// command line: AMQP_HOST, AMQP_PORT, AMQP_USER and AMQP_PASSWORD (services.env and
// broker-users.env of scripts/services hold them).
//   kolvira-operater QUEUE TIP [NAME=VALUE ...]
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "support/amqp_client.h"

namespace {

std::string Setting(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : fallback;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: kolvira-operater QUEUE TIP [NAME=VALUE ...]\n";
        return 2;
    }
    try {
        test_support::AmqpClient client({Setting("AMQP_HOST", "127.0.0.1"), Setting("AMQP_USER", ""),
                                         Setting("AMQP_PASSWORD", ""), std::stoi(Setting("AMQP_PORT", "5672"))});
        client.ListenToFanOut();
        const std::string replies = client.ReplyQueue();
        // Replies ("uid") and an upload's download notice ("primaoc") come to its own queue
        // unless the command line names other targets.
        std::vector<std::pair<std::string, std::string>> headers = {{"tip", argv[2]}, {"uid", replies}, {"primaoc", replies}};
        for (int i = 3; i < argc; ++i) {
            const std::string pair = argv[i];
            const auto eq = pair.find('=');
            if (eq == std::string::npos) continue;
            const std::string name = pair.substr(0, eq);
            std::erase_if(headers, [&](const auto& header) { return header.first == name; });
            headers.emplace_back(name, pair.substr(eq + 1));
        }
        client.SendToQueue(argv[1], headers);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            const auto message = client.Next(left);
            if (!message) break;
            std::cout << "-- " << (message->exchange.empty() ? message->routingKey : message->exchange) << "\n";
            for (const auto& [name, value] : message->headers) std::cout << name << ": " << value << "\n";
            if (!message->body.empty()) std::cout << "\n" << message->body << "\n";
        }
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "kolvira-operater: " << error.what() << "\n";
        return 1;
    }
}
