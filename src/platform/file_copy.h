#pragma once
// Copying files and folder trees, replacing what is at the destination. A copy never
// writes through a symbolic link at the destination (the link is replaced), and never
// reaches a file outside the source folder through one: a link that names a file inside
// the source folder is copied as that file, any other link is left out. A tree copy
// opens what it looked at: an entry swapped for a link after the look is not followed.
// A file whose copy failed is not left truncated at the destination.
#include <string>
#include <vector>

namespace platform {

// Throws FileError when the source is no file, the destination's folder is missing or
// the copy fails.
void CopyFileReplacing(const std::string& source, const std::string& destination);

enum class TreeCopy {
    SkipFailures,  // a file or folder that cannot be copied is left out
    Whole,         // a file or folder that cannot be copied fails the copy
};

// Copies every file below the source folder to the same place below the destination,
// creating folders on the way; nothing is written outside the destination. Returns the
// links left out (their paths below the source): those to a folder, to nothing, or to
// anything outside the source folder. Throws FileError when the source is no folder, or
// the two are the same folder, and with TreeCopy::Whole for the first file or folder
// that cannot be copied (naming it).
std::vector<std::string> CopyTree(const std::string& source, const std::string& destination,
                                  TreeCopy mode = TreeCopy::SkipFailures);

// The file of that name directly in the folder, copied to the destination as a tree
// copy copies its files: a link only when it names a file inside the folder. Throws
// FileError when it is no such file, or the copy fails.
void CopyFileOfFolder(const std::string& folder, const std::string& name, const std::string& destination);

// The names of the files (not folders) directly in the folder that match the mask
// (file_mask.h); a link counts when it names a file inside the folder, and the names of
// the matching links that do not are added to leftOut when it is given. Throws
// FileError when the folder cannot be listed.
std::vector<std::string> ListFiles(const std::string& folder, const std::string& mask,
                                   std::vector<std::string>* leftOut = nullptr);

}  // namespace platform
