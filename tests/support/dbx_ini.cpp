/*
 * Builds the text of a dbxconnections.ini made of Firebird entries. DbxIni keeps its entries in a
 * list. Set replaces an entry of the same name or appends a new one, and Text joins the sections
 * that DbxEntry formats.
 */
#include "support/dbx_ini.h"

#include <algorithm>

#include "support/services.h"

namespace test_support {

std::string DbxEntry(const std::string& name, const std::string& database, const std::string& user,
                     const std::string& password) {
    // Each section ends with an empty line, e.g. "[a]\nDriverName=Firebird\nDatabase=d\n\n"
    // without an account.
    std::string entry = "[" + name + "]\nDriverName=Firebird\nDatabase=" + database + "\n";
    if (!user.empty()) entry += "User_Name=" + user + "\n";
    if (!password.empty()) entry += "Password=" + password + "\n";
    return entry + "\n";
}

DbxIni& DbxIni::Set(const std::string& name, const std::string& database) {
    const auto& facts = Services();
    return Set(name, database, facts.fbUser, facts.fbPassword);
}

DbxIni& DbxIni::Set(const std::string& name, const std::string& database, const std::string& user,
                    const std::string& password) {
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; });
    // An entry set again keeps its place in the list.
    if (found != entries_.end()) *found = {name, database, user, password};
    else entries_.push_back({name, database, user, password});
    return *this;
}

DbxIni& DbxIni::Remove(const std::string& name) {
    // Removing a name that is not present leaves the list unchanged.
    std::erase_if(entries_, [&](const Entry& e) { return e.name == name; });
    return *this;
}

std::string DbxIni::Text() const {
    std::string text;
    for (const Entry& e : entries_) text += DbxEntry(e.name, e.database, e.user, e.password);
    return text;
}

}  // namespace test_support
