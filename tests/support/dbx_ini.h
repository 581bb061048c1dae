#pragma once
// dbxconnections.ini as a test writes it: Firebird entries in the order first set.
#include <string>
#include <vector>

namespace test_support {

class DbxIni {
public:
    // database: the entry's Database text, e.g. "localhost/3050:/tmp/x/test0.fdb".
    // Without an account the entry gets the test server's administrator; an empty user
    // or password leaves its key out.
    DbxIni& Set(const std::string& name, const std::string& database);
    DbxIni& Set(const std::string& name, const std::string& database, const std::string& user,
                const std::string& password);
    DbxIni& Remove(const std::string& name);

    std::string Text() const;

private:
    struct Entry {
        std::string name, database, user, password;
    };
    std::vector<Entry> entries_;
};

// One dbxconnections.ini section of a Firebird entry; an empty user or password leaves
// its key out.
std::string DbxEntry(const std::string& name, const std::string& database, const std::string& user,
                     const std::string& password);

}  // namespace test_support
