// A deletion killed at any of its file operations: whatever the moment, the card's data files and
// the temporary copies together still hold every block of every kept recording, and the next
// deletion refuses to start while copies are left, so that they are not overwritten.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <set>
#include <string>
#include <vector>

#include "platform/io_fault.h"
#include "recordings/card_format.h"
#include "recordings/delete_records.h"
#include "recordings/deletion_test_card.h"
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
    }
    EXPECT_TRUE(finished);
}

INSTANTIATE_TEST_SUITE_P(Shards, DeleteCrashTest, ::testing::Range<uint64_t>(0, kShards));

}  // namespace
}  // namespace zopt
