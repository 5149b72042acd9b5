#include "settings/folder_helpers.h"

#include "platform/folders.h"

namespace zopt {

bool FolderExists(const std::string& path) {
    return platform::CanEnterFolder(path);
}

bool ForceFolder(const std::string& path) {
    if (FolderExists(path)) return true;
    if (path.size() < 2) return false;
    // The parent is the text up to the separator before the last name; a trailing separator is
    // dropped first.
    std::string parent = path;
    parent.pop_back();
    while (!parent.empty() && parent.back() != '/') {
        if (parent.size() == 1) return false;
        parent.pop_back();
    }
    if (parent.empty()) return false;
    if (!ForceFolder(parent)) return false;
    return platform::MakeOneFolder(path);
}

}  // namespace zopt
