#pragma once
// Copying files and folder trees, replacing what is at the destination.
#include <string>
#include <vector>

namespace platform {

// Throws FileError when the source is no file, the destination's folder is missing or
// the copy fails.
void CopyFileReplacing(const std::string& source, const std::string& destination);

// Copies every file below the source folder to the same place below the destination,
// creating folders on the way. A file or folder that cannot be copied is skipped.
// Throws FileError when the source is no folder, or the two are the same folder.
void CopyTree(const std::string& source, const std::string& destination);

// The names of the files (not folders) directly in the folder that match the mask
// (file_mask.h). Throws FileError when the folder cannot be listed.
std::vector<std::string> ListFiles(const std::string& folder, const std::string& mask);

}  // namespace platform
