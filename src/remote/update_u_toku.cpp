/*
 * Looks for a running update program. It lists the subfolders of the update folder, sorted, then
 * adds the work folder, and reports the first process found in any of them other than this one.
 */
#include "remote/update_u_toku.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/places.h"
#include "platform/process_list.h"

std::optional<std::string> ProcesUFolderu(const std::string& folder, bool ovajSeBroji) {
    for (const platform::ProcessEntry& proces : platform::ProcessesIn(folder)) {
        // This process is skipped unless counted, so the caller's own presence in a folder is not
        // taken for an update.
        if (!ovajSeBroji && proces.pid == ::getpid()) continue;
        return "proces " + std::to_string(proces.pid) + " (" + proces.name + ") u " + folder;
    }
    return std::nullopt;
}

std::optional<std::string> UpdateUToku(const std::string& koren, const std::string& radni) {
    std::vector<std::string> folderi;
    std::error_code greska;
    // A missing or unreadable update folder ends the listing without an error, and the work folder
    // is still checked.
    for (std::filesystem::directory_iterator stavka(koren, greska), kraj; !greska && stavka != kraj; stavka.increment(greska)) {
        std::error_code ignorisano;
        // Symlinked entries are left out, so only real subfolders are examined.
        if (stavka->is_directory(ignorisano) && !stavka->is_symlink(ignorisano)) folderi.push_back(stavka->path().string());
    }
    // Sorting makes the report stable. Job folders begin with their time, so the oldest comes
    // first.
    std::sort(folderi.begin(), folderi.end());
    folderi.push_back(radni);
    for (const std::string& folder : folderi) {
        if (auto proces = ProcesUFolderu(folder, false)) return "update je vec u toku: " + *proces;
    }
    return std::nullopt;
}

platform::UserLock BravaPokretanjaUpdejta() { return platform::UserLock(platform::UpdateFolder()); }
