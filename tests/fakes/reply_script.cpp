/*
 * Turns reply-script lines into Reply values for CentralService. A line is read word by word from
 * a moving position: the path, then "silent", "drop" or a status, then optional delay and bom
 * words, and whatever follows one blank is the body. Malformed lines throw and stop the whole
 * script.
 */
#include "fakes/reply_script.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace fakes {
namespace {

// The next blank-separated word from pos; pos ends at the blank after it.
std::string NextWord(const std::string& line, std::size_t& pos) {
    // Only spaces separate words; find returns npos for the last word, which min turns into the
    // line's end.
    const std::size_t start = line.find_first_not_of(' ', pos);
    if (start == std::string::npos) {
        pos = line.size();
        return "";
    }
    const std::size_t end = std::min(line.find(' ', start), line.size());
    pos = end;
    return line.substr(start, end - start);
}

// from_chars takes no sign or blank, and negatives are refused, so "+5", " 5" and "-1" all throw.
int Number(const std::string& text, const std::string& line) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0)
        throw std::runtime_error("not a number \"" + text + "\" in reply line: " + line);
    return value;
}

}  // namespace

std::pair<std::string, Reply> ParseReplyLine(const std::string& line) {
    std::size_t pos = 0;
    const std::string path = NextWord(line, pos);
    const std::string second = NextWord(line, pos);
    if (path.empty() || path[0] != '/' || second.empty())
        throw std::runtime_error("a reply line needs a path and a status: " + line);
    if (second == "silent") return {path, Reply::Silence()};
    if (second == "drop") return {path, Reply::Drop()};
    Reply reply = Reply::With(Number(second, line), "");
    // next reads ahead; pos moves only when the word is delay or bom, so an ordinary first body
    // word stays in the body.
    std::size_t next = pos;
    std::string word = NextWord(line, next);
    if (word.rfind("delay=", 0) == 0) {
        reply.delay = std::chrono::milliseconds(Number(word.substr(6), line));
        pos = next;
        word = NextWord(line, next);
    }
    std::string bom;
    if (word == "bom") {
        bom = "\xEF\xBB\xBF";
        pos = next;
    }
    // The body is everything after the single blank at pos, extra blanks kept: "/x 200 a  b" gives
    // "a  b"; a line ending at the status gives an empty body.
    reply.body = bom + (pos < line.size() ? line.substr(pos + 1) : std::string());
    return {path, reply};
}

std::vector<std::pair<std::string, Reply>> ParseReplyScript(std::istream& in) {
    std::vector<std::pair<std::string, Reply>> replies;
    std::string line;
    while (std::getline(in, line)) {
        // Drops the carriage return of CRLF files; "#" counts only as the line's first character.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(' ') == std::string::npos || line[0] == '#') continue;
        replies.push_back(ParseReplyLine(line));
    }
    return replies;
}

}  // namespace fakes
