/*
 * Checks which pairs of drive number and folder count as a ready card, with a temporary folder in
 * the role of the card, and that the FAT32 probe says no for that folder, for a path that does not
 * exist and for an empty one.
 */
#include "platform/card_presence.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/vfat_probe.h"
#include "support/temp_dir.h"

namespace zopt::platform {
namespace {

using test::TempDir;
using test::WriteFile;

TEST(CardPresence, ReadyOnlyForAnAnsweringFolder) {
    TempDir dir;
    WriteFile(dir.Join("file"), "x");
    struct Case {
        const char* what;
        int cardDrive;
        std::string folder;
        bool ready;
    };
    const Case cases[] = {
        {"folder", 0, dir.Path(), true},
        {"folder with separator", 0, dir.Path() + "/", true},
        {"no drive", -1, dir.Path(), false},
        {"empty folder name", 0, "", false},
        {"missing folder", 0, dir.Join("gone"), false},
        {"a file", 0, dir.Join("file"), false},
    };
    // The expected device number comes from stat on the same folder, so it holds on whatever disk
    // the temporary folder lies; a pair that is not ready must report 0.
    struct stat st {};
    ASSERT_EQ(::stat(dir.Path().c_str(), &st), 0);
    for (const auto& c : cases) {
        CardPresence presence = IsDriveReady(c.cardDrive, c.folder);
        EXPECT_EQ(presence.ready, c.ready) << c.what;
        EXPECT_EQ(presence.device, c.ready ? static_cast<uint64_t>(st.st_dev) : 0u) << c.what;
    }
}

TEST(VfatProbe, OtherFileSystemsAreNotFat32) {
    TempDir dir;
    EXPECT_FALSE(IsFat32ByFileSystem(dir.Path()));
    EXPECT_FALSE(IsFat32ByFileSystem(dir.Join("gone")));
    EXPECT_FALSE(IsFat32ByFileSystem(""));
    EXPECT_EQ(BlockDeviceNode(0), "");  // no block device has number 0:0
}

}  // namespace
}  // namespace zopt::platform
