#include "platform/reached_program.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/regular_file.h"
#include "platform/root_only_path.h"

namespace platform {
namespace {

PathRules RulesOfThisUser() {
    if (::geteuid() == 0) return RootOnlyRules();
    // Another user's run has nothing of root's to guard: the kernel's own rights hold.
    PathRules rules;
    rules.passFolder = [](const struct stat&) { return true; };
    rules.followLink = [](const struct stat&, bool) { return true; };
    return rules;
}

ReachedProgram::Finding Judged(const PathEnd& end) {
    using Finding = ReachedProgram::Finding;
    if (!end.reached) {
        if (end.error == ENOENT || end.error == ENOTDIR) return Finding::Missing;
        return end.error == 0 ? Finding::Refused : Finding::Unreachable;
    }
    if (::geteuid() == 0 && !OnlyRootCanChange(end.state)) return Finding::Refused;
    return S_ISREG(end.state.st_mode) ? Finding::Startable : Finding::Missing;
}

}  // namespace

ReachedProgram::ReachedProgram(const std::string& path) : end_(WalkPath(path, RulesOfThisUser())), finding_(Judged(end_)) {}

bool ReachedProgram::Executable() const {
    return finding_ == Finding::Startable && ::faccessat(end_.folder.Get(), end_.name.c_str(), X_OK, 0) == 0;
}

std::optional<std::string> ReachedProgram::Beginning(std::size_t limit) const {
    if (finding_ != Finding::Startable) return std::nullopt;
    return ReadRegularFile(end_.entry.Get(), limit);
}

StartResult ReachedProgram::StartDetached(const std::vector<std::string>& arguments) const {
    if (finding_ != Finding::Startable) return {-1, ENOENT};
    // A link as the last name stays the name it is started by: a script finds its own
    // folder through it. Only root's links are followed for root, and root alone can
    // change the folders on its target's way, so the kernel meets the same file.
    const bool link = !end_.linkName.empty();
    ProgramRun run;
    run.program = link ? end_.linkName : end_.name;
    run.arguments = arguments;
    return StartDetachedIn(link ? end_.linkFolder.Get() : end_.folder.Get(), run);
}

}  // namespace platform
