#pragma once
// The file-test thread: runs the MP4 integrity test of one file at a time for the window, which
// sets the request, follows the progress, may cancel, and reads the result once the request has
// been cleared.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "export/mp4_test.h"

namespace zopt {

// How often the idle thread looks for a request.
inline constexpr std::chrono::milliseconds kFileTestPollInterval{100};

class TThreadFileTesting {
  public:
    // Starts the thread at once.
    explicit TThreadFileTesting(std::chrono::milliseconds poll_interval = kFileTestPollInterval);
    // Terminate() and WaitFor(); a test under way is cancelled first.
    ~TThreadFileTesting();
    TThreadFileTesting(const TThreadFileTesting&) = delete;
    TThreadFileTesting& operator=(const TThreadFileTesting&) = delete;

    void Terminate();
    void WaitFor();

    // Asks for a test of |path| (an empty or wrong path gives a read error). False, and nothing
    // changes, while the previous test is still requested.
    bool StartTest(const std::string& path);
    // The test asked for has not returned yet.
    bool TestRequested() const { return FTestRequest.load(std::memory_order_acquire); }
    // Asks the test to stop. A cancel that comes before the thread has taken the request is kept:
    // the test then returns "cancelled" at once. The test clears its own flag when it starts, so
    // a window that has cancelled repeats the call until the test has returned.
    void Cancel();
    // The result of the last test; read it after TestRequested() has turned false.
    Mp4TestResult Result() const;
    // The progress of the running test on a scale of 0..|range| (0 while idle). Bytes done of
    // bytes in all are scaled in 64 bits, so no file size overflows the range.
    uint32_t Progress(uint32_t range) const;

  private:
    void Execute();
    // Sleeps one poll interval; false when the thread was told to end meanwhile.
    bool Sleep();

    const std::chrono::milliseconds poll_interval_;

    std::mutex name_mutex_;
    std::string FFileName;  // guarded by name_mutex_

    std::atomic<bool> FTestRequest{false};
    std::atomic<bool> FCancel{false};  // set by the window, cleared by StartTest
    // The flag handed to the test, which clears it when it starts.
    std::atomic<bool> test_cancel_{false};
    std::atomic<uint32_t> FProgressDone{0};
    std::atomic<uint32_t> FProgressTotal{1};
    std::atomic<uint8_t> FTestResult{static_cast<uint8_t>(Mp4TestResult::kIntact)};
    std::atomic<bool> terminated_{false};

    std::mutex wait_mutex_;
    std::condition_variable wake_;
    std::thread thread_;
};

// The one file-test thread of the run, made and ended by the manager's entry.
extern TThreadFileTesting* ThreadFileTesting;

}  // namespace zopt
