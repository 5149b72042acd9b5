#pragma once
// A tree of its own in the place of /sys/dev/block, /dev/disk/by-uuid and /run/udev/data, for
// the look-up of file systems' UUIDs, while the object lives: a test cannot make block devices,
// but it can make the links and records that lead to them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/file_system_uuid.h"
#include "support/temp_dir.h"

namespace zopt::test {

class FakeDeviceTree {
  public:
    FakeDeviceTree() {
        for (const char* folder : {"sys/dev/block", "dev/disk/by-uuid", "run/udev/data"})
            std::filesystem::create_directories(dir_.Join(folder));
        platform::SetDeviceTreeRoot(dir_.Path());
    }
    ~FakeDeviceTree() { platform::SetDeviceTreeRoot(std::string()); }
    FakeDeviceTree(const FakeDeviceTree&) = delete;
    FakeDeviceTree& operator=(const FakeDeviceTree&) = delete;

    static std::string Number(uint64_t device) {
        const auto dev = static_cast<dev_t>(device);
        return std::to_string(major(dev)) + ":" + std::to_string(minor(dev));
    }
    // The kernel calls block device |device| |name|.
    void NameDevice(uint64_t device, const std::string& name) const {
        Link("../../devices/pci0000:00/usb1/1-1/host6/block/sdz/" + name,
             "sys/dev/block/" + Number(device));
    }
    void LinkUuid(const std::string& uuid, const std::string& name) const {
        Link("../../" + name, "dev/disk/by-uuid/" + uuid);
    }
    void WriteUdevRecord(uint64_t device, const std::string& text) const {
        WriteFile(dir_.Join("run/udev/data/b" + Number(device)), text);
    }
    // The file system on |device| has |uuid|, as the UUID links tell.
    void GiveUuid(uint64_t device, const std::string& uuid) const {
        const auto dev = static_cast<dev_t>(device);
        const std::string name =
            "fake" + std::to_string(major(dev)) + "x" + std::to_string(minor(dev));
        NameDevice(device, name);
        LinkUuid(uuid, name);
    }
    // Removes every device, link and record.
    void Clear() const {
        for (const char* folder : {"sys/dev/block", "dev/disk/by-uuid", "run/udev/data"}) {
            std::filesystem::remove_all(dir_.Join(folder));
            std::filesystem::create_directories(dir_.Join(folder));
        }
    }

  private:
    void Link(const std::string& target, const std::string& at) const {
        const std::string path = dir_.Join(at);
        ::unlink(path.c_str());
        ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0) << path;
    }

    TempDir dir_;
};

// The device number the folder |path| lies on.
inline uint64_t DeviceOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_dev;
}

}  // namespace zopt::test
