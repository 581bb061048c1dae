#pragma once
// A fresh folder under the temporary folder, removed with everything in it afterwards,
// and whole-file reads and writes for the tests that use it.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace test_support {

inline void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + path);
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file's lines without their line feeds; none when it is missing.
inline std::vector<std::string> ReadLines(const std::string& path) {
    std::istringstream in(ReadFile(path));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class TempFolder {
public:
    TempFolder() : TempFolder(std::filesystem::temp_directory_path().string()) {}
    // Below another folder, as the FTP server's root for a shop's own upload folder.
    explicit TempFolder(const std::string& parent) {
        std::string pattern = parent + "/kolvira-test-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Ends without "/".
    const std::string& Path() const { return path_; }
    std::string Name() const { return std::filesystem::path(path_).filename().string(); }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    // Writes the bytes as they are, creating missing folders on the way.
    void Write(const std::string& name, const std::string& content) const {
        std::filesystem::create_directories(std::filesystem::path(File(name)).parent_path());
        WriteFile(File(name), content);
    }

private:
    std::string path_;
};

}  // namespace test_support
