/*
 * Converts text between the configured code page and UTF-8 through iconv. AnsiCodePage reads the
 * environment on every call and keeps a name only when iconv can open both directions. Transcode
 * passes pure ASCII through untouched; otherwise it takes a descriptor cached for the calling
 * thread and runs Convert. Convert grows its buffer as needed and writes '?' for each character it
 * cannot convert.
 */
#include "platform/code_page.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <utility>

namespace platform {
namespace {

constexpr const char* kDefaultCodePage = "WINDOWS-1250";
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// An iconv descriptor keeps conversion state, so each thread keeps its own.
class Converters {
public:
    Converters() = default;
    Converters(const Converters&) = delete;
    Converters& operator=(const Converters&) = delete;
    ~Converters() {
        for (auto& entry : open_) iconv_close(entry.second);
    }

    // A failed open is not cached, so a name that iconv rejects is tried again on each call.
    iconv_t Get(const std::string& to, const std::string& from) {
        const auto key = std::make_pair(to, from);
        const auto found = open_.find(key);
        if (found != open_.end()) return found->second;
        const iconv_t cd = iconv_open(to.c_str(), from.c_str());
        if (cd == kNoConverter) return cd;
        open_.emplace(key, cd);
        return cd;
    }

private:
    std::map<std::pair<std::string, std::string>, iconv_t> open_;
};

// Each thread's descriptors are closed by the destructor when that thread ends.
thread_local Converters converters;

// Bytes below 0x80 are returned as they are, so ASCII text needs no converter.
bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Length of the well-formed UTF-8 sequence at the start of text, or 1 when it is not one.
std::size_t Utf8SequenceLength(const char* text, std::size_t left) {
    // Lead bytes 0xC2–0xDF, 0xE0–0xEF and 0xF0–0xF4 start sequences of 2, 3 and 4 bytes, and any
    // other byte counts alone. For example, E2 82 with only 2 bytes left gives 1.
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 1;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
    if (length > left) return 1;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if (next < 0x80 || next > 0xBF) return 1;
    }
    return length;
}

std::string Convert(iconv_t cd, std::string_view input, bool inputIsUtf8) {
    std::string output(input.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    std::size_t used = 0;
    // Resets the shift state left by the previous use of this cached descriptor.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    for (;;) {
        char* out = output.data() + used;
        std::size_t outLeft = output.size() - used;
        // Once all input is consumed, a call with no input flushes any pending shift sequence.
        const std::size_t rc = inLeft == 0 ? iconv(cd, nullptr, nullptr, &out, &outLeft)
                                           : iconv(cd, &in, &inLeft, &out, &outLeft);
        const int error = rc == static_cast<std::size_t>(-1) ? errno : 0;
        used = output.size() - outLeft;
        // An error with no room left also grows the buffer, because the '?' written below needs
        // one free byte.
        if (error == E2BIG || (error != 0 && outLeft == 0)) {
            output.resize(output.size() * 2);
            continue;
        }
        if (error == 0 && inLeft == 0) break;
        if (error == EILSEQ) {
            // Skips the whole UTF-8 sequence, or one byte of code-page input, so that a two-byte
            // character the code page lacks becomes a single '?'.
            const std::size_t skip = inputIsUtf8 ? Utf8SequenceLength(in, inLeft) : 1;
            output[used++] = '?';
            in += skip;
            inLeft -= skip;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        } else if (error != 0) {  // EINVAL: the input ends inside a character
            output[used++] = '?';
            inLeft = 0;
        }
    }
    output.resize(used);
    return output;
}

std::string Transcode(std::string_view text, bool toUtf8) {
    if (IsAscii(text)) return std::string(text);
    const std::string codePage = AnsiCodePage();
    const iconv_t cd = toUtf8 ? converters.Get("UTF-8", codePage) : converters.Get(codePage, "UTF-8");
    return Convert(cd, text, !toUtf8);
}

}  // namespace

std::string AnsiCodePage() {
    const char* setting = std::getenv("KOLVIRA_CODEPAGE");
    if (setting == nullptr || *setting == '\0') return kDefaultCodePage;
    const bool known = converters.Get("UTF-8", setting) != kNoConverter &&
                       converters.Get(setting, "UTF-8") != kNoConverter;
    return known ? setting : kDefaultCodePage;
}

std::string AnsiToUtf8(std::string_view ansi) { return Transcode(ansi, true); }

std::string Utf8ToAnsi(std::string_view utf8) { return Transcode(utf8, false); }

}  // namespace platform
