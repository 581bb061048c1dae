#include "support/services.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>

namespace test_support {
namespace {

ServiceFacts Load() {
    const char* dir = std::getenv("KOLVIRA_SERVICES_DIR");
    const std::string path = std::string(dir && *dir ? dir : "/tmp/kolvira-services") + "/services.env";
    std::ifstream in(path);
    if (!in) throw std::runtime_error("no " + path + ": run scripts/services first");
    std::map<std::string, std::string> values;
    for (std::string line; std::getline(in, line);) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return ServiceFacts{values["FB_HOST"],   values["FB_PORT"],      values["FB_USER"],
                        values["FB_PASSWORD"], values["AMQP_HOST"],  values["AMQP_PORT"],
                        values["AMQP_USER"], values["AMQP_PASSWORD"], values["FTP_HOST"],
                        values["FTP_PORT"],  values["FTP_USER"],     values["FTP_PASSWORD"],
                        values["FTP_ROOT"]};
}

}  // namespace

const ServiceFacts& Services() {
    static const ServiceFacts facts = Load();
    return facts;
}

}  // namespace test_support
