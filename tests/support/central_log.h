#pragma once
// Reads a daily log file that the logging writes ("dd.mm.yyyy - hh:nn:ss - Level - text"),
// one entry per message: a message of several lines (a server's error text) continues
// on lines that do not start with a date. A mark is the number of entries read so far,
// so a test can look only at what was written after it.
#include <cstddef>
#include <string>
#include <vector>

namespace test_support {

struct LogEntry {
    std::string line;   // the entry as written, its lines joined by "\n"
    std::string level;  // "Debug", "Info", "Critical" or "" (a level out of range)
    std::string text;   // the message, its lines joined by "\n"
};

// The messages of the entries.
std::vector<std::string> Texts(const std::vector<LogEntry>& entries);

class CentralLog {
public:
    explicit CentralLog(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }
    // The entries after the mark; none when the file does not exist.
    std::vector<LogEntry> Entries(std::size_t mark = 0) const;
    std::size_t Mark() const { return Entries().size(); }

    // The entries after the mark as written.
    std::vector<std::string> Lines(std::size_t mark = 0) const;
    // The messages after the mark.
    std::vector<std::string> Texts(std::size_t mark = 0) const { return test_support::Texts(Entries(mark)); }
    // Entries (as written) that contain the text anywhere, date and level included.
    std::vector<std::string> Containing(const std::string& text, std::size_t mark = 0) const;
    // Entries (as written) that end with the text.
    int CountEnding(const std::string& text) const;
    bool HasEnding(const std::string& text) const { return CountEnding(text) > 0; }

private:
    std::string path_;
};

}  // namespace test_support
