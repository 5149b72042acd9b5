#include "manager/jobs/firmware_files.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "manager/jobs/firmware_copy.h"
#include "platform/io_fault.h"
#include "support/fault_table.h"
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
    void TearDown() override { platform::ResetIoFault(); }

    // A copy's file operations are: open the source, create the temporary copy, copy into it.
    static void FailTheCopyWith(int code) {
        platform::ResetIoFault();
        platform::SetIoFault(3, platform::IoFaultMode::kFail, code);
    }

    static std::string Image(char fill, size_t size) { return std::string(size, fill); }

    TempDir program_;
    TempDir cardStorage_;
    std::string card_ = cardStorage_.Path();
    std::string lastError_;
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
    FailTheCopyWith(ENOSPC);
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
    FailTheCopyWith(ENOSPC);
    std::string error;
    EXPECT_FALSE(CopyFirmware(card_, program_.Path(), "zopt-h264_v110.fw", &error));
    EXPECT_EQ(ReadFile(program_.Join("zopt-h264_v110.fw")), Image('P', 100));
    EXPECT_FALSE(std::filesystem::exists(program_.Join("zopt-h264_v110.fw.tmp")));

    platform::ResetIoFault();
    ASSERT_TRUE(CopyFirmware(card_, program_.Path(), "zopt-h264_v110.fw", &error)) << error;
    EXPECT_EQ(ReadFile(program_.Join("zopt-h264_v110.fw")), Image('C', 2000000));
}

// Whichever file operation fails, the failure is told with its reason and the card holds a whole
// firmware: the old one until the new one is in place under its name, and never a temporary file.
TEST_F(FirmwareCopyTest, AFailureAtAnyStepIsToldAndLeavesAWholeFirmware) {
    const std::string newImage = Image('N', 300000);
    const std::string oldImage = Image('O', 1000);
    WriteFile(program_.Join("zopt-h264_v120.fw"), newImage);
    test::FailEachOperation(
        [&] {
            std::filesystem::remove_all(card_);
            std::filesystem::create_directory(card_);
            WriteFile(card_ + "/zopt-h264_v110.fw", oldImage);
        },
        [&](platform::IoError*) {
            std::string error;
            const bool ok =
                ReplaceCardFirmware(program_.Path(), card_, "zopt-h264_v120.fw", &error);
            lastError_ = error;
            return ok;
        },
        [&](const test::FaultRun& run, uint64_t) {
            EXPECT_FALSE(run.ok);
            EXPECT_NE(lastError_.find("Input/output error"), std::string::npos) << lastError_;
            const std::string oldPath = card_ + "/zopt-h264_v110.fw";
            const std::string newPath = card_ + "/zopt-h264_v120.fw";
            if (std::filesystem::exists(newPath)) {
                EXPECT_EQ(ReadFile(newPath), newImage);
                // Only the deletion of the old one or the last flush failed.
                if (std::filesystem::exists(oldPath)) {
                    EXPECT_EQ(ReadFile(oldPath), oldImage);
                }
            } else {
                EXPECT_EQ(ScanFirmware(card_), Names{"zopt-h264_v110.fw"});
                EXPECT_EQ(ReadFile(oldPath), oldImage);
            }
            EXPECT_FALSE(std::filesystem::exists(card_ + "/zopt-h264_v120.fw.tmp"));
        });
}

TEST_F(FirmwareCopyTest, AMissingSourceChangesNothing) {
    WriteFile(card_ + "/zopt-h264_v110.fw", "old");
    std::string error;
    EXPECT_FALSE(ReplaceCardFirmware(program_.Path(), card_, "zopt-h264_v120.fw", &error));
    EXPECT_NE(error.find("cannot open " + program_.Join("zopt-h264_v120.fw")), std::string::npos)
        << error;
    EXPECT_EQ(ScanFirmware(card_), Names{"zopt-h264_v110.fw"});
}

// A firmware file that holds nothing, or cannot be read, is no firmware: a copy of it would leave
// the recorder none. It is refused with its reason, in either direction.
TEST_F(FirmwareCopyTest, AnEmptyOrUnreadableFirmwareIsRefusedInEitherDirection) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", [](const std::string& path) { WriteFile(path, ""); }, "the file is empty"},
        {"a named pipe",
         [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); },
         "it is a named pipe, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string source = program_.Join("zopt-h264_v120.fw");
        std::filesystem::remove(source);
        c.make(source);
        WriteFile(card_ + "/zopt-h264_v110.fw", Image('O', 1000));
        std::string error;
        EXPECT_FALSE(ReplaceCardFirmware(program_.Path(), card_, "zopt-h264_v120.fw", &error));
        EXPECT_NE(error.find(source + ": " + c.reason), std::string::npos) << error;
        EXPECT_EQ(test::NamesIn(card_), std::set<std::string>{"zopt-h264_v110.fw"});
        EXPECT_EQ(ReadFile(card_ + "/zopt-h264_v110.fw"), Image('O', 1000));
    }

    WriteFile(card_ + "/zopt-h264_v111.fw", "");
    WriteFile(program_.Join("zopt-h264_v111.fw"), Image('P', 100));
    std::string error;
    EXPECT_FALSE(CopyFirmware(card_, program_.Path(), "zopt-h264_v111.fw", &error));
    EXPECT_EQ(error, "cannot read " + card_ + "/zopt-h264_v111.fw: the file is empty");
    EXPECT_EQ(ReadFile(program_.Join("zopt-h264_v111.fw")), Image('P', 100));
    EXPECT_FALSE(std::filesystem::exists(program_.Join("zopt-h264_v111.fw.tmp")));
}

// Damages the copy between its write and its read-back, 2 MiB in: the compare opens the copy.
std::string firmwareToDamage;
void DamageFirmwareCopy(platform::IoOp op, const std::string& path) {
    if (op != platform::IoOp::kOpen || path != firmwareToDamage) return;
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(f, nullptr) << path;
    std::fseek(f, 2L << 20, SEEK_SET);
    std::fputc('X', f);
    std::fclose(f);
}

TEST_F(FirmwareCopyTest, ACopyThatDiffersPastItsFirstMebibyteIsRefused) {
    WriteFile(program_.Join("zopt-h264_v120.fw"), Image('N', 3000000));
    WriteFile(card_ + "/zopt-h264_v110.fw", Image('O', 1000));
    firmwareToDamage = card_ + "/zopt-h264_v120.fw" + kFirmwareTempSuffix;
    platform::SetIoObserver(DamageFirmwareCopy);
    std::string error;
    const bool replaced = ReplaceCardFirmware(program_.Path(), card_, "zopt-h264_v120.fw", &error);
    platform::SetIoObserver(nullptr);
    EXPECT_FALSE(replaced);
    EXPECT_NE(error.find("differs"), std::string::npos) << error;
    EXPECT_EQ(test::NamesIn(card_), std::set<std::string>{"zopt-h264_v110.fw"});
    EXPECT_EQ(ReadFile(card_ + "/zopt-h264_v110.fw"), Image('O', 1000));
}

// Cuts the copy short between its write and its read-back, as a card that lost the end of a
// write would: the compare opens the copy.
std::string firmwareToCut;
uint64_t firmwareCutAt = 0;
void CutFirmwareCopy(platform::IoOp op, const std::string& path) {
    if (op != platform::IoOp::kOpen || path != firmwareToCut) return;
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(firmwareCutAt)), 0) << path;
}

// Firmware images end in zero padding, and a copy that lost its tail reads as zeros past its end
// to a compare that looks only at the bytes: the lengths must match too.
TEST_F(FirmwareCopyTest, ACopyShorterThanItsSourceIsRefusedThoughItsTailIsZeros) {
    struct Case {
        const char* where;
        size_t kept;  // bytes of the image left in the copy, all of them 'N'
        size_t zeros;
    };
    const Case cases[] = {
        {"within the first read", 300000, 4096},
        {"at the end of a whole read", size_t{1} << 20, 4096},
        {"within a later read", (size_t{1} << 20) + 1000, 70000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        WriteFile(program_.Join("zopt-h264_v120.fw"),
                  Image('N', c.kept) + std::string(c.zeros, '\0'));
        WriteFile(card_ + "/zopt-h264_v110.fw", Image('O', 1000));
        firmwareToCut = card_ + "/zopt-h264_v120.fw" + kFirmwareTempSuffix;
        firmwareCutAt = c.kept;
        platform::SetIoObserver(CutFirmwareCopy);
        std::string error;
        const bool replaced =
            ReplaceCardFirmware(program_.Path(), card_, "zopt-h264_v120.fw", &error);
        platform::SetIoObserver(nullptr);
        EXPECT_FALSE(replaced);
        EXPECT_NE(error.find("differs"), std::string::npos) << error;
        EXPECT_EQ(test::NamesIn(card_), std::set<std::string>{"zopt-h264_v110.fw"});
        EXPECT_EQ(ReadFile(card_ + "/zopt-h264_v110.fw"), Image('O', 1000));
    }
}

struct FirmwareStep {
    platform::IoOp op;
    std::string path;
};
std::vector<FirmwareStep> firmwareSteps;
void NoteFirmwareStep(platform::IoOp op, const std::string& path) {
    firmwareSteps.push_back({op, path});
}

// The order in which a replacement touches the card: the copy is on the card (flushed) before it
// is read back, for the compare must see what the card holds, not what the system still keeps in
// memory; only a copy that compared equal takes the firmware's name, and the old firmware goes
// only once that name is flushed into the folder.
TEST_F(FirmwareCopyTest, TheCopyIsFlushedBeforeItIsComparedAndNamedBeforeTheOldOneGoes) {
    WriteFile(program_.Join("zopt-h264_v120.fw"), Image('N', 300000));
    WriteFile(card_ + "/zopt-h264_v110.fw", Image('O', 1000));
    const std::string target = card_ + "/zopt-h264_v120.fw";
    const std::string temp = target + kFirmwareTempSuffix;
    const std::string old = card_ + "/zopt-h264_v110.fw";
    firmwareSteps.clear();
    platform::SetIoObserver(NoteFirmwareStep);
    std::string error;
    const bool replaced = ReplaceCardFirmware(program_.Path(), card_, "zopt-h264_v120.fw", &error);
    platform::SetIoObserver(nullptr);
    ASSERT_TRUE(replaced) << error;

    // The first step from |from| on with |op| on a path that starts with |path|; npos when none.
    const auto step = [](platform::IoOp op, const std::string& path, size_t from = 0) {
        for (size_t i = from; i < firmwareSteps.size(); ++i)
            if (firmwareSteps[i].op == op && firmwareSteps[i].path.rfind(path, 0) == 0) return i;
        return std::string::npos;
    };
    const size_t written = step(platform::IoOp::kCopy, temp);
    const size_t flushed = step(platform::IoOp::kFlush, temp);
    const size_t readBack = step(platform::IoOp::kOpen, temp);
    const size_t named = step(platform::IoOp::kRename, target);
    const size_t nameFlushed = step(platform::IoOp::kFlushFolder, card_, named);
    const size_t oldRemoved = step(platform::IoOp::kDelete, old);
    ASSERT_NE(written, std::string::npos);
    EXPECT_LT(written, flushed);
    EXPECT_LT(flushed, readBack) << "the copy was compared before it was flushed";
    EXPECT_LT(readBack, named);
    EXPECT_LT(named, nameFlushed);
    EXPECT_LT(nameFlushed, oldRemoved);
    EXPECT_NE(oldRemoved, std::string::npos);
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
