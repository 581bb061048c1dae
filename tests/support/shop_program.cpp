/*
 * Runs the real program from a copy in the shop's bin folder on a background task, so the test can
 * find, signal and wait for it while it runs. The constructor copies the program, fills run_ and
 * hands it to RunAndWait on another thread; Pid looks the process up by file name and current
 * folder; Send and Stop signal it; End takes the result once, and the destructor stops a run whose
 * result nobody took.
 */
#include "support/shop_program.h"

#include <signal.h>

#include <filesystem>

#include "platform/process_list.h"

namespace test_support {

ShopProgram::ShopProgram(const Shop& shop, const std::string& program, const std::vector<std::string>& arguments,
                         std::vector<std::pair<std::string, std::string>> environment,
                         std::chrono::milliseconds limit)
    : shop_(shop) {
    // Overwriting lets a second run in the same shop replace the earlier copy.
    std::filesystem::copy_file(program, shop.ProgramPath(), std::filesystem::copy_options::overwrite_existing);
    run_.program = shop.ProgramPath();
    // The base folder always comes first, as "--<base>", and the caller's arguments follow it.
    run_.arguments = {"--" + shop.Base()};
    run_.arguments.insert(run_.arguments.end(), arguments.begin(), arguments.end());
    run_.environment = std::move(environment);
    run_.folder = shop.Root();
    run_.outputFile = shop.Root() + "/izlaz.txt";
    // The task uses run_ through this, so the object must outlive it; the destructor's Stop waits
    // for the result, so the task ends before the members go.
    result_ = std::async(std::launch::async, [this, limit] { return platform::RunAndWait(run_, limit); });
}

ShopProgram::~ShopProgram() {
    // valid() turns false once End or Stop took the result, so the future is never read twice.
    if (result_.valid()) Stop();
}

pid_t ShopProgram::Pid() const {
    // Only the copy that runs in this shop's folder.
    for (const pid_t pid : platform::FindProcesses(std::filesystem::path(shop_.ProgramPath()).filename().string())) {
        std::error_code error;
        // Only a process whose cwd link is the shop's root counts; an unreadable link gives an
        // empty path, which never matches.
        if (std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/cwd", error) == shop_.Root()) return pid;
    }
    return -1;
}

void ShopProgram::Send(int signal) const {
    // Pid gives -1 before the start and after the end, so nothing is signalled then.
    if (const pid_t pid = Pid(); pid > 0) kill(pid, signal);
}

platform::RunResult ShopProgram::End() { return result_.get(); }

platform::RunResult ShopProgram::Stop() {
    Send(SIGTERM);
    return End();
}

bool ShopProgram::Ended() const { return result_.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }

}  // namespace test_support
