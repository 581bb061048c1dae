#pragma once
// The second local user of the tests that run as root: nobody, how to run a program as
// that user (nobody's group, no other), and a file of that user's.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace test_support {

// Looked up once: getpwnam answers in a buffer that every thread shares.
inline const passwd& Nobody() {
    static const passwd nobody = [] {
        const passwd* found = ::getpwnam("nobody");
        if (found == nullptr) throw std::runtime_error("no user nobody");
        return *found;
    }();
    return nobody;
}

// What goes before a program and its arguments to run it as nobody.
inline const std::vector<std::string> kAsNobody = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                                                  "--"};

// Gives the file or folder to nobody.
inline void GiveToNobody(const std::string& path) {
    if (::lchown(path.c_str(), Nobody().pw_uid, Nobody().pw_gid) != 0)
        throw std::runtime_error("cannot give " + path + " to nobody");
}

// A copy of a program in a folder of nobody's, both nobody's: a file of that user's.
// The folder lies in parent, which nobody must be able to pass.
inline std::string NobodysCopy(const std::string& parent, const std::string& program, const std::string& name) {
    const std::string folder = parent + "/nobody";
    std::filesystem::create_directory(folder);
    std::filesystem::permissions(folder, std::filesystem::perms(0755));
    const std::string copy = folder + "/" + name;
    std::filesystem::copy_file(program, copy, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(copy, std::filesystem::perms(0755));
    GiveToNobody(copy);
    GiveToNobody(folder);
    return copy;
}

}  // namespace test_support
