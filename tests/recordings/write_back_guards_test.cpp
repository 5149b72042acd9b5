// The deletion's copy-out and write-back, the restore and the check of a card against copies, each
// met with the fault its guard is there for: a copy that changed or came out short, a recording
// that runs on into the next file, a card whose first file went before the next would not, a
// restore's removals not yet on the device, a torn block on the card, a side that cannot be
// read, and a Cancel of the check.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/held_folder.h"
#include "platform/io_fault.h"
#include "recordings/card_format.h"
#include "recordings/copies_check.h"
#include "recordings/copies_job.h"
#include "recordings/copies_list.h"
#include "recordings/copies_restore.h"
#include "recordings/delete_records.h"
#include "recordings/deletion_phases.h"
#include "recordings/deletion_test_card.h"
#include "recordings/left_copies.h"
#include "recordings/record_table.h"
#include "support/card_fixture.h"
#include "support/temp_dir.h"

namespace zopt {
namespace {

using platform::IoOp;
using test::DeletionRecord;

// The data files of the set in |folder| from 000 on, each as its bytes.
std::vector<std::string> SetFilesOf(const std::string& folder) {
    std::vector<std::string> files;
    for (unsigned i = 0; test::FileThere(DataFileName(folder, i)); ++i)
        files.push_back(test::ReadFile(DataFileName(folder, i)));
    return files;
}

// Where each block of a recording went on the card the builder wrote, by ID and sequence.
std::map<std::pair<uint32_t, uint32_t>, test::PlacedBlock> PlacedBySeq(
    const test::CardBuilder& card) {
    std::map<std::pair<uint32_t, uint32_t>, test::PlacedBlock> placed;
    for (const test::PlacedBlock& p : card.Placement()) placed[{p.id, p.seq}] = p;
    return placed;
}

test::CardBlock UnusedBlock() {
    test::CardBlock unused;
    unused.fields.id = 0;
    return unused;
}

class WriteBackGuardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetRecordTable();
        platform::ResetIoFault();
    }
    void TearDown() override {
        platform::SetIoObserver(nullptr);
        SetDeletionPhaseObserver(nullptr);
        platform::ResetIoFault();
        ResetRecordTable();
    }

    DeleteResult Delete() { return DeleteRecords(card_.Path(), temp_.Path(), job_, &told_); }

    test::TempDir card_;
    test::TempDir temp_;
    JobControl job_;
    DeleteOutcome told_;
};

// A copy changed between the copy-out and the write-back (another program writing into the
// working folder): a kept recording's block now holds a block of the recording being deleted.
// Written back, the deleted recording would come back inside a kept one, the deletion be told as
// done and the copies go; the write-back stops there and keeps the copies.
std::string g_changedCopy;
uint64_t g_changedCopyOffset = 0;
std::string g_foreignBlock;
void PutAForeignBlockIntoACopy(DeletionPhase phase, uint64_t) {
    if (phase != DeletionPhase::kWriteBack) return;
    std::string bytes = test::ReadFile(g_changedCopy);
    bytes.replace(g_changedCopyOffset, kBlockSize, g_foreignBlock);
    test::WriteFile(g_changedCopy, bytes);
}

TEST_F(WriteBackGuardTest, ACopyChangedBeforeTheWriteBackIsNotWrittenBack) {
    const std::vector<DeletionRecord> records = {{1, 3}, {2, 2, true}, {3, 3}};
    const test::CardBuilder card = test::DeletionCard(records, 3);
    ASSERT_TRUE(card.Write(card_.Path()));
    test::ScanAndSelect(card_.Path(), records);
    const auto placed = PlacedBySeq(card);
    const test::PlacedBlock& kept =
        placed.at({3, test::DeletionRecordSpec(records[2], true).firstSeq});
    const test::PlacedBlock& deleted =
        placed.at({2, test::DeletionRecordSpec(records[1], true).firstSeq});
    g_foreignBlock =
        test::ReadBytes(DataFileName(card_.Path(), deleted.file), deleted.offset, kBlockSize);
    g_changedCopy = DataFileName(temp_.Path(), kept.file);
    g_changedCopyOffset = kept.offset;
    SetDeletionPhaseObserver(&PutAForeignBlockIntoACopy);
    const DeleteResult result = Delete();
    SetDeletionPhaseObserver(nullptr);

    EXPECT_EQ(result, DeleteResult::kRebuildFailed);
    EXPECT_FALSE(told_.copiesFolder.empty()) << "the copies are told";
    EXPECT_TRUE(DeletionCopiesListed(temp_.Path()));
    EXPECT_EQ(test::BlocksIn(card_.Path()).count(test::Masked(g_foreignBlock)), 0u)
        << "a block of the deleted recording was written back";
}

// With unused blocks (ID 0) at the start of the next file, a recording that runs on into it goes
// on at the offset where a run of its blocks would have gone on in the file before. It is put back
// whole, byte for byte, each block read from the file it lies in.
TEST_F(WriteBackGuardTest, ARecordRunningIntoTheNextFileIsPutBackByteForByte) {
    const std::vector<DeletionRecord> records = {{1, 4}, {2, 2, true}, {3, 2}};
    test::RecordSpec head = test::DeletionRecordSpec(records[0], true);
    head.blocks = 2;
    test::RecordSpec rest = head;
    rest.firstSeq = head.firstSeq + head.blocks;
    test::CardBuilder card(8);
    card.AddRecord(head).EndFile().AddBlock(UnusedBlock()).AddBlock(UnusedBlock());
    card.AddRecord(rest);
    card.AddRecord(test::DeletionRecordSpec(records[1], true));
    card.AddRecord(test::DeletionRecordSpec(records[2], true));
    ASSERT_TRUE(card.Write(card_.Path()));
    const test::PlacedBlock resumes = PlacedBySeq(card).at({1, rest.firstSeq});
    ASSERT_EQ(resumes.file, 1u);
    ASSERT_EQ(resumes.offset, uint64_t{head.blocks} * kBlockSize);
    const std::vector<std::string> kept = test::KeptBlocks(card, card_.Path(), records);
    test::ScanAndSelect(card_.Path(), records);

    ASSERT_EQ(Delete(), DeleteResult::kOk) << told_.error.Message();
    const std::vector<std::string> files = SetFilesOf(card_.Path());
    ASSERT_EQ(files.size(), 1u);
    ASSERT_EQ(files[0].size(), kept.size() * kBlockSize);
    for (size_t b = 0; b < kept.size(); ++b) {
        EXPECT_TRUE(test::Masked(files[0].substr(b * kBlockSize, kBlockSize)) ==
                    test::Masked(kept[b]))
            << "block " << b;
    }
}

// The card's first file went, and the next one will not go: the card is no longer as it was, so
// the copies stay to put it back, even where the card still holds every recording of them (the
// first file held only blocks of no recording).
std::string g_stuckCardFile;
void RefuseTheSecondCardRemoval(IoOp op, const std::string& path) {
    if (op == IoOp::kDelete && path == g_stuckCardFile)
        platform::SetIoFault(1, platform::IoFaultMode::kFail, EROFS);
}

TEST_F(WriteBackGuardTest, CopiesStayWhenTheCardLostItsFirstFileOnly) {
    const std::vector<DeletionRecord> records = {{1, 3}, {2, 2, true}, {3, 2}};
    test::CardBuilder card(3);
    card.AddBlock(UnusedBlock()).AddBlock(UnusedBlock()).AddBlock(UnusedBlock());
    for (const DeletionRecord& r : records) card.AddRecord(test::DeletionRecordSpec(r, true));
    ASSERT_TRUE(card.Write(card_.Path()));
    const std::vector<std::string> original = SetFilesOf(card_.Path());
    test::ScanAndSelect(card_.Path(), records);
    g_stuckCardFile = DataFileName(card_.Path(), 1);
    platform::SetIoObserver(&RefuseTheSecondCardRemoval);
    const DeleteResult result = Delete();
    platform::SetIoObserver(nullptr);
    platform::ResetIoFault();

    EXPECT_EQ(result, DeleteResult::kCardDeleteFailed);
    EXPECT_EQ(told_.error.path, g_stuckCardFile) << told_.error.Message();
    EXPECT_EQ(told_.error.code, EROFS);
    EXPECT_FALSE(told_.copiesFolder.empty()) << "the copies are told";
    ASSERT_EQ(FindLeftCopies(temp_.Path()), LeftCopies::kRestorable);
    JobControl restore;
    EXPECT_EQ(RestoreDeletionCopies(card_.Path(), temp_.Path(), restore), RestoreResult::kOk);
    EXPECT_TRUE(SetFilesOf(card_.Path()) == original) << "the card is put back as it was";
}

// A working folder on a file system that keeps less than it took (or another program cutting a
// copy meanwhile): the copy measures short once flushed. The card's files must not go then, since
// the write-back would find the copy's tail missing.
std::string g_cutCopy;
bool g_copyCut = false;
void CutTheCopyAtItsFlush(IoOp op, const std::string& path) {
    if (op != IoOp::kFlush || path != g_cutCopy || g_copyCut) return;
    g_copyCut = true;
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(test::SizeOfFile(path) - kBlockSize)), 0);
}

TEST_F(WriteBackGuardTest, ACopyShortAfterItsFlushLeavesTheCardAsItWas) {
    const std::vector<DeletionRecord> records = {{1, 3}, {2, 2, true}, {3, 4}};
    ASSERT_TRUE(test::DeletionCard(records, 3).Write(card_.Path()));
    const std::vector<std::string> original = SetFilesOf(card_.Path());
    ASSERT_EQ(original.size(), 3u);
    test::ScanAndSelect(card_.Path(), records);
    // The last copy ends with a block of the kept recording 3.
    g_cutCopy = DataFileName(temp_.Path(), 2);
    g_copyCut = false;
    platform::SetIoObserver(&CutTheCopyAtItsFlush);
    const DeleteResult result = Delete();
    platform::SetIoObserver(nullptr);

    ASSERT_TRUE(g_copyCut);
    EXPECT_EQ(result, DeleteResult::kCopyFailed);
    EXPECT_EQ(told_.error.path, g_cutCopy) << told_.error.Message();
    EXPECT_TRUE(SetFilesOf(card_.Path()) == original) << "the card changed";
}

}  // namespace
}  // namespace zopt

namespace zopt {
namespace {

using platform::IoOp;
using test::DeletionRecord;

const std::vector<DeletionRecord> kPutBackRecords = {{1, 3}, {2, 2, true}, {3, 4}};

// Leaves the copies of a deletion of record 2 that stopped at its first write-back, and returns
// the card as it was before.
std::vector<std::string> LeaveCopiesToPutBack(const std::string& card, const std::string& temp) {
    EXPECT_TRUE(test::DeletionCard(kPutBackRecords, 3).Write(card));
    const std::vector<std::string> original = SetFilesOf(card);
    ResetRecordTable();
    test::ScanAndSelect(card, kPutBackRecords);
    EXPECT_EQ(test::DeleteUpToTheWriteBack(card, temp), DeleteResult::kRebuildFailed);
    ResetRecordTable();
    EXPECT_EQ(FindLeftCopies(temp), LeftCopies::kRestorable);
    return original;
}

// What the write-back had put on the card when it stopped: recording 1, the first file's blocks.
void WriteTheWriteBacksStart(const std::string& card, const std::string& temp) {
    test::WriteFile(DataFileName(card, 0),
                    test::ReadBytes(DataFileName(temp, 0), 0, size_t{3} * kBlockSize));
}

std::vector<std::pair<IoOp, std::string>>* g_putBackOperations = nullptr;
void RecordPutBackOperation(IoOp op, const std::string& path) {
    g_putBackOperations->emplace_back(op, path);
}

// A rebuilt card may have more files than the set the copies hold; those that follow the set go
// as the card is put back. Their removal is on the device before the copies go: else a power cut
// could bring them back behind a card whose copies are gone, where the next scan joins them to
// the set.
TEST(PutBackGuardTest, TheCardsFolderIsFlushedAfterItsTrailingFilesGo) {
    test::TempDir cardDir;
    test::TempDir tempDir;
    const std::vector<std::string> original = LeaveCopiesToPutBack(cardDir.Path(), tempDir.Path());
    const unsigned setFiles = static_cast<unsigned>(original.size());
    WriteTheWriteBacksStart(cardDir.Path(), tempDir.Path());
    const std::string trailing = DataFileName(cardDir.Path(), setFiles);
    test::WriteFile(trailing, test::ReadBytes(DataFileName(tempDir.Path(), 0), 0, kBlockSize));

    std::vector<std::pair<IoOp, std::string>> operations;
    g_putBackOperations = &operations;
    platform::SetIoObserver(&RecordPutBackOperation);
    JobControl job;
    CopiesJobOutcome told;
    const RestoreResult result = RestoreDeletionCopies(cardDir.Path(), tempDir.Path(), job, &told);
    platform::SetIoObserver(nullptr);
    g_putBackOperations = nullptr;
    ASSERT_EQ(result, RestoreResult::kOk) << told.error.Message();
    EXPECT_FALSE(test::FileThere(trailing));
    EXPECT_TRUE(SetFilesOf(cardDir.Path()) == original);

    const size_t none = operations.size();
    auto next = [&](size_t from, IoOp op, const auto& matches) {
        for (size_t i = from; i < operations.size(); ++i) {
            if (operations[i].first == op && matches(operations[i].second)) return i;
        }
        return none;
    };
    const size_t trailingRemoval =
        next(0, IoOp::kDelete, [&](const std::string& path) { return path == trailing; });
    ASSERT_NE(trailingRemoval, none);
    const size_t firstCopyRemoval = next(0, IoOp::kDelete, [&](const std::string& path) {
        return path.rfind(tempDir.Path(), 0) == 0;
    });
    ASSERT_NE(firstCopyRemoval, none);
    const size_t cardFlushed =
        next(trailingRemoval, IoOp::kFlushFolder,
             [&](const std::string& path) { return path == cardDir.Path(); });
    EXPECT_LT(cardFlushed, firstCopyRemoval)
        << "the card's folder is flushed after its trailing files went, before the copies go";
}

// A write-back cut by a power loss leaves a block the card never received: zeros where its header
// should be. Such a block belongs to no recording, and the card is put back all the same.
TEST(PutBackGuardTest, ACardWithATornBlockIsPutBack) {
    test::TempDir cardDir;
    test::TempDir tempDir;
    const std::vector<std::string> original = LeaveCopiesToPutBack(cardDir.Path(), tempDir.Path());
    WriteTheWriteBacksStart(cardDir.Path(), tempDir.Path());
    const std::string first = DataFileName(cardDir.Path(), 0);
    test::WriteFile(first, test::ReadFile(first) + std::string(kBlockSize, '\0'));

    JobControl job;
    CopiesJobOutcome told;
    EXPECT_EQ(RestoreDeletionCopies(cardDir.Path(), tempDir.Path(), job, &told), RestoreResult::kOk)
        << told.error.Message();
    EXPECT_TRUE(SetFilesOf(cardDir.Path()) == original) << "the card is put back as it was";
}

// A side that cannot be read while the card is checked against the copies: a copy that does not
// read is told as copies that are not whole, the card as a check that failed. Either way the card
// and the copies stay as they are.
std::string g_unreadable;
const JobControl* g_checkingJob = nullptr;
uint32_t g_stageAtFailure = 0;
void FailTheFirstReadOf(IoOp op, const std::string& path) {
    if (op != IoOp::kRead || path != g_unreadable || g_stageAtFailure != 0) return;
    g_stageAtFailure = g_checkingJob->Stage();
    platform::SetIoFault(1, platform::IoFaultMode::kFail, EIO);
}

TEST(PutBackGuardTest, TellsWhichSideCouldNotBeChecked) {
    struct Case {
        const char* name;
        bool copyUnreadable;  // else the card's first file
        RestoreResult want;
    };
    const Case cases[] = {
        {"a copy does not read", true, RestoreResult::kCopiesIncomplete},
        {"the card does not read", false, RestoreResult::kCheckFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir cardDir;
        test::TempDir tempDir;
        LeaveCopiesToPutBack(cardDir.Path(), tempDir.Path());
        WriteTheWriteBacksStart(cardDir.Path(), tempDir.Path());
        const std::vector<std::string> cardBefore = SetFilesOf(cardDir.Path());
        const std::vector<std::string> copiesBefore = SetFilesOf(tempDir.Path());

        JobControl job;
        g_unreadable = DataFileName(c.copyUnreadable ? tempDir.Path() : cardDir.Path(), 0);
        g_checkingJob = &job;
        g_stageAtFailure = 0;
        platform::ResetIoFault();
        platform::SetIoObserver(&FailTheFirstReadOf);
        CopiesJobOutcome told;
        const RestoreResult result =
            RestoreDeletionCopies(cardDir.Path(), tempDir.Path(), job, &told);
        platform::SetIoObserver(nullptr);
        platform::ResetIoFault();

        EXPECT_EQ(g_stageAtFailure, static_cast<uint32_t>(CopiesStage::kChecking));
        EXPECT_EQ(result, c.want);
        EXPECT_EQ(told.error.path, g_unreadable) << told.error.Message();
        EXPECT_EQ(told.error.code, EIO);
        EXPECT_TRUE(SetFilesOf(cardDir.Path()) == cardBefore) << "the card changed";
        EXPECT_TRUE(SetFilesOf(tempDir.Path()) == copiesBefore) << "a copy changed";
        EXPECT_EQ(FindLeftCopies(tempDir.Path()), LeftCopies::kRestorable);
    }
}

}  // namespace
}  // namespace zopt

namespace zopt {
namespace {

using platform::IoOp;

// A Cancel ends the check at the file or block in hand: above all in the byte compare, its longest
// step, which reads every block of the copies and the card's blocks again (the copies' blocks
// against the card, then the card's remaining blocks, here its unused ones, against the copies),
// and also while it reads the headers.
JobControl* g_checkJob = nullptr;
std::vector<std::string> g_cancelAtOpenOf;
int g_cancelAtOpenNumber = 0;
std::map<std::string, int> g_opensOf;
int g_opensAfterCancel = -1;
int g_opensInAll = 0;
void CancelAtAnOpenOfTheCheck(IoOp op, const std::string& path) {
    if (op != IoOp::kOpen) return;
    ++g_opensInAll;
    if (g_opensAfterCancel >= 0) {
        ++g_opensAfterCancel;
        return;
    }
    const int opens = ++g_opensOf[path];
    for (const std::string& at : g_cancelAtOpenOf) {
        if (path == at && opens == g_cancelAtOpenNumber) {
            g_checkJob->RequestCancel();
            g_opensAfterCancel = 0;
        }
    }
}

TEST(CopiesCheckCancelTest, ACancelEndsTheCheckThere) {
    test::TempDir cardDir;
    test::TempDir tempDir;
    // Recordings 1 and 2 in files 000 and 001, unused blocks in files 002 and 003.
    test::CardBuilder card(3);
    card.AddRecord(test::DeletionRecordSpec({1, 3}, true));
    card.AddRecord(test::DeletionRecordSpec({2, 3}, true));
    for (int b = 0; b < 6; ++b) card.AddBlock(UnusedBlock());
    ASSERT_TRUE(card.Write(cardDir.Path()));
    // The copies are the card as it is.
    for (unsigned j = 0; test::FileThere(DataFileName(cardDir.Path(), j)); ++j) {
        test::WriteFile(DataFileName(tempDir.Path(), j),
                        test::ReadFile(DataFileName(cardDir.Path(), j)));
    }
    platform::HeldFolder cardFolder;
    platform::HeldFolder tempFolder;
    ASSERT_TRUE(cardFolder.Open(cardDir.Path()));
    ASSERT_TRUE(tempFolder.Open(tempDir.Path()));
    const unsigned copies = 4;

    struct Case {
        const char* name;
        std::vector<std::string> at;  // the files at whose open the Cancel comes
        int openNumber;  // each file's first open reads its headers, each later one a block
        int opensLeft;   // the other side of the block in hand
    };
    const Case cases[] = {
        {"without a Cancel", {}, 0, 0},
        {"in the reading of the copies' headers", {DataFileName(tempDir.Path(), 1)}, 1, 0},
        {"in the reading of the card's headers", {DataFileName(cardDir.Path(), 1)}, 1, 0},
        {"in the compare of the copies' blocks", {DataFileName(tempDir.Path(), 0)}, 2, 1},
        {"in the compare of the card's unused blocks",
         {DataFileName(cardDir.Path(), 2), DataFileName(cardDir.Path(), 3)},
         2,
         1},
    };
    int opensOfAWholeCheck = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobControl job;
        g_checkJob = &job;
        g_cancelAtOpenOf = c.at;
        g_cancelAtOpenNumber = c.openNumber;
        g_opensOf.clear();
        g_opensAfterCancel = -1;
        g_opensInAll = 0;
        platform::SetIoObserver(&CancelAtAnOpenOfTheCheck);
        const CardAgainstCopies check = CheckCardAgainstCopies(cardFolder, tempFolder, copies,
                                                               CheckDepth::kBytes, nullptr, &job);
        platform::SetIoObserver(nullptr);
        if (c.at.empty()) {
            ASSERT_TRUE(check.CopiesOnCard());
            ASSERT_TRUE(check.cardOnlyFromCopies);
            opensOfAWholeCheck = g_opensInAll;
            continue;
        }
        ASSERT_GE(g_opensAfterCancel, 0) << "the check never came there";
        EXPECT_EQ(check.outcome, CardAgainstCopies::Outcome::kCancelled);
        EXPECT_LE(g_opensAfterCancel, c.opensLeft) << "the check went on";
        EXPECT_LT(g_opensInAll + 2, opensOfAWholeCheck) << "the cancel came too late to tell";
    }
}

}  // namespace
}  // namespace zopt
