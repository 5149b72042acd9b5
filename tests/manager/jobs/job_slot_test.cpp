// A job's request byte and control through the steps of the window and the worker: what a cancel
// reaches, before and while the job runs, for the two kinds of early cancel.
#include "manager/jobs/job_slot.h"

#include <gtest/gtest.h>

namespace zopt {
namespace {

// Scan and conversion: cancelled by withdrawing the request.
TEST(JobSlotTest, AWithdrawnJobKeepsItsCancelWhileTheNextRequestWaits) {
    RequestFlag request{kRequestNone};
    JobSlot slot(request, JobSlot::EarlyCancel::kWithdrawn);

    ASSERT_TRUE(slot.Ask());
    EXPECT_FALSE(slot.Ask()) << "asked twice";
    slot.Withdraw();
    EXPECT_EQ(request.load(), kRequestNone);
    EXPECT_FALSE(slot.Take()) << "a request withdrawn before it was taken";
    EXPECT_FALSE(slot.Control().CancelRequested()) << "nothing ran to cancel";

    ASSERT_TRUE(slot.Ask());
    slot.Control().RequestCancel();  // left over from an earlier job
    ASSERT_TRUE(slot.Take());
    EXPECT_EQ(request.load(), kRequestTaken);
    EXPECT_FALSE(slot.Control().CancelRequested()) << "the new job starts clear";
    slot.Control().SetProgress(5, 10);

    // Cancel, then asked again at once while the old job winds down.
    slot.Withdraw();
    EXPECT_TRUE(slot.Control().CancelRequested());
    ASSERT_TRUE(slot.Ask());
    EXPECT_TRUE(slot.Control().CancelRequested()) << "the old job lost its cancel";
    slot.Finish();  // the old job returns
    EXPECT_EQ(request.load(), kRequestAsked) << "the new request was wiped";
    EXPECT_EQ(slot.Control().Scaled(100), 0u);

    ASSERT_TRUE(slot.Take());
    EXPECT_FALSE(slot.Control().CancelRequested());
    slot.Finish();
    EXPECT_FALSE(slot.Requested());
}

// File test: the request stays until the test returns; a cancel before the take still counts.
TEST(JobSlotTest, AKeptCancelReachesTheJobOnceTakenAndTheNextAskClearsIt) {
    RequestFlag request{kRequestNone};
    JobSlot slot(request, JobSlot::EarlyCancel::kKept);

    ASSERT_TRUE(slot.Ask());
    slot.Cancel();
    EXPECT_TRUE(slot.Requested()) << "a cancel leaves the request";
    ASSERT_TRUE(slot.Take());
    EXPECT_TRUE(slot.Control().CancelRequested()) << "the early cancel was lost";
    EXPECT_FALSE(slot.Ask()) << "asked while the job runs";
    EXPECT_TRUE(slot.Control().CancelRequested()) << "a refused ask reset the running job";
    slot.Finish();
    EXPECT_FALSE(slot.Requested());

    ASSERT_TRUE(slot.Ask());
    EXPECT_FALSE(slot.Control().CancelRequested()) << "the next job starts cancelled";
    ASSERT_TRUE(slot.Take());
    slot.Finish();
}

}  // namespace
}  // namespace zopt
