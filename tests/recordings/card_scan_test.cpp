#include "recordings/card_scan.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/io_fault.h"
#include "recordings/card_format.h"
#include "recordings/record_table.h"
#include "support/card_fixture.h"
#include "support/temp_dir.h"

namespace zopt {
namespace {

using test::CardBuilder;
using test::RecordSpec;

constexpr int32_t kScale = 10000;

class CardScanTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetRecordTable(); }

    ScanResult Scan() {
        job_.SetProgress(12345, 12345);
        return ScanRecords(dir_.Path(), job_);
    }
    void Write(const CardBuilder& card, bool sparse = false) {
        ASSERT_TRUE(card.Write(dir_.Path(), sparse));
    }
    const RecordInfo& Rec(uint32_t i) { return GetRecordTable()[i]; }

    uint32_t Progress() const { return job_.Scaled(kScale); }

    test::TempDir dir_;
    JobControl job_;
};

RecordSpec Record(uint32_t id, uint32_t firstSeq, uint32_t blocks, bool payload = true) {
    RecordSpec r;
    r.placeholders = payload;
    r.id = id;
    r.firstSeq = firstSeq;
    r.blocks = blocks;
    return r;
}

TEST_F(CardScanTest, OneRecordOfThreeBlocks) {
    RecordSpec r = Record(5, 10, 3);
    r.durationMs = 1234;
    r.mode = 1;
    r.content = 1;
    r.base.reserved = 0x77;
    Write(CardBuilder(8).AddRecord(r));
    EXPECT_EQ(Scan(), ScanResult::kComplete);
    ASSERT_EQ(GetRecordCount(), 1u);
    EXPECT_EQ(GetDataFileCount(), 1u);
    const RecordInfo& rec = Rec(0);
    EXPECT_EQ(rec.Id, 5u);
    EXPECT_EQ(rec.BlockCount, 3u);
    EXPECT_EQ(rec.LowestSeq, 10u);
    EXPECT_EQ(rec.HighestSeq, 12u);
    EXPECT_EQ(rec.FirstPos, (BlockPos{0, 0}));
    EXPECT_EQ(rec.StartPos, (BlockPos{0, 0}));
    EXPECT_EQ(rec.MarkPos, (BlockPos{0, 0}));
    EXPECT_EQ(rec.LengthMs, 3u * 1234);
    EXPECT_EQ(rec.Width, 1280);
    EXPECT_EQ(rec.Height, 720);
    EXPECT_EQ(rec.VideoBitrate, 4000000u);
    EXPECT_EQ(rec.AudioBitrate, 64000u);
    EXPECT_EQ(rec.FramePeriod, 3600u);
    EXPECT_EQ(rec.Reserved, 0x77);
    EXPECT_EQ(rec.Flags, 1);
    EXPECT_EQ(rec.Content, 1);
    EXPECT_EQ(rec.Date.Day, 5);
    EXPECT_EQ(rec.Date.Month, 3);
    EXPECT_EQ(rec.Date.Year, 9);
    EXPECT_EQ(rec.Time.Hours, 14);
    EXPECT_EQ(rec.Time.Minutes, 7);
    EXPECT_EQ(rec.Time.Seconds, 2);
    EXPECT_FALSE(rec.Wrapped);
    EXPECT_EQ(Progress(), static_cast<uint32_t>(kScale));
}

TEST_F(CardScanTest, RecordsSplitByIdAcrossFilesAndStrayBlocks) {
    test::CardBlock unused;
    unused.fields.id = 0;
    test::CardBlock damaged;
    damaged.kind = test::BlockKind::kBadCheckWord;
    damaged.fields.id = 5;
    damaged.durationMs = 99999;
    test::CardBlock noMagic;
    noMagic.kind = test::BlockKind::kNoMagic;
    noMagic.fields.id = 6;
    // 5 5 0 | bad 5 nomagic | 6 6 5: the ID-0 and damaged blocks do not end record 5; the last
    // block of ID 5 after record 6 opens a third record that is merged into the first.
    CardBuilder card(3);
    card.AddRecord(Record(5, 0, 2)).AddBlock(unused).AddBlock(damaged).AddRecord(Record(5, 2, 1));
    card.AddBlock(noMagic).AddRecord(Record(6, 0, 2)).AddRecord(Record(5, 3, 1));
    Write(card);
    EXPECT_EQ(Scan(), ScanResult::kComplete);
    EXPECT_EQ(GetDataFileCount(), 3u);
    ASSERT_EQ(GetRecordCount(), 2u);
    EXPECT_EQ(Rec(0).Id, 5u);
    EXPECT_EQ(Rec(0).BlockCount, 4u);
    EXPECT_EQ(Rec(0).LengthMs, 4000u);
    EXPECT_TRUE(Rec(0).Wrapped);
    EXPECT_EQ(Rec(0).FirstPos, (BlockPos{2, 2ull * kBlockSize}));
    EXPECT_EQ(Rec(0).HighestSeq, 3u);
    EXPECT_EQ(Rec(1).Id, 6u);
    EXPECT_EQ(Rec(1).FirstPos, (BlockPos{2, 0}));
    EXPECT_EQ(Rec(1).BlockCount, 2u);
    EXPECT_FALSE(Rec(1).Wrapped);
}

TEST_F(CardScanTest, Loop2RecordWrappedFromTheLastFileToFileZero) {
    // Sequence 100..149 at the start of file 000, 50..99 at the end of the last file.
    RecordSpec loop = Record(9, 50, 100);
    loop.mode = 2;
    loop.base.day = 1;  // the date of the block at the start
    CardBuilder card(40);
    card.AddWrappedRecord(loop, 50);
    RecordSpec other = Record(3, 0, 20);
    other.base.day = 2;
    card.AddRecord(other);
    Write(card, /*sparse=*/true);
    EXPECT_EQ(Scan(), ScanResult::kComplete);
    ASSERT_EQ(GetRecordCount(), 2u);
    const RecordInfo& rec = Rec(0);
    EXPECT_TRUE(rec.Wrapped);
    EXPECT_EQ(rec.BlockCount, 100u);
    EXPECT_EQ(rec.LowestSeq, 50u);
    EXPECT_EQ(rec.HighestSeq, 149u);
    // 50 + 20 blocks before the end part: it starts at block 70, file 001 offset 30 blocks.
    const BlockPos endPart{1, 30ull * kBlockSize};
    EXPECT_EQ(rec.FirstPos, endPart);
    EXPECT_EQ(rec.StartPos, endPart);
    EXPECT_EQ(rec.MarkPos, endPart);
    EXPECT_EQ(rec.LengthMs, 100000u);
    EXPECT_EQ(Rec(1).Id, 3u);
}

TEST_F(CardScanTest, UnsignedSequenceComparison) {
    RecordSpec r = Record(4, 5, 2);
    r.seqJumps[1] = 0x80000000u - 6;  // second block 0x80000000
    Write(CardBuilder(4).AddRecord(r));
    Scan();
    ASSERT_EQ(GetRecordCount(), 1u);
    EXPECT_EQ(Rec(0).LowestSeq, 5u);
    EXPECT_EQ(Rec(0).HighestSeq, 0x80000000u);
    // Blocks met with falling numbers move the start and its date and time.
    RecordSpec down = Record(4, 10, 1);
    down.base.hours = 1;
    RecordSpec lower = Record(4, 7, 1);
    lower.base.hours = 2;
    Write(CardBuilder(4).AddRecord(down).AddRecord(lower));
    Scan();
    ASSERT_EQ(GetRecordCount(), 1u);
    EXPECT_EQ(Rec(0).StartPos, (BlockPos{0, kBlockSize}));
    EXPECT_EQ(Rec(0).Time.Hours, 2);
    EXPECT_EQ(Rec(0).FirstPos, (BlockPos{0, 0}));
}

TEST_F(CardScanTest, MarkerChangeReplacesFlags) {
    // Marker 0, 0, 1, 1; GPS and bit 5 on the first block only, bit 7 on the last only.
    RecordSpec r = Record(8, 0, 4);
    r.markerTogglesAt = {2};
    CardBuilder card(8);
    std::vector<test::CardBlock> blocks = CardBuilder::RecordBlocks(r);
    blocks[0].fields.flags |= 0x30;
    blocks[3].fields.flags |= 0x80;
    for (const auto& b : blocks) card.AddBlock(b);
    Write(card);
    Scan();
    ASSERT_EQ(GetRecordCount(), 1u);
    EXPECT_EQ(Rec(0).MarkPos, (BlockPos{0, 2ull * kBlockSize}));
    EXPECT_EQ(Rec(0).Flags, 0x08 | 0x80);
    EXPECT_FALSE(IsRecordConverted(1));
    EXPECT_TRUE(IsRecordConverted(0));
}

TEST_F(CardScanTest, MergeTakesMarkOfEndPartOnlyWhenItsMarkerIsClear) {
    for (bool endMarker : {false, true}) {
        ResetRecordTable();
        RecordSpec head = Record(2, 10, 2);
        head.markerStart = true;
        RecordSpec tail = Record(2, 0, 3);
        tail.markerStart = endMarker;
        tail.markerTogglesAt = {1};
        tail.gps = true;
        Write(CardBuilder(8).AddRecord(head).AddRecord(Record(7, 0, 1)).AddRecord(tail));
        Scan();
        ASSERT_EQ(GetRecordCount(), 2u);
        const BlockPos tailMark{0, 4ull * kBlockSize};
        // The end part's marker flips at its second block; it ends clear when it started set.
        if (endMarker) {
            EXPECT_EQ(Rec(0).MarkPos, tailMark);
        } else {
            EXPECT_EQ(Rec(0).MarkPos, (BlockPos{0, 0}));
        }
        EXPECT_EQ(Rec(0).Flags & kFlagGps, kFlagGps);
        EXPECT_EQ(Rec(0).StartPos, (BlockPos{0, 3ull * kBlockSize}));
    }
}

TEST_F(CardScanTest, SetEndsAtTheFirstMissingFile) {
    CardBuilder card(1);
    card.AddRecord(Record(1, 0, 1)).AddRecord(Record(2, 0, 1)).AddRecord(Record(3, 0, 1));
    card.SkipFileIndex(2);  // files 000, 001, 003
    Write(card);
    Scan();
    EXPECT_EQ(GetDataFileCount(), 2u);
    EXPECT_EQ(GetRecordCount(), 2u);
}

TEST_F(CardScanTest, PartialBlockAtTheEndOfAFileIsNoBlock) {
    for (uint32_t tail : {1u, 64u, 100u, kBlockSize - 4, kBlockSize - 1}) {
        ResetRecordTable();
        CardBuilder card(2);
        card.AddRecord(Record(1, 0, 2)).AddRecord(Record(2, 0, 1)).PartialTail(0, tail);
        Write(card);
        // The rest starts with a copy of a valid header so that only its length keeps it out.
        if (tail >= 64) {
            test::Bytes header = test::EncodeBlockHeader(test::BlockFields{.id = 1, .seq = 9},
                                                         test::BlockKind::kValid);
            int fd = ::open(test::CardFileName(dir_.Path(), 0).c_str(), O_WRONLY);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::pwrite(fd, header.data(), 64, 2 * kBlockSize), 64);
            ::close(fd);
        }
        Scan();
        ASSERT_EQ(GetRecordCount(), 2u) << tail;
        EXPECT_EQ(Rec(0).BlockCount, 2u) << tail;
        EXPECT_EQ(Rec(0).HighestSeq, 1u) << tail;
        // Progress counts whole blocks against the files' sizes, rests included.
        EXPECT_EQ(Progress(), 3ull * kBlockSize * kScale / (3ull * kBlockSize + tail)) << tail;
    }
}

TEST_F(CardScanTest, EmptyOrMissingCard) {
    EXPECT_EQ(Scan(), ScanResult::kComplete);
    EXPECT_EQ(GetRecordCount(), 0u);
    EXPECT_EQ(GetDataFileCount(), 0u);
    test::WriteFile(test::CardFileName(dir_.Path(), 0), "");
    Scan();
    EXPECT_EQ(GetRecordCount(), 0u);
    EXPECT_EQ(GetDataFileCount(), 1u);
    EXPECT_EQ(Progress(), 0u);
}

TEST_F(CardScanTest, FolderInPlaceOfADataFileEndsTheSet) {
    Write(CardBuilder(1).AddRecord(Record(1, 0, 1)));
    ASSERT_EQ(::mkdir(test::CardFileName(dir_.Path(), 1).c_str(), 0755), 0);
    EXPECT_EQ(Scan(), ScanResult::kComplete);
    EXPECT_EQ(GetDataFileCount(), 1u);
}

TEST_F(CardScanTest, CancelBeforeTheScan) {
    Write(CardBuilder(4).AddRecord(Record(1, 0, 2)));
    job_.RequestCancel();
    EXPECT_EQ(ScanRecords(dir_.Path(), job_), ScanResult::kCancelled);
    EXPECT_EQ(GetRecordCount(), 0u);
    EXPECT_EQ(GetDataFileCount(), 0u);
}

// The cancel arrives from the file layer when the scan opens the third data file to read its
// blocks (the first opening only sizes it), so the point is the same however threads are scheduled.
JobControl* g_cancelTarget = nullptr;
std::string g_cancelAtPath;
int g_opensOfThePath = 0;

void CancelAtPath(platform::IoOp op, const std::string& path) {
    if (op == platform::IoOp::kOpen && path == g_cancelAtPath && ++g_opensOfThePath == 2) {
        g_cancelTarget->RequestCancel();
    }
}

TEST_F(CardScanTest, CancelDuringTheScanKeepsWhatWasFoundUnmerged) {
    // 5, 7, 5 would merge; cancelled after the first records the table keeps them as found.
    CardBuilder card(100);
    card.AddRecord(Record(5, 0, 1)).AddRecord(Record(7, 0, 2000, false)).AddRecord(Record(5, 1, 1));
    Write(card, /*sparse=*/true);
    g_cancelTarget = &job_;
    g_cancelAtPath = test::CardFileName(dir_.Path(), 2);
    g_opensOfThePath = 0;
    platform::SetIoObserver(&CancelAtPath);
    const ScanResult result = ScanRecords(dir_.Path(), job_);
    platform::SetIoObserver(nullptr);
    EXPECT_EQ(result, ScanResult::kCancelled);
    EXPECT_LT(Progress(), static_cast<uint32_t>(kScale));
    EXPECT_EQ(GetRecordCount(), 2u);
    EXPECT_FALSE(GetRecordTable()[0].Wrapped);
    EXPECT_EQ(GetDataFileCount(), 21u);
}

TEST_F(CardScanTest, TableHoldsTenThousandRecords) {
    // 10001 one-block records, then a block of the first ID: the 10001st record ends the pass,
    // and the merge still runs on the 10000 found (their last has its own ID, so none merges).
    CardBuilder card(2500);
    for (uint32_t id = 1; id <= kMaxRecords + 1; ++id) card.AddRecord(Record(id, 0, 1, false));
    Write(card, /*sparse=*/true);
    EXPECT_EQ(Scan(), ScanResult::kTableFull) << "the list lacks a record";
    EXPECT_EQ(GetRecordCount(), kMaxRecords);
    EXPECT_EQ(Rec(kMaxRecords - 1).Id, kMaxRecords);
    EXPECT_EQ(GetDataFileCount(), 5u);

    // When the 10000th record completes a file, no further file is read, and the merge runs.
    ResetRecordTable();
    CardBuilder full(2500);
    full.AddRecord(Record(1, 10, 1));
    for (uint32_t id = 2; id < kMaxRecords; ++id) full.AddRecord(Record(id, 0, 1, false));
    full.AddRecord(Record(1, 0, 1)).EndFile().AddRecord(Record(77, 0, 1));
    Write(full, /*sparse=*/true);
    EXPECT_EQ(Scan(), ScanResult::kTableFull) << "the last file was not read";
    EXPECT_EQ(GetRecordCount(), kMaxRecords - 1);
    EXPECT_TRUE(Rec(0).Wrapped);
    EXPECT_EQ(Rec(0).LowestSeq, 0u);

    // Exactly 10000 records and nothing after them: the list is whole.
    ResetRecordTable();
    ASSERT_EQ(::unlink(test::CardFileName(dir_.Path(), 4).c_str()), 0);
    CardBuilder exact(2500);
    for (uint32_t id = 1; id <= kMaxRecords; ++id) exact.AddRecord(Record(id, 0, 1, false));
    Write(exact, /*sparse=*/true);
    EXPECT_EQ(Scan(), ScanResult::kComplete);
    EXPECT_EQ(GetRecordCount(), kMaxRecords);
    EXPECT_TRUE(TheRecordTable().wholeCard.load());

    // The table fills part-way through the last file and the next record follows in that same
    // file: no file is left unread, yet the list lacks a record.
    ResetRecordTable();
    CardBuilder midFile(2500);
    midFile.AddRecord(Record(1, 0, 3, false));
    for (uint32_t id = 2; id <= kMaxRecords + 1; ++id) midFile.AddRecord(Record(id, 0, 1, false));
    midFile.AddRecord(Record(kMaxRecords + 1, 1, 1, false));
    Write(midFile, /*sparse=*/true);
    EXPECT_EQ(Scan(), ScanResult::kTableFull) << "the record after the 10000th was left out";
    EXPECT_EQ(GetDataFileCount(), 5u);
    EXPECT_EQ(GetRecordCount(), kMaxRecords);
    EXPECT_EQ(Rec(kMaxRecords - 1).FirstPos, (BlockPos{4, kBlockSize}));
    EXPECT_FALSE(TheRecordTable().wholeCard.load());
}

TEST_F(CardScanTest, SelectionAndIndexBounds) {
    Write(CardBuilder(4).AddRecord(Record(1, 0, 1)).AddRecord(Record(2, 0, 1)));
    Scan();
    ASSERT_EQ(GetRecordCount(), 2u);
    SetRecordSelected(1, true);
    EXPECT_EQ(Rec(1).State, kRecordSelected);
    SetRecordSelected(1, false);
    EXPECT_EQ(Rec(1).State, kRecordIdle);
    SetRecordSelected(2, true);
    EXPECT_EQ(Rec(2).State, kRecordIdle);
    EXPECT_FALSE(IsRecordConverted(2));
    // A new scan replaces the table and clears the selection.
    SetRecordSelected(0, true);
    Scan();
    EXPECT_EQ(Rec(0).State, kRecordIdle);
}

// The window's side of the hand-over: while a job holds the table it neither reads nor changes
// it; once the job has let go, everything the job wrote is there (ThreadSanitizer checks the
// ordering in its build).
TEST_F(CardScanTest, TableIsHandedOverOnlyWhenTheJobHasLetGo) {
    Write(CardBuilder(8).AddRecord(Record(1, 0, 2)).AddRecord(Record(2, 0, 3)));
    std::atomic<bool> started{false};
    std::atomic<bool> finish{false};
    std::thread worker([&] {
        RecordTableHold job;  // the job's whole run, as the worker holds it
        started = true;
        Scan();
        while (!finish) std::this_thread::yield();
    });
    while (!started) std::this_thread::yield();
    std::vector<RecordInfo> copy;
    EXPECT_TRUE(RecordTableHeld());
    EXPECT_FALSE(CopyRecordTable(&copy));
    EXPECT_FALSE(SetRecordSelected(0, true));
    finish = true;
    while (!CopyRecordTable(&copy)) std::this_thread::yield();
    worker.join();
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy[0].Id, 1u);
    EXPECT_EQ(copy[1].BlockCount, 3u);
    EXPECT_TRUE(SetRecordSelected(1, true));
    EXPECT_EQ(Rec(1).State, kRecordSelected);
}

TEST_F(CardScanTest, FileThatDoesNotOpenEndsTheSet) {
    CardBuilder card(1);
    card.AddRecord(Record(1, 0, 1)).AddRecord(Record(2, 0, 1)).AddRecord(Record(3, 0, 1));
    Write(card);
    const std::string second = test::CardFileName(dir_.Path(), 1);
    ASSERT_EQ(::unlink(second.c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", second.c_str()), 0);
    EXPECT_EQ(Scan(), ScanResult::kComplete);
    EXPECT_EQ(GetDataFileCount(), 1u);
    EXPECT_EQ(GetRecordCount(), 1u);
}

// A data file that is there but refuses to open ends the set like a missing one, but the scan
// says that it stopped there, with the file and the reason: the records behind it are not listed.
std::string g_refusedPath;
void RefuseOpening(platform::IoOp op, const std::string& path) {
    if (op == platform::IoOp::kOpen && path == g_refusedPath)
        platform::SetIoFault(1, platform::IoFaultMode::kFail, EACCES);
}

TEST_F(CardScanTest, AFileThatIsThereButDoesNotOpenIsAReadError) {
    CardBuilder card(1);
    card.AddRecord(Record(1, 0, 1)).AddRecord(Record(2, 0, 1)).AddRecord(Record(3, 0, 1));
    Write(card);
    g_refusedPath = test::CardFileName(dir_.Path(), 1);
    platform::SetIoObserver(&RefuseOpening);
    platform::IoError error;
    const ScanResult result = ScanRecords(dir_.Path(), job_, &error);
    platform::SetIoObserver(nullptr);
    platform::ResetIoFault();
    EXPECT_EQ(result, ScanResult::kReadError);
    EXPECT_EQ(error.path, g_refusedPath);
    EXPECT_EQ(error.code, EACCES);
    EXPECT_EQ(GetRecordCount(), 1u);
}

// The sizing pass opens every file once; the file that opened then is refused when its blocks are
// to be read (its rights changed, the card went away for a moment). Its records are missing from
// the list, which must say so; the files after it are still read.
int g_refusalsToCome = 0;
void RefuseOpeningForReading(platform::IoOp op, const std::string& path) {
    if (op == platform::IoOp::kOpen && path == g_refusedPath && ++g_refusalsToCome == 2)
        platform::SetIoFault(1, platform::IoFaultMode::kFail, EACCES);
}

TEST_F(CardScanTest, AFileThatWasSizedButDoesNotOpenForReadingIsAReadError) {
    CardBuilder card(1);
    card.AddRecord(Record(1, 0, 1)).AddRecord(Record(2, 0, 1)).AddRecord(Record(3, 0, 1));
    Write(card);
    g_refusedPath = test::CardFileName(dir_.Path(), 1);
    g_refusalsToCome = 0;
    platform::SetIoObserver(&RefuseOpeningForReading);
    platform::IoError error;
    const ScanResult result = ScanRecords(dir_.Path(), job_, &error);
    platform::SetIoObserver(nullptr);
    platform::ResetIoFault();
    EXPECT_EQ(result, ScanResult::kReadError);
    EXPECT_EQ(error.path, g_refusedPath);
    EXPECT_EQ(error.code, EACCES);
    EXPECT_EQ(GetDataFileCount(), 3u);
    ASSERT_EQ(GetRecordCount(), 2u);
    EXPECT_EQ(Rec(1).Id, 3u);
    EXPECT_FALSE(TheRecordTable().wholeCard.load()) << "a deletion would go by this list";
}

// A list that was whole stops being whole as soon as a new scan starts: a rescan cancelled at any
// point leaves a partial list, and a deletion by it must be refused.
TEST_F(CardScanTest, ACancelledRescanAfterACompleteScanIsNotWhole) {
    struct Case {
        const char* when;
        int openOfFileTwo;  // cancel at this opening of file 002; 0: before the scan
    };
    const Case cases[] = {
        {"before the scan", 0},
        {"while the files are sized", 1},
        {"while the blocks are read", 2},
    };
    Write(CardBuilder(2).AddRecord(Record(1, 0, 3)).AddRecord(Record(2, 0, 4)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        job_.Reset();
        ASSERT_EQ(Scan(), ScanResult::kComplete);
        ASSERT_TRUE(TheRecordTable().wholeCard.load());
        g_cancelTarget = &job_;
        g_cancelAtPath = test::CardFileName(dir_.Path(), 2);
        g_opensOfThePath = 2 - c.openOfFileTwo;
        if (c.openOfFileTwo == 0) job_.RequestCancel();
        platform::SetIoObserver(&CancelAtPath);
        const ScanResult result = ScanRecords(dir_.Path(), job_);
        platform::SetIoObserver(nullptr);
        EXPECT_EQ(result, ScanResult::kCancelled);
        EXPECT_FALSE(TheRecordTable().wholeCard.load());
    }
}

}  // namespace
}  // namespace zopt
