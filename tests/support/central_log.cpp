/*
 * Parses the daily log file into entries, reading the whole file again on each call. Entries
 * groups the lines into entries and drops the first mark of them. Lines, Containing and
 * CountEnding, as well as the header's Texts and Mark, all go through Entries. A mark taken with
 * Mark() is therefore a count of entries that later calls skip.
 */
#include "support/central_log.h"

#include <algorithm>
#include <regex>
#include <sstream>

#include "support/temp_folder.h"

namespace test_support {
namespace {

// "dd.mm.yyyy - hh:nn:ss - Level - text"
LogEntry Split(const std::string& line) {
    const std::string separator = " - ";
    const std::size_t time = line.find(separator);
    // For "dd.mm.yyyy - hh:nn:ss - Info - started", the first separator ends the date, the second
    // ends the time, and level starts just after the second.
    const std::size_t level = line.find(separator, time + separator.size()) + separator.size();
    const std::size_t text = line.find(separator, level);
    // With fewer than three separators, the whole line serves as both line and text, and the level
    // is empty.
    if (time == std::string::npos || text == std::string::npos) return {line, "", line};
    return {line, line.substr(level, text - level), line.substr(text + separator.size())};
}

}  // namespace

std::vector<LogEntry> CentralLog::Entries(std::size_t mark) const {
    std::istringstream in(ReadFile(path_));
    const std::regex start(R"(^\d\d\.\d\d\.\d{4} - )");
    std::vector<LogEntry> entries;
    for (std::string line; std::getline(in, line);) {
        // The first line always starts an entry, dated or not, so text before any date is kept
        // rather than dropped.
        if (std::regex_search(line, start) || entries.empty()) {
            entries.push_back(Split(line));
        } else {
            entries.back().line += "\n" + line;
            entries.back().text += "\n" + line;
        }
    }
    // min clamps the mark, so a mark past the end gives no entries instead of going out of range.
    entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(std::min(mark, entries.size())));
    return entries;
}

std::vector<std::string> Texts(const std::vector<LogEntry>& entries) {
    std::vector<std::string> texts;
    for (const LogEntry& entry : entries) texts.push_back(entry.text);
    return texts;
}

std::vector<std::string> CentralLog::Lines(std::size_t mark) const {
    std::vector<std::string> lines;
    for (const LogEntry& entry : Entries(mark)) lines.push_back(entry.line);
    return lines;
}

std::vector<std::string> CentralLog::Containing(const std::string& text, std::size_t mark) const {
    std::vector<std::string> found;
    for (const LogEntry& entry : Entries(mark))
        if (entry.line.find(text) != std::string::npos) found.push_back(entry.line);
    return found;
}

int CentralLog::CountEnding(const std::string& text) const {
    const auto entries = Entries();
    // Tests the end of the whole entry, so for a message of several lines only its last line
    // counts.
    return static_cast<int>(
        std::count_if(entries.begin(), entries.end(), [&](const LogEntry& e) { return e.line.ends_with(text); }));
}

}  // namespace test_support
