// Copies that a deletion left in the working folder, found at a later start: what they are told
// to be, and what putting the card back or removing them does. Whatever the copies and the card,
// Yes to every question loses no block that either of them held.
#include "recordings/copies_list.h"
#include "recordings/copies_restore.h"
#include "recordings/left_copies.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "platform/held_folder.h"
#include "platform/io_fault.h"
#include "recordings/card_format.h"
#include "recordings/data_files.h"
#include "recordings/data_set_copy.h"
#include "recordings/delete_records.h"
#include "recordings/deletion_phases.h"
#include "recordings/deletion_test_card.h"
#include "recordings/record_table.h"
#include "support/card_fixture.h"
#include "support/fake_device_tree.h"
#include "support/temp_dir.h"

namespace zopt {
namespace {

using test::DeletionRecord;

const std::vector<DeletionRecord> kCopiedRecords = {{1, 3}, {2, 2, true}, {3, 4}};

std::string ListIn(const std::string& folder) {
    return folder + "/" + kDeletionCopiesListName;
}

// A deletion of record 2 that stops at its first write-back: the card's files are gone, and the
// copies with their list in |temp| hold every record.
void LeaveCopiesOfARewrite(const std::string& card, const std::string& temp) {
    ASSERT_TRUE(test::DeletionCard(kCopiedRecords, 3).Write(card));
    ResetRecordTable();
    test::ScanAndSelect(card, kCopiedRecords);
    const DeleteResult result = test::DeleteUpToTheWriteBack(card, temp);
    ResetRecordTable();
    ASSERT_EQ(result, DeleteResult::kRebuildFailed);
    ASSERT_EQ(FindLeftCopies(temp), LeftCopies::kRestorable);
}

// Sets the converted mark on the first block of data file |index|, as a conversion does.
void MarkConverted(const std::string& folder, unsigned index) {
    const std::string name = DataFileName(folder, index);
    std::string bytes = test::ReadFile(name);
    auto* header = reinterpret_cast<uint8_t*>(bytes.data());
    header[kHeaderFlagsOffset] |= kFlagConverted;
    StoreLe32(header + kHeaderCheckWordOffset, 0);
    StoreLe32(header + kHeaderCheckWordOffset, BlockCheckWord(header));
    test::WriteFile(name, bytes);
}

// The earlier release's list: the lengths only.
void WriteEarlierReleaseList(const std::string& temp) {
    std::string text = "zopt-h264_v1 copies\n";
    for (unsigned j = 0; test::FileThere(DataFileName(temp, j)); ++j)
        text += std::to_string(test::SizeOfFile(DataFileName(temp, j))) + "\n";
    test::WriteFile(ListIn(temp), text + "end\n");
}

// Flips a byte of a block's payload: the header, and so the scan, see nothing of it.
void ChangeAPayloadByte(const std::string& file, uint64_t offset) {
    std::string bytes = test::ReadFile(file);
    ASSERT_LT(offset, bytes.size());
    bytes[offset] = static_cast<char>(bytes[offset] ^ 0x5A);
    test::WriteFile(file, bytes);
}

// A list of this release in |state| that names the data files in |temp| as they are.
void ListTheCopies(const std::string& temp, CopiesState state) {
    CopiesList list;
    list.state = state;
    for (unsigned j = 0; test::FileThere(DataFileName(temp, j)); ++j)
        list.lengths.push_back(test::SizeOfFile(DataFileName(temp, j)));
    ASSERT_TRUE(WriteDeletionCopiesList(temp, list, nullptr));
}

// The card as the recorder left it but for record 2: what a rewrite had written back of it.
void WritePartOfTheCard(const std::string& card) {
    ASSERT_TRUE(test::DeletionCard({{1, 3}}, 3).Write(card));
}

// The blocks of recordings in |folder|, with the bytes the program writes itself (the converted
// mark besides the end of the data) cleared: what losing a block means to the user.
std::set<std::string> RecordingBlocksIn(const std::string& folder) {
    std::set<std::string> blocks;
    for (std::string block : test::BlocksIn(folder)) {
        if (ParseBlockHeader(reinterpret_cast<const uint8_t*>(block.data())).RecordId == 0)
            continue;
        block[kHeaderFlagsOffset] = static_cast<char>(block[kHeaderFlagsOffset] & ~kFlagConverted);
        blocks.insert(block);
    }
    return blocks;
}

unsigned SetFileCount(const std::string& folder) {
    unsigned n = 0;
    while (test::FileThere(DataFileName(folder, n))) ++n;
    return n;
}

platform::HeldFolder g_otherJob;

// Putting the card back: only onto the card the copies came from, on the volume they came from,
// from copies that are whole, and never while another job holds the card or the copies. Refused,
// the card and the copies stay as they are.
TEST(RestoreCopiesTest, PutsTheCardBackOnlyWhereTheCopiesBelong) {
    struct Case {
        const char* name;
        void (*prepare)(const std::string& card, const std::string& temp);
        RestoreResult want;
        bool cardIsTheCopiesFolder = false;
    };
    const Case cases[] = {
        {"the card as the deletion left it", nullptr, RestoreResult::kOk},
        {"a record converted since",
         [](const std::string& card, const std::string&) {
             WritePartOfTheCard(card);
             MarkConverted(card, 0);
         },
         RestoreResult::kOk},
        {"a rebuilt file right after the old set",
         [](const std::string& card, const std::string& temp) {
             WritePartOfTheCard(card);
             unsigned n = 0;
             while (test::FileThere(DataFileName(temp, n))) ++n;
             test::WriteFile(DataFileName(card, n),
                             test::ReadBytes(DataFileName(temp, 0), 0, kBlockSize));
         },
         RestoreResult::kOk},
        {"a record since, in a file behind the copies' set",
         [](const std::string& card, const std::string& temp) {
             WritePartOfTheCard(card);
             unsigned n = 0;
             while (test::FileThere(DataFileName(temp, n))) ++n;
             test::TempDir other;
             ASSERT_TRUE(test::DeletionCard({{9, 1}}, 3).Write(other.Path()));
             test::WriteFile(DataFileName(card, n + 1),
                             test::ReadFile(DataFileName(other.Path(), 0)));
         },
         RestoreResult::kOtherCard},
        {"another volume in the card's place",
         [](const std::string&, const std::string& temp) {
             CopiesList list;
             ASSERT_TRUE(ReadDeletionCopiesList(temp, &list));
             list.device += 1;
             ASSERT_TRUE(WriteDeletionCopiesList(temp, list, nullptr));
         },
         RestoreResult::kOtherVolume},
        {"the earlier release's list, the card holding blocks of the copies",
         [](const std::string& card, const std::string& temp) {
             WriteEarlierReleaseList(temp);
             WritePartOfTheCard(card);
         },
         RestoreResult::kOk},
        {"the earlier release's list, an empty folder that is no volume's root",
         [](const std::string&, const std::string& temp) { WriteEarlierReleaseList(temp); },
         RestoreResult::kOtherVolume},
        {"a copy shorter than its list",
         [](const std::string&, const std::string& temp) {
             ASSERT_EQ(::truncate(DataFileName(temp, 0).c_str(),
                                  static_cast<off_t>(test::SizeOfFile(DataFileName(temp, 0)) -
                                                     kBlockSize)),
                       0);
         },
         RestoreResult::kCopiesIncomplete},
        {"the card held by another job",
         [](const std::string& card, const std::string&) {
             ASSERT_EQ(g_otherJob.Take(card), platform::HeldFolder::Result::kHeld);
         },
         RestoreResult::kBusy},
        {"the copies held by another job",
         [](const std::string&, const std::string& temp) {
             ASSERT_EQ(g_otherJob.Take(temp), platform::HeldFolder::Result::kHeld);
         },
         RestoreResult::kBusy},
        {"the card's folder is the copies' folder", nullptr, RestoreResult::kInCardFolder, true},
    };
    // The volume here is told by device and file system id, whatever the machine's own disks.
    const test::FakeDeviceTree noUuids;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir cardDir;
        test::TempDir tempDir;
        ASSERT_TRUE(test::DeletionCard(kCopiedRecords, 3).Write(cardDir.Path()));
        const std::set<std::string> original = test::BlocksIn(cardDir.Path());
        const unsigned originalFiles = SetFileCount(cardDir.Path());
        LeaveCopiesOfARewrite(cardDir.Path(), tempDir.Path());
        if (c.prepare) c.prepare(cardDir.Path(), tempDir.Path());
        const std::string card = c.cardIsTheCopiesFolder ? tempDir.Path() : cardDir.Path();
        const std::set<std::string> cardBefore = test::BlocksIn(cardDir.Path());
        std::vector<std::string> copiesBefore;
        for (unsigned j = 0; test::FileThere(DataFileName(tempDir.Path(), j)); ++j)
            copiesBefore.push_back(test::ReadFile(DataFileName(tempDir.Path(), j)));
        const std::string listBefore = test::ReadFile(ListIn(tempDir.Path()));

        JobControl job;
        EXPECT_EQ(RestoreDeletionCopies(card, tempDir.Path(), job), c.want);
        g_otherJob.Release();
        if (c.want == RestoreResult::kOk) {
            EXPECT_TRUE(test::BlocksIn(cardDir.Path()) == original) << "the card is as it was";
            EXPECT_EQ(SetFileCount(cardDir.Path()), originalFiles) << "a file joins the set";
            EXPECT_FALSE(test::AnyDataFileIn(tempDir.Path()));
            continue;
        }
        EXPECT_TRUE(test::BlocksIn(cardDir.Path()) == cardBefore) << "the card was changed";
        for (unsigned j = 0; j < copiesBefore.size(); ++j) {
            EXPECT_TRUE(test::ReadFile(DataFileName(tempDir.Path(), j)) == copiesBefore[j])
                << "copy " << j << " was changed";
        }
        EXPECT_EQ(test::ReadFile(ListIn(tempDir.Path())), listBefore);
    }
}

// The same card comes up under another device number in another reader or after a reboot, and
// the kernel derives its file system id from that number too: where the list and the card
// folder's file system both have a UUID, the UUID alone tells the card's volume. Where either
// has none, device and file system id decide, so that an empty mount point (on the computer's
// own disk) is still refused.
TEST(RestoreCopiesTest, KnowsTheCardsVolumeByItsUuid) {
    struct Case {
        const char* name;
        const char* uuidAtDeletion;  // nullptr: the file system had none, or it was not found
        const char* uuidNow;
        bool otherDevice;  // the card folder's device number since is another
        RestoreResult want;
    };
    const Case cases[] = {
        {"the card in another reader", "1A2B-3C4D", "1A2B-3C4D", true, RestoreResult::kOk},
        {"the card in the same reader", "1A2B-3C4D", "1A2B-3C4D", false, RestoreResult::kOk},
        {"another file system under the card's device number", "1A2B-3C4D", "5E6F-7A8B", false,
         RestoreResult::kOtherVolume},
        {"the computer's own disk under the empty mount point", "1A2B-3C4D",
         "0f3c5c1e-9a7b-4c43-8a53-2d2e0e0f5a11", true, RestoreResult::kOtherVolume},
        {"a file system without one under the empty mount point", "1A2B-3C4D", nullptr, true,
         RestoreResult::kOtherVolume},
        {"the card's UUID not found now, same device", "1A2B-3C4D", nullptr, false,
         RestoreResult::kOk},
        {"a list without one, another device", nullptr, "1A2B-3C4D", true,
         RestoreResult::kOtherVolume},
        {"a list without one, same device", nullptr, "1A2B-3C4D", false, RestoreResult::kOk},
        {"none on either side, another device", nullptr, nullptr, true,
         RestoreResult::kOtherVolume},
        {"none on either side, same device", nullptr, nullptr, false, RestoreResult::kOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir cardDir;
        test::TempDir tempDir;
        const test::FakeDeviceTree tree;
        const uint64_t device = test::DeviceOf(cardDir.Path());
        if (c.uuidAtDeletion != nullptr) tree.GiveUuid(device, c.uuidAtDeletion);
        ASSERT_TRUE(test::DeletionCard(kCopiedRecords, 3).Write(cardDir.Path()));
        const std::set<std::string> original = test::BlocksIn(cardDir.Path());
        LeaveCopiesOfARewrite(cardDir.Path(), tempDir.Path());
        CopiesList list;
        ASSERT_TRUE(ReadDeletionCopiesList(tempDir.Path(), &list));
        ASSERT_EQ(list.uuid, c.uuidAtDeletion != nullptr ? c.uuidAtDeletion : "");
        if (c.otherDevice) {
            list.device += 1;
            list.fsid += 1;
            ASSERT_TRUE(WriteDeletionCopiesList(tempDir.Path(), list, nullptr));
        }
        tree.Clear();
        if (c.uuidNow != nullptr) tree.GiveUuid(device, c.uuidNow);
        const std::set<std::string> cardBefore = test::BlocksIn(cardDir.Path());

        JobControl job;
        EXPECT_EQ(RestoreDeletionCopies(cardDir.Path(), tempDir.Path(), job), c.want);
        if (c.want == RestoreResult::kOk) {
            EXPECT_TRUE(test::BlocksIn(cardDir.Path()) == original) << "the card is as it was";
            EXPECT_FALSE(test::AnyDataFileIn(tempDir.Path()));
        } else {
            EXPECT_TRUE(test::BlocksIn(cardDir.Path()) == cardBefore) << "the card was changed";
            EXPECT_TRUE(test::AnyDataFileIn(tempDir.Path())) << "the copies went";
        }
    }
}

// A copy that the card's removal or another program takes away while the restore writes it back
// is told as what it is, not as a failed write, and the rest stays for a later try.
std::string g_changeCopy;
int g_changeOpens = 0;
bool g_removeCopy = false;
void ChangeACopyUnderTheRestore(platform::IoOp op, const std::string& path) {
    // The restore opens each copy once to check the card, then again to write it back.
    if (op != platform::IoOp::kOpen || path != g_changeCopy || ++g_changeOpens != 2) return;
    if (g_removeCopy) {
        ::unlink(path.c_str());
    } else {
        ASSERT_EQ(::truncate(path.c_str(), kBlockSize), 0);
    }
}

TEST(RestoreCopiesTest, ACopyChangedUnderTheRestoreIsToldAsSuch) {
    for (bool remove : {false, true}) {
        SCOPED_TRACE(remove ? "copy removed" : "copy cut short");
        test::TempDir cardDir;
        test::TempDir tempDir;
        LeaveCopiesOfARewrite(cardDir.Path(), tempDir.Path());
        g_changeCopy = DataFileName(tempDir.Path(), 1);
        g_changeOpens = 0;
        g_removeCopy = remove;
        platform::SetIoObserver(&ChangeACopyUnderTheRestore);
        JobControl job;
        CopiesJobOutcome told;
        const RestoreResult result =
            RestoreDeletionCopies(cardDir.Path(), tempDir.Path(), job, &told);
        platform::SetIoObserver(nullptr);
        EXPECT_EQ(result, RestoreResult::kCopiesChanged) << told.error.Message();
        EXPECT_EQ(FindLeftCopies(tempDir.Path()), LeftCopies::kRestorable);
    }
}

// The read-back is what tells that the card holds the copies: a card that returns other bytes
// than were written, or more of them, keeps the copies, and a later restore puts it right.
std::string g_spoilFile;
bool g_spoiled = false;
bool g_spoilByGrowing = false;
void SpoilTheCardBeforeItsReadBack(platform::IoOp op, const std::string& path) {
    if (op != platform::IoOp::kFlushFolder || g_spoiled || g_spoilFile.rfind(path, 0) != 0) return;
    g_spoiled = true;
    std::string bytes = test::ReadFile(g_spoilFile);
    if (g_spoilByGrowing) {
        bytes += bytes.substr(0, kBlockSize);
    } else {
        bytes[kBlockSize + 4096] ^= 0x5A;
    }
    test::WriteFile(g_spoilFile, bytes);
}

TEST(RestoreCopiesTest, ACardThatDoesNotReadBackKeepsTheCopies) {
    for (bool grow : {false, true}) {
        SCOPED_TRACE(grow ? "a block more" : "a byte changed");
        test::TempDir cardDir;
        test::TempDir tempDir;
        ASSERT_TRUE(test::DeletionCard(kCopiedRecords, 3).Write(cardDir.Path()));
        const std::set<std::string> original = test::BlocksIn(cardDir.Path());
        LeaveCopiesOfARewrite(cardDir.Path(), tempDir.Path());
        g_spoilFile = DataFileName(cardDir.Path(), 1);
        g_spoiled = false;
        g_spoilByGrowing = grow;
        platform::SetIoObserver(&SpoilTheCardBeforeItsReadBack);
        JobControl job;
        const RestoreResult result = RestoreDeletionCopies(cardDir.Path(), tempDir.Path(), job);
        platform::SetIoObserver(nullptr);
        ASSERT_TRUE(g_spoiled);
        EXPECT_EQ(result, RestoreResult::kCheckFailed);
        EXPECT_EQ(FindLeftCopies(tempDir.Path()), LeftCopies::kRestorable);
        EXPECT_EQ(RestoreDeletionCopies(cardDir.Path(), tempDir.Path(), job), RestoreResult::kOk);
        EXPECT_TRUE(test::BlocksIn(cardDir.Path()) == original);
    }
}

// Another card put into the card's reader slot while the copies are written back: the same mount
// point, device number and root folder as the card's, only its UUID tells it apart. The card the
// copies were written into is gone, and the copies stay.
const test::FakeDeviceTree* g_slotTree = nullptr;
uint64_t g_slotDevice = 0;
std::string g_slotCardFile;
bool g_slotSwapped = false;
void SwapTheCardInItsSlot(platform::IoOp op, const std::string& path) {
    if (op != platform::IoOp::kFlushFolder || g_slotSwapped || g_slotCardFile.rfind(path, 0) != 0)
        return;
    g_slotSwapped = true;
    g_slotTree->Clear();
    g_slotTree->GiveUuid(g_slotDevice, "5E6F-7A8B");
}

TEST(RestoreCopiesTest, ACardExchangedInItsSlotDuringTheRestoreKeepsTheCopies) {
    test::TempDir cardDir;
    test::TempDir tempDir;
    const test::FakeDeviceTree tree;
    const uint64_t device = test::DeviceOf(cardDir.Path());
    tree.GiveUuid(device, "1A2B-3C4D");
    LeaveCopiesOfARewrite(cardDir.Path(), tempDir.Path());
    g_slotTree = &tree;
    g_slotDevice = device;
    g_slotCardFile = DataFileName(cardDir.Path(), 0);
    g_slotSwapped = false;
    platform::SetIoObserver(&SwapTheCardInItsSlot);
    JobControl job;
    const RestoreResult result = RestoreDeletionCopies(cardDir.Path(), tempDir.Path(), job);
    platform::SetIoObserver(nullptr);
    g_slotTree = nullptr;
    ASSERT_TRUE(g_slotSwapped);
    EXPECT_EQ(result, RestoreResult::kCardGone);
    EXPECT_TRUE(test::AnyDataFileIn(tempDir.Path())) << "the copies went";
}

// Copies whose list names no volume (the earlier release's) go only into a card folder that
// holds data files of its own, whose blocks are then checked to be the copies', or into an empty
// one at the root of a volume other than the working folder's: an empty mount point on the
// working folder's disk, or an empty folder that is no mount point, is not the card.
TEST(RestoreCopiesTest, CopiesWithoutAVolumeGoOnlyWhereACardCanBe) {
    struct Case {
        const char* name;
        bool hasDataFiles;
        bool mountPoint;
        uint64_t cardDevice;
        bool want;
    };
    const uint64_t working = 7;
    const Case cases[] = {
        {"a folder with data files", true, false, working, true},
        {"an empty card at the root of its own volume", false, true, 9, true},
        {"an empty mount point on the working folder's disk", false, true, working, false},
        {"an empty folder that is no mount point", false, false, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TakesCopiesWithoutVolume(c.hasDataFiles, c.mountPoint,
                                           platform::VolumeId{c.cardDevice, 1, {}},
                                           platform::VolumeId{working, 2, {}}),
                  c.want);
    }
}

// A copy into the folder it copies from would create, that is empty, each file before reading
// it: refused, under whatever name the folder is given, with every file left as it was.
TEST(RestoreCopiesTest, ASetIsNeverCopiedIntoItsOwnFolder) {
    test::TempDir dir;
    test::TempDir other;
    ASSERT_TRUE(test::DeletionCard(kCopiedRecords, 3).Write(dir.Path()));
    const std::string link = other.Join("same");
    ASSERT_EQ(::symlink(dir.Path().c_str(), link.c_str()), 0);
    platform::HeldFolder from;
    ASSERT_TRUE(from.Open(dir.Path()));
    const std::vector<uint64_t> lengths = MeasureSet(from);
    ASSERT_FALSE(lengths.empty());
    const std::string before = test::ReadFile(DataFileName(dir.Path(), 0));
    std::vector<uint8_t> buffer(kCopyBufferBytes);
    for (const std::string& name : {dir.Path(), dir.Path() + "/.", link}) {
        for (CopyInto into : {CopyInto::kNewFiles, CopyInto::kExistingFiles}) {
            SCOPED_TRACE(name);
            platform::HeldFolder to;
            ASSERT_TRUE(to.Open(name));
            JobControl job;
            BlockProgress progress{job};
            platform::IoError error;
            EXPECT_FALSE(
                CopySet(from, to, lengths, into, buffer.data(), nullptr, progress, &error));
            EXPECT_TRUE(error.Failed());
            EXPECT_TRUE(test::ReadFile(DataFileName(dir.Path(), 0)) == before)
                << "file 000 emptied";
        }
    }
}

// The list is taken only whole: every line of it read, its end line last.
TEST(RestoreCopiesTest, AListIsReadOnlyWhole) {
    struct Case {
        const char* name;
        const char* text;
        bool whole;
        CopiesState state = CopiesState::kCopied;
        bool hasVolume = false;
        const char* uuid = "";
    };
    const Case cases[] = {
        {"this release's", "zopt-h264_v1 copies 2\nstate copied\nvolume 7 9\n131072\nend\n", true,
         CopiesState::kCopied, true},
        {"with the file system's UUID",
         "zopt-h264_v1 copies 2\nstate rewriting\nvolume 7 9\nuuid 1A2B-3C4D\n131072\nend\n", true,
         CopiesState::kRewriting, true, "1A2B-3C4D"},
        {"an empty UUID",
         "zopt-h264_v1 copies 2\nstate rewriting\nvolume 7 9\nuuid \n131072\nend\n", false},
        {"a UUID without a volume",
         "zopt-h264_v1 copies 2\nstate rewriting\nvolume -\nuuid 1A2B-3C4D\n131072\nend\n", false},
        {"cut inside the UUID", "zopt-h264_v1 copies 2\nstate rewriting\nvolume 7 9\nuuid 1A2B",
         false},
        {"finished, no copies left to name",
         "zopt-h264_v1 copies 2\nstate finished\nvolume -\nend\n", true, CopiesState::kFinished,
         false},
        {"the earlier release's", "zopt-h264_v1 copies\n131072\n262144\nend\n", true,
         CopiesState::kRewriting, false},
        {"without its end line", "zopt-h264_v1 copies 2\nstate rewriting\nvolume 7 9\n131072\n",
         false},
        {"the earlier release's without its end line", "zopt-h264_v1 copies\n131072\n", false},
        {"cut inside a number", "zopt-h264_v1 copies\n1310", false},
        {"a length that is no number", "zopt-h264_v1 copies\n13x072\nend\n", false},
        {"an unknown state", "zopt-h264_v1 copies 2\nstate maybe\nvolume -\n131072\nend\n", false},
        {"no copies while rewriting", "zopt-h264_v1 copies 2\nstate rewriting\nvolume -\nend\n",
         false},
        {"more after its end", "zopt-h264_v1 copies\n131072\nend\n131072\n", false},
        {"another head", "copies\n131072\nend\n", false},
    };
    test::TempDir temp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteFile(ListIn(temp.Path()), c.text);
        CopiesList list;
        ASSERT_EQ(ReadDeletionCopiesList(temp.Path(), &list), c.whole);
        if (!c.whole) continue;
        EXPECT_EQ(list.state, c.state);
        EXPECT_EQ(list.hasVolume, c.hasVolume);
        EXPECT_EQ(list.uuid, c.uuid);
    }
}

// What a start finds in the working folder, and Yes to its question: no block that the card or
// the copies held is lost, whoever made the copies and whenever.
TEST(LeftCopiesTest, YesToEveryQuestionLosesNoBlock) {
    enum class Answer { kNone, kPutBack, kRemove };
    struct Case {
        const char* name;
        void (*prepare)(const std::string& card, const std::string& temp);
        bool startedInTheCopiesFolder;
        LeftCopies want;
        uint32_t wantMissing;
        RestoreResult wantResult;
        bool cardWhole;  // afterwards the card holds every record it held at first
    };
    const Case cases[] = {
        {"started from the card's folder",
         [](const std::string&, const std::string& temp) {
             ASSERT_TRUE(test::DeletionCard(kCopiedRecords, 3).Write(temp));
         },
         true, LeftCopies::kInCardFolder, 0, RestoreResult::kInCardFolder, true},
        {"started from the copies' folder after a killed deletion", &LeaveCopiesOfARewrite, true,
         LeftCopies::kInCardFolder, 0, RestoreResult::kInCardFolder, false},
        {"an interrupted deletion", &LeaveCopiesOfARewrite, false, LeftCopies::kRestorable, 0,
         RestoreResult::kOk, true},
        {"the earlier release's list, part of the card written back",
         [](const std::string& card, const std::string& temp) {
             LeaveCopiesOfARewrite(card, temp);
             WriteEarlierReleaseList(temp);
             WritePartOfTheCard(card);
         },
         false, LeftCopies::kRestorable, 0, RestoreResult::kOk, true},
        {"copies of an interrupted write-back whose list is gone",
         [](const std::string& card, const std::string& temp) {
             LeaveCopiesOfARewrite(card, temp);
             ::unlink(ListIn(temp).c_str());
             WritePartOfTheCard(card);
         },
         false, LeftCopies::kNotOnCard, 2, RestoreResult::kOk, true},
        {"a deletion that stopped before it touched the card",
         [](const std::string& card, const std::string& temp) {
             ASSERT_TRUE(test::DeletionCard(kCopiedRecords, 3).Write(card));
             ASSERT_TRUE(test::DeletionCard(kCopiedRecords, 3).Write(temp));
             CopiesList list;
             list.lengths = {3 * kBlockSize, 3 * kBlockSize, 3 * kBlockSize};
             ASSERT_TRUE(WriteDeletionCopiesList(temp, list, nullptr));
         },
         false, LeftCopies::kOnCard, 0, RestoreResult::kRemoved, true},
        {"a deletion that finished but for its copies",
         [](const std::string& card, const std::string& temp) {
             ASSERT_TRUE(test::DeletionCard(kCopiedRecords, 3).Write(temp));
             ASSERT_TRUE(test::DeletionCard({{1, 3}, {3, 4}}, 3).Write(card));
             ListTheCopies(temp, CopiesState::kFinished);
         },
         false, LeftCopies::kFinished, 0, RestoreResult::kRemoved, true},
        {"the user's own copy of the card",
         [](const std::string& card, const std::string& temp) {
             ASSERT_TRUE(test::DeletionCard(kCopiedRecords, 3).Write(card));
             ASSERT_TRUE(test::DeletionCard(kCopiedRecords, 3).Write(temp));
         },
         false, LeftCopies::kOnCard, 0, RestoreResult::kRemoved, true},
        {"the user's own copy, a record converted on the card since",
         [](const std::string& card, const std::string& temp) {
             ASSERT_TRUE(test::DeletionCard(kCopiedRecords, 3).Write(card));
             ASSERT_TRUE(test::DeletionCard(kCopiedRecords, 3).Write(temp));
             MarkConverted(card, 1);
         },
         false, LeftCopies::kOnCard, 0, RestoreResult::kRemoved, true},
        {"the user's own copy of a card since rebuilt, blocks of no recording dropped",
         [](const std::string& card, const std::string& temp) {
             test::CardBuilder copy = test::DeletionCard({{1, 2}}, 4);
             test::CardBlock unused;
             unused.fields.id = 0;
             copy.AddBlock(unused);
             copy.AddRecord(test::DeletionRecordSpec({3, 2}, true));
             ASSERT_TRUE(copy.Write(temp));
             ASSERT_TRUE(test::DeletionCard({{1, 2}, {3, 2}}, 4).Write(card));
         },
         false, LeftCopies::kOnCard, 0, RestoreResult::kRemoved, true},
        {"the user's own copy, a block of it damaged",
         [](const std::string& card, const std::string& temp) {
             ASSERT_TRUE(test::DeletionCard(kCopiedRecords, 3).Write(card));
             ASSERT_TRUE(test::DeletionCard(kCopiedRecords, 3).Write(temp));
             std::string bytes = test::ReadFile(DataFileName(temp, 0));
             std::fill_n(bytes.begin() + kBlockSize, kBlockSize, '\0');
             test::WriteFile(DataFileName(temp, 0), bytes);
         },
         false, LeftCopies::kOnCard, 0, RestoreResult::kRemoved, true},
        {"the user's old copy of a card recorded on since",
         [](const std::string& card, const std::string& temp) {
             ASSERT_TRUE(test::DeletionCard(kCopiedRecords, 3).Write(temp));
             ASSERT_TRUE(test::DeletionCard({{1, 3}, {3, 4}, {9, 2}}, 3).Write(card));
         },
         false, LeftCopies::kNotOnCard, 1, RestoreResult::kOtherCard, true},
        {"the user's own copy, a payload byte of the card changed since",
         [](const std::string& card, const std::string& temp) {
             ASSERT_TRUE(test::DeletionCard(kCopiedRecords, 3).Write(card));
             ASSERT_TRUE(test::DeletionCard(kCopiedRecords, 3).Write(temp));
             ChangeAPayloadByte(DataFileName(card, 1), kBlockSize + 9000);
         },
         false, LeftCopies::kNotOnCard, 1, RestoreResult::kOtherCard, true},
        {"an interrupted deletion whose list was shortened to name one copy",
         [](const std::string& card, const std::string& temp) {
             LeaveCopiesOfARewrite(card, temp);
             CopiesList list;
             ASSERT_TRUE(ReadDeletionCopiesList(temp, &list));
             list.lengths.resize(1);
             ASSERT_TRUE(WriteDeletionCopiesList(temp, list, nullptr));
         },
         false, LeftCopies::kUntrusted, 0, RestoreResult::kListUntrusted, false},
        {"a finished list naming fewer copies than are there",
         [](const std::string& card, const std::string& temp) {
             ASSERT_TRUE(test::DeletionCard({{1, 3}, {3, 4}}, 3).Write(card));
             ASSERT_TRUE(test::DeletionCard(kCopiedRecords, 3).Write(temp));
             CopiesList list;
             list.state = CopiesState::kFinished;
             list.lengths = {test::SizeOfFile(DataFileName(temp, 0))};
             ASSERT_TRUE(WriteDeletionCopiesList(temp, list, nullptr));
         },
         false, LeftCopies::kUntrusted, 0, RestoreResult::kListUntrusted, true},
        {"copies without a list, with a gap in their numbers",
         [](const std::string& card, const std::string& temp) {
             ASSERT_TRUE(test::DeletionCard({{1, 3}}, 3).Write(card));
             ASSERT_TRUE(test::DeletionCard(kCopiedRecords, 3).Write(temp));
             ASSERT_EQ(::unlink(DataFileName(temp, 1).c_str()), 0);
         },
         false, LeftCopies::kUntrusted, 0, RestoreResult::kCopiesIncomplete, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir cardDir;
        test::TempDir tempDir;
        c.prepare(cardDir.Path(), tempDir.Path());
        const std::string card = c.startedInTheCopiesFolder ? tempDir.Path() : cardDir.Path();
        const std::set<std::string> cardAtFirst = RecordingBlocksIn(card);
        std::set<std::string> all = RecordingBlocksIn(cardDir.Path());
        const std::set<std::string> copies = RecordingBlocksIn(tempDir.Path());
        all.insert(copies.begin(), copies.end());

        JobControl reading;
        const LeftCopiesFound found = FindLeftCopies(card, tempDir.Path(), &reading);
        EXPECT_EQ(found.kind, c.want);
        EXPECT_EQ(found.missingRecords, c.wantMissing);
        if (found.kind == LeftCopies::kOnCard || found.kind == LeftCopies::kNotOnCard) {
            // The reading's bar ends full; stopped, the reading tells nothing.
            EXPECT_GT(reading.Total(), 0u);
            EXPECT_EQ(reading.Done(), reading.Total());
            JobControl stopped;
            stopped.RequestCancel();
            const LeftCopiesFound cut = FindLeftCopies(card, tempDir.Path(), &stopped);
            EXPECT_EQ(cut.kind, LeftCopies::kUnlisted);
            EXPECT_EQ(cut.missingRecords, 0u);
        }
        JobControl job;
        RestoreResult result = RestoreResult::kNoList;
        switch (found.kind) {
            case LeftCopies::kRestorable:
            case LeftCopies::kNotOnCard:
                result = RestoreDeletionCopies(card, tempDir.Path(), job);
                break;
            case LeftCopies::kFinished:
            case LeftCopies::kOnCard:
                result = RemoveLeftCopies(card, tempDir.Path(), job);
                break;
            default:
                // Nothing is offered; neither way may do anything there.
                result = RestoreDeletionCopies(card, tempDir.Path(), job);
                EXPECT_EQ(RemoveLeftCopies(card, tempDir.Path(), job), result);
                break;
        }
        EXPECT_EQ(result, c.wantResult);

        std::set<std::string> after = RecordingBlocksIn(cardDir.Path());
        const std::set<std::string> copiesAfter = RecordingBlocksIn(tempDir.Path());
        after.insert(copiesAfter.begin(), copiesAfter.end());
        // The one exception: a finished deletion's copies hold the records it was asked to delete.
        if (found.kind != LeftCopies::kFinished) {
            for (const std::string& block : all)
                EXPECT_TRUE(after.count(block)) << "a block was lost";
        }
        if (c.cardWhole) {
            const std::set<std::string> onCard = RecordingBlocksIn(card);
            for (const std::string& block : cardAtFirst)
                EXPECT_TRUE(onCard.count(block)) << "the card lost a block";
        }
    }
}

// Removing copies, stopped at any of its file operations by a failure or a kill: the card is
// never touched, and what is left of the copies is still what it was (held by the card, or the
// copies of a finished deletion), so that the next start's Yes takes it away and nothing else;
// never copies that would be offered back as recordings the card lacks.
TEST(LeftCopiesTest, ARemovalStoppedAtAnyStepLeavesTheCardAndRemovableCopies) {
    struct Case {
        const char* name;
        std::vector<DeletionRecord> onCard;
        bool finishedList;
    };
    const Case cases[] = {
        {"the user's own copy of the card", kCopiedRecords, false},
        {"the copies of a finished deletion", {{1, 3}, {3, 4}}, true},
    };
    for (const Case& c : cases) {
        for (bool kill : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (kill ? ", killed" : ", failed"));
            test::TempDir cardDir;
            test::TempDir tempDir;
            ASSERT_TRUE(test::DeletionCard(c.onCard, 3).Write(cardDir.Path()));
            const std::set<std::string> card = test::BlocksIn(cardDir.Path());
            bool finished = false;
            for (uint64_t n = 1; !finished && n < 1000; ++n) {
                SCOPED_TRACE("at operation " + std::to_string(n));
                test::RemoveDataFiles(tempDir.Path());
                ASSERT_TRUE(test::DeletionCard(kCopiedRecords, 3).Write(tempDir.Path()));
                if (c.finishedList) ListTheCopies(tempDir.Path(), CopiesState::kFinished);
                JobControl job;
                platform::ResetIoFault();
                if (kill) {
                    const pid_t pid = ::fork();
                    if (pid == 0) {
                        platform::SetIoFault(n, platform::IoFaultMode::kKill);
                        JobControl childJob;
                        ::_exit(static_cast<int>(
                            RemoveLeftCopies(cardDir.Path(), tempDir.Path(), childJob)));
                    }
                    int status = 0;
                    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
                    finished = WIFEXITED(status);
                    if (finished) {
                        EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(RestoreResult::kRemoved));
                    }
                } else {
                    platform::SetIoFault(n, platform::IoFaultMode::kFail);
                    const RestoreResult result =
                        RemoveLeftCopies(cardDir.Path(), tempDir.Path(), job);
                    finished = platform::IoOperationCount() < n;
                    platform::ResetIoFault();
                    if (finished) {
                        EXPECT_EQ(result, RestoreResult::kRemoved);
                    }
                }
                EXPECT_TRUE(test::BlocksIn(cardDir.Path()) == card) << "the card was touched";
                const LeftCopiesFound left = FindLeftCopies(cardDir.Path(), tempDir.Path());
                if (left.kind == LeftCopies::kNone) continue;
                // Once checked against the card, copies are marked finished before any goes.
                EXPECT_TRUE(left.kind == LeftCopies::kFinished ||
                            (!c.finishedList && left.kind == LeftCopies::kOnCard))
                    << static_cast<int>(left.kind);
                EXPECT_EQ(RemoveLeftCopies(cardDir.Path(), tempDir.Path(), job),
                          RestoreResult::kRemoved);
                EXPECT_FALSE(test::AnyDataFileIn(tempDir.Path()));
            }
            EXPECT_TRUE(finished);
        }
    }
}

}  // namespace
}  // namespace zopt

namespace zopt {
namespace {

// Only the copies a list names go, each only at the length the list gives; whatever else the
// working folder holds stays, and the outcome says so.
TEST(LeftCopiesTest, OnlyTheCopiesTheListNamesGo) {
    struct Case {
        const char* name;
        void (*change)(const std::string& temp);
        std::vector<unsigned> staying;
    };
    const Case cases[] = {
        {"every copy as listed", [](const std::string&) {}, {}},
        {"a copy of another length than listed",
         [](const std::string& temp) {
             ASSERT_EQ(::truncate(DataFileName(temp, 1).c_str(), kBlockSize), 0);
         },
         {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir cardDir;
        test::TempDir tempDir;
        ASSERT_TRUE(test::DeletionCard({{1, 3}, {3, 4}}, 3).Write(cardDir.Path()));
        ASSERT_TRUE(test::DeletionCard(kCopiedRecords, 3).Write(tempDir.Path()));
        ListTheCopies(tempDir.Path(), CopiesState::kFinished);
        c.change(tempDir.Path());
        std::vector<std::string> staying;
        staying.reserve(c.staying.size());
        for (unsigned j : c.staying)
            staying.push_back(test::ReadFile(DataFileName(tempDir.Path(), j)));

        JobControl job;
        CopiesJobOutcome told;
        EXPECT_EQ(RemoveLeftCopies(cardDir.Path(), tempDir.Path(), job, &told),
                  RestoreResult::kRemoved);
        EXPECT_EQ(told.othersKept, !c.staying.empty());
        for (unsigned j = 0; j < 3; ++j) {
            const bool stays = std::find(c.staying.begin(), c.staying.end(), j) != c.staying.end();
            EXPECT_EQ(test::FileThere(DataFileName(tempDir.Path(), j)), stays) << "copy " << j;
        }
        for (size_t k = 0; k < staying.size(); ++k)
            EXPECT_TRUE(test::ReadFile(DataFileName(tempDir.Path(), c.staying[k])) == staying[k]);
        EXPECT_FALSE(DeletionCopiesListed(tempDir.Path()));
        // What stays is no deletion's, and with copies missing before it nothing is offered.
        EXPECT_EQ(FindLeftCopies(tempDir.Path()),
                  c.staying.empty() ? LeftCopies::kNone : LeftCopies::kUntrusted);
    }
}

// The removal reads the copies against the card itself, whatever a reading before the question
// found: the card may have changed between the two. Copies holding a block the card lacks stay.
TEST(LeftCopiesTest, ARemovalReadsTheCopiesAgainstTheCardItself) {
    struct Case {
        const char* name;
        void (*cardSince)(const std::string& card);
        RestoreResult want;
    };
    const Case cases[] = {
        {"the card as it was", [](const std::string&) {}, RestoreResult::kRemoved},
        {"a record gone from the card",
         [](const std::string& card) {
             test::RemoveDataFiles(card);
             ASSERT_TRUE(test::DeletionCard({{1, 3}, {3, 4}}, 3).Write(card));
         },
         RestoreResult::kNotOnCard},
        {"a payload byte of the card changed",
         [](const std::string& card) { ChangeAPayloadByte(DataFileName(card, 2), 5000); },
         RestoreResult::kNotOnCard},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir cardDir;
        test::TempDir tempDir;
        ASSERT_TRUE(test::DeletionCard(kCopiedRecords, 3).Write(cardDir.Path()));
        ASSERT_TRUE(test::DeletionCard(kCopiedRecords, 3).Write(tempDir.Path()));
        ASSERT_EQ(FindLeftCopies(cardDir.Path(), tempDir.Path()).kind, LeftCopies::kOnCard);
        c.cardSince(cardDir.Path());
        const std::set<std::string> copies = test::BlocksIn(tempDir.Path());
        JobControl job;
        EXPECT_EQ(RemoveLeftCopies(cardDir.Path(), tempDir.Path(), job), c.want);
        if (c.want != RestoreResult::kRemoved) {
            EXPECT_TRUE(test::BlocksIn(tempDir.Path()) == copies) << "a copy went";
        } else {
            EXPECT_FALSE(test::AnyDataFileIn(tempDir.Path()));
        }
    }
}

// Only a whole set is put back: nothing of a finished deletion's copies, whose card was rebuilt,
// and nothing of copies without a list that are not whole blocks or miss a number.
TEST(RestoreCopiesTest, PutsBackOnlyAWholeSet) {
    struct Case {
        const char* name;
        void (*prepare)(const std::string& temp);
        RestoreResult want;
    };
    const Case cases[] = {
        {"a finished deletion's copies",
         [](const std::string& temp) { ListTheCopies(temp, CopiesState::kFinished); },
         RestoreResult::kNoList},
        {"copies without a list, one not whole blocks",
         [](const std::string& temp) {
             ::unlink(ListIn(temp).c_str());
             std::string bytes = test::ReadFile(DataFileName(temp, 1));
             test::WriteFile(DataFileName(temp, 1), bytes + "tail");
         },
         RestoreResult::kCopiesIncomplete},
        {"copies without a list, a number missing",
         [](const std::string& temp) {
             ::unlink(ListIn(temp).c_str());
             ASSERT_EQ(::unlink(DataFileName(temp, 1).c_str()), 0);
         },
         RestoreResult::kCopiesIncomplete},
        {"copies without a list, whole",
         [](const std::string& temp) { ::unlink(ListIn(temp).c_str()); }, RestoreResult::kOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir cardDir;
        test::TempDir tempDir;
        LeaveCopiesOfARewrite(cardDir.Path(), tempDir.Path());
        WritePartOfTheCard(cardDir.Path());
        c.prepare(tempDir.Path());
        const std::set<std::string> card = test::BlocksIn(cardDir.Path());
        JobControl job;
        EXPECT_EQ(RestoreDeletionCopies(cardDir.Path(), tempDir.Path(), job), c.want);
        if (c.want != RestoreResult::kOk) {
            EXPECT_TRUE(test::BlocksIn(cardDir.Path()) == card) << "the card was changed";
        }
    }
}

// A working folder that does not open is told as what it is, not as a copy that is missing.
TEST(RestoreCopiesTest, AWorkingFolderThatDoesNotOpenIsToldAsSuch) {
    test::TempDir cardDir;
    test::TempDir tempDir;
    ASSERT_TRUE(test::DeletionCard(kCopiedRecords, 3).Write(cardDir.Path()));
    const std::string missing = tempDir.Join("gone");
    JobControl job;
    CopiesJobOutcome restored;
    EXPECT_EQ(RestoreDeletionCopies(cardDir.Path(), missing, job, &restored),
              RestoreResult::kWorkingFolderUnusable);
    EXPECT_EQ(restored.error.path, missing);
    CopiesJobOutcome removed;
    EXPECT_EQ(RemoveLeftCopies(cardDir.Path(), missing, job, &removed),
              RestoreResult::kWorkingFolderUnusable);
    EXPECT_EQ(removed.error.code, ENOENT);
}

// A deletion asked for while copies lie in the working folder is refused, and tells what they
// are by the same check as a start: a start's "the card holds them, remove them?" and the
// deletion's refusal never disagree.
TEST(LeftCopiesTest, ADeletionRefusedForCopiesTellsWhatAStartWould) {
    struct Case {
        const char* name;
        void (*prepare)(const std::string& card, const std::string& temp);
        LeftCopies want;
        uint32_t wantMissing;
    };
    const Case cases[] = {
        {"the user's own copy of the card",
         [](const std::string&, const std::string& temp) {
             ASSERT_TRUE(test::DeletionCard(kCopiedRecords, 3).Write(temp));
         },
         LeftCopies::kOnCard, 0},
        {"the user's old copy of a card recorded on since",
         [](const std::string& card, const std::string& temp) {
             ASSERT_TRUE(test::DeletionCard(kCopiedRecords, 3).Write(temp));
             test::RemoveDataFiles(card);
             ASSERT_TRUE(test::DeletionCard({{1, 3}, {3, 4}, {9, 2}}, 3).Write(card));
         },
         LeftCopies::kNotOnCard, 1},
        {"a finished deletion's copies",
         [](const std::string&, const std::string& temp) {
             ASSERT_TRUE(test::DeletionCard(kCopiedRecords, 3).Write(temp));
             ListTheCopies(temp, CopiesState::kFinished);
         },
         LeftCopies::kFinished, 0},
        {"data files a list does not name",
         [](const std::string&, const std::string& temp) {
             ASSERT_TRUE(test::DeletionCard(kCopiedRecords, 3).Write(temp));
             CopiesList list;
             list.state = CopiesState::kRewriting;
             list.lengths = {test::SizeOfFile(DataFileName(temp, 0))};
             ASSERT_TRUE(WriteDeletionCopiesList(temp, list, nullptr));
         },
         LeftCopies::kUntrusted, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir cardDir;
        test::TempDir tempDir;
        ASSERT_TRUE(test::DeletionCard(kCopiedRecords, 3).Write(cardDir.Path()));
        c.prepare(cardDir.Path(), tempDir.Path());
        const LeftCopiesFound atStart = FindLeftCopies(cardDir.Path(), tempDir.Path());
        EXPECT_EQ(atStart.kind, c.want);
        EXPECT_EQ(atStart.missingRecords, c.wantMissing);
        const std::set<std::string> card = test::BlocksIn(cardDir.Path());
        const std::set<std::string> copies = test::BlocksIn(tempDir.Path());

        ResetRecordTable();
        JobControl scan;
        ASSERT_EQ(ScanRecords(cardDir.Path(), scan), ScanResult::kComplete);
        ASSERT_GT(GetRecordCount(), 1u);
        SetRecordSelected(0, true);
        JobControl job;
        DeleteOutcome told;
        EXPECT_EQ(DeleteRecords(cardDir.Path(), tempDir.Path(), job, &told),
                  DeleteResult::kCopiesPresent);
        EXPECT_EQ(told.copies.kind, atStart.kind);
        EXPECT_EQ(told.copies.missingRecords, atStart.missingRecords);
        EXPECT_EQ(told.copiesFolder, CopiesFolderPath(tempDir.Path()));
        EXPECT_TRUE(test::BlocksIn(cardDir.Path()) == card) << "the card was changed";
        EXPECT_TRUE(test::BlocksIn(tempDir.Path()) == copies) << "a copy was changed";
    }
}

}  // namespace
}  // namespace zopt
