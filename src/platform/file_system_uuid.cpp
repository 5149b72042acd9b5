#include "platform/file_system_uuid.h"

#include <dirent.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace zopt::platform {
namespace {

std::mutex g_rootMutex;
std::string g_root;  // guarded by g_rootMutex

std::string DeviceTreeRoot() {
    const std::lock_guard<std::mutex> lock(g_rootMutex);
    return g_root;
}

std::string DeviceNumberText(uint64_t device) {
    const auto dev = static_cast<dev_t>(device);
    return std::to_string(major(dev)) + ":" + std::to_string(minor(dev));
}

// The target of the link |path|; empty when it is no link.
std::string LinkTarget(const std::string& path) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0) return std::string();
        if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), n);
        buffer.resize(buffer.size() * 2);
    }
}

std::string LastName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What the copies' list and a comparison can take: printable, without spaces, of a sane length.
// udev writes any other byte of a name escaped, so a UUID with one is not of its making.
bool PlainUuid(std::string_view uuid) {
    if (uuid.empty() || uuid.size() > 128) return false;
    for (char c : uuid) {
        if (c <= ' ' || c > '~') return false;
    }
    return true;
}

std::string UuidFromUdevRecord(const std::string& root, const std::string& number) {
    std::ifstream in(root + "/run/udev/data/b" + number);
    constexpr std::string_view kKey = "E:ID_FS_UUID=";
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with(kKey)) {
            const std::string uuid = line.substr(kKey.size());
            return PlainUuid(uuid) ? uuid : std::string();
        }
    }
    return std::string();
}

std::string UuidFromLinks(const std::string& root, const std::string& number) {
    // sys/dev/block/MAJOR:MINOR leads into the device's own folder, named as the kernel names
    // the device; the UUID links lead to ../../NAME.
    const std::string name = LastName(LinkTarget(root + "/sys/dev/block/" + number));
    if (name.empty()) return std::string();
    const std::string folder = root + "/dev/disk/by-uuid";
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
    if (!dir) return std::string();
    std::string link = folder + "/";
    const size_t nameAt = link.size();
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string uuid = entry->d_name;
        if (!PlainUuid(uuid) || uuid == "." || uuid == "..") continue;
        link.replace(nameAt, std::string::npos, uuid);
        if (LastName(LinkTarget(link)) == name) return uuid;
    }
    return std::string();
}

}  // namespace

std::string FileSystemUuid(uint64_t device) {
    const std::string root = DeviceTreeRoot();
    const std::string number = DeviceNumberText(device);
    std::string uuid = UuidFromUdevRecord(root, number);
    return uuid.empty() ? UuidFromLinks(root, number) : uuid;
}

void SetDeviceTreeRoot(const std::string& root) {
    const std::lock_guard<std::mutex> lock(g_rootMutex);
    g_root = root;
}

}  // namespace zopt::platform
