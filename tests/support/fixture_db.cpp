#include "support/fixture_db.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <pwd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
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

struct ServerAccount {
    bool known = false;
    uid_t uid = 0;
    gid_t gid = 0;
};

// Looked up once: getpwnam answers in a buffer that every thread shares, and fixtures
// are made on several threads at a time.
const ServerAccount& TheServerAccount() {
    static const ServerAccount account = [] {
        ServerAccount found;
        if (const passwd* fb = getpwnam("firebird")) found = {true, fb->pw_uid, fb->pw_gid};
        return found;
    }();
    return account;
}

// The server process opens the files, so its user must be able to write the folder.
void LetTheServerIn(const std::string& path, bool folder) {
    const ServerAccount& server = TheServerAccount();
    if (server.known && chown(path.c_str(), server.uid, server.gid) == 0) return;
    chmod(path.c_str(), folder ? 0777 : 0666);
}

std::string ServerWritableFolder(std::string pattern) {
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    LetTheServerIn(pattern, true);
    return pattern;
}

std::string ConnectionStringOf(const std::string& path) {
    const auto& facts = Services();
    return facts.fbHost + "/" + facts.fbPort + ":" + path;
}

void Build(const std::vector<std::string>& schemas, const std::string& connectionString) {
    RunIsql("CREATE DATABASE '" + connectionString + "' PAGE_SIZE 8192 DEFAULT CHARACTER SET NONE;", "");
    for (const auto& schema : schemas) RunIsql(ReadFile(FixtureSqlFolder() + "/" + schema + ".sql"), connectionString);
}

// FNV-1a over the schemas' names and texts, then the day: a template is only used for the
// very scripts it was built from, and on the day it was built, since the scripts date
// their rows from CURRENT_DATE (a template of yesterday would put every row a day back).
std::string TemplateKey(const std::vector<std::string>& schemas) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const auto& schema : schemas) {
        for (const char c : schema + "\n" + ReadFile(FixtureSqlFolder() + "/" + schema + ".sql") + "\n") {
            hash ^= static_cast<unsigned char>(c);
            hash *= 1099511628211ull;
        }
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    char day[16];
    std::strftime(day, sizeof day, "%Y%m%d", &local);
    return std::string(hex) + "-" + day;
}

// Building a database through the server takes seconds, copying a file milliseconds: each
// set of schemas is built once into a template that later fixtures, also of other test
// programs, copy. The first to need a template builds it under a lock; a file that is
// only copied is never attached, so the server has no part in the copy. False when no
// copy could be made (then the caller builds the database itself).
bool CopyTemplate(const std::vector<std::string>& schemas, const std::string& target) {
    const std::string store = "/tmp/kolvira-db-templates-" + std::to_string(getuid());
    if (mkdir(store.c_str(), 0700) == 0) LetTheServerIn(store, true);
    const std::string key = TemplateKey(schemas);
    const std::string finished = store + "/" + key + ".fdb";
    const int lock = open((store + "/" + key + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (lock < 0) return false;
    flock(lock, LOCK_EX);
    std::error_code error;
    if (!std::filesystem::exists(finished, error)) {
        const std::string building = store + "/" + key + ".building.fdb";
        std::filesystem::remove(building, error);
        try {
            Build(schemas, ConnectionStringOf(building));
            std::filesystem::rename(building, finished, error);
        } catch (...) {
            std::filesystem::remove(building, error);
            close(lock);
            throw;
        }
    }
    close(lock);
    if (!std::filesystem::copy_file(finished, target, error)) return false;
    LetTheServerIn(target, false);
    return true;
}

}  // namespace

std::string FixtureSqlFolder() {
    const char* source = std::getenv("KOLVIRA_SOURCE_DIR");
    const std::string root = source && *source ? source : KOLVIRA_DEFAULT_SOURCE_DIR;
    return root + "/tests/fixtures/sql";
}

FixtureDatabase::FixtureDatabase(const std::vector<std::string>& schemas) {
    static std::atomic<int> counter{0};
    folder_ = ServerWritableFolder("/tmp/kolvira-db-XXXXXX");
    fileName_ = "test" + std::to_string(counter++) + ".fdb";
    if (CopyTemplate(schemas, Path())) return;
    Build(schemas, ConnectionString());
}

FixtureDatabase::~FixtureDatabase() {
    // The server closes a database with its last attachment, so the file can simply go;
    // one still attached by a leaked connection stays with the server until it detaches.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string FixtureDatabase::ConnectionString() const { return ConnectionStringOf(Path()); }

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
