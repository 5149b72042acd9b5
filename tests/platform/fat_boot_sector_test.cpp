/*
 * Checks the FAT boot sector parser against sectors from images that mkfs.vfat makes in a
 * temporary folder. The tests take the first sector of such an image, leave it as it is, change
 * some bytes or cut it short, and then look at what the parser makes of it. The helpers record a
 * failure without stopping the test, so a missing mkfs.vfat shows first in MakeImage and then in
 * what follows.
 */
#include "platform/fat_boot_sector.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace zopt::platform {
namespace {

using test::TempDir;
using test::WriteFile;

// Looks in fixed places, as the sbin folders are often not in a user's PATH; an empty result means
// that none of them holds an executable.
std::string MkfsVfat() {
    for (const char* path : {"/usr/sbin/mkfs.vfat", "/sbin/mkfs.vfat", "/usr/bin/mkfs.vfat"}) {
        if (::access(path, X_OK) == 0) return path;
    }
    return std::string();
}

// A fresh FAT image made by the formatter the user's system would use.
std::string MakeImage(const TempDir& dir, const std::string& name, const std::string& options,
                      int sizeKib) {
    std::string mkfs = MkfsVfat();
    EXPECT_FALSE(mkfs.empty()) << "mkfs.vfat is missing: install dosfstools";
    std::string path = dir.Join(name);
    // -C makes mkfs.vfat create the file itself, with the size counted in blocks of 1024 bytes, so
    // 1440 gives 1474560 bytes.
    std::string command =
        mkfs + " " + options + " -C '" + path + "' " + std::to_string(sizeKib) + " >/dev/null 2>&1";
    // NOLINTNEXTLINE(bugprone-command-processor): the test's own mkfs.vfat command line.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return path;
}

bool Parse(const std::string& bytes, FatBootSector* out) {
    return ParseFatBootSector(
        std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), out);
}

std::string FirstSector(const std::string& image) {
    std::string sector;
    EXPECT_TRUE(ReadBootSector(image, &sector)) << image;
    return sector;
}

// FAT stores numbers with the low byte first: 768, which is 0x0300, becomes 00 03.
void Put16(std::string* s, size_t at, uint16_t v) {
    (*s)[at] = static_cast<char>(v & 0xFF);
    (*s)[at + 1] = static_cast<char>(v >> 8);
}

void Put32(std::string* s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*s)[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

TEST(FatBootSector, TellsTheKindOfFreshImages) {
    struct Case {
        const char* options;
        int sizeKib;
        FatKind kind;
        uint16_t bytesPerSector;
    };
    // In the last row 64 sectors of 512 bytes make clusters of 32 KiB, so 2000000 KiB hold at most
    // 62500 of them. That is below 65525, the usual lower limit for FAT32, so the count alone
    // would give FAT16.
    const Case cases[] = {
        {"-F 12", 1440, FatKind::kFat12, 512},
        {"-F 12 -n REC", 8000, FatKind::kFat12, 512},
        {"-F 16 -n CARD", 16384, FatKind::kFat16, 512},
        {"-F 32 -n CARD", 34000, FatKind::kFat32, 512},
        {"-F 32 -S 4096", 300000, FatKind::kFat32, 4096},
        {"-F 32 -s 64", 2000000, FatKind::kFat32, 512},  // few clusters, still FAT32
    };
    TempDir dir;
    int n = 0;
    for (const auto& c : cases) {
        std::string image = MakeImage(dir, "img" + std::to_string(n++), c.options, c.sizeKib);
        FatBootSector boot;
        ASSERT_TRUE(Parse(FirstSector(image), &boot)) << c.options;
        EXPECT_EQ(boot.kind, c.kind) << c.options;
        EXPECT_EQ(boot.bytesPerSector, c.bytesPerSector) << c.options;
        EXPECT_EQ(IsFat32BootSectorAt(image), c.kind == FatKind::kFat32) << c.options;
        uint64_t imageBytes = uint64_t{static_cast<unsigned>(c.sizeKib)} * 1024;
        EXPECT_LE(uint64_t{boot.totalSectors} * boot.bytesPerSector, imageBytes) << c.options;
        EXPECT_GT(boot.clusterCount, 0u) << c.options;
    }
}

TEST(FatBootSector, TheTypeTextDoesNotDecide) {
    TempDir dir;
    std::string fat16 = FirstSector(MakeImage(dir, "fat16", "-F 16", 16384));
    // The 8-byte type text is at 54 in a FAT12 or FAT16 sector and at 82 in a FAT32 one. It is
    // only information, so a false text must leave the kind unchanged; typeLabel comes back
    // without the padding spaces.
    fat16.replace(54, 8, "FAT32   ");
    FatBootSector boot;
    ASSERT_TRUE(Parse(fat16, &boot));
    EXPECT_EQ(boot.kind, FatKind::kFat16);
    EXPECT_EQ(boot.typeLabel, "FAT32");

    std::string fat32 = FirstSector(MakeImage(dir, "fat32", "-F 32", 34000));
    fat32.replace(82, 8, "        ");
    ASSERT_TRUE(Parse(fat32, &boot));
    EXPECT_EQ(boot.kind, FatKind::kFat32);
}

TEST(FatBootSector, RefusesDamagedSectorsWithoutReadingPastThem) {
    TempDir dir;
    const std::string fat32 = FirstSector(MakeImage(dir, "fat32", "-F 32", 34000));
    const std::string fat16 = FirstSector(MakeImage(dir, "fat16", "-F 16", 16384));
    struct Case {
        const char* what;
        const std::string* base;
        void (*damage)(std::string*);
    };
    // Apart from the last row, each breaks one thing in a valid sector, so the refusal must come
    // from that. 768 is no power of two; 8192 is one, but above 4096, the largest sector size of
    // FAT.
    const Case cases[] = {
        {"no signature", &fat32, [](std::string* s) { (*s)[511] = 0; }},
        {"sector size 0", &fat32, [](std::string* s) { Put16(s, 11, 0); }},
        {"sector size 768", &fat32, [](std::string* s) { Put16(s, 11, 768); }},
        {"sector size 8192", &fat32, [](std::string* s) { Put16(s, 11, 8192); }},
        {"no sectors per cluster", &fat32, [](std::string* s) { (*s)[13] = 0; }},
        {"3 sectors per cluster", &fat32, [](std::string* s) { (*s)[13] = 3; }},
        {"no reserved sectors", &fat32, [](std::string* s) { Put16(s, 14, 0); }},
        {"no FAT", &fat32, [](std::string* s) { (*s)[16] = 0; }},
        {"no sectors", &fat32,
         [](std::string* s) {
             // The sector count is either in the 16-bit field at 19 or in the 32-bit one at 32, so
             // both must be 0 for there to be none.
             Put16(s, 19, 0);
             Put32(s, 32, 0);
         }},
        {"no FAT size", &fat32, [](std::string* s) { Put32(s, 36, 0); }},
        {"FATs larger than the volume", &fat32, [](std::string* s) { Put32(s, 36, 0xFFFFFFFF); }},
        {"root cluster 0", &fat32, [](std::string* s) { Put32(s, 44, 0); }},
        {"root cluster past the end", &fat32, [](std::string* s) { Put32(s, 44, 0xFFFFFFF0); }},
        {"FAT16 volume smaller than its FATs", &fat16, [](std::string* s) { Put16(s, 19, 40); }},
        {"zeroed but signed", &fat32,
         [](std::string* s) {
             // The signature is put back afterwards, so the zero fields themselves must lead to
             // the refusal.
             s->assign(kBootSectorSize, '\0');
             (*s)[510] = '\x55';
             (*s)[511] = '\xAA';
         }},
    };
    for (const auto& c : cases) {
        std::string sector = *c.base;
        c.damage(&sector);
        FatBootSector boot;
        EXPECT_FALSE(Parse(sector, &boot)) << c.what;
    }
}

TEST(FatBootSector, ShortInputIsNoBootSector) {
    TempDir dir;
    const std::string whole = FirstSector(MakeImage(dir, "fat32", "-F 32", 34000));
    // The sizes run from nothing to one byte short of a sector; 90 takes in the type text, which
    // ends at byte 89, but not the signature at 510.
    for (size_t size : {size_t{0}, size_t{1}, size_t{90}, kBootSectorSize - 1}) {
        std::string part = whole.substr(0, size);
        FatBootSector boot;
        // The span is exactly the short part, so reading past it would show under the sanitizers.
        std::vector<uint8_t> exact(part.begin(), part.end());
        EXPECT_FALSE(ParseFatBootSector(exact, &boot)) << size;
        std::string file = dir.Join("short" + std::to_string(size));
        WriteFile(file, part);
        std::string sector;
        EXPECT_FALSE(ReadBootSector(file, &sector)) << size;
        EXPECT_FALSE(IsFat32BootSectorAt(file)) << size;
    }
    EXPECT_FALSE(IsFat32BootSectorAt(dir.Join("missing")));
    // On Linux a folder can be opened for reading, but reading from it fails, which must also give
    // false.
    EXPECT_FALSE(IsFat32BootSectorAt(dir.Path()));  // a folder
}

}  // namespace
}  // namespace zopt::platform
