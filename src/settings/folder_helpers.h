#pragma once
// Tests and creation of folders, as the main window and the program settings dialog need them.
// Paths are UTF-8 and of any length.
#include <string>

namespace zopt {

// A folder exists when the process could make it its current folder.
bool FolderExists(const std::string& path);
// Makes sure the folder exists, creating every missing folder above it first. Folders created
// before a deeper creation fails stay. A relative name with no separator that does not exist
// gives false and creates nothing.
bool ForceFolder(const std::string& path);

}  // namespace zopt
