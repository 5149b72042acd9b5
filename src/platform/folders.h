#pragma once
// Folder queries of the operating system. None of them changes the process's current folder.
#include <string>

namespace zopt::platform {

// True when the path names a folder the process may enter (search permission).
bool CanEnterFolder(const std::string& path);
// Creates one folder; true when it was created.
bool MakeOneFolder(const std::string& path);
// True when the folder is the root of a mounted file system (its device differs from its
// parent's, or it is "/").
bool IsMountPoint(const std::string& path);
// The process's current folder, or empty when it cannot be told.
std::string CurrentFolder();
// The folder that holds the user's settings: $XDG_CONFIG_HOME when it is an absolute path, else
// $HOME/.config, else the home folder of the user database, else the current folder.
std::string UserConfigFolder();
// Appends the native separator to a folder that does not end in one; an empty folder stays empty.
std::string WithBackslash(const std::string& path);
// The folder as the system takes it: the empty folder is the current one, ".".
std::string FolderPath(const std::string& folder);
// The path of |name| in |folder|; in the empty folder (the current one) the name alone.
std::string JoinPath(const std::string& folder, const std::string& name);

}  // namespace zopt::platform
