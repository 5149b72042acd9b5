#pragma once
// The manager's one background thread for the long jobs on the card's recordings: the scan into
// the record table, the conversion of the selected records, their deletion, and the jobs on the
// copies that an interrupted deletion left (the card put back from them, their removal, their
// reading against the card), one at a time.
//
// How the window and the worker meet. The request bytes, FBusy and FRecordCount are atomic; the
// inputs of the requests and the last result are behind a lock each:
//   - Each job has a request byte (JobSlot: 0 none, 1 asked for, 2 taken). The window asks with
//     StartScan / StartConvert / StartDelete / StartRestore, which set it to 1 and wake the worker;
//     the worker takes it (1 -> 2) when the job starts and clears it (2 -> 0) when the job has
//     returned. A request that the window sets again while the old job winds down (cancel, then
//     Scan at once) is therefore kept and served next, never wiped by the end of the old job.
//   - CancelScan / CancelConvert clear the byte and, when the job runs, ask it to stop at its next
//     poll; the job may still run for a while after that.
//   - FBusy names the job that runs. The worker sets it before it takes a request and clears it,
//     with release, after the request byte; IsIdle() reads it with acquire. Whatever a job wrote
//     (the record table, FRecordCount, its Result()) is therefore visible to the window once
//     IsIdle() is true, and the window reads or changes the record table only then.
//   - A job works from its request alone, the records to convert or delete included, and hands
//     back one JobResult, published once when it has returned.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "manager/jobs/job_requests.h"
#include "manager/jobs/job_result.h"
#include "manager/jobs/job_runner.h"
#include "manager/jobs/job_slot.h"
#include "recordings/delete_records.h"

namespace zopt {

// The full scale of the progress of every job of the worker.
inline constexpr uint32_t ProgressScale = 10000;

class TSecondThread {
  public:
    // A thread created suspended starts with Resume(); the manager creates it running.
    // |tempFolder| is where the window asks deletions to keep their temporary copies, and where a
    // start looks for copies that a deletion left behind.
    explicit TSecondThread(bool createSuspended, std::string tempFolder = kCurrentFolder);
    // Stops the thread (as StopThread) and waits for it.
    ~TSecondThread();
    TSecondThread(const TSecondThread&) = delete;
    TSecondThread& operator=(const TSecondThread&) = delete;

    void Resume();
    // Withdraws every request and cancels a running scan or conversion; a running deletion runs
    // to its end. The thread ends at the top of its next pass; no request is served after this.
    void StopThread();
    // Waits until the thread has ended (after StopThread).
    void WaitFor();

    // The window's side. Each Start* refuses (false) while the same request is still set; the job
    // works from |request| alone.
    bool StartScan(ScanRequest request);
    bool StartConvert(ConvertRequest request);
    bool StartDelete(DeleteRequest request);
    // Neither the deletion nor the restore (nor the removal of copies) polls a cancel: each runs
    // to its end, so that the card is never left half-written without complete copies beside it.
    // The reading of the copies against the card (CopiesJob::kExamine) changes nothing, and
    // StopThread cuts it short; its findings are the result's |copies|.
    bool StartRestore(RestoreRequest request);
    void CancelScan();
    void CancelConvert();
    // Stops the reading of the copies against the card (CopiesJob::kExamine), asked for or
    // running; a put-back or a removal of the copies is left to run to its end.
    void CancelCopiesReading();
    // No request is set and no job runs; the last job's results and the record table may be read.
    bool IsIdle() const;
    // Progress of the running job, 0..ProgressScale; 0 when none runs.
    uint32_t Progress() const;
    // The step the running job is at, as it tells it (CopiesStage for the jobs on copies); 0
    // when none runs or it tells none.
    uint32_t Stage() const;

    // What the last job that ended handed back; complete only while IsIdle().
    JobResult Result() const;
    // Stands in for a job's end: publishes |result| as the last one, and FRecordCount from it. The
    // worker calls it when a job has returned; a test of the window, whose worker never runs,
    // plays a job's end with it. Only while no job runs.
    void Publish(const JobResult& result);

    // Shared fields. The window may read them at any time.
    std::atomic<bool> FQuit{false};
    RequestFlag FScanRequest{kRequestNone};
    RequestFlag FConvertRequest{kRequestNone};
    RequestFlag FDeleteRequest{kRequestNone};
    RequestFlag FRestoreRequest{kRequestNone};
    // The record count of the last result: the records in the table after the last scan or
    // deletion; 0 until the first scan. The window clears it when it drops the records.
    std::atomic<uint32_t> FRecordCount{0};
    std::atomic<SecondThreadJob> FBusy{SecondThreadJob::kNone};

    const std::string& TempFolder() const { return tempFolder_; }

  private:
    // Serves one request if one is set; false when there was none.
    bool ServeOneRequest();
    // The slot of the job that runs; null when none does.
    const JobSlot* RunningSlot() const;
    template <typename Request>
    bool Take(JobSlot& slot, SecondThreadJob job, const Request& pending, Request* input);
    void Finish(JobSlot& slot, const JobResult& result);
    // Makes exactly |records| the selected records of the table.
    static void SelectRecords(const std::vector<uint32_t>& records);
    template <typename Request>
    bool AskWith(JobSlot& slot, Request* pending, Request request);

    const std::string tempFolder_;
    JobSlot scanJob_{FScanRequest, JobSlot::EarlyCancel::kWithdrawn};
    JobSlot convertJob_{FConvertRequest, JobSlot::EarlyCancel::kWithdrawn};
    JobSlot deleteJob_{FDeleteRequest, JobSlot::EarlyCancel::kWithdrawn};
    JobSlot restoreJob_{FRestoreRequest, JobSlot::EarlyCancel::kWithdrawn};
    // The inputs of the requests. The window writes one and sets its request byte, the worker
    // takes the request and copies its input, each pair under this lock: an input is never
    // changed between the take and the copy, not even by a request set anew after a cancel.
    std::mutex inputMutex_;
    ScanRequest scanInput_;
    ConvertRequest convertInput_;
    DeleteRequest deleteInput_;
    RestoreRequest restoreInput_;
    mutable std::mutex resultMutex_;
    JobResult result_;
    JobRunner runner_;
};

}  // namespace zopt
