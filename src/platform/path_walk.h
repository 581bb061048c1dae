#pragma once
// A path entered one name at a time from "/", each name opened (O_PATH, without
// following it) in the folder entered before it, so that nothing met can be swapped
// for something else before it is entered: a link is read and its target entered in
// turn (from "/" when it is absolute; at most 40 links), and "." and ".." are steps of
// the way. A relative path starts from the working folder. The caller's rules judge
// the folders passed and the links met; the last name's entry is left to the caller.
#include <sys/stat.h>

#include <functional>
#include <string>

#include "platform/descriptor.h"

namespace platform {

// A name missing in a folder passed on the way.
struct MissingName {
    int folder;
    const struct stat& folderState;
    const std::string& folderPlace;  // the folder, as walked from "/"
    const std::string& name;
    bool last;  // the path's last name
};

struct PathRules {
    // Whether a folder on the way ("/" first) may be passed.
    std::function<bool(const struct stat& folder)> passFolder;
    // Whether a link may be followed; last: the link is the path's last name.
    std::function<bool(const struct stat& link, bool last)> followLink;
    // Makes the missing name (or throws) so that the walk goes on; without it the walk
    // stops there.
    std::function<void(const MissingName& missing)> makeMissing;
};

struct PathEnd {
    bool reached = false;   // the last name's entry was reached; else the walk stopped at place
    bool last = false;      // place is the path's last name
    std::string place;      // the entry, as walked from "/"
    int error = 0;          // errno when the entry could not be opened or read
    struct stat state {};   // the entry's state, when it could be read
    Descriptor folder;      // the folder that the entry reached lies in, and its name there
    std::string name;
    // When the path ends in a name (not in "/", "." or ".."): the entry reached, opened
    // (O_PATH) without following it; and, when the path's own last name was a link that
    // was followed, the folder it lies in and its name there, as a program that the path
    // names is started from its own folder (empty otherwise: folder and name are the
    // path's own).
    Descriptor entry;
    Descriptor linkFolder;
    std::string linkName;
};

PathEnd WalkPath(const std::string& path, const PathRules& rules);

}  // namespace platform
