#pragma once
// Appending lines to a file in a folder with the rights of the folder's owner, without
// starting any process: a run as root writes in a shop user's folder as that user (a
// file it makes is that user's), and nothing of the run but the lines reaches the file.
//
// Run by root, the folder is entered one name at a time from "/", none of them a link,
// and each folder on the way must be root's or the folder owner's and writable by no
// one else (root's folders with the sticky bit, as /tmp, pass): no other user can have
// chosen the folder. Root writes as itself only in a folder of root's that no one else
// can write, and as the owner (with the owner's primary group and no other group) in an
// owner's folder; an owner unknown to the user database gets nothing. Only a regular
// file of that name is appended to, through a descriptor that follows no link and
// waits on nothing: a link, a FIFO or anything else there is left as it is.
#include <string>

namespace platform {

// False when nothing was written.
bool AppendAsFolderOwner(const std::string& folder, const std::string& name, const std::string& text);

}  // namespace platform
