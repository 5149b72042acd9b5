#include "manager/jobs/second_thread.h"

#include <utility>

#include "recordings/convert_records.h"
#include "recordings/copies_restore.h"
#include "recordings/left_copies.h"
#include "recordings/record_table.h"

namespace zopt {

TSecondThread::TSecondThread(bool createSuspended, std::string tempFolder)
    : tempFolder_(std::move(tempFolder)),
      runner_([this] { return ServeOneRequest(); },
              JobRunner::Options{.startSuspended = createSuspended}) {}

TSecondThread::~TSecondThread() {
    StopThread();
    WaitFor();
}

void TSecondThread::Resume() {
    runner_.Resume();
}

void TSecondThread::StopThread() {
    scanJob_.Withdraw();
    convertJob_.Withdraw();
    // A running deletion or restore does not poll its control: it runs to its end.
    deleteJob_.Withdraw();
    restoreJob_.Withdraw();
    FQuit.store(true);
    runner_.Stop();
}

void TSecondThread::WaitFor() {
    runner_.Join();
}

// A refused request leaves the input of the one that waits as it is.
template <typename Request>
bool TSecondThread::AskWith(JobSlot& slot, Request* pending, Request request) {
    if (FQuit.load()) return false;
    {
        std::lock_guard<std::mutex> lock(inputMutex_);
        if (slot.Requested()) return false;
        *pending = std::move(request);
        if (!slot.Ask()) return false;
    }
    runner_.Wake();
    return true;
}

bool TSecondThread::StartScan(ScanRequest request) {
    return AskWith(scanJob_, &scanInput_, std::move(request));
}

bool TSecondThread::StartConvert(ConvertRequest request) {
    return AskWith(convertJob_, &convertInput_, std::move(request));
}

bool TSecondThread::StartDelete(DeleteRequest request) {
    return AskWith(deleteJob_, &deleteInput_, std::move(request));
}

bool TSecondThread::StartRestore(RestoreRequest request) {
    return AskWith(restoreJob_, &restoreInput_, std::move(request));
}

void TSecondThread::CancelScan() {
    scanJob_.Withdraw();
}

void TSecondThread::CancelConvert() {
    convertJob_.Withdraw();
}

void TSecondThread::CancelCopiesReading() {
    std::lock_guard<std::mutex> lock(inputMutex_);
    // The input stays as it was taken while its job runs: no new request replaces it before the
    // job has ended.
    if (restoreJob_.Requested() && restoreInput_.mode == CopiesJob::kExamine)
        restoreJob_.Withdraw();
}

bool TSecondThread::IsIdle() const {
    // FBusy first: its acquire makes the results of the job that cleared it visible, and a
    // request taken after this load shows in the loads below.
    if (FBusy.load(std::memory_order_acquire) != SecondThreadJob::kNone) return false;
    return FScanRequest.load() == kRequestNone && FConvertRequest.load() == kRequestNone &&
           FDeleteRequest.load() == kRequestNone && FRestoreRequest.load() == kRequestNone;
}

const JobSlot* TSecondThread::RunningSlot() const {
    switch (FBusy.load(std::memory_order_acquire)) {
        case SecondThreadJob::kScan:
            return &scanJob_;
        case SecondThreadJob::kConvert:
            return &convertJob_;
        case SecondThreadJob::kDelete:
            return &deleteJob_;
        case SecondThreadJob::kRestore:
            return &restoreJob_;
        case SecondThreadJob::kNone:
            break;
    }
    return nullptr;
}

uint32_t TSecondThread::Progress() const {
    const JobSlot* running = RunningSlot();
    return running != nullptr ? running->Control().Scaled(ProgressScale) : 0;
}

uint32_t TSecondThread::Stage() const {
    const JobSlot* running = RunningSlot();
    return running != nullptr ? running->Control().Stage() : 0;
}

// Marks the worker busy, then takes the request with its input unless the window withdrew it
// meanwhile.
template <typename Request>
bool TSecondThread::Take(JobSlot& slot, SecondThreadJob job, const Request& pending,
                         Request* input) {
    if (!slot.Asked()) return false;
    FBusy.store(job);
    {
        std::lock_guard<std::mutex> lock(inputMutex_);
        if (slot.Take()) {
            *input = pending;
            return true;
        }
    }
    FBusy.store(SecondThreadJob::kNone, std::memory_order_release);
    return false;
}

// Ends a job: its result, then progress, then the request byte (unless the window has set it
// anew), then busy.
void TSecondThread::Finish(JobSlot& slot, const JobResult& result) {
    Publish(result);
    slot.Finish();
    FBusy.store(SecondThreadJob::kNone, std::memory_order_release);
}

JobResult TSecondThread::Result() const {
    std::lock_guard<std::mutex> lock(resultMutex_);
    return result_;
}

void TSecondThread::Publish(const JobResult& result) {
    {
        std::lock_guard<std::mutex> lock(resultMutex_);
        result_ = result;
    }
    FRecordCount.store(result.recordCount);
}

void TSecondThread::SelectRecords(const std::vector<uint32_t>& records) {
    const uint32_t count = GetRecordCount();
    for (uint32_t i = 0; i < count; ++i) SetRecordSelected(i, false);
    // SetRecordSelected passes over an index beyond the table.
    for (const uint32_t index : records) SetRecordSelected(index, true);
}

bool TSecondThread::ServeOneRequest() {
    if (FQuit.load()) return false;
    // First: nothing else may read or change the card while only the copies hold all of it.
    if (RestoreRequest input; Take(restoreJob_, SecondThreadJob::kRestore, restoreInput_, &input)) {
        JobResult result;
        result.job = SecondThreadJob::kRestore;
        CopiesJobOutcome outcome;
        switch (input.mode) {
            case CopiesJob::kPutBack:
                result.restore = RestoreDeletionCopies(input.cardFolder, input.tempFolder,
                                                       restoreJob_.Control(), &outcome);
                // Whatever the table held stands for records of the card before the restore.
                ResetRecordTable();
                break;
            case CopiesJob::kRemove:
                result.restore = RemoveLeftCopies(input.cardFolder, input.tempFolder,
                                                  restoreJob_.Control(), &outcome);
                break;
            case CopiesJob::kExamine:
                // Only reads: a shutdown may cut it short (StopThread withdraws and so cancels).
                result.copies =
                    FindLeftCopies(input.cardFolder, input.tempFolder, &restoreJob_.Control());
                outcome.error = result.copies.error;
                break;
        }
        result.failure = outcome.error;
        result.othersKept = outcome.othersKept;
        result.copiesFolder = outcome.copiesFolder;
        result.ok =
            input.mode == CopiesJob::kExamine
                ? result.copies.kind != LeftCopies::kUnreadable
                : result.restore == RestoreResult::kOk || result.restore == RestoreResult::kRemoved;
        result.recordCount = GetRecordCount();
        Finish(restoreJob_, result);
        return true;
    }
    if (ScanRequest input; Take(scanJob_, SecondThreadJob::kScan, scanInput_, &input)) {
        JobResult result;
        result.job = SecondThreadJob::kScan;
        result.scan = ScanRecords(input.cardFolder, scanJob_.Control(), &result.failure);
        result.ok = result.scan == ScanResult::kComplete;
        result.recordCount = GetRecordCount();
        {
            // A conversion or deletion asked for while the scan waited or ran was ticked in the
            // table that the scan has rewritten: its indices no longer stand for those records.
            std::lock_guard<std::mutex> lock(inputMutex_);
            convertInput_.records.clear();
            deleteInput_.records.clear();
        }
        Finish(scanJob_, result);
        return true;
    }
    if (ConvertRequest input; Take(convertJob_, SecondThreadJob::kConvert, convertInput_, &input)) {
        SelectRecords(input.records);
        JobResult result;
        result.job = SecondThreadJob::kConvert;
        result.ok = ConvertRecords(input.cardFolder, input.options, convertJob_.Control(),
                                   &result.conversion);
        result.failure = result.conversion.failure;
        // The conversion leaves the table's records as they are.
        result.recordCount = FRecordCount.load();
        Finish(convertJob_, result);
        return true;
    }
    if (DeleteRequest input; Take(deleteJob_, SecondThreadJob::kDelete, deleteInput_, &input)) {
        SelectRecords(input.records);
        JobResult result;
        result.job = SecondThreadJob::kDelete;
        DeleteOutcome outcome;
        result.deletion =
            DeleteRecords(input.cardFolder, input.tempFolder, deleteJob_.Control(), &outcome);
        result.failure = outcome.error;
        result.copiesFolder = outcome.copiesFolder;
        result.copies = outcome.copies;
        result.ok = result.deletion == DeleteResult::kOk;
        // The deletion empties the table once it has changed the card.
        result.recordCount = GetRecordCount();
        Finish(deleteJob_, result);
        return true;
    }
    return false;
}

}  // namespace zopt
