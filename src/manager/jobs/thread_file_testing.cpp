#include "manager/jobs/thread_file_testing.h"

#include <utility>

#include "export/file_access.h"

namespace zopt {

TThreadFileTesting* ThreadFileTesting = nullptr;

TThreadFileTesting::TThreadFileTesting(bool createSuspended)
    : runner_([this] { return ServeRequest(); },
              JobRunner::Options{.startSuspended = createSuspended}) {}

TThreadFileTesting::~TThreadFileTesting() {
    Terminate();
    WaitFor();
}

void TThreadFileTesting::Terminate() {
    // A test under way would hold the end of the program up for as long as the file takes.
    test_.Cancel();
    runner_.Stop();
}

void TThreadFileTesting::WaitFor() {
    runner_.Join();
}

bool TThreadFileTesting::StartTest(const std::string& path) {
    if (test_.Requested()) return false;
    {
        std::lock_guard<std::mutex> lock(nameMutex_);
        FFileName = path;
    }
    if (!test_.Ask()) return false;
    runner_.Wake();
    return true;
}

Mp4TestResult TThreadFileTesting::Result() const {
    return static_cast<Mp4TestResult>(FTestResult.load(std::memory_order_acquire));
}

bool TThreadFileTesting::ServeRequest() {
    if (!test_.Take()) return false;
    std::string path;
    {
        std::lock_guard<std::mutex> lock(nameMutex_);
        path = FFileName;
    }
    JobControl& job = test_.Control();
    // Cancelled before it was taken: the file is not even opened.
    Mp4TestResult result = Mp4TestResult::kCancelled;
    if (!job.CancelRequested()) result = Mp4TestFile(path, job);
    // The file layer keeps the failure of this thread's test until the next one.
    platform::IoError failure;
    if (result == Mp4TestResult::kReadError) failure = FileAccessLastError();
    {
        std::lock_guard<std::mutex> lock(nameMutex_);
        failure_ = std::move(failure);
    }
    // The result first: the window reads it once it sees the request cleared.
    FTestResult.store(static_cast<uint8_t>(result), std::memory_order_relaxed);
    test_.Finish();
    return true;
}

platform::IoError TThreadFileTesting::Failure() {
    std::lock_guard<std::mutex> lock(nameMutex_);
    return failure_;
}

}  // namespace zopt
