// The conversion works in the card folder and the output folder it opened at its start: another
// card or another drive mounted at the same path meanwhile gets nothing written, marked or
// removed, and the end of the conversion says that the folder is gone. Its parts count only once
// they and their names are on the device, and a record is marked only after that.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/held_folder.h"
#include "platform/io_fault.h"
#include "recordings/card_format.h"
#include "recordings/card_scan.h"
#include "recordings/convert_records.h"
#include "recordings/output_names.h"
#include "recordings/record_table.h"
#include "support/card_fixture.h"
#include "support/fake_device_tree.h"
#include "support/fault_table.h"
#include "support/temp_dir.h"

namespace zopt {
namespace {

using test::CardBuilder;
using test::RecordSpec;

// A record of three blocks with GPS data: one part, with its track.
CardBuilder HeldTestCard(uint8_t day = 5, uint8_t seconds = 2) {
    RecordSpec spec;
    spec.id = 4;
    spec.firstSeq = 10;
    spec.blocks = 3;
    spec.gps = true;
    spec.base.day = day;
    spec.base.seconds = seconds;
    return CardBuilder(8).AddRecord(spec);
}

// What the observer of a test does at the operation it waits for.
struct HeldSwap {
    platform::IoOp op = platform::IoOp::kNone;
    std::string pathEnd;  // the operation's path ends with this
    std::function<void()> act;
    bool done = false;
};
HeldSwap* g_heldSwap = nullptr;

void HeldSwapObserver(platform::IoOp op, const std::string& path) {
    HeldSwap& s = *g_heldSwap;
    if (s.done || op != s.op || !path.ends_with(s.pathEnd)) return;
    s.done = true;
    s.act();
}

std::vector<std::pair<platform::IoOp, std::string>>* g_heldOperations = nullptr;
void HeldNoteOperation(platform::IoOp op, const std::string& path) {
    g_heldOperations->emplace_back(op, path);
}

class ConvertFoldersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetRecordTable();
        platform::ResetIoFault();
        std::filesystem::create_directory(card_);
        std::filesystem::create_directory(out_);
        options_.outFolder = out_ + "/";
        options_.fileMask = "%D_%T";
    }
    void TearDown() override {
        platform::SetIoObserver(nullptr);
        platform::ResetIoFault();
        g_heldSwap = nullptr;
        g_heldOperations = nullptr;
    }

    void WriteAndScan(const CardBuilder& card) {
        ASSERT_TRUE(card.Write(card_));
        JobControl scan;
        ASSERT_EQ(ScanRecords(card_, scan), ScanResult::kComplete);
        ASSERT_EQ(GetRecordCount(), 1u);
        SetRecordSelected(0, true);
    }
    // Converts with |swap| done at its operation.
    bool ConvertWith(HeldSwap* swap, ConvertOutcome* outcome) {
        g_heldSwap = swap;
        if (swap != nullptr) platform::SetIoObserver(&HeldSwapObserver);
        JobControl job;
        const bool ok = ConvertRecords(card_ + "/", options_, job, outcome);
        platform::SetIoObserver(nullptr);
        platform::ResetIoFault();
        return ok;
    }
    std::string PartName(const char* extension) const {
        return MakeOutputStem(std::string(), options_.fileMask, GetRecordTable()[0], 0) + "." +
               extension;
    }
    static bool Exists(const std::string& path) {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0;
    }

    test::TempDir root_;
    const std::string card_ = root_.Join("card");
    const std::string out_ = root_.Join("out");
    ConvertOptions options_;
};

// A drive taken out under the conversion and another of the same label mounted at the same
// folder, holding a complete file of the part's name from an earlier conversion: the part that
// fails on the first drive is removed there, through the folder the conversion opened, or told
// as not removed when that drive refuses; the second drive's file stays byte for byte, nothing is
// marked, and the end says that the output folder is gone.
TEST_F(ConvertFoldersTest, AnOutputFolderSwappedUnderTheConversionKeepsTheOtherDrivesFile) {
    struct Case {
        const char* name;
        platform::IoFaultMode mode;  // how the first drive fails from the part's flush on
    };
    const Case cases[] = {
        {"the part's flush fails", platform::IoFaultMode::kFail},
        {"the first drive refuses everything", platform::IoFaultMode::kFailOnward},
    };
    const std::string earlier = "an earlier conversion's only copy of a recording";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(out_);
        std::filesystem::remove_all(out_ + ".gone");
        std::filesystem::create_directory(out_);
        WriteAndScan(HeldTestCard());
        const std::string part = PartName("mp4");
        HeldSwap swap{platform::IoOp::kFlush, ".mp4", [&] {
                          std::filesystem::rename(out_, out_ + ".gone");
                          std::filesystem::create_directory(out_);
                          test::WriteFile(out_ + "/" + part, earlier);
                          platform::SetIoFault(1, c.mode, EIO);
                      }};
        ConvertOutcome outcome;
        EXPECT_FALSE(ConvertWith(&swap, &outcome));
        ASSERT_TRUE(swap.done);

        EXPECT_EQ(test::ReadFile(out_ + "/" + part), earlier);
        EXPECT_EQ(test::NamesIn(out_).size(), 1u);
        EXPECT_EQ(outcome.outputGone.code, platform::kErrorFolderGone);
        EXPECT_EQ(outcome.outputGone.path, options_.outFolder);
        EXPECT_EQ(outcome.removedPart, options_.outFolder + part);
        if (c.mode == platform::IoFaultMode::kFail) {
            EXPECT_FALSE(outcome.removal.Failed()) << outcome.removal.Message();
            EXPECT_FALSE(Exists(out_ + ".gone/" + part));
        } else {
            EXPECT_TRUE(outcome.removal.Failed());
            EXPECT_TRUE(Exists(out_ + ".gone/" + part));
        }
        EXPECT_FALSE(IsRecordConverted(0));
        const std::string header = test::ReadFile(DataFileName(card_, 0)).substr(0, 64);
        EXPECT_EQ(static_cast<uint8_t>(header[kHeaderFlagsOffset]) & kFlagConverted, 0);
    }
}

// A card taken out under the conversion and another of the same recorder put in at the same
// folder, whose record has the same ID, sequence numbers, date and time: the conversion ends as
// failed as the card went away, the part it was writing is removed, and neither card is marked.
TEST_F(ConvertFoldersTest, ACardExchangedUnderTheConversionIsNeitherReadOnNorMarked) {
    const std::string other = root_.Join("other");
    std::filesystem::create_directory(other);
    ASSERT_TRUE(HeldTestCard().Write(other));
    WriteAndScan(HeldTestCard());
    const std::string cardBytes = test::ReadFile(DataFileName(card_, 0));
    const std::string part = PartName("mp4");
    HeldSwap swap{platform::IoOp::kRead, DataFileName(std::string(), 0), [&] {
                      std::filesystem::rename(card_, card_ + ".gone");
                      std::filesystem::rename(other, card_);
                  }};
    ConvertOutcome outcome;
    EXPECT_FALSE(ConvertWith(&swap, &outcome));
    ASSERT_TRUE(swap.done);

    EXPECT_EQ(outcome.failure.code, platform::kErrorFolderGone) << outcome.failure.Message();
    EXPECT_EQ(outcome.failure.path, card_ + "/");
    EXPECT_EQ(outcome.removedPart, options_.outFolder + part);
    EXPECT_FALSE(Exists(out_ + "/" + part));
    EXPECT_TRUE(outcome.partialPart.empty()) << outcome.partialPart;
    EXPECT_FALSE(IsRecordConverted(0));
    EXPECT_EQ(test::ReadFile(DataFileName(card_ + ".gone", 0)), cardBytes) << "the first card";
    EXPECT_EQ(test::ReadFile(DataFileName(card_, 0)), cardBytes) << "the card put in its place";
}

// Another card of the same recorder in the card's folder since the scan, whose record has the
// same ID and sequence numbers but another start: nothing of it passes for the scanned record.
TEST_F(ConvertFoldersTest, AnotherRecordingWithTheScannedNumbersIsNotConverted) {
    struct Case {
        const char* name;
        uint8_t day, seconds;
    };
    const Case cases[] = {{"another day", 6, 2}, {"another time", 5, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRecordTable();
        std::filesystem::remove_all(card_);
        std::filesystem::create_directory(card_);
        WriteAndScan(HeldTestCard());
        std::filesystem::remove(DataFileName(card_, 0));
        ASSERT_TRUE(HeldTestCard(c.day, c.seconds).Write(card_));
        const std::string cardBytes = test::ReadFile(DataFileName(card_, 0));
        ConvertOutcome outcome;
        EXPECT_FALSE(ConvertWith(nullptr, &outcome));
        EXPECT_EQ(outcome.failure.code, platform::kErrorCardChanged) << outcome.failure.Message();
        EXPECT_FALSE(IsRecordConverted(0));
        EXPECT_EQ(test::ReadFile(DataFileName(card_, 0)), cardBytes);
    }
}

// A card held by another job (another program's deletion rewriting its blocks) is not converted
// meanwhile: nothing is written, and the record stays selected for a later conversion.
TEST_F(ConvertFoldersTest, ACardHeldByAnotherJobIsNotConverted) {
    WriteAndScan(HeldTestCard());
    platform::HeldFolder other;
    ASSERT_EQ(other.Take(card_), platform::HeldFolder::Result::kHeld);
    ConvertOutcome outcome;
    EXPECT_FALSE(ConvertWith(nullptr, &outcome));
    EXPECT_EQ(outcome.failure.code, EBUSY) << outcome.failure.Message();
    EXPECT_TRUE(test::NamesIn(out_).empty());
    EXPECT_EQ(GetRecordTable()[0].State, kRecordSelected);
}

// The mark goes only into the header of the record the scan found: a header whose sequence
// number, date, time or ID is another's is left byte for byte.
TEST_F(ConvertFoldersTest, TheMarkGoesOnlyIntoTheScannedRecordsHeader) {
    struct Case {
        const char* name;
        uint32_t at;  // the header byte changed
    };
    const Case cases[] = {
        {"sequence number", 0x2C}, {"day", 0x0C},   {"year", 0x0E},
        {"seconds", 0x08},         {"hours", 0x0A}, {"record ID", 0x28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRecordTable();
        WriteAndScan(HeldTestCard());
        RecordInfo record = GetRecordTable()[0];
        const std::string file = DataFileName(card_, 0);
        std::string bytes = test::ReadFile(file);
        auto* header = reinterpret_cast<uint8_t*>(bytes.data() + record.FirstPos.Offset);
        header[c.at] += 1;
        StoreLe32(header + kHeaderCheckWordOffset, BlockCheckWord(header));
        ASSERT_TRUE(IsBlockHeaderValid(header));
        test::WriteFile(file, bytes);

        platform::HeldFolder card;
        ASSERT_EQ(card.Take(card_), platform::HeldFolder::Result::kHeld);
        platform::IoError error;
        EXPECT_FALSE(
            MarkRecordConverted(card, record, TheRecordTable().Identities[0].First, &error));
        EXPECT_FALSE(error.Failed()) << error.Message();
        EXPECT_EQ(record.Flags & kFlagConverted, 0);
        EXPECT_TRUE(test::ReadFile(file) == bytes) << "the header was rewritten";
    }
    // The header as the scan found it takes the mark.
    ResetRecordTable();
    WriteAndScan(HeldTestCard());
    RecordInfo record = GetRecordTable()[0];
    platform::HeldFolder card;
    ASSERT_EQ(card.Take(card_), platform::HeldFolder::Result::kHeld);
    EXPECT_TRUE(MarkRecordConverted(card, record, TheRecordTable().Identities[0].First));
    EXPECT_NE(record.Flags & kFlagConverted, 0);
}

// A part removes only the file it made, through its folder and only while the name is still that
// file: a file put in its place meanwhile stays, and the removal is told as refused. The part
// gives its name up when another program makes a track of its name just as it takes it, and it
// goes when its flush fails.
TEST_F(ConvertFoldersTest, APartRemovesOnlyTheFileItMade) {
    struct Case {
        const char* name;
        platform::IoOp op;      // the file put in the part's place just before this operation
        const char* extension;  // on the file of this extension
        bool trackTaken;        // a track of the part's name made then, or the operation failed
        bool replaced;          // another file put under the part's name, or none
        int code;               // why the part was not removed
    };
    const Case cases[] = {
        {"the name given up", platform::IoOp::kCreate, "gpx", true, true,
         platform::kErrorFolderChanged},
        {"the flush failed", platform::IoOp::kFlush, "mp4", false, true,
         platform::kErrorFolderChanged},
        // What is already gone was not removed by the conversion, and is not told as removed.
        {"the part gone before its removal", platform::IoOp::kFlush, "mp4", false, false, ENOENT},
    };
    const std::string other = "a file put in the part's place";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRecordTable();
        std::filesystem::remove_all(out_);
        std::filesystem::create_directory(out_);
        WriteAndScan(HeldTestCard());
        const std::string mp4 = out_ + "/" + PartName("mp4");
        const std::string gpx = out_ + "/" + PartName("gpx");
        const std::string kept = root_.Join(std::string("kept-") + c.extension);
        HeldSwap swap{c.op, PartName(c.extension), [&] {
                          if (c.trackTaken) test::WriteFile(gpx, "another program's track");
                          // Kept elsewhere, so that the new file cannot take over its inode.
                          std::filesystem::rename(mp4, kept);
                          if (c.replaced) test::WriteFile(mp4, other);
                          if (!c.trackTaken)
                              platform::SetIoFault(1, platform::IoFaultMode::kFail, EIO);
                      }};
        ConvertOutcome outcome;
        EXPECT_FALSE(ConvertWith(&swap, &outcome));
        ASSERT_TRUE(swap.done);
        const platform::IoError& refused = c.trackTaken ? outcome.failure : outcome.removal;
        EXPECT_EQ(refused.code, c.code) << refused.Message();
        if (c.replaced) {
            EXPECT_EQ(test::ReadFile(mp4), other);
        } else {
            EXPECT_FALSE(Exists(mp4));
        }
        if (c.trackTaken) {
            EXPECT_EQ(test::ReadFile(gpx), "another program's track");
        }
        EXPECT_FALSE(IsRecordConverted(0));
        std::filesystem::remove(kept);
    }
}

// Another card put into the card's reader slot once the part is written: the same mount point,
// device number and root folder as the card's, only its UUID tells it apart. What was read may be
// the other card's: the part does not count, and no card is marked.
TEST_F(ConvertFoldersTest, ACardExchangedInItsSlotIsNeitherCountedNorMarked) {
    const test::FakeDeviceTree tree;
    const uint64_t device = test::DeviceOf(card_);
    tree.GiveUuid(device, "1A2B-3C4D");
    WriteAndScan(HeldTestCard());
    HeldSwap swap{platform::IoOp::kFlushFolder, "/out/", [&] {
                      tree.Clear();
                      tree.GiveUuid(device, "5E6F-7A8B");
                  }};
    ConvertOutcome outcome;
    EXPECT_FALSE(ConvertWith(&swap, &outcome));
    ASSERT_TRUE(swap.done);
    EXPECT_EQ(outcome.failure.code, platform::kErrorFolderGone) << outcome.failure.Message();
    EXPECT_FALSE(Exists(out_ + "/" + PartName("mp4")));
    EXPECT_FALSE(IsRecordConverted(0));
    const std::string header = test::ReadFile(DataFileName(card_, 0)).substr(0, 64);
    EXPECT_EQ(static_cast<uint8_t>(header[kHeaderFlagsOffset]) & kFlagConverted, 0);
}

// The card exchanged in its slot between the marks of two records converted whole: the second is
// not marked on the card there now, and the conversion does not end as done.
TEST_F(ConvertFoldersTest, ACardExchangedBetweenTwoMarksTakesNoMore) {
    const test::FakeDeviceTree tree;
    const uint64_t device = test::DeviceOf(card_);
    tree.GiveUuid(device, "1A2B-3C4D");
    RecordSpec second;
    second.id = 5;
    second.firstSeq = 20;
    second.blocks = 2;
    second.base.seconds = 40;
    ASSERT_TRUE(HeldTestCard().AddRecord(second).Write(card_));
    JobControl scan;
    ASSERT_EQ(ScanRecords(card_, scan), ScanResult::kComplete);
    ASSERT_EQ(GetRecordCount(), 2u);
    SetRecordSelected(0, true);
    SetRecordSelected(1, true);
    const BlockPos secondFirst = GetRecordTable()[1].FirstPos;
    // The first mark is written to the card that was there when it was checked.
    HeldSwap swap{platform::IoOp::kWrite, DataFileName(std::string(), 0), [&] {
                      tree.Clear();
                      tree.GiveUuid(device, "5E6F-7A8B");
                  }};
    ConvertOutcome outcome;
    EXPECT_FALSE(ConvertWith(&swap, &outcome));
    ASSERT_TRUE(swap.done);
    EXPECT_EQ(outcome.failure.code, platform::kErrorFolderGone) << outcome.failure.Message();
    EXPECT_FALSE(IsRecordConverted(1));
    const std::string header =
        test::ReadFile(DataFileName(card_, secondFirst.File)).substr(secondFirst.Offset, 64);
    EXPECT_EQ(static_cast<uint8_t>(header[kHeaderFlagsOffset]) & kFlagConverted, 0);
}

// The output folder moved away once the part is written whole, and a new empty one made under its
// name: the part is not where the user looks for it, so its record is not marked converted.
TEST_F(ConvertFoldersTest, ARecordWhosePartsMovedAwayIsNotMarked) {
    WriteAndScan(HeldTestCard());
    const std::string moved = out_ + ".moved";
    HeldSwap swap{platform::IoOp::kFlushFolder, "/out/", [&] {
                      std::filesystem::rename(out_, moved);
                      std::filesystem::create_directory(out_);
                  }};
    ConvertOutcome outcome;
    EXPECT_FALSE(ConvertWith(&swap, &outcome));
    ASSERT_TRUE(swap.done);
    EXPECT_EQ(outcome.outputGone.code, platform::kErrorFolderGone);
    EXPECT_TRUE(Exists(moved + "/" + PartName("mp4")));
    EXPECT_FALSE(IsRecordConverted(0));
    const std::string header = test::ReadFile(DataFileName(card_, 0)).substr(0, 64);
    EXPECT_EQ(static_cast<uint8_t>(header[kHeaderFlagsOffset]) & kFlagConverted, 0);
}

// Each part's MP4 file is flushed, then its GPX track, then the output folder, before the part
// counts and before its record is marked. A flush that fails fails the MP4 part like a failed
// write (it is removed), and the track like a failed write of the track (it is removed, and the
// conversion goes on without it).
TEST_F(ConvertFoldersTest, APartCountsOnlyOnceItsFilesAndTheirNamesAreFlushed) {
    WriteAndScan(HeldTestCard());
    const std::string mp4 = options_.outFolder + PartName("mp4");
    const std::string gpx = options_.outFolder + PartName("gpx");
    const std::string data = DataFileName(card_ + "/", 0);
    std::vector<std::pair<platform::IoOp, std::string>> operations;
    g_heldOperations = &operations;
    platform::SetIoObserver(&HeldNoteOperation);
    JobControl job;
    ASSERT_TRUE(ConvertRecords(card_ + "/", options_, job));
    platform::SetIoObserver(nullptr);
    ASSERT_TRUE(IsRecordConverted(0));

    // The first place of each step; the steps in the order they must come.
    const std::pair<platform::IoOp, std::string> steps[] = {
        {platform::IoOp::kFlush, mp4},
        {platform::IoOp::kClose, mp4},
        {platform::IoOp::kFlush, gpx},
        {platform::IoOp::kClose, gpx},
        {platform::IoOp::kFlushFolder, out_ + "/"},
        {platform::IoOp::kWrite, data},
    };
    size_t previous = 0;
    std::vector<size_t> places;
    for (const auto& step : steps) {
        const auto at = std::find(operations.begin(), operations.end(), step);
        ASSERT_NE(at, operations.end())
            << step.second << " (" << static_cast<int>(step.first) << ") never came";
        const auto place = static_cast<size_t>(at - operations.begin()) + 1;
        EXPECT_GT(place, previous) << step.second << " (" << static_cast<int>(step.first) << ")";
        previous = place;
        places.push_back(place);
    }

    struct Case {
        const char* name;
        size_t fails;  // the operation made to fail
        bool ok;
        bool partKept, trackKept;
    };
    const Case cases[] = {
        {"the MP4 file's flush", places[0], false, false, true},
        {"the GPX file's flush", places[2], true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRecordTable();
        std::filesystem::remove_all(out_);
        std::filesystem::create_directory(out_);
        WriteAndScan(HeldTestCard());
        platform::SetIoFault(c.fails, platform::IoFaultMode::kFail, EIO);
        ConvertOutcome outcome;
        EXPECT_EQ(ConvertRecords(card_ + "/", options_, job, &outcome), c.ok);
        platform::ResetIoFault();
        EXPECT_EQ(outcome.failure.op, platform::IoOp::kFlush) << outcome.failure.Message();
        EXPECT_EQ(Exists(mp4), c.partKept);
        EXPECT_EQ(Exists(gpx), c.trackKept);
        EXPECT_EQ(outcome.removedPart.empty(), c.partKept) << outcome.removedPart;
        EXPECT_EQ(outcome.removedTracks.empty(), c.trackKept);
        // A record whose part did not reach the device is not marked.
        EXPECT_EQ(IsRecordConverted(0), c.partKept);
    }
}

}  // namespace
}  // namespace zopt
