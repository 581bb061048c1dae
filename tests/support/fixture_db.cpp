#include "support/fixture_db.h"

#include <sys/stat.h>
#include <unistd.h>
#include <pwd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/process_start.h"
#include "support/services.h"

namespace test_support {
namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs isql-fb over a script file, without a shell; the credentials travel in its
// environment, never on a command line.
std::string RunIsql(const std::string& script, const std::string& database) {
    const auto& facts = Services();
    char scriptPath[] = "/tmp/kolvira-isql-XXXXXX";
    const int fd = mkstemp(scriptPath);
    if (fd < 0) throw std::runtime_error("cannot create a temporary script");
    const std::string text = "SET BAIL ON;\n" + script + "\n";
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    const std::string outputPath = std::string(scriptPath) + ".out";
    struct Cleanup {
        std::string script, output;
        ~Cleanup() {
            unlink(script.c_str());
            unlink(output.c_str());
        }
    } cleanup{scriptPath, outputPath};
    if (!written) throw std::runtime_error("cannot write a temporary script");

    platform::ProgramRun run;
    run.program = "isql-fb";
    run.arguments = {"-q", "-b", "-i", scriptPath};
    if (!database.empty()) run.arguments.push_back(database);
    run.environment = {{"ISC_USER", facts.fbUser}, {"ISC_PASSWORD", facts.fbPassword}};
    run.outputFile = outputPath;
    const platform::RunResult result = platform::RunAndWait(run, std::chrono::minutes(5));
    if (result.outcome == platform::RunResult::Outcome::NotStarted)
        throw std::runtime_error("cannot start isql-fb");
    const std::string output = std::filesystem::exists(outputPath) ? ReadFile(outputPath) : "";
    if (!result.Succeeded()) throw std::runtime_error("isql-fb failed: " + output);
    return output;
}

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

}  // namespace

std::string FixtureSqlFolder() {
    const char* source = std::getenv("KOLVIRA_SOURCE_DIR");
    const std::string root = source && *source ? source : KOLVIRA_DEFAULT_SOURCE_DIR;
    return root + "/tests/fixtures/sql";
}

FixtureDatabase::FixtureDatabase(const std::vector<std::string>& schemas) {
    static std::atomic<int> counter{0};
    char folder[] = "/tmp/kolvira-db-XXXXXX";
    if (!mkdtemp(folder)) throw std::runtime_error("cannot create a temporary folder");
    folder_ = folder;
    // The server process opens the file, so its user must be able to write the folder.
    if (const passwd* fb = getpwnam("firebird")) {
        if (chown(folder, fb->pw_uid, fb->pw_gid) != 0) chmod(folder, 0777);
    } else {
        chmod(folder, 0777);
    }
    fileName_ = "test" + std::to_string(counter++) + ".fdb";
    RunIsql("CREATE DATABASE '" + ConnectionString() + "' PAGE_SIZE 8192 DEFAULT CHARACTER SET NONE;",
            "");
    for (const auto& schema : schemas) RunSql(ReadFile(FixtureSqlFolder() + "/" + schema + ".sql"));
}

FixtureDatabase::~FixtureDatabase() {
    try {
        RunIsql("DROP DATABASE;", ConnectionString());
    } catch (...) {
        // A database still attached by a leaked connection cannot be dropped; the folder goes anyway.
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string FixtureDatabase::ConnectionString() const {
    const auto& facts = Services();
    return facts.fbHost + "/" + facts.fbPort + ":" + Path();
}

void FixtureDatabase::RunSql(const std::string& script) const { RunIsql(script, ConnectionString()); }

std::vector<std::string> FixtureDatabase::QueryColumn(const std::string& select) const {
    const std::string output =
        RunIsql("SET HEADING OFF;\n" + select + (select.ends_with(";") ? "" : ";"), ConnectionString());
    std::vector<std::string> rows;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const std::string value = Trim(line);
        if (!value.empty()) rows.push_back(value);
    }
    return rows;
}

}  // namespace test_support
