/*
 * Keeps dated lines in memory until a log folder is chosen, then appends them to that day's file
 * with the folder owner's rights. Every line also goes to standard error as soon as it is said.
 */
#include "restart/restart_log.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/owner_append.h"

namespace restart {
namespace {

std::string Now(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    // strftime returns 0 when the text does not fit in 64 bytes, and the result is then an empty
    // string.
    return std::string(text, std::strftime(text, sizeof text, format, &local));
}

}  // namespace

void RestartLog::Say(const std::string& text) {
    const std::string line = "Sinhro.sh: " + text + "\n";
    std::fputs(line.c_str(), stderr);
    const std::string dated = Now("%d.%m.%Y %H:%M:%S ") + line;
    if (HasFolder()) Write(dated);
    else pending_ += dated;
}

void RestartLog::UseFolder(const std::string& programFolder, const std::string& workFolder) {
    // Once a folder is set, later calls return at once, so all lines of a run go to the first
    // folder chosen.
    if (HasFolder()) return;
    const char* setting = std::getenv("KOLVIRA_LOG_FOLDER");
    folder_ = setting != nullptr && *setting != '\0' ? setting : programFolder + "/Log/Pelorin";
    if (folder_[0] != '/') folder_ = workFolder + "/" + folder_;
    if (!pending_.empty()) Write(pending_);
    pending_.clear();
}

void RestartLog::Write(const std::string& lines) const {
    platform::AppendAsFolderOwner(folder_, Now("Sinhro %d-%m-%Y.log"), lines);
}

}  // namespace restart
