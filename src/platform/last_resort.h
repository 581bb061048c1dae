#pragma once
// The last-resort handler for errors that would otherwise leave a thread's entry point
// (a pool task, a queued call, a timer) and end the process. The program installs a
// reporter that logs; until then the text goes to standard error.
#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// where names the kind of entry point ("task", "timer", ...); text is the error's
// message, a standard exception's description or "unknown error".
using LastResortReporter = std::function<void(std::string_view where, std::string_view text)>;

void SetLastResortReporter(LastResortReporter reporter);

// Runs fn; an error escaping it goes to the reporter and is dropped. The text is told
// apart as the system's handlers do: our Exception's message, a standard exception's
// description, "unknown error" for anything else. A reporter that throws is ignored.
void RunGuarded(std::string_view where, const std::function<void()>& fn) noexcept;

}  // namespace platform
