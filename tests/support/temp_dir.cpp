/*
 * Gives tests throwaway folders, whole-file reads and writes and a temporary change of current
 * folder. TempDir and ScopedCurrentFolder do their work in the constructor and undo it in the
 * destructor, where filesystem errors are ignored so that nothing is thrown for them. The file
 * helpers keep no state.
 */
#include "support/temp_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace zopt::test {

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/zopt_test_XXXXXX";
    // mkdtemp fills in the X characters in place, so it needs a writable, zero-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) std::abort();
    path_ = name.data();
}

TempDir::~TempDir() {
    std::error_code ec;
    // Tests may leave read-only folders behind; make them writable so they can be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // Must come before increment, which opens the folder to go into it.
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Join(const std::string& name) const {
    return path_ + "/" + name;
}

// A file that cannot be opened reads as empty.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

ScopedCurrentFolder::ScopedCurrentFolder(const std::string& path) {
    saved_ = std::filesystem::current_path().string();
    std::filesystem::current_path(path);
}

ScopedCurrentFolder::~ScopedCurrentFolder() {
    std::error_code ec;
    std::filesystem::current_path(saved_, ec);
}

}  // namespace zopt::test
