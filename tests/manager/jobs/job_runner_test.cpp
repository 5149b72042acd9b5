// The thread under the workers: passes follow a wake at once and never one that came during a
// pass is lost, an idle runner does not spin, and it ends promptly from every state.
#include "manager/jobs/job_runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace zopt {
namespace {

using namespace std::chrono_literals;

constexpr auto kRunnerPatience = 30s;  // a loaded machine under ThreadSanitizer is slow

bool RunnerEventually(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + kRunnerPatience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A pass that counts itself and can be held inside, as a long job is.
struct CountingPass {
    std::atomic<int> passes{0};
    std::atomic<int> holdAt{-1};  // the pass of this number waits for release
    std::atomic<bool> release{false};
    std::atomic<int> busyPasses{0};  // the first passes that report work

    bool operator()() {
        const int number = passes.fetch_add(1) + 1;
        if (number == holdAt.load()) {
            while (!release.load()) std::this_thread::sleep_for(1ms);
        }
        return number <= busyPasses.load();
    }
    JobRunner::Pass AsPass() {
        return [this] { return (*this)(); };
    }
};

TEST(JobRunnerTest, AWakeThatComesDuringAPassIsServedByAnother) {
    CountingPass pass;
    pass.holdAt = 2;
    JobRunner runner(pass.AsPass(), {});
    ASSERT_TRUE(RunnerEventually([&] { return pass.passes == 1; })) << "the first pass";
    runner.Wake();
    ASSERT_TRUE(RunnerEventually([&] { return pass.passes == 2; }));
    // The pass has already looked for requests; this one comes after that look.
    runner.Wake();
    pass.release = true;
    EXPECT_TRUE(RunnerEventually([&] { return pass.passes == 3; })) << "the wake was lost";
}

TEST(JobRunnerTest, PassesWithWorkFollowAtOnceAndAnIdleRunnerWaits) {
    CountingPass pass;
    pass.busyPasses = 4;
    JobRunner runner(pass.AsPass(), {});
    ASSERT_TRUE(RunnerEventually([&] { return pass.passes == 5; }));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(pass.passes, 5) << "idle without a wake, yet it ran";
}

TEST(JobRunnerTest, ASuspendedRunnerServesAnEarlyWakeOnceResumed) {
    CountingPass pass;
    JobRunner runner(pass.AsPass(), {.startSuspended = true});
    runner.Wake();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(pass.passes, 0);
    runner.Resume();
    EXPECT_TRUE(RunnerEventually([&] { return pass.passes == 1; }));
}

TEST(JobRunnerTest, StopEndsItPromptlyFromEveryState) {
    struct Case {
        const char* state;
        JobRunner::Options options;
    };
    const Case cases[] = {
        {"suspended", {.startSuspended = true}},
        {"waiting for a wake", {}},
    };
    for (const Case& c : cases) {
        CountingPass pass;
        JobRunner runner(pass.AsPass(), c.options);
        std::this_thread::sleep_for(20ms);
        const int before = pass.passes;
        const auto start = std::chrono::steady_clock::now();
        runner.Stop();
        runner.Wake();
        runner.Resume();
        runner.Join();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << c.state;
        EXPECT_EQ(pass.passes, before) << c.state << ": a pass after the stop";
    }
}

TEST(JobRunnerTest, APassUnderWayFinishesAndNoneFollowsTheStop) {
    CountingPass pass;
    pass.holdAt = 1;
    pass.busyPasses = 100;  // the held pass asks for another at once
    auto runner = std::make_unique<JobRunner>(pass.AsPass(), JobRunner::Options{});
    ASSERT_TRUE(RunnerEventually([&] { return pass.passes == 1; }));
    runner->Stop();
    pass.release = true;
    runner->Join();
    EXPECT_EQ(pass.passes, 1);
    runner.reset();  // joined already: the destructor must not wait again
}

}  // namespace
}  // namespace zopt
