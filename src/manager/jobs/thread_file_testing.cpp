#include "manager/jobs/thread_file_testing.h"

#include "export/file_access.h"

namespace zopt {

TThreadFileTesting* ThreadFileTesting = nullptr;

namespace {

// What the progress holds while no test runs: nothing of one unit.
constexpr uint64_t kIdleDone = 0;
constexpr uint64_t kIdleTotal = 1;

}  // namespace

TThreadFileTesting::TThreadFileTesting(std::chrono::milliseconds pollInterval)
    : pollInterval_(pollInterval), thread_([this] { Execute(); }) {}

TThreadFileTesting::~TThreadFileTesting() {
    Terminate();
    WaitFor();
}

void TThreadFileTesting::Terminate() {
    {
        std::lock_guard<std::mutex> lock(waitMutex_);
        terminated_ = true;
    }
    // A test under way would hold the end of the program up for as long as the file takes.
    job_.RequestCancel();
    wake_.notify_all();
}

void TThreadFileTesting::WaitFor() {
    if (thread_.joinable()) thread_.join();
}

bool TThreadFileTesting::StartTest(const std::string& path) {
    if (FTestRequest.load(std::memory_order_acquire)) return false;
    {
        std::lock_guard<std::mutex> lock(nameMutex_);
        FFileName = path;
    }
    job_.Reset();
    FTestRequest.store(true, std::memory_order_release);
    return true;
}

Mp4TestResult TThreadFileTesting::Result() const {
    return static_cast<Mp4TestResult>(FTestResult.load(std::memory_order_acquire));
}

bool TThreadFileTesting::Sleep() {
    std::unique_lock<std::mutex> lock(waitMutex_);
    return !wake_.wait_for(lock, pollInterval_, [this] { return terminated_.load(); });
}

void TThreadFileTesting::Execute() {
    while (Sleep()) {
        if (!FTestRequest.load(std::memory_order_acquire)) continue;
        std::string path;
        {
            std::lock_guard<std::mutex> lock(nameMutex_);
            path = FFileName;
        }
        // Cancelled before it was taken: the file is not even opened.
        Mp4TestResult result = Mp4TestResult::kCancelled;
        if (!job_.CancelRequested()) result = Mp4TestFile(path, job_);
        // The file layer keeps the failure of this thread's test until the next one.
        std::string failure;
        if (result == Mp4TestResult::kReadError) failure = FileAccessLastError().Message();
        {
            std::lock_guard<std::mutex> lock(nameMutex_);
            failure_ = std::move(failure);
        }
        // The result first: the window reads it once it sees the request cleared.
        FTestResult.store(static_cast<uint8_t>(result), std::memory_order_relaxed);
        FTestRequest.store(false, std::memory_order_release);
        job_.SetProgress(kIdleDone, kIdleTotal);
    }
}

std::string TThreadFileTesting::Failure() {
    std::lock_guard<std::mutex> lock(nameMutex_);
    return failure_;
}

}  // namespace zopt
