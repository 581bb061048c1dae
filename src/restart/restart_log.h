#pragma once
// What a restart says: every line to standard error and, with the date and time, to
// "Sinhro dd-mm-yyyy.log" in the program's log folder, written with the rights of the
// folder's owner (platform/owner_append.h). The folder is known once the copy is found;
// lines said before then wait for it.
#include <string>
#include <vector>

namespace restart {

class RestartLog {
public:
    void Say(const std::string& text);
    bool HasFolder() const { return !folder_.empty(); }
    // KOLVIRA_LOG_FOLDER, else Log/Pelorin in programFolder; a relative setting is
    // taken from workFolder. Only the first call counts.
    void UseFolder(const std::string& programFolder, const std::string& workFolder);

private:
    void Write(const std::string& lines) const;

    std::string folder_;
    std::string pending_;
};

}  // namespace restart
