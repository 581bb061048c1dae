// The restart of pkolvira for a folder, run by Sinhro.sh with the script's folder as its
// one argument; what it guarantees is told in Sinhro.sh and README.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/places.h"
#include "platform/process_start.h"
#include "platform/root_only_path.h"
#include "platform/user_lock.h"
#include "restart/copy_search.h"
#include "restart/restart_log.h"

namespace restart {
namespace {

using std::chrono::seconds;

constexpr int kRestarted = 0;
constexpr int kNoCopy = 1;
constexpr int kNotRestarted = 2;

// Whole seconds in base ten ("08" is eight); anything else gives the default.
long long Seconds(const char* name, long long standard) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return standard;
    long long number = 0;
    for (const char* c = value; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return standard;
        number = std::min(number * 10 + (*c - '0'), 1'000'000'000LL);
    }
    return number;
}

std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : " ") + part;
    return text;
}

class Restart {
public:
    Restart(std::string folder, std::string programName)
        : here_(std::move(folder)),
          own_(std::move(programName)),
          firstWait_(Seconds("KOLVIRA_RESTART_WAIT", 120)),
          watch_(Seconds("KOLVIRA_RESTART_CHECK", 60)) {}

    int Run() {
        if (!Lock(here_)) return kNotRestarted;
        found_ = FindCopies(own_, here_);
        if (!found_.programFolder.empty() && found_.programFolder != here_) {
            // The copy's other folder may have a run of its own: the copy is looked for
            // again once that one has finished.
            if (!Lock(found_.programFolder)) return kNotRestarted;
            found_ = FindCopies(own_, here_);
        }
        if (!found_.program.empty()) log_.UseFolder(FolderOfProgram(), found_.workFolder);
        else log_.UseFolder(here_, here_);
        for (const std::string& other : found_.others) log_.Say(own_ + " " + other + " is not this user's: left alone");
        if (found_.own.empty()) {
            log_.Say("no running " + own_ + " for " + here_);
            return kNoCopy;
        }
        if (::access(found_.program.c_str(), X_OK) != 0) {
            log_.Say(found_.program + " cannot be started again; the running copy stays");
            return kNotRestarted;
        }
        if (::geteuid() == 0) {
            if (const std::string place = platform::PlaceAnotherUserCanChange(found_.program); !place.empty()) {
                log_.Say(found_.program + " is not started as root: another user can change " + place +
                         "; the running copy stays");
                return kNotRestarted;
            }
        }
        if (!EndCopies()) return kNotRestarted;
        return StartAgain();
    }

private:
    std::string FolderOfProgram() const { return found_.program.substr(0, found_.program.rfind('/')); }

    // One run at a time for a folder; a second one waits, for as long as a first one
    // can take, and then restarts the copy that the first one started.
    bool Lock(const std::string& folder) {
        auto& lock = locks_.emplace_back(folder);
        if (lock.TryTake()) return true;
        if (!lock.Problem().empty()) return GiveUp("cannot lock " + folder + ": " + lock.Problem());
        log_.Say("another run restarts the copy of " + folder + ": this one waits for the restart that runs");
        const seconds bound(firstWait_ + 10 + 10 + watch_ + 30);
        if (lock.Take(bound)) return true;
        return GiveUp("another run for " + folder + " still runs after " + std::to_string(bound.count()) +
                      " s: this one gives up");
    }

    bool GiveUp(const std::string& why) {
        log_.UseFolder(here_, here_);
        log_.Say(why);
        return false;
    }

    void SignalAll(int signal) const {
        for (const auto& copy : found_.own) copy.Signal(signal);
    }

    bool AllEnded(seconds limit) const {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (const auto& copy : found_.own) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (!copy.WaitEnded(std::max(left, std::chrono::milliseconds(0)))) return false;
        }
        return true;
    }

    // SIGTERM: the loop stops after the running step and the copy closes in order. A
    // second one ends it within 2 s; SIGKILL only when it still runs 10 s after that.
    bool EndCopies() {
        std::string pids;
        for (const auto& copy : found_.own) pids += (pids.empty() ? "" : " ") + std::to_string(copy.Pid());
        log_.Say("ending " + own_ + " (pid " + pids + ") in order");
        SignalAll(SIGTERM);
        if (AllEnded(seconds(firstWait_))) return true;
        log_.Say("still running after " + std::to_string(firstWait_) + " s: a second request to end");
        SignalAll(SIGTERM);
        if (AllEnded(seconds(10))) return true;
        log_.Say("still running: SIGKILL");
        SignalAll(SIGKILL);
        if (AllEnded(seconds(10))) return true;
        log_.Say(own_ + " (pid " + pids + ") did not end; nothing is started");
        return false;
    }

    // The same program file with the same arguments in the same working folder, in a
    // session of its own, with this run's environment and no descriptor but 0 to 2. It
    // is held as this run's child, so its pid cannot be taken by another process while
    // it is watched.
    int StartAgain() {
        platform::ProgramRun run;
        run.program = found_.program;
        run.arguments = found_.arguments;
        run.folder = RealFolder(found_.workFolder).empty() ? here_ : found_.workFolder;
        const std::string what = Joined({found_.program, Joined(found_.arguments)});
        const platform::StartResult start = platform::StartChild(run);
        if (!start.Started()) {
            log_.Say("started " + what + ", which could not run (" + std::strerror(start.error) + "): no copy runs");
            return kNotRestarted;
        }
        const platform::ProcessHandle copy = platform::ProcessHandle::Open(start.pid);
        if (copy.WaitEnded(seconds(watch_))) {
            int status = 0;
            while (::waitpid(start.pid, &status, 0) < 0 && errno == EINTR) {
            }
            const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            log_.Say("started " + what + ", which ended at start (exit " + std::to_string(code) + "): no copy runs");
            return kNotRestarted;
        }
        log_.Say("restarted " + what + ": pid " + std::to_string(start.pid) + " still runs " + std::to_string(watch_) +
                 " s after its start");
        return kRestarted;
    }

    std::string here_;
    std::string own_;
    long long firstWait_;
    long long watch_;
    RestartLog log_;
    std::vector<platform::UserLock> locks_;
    FoundCopies found_;
};

}  // namespace
}  // namespace restart

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: kolvira-restart FOLDER (Sinhro.sh runs it for its own folder)\n", stderr);
        return 2;
    }
    const std::string folder = restart::RealFolder(argv[1]);
    if (folder.empty()) return 2;
    std::string own = platform::Where(platform::Place::OwnExecutable);
    own = own.substr(own.rfind('/') + 1);
    return restart::Restart(folder, own).Run();
}
