#include "platform/fat_boot_sector.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace zopt::platform {
namespace {

uint16_t Le16(std::span<const uint8_t> s, size_t at) {
    return static_cast<uint16_t>(s[at] | s[at + 1] << 8);
}

uint32_t Le32(std::span<const uint8_t> s, size_t at) {
    return static_cast<uint32_t>(s[at]) | static_cast<uint32_t>(s[at + 1]) << 8 |
           static_cast<uint32_t>(s[at + 2]) << 16 | static_cast<uint32_t>(s[at + 3]) << 24;
}

std::string Text(std::span<const uint8_t> s, size_t at, size_t length) {
    std::string text(reinterpret_cast<const char*>(s.data() + at), length);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
}

bool IsPowerOfTwo(uint32_t v) {
    return v != 0 && (v & (v - 1)) == 0;
}

class ReadOnlyFd {
  public:
    explicit ReadOnlyFd(const std::string& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY)) {}
    ~ReadOnlyFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    ReadOnlyFd(const ReadOnlyFd&) = delete;
    ReadOnlyFd& operator=(const ReadOnlyFd&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

}  // namespace

bool ParseFatBootSector(std::span<const uint8_t> s, FatBootSector* out) {
    if (s.size() < kBootSectorSize || s[510] != 0x55 || s[511] != 0xAA) return false;
    FatBootSector b;
    b.bytes_per_sector = Le16(s, 11);
    b.sectors_per_cluster = s[13];
    b.reserved_sectors = Le16(s, 14);
    b.fat_count = s[16];
    b.root_entries = Le16(s, 17);
    uint16_t total16 = Le16(s, 19);
    uint16_t fat_size16 = Le16(s, 22);
    b.total_sectors = total16 != 0 ? total16 : Le32(s, 32);
    if (b.bytes_per_sector < 512 || b.bytes_per_sector > 4096 ||
        !IsPowerOfTwo(b.bytes_per_sector) || !IsPowerOfTwo(b.sectors_per_cluster) ||
        b.reserved_sectors == 0 || b.fat_count == 0 || b.total_sectors == 0) {
        return false;
    }
    // The FAT32 layout has no fixed root folder and keeps its FAT size in the 32-bit field.
    bool fat32_layout = fat_size16 == 0 && b.root_entries == 0;
    b.sectors_per_fat = fat32_layout ? Le32(s, 36) : fat_size16;
    if (b.sectors_per_fat == 0) return false;
    uint64_t root_sectors =
        (uint64_t{b.root_entries} * 32 + b.bytes_per_sector - 1) / b.bytes_per_sector;
    uint64_t data_start =
        b.reserved_sectors + uint64_t{b.fat_count} * b.sectors_per_fat + root_sectors;
    if (data_start >= b.total_sectors) return false;
    uint64_t clusters = (b.total_sectors - data_start) / b.sectors_per_cluster;
    b.cluster_count = static_cast<uint32_t>(clusters);
    if (fat32_layout) {
        b.root_cluster = Le32(s, 44);
        if (b.root_cluster < 2 || b.root_cluster - 2 >= clusters) return false;
        b.kind = FatKind::kFat32;
        b.type_label = Text(s, 82, 8);
    } else {
        b.kind = clusters < 4085 ? FatKind::kFat12 : FatKind::kFat16;
        b.type_label = Text(s, 54, 8);
    }
    *out = std::move(b);
    return true;
}

bool ReadBootSector(const std::string& path, std::string* sector) {
    ReadOnlyFd fd(path);
    if (fd.get() < 0) return false;
    std::string bytes(kBootSectorSize, '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n =
            ::pread(fd.get(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    *sector = std::move(bytes);
    return true;
}

bool IsFat32BootSectorAt(const std::string& path) {
    std::string sector;
    FatBootSector boot;
    return ReadBootSector(path, &sector) &&
           ParseFatBootSector(
               std::span(reinterpret_cast<const uint8_t*>(sector.data()), sector.size()), &boot) &&
           boot.kind == FatKind::kFat32;
}

}  // namespace zopt::platform
