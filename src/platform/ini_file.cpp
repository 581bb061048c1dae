/*
 * Reads and writes INI settings by loading the whole file on every call and splitting it into
 * lines that keep their own endings, with any leading UTF-8 mark held apart, so a rewrite
 * reproduces the lines it did not touch. Classify sorts each line into header, entry or other
 * text. FindSection finds the first section of a name, letter case ignored through SameText, and
 * FindKey finds a key inside it. Reads treat a missing or unreadable file as empty and return the
 * fallback. WriteString checks its input, edits the line list under a process-wide mutex and
 * replaces the whole file.
 */
#include "platform/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>

#include "platform/exception.h"
#include "platform/integer_text.h"
#include "platform/private_file.h"
#include "platform/text.h"

namespace platform {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Read-modify-write of an INI file must not interleave with another in this process.
std::mutex writeMutex;

struct Line {
    std::string text;    // without its line ending
    std::string ending;  // "\n", "\r\n" or empty for a last line without one
};

struct Content {
    std::string mark;  // a UTF-8 byte order mark at the start, kept on writing
    std::vector<Line> lines;
};

// Other covers blank lines, ';' comments, a '[' without ']' and text without a usable '='.
enum class Kind { Other, Header, Entry };

struct Parsed {
    Kind kind = Kind::Other;
    std::string name;   // section or key name
    std::string value;  // the entry's value as written, untrimmed
};

// A last line without '\n' keeps an empty ending, and empty input gives no lines: "a\r\nb" splits
// into ("a", "\r\n") and ("b", "").
Content Split(std::string_view data) {
    Content content;
    if (data.substr(0, kUtf8Mark.size()) == kUtf8Mark) {
        content.mark = kUtf8Mark;
        data.remove_prefix(kUtf8Mark.size());
    }
    while (!data.empty()) {
        const std::size_t end = data.find('\n');
        Line line;
        if (end == std::string_view::npos) {
            line.text = data;
            data = {};
        } else {
            // end > 0 keeps the index valid for a line that is only "\n".
            const bool crlf = end > 0 && data[end - 1] == '\r';
            line.text = data.substr(0, crlf ? end - 1 : end);
            line.ending = crlf ? "\r\n" : "\n";
            data.remove_prefix(end + 1);
        }
        content.lines.push_back(std::move(line));
    }
    return content;
}

std::string Join(const Content& content) {
    std::string data = content.mark;
    for (const Line& line : content.lines) data += line.text + line.ending;
    return data;
}

Parsed Classify(std::string_view text) {
    const std::string trimmed = Trim(text);
    Parsed parsed;
    if (trimmed.empty() || trimmed[0] == ';') return parsed;
    if (trimmed[0] == '[') {
        const std::size_t close = trimmed.find(']');
        if (close != std::string::npos) {
            parsed.kind = Kind::Header;
            // Text after the ']' is ignored, so "[Main] ; note" names the section Main.
            parsed.name = Trim(std::string_view(trimmed).substr(1, close - 1));
        }
        return parsed;
    }
    // The split is at the first '=', so "a = b=c" yields key "a" and the raw value " b=c".
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) return parsed;
    parsed.name = Trim(text.substr(0, equals));
    if (parsed.name.empty()) return parsed;
    parsed.kind = Kind::Entry;
    parsed.value = text.substr(equals + 1);
    return parsed;
}

std::string CleanValue(std::string_view raw) {
    // One pair of matching outer quotes is stripped after trimming: "\" x \"" gives " x ", while a
    // quote at only one end stays.
    std::string value = Trim(raw);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

// Index of the first header of the section, or npos; end receives the index of the
// next header or the line count.
std::size_t FindSection(const Content& content, std::string_view section, std::size_t& end) {
    std::size_t start = std::string::npos;
    for (std::size_t i = 0; i < content.lines.size(); ++i) {
        const Parsed parsed = Classify(content.lines[i].text);
        if (parsed.kind != Kind::Header) continue;
        // Any following header ends the section, so a later header that repeats the name is never
        // searched.
        if (start != std::string::npos) {
            end = i;
            return start;
        }
        if (SameText(parsed.name, section)) start = i;
    }
    end = content.lines.size();
    return start;
}

std::size_t FindKey(const Content& content, std::size_t start, std::size_t end, std::string_view key) {
    // Searches only the lines after the header; the first matching key wins.
    for (std::size_t i = start + 1; i < end; ++i) {
        const Parsed parsed = Classify(content.lines[i].text);
        if (parsed.kind == Kind::Entry && SameText(parsed.name, key)) return i;
    }
    return std::string::npos;
}

std::string ErrorText(int error) { return std::error_code(error, std::generic_category()).message(); }

// nullopt when the file does not exist; FileError when it exists but cannot be read.
std::optional<std::string> ReadFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        throw FileError("Cannot read " + path + ": " + ErrorText(errno));
    }
    std::string data;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            throw FileError("Cannot read " + path + ": " + ErrorText(error));
        }
        if (n == 0) break;
        data.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return data;
}

Content Load(const std::string& path) {
    try {
        const auto data = ReadFile(path);
        return data ? Split(*data) : Content{};
    } catch (const FileError&) {
        return {};  // an unreadable file reads as an empty one
    }
}

// Keeps the mode of the file it replaces.
void Replace(const std::string& path, const std::string& data) {
    struct stat old {};
    // A new file, or one whose stat fails, gets 0644; otherwise only the permission bits of the
    // old file are passed on.
    ReplaceFile(path, data, ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

void CheckWritable(std::string_view section, std::string_view key, std::string_view value) {
    const std::string name = Trim(key);
    const std::string sectionName = Trim(section);
    // Rejects anything that would read back differently. A line break would start new lines, and a
    // key "a=b" written with value v would read back as key "a" with value "b=v". A key starting
    // with ';' or '[' would become a comment or a header, and a ']' in the section name would
    // close its header early.
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) || name.empty() ||
        name.find('=') != std::string::npos || name[0] == ';' || name[0] == '[' ||
        sectionName.find(']') != std::string::npos)
        throw ConvertError("Cannot write key '" + std::string(key) + "' of section '" + std::string(section) +
                           "' into an INI file");
}

std::string LineEnding(const Content& content) {
    // The first line's ending sets the style for added lines; an empty file uses "\n".
    return !content.lines.empty() && content.lines.front().ending == "\r\n" ? "\r\n" : "\n";
}

}  // namespace

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view fallback) const {
    const Content content = Load(path_);
    std::size_t end = 0;
    const std::size_t start = FindSection(content, section, end);
    if (start == std::string::npos) return std::string(fallback);
    const std::size_t line = FindKey(content, start, end, key);
    if (line == std::string::npos) return std::string(fallback);
    return CleanValue(Classify(content.lines[line].text).value);
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int fallback) const {
    return StrToIntDef(ReadString(section, key, ""), fallback);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
    // Any nonzero integer reads as true; the fallback goes in as 1 or 0.
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

bool IniFile::SectionExists(std::string_view section) const {
    std::size_t end = 0;
    return FindSection(Load(path_), section, end) != std::string::npos;
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
    const Content content = Load(path_);
    std::size_t end = 0;
    const std::size_t start = FindSection(content, section, end);
    return start != std::string::npos && FindKey(content, start, end, key) != std::string::npos;
}

std::vector<std::string> IniFile::ReadSection(std::string_view section) const {
    const Content content = Load(path_);
    std::size_t end = 0;
    const std::size_t start = FindSection(content, section, end);
    std::vector<std::string> keys;
    if (start == std::string::npos) return keys;
    for (std::size_t i = start + 1; i < end; ++i) {
        const Parsed parsed = Classify(content.lines[i].text);
        if (parsed.kind != Kind::Entry) continue;
        bool seen = false;
        // A key repeated in the section, letter case ignored, is listed once in its first
        // spelling.
        for (const auto& k : keys) seen = seen || SameText(k, parsed.name);
        if (!seen) keys.push_back(parsed.name);
    }
    return keys;
}

std::vector<std::string> IniFile::ReadSections() const {
    std::vector<std::string> sections;
    // Scans every header, unlike FindSection, but still lists a repeated name only once.
    for (const Line& line : Load(path_).lines) {
        const Parsed parsed = Classify(line.text);
        if (parsed.kind != Kind::Header) continue;
        bool seen = false;
        for (const auto& s : sections) seen = seen || SameText(s, parsed.name);
        if (!seen) sections.push_back(parsed.name);
    }
    return sections;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) const {
    CheckWritable(section, key, value);
    // The mutex orders writers in this process only. The lock spans the read, the edit and the
    // replace, so no writer loses another's change.
    const std::lock_guard<std::mutex> lock(writeMutex);
    // ReadFile is used rather than Load, so an unreadable file throws here instead of being
    // overwritten with only the new entry.
    const auto data = ReadFile(path_);
    Content content = data ? Split(*data) : Content{};
    const std::string ending = LineEnding(content);
    const std::string keyName = Trim(key);
    std::size_t end = 0;
    const std::size_t start = FindSection(content, section, end);
    if (start == std::string::npos) {
        // A last line that lacks an ending gets one; otherwise the new header would join it.
        if (!content.lines.empty() && content.lines.back().ending.empty()) content.lines.back().ending = ending;
        // A missing section is appended at the end, holding its trimmed name and the new entry.
        content.lines.push_back({"[" + Trim(section) + "]", ending});
        content.lines.push_back({keyName + "=" + std::string(value), ending});
    } else if (const std::size_t line = FindKey(content, start, end, key); line != std::string::npos) {
        // The key keeps its stored spelling, trimmed, and everything after '=' is replaced: "  Key
        // = old" becomes "Key=new".
        content.lines[line].text = Classify(content.lines[line].text).name + "=" + std::string(value);
    } else {
        // Steps back over trailing blank lines, never past the line after the header, so blank
        // lines before the next section stay below the new entry. With the header at 0, an entry
        // at 1, a blank at 2 and the next header at 3, it inserts at 2.
        std::size_t at = end;
        while (at > start + 1 && Trim(content.lines[at - 1].text).empty()) --at;
        // at - 1 is at least the header's index. A line there without an ending gets one, so the
        // new entry starts its own line.
        if (content.lines[at - 1].ending.empty()) content.lines[at - 1].ending = ending;
        content.lines.insert(content.lines.begin() + static_cast<std::ptrdiff_t>(at),
                             Line{keyName + "=" + std::string(value), ending});
    }
    Replace(path_, Join(content));
}

}  // namespace platform
