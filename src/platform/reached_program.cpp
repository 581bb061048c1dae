#include "platform/reached_program.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/regular_file.h"
#include "platform/root_only_path.h"

namespace platform {
namespace {

bool EndsInSlash(const std::string& path) { return !path.empty() && path.back() == '/'; }

// The walk drops a last "/", after which the kernel would take only a folder.
ReachedProgram::Finding JudgedForRoot(const std::string& path, const PathEnd& end) {
    using Finding = ReachedProgram::Finding;
    if (!end.reached) {
        if (end.error == ENOENT || end.error == ENOTDIR) return Finding::Missing;
        return end.error == 0 ? Finding::Refused : Finding::Unreachable;
    }
    if (!OnlyRootCanChange(end.state)) return Finding::Refused;
    return S_ISREG(end.state.st_mode) && !EndsInSlash(path) ? Finding::Startable : Finding::Missing;
}

// Another user's start: the kernel finds the file, and anything it cannot open, or no
// regular file, is missing.
ReachedProgram::Finding JudgedForUser(const PathEnd& end) {
    using Finding = ReachedProgram::Finding;
    return end.reached && S_ISREG(end.state.st_mode) ? Finding::Startable : Finding::Missing;
}

PathEnd OpenedByTheKernel(const std::string& path) {
    PathEnd end;
    end.entry.Reset(::open(path.c_str(), O_PATH | O_CLOEXEC));
    end.reached = end.entry.Get() >= 0 && ::fstat(end.entry.Get(), &end.state) == 0;
    return end;
}

}  // namespace

ReachedProgram::ReachedProgram(const std::string& path)
    : path_(path),
      root_(::geteuid() == 0),
      end_(root_ ? WalkPath(path, RootOnlyRules()) : OpenedByTheKernel(path)),
      finding_(root_ ? JudgedForRoot(path, end_) : JudgedForUser(end_)) {}

bool ReachedProgram::Executable() const {
    if (finding_ != Finding::Startable) return false;
    return (root_ ? ::faccessat(end_.folder.Get(), end_.name.c_str(), X_OK, 0) : ::access(path_.c_str(), X_OK)) == 0;
}

std::optional<std::string> ReachedProgram::Beginning(std::size_t limit) const {
    if (finding_ != Finding::Startable) return std::nullopt;
    return ReadRegularFile(end_.entry.Get(), limit);
}

StartResult ReachedProgram::StartDetached() const {
    if (finding_ != Finding::Startable) return {-1, ENOENT};
    ProgramRun run;
    if (!root_) {
        // Absolute, so that neither the working folder nor PATH changes which file runs.
        const std::filesystem::path absolute = std::filesystem::absolute(path_);
        run.program = absolute.string();
        run.folder = absolute.parent_path().string();
        return platform::StartDetached(run);
    }
    // A link as the last name stays the name it is started by: a script finds its own
    // folder through it.
    const bool link = !end_.linkName.empty();
    run.program = link ? end_.linkName : end_.name;
    return StartDetachedIn(link ? end_.linkFolder.Get() : end_.folder.Get(), run);
}

}  // namespace platform
