/*
 * Test helper that creates a uniquely named folder under the system temporary folder with mkdtemp
 * and deletes it recursively when the object goes out of scope. It also offers whole-file binary
 * write and read helpers.
 */
#pragma once
// A fresh folder under the temporary folder, removed with everything in it afterwards.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace platform_test {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kolvira-platform-XXXXXX").string();
        // mkdtemp rewrites the trailing XXXXXX in the buffer itself, so on success pattern holds
        // the created path; on failure the constructor throws before path_ is set.
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder() {
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // Copying is deleted so that two objects never remove the same folder.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline void WriteFile(const std::string& path, const std::string& content) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement; binary
    // mode keeps the bytes untranslated.
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file byte for byte; a file that cannot be opened yields an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace platform_test
