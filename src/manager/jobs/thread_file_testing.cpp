#include "manager/jobs/thread_file_testing.h"

#include <algorithm>

namespace zopt {

TThreadFileTesting* ThreadFileTesting = nullptr;

namespace {

// What the progress words hold while no test runs.
constexpr uint32_t kIdleDone = 0;
constexpr uint32_t kIdleTotal = 1;

}  // namespace

TThreadFileTesting::TThreadFileTesting(std::chrono::milliseconds poll_interval)
    : poll_interval_(poll_interval), thread_([this] { Execute(); }) {}

TThreadFileTesting::~TThreadFileTesting() {
    Terminate();
    WaitFor();
}

void TThreadFileTesting::Terminate() {
    {
        std::lock_guard<std::mutex> lock(wait_mutex_);
        terminated_ = true;
    }
    // A test under way would hold the end of the program up for as long as the file takes.
    test_cancel_ = true;
    wake_.notify_all();
}

void TThreadFileTesting::WaitFor() {
    if (thread_.joinable()) thread_.join();
}

bool TThreadFileTesting::StartTest(const std::string& path) {
    if (FTestRequest.load(std::memory_order_acquire)) return false;
    {
        std::lock_guard<std::mutex> lock(name_mutex_);
        FFileName = path;
    }
    FCancel.store(false, std::memory_order_relaxed);
    test_cancel_.store(false, std::memory_order_relaxed);
    FTestRequest.store(true, std::memory_order_release);
    return true;
}

void TThreadFileTesting::Cancel() {
    FCancel.store(true, std::memory_order_release);
    test_cancel_.store(true, std::memory_order_release);
}

Mp4TestResult TThreadFileTesting::Result() const {
    return static_cast<Mp4TestResult>(FTestResult.load(std::memory_order_acquire));
}

uint32_t TThreadFileTesting::Progress(uint32_t range) const {
    const uint64_t total = FProgressTotal.load(std::memory_order_relaxed);
    const uint64_t done = std::min<uint64_t>(FProgressDone.load(std::memory_order_relaxed), total);
    if (total == 0) return 0;
    return static_cast<uint32_t>(done * range / total);
}

bool TThreadFileTesting::Sleep() {
    std::unique_lock<std::mutex> lock(wait_mutex_);
    return !wake_.wait_for(lock, poll_interval_, [this] { return terminated_.load(); });
}

void TThreadFileTesting::Execute() {
    while (Sleep()) {
        if (!FTestRequest.load(std::memory_order_acquire)) continue;
        std::string path;
        {
            std::lock_guard<std::mutex> lock(name_mutex_);
            path = FFileName;
        }
        Mp4TestResult result = Mp4TestResult::kCancelled;
        if (!FCancel.load(std::memory_order_acquire))
            result = Mp4TestFile(path, test_cancel_, FProgressDone, FProgressTotal);
        // The result first: the window reads it once it sees the request cleared.
        FTestResult.store(static_cast<uint8_t>(result), std::memory_order_relaxed);
        FTestRequest.store(false, std::memory_order_release);
        FProgressDone = kIdleDone;
        FProgressTotal = kIdleTotal;
    }
}

}  // namespace zopt
