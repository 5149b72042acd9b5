#include "recordings/delete_records.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/held_folder.h"
#include "platform/io_fault.h"
#include "recordings/card_format.h"
#include "recordings/card_scan.h"
#include "recordings/clean_card.h"
#include "recordings/copies_list.h"
#include "recordings/copies_restore.h"
#include "recordings/deletion_phases.h"
#include "recordings/deletion_test_card.h"
#include "recordings/left_copies.h"
#include "recordings/record_table.h"
#include "support/card_fixture.h"
#include "support/temp_dir.h"

namespace zopt {
namespace {

using test::CardBuilder;
using test::DeletionRecord;

constexpr int32_t kDeletionScale = 10000;

std::string RealPath(const std::string& path) {
    char* p = ::realpath(path.c_str(), nullptr);
    std::string s = p ? p : "";
    std::free(p);
    return s;
}

// The data files of the set in |folder|, each as its bytes.
std::vector<std::string> SetFiles(const std::string& folder) {
    std::vector<std::string> files;
    for (unsigned i = 0; i < kMaxDataFiles; ++i) {
        std::string name = DataFileName(folder, i);
        if (!test::FileThere(name)) break;
        files.push_back(test::ReadFile(name));
    }
    return files;
}

class DeleteRecordsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetRecordTable();
        platform::ResetIoFault();
    }
    void TearDown() override { platform::ResetIoFault(); }

    DeleteResult Delete() {
        job_.SetProgress(777, 777);
        return DeleteRecords(card_.Path(), temp_.Path(), job_, &told_);
    }
    uint32_t Progress() const { return job_.Scaled(kDeletionScale); }

    test::TempDir card_;
    test::TempDir temp_;
    JobControl job_;
    DeleteOutcome told_;
};

// The rebuilt set holds exactly the kept records' blocks, in table order, with the end of the
// data in its first header; a rescan finds exactly the kept records.
struct RebuildCase {
    const char* name;
    std::vector<DeletionRecord> records;
    uint32_t blocksPerFile;
    bool payloads;  // false: sparse card of headers and trailers
    std::vector<uint64_t> wantFileSizes;
};

TEST_F(DeleteRecordsTest, RebuildsTheKeptRecords) {
    const RebuildCase cases[] = {
        {"second of four in two files",
         {{1, 10}, {2, 20, true}, {3, 30}, {4, 40}},
         60,
         true,
         {80u * kBlockSize}},
        {"2000 kept blocks",
         {{1, 1000}, {2, 10, true}, {3, 1000}},
         4096,
         false,
         {134217728u, 127926272u}},
        {"wrapped record, another before it",
         {{3, 2}, {5, 6, false, 3}, {6, 3, true}, {7, 2}},
         4,
         true,
         {10u * kBlockSize}},
        {"first and last selected",
         {{1, 3, true}, {2, 2}, {3, 5}, {4, 1, true}},
         3,
         true,
         {7u * kBlockSize}},
    };
    for (const RebuildCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        CardBuilder card = test::DeletionCard(c.records, c.blocksPerFile, c.payloads);
        ASSERT_TRUE(card.Write(card_.Path(), !c.payloads));
        std::vector<std::string> kept = test::KeptBlocks(card, card_.Path(), c.records);
        test::ScanAndSelect(card_.Path(), c.records);

        ASSERT_EQ(Delete(), DeleteResult::kOk);
        EXPECT_EQ(Progress(), static_cast<uint32_t>(kDeletionScale));
        EXPECT_EQ(GetRecordCount(), 0u);
        EXPECT_FALSE(test::AnyDataFileIn(temp_.Path()));
        EXPECT_EQ(told_.copiesFolder, "");

        std::vector<uint64_t> sizes;
        std::vector<std::string> blocks;
        for (unsigned i = 0; i < kMaxDataFiles; ++i) {
            std::string name = DataFileName(card_.Path(), i);
            if (!test::FileThere(name)) {
                EXPECT_FALSE(test::FileThere(DataFileName(card_.Path(), i + 1))) << i + 1;
                break;
            }
            sizes.push_back(test::SizeOfFile(name));
            for (uint64_t at = 0; at < sizes.back(); at += kBlockSize) {
                blocks.push_back(test::ReadBytes(name, at, kBlockSize));
            }
        }
        EXPECT_EQ(sizes, c.wantFileSizes);
        ASSERT_EQ(blocks.size(), kept.size());
        for (size_t b = 0; b < blocks.size(); ++b) {
            // Block 0 differs from the original in the end-of-data fields only.
            const std::string& got = b == 0 ? test::Masked(blocks[0]) : blocks[b];
            const std::string& want = b == 0 ? test::Masked(kept[0]) : kept[b];
            ASSERT_TRUE(got == want) << "block " << b;
        }
        const auto* header = reinterpret_cast<const uint8_t*>(blocks[0].data());
        EXPECT_EQ(LoadLe32(header + 0x34), sizes.size() - 1);
        EXPECT_EQ(LoadLe32(header + 0x38), sizes.back());
        EXPECT_TRUE(IsBlockHeaderValid(header));

        std::vector<DeletionRecord> want;
        for (const DeletionRecord& r : c.records) {
            if (!r.selected) want.push_back({r.id, r.blocks});
        }
        test::ScanAndSelect(card_.Path(), want);
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(GetRecordTable()[i].BlockCount, want[i].blocks) << i;
            EXPECT_FALSE(GetRecordTable()[i].Wrapped) << i;
        }
        for (unsigned i = 0; i < sizes.size(); ++i) ::unlink(DataFileName(card_.Path(), i).c_str());
    }
}

// Blocks of ID 0 and damaged blocks inside a kept recording are dropped, and the recording's own
// blocks after them are all kept; so is a rest shorter than a block at the end of a file.
TEST_F(DeleteRecordsTest, TakesOnlyTheRecordsOwnBlocks) {
    test::RecordSpec a = test::DeletionRecordSpec({5, 3}, true);
    test::RecordSpec a2 = a;
    a2.firstSeq = a.firstSeq + 3;
    a2.blocks = 2;
    test::CardBlock unused;
    unused.fields.id = 0;
    test::CardBlock damaged;
    damaged.kind = test::BlockKind::kBadCheckWord;
    damaged.fields.id = 5;
    damaged.fields.seq = 0;  // sorts before the record's own blocks
    CardBuilder card(4);
    card.AddRecord(a).AddBlock(unused).AddBlock(damaged).AddRecord(a2);
    card.AddRecord(test::DeletionRecordSpec({6, 3}, true));
    card.AddRecord(test::DeletionRecordSpec({7, 2}, true));
    card.PartialTail(0, 1000);
    ASSERT_TRUE(card.Write(card_.Path()));
    std::vector<DeletionRecord> records = {{5, 5}, {6, 3, true}, {7, 2}};
    std::vector<std::string> kept = test::KeptBlocks(card, card_.Path(), records);
    kept.erase(kept.begin());  // the damaged block
    ASSERT_EQ(kept.size(), 7u);
    test::ScanAndSelect(card_.Path(), records);
    ASSERT_EQ(GetRecordTable()[0].BlockCount, 5u);

    ASSERT_EQ(Delete(), DeleteResult::kOk);
    std::vector<std::string> files = SetFiles(card_.Path());
    ASSERT_EQ(files.size(), 1u);
    ASSERT_EQ(files[0].size(), 7u * kBlockSize);
    for (size_t b = 0; b < kept.size(); ++b) {
        std::string got = files[0].substr(b * kBlockSize, kBlockSize);
        EXPECT_TRUE(test::Masked(got) == test::Masked(kept[b])) << "block " << b;
    }
}

TEST_F(DeleteRecordsTest, NothingSelectedChangesNothing) {
    std::vector<DeletionRecord> records = {{1, 3}, {2, 2}};
    ASSERT_TRUE(test::DeletionCard(records, 4).Write(card_.Path()));
    std::vector<std::string> before = SetFiles(card_.Path());
    test::ScanAndSelect(card_.Path(), records);
    EXPECT_EQ(Delete(), DeleteResult::kOk);
    EXPECT_EQ(SetFiles(card_.Path()), before);
    EXPECT_EQ(GetRecordCount(), 2u);
    EXPECT_FALSE(test::AnyDataFileIn(temp_.Path()));
}

TEST_F(DeleteRecordsTest, AllSelectedDeletesTheSet) {
    std::vector<DeletionRecord> records = {{1, 3, true}, {2, 6, true}};
    ASSERT_TRUE(test::DeletionCard(records, 4).Write(card_.Path()));
    test::ScanAndSelect(card_.Path(), records);
    EXPECT_EQ(Delete(), DeleteResult::kOk);
    EXPECT_FALSE(test::AnyDataFileIn(card_.Path()));
    EXPECT_FALSE(test::AnyDataFileIn(temp_.Path()));
    EXPECT_EQ(GetRecordCount(), 2u);  // the table is left as it was
}

TEST_F(DeleteRecordsTest, DeleteDataFilesStopsAtTheEndOfTheSet) {
    ASSERT_TRUE(test::DeletionCard({{1, 13}}, 4).SkipFileIndex(3).Write(card_.Path()));
    ASSERT_TRUE(test::FileThere(DataFileName(card_.Path(), 4)));
    EXPECT_TRUE(DeleteDataFiles(card_.Path()));
    for (unsigned i = 0; i < 3; ++i) EXPECT_FALSE(test::FileThere(DataFileName(card_.Path(), i)));
    EXPECT_TRUE(test::FileThere(DataFileName(card_.Path(), 4)));
    EXPECT_TRUE(DeleteDataFiles(temp_.Path()));  // an empty folder: nothing to delete

    ASSERT_TRUE(test::DeletionCard({{1, 9}}, 4).Write(card_.Path()));
    platform::SetIoFault(2, platform::IoFaultMode::kFail);
    EXPECT_FALSE(DeleteDataFiles(card_.Path()));
    EXPECT_FALSE(test::FileThere(DataFileName(card_.Path(), 0)));
    EXPECT_TRUE(test::FileThere(DataFileName(card_.Path(), 1)));
}

// Cases in which the deletion must not start: the card and the temporary folder stay as they are.
TEST_F(DeleteRecordsTest, RefusesBeforeTouchingTheCard) {
    std::vector<DeletionRecord> records = {{1, 3}, {2, 2, true}, {3, 2}};
    test::TempDir other;
    std::string link = other.Join("card_link");
    ASSERT_EQ(::symlink(card_.Path().c_str(), link.c_str()), 0);

    struct Case {
        const char* name;
        std::string temp;
        DeleteResult want;
        void (*prepare)(const std::string& card, const std::string& temp);
        bool copiesFolderSet;
    };
    const Case cases[] = {
        {"temp is the card", card_.Path(), DeleteResult::kTempIsCardFolder, nullptr, false},
        {"temp is the card through a link", link + "/", DeleteResult::kTempIsCardFolder, nullptr,
         false},
        {"temp missing", temp_.Join("missing"), DeleteResult::kTempFolderUnusable, nullptr, false},
        {"copies of an earlier deletion", temp_.Path(), DeleteResult::kCopiesPresent,
         [](const std::string&, const std::string& temp) {
             test::WriteFile(DataFileName(temp, 1), "left over");
         },
         true},
        {"card changed since the scan", temp_.Path(), DeleteResult::kCardChanged,
         [](const std::string& card, const std::string&) {
             ASSERT_TRUE(test::DeletionCard({{1, 3}, {2, 2}, {3, 3}}, 4).Write(card));
         },
         false},
        {"card gone", temp_.Path(), DeleteResult::kNoCard,
         [](const std::string& card, const std::string&) { DeleteDataFiles(card); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        ASSERT_TRUE(test::DeletionCard(records, 4).Write(card_.Path()));
        test::ScanAndSelect(card_.Path(), records);
        if (c.prepare) c.prepare(card_.Path(), temp_.Path());
        std::vector<std::string> before = SetFiles(card_.Path());
        std::vector<std::string> tempBefore = SetFiles(temp_.Path());

        job_.Reset();
        EXPECT_EQ(DeleteRecords(card_.Path(), c.temp, job_, &told_), c.want);
        EXPECT_EQ(SetFiles(card_.Path()), before);
        EXPECT_EQ(SetFiles(temp_.Path()), tempBefore);
        EXPECT_LE(Progress(), static_cast<uint32_t>(kDeletionScale));
        EXPECT_EQ(told_.copiesFolder, c.copiesFolderSet ? RealPath(temp_.Path()) : "");
        ::unlink(DataFileName(temp_.Path(), 1).c_str());
    }
}

// Adds |step| to the header byte at |at| of the block at |file|, |offset| of |folder|, with the
// check word made right again: a block another card holds at that place.
void StepListedCardHeaderByte(const std::string& folder, unsigned file, uint64_t offset,
                              uint32_t at, uint8_t step) {
    const std::string name = DataFileName(folder, file);
    std::string bytes = test::ReadBytes(name, offset, kBlockHeaderSize);
    ASSERT_EQ(bytes.size(), kBlockHeaderSize);
    auto* header = reinterpret_cast<uint8_t*>(bytes.data());
    header[at] = static_cast<uint8_t>(header[at] + step);
    StoreLe32(header + kHeaderCheckWordOffset, BlockCheckWord(header));
    const int fd = ::open(name.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)),
              static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

// Two cards of one recorder in one reader slot: the same mount point, device number and layout
// of records (numbers, block counts, places). A card that differs from the listed one in its
// volume or in what the first or last block of any record says is refused before anything is
// read in full, copied or written: nothing changes, on the card or in the working folder.
TEST_F(DeleteRecordsTest, RefusesACardThatIsNotTheOneListed) {
    // Record 3 wrapped: its first block lies at the card's end, its last at the card's start.
    const std::vector<DeletionRecord> records = {{3, 4, false, 2}, {1, 3}, {2, 2}};
    const std::vector<test::PlacedBlock> placed = test::DeletionCard(records, 4).Placement();
    // The block of record |id| with its lowest sequence number, or its highest.
    auto header = [&](uint32_t id, bool last, uint32_t at) {
        const test::PlacedBlock* pick = nullptr;
        for (const test::PlacedBlock& b : placed) {
            if (b.id == id && (pick == nullptr || (last ? b.seq > pick->seq : b.seq < pick->seq)))
                pick = &b;
        }
        return [this, pick, at] {
            StepListedCardHeaderByte(card_.Path(), pick->file, pick->offset, at, 1);
        };
    };
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        // The scan's volume stands for the card that was in the slot then.
        {"another device", [] { TheRecordTable().volume.device += 1; }},
        {"another file system id", [] { TheRecordTable().volume.fsid += 1; }},
        {"another UUID", [] { TheRecordTable().volume.uuid += "-0"; }},
        {"first block: sequence number", header(1, false, 0x2C)},
        {"first block: time", header(1, false, 0x08)},
        {"first block: date", header(3, false, 0x0D)},
        {"last block: sequence number", header(3, true, 0x2C)},
        {"last block: time", header(3, true, 0x0A)},
        {"last block: date", header(1, true, 0x0E)},
        {"another recording of the same layout",
         [&] {
             ASSERT_TRUE(DeleteDataFiles(card_.Path() + "/"));
             CardBuilder other(4);
             for (const DeletionRecord& r : records) {
                 test::RecordSpec spec = test::DeletionRecordSpec(r, true);
                 spec.firstSeq += 500;
                 spec.base.day = 6;
                 if (r.atEnd) {
                     other.AddWrappedRecord(spec, r.atEnd);
                 } else {
                     other.AddRecord(spec);
                 }
             }
             ASSERT_TRUE(other.Write(card_.Path()));
         }},
    };
    for (const bool everyRecord : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (everyRecord ? ", every record ticked" : ""));
            SetUp();
            ASSERT_TRUE(test::DeletionCard(records, 4).Write(card_.Path()));
            test::ScanAndSelect(card_.Path(), records);
            for (uint32_t i = 0; i < GetRecordCount(); ++i)
                SetRecordSelected(i, everyRecord || i == 1);
            c.change();
            const std::vector<std::string> before = SetFiles(card_.Path());

            EXPECT_EQ(Delete(), DeleteResult::kNotListedCard);
            EXPECT_TRUE(SetFiles(card_.Path()) == before) << "the card changed";
            EXPECT_FALSE(test::AnyDataFileIn(temp_.Path()));
            EXPECT_EQ(told_.copiesFolder, "");
            EXPECT_EQ(GetRecordCount(), records.size()) << "the list still stands for the card";
        }
    }
}

// A header of the card's first file, changed as another card of the same layout would hold it,
// at the file's second opening: after the check of the records' first and last blocks, as the
// copy-out opens it.
std::string g_laterCardFile;
uint64_t g_laterCardOffset = 0;
int g_laterCardOpens = 0;
void ChangeTheCardAfterItsCheck(platform::IoOp op, const std::string& path) {
    if (op != platform::IoOp::kOpen || path != g_laterCardFile || ++g_laterCardOpens != 2) return;
    StepListedCardHeaderByte(g_laterCardFile.substr(0, g_laterCardFile.rfind('/')), 0,
                             g_laterCardOffset, 0x0C, 1);
}

// A card that turns into another after the first check is found by the copy-out, which reads
// every header: nothing is deleted, and the copies made go.
TEST_F(DeleteRecordsTest, ACardChangedAfterItsCheckIsFoundByTheCopyOut) {
    const std::vector<DeletionRecord> records = {{1, 3}, {2, 2, true}, {3, 2}};
    const std::vector<test::PlacedBlock> placed = test::DeletionCard(records, 4).Placement();
    // Record 1 lies in the first file; the block of it with the lowest sequence number, or the
    // highest.
    auto offsetOf = [&](bool last) {
        const test::PlacedBlock* pick = nullptr;
        for (const test::PlacedBlock& b : placed) {
            if (b.id == 1 && (pick == nullptr || (last ? b.seq > pick->seq : b.seq < pick->seq)))
                pick = &b;
        }
        return pick->offset;
    };
    for (const bool last : {false, true}) {
        SCOPED_TRACE(last ? "a record's last block" : "a record's first block");
        SetUp();
        ASSERT_TRUE(test::DeletionCard(records, 4).Write(card_.Path()));
        test::ScanAndSelect(card_.Path(), records);
        g_laterCardFile = DataFileName(card_.Path(), 0);
        g_laterCardOffset = offsetOf(last);
        g_laterCardOpens = 0;
        platform::SetIoObserver(&ChangeTheCardAfterItsCheck);
        const DeleteResult result = Delete();
        platform::SetIoObserver(nullptr);
        ASSERT_GE(g_laterCardOpens, 2);
        EXPECT_EQ(result, DeleteResult::kCardChanged);
        EXPECT_EQ(test::SizeOfFile(DataFileName(card_.Path(), 1)), 3u * kBlockSize) << "rewritten";
        EXPECT_FALSE(test::AnyDataFileIn(temp_.Path()));
    }
}

// A card that takes writes it does not keep: once the rebuilt files are flushed, and before
// they are read back, one of them is made to hold other bytes than were written.
enum class DroppedWrite { kAPayloadByte, kTheEndOfTheData, kABlockMore };
std::string g_droppingCard;
std::string g_droppingTemp;
DroppedWrite g_droppedWrite = DroppedWrite::kAPayloadByte;
bool g_writeDropped = false;
void DropAWriteBeforeTheReadBack(DeletionPhase phase, uint64_t) {
    if (phase != DeletionPhase::kReadBack) return;
    g_writeDropped = true;
    const std::string file = DataFileName(g_droppingCard, 0);
    std::string bytes = test::ReadFile(file);
    switch (g_droppedWrite) {
        case DroppedWrite::kAPayloadByte:
            bytes[kBlockSize + 4096] = static_cast<char>(bytes[kBlockSize + 4096] ^ 0x5A);
            break;
        case DroppedWrite::kTheEndOfTheData:
            // The first header as the copy holds it: the card kept the blocks, not the end of
            // the data written over them.
            bytes.replace(0, kBlockHeaderSize,
                          test::ReadBytes(DataFileName(g_droppingTemp, 0), 0, kBlockHeaderSize));
            break;
        case DroppedWrite::kABlockMore:
            bytes += bytes.substr(0, kBlockSize);
            break;
    }
    test::WriteFile(file, bytes);
}

// The rebuilt files are read back from the card against the copies before the copies go: a
// difference keeps them, names the file, and a restore from them puts the card back as it was.
TEST_F(DeleteRecordsTest, ARebuiltCardThatDoesNotReadBackKeepsTheCopies) {
    const std::vector<DeletionRecord> records = {{1, 3}, {2, 2, true}, {3, 4}, {4, 2}};
    struct Case {
        const char* name;
        DroppedWrite dropped;
    };
    const Case cases[] = {
        {"a payload byte", DroppedWrite::kAPayloadByte},
        {"the end of the data", DroppedWrite::kTheEndOfTheData},
        {"a block more", DroppedWrite::kABlockMore},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        test::RemoveDataFiles(card_.Path());
        ASSERT_TRUE(test::DeletionCard(records, 4).Write(card_.Path()));
        const std::set<std::string> original = test::BlocksIn(card_.Path());
        test::ScanAndSelect(card_.Path(), records);
        g_droppingCard = card_.Path();
        g_droppingTemp = temp_.Path();
        g_droppedWrite = c.dropped;
        g_writeDropped = false;
        SetDeletionPhaseObserver(&DropAWriteBeforeTheReadBack);
        const DeleteResult result = Delete();
        SetDeletionPhaseObserver(nullptr);
        ASSERT_TRUE(g_writeDropped);

        EXPECT_EQ(result, DeleteResult::kReadBackDiffers);
        EXPECT_EQ(GetRecordCount(), 0u) << "the list stands for the card as it was";
        EXPECT_EQ(told_.error.code, platform::kErrorCopyDiffers) << told_.error.Message();
        EXPECT_EQ(told_.error.path, DataFileName(card_.Path(), 0));
        EXPECT_EQ(told_.copiesFolder, RealPath(temp_.Path()));
        EXPECT_EQ(FindLeftCopies(temp_.Path()), LeftCopies::kRestorable);
        JobControl restore;
        EXPECT_EQ(RestoreDeletionCopies(card_.Path(), temp_.Path(), restore), RestoreResult::kOk);
        EXPECT_TRUE(test::BlocksIn(card_.Path()) == original) << "the card is not as it was";
    }
}

// What the deletion cannot do whole it does not begin: data files behind a gap in the card's
// numbers that the scan never read, a card that takes no writes, a card or working folder that
// another job holds. Nothing is copied, the card stays as it is, and the reason names the place.
platform::HeldFolder g_heldByAnotherJob;
void RefuseTheCardsWriteTest(platform::IoOp op, const std::string& path) {
    if (op == platform::IoOp::kCreate && path.find(".zopt-write-test-") != std::string::npos)
        platform::SetIoFault(1, platform::IoFaultMode::kFail, EROFS);
}

TEST_F(DeleteRecordsTest, RefusesWhatItCannotDoWhole) {
    struct Case {
        const char* name;
        void (*prepare)(const std::string& card, const std::string& temp);
        bool selectAll;
        DeleteResult want;
        const char* wantPathEnd;  // of the failure told
    };
    const Case cases[] = {
        {"a dangling link in the numbers, a record behind it",
         [](const std::string& card, const std::string&) {
             ASSERT_EQ(::symlink("nowhere", DataFileName(card, 1).c_str()), 0);
         },
         false, DeleteResult::kLinkedFile, "dat001"},
        {"a link to nowhere that ends the set, nothing behind it",
         [](const std::string& card, const std::string&) {
             ::unlink(DataFileName(card, 2).c_str());
             ASSERT_EQ(::symlink("nowhere", DataFileName(card, 1).c_str()), 0);
         },
         false, DeleteResult::kLinkedFile, "dat001"},
        {"a missing number, a record behind it", [](const std::string&, const std::string&) {},
         false, DeleteResult::kFilesBehindGap, "dat001"},
        {"a missing number, every record selected", [](const std::string&, const std::string&) {},
         true, DeleteResult::kFilesBehindGap, "dat001"},
        {"a card that takes no file",
         [](const std::string&, const std::string&) {
             platform::SetIoObserver(&RefuseTheCardsWriteTest);
         },
         false, DeleteResult::kCardNotWritable, nullptr},
        {"a card that takes no file, every record selected",
         [](const std::string&, const std::string&) {
             platform::SetIoObserver(&RefuseTheCardsWriteTest);
         },
         true, DeleteResult::kCardNotWritable, nullptr},
        {"the card held by another job",
         [](const std::string& card, const std::string&) {
             ASSERT_EQ(g_heldByAnotherJob.Take(card), platform::HeldFolder::Result::kHeld);
         },
         false, DeleteResult::kBusy, nullptr},
        {"the card held by another job, every record selected",
         [](const std::string& card, const std::string&) {
             ASSERT_EQ(g_heldByAnotherJob.Take(card), platform::HeldFolder::Result::kHeld);
         },
         true, DeleteResult::kBusy, nullptr},
        {"the working folder held by another job",
         [](const std::string&, const std::string& temp) {
             ASSERT_EQ(g_heldByAnotherJob.Take(temp), platform::HeldFolder::Result::kHeld);
         },
         false, DeleteResult::kBusy, nullptr},
    };
    // Two records in file 000, one more in file 002 behind the gap.
    const std::vector<DeletionRecord> records = {{1, 1, true}, {2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        test::RemoveDataFiles(card_.Path());
        ASSERT_TRUE(test::DeletionCard(records, 4).Write(card_.Path()));
        const bool gap =
            c.want == DeleteResult::kFilesBehindGap || c.want == DeleteResult::kLinkedFile;
        if (gap) {
            test::TempDir other;
            ASSERT_TRUE(test::DeletionCard({{3, 1}}, 4).Write(other.Path()));
            test::WriteFile(DataFileName(card_.Path(), 2),
                            test::ReadFile(DataFileName(other.Path(), 0)));
        }
        test::ScanAndSelect(card_.Path(), records);
        for (uint32_t i = 0; c.selectAll && i < GetRecordCount(); ++i) SetRecordSelected(i, true);
        c.prepare(card_.Path(), temp_.Path());
        const std::string file0 = test::ReadFile(DataFileName(card_.Path(), 0));
        const std::string file2 =
            gap ? test::ReadFile(DataFileName(card_.Path(), 2)) : std::string();

        EXPECT_EQ(DeleteRecords(card_.Path(), temp_.Path(), job_, &told_), c.want);
        const platform::IoError& error = told_.error;
        platform::SetIoObserver(nullptr);
        platform::ResetIoFault();
        g_heldByAnotherJob.Release();
        EXPECT_TRUE(test::ReadFile(DataFileName(card_.Path(), 0)) == file0) << "file 000 changed";
        if (gap) {
            EXPECT_TRUE(test::ReadFile(DataFileName(card_.Path(), 2)) == file2)
                << "the file behind the gap changed";
        }
        if (c.wantPathEnd != nullptr) {
            EXPECT_TRUE(error.path.ends_with(c.wantPathEnd)) << error.path;
        }
        if (c.want == DeleteResult::kCardNotWritable) {
            EXPECT_EQ(error.code, EROFS);
        }
        EXPECT_FALSE(test::AnyDataFileIn(temp_.Path())) << "nothing is copied";
        EXPECT_EQ(told_.copiesFolder, "");
        ::unlink(DataFileName(card_.Path(), 1).c_str());
        ::unlink(DataFileName(card_.Path(), 2).c_str());
    }
}

// The card refuses the removal of its first file although its folder took a test file: nothing
// was changed, so the deletion checks that the card is as it was and takes its copies away. A card
// that reads otherwise than its copies (changed by another program meanwhile) keeps them.
std::string g_cardFirstFile;
bool g_changeTheCardAtTheRefusal = false;
void RefuseTheFirstRemoval(platform::IoOp op, const std::string& path) {
    if (op != platform::IoOp::kDelete || path != g_cardFirstFile) return;
    platform::SetIoFault(1, platform::IoFaultMode::kFail, EROFS);
    if (!g_changeTheCardAtTheRefusal) return;
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0) << path;
    const char changed = 0x5A;
    // Past the first block's header: the card still scans as it did.
    EXPECT_EQ(::pwrite(fd, &changed, 1, 4096), 1);
    ::close(fd);
}

TEST_F(DeleteRecordsTest, ACardThatKeepsItsFirstFileIsLeftAsItWasWithoutCopies) {
    const std::vector<DeletionRecord> records = {{1, 3}, {2, 2, true}, {3, 2}};
    struct Case {
        const char* what;
        bool changed;
        DeleteResult want;
    };
    const Case cases[] = {
        {"the card as it was", false, DeleteResult::kCardUnchanged},
        {"the card changed meanwhile", true, DeleteResult::kCardDeleteFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(test::DeletionCard(records, 4).Write(card_.Path()));
        test::ScanAndSelect(card_.Path(), records);
        const std::vector<std::string> before = SetFiles(card_.Path());
        g_cardFirstFile = DataFileName(card_.Path(), 0);
        g_changeTheCardAtTheRefusal = c.changed;
        platform::SetIoObserver(&RefuseTheFirstRemoval);
        const DeleteResult result = DeleteRecords(card_.Path(), temp_.Path(), job_, &told_);
        const platform::IoError& error = told_.error;
        platform::SetIoObserver(nullptr);
        platform::ResetIoFault();
        EXPECT_EQ(result, c.want);
        EXPECT_EQ(error.path, g_cardFirstFile);
        EXPECT_EQ(error.code, EROFS);
        if (c.changed) {
            // The copies are the card as it was copied: they stay, listed, for a restore.
            EXPECT_TRUE(test::AnyDataFileIn(temp_.Path()));
            EXPECT_TRUE(DeletionCopiesListed(temp_.Path()));
            EXPECT_NE(told_.copiesFolder, "");
            test::RemoveDataFiles(temp_.Path());
        } else {
            EXPECT_TRUE(SetFiles(card_.Path()) == before);
            EXPECT_FALSE(test::AnyDataFileIn(temp_.Path()));
            EXPECT_EQ(told_.copiesFolder, "");
        }
    }
}

// Clean waits for no deletion or restore: while one holds the card, it deletes nothing.
TEST_F(DeleteRecordsTest, CleanRefusesACardThatAnotherJobHolds) {
    ASSERT_TRUE(test::DeletionCard({{1, 2}}, 4).Write(card_.Path()));
    platform::HeldFolder held;
    ASSERT_EQ(held.Take(card_.Path()), platform::HeldFolder::Result::kHeld);
    platform::IoError error;
    EXPECT_FALSE(DeleteDataFiles(card_.Path(), &error));
    EXPECT_EQ(error.code, EBUSY);
    EXPECT_TRUE(test::FileThere(DataFileName(card_.Path(), 0)));
    held.Release();
    EXPECT_TRUE(DeleteDataFiles(card_.Path(), &error));
    EXPECT_FALSE(test::FileThere(DataFileName(card_.Path(), 0)));
}

// The card's folder swapped for an empty one while Clean runs (a card unmounted under it): Clean
// goes on in the folder it holds, and does not say that the folder now under the card's name was
// cleaned.
std::string g_cleanedCard;
void SwapTheCardAtTheFirstRemoval(platform::IoOp op, const std::string&) {
    if (op != platform::IoOp::kDelete) return;
    platform::SetIoObserver(nullptr);
    ASSERT_EQ(::rename(g_cleanedCard.c_str(), (g_cleanedCard + ".away").c_str()), 0);
    ASSERT_EQ(::mkdir(g_cleanedCard.c_str(), 0755), 0);
}

TEST_F(DeleteRecordsTest, CleanOfACardThatWentAwayIsNotToldAsDone) {
    g_cleanedCard = card_.Join("card");
    ASSERT_EQ(::mkdir(g_cleanedCard.c_str(), 0755), 0);
    ASSERT_TRUE(test::DeletionCard({{1, 2}, {2, 2}}, 1).Write(g_cleanedCard));
    platform::SetIoObserver(&SwapTheCardAtTheFirstRemoval);
    platform::IoError error;
    EXPECT_EQ(CleanCard(g_cleanedCard, &error), CleanResult::kFailed);
    platform::SetIoObserver(nullptr);
    EXPECT_EQ(error.code, platform::kErrorFolderGone) << error.Message();
    EXPECT_FALSE(test::AnyDataFileIn(g_cleanedCard + ".away")) << "Clean stopped half-way";
}

// A table from a cancelled scan lacks records; deleting by it would drop them.
TEST_F(DeleteRecordsTest, RefusesATableFromACancelledScan) {
    std::vector<DeletionRecord> records = {{1, 3}, {2, 2, true}, {3, 2}};
    ASSERT_TRUE(test::DeletionCard(records, 4).Write(card_.Path()));
    test::ScanAndSelect(card_.Path(), records);
    TheRecordTable().Count = 2;  // as if the scan had stopped before the third record
    std::vector<std::string> before = SetFiles(card_.Path());
    EXPECT_EQ(Delete(), DeleteResult::kCardChanged);
    EXPECT_EQ(SetFiles(card_.Path()), before);
    EXPECT_FALSE(test::AnyDataFileIn(temp_.Path()));
}

// The card's files opened by the scan: a cancel or a refusal arrives at the opening of one of
// them, as if the user had pressed Cancel there or the file did not let itself be read.
std::string g_scanStopPath;
bool g_scanStopRefuses = false;
int g_scanRefusedOpen = 1;  // the opening that is refused: the first sizes the file
JobControl* g_scanStopJob = nullptr;
int g_scanStopOpens = 0;

void StopScanAtPath(platform::IoOp op, const std::string& path) {
    if (op != platform::IoOp::kOpen || path != g_scanStopPath) return;
    ++g_scanStopOpens;
    if (g_scanStopRefuses) {
        if (g_scanStopOpens == g_scanRefusedOpen)
            platform::SetIoFault(1, platform::IoFaultMode::kFail, EACCES);
    } else if (g_scanStopOpens == 2) {  // the first opening only sizes it
        g_scanStopJob->RequestCancel();
    }
}

// A list that is not the whole card: deleting by it, every record or some, would take blocks
// nobody saw. The card and the temporary folder stay as they are.
TEST_F(DeleteRecordsTest, RefusesAListThatIsNotTheWholeCard) {
    enum class How {
        kCancelled,
        kCancelledRescan,
        kReadError,
        kReadErrorAfterSizing,
        kChangedAfterScan,
        kTableFull,         // the record too many starts a data file
        kTableFullMidFile,  // it lies in the middle of one
    };
    struct Case {
        const char* name;
        How how;
        bool selectAll;
        DeleteResult want;
    };
    const Case cases[] = {
        {"scan cancelled, every record selected", How::kCancelled, true,
         DeleteResult::kListIncomplete},
        {"scan cancelled, one record selected", How::kCancelled, false,
         DeleteResult::kListIncomplete},
        {"a rescan cancelled after a complete scan, one record selected", How::kCancelledRescan,
         false, DeleteResult::kListIncomplete},
        {"scan stopped at a file that does not open, every record selected", How::kReadError, true,
         DeleteResult::kListIncomplete},
        {"scan stopped at a file that opens for its size but not for reading, one selected",
         How::kReadErrorAfterSizing, false, DeleteResult::kListIncomplete},
        {"card changed since the scan, every record selected", How::kChangedAfterScan, true,
         DeleteResult::kCardChanged},
        {"table full, every record selected", How::kTableFull, true, DeleteResult::kListIncomplete},
        {"table full in the middle of a data file, one record selected", How::kTableFullMidFile,
         false, DeleteResult::kListIncomplete},
    };
    const std::vector<DeletionRecord> records = {{1, 3}, {2, 2}, {3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        test::RemoveDataFiles(card_.Path());
        const bool tableFull = c.how == How::kTableFull || c.how == How::kTableFullMidFile;
        if (tableFull) {
            CardBuilder card(c.how == How::kTableFull ? 2500 : 2499);
            for (uint32_t id = 1; id <= kMaxRecords + 1; ++id)
                card.AddRecord(test::DeletionRecordSpec({id, 1}, false));
            ASSERT_TRUE(card.Write(card_.Path(), /*sparse=*/true));
        } else {
            ASSERT_TRUE(test::DeletionCard(records, 3).Write(card_.Path()));
        }
        g_scanStopPath = DataFileName(card_.Path(), 2);
        g_scanStopRefuses = c.how == How::kReadError || c.how == How::kReadErrorAfterSizing;
        g_scanRefusedOpen = c.how == How::kReadErrorAfterSizing ? 2 : 1;
        g_scanStopJob = &job_;
        g_scanStopOpens = 0;
        if (c.how == How::kCancelledRescan) {
            ASSERT_EQ(ScanRecords(card_.Path(), job_), ScanResult::kComplete);
            job_.Reset();
        }
        if (c.how == How::kCancelled || c.how == How::kCancelledRescan ||
            c.how == How::kReadError || c.how == How::kReadErrorAfterSizing)
            platform::SetIoObserver(&StopScanAtPath);
        ScanRecords(card_.Path(), job_);
        platform::SetIoObserver(nullptr);
        platform::ResetIoFault();
        ASSERT_GT(GetRecordCount(), 0u);
        if (c.how == How::kChangedAfterScan) {
            // Another manager added a recording to the card meanwhile.
            std::vector<DeletionRecord> more = records;
            more.push_back({4, 2});
            ASSERT_TRUE(test::DeletionCard(more, 3).Write(card_.Path()));
        }
        for (uint32_t i = 0; i < GetRecordCount(); ++i)
            ASSERT_TRUE(SetRecordSelected(i, c.selectAll || i == 0));
        std::vector<uint64_t> sizesBefore;
        for (unsigned i = 0; test::FileThere(DataFileName(card_.Path(), i)); ++i)
            sizesBefore.push_back(test::SizeOfFile(DataFileName(card_.Path(), i)));
        const std::set<std::string> before =
            tableFull ? std::set<std::string>{} : test::BlocksIn(card_.Path());

        job_.Reset();
        EXPECT_EQ(DeleteRecords(card_.Path(), temp_.Path(), job_, &told_), c.want);
        std::vector<uint64_t> sizesAfter;
        for (unsigned i = 0; test::FileThere(DataFileName(card_.Path(), i)); ++i)
            sizesAfter.push_back(test::SizeOfFile(DataFileName(card_.Path(), i)));
        EXPECT_EQ(sizesAfter, sizesBefore);
        if (!tableFull) {
            EXPECT_TRUE(test::BlocksIn(card_.Path()) == before) << "the card changed";
        }
        EXPECT_FALSE(test::AnyDataFileIn(temp_.Path()));
        EXPECT_EQ(told_.copiesFolder, "");
    }
    test::RemoveDataFiles(card_.Path());
}

// A working folder that takes no copies (read-only, or its device gone) fails the copy-out, and
// every later step there fails as well: the deletion must not claim copies that it never made.
std::string g_noCopiesFrom;
void FailFromTheFirstCopy(platform::IoOp op, const std::string& path) {
    if (op == platform::IoOp::kCreate && path == g_noCopiesFrom)
        platform::SetIoFault(1, platform::IoFaultMode::kFailOnward, EROFS);
}

TEST_F(DeleteRecordsTest, AWorkingFolderThatTakesNoCopiesClaimsNone) {
    std::vector<DeletionRecord> records = {{1, 3}, {2, 2, true}, {3, 2}};
    ASSERT_TRUE(test::DeletionCard(records, 4).Write(card_.Path()));
    test::ScanAndSelect(card_.Path(), records);
    std::vector<std::string> before = SetFiles(card_.Path());
    g_noCopiesFrom = DataFileName(temp_.Path(), 0);
    platform::SetIoObserver(&FailFromTheFirstCopy);
    const DeleteResult result = DeleteRecords(card_.Path(), temp_.Path(), job_, &told_);
    const platform::IoError& error = told_.error;
    platform::SetIoObserver(nullptr);
    platform::ResetIoFault();
    EXPECT_EQ(result, DeleteResult::kCopyFailed);
    EXPECT_EQ(error.path, g_noCopiesFrom) << error.Message();
    EXPECT_EQ(error.code, EROFS);
    EXPECT_EQ(told_.copiesFolder, "");
    EXPECT_EQ(SetFiles(card_.Path()), before);
}

// The temporary folder may default to the current folder.
TEST_F(DeleteRecordsTest, CopiesGoToTheCurrentFolderByDefault) {
    std::vector<DeletionRecord> records = {{1, 2, true}, {2, 2}};
    ASSERT_TRUE(test::DeletionCard(records, 4).Write(card_.Path()));
    test::ScanAndSelect(card_.Path(), records);
    test::ScopedCurrentFolder here(temp_.Path());
    // The first operation after the reads of the records' first and last blocks (an open, four
    // reads) and the card's write test (5 operations) fails: nothing is copied, nothing is left.
    platform::SetIoFault(11, platform::IoFaultMode::kFail);
    EXPECT_EQ(DeleteRecords(card_.Path(), kCurrentFolder, job_, &told_), DeleteResult::kCopyFailed);
    platform::ResetIoFault();
    test::ScanAndSelect(card_.Path(), records);
    platform::SetIoFault(13, platform::IoFaultMode::kFail);  // the first write of a copy
    EXPECT_EQ(DeleteRecords(card_.Path(), kCurrentFolder, job_, &told_), DeleteResult::kCopyFailed);
    EXPECT_FALSE(test::AnyDataFileIn(temp_.Path()));
    platform::ResetIoFault();
    test::ScanAndSelect(card_.Path(), records);
    EXPECT_EQ(DeleteRecords(card_.Path(), kCurrentFolder, job_, &told_), DeleteResult::kOk);
    EXPECT_EQ(test::SizeOfFile(DataFileName(card_.Path(), 0)), 2u * kBlockSize);
}

// Progress reaches the scale and no further, also when the set holds blocks of no record.
TEST_F(DeleteRecordsTest, ProgressStaysWithinTheScale) {
    CardBuilder card(4);
    test::CardBlock unused;
    unused.fields.id = 0;
    for (int i = 0; i < 6; ++i) card.AddBlock(unused);
    card.AddRecord(test::DeletionRecordSpec({1, 2}, true));
    card.AddRecord(test::DeletionRecordSpec({2, 1}, true));
    ASSERT_TRUE(card.Write(card_.Path()));
    test::ScanAndSelect(card_.Path(), {{1, 2}, {2, 1, true}});
    std::atomic<bool> done{false};
    std::atomic<uint32_t> highest{0};
    std::thread watch([&] {
        while (!done) {
            uint32_t p = Progress();
            if (p > highest) highest = p;
        }
    });
    DeleteResult result = Delete();
    done = true;
    watch.join();
    EXPECT_EQ(result, DeleteResult::kOk);
    EXPECT_EQ(Progress(), static_cast<uint32_t>(kDeletionScale));
    EXPECT_LE(highest.load(), static_cast<uint32_t>(kDeletionScale));
}

// Every file operation of a deletion made to fail in turn: the deletion reports the failure, and
// the card plus the temporary copies still hold every kept block. When it says no copies were
// kept, there are none, and the card is as it was.
TEST_F(DeleteRecordsTest, AFailureAtAnyStepLosesNothing) {
    std::vector<DeletionRecord> records = {{1, 3}, {2, 2, true}, {3, 4, false, 2}, {4, 3}};
    CardBuilder card = test::DeletionCard(records, 3);
    ASSERT_TRUE(card.Write(card_.Path()));
    std::vector<std::string> original = SetFiles(card_.Path());
    std::vector<std::string> kept = test::KeptBlocks(card, card_.Path(), records);

    test::ScanAndSelect(card_.Path(), records);
    platform::ResetIoFault();
    ASSERT_EQ(Delete(), DeleteResult::kOk);
    const uint64_t operations = platform::IoOperationCount();
    ASSERT_GT(operations, 20u);

    for (uint64_t n = 1; n <= operations; ++n) {
        SCOPED_TRACE("operation " + std::to_string(n));
        test::RemoveDataFiles(card_.Path());
        test::RemoveDataFiles(temp_.Path());
        ASSERT_TRUE(card.Write(card_.Path()));
        test::ScanAndSelect(card_.Path(), records);
        platform::ResetIoFault();
        platform::SetIoFault(n, platform::IoFaultMode::kFail);
        DeleteResult result = Delete();
        platform::ResetIoFault();
        EXPECT_NE(result, DeleteResult::kOk);
        EXPECT_LE(Progress(), static_cast<uint32_t>(kDeletionScale));

        std::set<std::string> found = test::BlocksIn(card_.Path());
        std::set<std::string> copies = test::BlocksIn(temp_.Path());
        found.insert(copies.begin(), copies.end());
        for (size_t b = 0; b < kept.size(); ++b) {
            EXPECT_TRUE(found.count(test::Masked(kept[b]))) << "kept block " << b << " lost";
        }
        if (told_.copiesFolder.empty()) {
            EXPECT_FALSE(test::AnyDataFileIn(temp_.Path()));
            // Rebuilt with its copies gone, only their folder's last flush failed; else the
            // card is as it was.
            if (result != DeleteResult::kCopiesNotRemoved) {
                EXPECT_TRUE(SetFiles(card_.Path()) == original)
                    << "result " << static_cast<int>(result) << ": the card changed";
            }
        } else {
            EXPECT_EQ(told_.copiesFolder, RealPath(temp_.Path()));
        }
    }
}

}  // namespace
}  // namespace zopt

namespace zopt {
namespace {

std::vector<std::pair<platform::IoOp, std::string>>* g_deletion_operations = nullptr;
void RecordDeletionOperation(platform::IoOp op, const std::string& path) {
    g_deletion_operations->emplace_back(op, path);
}

// A kill or an injected failure keeps the page cache, so no other test would notice copies that
// were still unflushed when the card's files went. The order of the file operations shows it:
// every copy is created, flushed and closed, and the copies' folder flushed, before the first
// removal on the card.
TEST_F(DeleteRecordsTest, CopiesAreFlushedAndClosedBeforeTheCardIsTouched) {
    std::vector<DeletionRecord> records = {{1, 3}, {2, 2, true}, {3, 4, false, 2}, {4, 3}};
    ASSERT_TRUE(test::DeletionCard(records, 3).Write(card_.Path()));
    test::ScanAndSelect(card_.Path(), records);
    const size_t cardFiles = SetFiles(card_.Path()).size();
    ASSERT_GT(cardFiles, 1u);
    std::vector<std::pair<platform::IoOp, std::string>> operations;
    g_deletion_operations = &operations;
    platform::SetIoObserver(&RecordDeletionOperation);
    const DeleteResult result = Delete();
    platform::SetIoObserver(nullptr);
    g_deletion_operations = nullptr;
    ASSERT_EQ(result, DeleteResult::kOk);

    auto first = [&](platform::IoOp op, const std::string& path) {
        for (size_t i = 0; i < operations.size(); ++i) {
            if (operations[i].first == op && operations[i].second == path) return i;
        }
        return operations.size();
    };
    size_t firstRemoval = operations.size();
    for (size_t i = 0; i < operations.size(); ++i) {
        if (operations[i].first == platform::IoOp::kDelete &&
            operations[i].second.rfind(card_.Path(), 0) == 0 &&
            operations[i].second.find(".zopt-write-test-") == std::string::npos) {
            firstRemoval = i;
            break;
        }
    }
    ASSERT_LT(firstRemoval, operations.size());
    unsigned copies = 0;
    for (unsigned j = 0; j < kMaxDataFiles; ++j) {
        const std::string copy = DataFileName(temp_.Path(), j);
        if (first(platform::IoOp::kCreate, copy) == operations.size()) break;
        ++copies;
        SCOPED_TRACE(copy);
        EXPECT_LT(first(platform::IoOp::kFlush, copy), firstRemoval);
        EXPECT_LT(first(platform::IoOp::kClose, copy), firstRemoval);
        EXPECT_LT(first(platform::IoOp::kFlush, copy), first(platform::IoOp::kClose, copy));
    }
    EXPECT_EQ(copies, cardFiles) << "one copy for each data file of the card";
    EXPECT_LT(first(platform::IoOp::kFlushFolder, temp_.Path()), firstRemoval);
}

}  // namespace
}  // namespace zopt

namespace zopt {
namespace {

// A kill keeps the page cache as well, so only the order of the file operations shows that each
// state of the copies' list is on the device before the step that relies on it: each list is
// flushed before it is renamed into place and the folder flushed after; the card is rewritten only
// after the "rewriting" list is there; the card's folder is flushed after its end of data; the
// copies go only after the "finished" list is there; the list goes after them, last.
TEST_F(DeleteRecordsTest, EachStateIsOnTheDeviceBeforeTheStepThatReliesOnIt) {
    std::vector<DeletionRecord> records = {{1, 3}, {2, 2, true}, {3, 4, false, 2}, {4, 3}};
    ASSERT_TRUE(test::DeletionCard(records, 3).Write(card_.Path()));
    test::ScanAndSelect(card_.Path(), records);
    std::vector<std::pair<platform::IoOp, std::string>> operations;
    g_deletion_operations = &operations;
    platform::SetIoObserver(&RecordDeletionOperation);
    const DeleteResult result = Delete();
    platform::SetIoObserver(nullptr);
    g_deletion_operations = nullptr;
    ASSERT_EQ(result, DeleteResult::kOk);

    using platform::IoOp;
    const size_t none = operations.size();
    // The first operation at or after |from| that matches; |none| when there is none.
    auto next = [&](size_t from, IoOp op, const auto& matches) {
        for (size_t i = from; i < operations.size(); ++i) {
            if (operations[i].first == op && matches(operations[i].second)) return i;
        }
        return none;
    };
    auto is = [](const std::string& want) {
        return [want](const std::string& path) { return path == want; };
    };
    const std::string list = temp_.Join(kDeletionCopiesListName);
    auto isCopy = [&](const std::string& path) {
        return path.rfind(temp_.Path(), 0) == 0 && path != list && path != list + ".new";
    };
    auto isCardFile = [&](const std::string& path) {
        return path.rfind(card_.Path(), 0) == 0 &&
               path.find(".zopt-write-test-") == std::string::npos;
    };

    std::vector<size_t> renames;
    for (size_t at = next(0, IoOp::kRename, is(list)); at != none;
         at = next(at + 1, IoOp::kRename, is(list)))
        renames.push_back(at);
    ASSERT_EQ(renames.size(), 3u) << "copied, rewriting, finished";
    std::vector<size_t> settled;  // where each list is on the device
    for (size_t k = 0; k < renames.size(); ++k) {
        SCOPED_TRACE("list " + std::to_string(k));
        const size_t from = k == 0 ? 0 : renames[k - 1];
        const size_t flushed = next(from, IoOp::kFlush, is(list + ".new"));
        EXPECT_LT(flushed, renames[k]) << "the list is flushed before its rename";
        settled.push_back(next(renames[k], IoOp::kFlushFolder, is(temp_.Path())));
        EXPECT_NE(settled.back(), none) << "the copies' folder is flushed after the rename";
    }
    const size_t firstCardRemoval = next(0, IoOp::kDelete, isCardFile);
    EXPECT_LT(settled[1], firstCardRemoval) << "the card changes after the rewriting list";
    EXPECT_LT(renames[0], renames[1]);

    size_t endOfData = none;
    for (size_t i = 0; i < operations.size(); ++i) {
        if (operations[i].first == IoOp::kWrite &&
            operations[i].second == DataFileName(card_.Path(), 0))
            endOfData = i;
    }
    ASSERT_NE(endOfData, none);
    EXPECT_LT(next(endOfData, IoOp::kFlush, is(DataFileName(card_.Path(), 0))), renames[2]);
    EXPECT_LT(next(endOfData, IoOp::kFlushFolder, is(card_.Path())), renames[2])
        << "the card's folder is flushed before the copies are finished with";

    const size_t firstCopyRemoval = next(0, IoOp::kDelete, isCopy);
    EXPECT_LT(settled[2], firstCopyRemoval) << "the copies go after the finished list";
    size_t lastCopyRemoval = none;
    for (size_t i = 0; i < operations.size(); ++i) {
        if (operations[i].first == IoOp::kDelete && isCopy(operations[i].second))
            lastCopyRemoval = i;
    }
    const size_t listRemoval = next(0, IoOp::kDelete, is(list));
    ASSERT_NE(listRemoval, none);
    EXPECT_LT(lastCopyRemoval, listRemoval);
    EXPECT_LT(next(lastCopyRemoval, IoOp::kFlushFolder, is(temp_.Path())), listRemoval)
        << "the copies' removal is on the device before the list goes";
    EXPECT_NE(next(listRemoval, IoOp::kFlushFolder, is(temp_.Path())), none);
}

}  // namespace
}  // namespace zopt

namespace zopt {
namespace {

// A deletion that cannot go on before the card changed (its "rewriting" list not written, or the
// card's first file refusing to go) drops its copies only while the card, read again, holds every
// block of them byte for byte. A card changed meanwhile by another program, in any file, keeps
// them.
enum class StopBefore { kRewritingList, kFirstRemoval };
StopBefore g_stopBefore = StopBefore::kRewritingList;
std::string g_stopList;
std::string g_stopCardFile;
void (*g_changeTheCard)(const std::string& card) = nullptr;
std::string g_changedCard;
int g_listRenames = 0;

void StopTheDeletionThere(platform::IoOp op, const std::string& path) {
    const bool there =
        g_stopBefore == StopBefore::kRewritingList
            ? op == platform::IoOp::kRename && path == g_stopList && ++g_listRenames == 2
            : op == platform::IoOp::kDelete && path == g_stopCardFile;
    if (!there) return;
    platform::SetIoFault(1, platform::IoFaultMode::kFail, EROFS);
    platform::SetIoObserver(nullptr);
    g_changeTheCard(g_changedCard);
}

TEST_F(DeleteRecordsTest, ADeletionThatCannotGoOnKeepsItsCopiesUnlessTheCardHoldsThem) {
    const std::vector<DeletionRecord> records = {{1, 3}, {2, 2, true}, {3, 4}};
    struct Change {
        const char* name;
        void (*change)(const std::string& card);
        bool cardAsCopied;
    };
    const Change changes[] = {
        {"the card as it was", [](const std::string&) {}, true},
        {"a payload byte of the card's last file changed",
         [](const std::string& card) {
             const std::string last = DataFileName(card, 2);
             std::string bytes = test::ReadFile(last);
             bytes[kBlockSize / 2] = static_cast<char>(bytes[kBlockSize / 2] ^ 0x33);
             test::WriteFile(last, bytes);
         },
         false},
        {"the last block of the card cut off",
         [](const std::string& card) {
             const std::string last = DataFileName(card, 2);
             ASSERT_EQ(
                 ::truncate(last.c_str(), static_cast<off_t>(test::SizeOfFile(last) - kBlockSize)),
                 0);
         },
         false},
    };
    for (StopBefore stop : {StopBefore::kRewritingList, StopBefore::kFirstRemoval}) {
        for (const Change& c : changes) {
            SCOPED_TRACE(std::string(c.name) + (stop == StopBefore::kRewritingList
                                                    ? ", the rewriting list not written"
                                                    : ", the first file kept"));
            SetUp();
            test::RemoveDataFiles(card_.Path());
            test::RemoveDataFiles(temp_.Path());
            ASSERT_TRUE(test::DeletionCard(records, 3).Write(card_.Path()));
            test::ScanAndSelect(card_.Path(), records);
            g_stopBefore = stop;
            g_stopList = temp_.Join(kDeletionCopiesListName);
            g_stopCardFile = DataFileName(card_.Path(), 0);
            g_changeTheCard = c.change;
            g_changedCard = card_.Path();
            g_listRenames = 0;
            platform::SetIoObserver(&StopTheDeletionThere);
            const DeleteResult result = Delete();
            platform::SetIoObserver(nullptr);
            platform::ResetIoFault();
            EXPECT_NE(result, DeleteResult::kOk);
            if (c.cardAsCopied) {
                EXPECT_FALSE(test::AnyDataFileIn(temp_.Path())) << "the copies stayed";
                EXPECT_EQ(told_.copiesFolder, "");
            } else {
                EXPECT_TRUE(test::AnyDataFileIn(temp_.Path())) << "the copies went";
                EXPECT_EQ(told_.copiesFolder, RealPath(temp_.Path()));
            }
        }
    }
}

// Copies that a deletion made and may drop, as the card was never touched, go with their list;
// a list that cannot be removed is told, and the copies' folder named.
std::string g_stuckList;
void KeepTheListAtItsRemoval(platform::IoOp op, const std::string& path) {
    if (op == platform::IoOp::kDelete && path == g_stuckList)
        platform::SetIoFault(1, platform::IoFaultMode::kFail, EACCES);
}

TEST_F(DeleteRecordsTest, CopiesDroppedWithAListThatStaysAreTold) {
    const std::vector<DeletionRecord> records = {{1, 3}, {2, 2, true}, {3, 2}};
    ASSERT_TRUE(test::DeletionCard(records, 4).Write(card_.Path()));
    test::ScanAndSelect(card_.Path(), records);
    // Another manager added a recording meanwhile: the copies do not match the list, and go.
    ASSERT_TRUE(test::DeletionCard({{1, 3}, {2, 2}, {3, 2}, {4, 1}}, 4).Write(card_.Path()));
    g_stuckList = temp_.Join(kDeletionCopiesListName);
    platform::SetIoObserver(&KeepTheListAtItsRemoval);
    const DeleteResult result = Delete();
    platform::SetIoObserver(nullptr);
    platform::ResetIoFault();
    EXPECT_EQ(result, DeleteResult::kCardChanged);
    EXPECT_EQ(told_.error.path, g_stuckList) << told_.error.Message();
    EXPECT_EQ(told_.copiesFolder, RealPath(temp_.Path()));
    EXPECT_TRUE(DeletionCopiesListed(temp_.Path()));
}

// The card's own write test leaves nothing on the card, whether the deletion goes on or is
// refused, and whether its probe could be flushed or not.
bool ProbeLeftIn(const std::string& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with(".zopt-write-test-")) return true;
    }
    return false;
}

platform::IoOp g_probeFailsAt = platform::IoOp::kNone;
void FailTheProbe(platform::IoOp op, const std::string& path) {
    if (op == g_probeFailsAt && path.find(".zopt-write-test-") != std::string::npos)
        platform::SetIoFault(1, platform::IoFaultMode::kFail, EIO);
}

TEST_F(DeleteRecordsTest, TheCardsWriteTestLeavesNothingBehind) {
    const std::vector<DeletionRecord> records = {{1, 3}, {2, 2, true}, {3, 2}};
    struct Case {
        const char* name;
        platform::IoOp failing;
        DeleteResult want;
    };
    const Case cases[] = {
        {"the probe goes through", platform::IoOp::kNone, DeleteResult::kOk},
        {"its flush fails", platform::IoOp::kFlush, DeleteResult::kCardNotWritable},
        {"its close fails", platform::IoOp::kClose, DeleteResult::kCardNotWritable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        test::RemoveDataFiles(card_.Path());
        ASSERT_TRUE(test::DeletionCard(records, 4).Write(card_.Path()));
        test::ScanAndSelect(card_.Path(), records);
        g_probeFailsAt = c.failing;
        platform::SetIoObserver(&FailTheProbe);
        EXPECT_EQ(Delete(), c.want);
        platform::SetIoObserver(nullptr);
        platform::ResetIoFault();
        EXPECT_FALSE(ProbeLeftIn(card_.Path()));
    }
}

}  // namespace
}  // namespace zopt
