#include "manager/jobs/second_thread.h"

#include <chrono>
#include <utility>

#include "recordings/convert_records.h"
#include "recordings/record_table.h"
#include "settings/program_settings.h"

namespace zopt {
namespace {

constexpr auto kIdlePoll = std::chrono::milliseconds(100);

// The card folder is read when a job starts, so that a changed input folder counts from the next
// job on.
std::string CardFolder() {
    return Ini != nullptr ? Ini->InPath() : std::string();
}

}  // namespace

TSecondThread::TSecondThread(bool createSuspended, std::string tempFolder)
    : tempFolder_(std::move(tempFolder)), resumed_(!createSuspended) {
    // Every field is set before the thread body starts.
    thread_ = std::thread([this] { Execute(); });
}

TSecondThread::~TSecondThread() {
    StopThread();
    Resume();
    WaitFor();
}

void TSecondThread::Resume() {
    resumed_.store(true);
    resumed_.notify_all();
}

void TSecondThread::StopThread() {
    Withdraw(FScanRequest, scanJob_);
    Withdraw(FConvertRequest, convertJob_);
    // A running deletion does not poll its control: it runs to its end.
    Withdraw(FDeleteRequest, deleteJob_);
    FQuit.store(true);
}

void TSecondThread::WaitFor() {
    if (thread_.joinable()) thread_.join();
}

bool TSecondThread::Ask(RequestFlag& request) {
    uint8_t none = kRequestNone;
    return request.compare_exchange_strong(none, kRequestAsked);
}

bool TSecondThread::StartScan() {
    return !FQuit.load() && Ask(FScanRequest);
}

bool TSecondThread::StartConvert(bool gpsExtract) {
    if (FQuit.load() || FConvertRequest.load() != kRequestNone) return false;
    FGpsExtract.store(gpsExtract);
    return Ask(FConvertRequest);
}

bool TSecondThread::StartDelete() {
    return !FQuit.load() && Ask(FDeleteRequest);
}

void TSecondThread::CancelScan() {
    Withdraw(FScanRequest, scanJob_);
}

void TSecondThread::CancelConvert() {
    Withdraw(FConvertRequest, convertJob_);
}

// Clears |request|; when its job runs, the job is asked to stop first, so that it cannot miss
// the cancel between the two steps.
void TSecondThread::Withdraw(RequestFlag& request, JobControl& control) {
    uint8_t state = request.load();
    while (state != kRequestNone) {
        if (state == kRequestTaken) control.RequestCancel();
        if (request.compare_exchange_weak(state, kRequestNone)) return;
    }
}

bool TSecondThread::IsIdle() const {
    // FBusy first: its acquire makes the results of the job that cleared it visible, and a
    // request taken after this load shows in the loads below.
    if (FBusy.load(std::memory_order_acquire) != SecondThreadJob::kNone) return false;
    return FScanRequest.load() == kRequestNone && FConvertRequest.load() == kRequestNone &&
           FDeleteRequest.load() == kRequestNone;
}

uint32_t TSecondThread::Progress() const {
    switch (FBusy.load(std::memory_order_acquire)) {
        case SecondThreadJob::kScan:
            return scanJob_.Scaled(ProgressScale);
        case SecondThreadJob::kConvert:
            return convertJob_.Scaled(ProgressScale);
        case SecondThreadJob::kDelete:
            return deleteJob_.Scaled(ProgressScale);
        case SecondThreadJob::kNone:
            break;
    }
    return 0;
}

// Marks the worker busy, then takes the request unless the window withdrew it meanwhile. The
// control is reset before the request shows as taken: a cancel that sees it taken reaches the
// job.
bool TSecondThread::Take(RequestFlag& request, SecondThreadJob job, JobControl& control) {
    if (request.load() != kRequestAsked) return false;
    FBusy.store(job);
    control.Reset();
    uint8_t asked = kRequestAsked;
    if (request.compare_exchange_strong(asked, kRequestTaken)) return true;
    FBusy.store(SecondThreadJob::kNone, std::memory_order_release);
    return false;
}

// Ends a job: progress, then the request byte (unless the window has set it anew), then busy.
void TSecondThread::Finish(RequestFlag& request, JobControl& control) {
    control.SetProgress(0, 0);
    uint8_t taken = kRequestTaken;
    request.compare_exchange_strong(taken, kRequestNone);
    FBusy.store(SecondThreadJob::kNone, std::memory_order_release);
}

platform::IoError TSecondThread::LastError() const {
    std::lock_guard<std::mutex> lock(errorMutex_);
    return lastError_;
}

void TSecondThread::KeepError(const platform::IoError& error) {
    std::lock_guard<std::mutex> lock(errorMutex_);
    lastError_ = error;
}

bool TSecondThread::ServeOneRequest() {
    if (Take(FScanRequest, SecondThreadJob::kScan, scanJob_)) {
        platform::IoError error;
        FScanResult.store(ScanRecords(CardFolder(), scanJob_, &error));
        KeepError(error);
        FRecordCount.store(GetRecordCount());
        Finish(FScanRequest, scanJob_);
        return true;
    }
    if (Take(FConvertRequest, SecondThreadJob::kConvert, convertJob_)) {
        ConvertGpsExtract.store(FGpsExtract.load());
        platform::IoError error;
        FResult.store(ConvertRecords(CardFolder(), convertJob_, &error) ? 1 : 0);
        KeepError(error);
        Finish(FConvertRequest, convertJob_);
        return true;
    }
    if (Take(FDeleteRequest, SecondThreadJob::kDelete, deleteJob_)) {
        platform::IoError error;
        DeleteResult result = DeleteRecords(CardFolder(), tempFolder_, deleteJob_, &error);
        KeepError(error);
        FDeleteResult.store(result);
        FResult.store(result == DeleteResult::kOk ? 1 : 0);
        // The deletion empties the table once it has changed the card.
        FRecordCount.store(GetRecordCount());
        Finish(FDeleteRequest, deleteJob_);
        return true;
    }
    return false;
}

void TSecondThread::Execute() {
    resumed_.wait(false);
    while (!FQuit.load()) {
        if (!ServeOneRequest()) std::this_thread::sleep_for(kIdlePoll);
    }
}

}  // namespace zopt
