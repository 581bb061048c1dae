#pragma once
// A fresh Firebird database on the loopback server, in a temporary folder that the
// server's user can write, dropped again when the object goes away.
#include <string>
#include <vector>

namespace test_support {

class FixtureDatabase {
public:
    // schemas: names of scripts in tests/fixtures/sql without ".sql" (e.g. "baza2006"),
    // run in order after the database is created; none gives an empty database.
    explicit FixtureDatabase(const std::vector<std::string>& schemas = {});
    ~FixtureDatabase();
    FixtureDatabase(const FixtureDatabase&) = delete;
    FixtureDatabase& operator=(const FixtureDatabase&) = delete;

    const std::string& Folder() const { return folder_; }  // ends without "/"
    const std::string& FileName() const { return fileName_; }
    std::string Path() const { return folder_ + "/" + fileName_; }
    // "127.0.0.1/3050:/tmp/.../x.fdb", as isql-fb and the client library take it.
    std::string ConnectionString() const;

    // Runs an SQL script through isql-fb against this database (statements end with ";").
    // Throws std::runtime_error with isql's output when a statement fails.
    void RunSql(const std::string& script) const;
    // Runs one query through isql-fb and returns its rows' first column as trimmed texts.
    std::vector<std::string> QueryColumn(const std::string& select) const;

private:
    std::string folder_;
    std::string fileName_;
};

// The folder of tests/fixtures/sql in the source tree.
std::string FixtureSqlFolder();

}  // namespace test_support
