/*
 * Builds paths and answers questions about folders by name. An empty string means the current
 * folder when a path is built, but CanEnterFolder, MakeOneFolder and IsMountPoint refuse it.
 */
#include "platform/folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace zopt::platform {

std::string WithBackslash(const std::string& path) {
    // An empty folder must stay empty: "" joined with "a" would otherwise give "/a", a name in the
    // root.
    if (path.empty() || path.back() == '/') return path;
    return path + '/';
}

std::string FolderPath(const std::string& folder) {
    return folder.empty() ? std::string(".") : folder;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    return WithBackslash(folder) + name;
}

bool CanEnterFolder(const std::string& path) {
    if (path.empty()) return false;
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

bool MakeOneFolder(const std::string& path) {
    return !path.empty() && ::mkdir(path.c_str(), 0777) == 0;
}

bool IsMountPoint(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    if (p.empty()) return false;
    struct stat self {
    }, parent{};
    if (::stat(p.c_str(), &self) != 0 || !S_ISDIR(self.st_mode)) return false;
    if (p == "/") return true;
    if (::stat((p + "/..").c_str(), &parent) != 0) return false;
    // A folder that is its own parent is a root, even where both device numbers agree.
    return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
}

std::string CurrentFolder() {
    std::vector<char> buffer(256);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size())) return std::string(buffer.data());
        // Only ERANGE means that the buffer was too small. It doubles from 256 bytes, and the last
        // try is made with 2 MiB.
        if (errno != ERANGE || buffer.size() > (1u << 20)) return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

std::string UserConfigFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative value is passed over, since its meaning would change with the current folder.
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config";
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        return std::string(pw->pw_dir) + "/.config";
    return CurrentFolder();
}

}  // namespace zopt::platform
