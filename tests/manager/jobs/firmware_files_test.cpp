#include "manager/jobs/firmware_files.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "manager/jobs/firmware_copy.h"
#include "support/temp_dir.h"

namespace zopt {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

using Names = std::vector<std::string>;

TEST(FirmwareFilesTest, VersionIsTheDigitRunAtTheTwelfthCharacter) {
    struct Case {
        const char* name;
        const char* version;
    };
    const Case cases[] = {
        {"zopt-h264_v116.fw", "1.16"},
        {"zopt-h264_v123.fw", "1.23"},
        {"ZOPT-H264_V120.FW", "1.20"},
        {"zopt-h264_v1ab.fw", "UNKNOWN"},
        {"zopt-h264_v1a5.fw", "UNKNOWN"},  // the run is "1" alone
        {"zopt-h264_v12x.fw", "1.2"},
        {"zopt-h264_v1", "UNKNOWN"},
        {"", "UNKNOWN"},
        // Characters count as UTF-16 units: one outside the basic plane takes two.
        {"\xF0\x9F\x98\x80pt-h264_v116.fw", "1.16"},
        {"z\xC3\xB6pt-h264_v116.fw", "1.16"},
        // The name is read up to 31 units: 20 digits from the twelfth character on.
        {"zopt-h264_v1234567890123456789012345.fw", "1.2345678901234567890"},
    };
    for (const Case& c : cases) EXPECT_EQ(FirmwareVersion(c.name), c.version) << c.name;
    EXPECT_EQ(FirmwareVersionList({"zopt-h264_v115.fw", "zopt-h264_v1ab.fw"}),
              (Names{"1.15", "UNKNOWN"}));
}

TEST(FirmwareFilesTest, NamesMatchThePatternWhateverTheirCase) {
    struct Case {
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"zopt-h264_v116.fw", true},      {"ZOPT-H264_V116.FW", true},
        {"Zopt-H264_v1ab.Fw", true},      {"zopt-h264_v12\xC3\xB6.fw", true},
        {"zopt-h264_v1.fw", false},       {"zopt-h264_v1234.fw", false},
        {"zopt-h264_v116.fw.tmp", false}, {"xopt-h264_v116.fw", false},
        {"zopt-h264_v116.fx", false},     {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(FirmwareNameMatches(c.name), c.matches) << c.name;
}

TEST(FirmwareFilesTest, ListingIsSortedWithoutRegardToCase) {
    TempDir dir;
    for (const char* name : {"zopt-h264_v120.fw", "ZOPT-H264_V115.FW", "zopt-h264_v1ab.fw",
                             "readme.txt", "zopt-h264_v130.fw.tmp"})
        WriteFile(dir.Join(name), "x");
    std::filesystem::create_directory(dir.Join("zopt-h264_v199.fw"));
    const Names want = {"ZOPT-H264_V115.FW", "zopt-h264_v120.fw", "zopt-h264_v1ab.fw"};
    EXPECT_EQ(ScanFirmware(dir.Path()), want);
    EXPECT_EQ(ScanFirmware(dir.Path() + "/"), want);
    EXPECT_TRUE(ScanFirmware(dir.Join("missing")).empty());
    EXPECT_TRUE(ScanFirmware("").empty());
}

// A manager folder and a card folder with firmware files of known contents.
class FirmwareCopyTest : public ::testing::Test {
  protected:
    void TearDown() override { firmware_copy_testing::FailWritesAfter(-1); }

    static std::string Image(char fill, size_t size) { return std::string(size, fill); }

    TempDir program_;
    TempDir cardStorage_;
    std::string card_ = cardStorage_.Path();
};

TEST_F(FirmwareCopyTest, ReplacingPutsTheNewFileOnTheCardThenDeletesTheOthers) {
    WriteFile(program_.Join("zopt-h264_v120.fw"), Image('N', 300000));
    WriteFile(card_ + "/zopt-h264_v110.fw", Image('O', 1000));
    // Another case of the same name is another file here, and old firmware all the same.
    WriteFile(card_ + "/ZOPT-H264_V120.FW", Image('C', 1000));
    WriteFile(card_ + "/notes.txt", "kept");
    std::string error;
    ASSERT_TRUE(ReplaceCardFirmware(program_.Path(), card_, "zopt-h264_v120.fw", &error)) << error;
    EXPECT_EQ(ScanFirmware(card_), Names{"zopt-h264_v120.fw"});
    EXPECT_EQ(ReadFile(card_ + "/zopt-h264_v120.fw"), Image('N', 300000));
    EXPECT_EQ(ReadFile(card_ + "/notes.txt"), "kept");
    EXPECT_FALSE(std::filesystem::exists(card_ + "/zopt-h264_v120.fw.tmp"));
}

TEST_F(FirmwareCopyTest, ACardThatFillsUpKeepsItsFirmwareAndSaysWhy) {
    WriteFile(program_.Join("zopt-h264_v120.fw"), Image('N', 3000000));
    WriteFile(card_ + "/zopt-h264_v110.fw", Image('O', 1000));
    firmware_copy_testing::FailWritesAfter(1500000);
    std::string error;
    EXPECT_FALSE(ReplaceCardFirmware(program_.Path(), card_, "zopt-h264_v120.fw", &error));
    EXPECT_NE(error.find("No space left"), std::string::npos) << error;
    EXPECT_NE(error.find(card_), std::string::npos) << error;
    EXPECT_EQ(ScanFirmware(card_), Names{"zopt-h264_v110.fw"});
    EXPECT_EQ(ReadFile(card_ + "/zopt-h264_v110.fw"), Image('O', 1000));
    EXPECT_FALSE(std::filesystem::exists(card_ + "/zopt-h264_v120.fw.tmp"));
}

TEST_F(FirmwareCopyTest, CopyFromTheCardOverwritesOnlyWhenItSucceeds) {
    WriteFile(card_ + "/zopt-h264_v110.fw", Image('C', 2000000));
    WriteFile(program_.Join("zopt-h264_v110.fw"), Image('P', 100));
    firmware_copy_testing::FailWritesAfter(1000000);
    std::string error;
    EXPECT_FALSE(CopyFirmware(card_, program_.Path(), "zopt-h264_v110.fw", &error));
    EXPECT_EQ(ReadFile(program_.Join("zopt-h264_v110.fw")), Image('P', 100));
    EXPECT_FALSE(std::filesystem::exists(program_.Join("zopt-h264_v110.fw.tmp")));

    firmware_copy_testing::FailWritesAfter(-1);
    ASSERT_TRUE(CopyFirmware(card_, program_.Path(), "zopt-h264_v110.fw", &error)) << error;
    EXPECT_EQ(ReadFile(program_.Join("zopt-h264_v110.fw")), Image('C', 2000000));
}

TEST_F(FirmwareCopyTest, AMissingSourceChangesNothing) {
    WriteFile(card_ + "/zopt-h264_v110.fw", "old");
    std::string error;
    EXPECT_FALSE(ReplaceCardFirmware(program_.Path(), card_, "zopt-h264_v120.fw", &error));
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
    EXPECT_EQ(ScanFirmware(card_), Names{"zopt-h264_v110.fw"});
}

// A real small file system: the write runs out of room in the middle of the firmware.
TEST_F(FirmwareCopyTest, ASmallCardFileSystemKeepsTheOldFirmware) {
    const std::string mountPoint = cardStorage_.Join("card");
    std::filesystem::create_directory(mountPoint);
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here (not root)";
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount(path.c_str()); }
    } unmount{mountPoint};

    WriteFile(mountPoint + "/zopt-h264_v110.fw", Image('O', 300000));
    WriteFile(program_.Join("zopt-h264_v120.fw"), Image('N', 900000));
    std::string error;
    EXPECT_FALSE(ReplaceCardFirmware(program_.Path(), mountPoint, "zopt-h264_v120.fw", &error));
    EXPECT_NE(error.find("No space left"), std::string::npos) << error;
    EXPECT_EQ(ScanFirmware(mountPoint), Names{"zopt-h264_v110.fw"});
    EXPECT_EQ(ReadFile(mountPoint + "/zopt-h264_v110.fw"), Image('O', 300000));
    EXPECT_FALSE(std::filesystem::exists(mountPoint + "/zopt-h264_v120.fw.tmp"));

    // With room for both for a moment, the new one replaces the old.
    WriteFile(program_.Join("zopt-h264_v121.fw"), Image('M', 400000));
    ASSERT_TRUE(ReplaceCardFirmware(program_.Path(), mountPoint, "zopt-h264_v121.fw", &error))
        << error;
    EXPECT_EQ(ScanFirmware(mountPoint), Names{"zopt-h264_v121.fw"});
}

}  // namespace
}  // namespace zopt
