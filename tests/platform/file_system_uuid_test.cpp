// A card's file system is known by its UUID wherever its device comes up; a folder without one
// falls back to its device and file system id.
#include "platform/file_system_uuid.h"

#include <gtest/gtest.h>
#include <sys/sysmacros.h>

#include <string>

#include "platform/folder_guard.h"
#include "support/fake_device_tree.h"
#include "support/temp_dir.h"

namespace zopt::platform {
namespace {

using test::FakeDeviceTree;

// Each row sets up one device number in a fake tree and then asks by that number alone. An empty
// result stands for no UUID found.
TEST(FileSystemUuidTest, FoundFromTheDeviceNumber) {
    // Major 8, minor 17 pack to 8 * 256 + 17 = 2065, the device number the SameVolume rows below
    // use as well.
    const uint64_t device = makedev(8, 17);
    struct Case {
        const char* name;
        // A plain function pointer takes only lambdas without captures, so the device number is
        // handed in as an argument.
        void (*prepare)(const FakeDeviceTree& tree, uint64_t device);
        const char* want;
    };
    const Case cases[] = {
        {"a UUID link to the device",
         [](const FakeDeviceTree& tree, uint64_t d) {
             tree.NameDevice(d, "sdb1");
             tree.LinkUuid("1A2B-3C4D", "sdb1");
         },
         "1A2B-3C4D"},
        {"among links to other devices, one of a longer name",
         [](const FakeDeviceTree& tree, uint64_t d) {
             tree.NameDevice(d, "sdb1");
             // "sdb10" begins with "sdb1": a match on the start of the target's name would answer
             // AAAA-1111.
             tree.LinkUuid("AAAA-1111", "sdb10");
             tree.LinkUuid("1A2B-3C4D", "sdb1");
             tree.LinkUuid("0f3c5c1e-9a7b-4c43-8a53-2d2e0e0f5a11", "sda2");
         },
         "1A2B-3C4D"},
        {"links to other devices only",
         [](const FakeDeviceTree& tree, uint64_t d) {
             tree.NameDevice(d, "sdb1");
             tree.LinkUuid("1A2B-3C4D", "sdb2");
         },
         ""},
        {"no block device of that number, as for tmpfs",
         [](const FakeDeviceTree& tree, uint64_t) { tree.LinkUuid("1A2B-3C4D", "sdb1"); }, ""},
        {"a link name that udev would have escaped",
         [](const FakeDeviceTree& tree, uint64_t d) {
             tree.NameDevice(d, "sdb1");
             // udev writes a blank in a link name as \x20, so a name with a raw blank is refused
             // even though it leads to the right device.
             tree.LinkUuid("1A2B 3C4D", "sdb1");
         },
         ""},
        {"the udev record, without links",
         [](const FakeDeviceTree& tree, uint64_t d) {
             // No link exists here, so the answer comes from the record. The key must match whole:
             // ID_FS_UUID_ENC comes first and starts with the same letters, but holds 9999-9999.
             tree.WriteUdevRecord(d,
                                  "S:disk/by-uuid/1A2B-3C4D\nE:ID_FS_UUID_ENC=9999-9999\n"
                                  "E:ID_FS_TYPE=vfat\nE:ID_FS_UUID=1A2B-3C4D\n");
         },
         "1A2B-3C4D"},
        {"a udev record without a UUID, the link has one",
         [](const FakeDeviceTree& tree, uint64_t d) {
             // An empty value counts as no UUID, and the search has to go on instead of returning
             // it.
             tree.WriteUdevRecord(d, "E:ID_FS_TYPE=vfat\nE:ID_FS_UUID=\n");
             tree.GiveUuid(d, "1A2B-3C4D");
         },
         "1A2B-3C4D"},
        {"nothing", [](const FakeDeviceTree&, uint64_t) {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tree for each row keeps the names and links of one case out of the next.
        FakeDeviceTree tree;
        c.prepare(tree, device);
        EXPECT_EQ(FileSystemUuid(device), c.want);
    }
}

TEST(FileSystemUuidTest, AFolderTellsTheUuidOfItsFileSystem) {
    test::TempDir folder;
    FakeDeviceTree tree;
    // The folder is real, so the UUID has to be tied to the device number the system reports for
    // it.
    tree.GiveUuid(test::DeviceOf(folder.Path()), "1A2B-3C4D");
    VolumeId id;
    ASSERT_TRUE(VolumeIdOf(folder.Path(), &id));
    EXPECT_EQ(id.device, test::DeviceOf(folder.Path()));
    EXPECT_EQ(id.uuid, "1A2B-3C4D");
}

// The same card in another reader gets another device number and, for FAT, another file system
// id: where both sides know the UUID, it alone decides.
TEST(FileSystemUuidTest, SameVolumeByUuidWhereBothHaveOne) {
    struct Case {
        const char* name;
        VolumeId a;
        VolumeId b;
        bool same;
    };
    // The values are the device, the file system id and the UUID. With a UUID missing on either
    // side, device and file system id must both agree.
    const Case cases[] = {
        {"one UUID on another device", {2065, 2065, "1A2B-3C4D"}, {2081, 2081, "1A2B-3C4D"}, true},
        {"another UUID on the same device",
         {2065, 2065, "1A2B-3C4D"},
         {2065, 2065, "5E6F-7A8B"},
         false},
        {"no UUID on either side, same device", {2065, 2065, ""}, {2065, 2065, ""}, true},
        {"no UUID on either side, another device", {2065, 2065, ""}, {2081, 2065, ""}, false},
        {"no UUID on either side, another file system id", {2065, 2065, ""}, {2065, 7, ""}, false},
        {"a UUID on one side only, same device", {2065, 2065, "1A2B-3C4D"}, {2065, 2065, ""}, true},
        {"a UUID on one side only, another device",
         {2065, 2065, ""},
         {64768, 42, "1A2B-3C4D"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SameVolume(c.a, c.b), c.same);
        // The answer may not depend on the order, and the rows with one UUID give it on one side
        // only.
        EXPECT_EQ(SameVolume(c.b, c.a), c.same);
    }
}

}  // namespace
}  // namespace zopt::platform
