// Faults that only a hostile moment brings out, each where it would cost the user data: a card
// file that becomes another name of a file the moment the restore opens it to write, copies or a
// card that do not read while copies are judged, and the card's folder or the working folder
// replaced by another folder full of another card's files while a job runs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/io_fault.h"
#include "recordings/card_format.h"
#include "recordings/copies_list.h"
#include "recordings/copies_restore.h"
#include "recordings/delete_records.h"
#include "recordings/deletion_test_card.h"
#include "recordings/left_copies.h"
#include "recordings/record_table.h"
#include "support/card_fixture.h"
#include "support/fault_table.h"
#include "support/temp_dir.h"

namespace zopt {
namespace {

using test::DeletionRecord;

// Three data files of three blocks each.
const std::vector<DeletionRecord> kGuardRecords = {{1, 3}, {2, 2, true}, {3, 4}};
// Another card: its blocks are none of the first one's.
const std::vector<DeletionRecord> kGuardOtherRecords = {{7, 2}, {8, 5}};

// Every file of |folder| with its bytes.
std::map<std::string, std::string> GuardFilesIn(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const std::string& name : test::NamesIn(folder))
        files[name] = test::ReadFile(std::string(folder).append("/").append(name));
    return files;
}

// The card's files gone and the copies, listed, holding every record: a deletion that stopped at
// its write-back.
void GuardStopAtTheWriteBack(const std::string& card, const std::string& temp) {
    ResetRecordTable();
    test::ScanAndSelect(card, kGuardRecords);
    ASSERT_EQ(test::DeleteUpToTheWriteBack(card, temp), DeleteResult::kRebuildFailed);
    ResetRecordTable();
}

// The moment the restore opens a card file to write it, its name becomes another name of a file
// that must not change: a hard link or a symbolic link.
struct GuardNameTaken {
    std::string name;
    std::string target;
    bool symbolic = false;
};
GuardNameTaken g_guardNameTaken;

void GuardTakeTheNameAtItsOpen(platform::IoOp op, const std::string& path) {
    if (op != platform::IoOp::kCreate || path != g_guardNameTaken.name) return;
    platform::SetIoObserver(nullptr);
    const GuardNameTaken& t = g_guardNameTaken;
    ::unlink(t.name.c_str());
    const int rc = t.symbolic ? ::symlink(t.target.c_str(), t.name.c_str())
                              : ::link(t.target.c_str(), t.name.c_str());
    ASSERT_EQ(rc, 0) << t.name;
}

TEST(GuardFaultsTest, ARestoreWritesIntoNoFileThatTookTheCardFilesNameAsItOpened) {
    struct Case {
        const char* name;
        bool symbolic;
        bool toAnotherCopy;  // else to a file of the user's elsewhere
    };
    const Case cases[] = {
        {"a hard link to another copy", false, true},
        {"a hard link to a file of the user's", false, false},
        {"a symbolic link to another copy", true, true},
        {"a symbolic link to a file of the user's", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir cardDir;
        test::TempDir tempDir;
        test::TempDir elsewhere;
        ASSERT_TRUE(test::DeletionCard(kGuardRecords, 3).Write(cardDir.Path()));
        const std::set<std::string> original = test::BlocksIn(cardDir.Path());
        ASSERT_NO_FATAL_FAILURE(GuardStopAtTheWriteBack(cardDir.Path(), tempDir.Path()));
        const std::string precious = elsewhere.Join("precious");
        test::WriteFile(precious, "the user's own file");
        const std::map<std::string, std::string> copies = GuardFilesIn(tempDir.Path());

        g_guardNameTaken = GuardNameTaken{
            DataFileName(cardDir.Path(), 1),
            c.toAnotherCopy ? DataFileName(tempDir.Path(), 2) : precious, c.symbolic};
        platform::SetIoObserver(&GuardTakeTheNameAtItsOpen);
        JobControl job;
        const RestoreResult result = RestoreDeletionCopies(cardDir.Path(), tempDir.Path(), job);
        platform::SetIoObserver(nullptr);

        EXPECT_EQ(result, RestoreResult::kWriteFailed);
        EXPECT_TRUE(GuardFilesIn(tempDir.Path()) == copies) << "a copy or the list changed";
        EXPECT_TRUE(test::ReadFile(precious) == "the user's own file") << "the user's file changed";
        // The name given back to the card, the restore puts the card back.
        ASSERT_EQ(::unlink(g_guardNameTaken.name.c_str()), 0);
        JobControl again;
        EXPECT_EQ(RestoreDeletionCopies(cardDir.Path(), tempDir.Path(), again), RestoreResult::kOk);
        EXPECT_TRUE(test::BlocksIn(cardDir.Path()) == original) << "the card is as it was";
    }
}

// The |nth| operation |op| on |path| fails, as a damaged sector or a file that will not open.
struct GuardUnreadable {
    platform::IoOp op = platform::IoOp::kRead;
    std::string path;
    unsigned nth = 0;
    unsigned seen = 0;
};
GuardUnreadable g_guardUnreadable;

void GuardFailTheNthRead(platform::IoOp op, const std::string& path) {
    GuardUnreadable& u = g_guardUnreadable;
    if (op != u.op || path != u.path || ++u.seen != u.nth) return;
    platform::SetIoFault(1, platform::IoFaultMode::kFail, EIO);
}

// Copies that no list vouches for (a user's backup of the card) go only once the card was read to
// hold every block of them. A copy or a card file that does not read tells nothing of that: the
// copies are told unreadable, never on the card, and stay.
TEST(GuardFaultsTest, CopiesNotReadAgainstTheCardAreNeitherOnTheCardNorRemoved) {
    struct Case {
        const char* name;
        bool onCard;  // else in the working folder
        unsigned index;
        platform::IoOp op;
        unsigned nth;  // 0: every file reads
    };
    // Each file holds three blocks: its first three reads are the headers, the fourth on reads
    // whole blocks for the byte compare.
    const Case cases[] = {
        {"every file reads", false, 0, platform::IoOp::kRead, 0},
        {"a copy that does not open", false, 1, platform::IoOp::kOpen, 1},
        {"a copy's header that does not read", false, 2, platform::IoOp::kRead, 2},
        {"a copy's block that does not read", false, 1, platform::IoOp::kRead, 4},
        {"a card file's header that does not read", true, 2, platform::IoOp::kRead, 1},
        {"a card file's block that does not read", true, 0, platform::IoOp::kRead, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir cardDir;
        test::TempDir tempDir;
        ASSERT_TRUE(test::DeletionCard(kGuardRecords, 3).Write(cardDir.Path()));
        ASSERT_TRUE(test::DeletionCard(kGuardRecords, 3).Write(tempDir.Path()));
        const std::map<std::string, std::string> copies = GuardFilesIn(tempDir.Path());
        const std::map<std::string, std::string> card = GuardFilesIn(cardDir.Path());
        const std::string path = DataFileName(c.onCard ? cardDir.Path() : tempDir.Path(), c.index);
        auto armed = [&] {
            platform::ResetIoFault();
            g_guardUnreadable = GuardUnreadable{c.op, path, c.nth};
            platform::SetIoObserver(&GuardFailTheNthRead);
        };
        auto disarmed = [] {
            platform::SetIoObserver(nullptr);
            platform::ResetIoFault();
        };

        armed();
        const LeftCopiesFound found = FindLeftCopies(cardDir.Path(), tempDir.Path());
        disarmed();
        if (c.nth == 0) {
            EXPECT_EQ(found.kind, LeftCopies::kOnCard);
        } else {
            EXPECT_EQ(found.kind, LeftCopies::kUnreadable);
            EXPECT_TRUE(found.error.Failed());
        }

        armed();
        JobControl job;
        const RestoreResult removed = RemoveLeftCopies(cardDir.Path(), tempDir.Path(), job);
        disarmed();
        EXPECT_TRUE(GuardFilesIn(cardDir.Path()) == card) << "the card changed";
        if (c.nth == 0) {
            EXPECT_EQ(removed, RestoreResult::kRemoved);
            EXPECT_TRUE(GuardFilesIn(tempDir.Path()).empty());
        } else {
            EXPECT_EQ(removed, RestoreResult::kCheckFailed);
            EXPECT_TRUE(GuardFilesIn(tempDir.Path()) == copies) << "a copy went";
        }
    }
}

// A folder's place taken while a job runs: the folder is renamed away and a folder holding
// another card's files is renamed into its path, as when a card is pulled and another one comes
// up at the same mount point, or the user moves the working folder and puts another in its place.
struct GuardFolderSwap {
    std::string path;
    std::string away;
    std::string replacement;
    uint64_t at = 0;
    uint64_t seen = 0;
    bool done = false;
};
GuardFolderSwap g_guardFolderSwap;

void GuardSwapTheFolder(platform::IoOp, const std::string&) {
    GuardFolderSwap& s = g_guardFolderSwap;
    if (s.done || ++s.seen != s.at) return;
    s.done = true;
    ASSERT_EQ(::rename(s.path.c_str(), s.away.c_str()), 0);
    ASSERT_EQ(::rename(s.replacement.c_str(), s.path.c_str()), 0);
}

std::vector<std::string>* g_guardOperations = nullptr;
void GuardRecordOperation(platform::IoOp op, const std::string& path) {
    g_guardOperations->push_back(op == platform::IoOp::kCreate ? path : std::string());
}

// The place (1-based) of the creation of the list that says "finished" among a job's operations:
// before it, the job has made sure that both folders are where they were; from it on, the copies
// go.
uint64_t GuardFinishedListAt(const std::vector<std::string>& operations, const std::string& temp) {
    const std::string partial = temp + "/" + kDeletionCopiesListName + ".new";
    uint64_t at = 0;
    for (size_t i = 0; i < operations.size(); ++i) {
        if (operations[i] == partial) at = i + 1;
    }
    return at;
}

struct GuardPlace {
    test::TempDir base;
    std::string card = base.Join("card");
    std::string temp = base.Join("work");
    std::string other = base.Join("other");
    std::string away = base.Join("away");
};

enum class GuardJob : uint8_t { kDeletion, kRestore, kRemoval };

void GuardPrepare(GuardJob job, const GuardPlace& place) {
    ASSERT_EQ(::mkdir(place.card.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(place.temp.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(place.other.c_str(), 0755), 0);
    ASSERT_TRUE(test::DeletionCard(kGuardRecords, 3).Write(place.card));
    ASSERT_TRUE(test::DeletionCard(kGuardOtherRecords, 3).Write(place.other));
    switch (job) {
        case GuardJob::kDeletion:
            ResetRecordTable();
            test::ScanAndSelect(place.card, kGuardRecords);
            break;
        case GuardJob::kRestore:
            GuardStopAtTheWriteBack(place.card, place.temp);
            break;
        case GuardJob::kRemoval:
            // A backup of the card that no list vouches for.
            ASSERT_TRUE(test::DeletionCard(kGuardRecords, 3).Write(place.temp));
            break;
    }
}

// Whether the job said that it was done.
bool GuardRun(GuardJob job, const GuardPlace& place) {
    JobControl control;
    switch (job) {
        case GuardJob::kDeletion:
            return DeleteRecords(place.card, place.temp, control) == DeleteResult::kOk;
        case GuardJob::kRestore:
            return RestoreDeletionCopies(place.card, place.temp, control) == RestoreResult::kOk;
        case GuardJob::kRemoval:
            return RemoveLeftCopies(place.card, place.temp, control) == RestoreResult::kRemoved;
    }
    return false;
}

// What the next start does with copies it finds, each question answered Yes.
void GuardNextStart(const GuardPlace& place) {
    JobControl job;
    switch (FindLeftCopies(place.card, place.temp).kind) {
        case LeftCopies::kNone:
            break;
        case LeftCopies::kRestorable:
            ASSERT_EQ(RestoreDeletionCopies(place.card, place.temp, job), RestoreResult::kOk);
            break;
        default:
            ASSERT_EQ(RemoveLeftCopies(place.card, place.temp, job), RestoreResult::kRemoved);
    }
}

// Whatever the step at which a folder's place is taken, the folder now in its place is neither
// written nor emptied (the job works through the folders it holds, never through their paths),
// the job does not say that it is done while its folders are not where they were, its copies stay
// until then, and the next start leaves the card holding what it held or what it was to hold.
void GuardTakeEachFolderPlaceAtEachStep(GuardJob job) {
    for (bool card : {true, false}) {
        SCOPED_TRACE(card ? "the card's folder" : "the working folder");
        // A run as it is: its operations, and what the card holds at its end.
        std::vector<std::string> operations;
        uint64_t finishedList = 0;
        std::set<std::string> wanted;
        {
            GuardPlace place;
            ASSERT_NO_FATAL_FAILURE(GuardPrepare(job, place));
            g_guardOperations = &operations;
            platform::ResetIoFault();
            platform::SetIoObserver(&GuardRecordOperation);
            const bool done = GuardRun(job, place);
            platform::SetIoObserver(nullptr);
            ASSERT_TRUE(done);
            finishedList = GuardFinishedListAt(operations, place.temp);
            ASSERT_GT(finishedList, 0u);
            wanted = test::BlocksIn(place.card);
            ASSERT_FALSE(wanted.empty());
        }

        for (uint64_t n = 1; n <= operations.size(); ++n) {
            SCOPED_TRACE("the place taken before operation " + std::to_string(n));
            GuardPlace place;
            ASSERT_NO_FATAL_FAILURE(GuardPrepare(job, place));
            const std::map<std::string, std::string> newcomer = GuardFilesIn(place.other);
            const std::string& path = card ? place.card : place.temp;
            g_guardFolderSwap = GuardFolderSwap{path, place.away, place.other, n};
            platform::ResetIoFault();
            platform::SetIoObserver(&GuardSwapTheFolder);
            const bool done = GuardRun(job, place);
            platform::SetIoObserver(nullptr);
            ASSERT_TRUE(g_guardFolderSwap.done);

            EXPECT_TRUE(GuardFilesIn(path) == newcomer) << "the folder in its place changed";
            if (n < finishedList) {
                EXPECT_FALSE(done) << "told done in a folder that is no longer at its path";
            }
            // The folder comes back to its place.
            ASSERT_EQ(::rename(path.c_str(), place.other.c_str()), 0);
            ASSERT_EQ(::rename(place.away.c_str(), path.c_str()), 0);
            if (n < finishedList) {
                EXPECT_NE(FindLeftCopies(place.temp), LeftCopies::kNone) << "the copies went";
            }
            GuardNextStart(place);
            const std::set<std::string> onCard = test::BlocksIn(place.card);
            for (const std::string& block : wanted)
                EXPECT_TRUE(onCard.count(block) != 0) << "a block the card is to hold is lost";
        }
    }
}

TEST(GuardFaultsTest, ADeletionLeavesAFolderThatTookItsFoldersPlaceAlone) {
    GuardTakeEachFolderPlaceAtEachStep(GuardJob::kDeletion);
}

TEST(GuardFaultsTest, ARestoreLeavesAFolderThatTookItsFoldersPlaceAlone) {
    GuardTakeEachFolderPlaceAtEachStep(GuardJob::kRestore);
}

// Copies that no list vouches for (a user's backup of the card), read to be on the card.
TEST(GuardFaultsTest, ARemovalOfCopiesLeavesAFolderThatTookItsFoldersPlaceAlone) {
    GuardTakeEachFolderPlaceAtEachStep(GuardJob::kRemoval);
}

}  // namespace
}  // namespace zopt
