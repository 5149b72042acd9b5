#pragma once
// The file-test thread: runs the MP4 integrity test of one file at a time for the window, which
// sets the request, follows the progress, may cancel, and reads the result once the request has
// been cleared.
//
// Threads: every public operation on the window's thread; the test runs on the thread's own.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "export/mp4_test.h"
#include "manager/jobs/job_runner.h"
#include "manager/jobs/job_slot.h"
#include "platform/io_error.h"

namespace zopt {

class TThreadFileTesting {
  public:
    // The manager creates it running; one created suspended takes no request before Resume().
    explicit TThreadFileTesting(bool createSuspended = false);
    // Terminate() and WaitFor(); a test under way is cancelled first.
    ~TThreadFileTesting();
    TThreadFileTesting(const TThreadFileTesting&) = delete;
    TThreadFileTesting& operator=(const TThreadFileTesting&) = delete;

    void Resume() { runner_.Resume(); }
    void Terminate();
    void WaitFor();

    // Asks for a test of |path| (an empty or wrong path gives a read error). False, and nothing
    // changes, while the previous test is still requested.
    bool StartTest(const std::string& path);
    // The test asked for has not returned yet.
    bool TestRequested() const { return test_.Requested(); }
    // Asks the test to stop. A cancel that comes before the thread has taken the request is kept:
    // the test then returns "cancelled" at once.
    void Cancel() { test_.Cancel(); }
    // The result of the last test; read it after TestRequested() has turned false.
    Mp4TestResult Result() const;
    // Why the last test could not read its file (what failed, on which path, and why); nothing
    // failed when it could, or when no file operation failed (out of memory).
    platform::IoError Failure();
    // The progress of the running test on a scale of 0..|range| (0 while idle). Bytes done of
    // bytes in all are scaled without overflow, whatever the size of the file.
    uint32_t Progress(uint32_t range) const { return test_.Control().Scaled(range); }

  private:
    // Runs the test asked for, if any; false when there was none.
    bool ServeRequest();

    std::mutex nameMutex_;
    std::string FFileName;       // guarded by nameMutex_
    platform::IoError failure_;  // guarded by nameMutex_

    RequestFlag FTestRequest{kRequestNone};
    // Cancel and progress of the test; cleared when the window asks, so no cancel is lost.
    JobSlot test_{FTestRequest, JobSlot::EarlyCancel::kKept};
    std::atomic<uint8_t> FTestResult{static_cast<uint8_t>(Mp4TestResult::kIntact)};
    JobRunner runner_;
};

// The one file-test thread of the run, made and ended by the manager's entry.
extern TThreadFileTesting* ThreadFileTesting;

}  // namespace zopt
