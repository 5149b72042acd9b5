#include "platform/job_control.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace zopt {
namespace {

// Progress as a bar of a fixed range shows it, also for cards of terabytes, where done × range
// does not fit into 64 bits.
TEST(JobControl, ScaledProgress) {
    struct Case {
        uint64_t done, total;
        uint32_t range, want;
    };
    const Case cases[] = {
        {0, 0, 10000, 0},                       // nothing known yet
        {5, 0, 10000, 0},                       // a done without a total shows nothing
        {1, 3, 10000, 3333},                    // rounded down
        {3, 3, 10000, 10000},                   // the end is the full range
        {7, 3, 10000, 10000},                   // never past the range
        {1ull << 62, 1ull << 63, 10000, 5000},  // done × range past 64 bits
        {~0ull, ~0ull, 0xFFFFFFFFu, 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        JobControl job;
        job.SetProgress(c.done, c.total);
        EXPECT_EQ(job.Scaled(c.range), c.want) << c.done << " of " << c.total;
    }
}

TEST(JobControl, CancelStaysUntilTheNextJobIsStarted) {
    JobControl job;
    EXPECT_FALSE(job.CancelRequested());
    job.RequestCancel();
    job.SetProgress(4, 8);
    EXPECT_TRUE(job.CancelRequested()) << "the job does not clear it";
    job.Reset();
    EXPECT_FALSE(job.CancelRequested());
    EXPECT_EQ(job.Done(), 0u);
    EXPECT_EQ(job.Total(), 0u);
}

}  // namespace
}  // namespace zopt
