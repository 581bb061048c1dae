/*
 * Reads the service facts once. Services keeps a function-local static built by Load. Load reads
 * two key=value files from one folder into a single map and then picks each field by its key.
 */
#include "support/services.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>

namespace test_support {
namespace {

// A line without '=' is skipped, and everything after the first '=' is kept, so a value may itself
// contain '='. A repeated key overwrites the earlier value, so broker-users.env wins over
// services.env.
void Read(const std::string& path, std::map<std::string, std::string>& values) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("no " + path + ": run scripts/services first");
    for (std::string line; std::getline(in, line);) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
}

ServiceFacts Load() {
    // An unset or empty variable falls back to the default folder.
    const char* dir = std::getenv("KOLVIRA_SERVICES_DIR");
    const std::string folder = dir && *dir ? dir : "/tmp/kolvira-services";
    std::map<std::string, std::string> values;
    Read(folder + "/services.env", values);
    Read(folder + "/broker-users.env", values);
    // A key missing from both files gives an empty string through map operator[], not an error.
    return ServiceFacts{values["FB_HOST"],   values["FB_PORT"],      values["FB_USER"],
                        values["FB_PASSWORD"], values["AMQP_HOST"],  values["AMQP_PORT"],
                        values["AMQP_USER"], values["AMQP_PASSWORD"], values["FTP_HOST"],
                        values["FTP_PORT"],  values["FTP_USER"],     values["FTP_PASSWORD"],
                        values["FTP_ROOT"],  values["AMQP_OPERATOR_USER"], values["AMQP_OPERATOR_PASSWORD"],
                        values["AMQP_OTHER_USER"], values["AMQP_OTHER_PASSWORD"]};
}

}  // namespace

const ServiceFacts& Services() {
    // If Load throws, the static stays uninitialized and the next call tries again.
    static const ServiceFacts facts = Load();
    return facts;
}

}  // namespace test_support
