#pragma once
// Joining folders and file names, and telling whether a file is there.
#include <string>

// One "/" between the two unless the folder ends with it; an empty folder or an
// absolute name gives the name alone (relative to the current folder when relative).
std::string SpojiPutanju(const std::string& folder, const std::string& ime);
// A regular file; a folder of that name does not count.
bool PostojiFajl(const std::string& putanja);
// Joins as Windows paths are joined: one backslash between the two unless the folder is
// empty or ends with "\\", "/" or ":"; a name that is itself rooted ("\\x", "/x", "C:x")
// stands alone. Throws platform::Exception for a character that a Windows path does not
// allow (a control character, '"', '<', '>' or '|').
std::string SpojiWindowsPutanju(const std::string& folder, const std::string& ime);
