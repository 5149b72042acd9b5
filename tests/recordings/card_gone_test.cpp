// The card goes away while a deletion or a restore rewrites it. A card unmounted lazily, or a
// folder renamed, leaves an empty folder under the card's path (a fixed mount point on the
// computer's disk): a job that went on by path would write the card's data there and take the
// copies for no longer needed. Whatever the step at which it happens, no block is lost, nothing
// is written into the folder that took the card's place, the copies stay until the card holds
// them, and no such job says that it finished.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/io_fault.h"
#include "recordings/card_format.h"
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

using test::DeletionRecord;

const std::vector<DeletionRecord> kGoneCardRecords = {
    {1, 3}, {2, 2, true}, {3, 4, false, 2}, {4, 3}};

// Before the |at|-th file operation from now, the card's folder (or the working folder) is renamed
// away and an empty one made in its place.
struct FolderSwap {
    std::string path;
    std::string away;
    uint64_t at = 0;
    uint64_t seen = 0;
    bool done = false;
};
FolderSwap g_folderSwap;

void SwapTheCardFolder(platform::IoOp, const std::string&) {
    if (g_folderSwap.done || ++g_folderSwap.seen != g_folderSwap.at) return;
    g_folderSwap.done = true;
    ASSERT_EQ(::rename(g_folderSwap.path.c_str(), g_folderSwap.away.c_str()), 0);
    ASSERT_EQ(::mkdir(g_folderSwap.path.c_str(), 0755), 0);
}

std::vector<std::pair<platform::IoOp, std::string>>* g_goneCardOperations = nullptr;
void RecordGoneCardOperation(platform::IoOp op, const std::string& path) {
    g_goneCardOperations->emplace_back(op, path);
}

// The operations of a job run as it is, and the place (1-based) of the creation of the list that
// says "finished": the last moment before it, the job has made sure that the card is where it was.
uint64_t FinishedListAt(const std::vector<std::pair<platform::IoOp, std::string>>& operations,
                        const std::string& temp) {
    const std::string partial = temp + "/" + kDeletionCopiesListName + ".new";
    uint64_t at = 0;
    for (size_t i = 0; i < operations.size(); ++i) {
        if (operations[i].first == platform::IoOp::kCreate && operations[i].second == partial)
            at = i + 1;
    }
    return at;
}

bool FolderIsEmpty(const std::string& folder) {
    return test::BlocksIn(folder).empty() && !test::AnyDataFileIn(folder) &&
           ::rmdir(folder.c_str()) == 0 && ::mkdir(folder.c_str(), 0755) == 0;
}

// The card comes back where it was.
void PutTheCardBack(const std::string& card, const std::string& away) {
    ASSERT_EQ(::rmdir(card.c_str()), 0);
    ASSERT_EQ(::rename(away.c_str(), card.c_str()), 0);
}

// A card and its place: |card| under |base|, and the name it is renamed to when it goes.
struct GoneCardPlace {
    test::TempDir base;
    test::TempDir temp;
    std::string card = base.Join("card");
    std::string away = base.Join("card.away");
};

// A deletion of |built| that nothing disturbs: its operations in order, so that a test knows how
// many points there are to try, and where among them its list of copies turns finished.
struct PlainDeletion {
    std::vector<std::pair<platform::IoOp, std::string>> operations;
    uint64_t finishedList = 0;
};
void RunPlainDeletion(const test::CardBuilder& built, PlainDeletion* run) {
    GoneCardPlace place;
    ASSERT_EQ(::mkdir(place.card.c_str(), 0755), 0);
    ASSERT_TRUE(built.Write(place.card));
    ResetRecordTable();
    test::ScanAndSelect(place.card, kGoneCardRecords);
    g_goneCardOperations = &run->operations;
    platform::SetIoObserver(&RecordGoneCardOperation);
    JobControl job;
    const DeleteResult result = DeleteRecords(place.card, place.temp.Path(), job);
    platform::SetIoObserver(nullptr);
    ASSERT_EQ(result, DeleteResult::kOk);
    run->finishedList = FinishedListAt(run->operations, place.temp.Path());
}

TEST(CardGoneTest, ADeletionWhoseCardGoesAwayAtAnyStepLosesNothing) {
    const test::CardBuilder built = test::DeletionCard(kGoneCardRecords, 3);
    // A run as it is: how many operations there are, and where the copies begin to go.
    PlainDeletion plain;
    ASSERT_NO_FATAL_FAILURE(RunPlainDeletion(built, &plain));
    const std::vector<std::pair<platform::IoOp, std::string>>& operations = plain.operations;
    const uint64_t finishedList = plain.finishedList;
    ASSERT_GT(finishedList, 0u);

    for (uint64_t n = 1; n <= operations.size(); ++n) {
        SCOPED_TRACE("the card went away before operation " + std::to_string(n));
        GoneCardPlace place;
        ASSERT_EQ(::mkdir(place.card.c_str(), 0755), 0);
        ASSERT_TRUE(built.Write(place.card));
        const std::set<std::string> original = test::BlocksIn(place.card);
        const std::vector<std::string> kept = test::KeptBlocks(built, place.card, kGoneCardRecords);
        ResetRecordTable();
        test::ScanAndSelect(place.card, kGoneCardRecords);

        g_folderSwap = FolderSwap{place.card, place.away, n};
        platform::SetIoObserver(&SwapTheCardFolder);
        JobControl job;
        DeleteOutcome told;
        const DeleteResult result = DeleteRecords(place.card, place.temp.Path(), job, &told);
        platform::SetIoObserver(nullptr);
        ASSERT_TRUE(g_folderSwap.done);

        EXPECT_TRUE(FolderIsEmpty(place.card)) << "something was written into the empty folder";
        std::set<std::string> found = test::BlocksIn(place.away);
        const std::set<std::string> copies = test::BlocksIn(place.temp.Path());
        found.insert(copies.begin(), copies.end());
        for (size_t b = 0; b < kept.size(); ++b)
            EXPECT_TRUE(found.count(test::Masked(kept[b]))) << "kept block " << b << " lost";
        if (n < finishedList) {
            EXPECT_NE(result, DeleteResult::kOk) << "told as finished";
        }
        if (result == DeleteResult::kCardGone) {
            EXPECT_EQ(FindLeftCopies(place.temp.Path()), LeftCopies::kRestorable);
            EXPECT_FALSE(told.copiesFolder.empty()) << "the user is not told where the copies are";
            EXPECT_EQ(told.error.code, platform::kErrorFolderGone) << told.error.Message();
        }

        // The card comes back, and the next start puts it back as it was, or it holds what the
        // deletion kept.
        PutTheCardBack(place.card, place.away);
        JobControl next;
        switch (FindLeftCopies(place.card, place.temp.Path()).kind) {
            case LeftCopies::kRestorable:
                ASSERT_EQ(RestoreDeletionCopies(place.card, place.temp.Path(), next),
                          RestoreResult::kOk);
                EXPECT_TRUE(test::BlocksIn(place.card) == original) << "the card is as it was";
                break;
            case LeftCopies::kNone: {
                const std::set<std::string> onCard = test::BlocksIn(place.card);
                for (size_t b = 0; b < kept.size(); ++b)
                    EXPECT_TRUE(onCard.count(test::Masked(kept[b]))) << "kept block " << b;
                break;
            }
            default:
                ASSERT_EQ(RemoveLeftCopies(place.card, place.temp.Path(), next),
                          RestoreResult::kRemoved);
        }
    }
}

TEST(CardGoneTest, ARestoreWhoseCardGoesAwayAtAnyStepKeepsTheCopies) {
    const test::CardBuilder built = test::DeletionCard(kGoneCardRecords, 3);
    // Copies of a deletion that stopped at its write-back, the card's files gone.
    auto leaveCopies = [&](GoneCardPlace& place) {
        ASSERT_EQ(::mkdir(place.card.c_str(), 0755), 0);
        ASSERT_TRUE(built.Write(place.card));
        ResetRecordTable();
        test::ScanAndSelect(place.card, kGoneCardRecords);
        ASSERT_EQ(test::DeleteUpToTheWriteBack(place.card, place.temp.Path()),
                  DeleteResult::kRebuildFailed);
    };
    std::vector<std::pair<platform::IoOp, std::string>> operations;
    uint64_t finishedList = 0;
    {
        GoneCardPlace place;
        leaveCopies(place);
        g_goneCardOperations = &operations;
        platform::SetIoObserver(&RecordGoneCardOperation);
        JobControl job;
        const RestoreResult result = RestoreDeletionCopies(place.card, place.temp.Path(), job);
        platform::SetIoObserver(nullptr);
        ASSERT_EQ(result, RestoreResult::kOk);
        finishedList = FinishedListAt(operations, place.temp.Path());
        ASSERT_GT(finishedList, 0u);
    }

    for (uint64_t n = 1; n <= operations.size(); ++n) {
        SCOPED_TRACE("the card went away before operation " + std::to_string(n));
        GoneCardPlace place;
        leaveCopies(place);
        const std::set<std::string> original = test::BlocksIn(place.temp.Path());
        g_folderSwap = FolderSwap{place.card, place.away, n};
        platform::SetIoObserver(&SwapTheCardFolder);
        JobControl job;
        CopiesJobOutcome told;
        const RestoreResult result =
            RestoreDeletionCopies(place.card, place.temp.Path(), job, &told);
        platform::SetIoObserver(nullptr);
        ASSERT_TRUE(g_folderSwap.done);

        EXPECT_TRUE(FolderIsEmpty(place.card)) << "something was written into the empty folder";
        if (n < finishedList) {
            EXPECT_EQ(result, RestoreResult::kCardGone) << told.error.Message();
            EXPECT_EQ(told.error.code, platform::kErrorFolderGone) << told.error.Message();
            EXPECT_EQ(FindLeftCopies(place.temp.Path()), LeftCopies::kRestorable);
            EXPECT_TRUE(test::BlocksIn(place.temp.Path()) == original) << "a copy was touched";
        } else {
            EXPECT_EQ(result, RestoreResult::kOk);
        }
        PutTheCardBack(place.card, place.away);
        if (result != RestoreResult::kOk) {
            JobControl again;
            ASSERT_EQ(RestoreDeletionCopies(place.card, place.temp.Path(), again),
                      RestoreResult::kOk);
        }
        EXPECT_TRUE(test::BlocksIn(place.card) == original) << "the card is as it was";
    }
}

// The working folder renamed away while a deletion runs in it, and a new empty one made under its
// name: the copies and their list are in the renamed one, and a start from the folder of that
// name would find nothing. Whatever the step, the deletion tells the folder the copies are in
// now, and names the working folder, not the card, as what went; no kept block is lost.
TEST(CardGoneTest, AWorkingFolderRenamedAtAnyStepIsToldWhereItWent) {
    const test::CardBuilder built = test::DeletionCard(kGoneCardRecords, 3);
    PlainDeletion plain;
    ASSERT_NO_FATAL_FAILURE(RunPlainDeletion(built, &plain));
    const std::vector<std::pair<platform::IoOp, std::string>>& operations = plain.operations;

    bool movedTold = false;
    for (uint64_t n = 1; n <= operations.size(); ++n) {
        SCOPED_TRACE("the working folder moved before operation " + std::to_string(n));
        GoneCardPlace place;
        const std::string work = place.base.Join("work");
        const std::string moved = place.base.Join("work.moved");
        ASSERT_EQ(::mkdir(place.card.c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(work.c_str(), 0755), 0);
        ASSERT_TRUE(built.Write(place.card));
        const std::vector<std::string> kept = test::KeptBlocks(built, place.card, kGoneCardRecords);
        ResetRecordTable();
        test::ScanAndSelect(place.card, kGoneCardRecords);

        g_folderSwap = FolderSwap{work, moved, n};
        platform::SetIoObserver(&SwapTheCardFolder);
        JobControl job;
        DeleteOutcome told;
        const DeleteResult result = DeleteRecords(place.card, work, job, &told);
        platform::SetIoObserver(nullptr);
        ASSERT_TRUE(g_folderSwap.done);

        EXPECT_NE(result, DeleteResult::kCardGone) << told.error.Message();
        EXPECT_NE(told.error.code, platform::kErrorFolderGone) << told.error.Message();
        if (test::AnyDataFileIn(moved)) {
            EXPECT_EQ(told.copiesFolder, CopiesFolderPath(moved)) << "copies left untold";
        }
        if (!told.copiesFolder.empty()) {
            EXPECT_TRUE(test::AnyDataFileIn(told.copiesFolder))
                << "no copies in " << told.copiesFolder;
        }
        if (result == DeleteResult::kWorkingFolderMoved) {
            movedTold = true;
            EXPECT_EQ(told.error.code, platform::kErrorFolderMoved) << told.error.Message();
            // The card's files began to go: the list no longer stands for what it holds.
            EXPECT_EQ(GetRecordCount(), 0u);
            EXPECT_EQ(told.error.path.rfind(work, 0), 0u) << told.error.path;
        }
        std::set<std::string> found = test::BlocksIn(place.card);
        for (const std::string& folder : {moved, work}) {
            const std::set<std::string> more = test::BlocksIn(folder);
            found.insert(more.begin(), more.end());
        }
        for (size_t b = 0; b < kept.size(); ++b)
            EXPECT_TRUE(found.count(test::Masked(kept[b]))) << "kept block " << b << " lost";
    }
    EXPECT_TRUE(movedTold) << "no step told that the working folder moved";
}

// The same for the jobs on the copies a deletion left: the put-back of the card from them, and the
// removal of copies that no list vouches for once the card was read to hold them. The copies stay
// whole in the renamed folder until the job is past its last look at both folders; the job tells
// that folder, and names the working folder, not the card, as what went.
TEST(CardGoneTest, ACopiesJobWhoseWorkingFolderIsRenamedAtAnyStepTellsWhereItWent) {
    const test::CardBuilder built = test::DeletionCard(kGoneCardRecords, 3);
    struct Case {
        const char* job;
        bool putBack;
        RestoreResult done;
    };
    const Case cases[] = {
        {"put-back", true, RestoreResult::kOk},
        {"removal of unlisted copies", false, RestoreResult::kRemoved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job);
        // The card and its copies in |work|, as the job finds them at a start; what the card is to
        // hold at the job's end.
        auto prepare = [&](GoneCardPlace& place, const std::string& work) {
            ASSERT_EQ(::mkdir(place.card.c_str(), 0755), 0);
            ASSERT_EQ(::mkdir(work.c_str(), 0755), 0);
            ASSERT_TRUE(built.Write(place.card));
            if (c.putBack) {
                ResetRecordTable();
                test::ScanAndSelect(place.card, kGoneCardRecords);
                ASSERT_EQ(test::DeleteUpToTheWriteBack(place.card, work),
                          DeleteResult::kRebuildFailed);
                ResetRecordTable();
            } else {
                ASSERT_TRUE(built.Write(work));
            }
        };
        auto run = [&](const GoneCardPlace& place, const std::string& work,
                       CopiesJobOutcome* told) {
            JobControl job;
            return c.putBack ? RestoreDeletionCopies(place.card, work, job, told)
                             : RemoveLeftCopies(place.card, work, job, told);
        };

        std::vector<std::pair<platform::IoOp, std::string>> operations;
        uint64_t finishedList = 0;
        {
            GoneCardPlace place;
            const std::string work = place.base.Join("work");
            ASSERT_NO_FATAL_FAILURE(prepare(place, work));
            g_goneCardOperations = &operations;
            platform::SetIoObserver(&RecordGoneCardOperation);
            const RestoreResult result = run(place, work, nullptr);
            platform::SetIoObserver(nullptr);
            ASSERT_EQ(result, c.done);
            finishedList = FinishedListAt(operations, work);
            ASSERT_GT(finishedList, 0u);
        }

        bool movedTold = false;
        for (uint64_t n = 1; n <= operations.size(); ++n) {
            SCOPED_TRACE("the working folder moved before operation " + std::to_string(n));
            GoneCardPlace place;
            const std::string work = place.base.Join("work");
            const std::string moved = place.base.Join("work.moved");
            ASSERT_NO_FATAL_FAILURE(prepare(place, work));
            const std::set<std::string> original = test::BlocksIn(work);

            g_folderSwap = FolderSwap{work, moved, n};
            platform::SetIoObserver(&SwapTheCardFolder);
            CopiesJobOutcome told;
            const RestoreResult result = run(place, work, &told);
            platform::SetIoObserver(nullptr);
            ASSERT_TRUE(g_folderSwap.done);

            EXPECT_NE(result, RestoreResult::kCardGone) << told.error.Message();
            EXPECT_NE(told.error.code, platform::kErrorFolderGone) << told.error.Message();
            if (result == RestoreResult::kWorkingFolderMoved) {
                movedTold = true;
                EXPECT_EQ(told.error.code, platform::kErrorFolderMoved) << told.error.Message();
                EXPECT_EQ(told.error.path.rfind(work, 0), 0u) << told.error.path;
                EXPECT_EQ(told.copiesFolder, CopiesFolderPath(moved));
                EXPECT_TRUE(test::BlocksIn(moved) == original) << "a copy was touched";
            } else if (n < finishedList) {
                // Moved before the job took it: the folder under its name holds nothing.
                EXPECT_EQ(result, RestoreResult::kNoList) << told.error.Message();
                EXPECT_EQ(told.copiesFolder, "");
            } else {
                EXPECT_EQ(result, c.done) << told.error.Message();
            }
            std::set<std::string> found = test::BlocksIn(place.card);
            const std::set<std::string> copies = test::BlocksIn(moved);
            found.insert(copies.begin(), copies.end());
            for (const std::string& block : original)
                EXPECT_TRUE(found.count(block) != 0) << "a block of the copies is lost";

            // The folder comes back to its place, and the next start ends what the job began.
            ASSERT_EQ(::rmdir(work.c_str()), 0) << "something was written into the new folder";
            ASSERT_EQ(::rename(moved.c_str(), work.c_str()), 0);
            JobControl next;
            switch (FindLeftCopies(place.card, work).kind) {
                case LeftCopies::kNone:
                    break;
                case LeftCopies::kRestorable:
                    ASSERT_EQ(RestoreDeletionCopies(place.card, work, next), RestoreResult::kOk);
                    break;
                default:
                    ASSERT_EQ(RemoveLeftCopies(place.card, work, next), RestoreResult::kRemoved);
            }
            EXPECT_TRUE(test::BlocksIn(place.card) == original) << "the card is not as it was";
        }
        EXPECT_TRUE(movedTold) << "no step told that the working folder moved";
    }
}

// A card pulled for real, still mounted: its writes fail as its device is gone. The job stops
// with the copies kept and says that the card went away.
std::string g_pulledCard;
void PullTheCardAtItsFirstChange(platform::IoOp op, const std::string& path) {
    const bool change = op == platform::IoOp::kDelete || op == platform::IoOp::kCreate;
    if (!change || path.rfind(g_pulledCard + "/zopt-h264_v1.dat", 0) != 0) return;
    platform::SetIoFault(1, platform::IoFaultMode::kFailOnward, ENODEV);
    platform::SetIoObserver(nullptr);
}

TEST(CardGoneTest, ACardWhoseDeviceWentAwayKeepsTheCopies) {
    const test::CardBuilder built = test::DeletionCard(kGoneCardRecords, 3);
    for (bool restore : {false, true}) {
        SCOPED_TRACE(restore ? "restore" : "deletion");
        GoneCardPlace place;
        ASSERT_EQ(::mkdir(place.card.c_str(), 0755), 0);
        ASSERT_TRUE(built.Write(place.card));
        const std::set<std::string> original = test::BlocksIn(place.card);
        ResetRecordTable();
        test::ScanAndSelect(place.card, kGoneCardRecords);
        platform::ResetIoFault();
        JobControl job;
        if (restore) {
            ASSERT_EQ(test::DeleteUpToTheWriteBack(place.card, place.temp.Path()),
                      DeleteResult::kRebuildFailed);
        }
        g_pulledCard = place.card;
        platform::SetIoObserver(&PullTheCardAtItsFirstChange);
        if (restore) {
            CopiesJobOutcome told;
            EXPECT_EQ(RestoreDeletionCopies(place.card, place.temp.Path(), job, &told),
                      RestoreResult::kCardGone)
                << told.error.Message();
        } else {
            DeleteOutcome told;
            EXPECT_EQ(DeleteRecords(place.card, place.temp.Path(), job, &told),
                      DeleteResult::kCardGone)
                << told.error.Message();
            EXPECT_FALSE(told.copiesFolder.empty());
        }
        platform::SetIoObserver(nullptr);
        platform::ResetIoFault();
        EXPECT_EQ(FindLeftCopies(place.temp.Path()), LeftCopies::kRestorable);
        JobControl again;
        ASSERT_EQ(RestoreDeletionCopies(place.card, place.temp.Path(), again), RestoreResult::kOk);
        EXPECT_TRUE(test::BlocksIn(place.card) == original) << "the card is as it was";
    }
}

// A data file that is gone when the deletion goes to remove it was removed by someone else: the
// card's folder changed under the deletion, which stops with the copies kept, never counting it
// removed.
std::string g_vanishingFile;
void RemoveTheFileFirst(platform::IoOp op, const std::string& path) {
    if (op != platform::IoOp::kDelete || path != g_vanishingFile) return;
    ::unlink(path.c_str());
}

TEST(CardGoneTest, ADataFileGoneBeforeItsRemovalIsAFailure) {
    GoneCardPlace place;
    ASSERT_EQ(::mkdir(place.card.c_str(), 0755), 0);
    const test::CardBuilder built = test::DeletionCard(kGoneCardRecords, 3);
    ASSERT_TRUE(built.Write(place.card));
    const std::set<std::string> original = test::BlocksIn(place.card);
    ResetRecordTable();
    test::ScanAndSelect(place.card, kGoneCardRecords);
    g_vanishingFile = DataFileName(place.card, 1);
    platform::SetIoObserver(&RemoveTheFileFirst);
    JobControl job;
    DeleteOutcome told;
    const DeleteResult result = DeleteRecords(place.card, place.temp.Path(), job, &told);
    platform::SetIoObserver(nullptr);
    EXPECT_EQ(result, DeleteResult::kCardDeleteFailed);
    EXPECT_EQ(told.error.code, platform::kErrorFolderChanged) << told.error.Message();
    EXPECT_EQ(told.error.path, g_vanishingFile);
    EXPECT_EQ(FindLeftCopies(place.temp.Path()), LeftCopies::kRestorable);
    JobControl again;
    ASSERT_EQ(RestoreDeletionCopies(place.card, place.temp.Path(), again), RestoreResult::kOk);
    EXPECT_TRUE(test::BlocksIn(place.card) == original) << "the card is as it was";
}

}  // namespace
}  // namespace zopt
