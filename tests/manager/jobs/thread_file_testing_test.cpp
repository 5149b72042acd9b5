/*
 * Checks the thread that tests recorded MP4 files in the background: its results, cancelling,
 * progress and prompt end. Each test gets a fresh sample file and its own thread. A run goes from
 * StartTest through polling TestRequested until it turns false, and only then is Result read.
 * Where timing matters, a poll hook lets the test case hold, count, sample or slow the running
 * file test from inside.
 */
#include "manager/jobs/thread_file_testing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "support/mp4_sample_file.h"
#include "support/temp_dir.h"

namespace zopt {
namespace {

using namespace std::chrono_literals;

constexpr uint32_t kRange = 10000;

class ThreadFileTestingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(test::WriteMp4SampleFile(file_, test::SmallMp4Sample(), &layout_));
    }
    void TearDown() override {
        // The thread goes before the reset, so no file test is still running when the hook is
        // changed.
        thread_.reset();
        mp4_test_testing::Reset();
    }

    // Starts a test and waits until it has returned.
    Mp4TestResult Run(const std::string& path) {
        // A non-fatal check, because GoogleTest's ASSERT macros need a function returning void.
        EXPECT_TRUE(thread_->StartTest(path));
        return Finish();
    }
    Mp4TestResult Finish() {
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (thread_->TestRequested()) {
            if (std::chrono::steady_clock::now() > end) {
                ADD_FAILURE() << "the test did not return";
                break;
            }
            std::this_thread::sleep_for(1ms);
        }
        return thread_->Result();
    }

    test::TempDir dir_;
    // Members are initialised in declaration order, so dir_ must stay above file_.
    std::string file_ = dir_.Join("D090305_T140702_P0.mp4");
    test::Mp4SampleLayout layout_;
    std::unique_ptr<TThreadFileTesting> thread_ = std::make_unique<TThreadFileTesting>();
};

TEST_F(ThreadFileTestingTest, ResultsOfIntactChangedAndMissingFiles) {
    EXPECT_EQ(Run(file_), Mp4TestResult::kIntact);
    EXPECT_EQ(Run(dir_.Join("missing.mp4")), Mp4TestResult::kReadError);
    EXPECT_EQ(Run(""), Mp4TestResult::kReadError);
    {
        std::fstream f(file_, std::ios::in | std::ios::out | std::ios::binary);
        // Overwrites one byte inside the fourth video sample, leaving the file's length as it was.
        f.seekp(static_cast<std::streamoff>(layout_.videoOffsets[3] + 7));
        f.put('\x5A');
    }
    EXPECT_EQ(Run(file_), Mp4TestResult::kDamaged);
    // Between tests the thread shows no progress.
    EXPECT_EQ(thread_->Progress(kRange), 0u);
}

TEST_F(ThreadFileTestingTest, CancelDuringTheTestAndTheNextTestStartsClear) {
    std::atomic<bool> started{false};
    std::atomic<bool> cancelSent{false};
    mp4_test_testing::SetPollHook([&] {
        started = true;
        while (!cancelSent) std::this_thread::sleep_for(1ms);
    });
    ASSERT_TRUE(thread_->StartTest(file_));
    while (!started) std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(thread_->StartTest(file_)) << "a second test while one runs";
    // Cancel comes before the hook is released; the other way round, the test could run to its end
    // and report kIntact.
    thread_->Cancel();
    cancelSent = true;
    EXPECT_EQ(Finish(), Mp4TestResult::kCancelled);

    mp4_test_testing::Reset();
    EXPECT_EQ(Run(file_), Mp4TestResult::kIntact);
}

TEST_F(ThreadFileTestingTest, ACancelBeforeTheThreadTakesTheRequestIsNotLost) {
    // While suspended the thread cannot take the request, so the cancel is certain to arrive
    // first.
    thread_ = std::make_unique<TThreadFileTesting>(/*createSuspended=*/true);
    std::atomic<int> polls{0};
    mp4_test_testing::SetPollHook([&] { ++polls; });
    ASSERT_TRUE(thread_->StartTest(file_));
    thread_->Cancel();
    thread_->Resume();
    EXPECT_EQ(Finish(), Mp4TestResult::kCancelled);
    EXPECT_EQ(polls, 0) << "the test ran although it was cancelled";
    EXPECT_EQ(Run(file_), Mp4TestResult::kIntact);
}

TEST_F(ThreadFileTestingTest, ProgressOfALargeFileStaysInRangeAndGrows) {
    // Over 4 GiB / 10000 bytes of samples: bytes × range overflows 32 bits.
    test::Mp4SampleSpec spec = test::SmallMp4Sample();
    // 12 × 900000 is 10,800,000 bytes, and times 10000 that is 108,000,000,000; a 32-bit product
    // would already wrap past 429,496 bytes, and the progress would drop back.
    spec.videoSamples.assign(12, 900000);
    ASSERT_TRUE(test::WriteMp4SampleFile(file_, spec));
    std::mutex seenMutex;
    std::vector<uint32_t> seen;
    mp4_test_testing::SetPollHook([&] {
        std::lock_guard<std::mutex> lock(seenMutex);
        seen.push_back(thread_->Progress(kRange));
    });
    EXPECT_EQ(Run(file_), Mp4TestResult::kIntact);
    ASSERT_FALSE(seen.empty());
    for (size_t i = 1; i < seen.size(); ++i) {
        EXPECT_LE(seen[i], kRange);
        EXPECT_GE(seen[i], seen[i - 1]) << "at poll " << i;
    }
    // With a range of 10000, the last poll must show more than 9000.
    EXPECT_GT(seen.back(), kRange * 9 / 10);
}

TEST_F(ThreadFileTestingTest, EndsPromptlyDuringATest) {
    mp4_test_testing::SetPollHook([] { std::this_thread::sleep_for(1ms); });
    test::Mp4SampleSpec spec = test::SmallMp4Sample();
    spec.audioSamples.assign(20000, 10);
    ASSERT_TRUE(test::WriteMp4SampleFile(file_, spec));
    ASSERT_TRUE(thread_->StartTest(file_));
    std::this_thread::sleep_for(50ms);
    const auto start = std::chrono::steady_clock::now();
    // Destroyed with no Cancel beforehand: the destructor alone has to cut the test short and end
    // the thread.
    thread_.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

}  // namespace
}  // namespace zopt
