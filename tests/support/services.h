#pragma once
// Connection facts of the loopback services that scripts/services started
// (Firebird, RabbitMQ, FTP), read from its services.env file.
#include <string>

namespace test_support {

struct ServiceFacts {
    std::string fbHost, fbPort, fbUser, fbPassword;
    std::string amqpHost, amqpPort, amqpUser, amqpPassword;
    std::string ftpHost, ftpPort, ftpUser, ftpPassword, ftpRoot;
    // Broker users besides the agent's: an operator and another user.
    std::string amqpOperatorUser, amqpOperatorPassword, amqpOtherUser, amqpOtherPassword;
};

// The files are services.env and broker-users.env in $KOLVIRA_SERVICES_DIR (default
// /tmp/kolvira-services).
// Throws std::runtime_error when it is missing: the services have not been started.
const ServiceFacts& Services();

}  // namespace test_support
