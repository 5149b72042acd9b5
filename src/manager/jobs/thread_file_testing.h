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
#include "platform/job_control.h"

namespace zopt {

// How often the idle thread looks for a request.
inline constexpr std::chrono::milliseconds kFileTestPollInterval{100};

class TThreadFileTesting {
  public:
    // Starts the thread at once.
    explicit TThreadFileTesting(std::chrono::milliseconds pollInterval = kFileTestPollInterval);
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
    // the test then returns "cancelled" at once.
    void Cancel() { job_.RequestCancel(); }
    // The result of the last test; read it after TestRequested() has turned false.
    Mp4TestResult Result() const;
    // Why the last test could not read its file ("cannot open /x.mp4: No such file or
    // directory"); empty when it could, or when no file operation failed (out of memory).
    std::string Failure();
    // The progress of the running test on a scale of 0..|range| (0 while idle). Bytes done of
    // bytes in all are scaled without overflow, whatever the size of the file.
    uint32_t Progress(uint32_t range) const { return job_.Scaled(range); }

  private:
    void Execute();
    // Sleeps one poll interval; false when the thread was told to end meanwhile.
    bool Sleep();

    const std::chrono::milliseconds pollInterval_;

    std::mutex nameMutex_;
    std::string FFileName;  // guarded by nameMutex_
    std::string failure_;   // guarded by nameMutex_

    std::atomic<bool> FTestRequest{false};
    // Cancel and progress of the test; cleared by StartTest only, so no cancel is lost.
    JobControl job_;
    std::atomic<uint8_t> FTestResult{static_cast<uint8_t>(Mp4TestResult::kIntact)};
    std::atomic<bool> terminated_{false};

    std::mutex waitMutex_;
    std::condition_variable wake_;
    std::thread thread_;
};

// The one file-test thread of the run, made and ended by the manager's entry.
extern TThreadFileTesting* ThreadFileTesting;

}  // namespace zopt
