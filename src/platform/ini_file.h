#pragma once
// A Windows-style INI file, read afresh by every call and written back at once.
// Section and key names match without regard to ASCII case and the first match wins:
// a repeated section is never looked into, a repeated key never read. Values are
// trimmed of blanks and control characters, and one pair of enclosing quotation marks
// (double or single) is removed. Lines starting with ";" are comments.
//
// Writing keeps every other line of the file as it was (comments, order, unknown lines,
// line endings) and goes through a temporary file in the same folder that replaces the
// file by rename, so a reader never sees half a file. A missing file is created; a
// missing folder is not, and makes the write fail with FileError.
//
// The object holds only the path, so calls on any thread are safe; writes of the whole
// process are serialised so that two of them never lose each other's change.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class IniFile {
public:
    explicit IniFile(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }

    // A missing or unreadable file reads as empty.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback) const;
    // The value read as a whole number (StrToIntDef); fallback when it is not one.
    int ReadInteger(std::string_view section, std::string_view key, int fallback) const;
    // True when the value reads as a non-zero whole number, false for zero; anything
    // else, "true" included, gives the fallback.
    bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    // Key names of the section, in file order, each name once.
    std::vector<std::string> ReadSection(std::string_view section) const;
    // Section names, in file order, each name once.
    std::vector<std::string> ReadSections() const;

    // Replaces the first matching key's value in place, or adds the key at the end of
    // its section, or adds the section with the key at the end of the file. Throws
    // FileError when the file cannot be written, ConvertError for a name or value that
    // the format cannot hold (a line break, "=" in a key, "]" in a section name).
    void WriteString(std::string_view section, std::string_view key, std::string_view value) const;

private:
    std::string path_;
};

}  // namespace platform
