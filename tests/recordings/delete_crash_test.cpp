// A deletion killed at any of its file operations: whatever the moment, the card's data files and
// the temporary copies together still hold every block of every kept recording, and the next
// deletion refuses to start while copies are left, so that they are not overwritten.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/io_fault.h"
#include "recordings/card_format.h"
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

// Runs the deletion in a child that kills itself at operation |n|. Returns the child's status.
int DeleteInChild(const std::string& card, const std::string& temp, uint64_t n) {
    pid_t pid = ::fork();
    if (pid == 0) {
        platform::ResetIoFault();
        platform::SetIoFault(n, platform::IoFaultMode::kKill);
        JobControl job;
        DeleteResult result = DeleteRecords(card, temp, job);
        ::_exit(static_cast<int>(result));
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return status;
}

// The kill points are shared out among a few shards, each taking every kShards-th point, so that
// the cases run side by side; each shard ends at its first point past the deletion's end.
constexpr uint64_t kShards = 4;

class DeleteCrashTest : public ::testing::TestWithParam<uint64_t> {};

TEST_P(DeleteCrashTest, KilledAtAnyStepTheKeptBlocksSurvive) {
    const std::vector<DeletionRecord> records = {{1, 3}, {2, 2, true}, {3, 4, false, 2}, {4, 3}};
    test::CardBuilder card = test::DeletionCard(records, 3);
    test::TempDir cardDir;
    test::TempDir tempDir;
    ASSERT_TRUE(card.Write(cardDir.Path()));
    const std::vector<std::string> kept = test::KeptBlocks(card, cardDir.Path(), records);
    const std::set<std::string> original = test::BlocksIn(cardDir.Path());

    bool finished = false;
    for (uint64_t n = 1 + GetParam(); !finished && n < 1000; n += kShards) {
        SCOPED_TRACE("killed at operation " + std::to_string(n));
        test::RemoveDataFiles(cardDir.Path());
        test::RemoveDataFiles(tempDir.Path());
        ASSERT_TRUE(card.Write(cardDir.Path()));
        ResetRecordTable();
        test::ScanAndSelect(cardDir.Path(), records);

        int status = DeleteInChild(cardDir.Path(), tempDir.Path(), n);
        if (WIFEXITED(status)) {
            // The deletion ran past its last operation.
            EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(DeleteResult::kOk));
            EXPECT_FALSE(test::AnyDataFileIn(tempDir.Path()));
            finished = true;
        } else {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        }

        std::set<std::string> found = test::BlocksIn(cardDir.Path());
        std::set<std::string> copies = test::BlocksIn(tempDir.Path());
        found.insert(copies.begin(), copies.end());
        for (size_t b = 0; b < kept.size(); ++b) {
            EXPECT_TRUE(found.count(test::Masked(kept[b]))) << "kept block " << b << " lost";
        }

        if (test::AnyDataFileIn(tempDir.Path())) {
            // Whatever the card holds now, a new deletion leaves it and the copies alone.
            ResetRecordTable();
            JobControl job;
            ScanRecords(cardDir.Path(), job);
            if (GetRecordCount() > 1) {
                SetRecordSelected(0, true);
                std::set<std::string> cardBefore = test::BlocksIn(cardDir.Path());
                EXPECT_EQ(DeleteRecords(cardDir.Path(), tempDir.Path(), job),
                          DeleteResult::kCopiesPresent);
                EXPECT_EQ(test::BlocksIn(cardDir.Path()), cardBefore);
                EXPECT_EQ(test::BlocksIn(tempDir.Path()), copies);
            }
        }

        // The next start, and Yes to its question: copies of a rewrite are put back and the card
        // is as it was; any others go only once the card holds the kept blocks.
        const LeftCopiesFound left = FindLeftCopies(cardDir.Path(), tempDir.Path());
        JobControl next;
        switch (left.kind) {
            case LeftCopies::kRestorable:
                ASSERT_EQ(RestoreDeletionCopies(cardDir.Path(), tempDir.Path(), next),
                          RestoreResult::kOk);
                EXPECT_TRUE(test::BlocksIn(cardDir.Path()) == original) << "the card is as it was";
                break;
            case LeftCopies::kFinished:
            case LeftCopies::kOnCard:
                ASSERT_EQ(RemoveLeftCopies(cardDir.Path(), tempDir.Path(), next),
                          RestoreResult::kRemoved);
                break;
            case LeftCopies::kNone:
                break;
            default:
                ADD_FAILURE() << "copies of kind " << static_cast<int>(left.kind);
        }
        EXPECT_FALSE(test::AnyDataFileIn(tempDir.Path()));
        const std::set<std::string> onCard = test::BlocksIn(cardDir.Path());
        for (size_t b = 0; b < kept.size(); ++b) {
            EXPECT_TRUE(onCard.count(test::Masked(kept[b]))) << "kept block " << b << " lost";
        }
    }
    EXPECT_TRUE(finished);
}

INSTANTIATE_TEST_SUITE_P(Shards, DeleteCrashTest, ::testing::Range<uint64_t>(0, kShards));

// A restore killed at any of its file operations: the copies stay, with their list, until the
// card holds them again; a restore after the kill puts the card back whole.
TEST(DeleteRestoreCrashTest, KilledAtAnyStepTheCopiesStayUntilTheCardHoldsThem) {
    const std::vector<DeletionRecord> records = {{1, 3}, {2, 2, true}, {3, 4, false, 2}, {4, 3}};
    test::CardBuilder card = test::DeletionCard(records, 3);
    test::TempDir cardDir;
    test::TempDir tempDir;
    ASSERT_TRUE(card.Write(cardDir.Path()));
    const std::set<std::string> original = test::BlocksIn(cardDir.Path());

    bool finished = false;
    for (uint64_t n = 1; !finished && n < 1000; ++n) {
        SCOPED_TRACE("restore killed at operation " + std::to_string(n));
        test::RemoveDataFiles(cardDir.Path());
        test::RemoveDataFiles(tempDir.Path());
        ASSERT_TRUE(card.Write(cardDir.Path()));
        ResetRecordTable();
        test::ScanAndSelect(cardDir.Path(), records);
        ASSERT_EQ(test::DeleteUpToTheWriteBack(cardDir.Path(), tempDir.Path()),
                  DeleteResult::kRebuildFailed);
        JobControl job;
        ASSERT_EQ(FindLeftCopies(tempDir.Path()), LeftCopies::kRestorable);
        const std::set<std::string> copies = test::BlocksIn(tempDir.Path());

        const pid_t pid = ::fork();
        if (pid == 0) {
            platform::SetIoFault(n, platform::IoFaultMode::kKill);
            JobControl restoreJob;
            ::_exit(static_cast<int>(
                RestoreDeletionCopies(cardDir.Path(), tempDir.Path(), restoreJob)));
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (WIFEXITED(status)) {
            EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(RestoreResult::kOk));
            finished = true;
        } else {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        }
        if (FindLeftCopies(tempDir.Path()) == LeftCopies::kRestorable) {
            EXPECT_TRUE(test::BlocksIn(tempDir.Path()) == copies) << "a copy was touched";
            EXPECT_EQ(RestoreDeletionCopies(cardDir.Path(), tempDir.Path(), job),
                      RestoreResult::kOk);
        }
        EXPECT_TRUE(test::BlocksIn(cardDir.Path()) == original) << "the card is as it was";
    }
    EXPECT_TRUE(finished);
}

// A restore whose file operations fail in turn, each one once: it tells the failure, and until
// the card reads back as the copies, the copies stay untouched with their list; the restore tried
// again then puts the card back whole.
TEST(DeleteRestoreCrashTest, AFailureAtAnyStepKeepsTheCopiesUntilTheCardHoldsThem) {
    const std::vector<DeletionRecord> records = {{1, 3}, {2, 2, true}, {3, 4, false, 2}, {4, 3}};
    test::CardBuilder card = test::DeletionCard(records, 3);
    test::TempDir cardDir;
    test::TempDir tempDir;
    ASSERT_TRUE(card.Write(cardDir.Path()));
    const std::set<std::string> original = test::BlocksIn(cardDir.Path());

    bool finished = false;
    for (uint64_t n = 1; !finished && n < 1000; ++n) {
        SCOPED_TRACE("restore failed at operation " + std::to_string(n));
        test::RemoveDataFiles(cardDir.Path());
        test::RemoveDataFiles(tempDir.Path());
        ASSERT_TRUE(card.Write(cardDir.Path()));
        ResetRecordTable();
        test::ScanAndSelect(cardDir.Path(), records);
        ASSERT_EQ(test::DeleteUpToTheWriteBack(cardDir.Path(), tempDir.Path()),
                  DeleteResult::kRebuildFailed);
        JobControl job;
        const std::set<std::string> copies = test::BlocksIn(tempDir.Path());

        platform::SetIoFault(n, platform::IoFaultMode::kFail);
        CopiesJobOutcome told;
        const RestoreResult result =
            RestoreDeletionCopies(cardDir.Path(), tempDir.Path(), job, &told);
        const platform::IoError& error = told.error;
        const bool faultHit = platform::IoOperationCount() >= n;
        platform::ResetIoFault();
        if (!faultHit) {
            EXPECT_EQ(result, RestoreResult::kOk);
            finished = true;
        } else {
            EXPECT_NE(result, RestoreResult::kOk);
            EXPECT_TRUE(error.Failed()) << "a failure is told with its reason";
        }
        if (result == RestoreResult::kCopiesNotRemoved) {
            EXPECT_TRUE(test::BlocksIn(cardDir.Path()) == original) << "the card is as it was";
        } else if (result != RestoreResult::kOk) {
            ASSERT_EQ(FindLeftCopies(tempDir.Path()), LeftCopies::kRestorable);
            EXPECT_TRUE(test::BlocksIn(tempDir.Path()) == copies) << "a copy was touched";
            EXPECT_EQ(RestoreDeletionCopies(cardDir.Path(), tempDir.Path(), job),
                      RestoreResult::kOk);
        }
        EXPECT_TRUE(test::BlocksIn(cardDir.Path()) == original) << "the card is as it was";
    }
    EXPECT_TRUE(finished);
}

// Copies left by an interrupted deletion are put back only onto the card they came from: a card
// holding a block the copies lack (another card, or the same one recorded on since) stays as it
// is, and so do the copies.
TEST(DeleteRestoreTest, OnlyTheCardTheCopiesCameFromIsPutBack) {
    const std::vector<DeletionRecord> records = {{1, 3}, {2, 2, true}, {3, 4}};
    struct Case {
        const char* name;
        bool sameCard;  // else the card of |inserted| (none: an empty card) takes its place
        std::vector<DeletionRecord> inserted;
        RestoreResult want;
    };
    const Case cases[] = {
        {"the same card", true, {}, RestoreResult::kOk},
        {"another card", false, {{7, 2}, {8, 3}}, RestoreResult::kOtherCard},
        {"recorded on since", false, {{1, 3}, {3, 4}, {9, 2}}, RestoreResult::kOtherCard},
        {"an empty card", false, {}, RestoreResult::kOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::CardBuilder card = test::DeletionCard(records, 3);
        test::TempDir cardDir;
        test::TempDir tempDir;
        ASSERT_TRUE(card.Write(cardDir.Path()));
        const std::set<std::string> original = test::BlocksIn(cardDir.Path());
        ResetRecordTable();
        test::ScanAndSelect(cardDir.Path(), records);
        ASSERT_EQ(test::DeleteUpToTheWriteBack(cardDir.Path(), tempDir.Path()),
                  DeleteResult::kRebuildFailed);
        JobControl job;
        const std::set<std::string> copies = test::BlocksIn(tempDir.Path());

        if (!c.sameCard) {
            test::RemoveDataFiles(cardDir.Path());
            if (!c.inserted.empty()) {
                ASSERT_TRUE(test::DeletionCard(c.inserted, 3).Write(cardDir.Path()));
            }
        }
        const std::set<std::string> inserted = test::BlocksIn(cardDir.Path());
        EXPECT_EQ(RestoreDeletionCopies(cardDir.Path(), tempDir.Path(), job), c.want);
        if (c.want == RestoreResult::kOk) {
            EXPECT_TRUE(test::BlocksIn(cardDir.Path()) == original) << "the card is as it was";
            EXPECT_EQ(FindLeftCopies(tempDir.Path()), LeftCopies::kNone);
        } else {
            EXPECT_TRUE(test::BlocksIn(cardDir.Path()) == inserted) << "the card was changed";
            EXPECT_EQ(FindLeftCopies(tempDir.Path()), LeftCopies::kRestorable);
            EXPECT_TRUE(test::BlocksIn(tempDir.Path()) == copies) << "a copy was touched";
        }
    }
}

// The terminal closes, or the session ends, while the card's files go: the deletion runs to its
// end first, and the signal ends the program only then.
std::string g_signalAtPrefix;
int g_signalToSend = 0;
void SignalAtFirstCardRemoval(platform::IoOp op, const std::string& path) {
    if (op != platform::IoOp::kDelete || g_signalToSend == 0 ||
        path.rfind(g_signalAtPrefix, 0) != 0)
        return;
    ::kill(::getpid(), g_signalToSend);
    g_signalToSend = 0;
}

TEST(DeleteSignalTest, ASignalDuringTheDeletionWaitsForItsEnd) {
    const std::vector<DeletionRecord> records = {{1, 3}, {2, 2, true}, {3, 4}};
    for (int signal : {SIGHUP, SIGTERM, SIGINT}) {
        SCOPED_TRACE(::strsignal(signal));
        test::CardBuilder card = test::DeletionCard(records, 3);
        test::TempDir cardDir;
        test::TempDir tempDir;
        ASSERT_TRUE(card.Write(cardDir.Path()));
        const std::vector<std::string> kept = test::KeptBlocks(card, cardDir.Path(), records);
        ResetRecordTable();
        test::ScanAndSelect(cardDir.Path(), records);

        const pid_t pid = ::fork();
        if (pid == 0) {
            // A test run under nohup, or started in the background by a script, inherits SIGHUP
            // or SIGINT ignored.
            ::signal(signal, SIG_DFL);
            g_signalAtPrefix = cardDir.Path();
            g_signalToSend = signal;
            platform::SetIoObserver(&SignalAtFirstCardRemoval);
            JobControl job;
            const DeleteResult result = DeleteRecords(cardDir.Path(), tempDir.Path(), job);
            ::_exit(100 + static_cast<int>(result));
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), signal);

        EXPECT_FALSE(test::AnyDataFileIn(tempDir.Path())) << "the deletion finished";
        std::set<std::string> want;
        for (const std::string& block : kept) want.insert(test::Masked(block));
        EXPECT_TRUE(test::BlocksIn(cardDir.Path()) == want) << "the card holds the kept blocks";
    }
}

}  // namespace
}  // namespace zopt
