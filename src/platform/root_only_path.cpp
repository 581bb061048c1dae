/*
 * Judges ownership from stat data and builds the walk rules that PlaceAnotherUserCanChange
 * applies.
 */
#include "platform/root_only_path.h"

namespace platform {

bool OnlyRootCanChange(const struct stat& state) {
    if (state.st_uid != 0) return false;
    // A root folder with mode 0755 passes here; one with 1777 passes only through the sticky bit.
    if ((state.st_mode & (S_IWGRP | S_IWOTH)) == 0) return true;
    return S_ISDIR(state.st_mode) && (state.st_mode & S_ISVTX) != 0;
}

PathRules RootOnlyRules() {
    PathRules rules;
    rules.passFolder = OnlyRootCanChange;
    rules.followLink = [](const struct stat& link, bool) { return link.st_uid == 0; };
    return rules;
}

std::string PlaceAnotherUserCanChange(const std::string& path) {
    const PathEnd end = WalkPath(path, RootOnlyRules());
    // A walk that stops early returns the place where it stopped.
    return end.reached && OnlyRootCanChange(end.state) ? std::string() : end.place;
}

}  // namespace platform
