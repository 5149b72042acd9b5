// The window's view of the worker thread. Without a worker every job is refused and the worker
// counts as idle.
#include <utility>
#include "manager/jobs/second_thread.h"
#include "manager/ui/sdi_app_form.h"
#include "texts/io_error_text.h"

namespace zopt {

bool TSDIAppForm::WorkerIdle() const {
    return worker_ == nullptr || worker_->IsIdle();
}

// False means either that no worker exists or that StartScan refused; the caller can't tell which.
// The request is taken by value, so the caller's own object survives a refusal unless it was moved
// in.
bool TSDIAppForm::WorkerAsk(ScanRequest request) {
    return worker_ != nullptr && worker_->StartScan(std::move(request));
}

bool TSDIAppForm::WorkerAsk(ConvertRequest request) {
    return worker_ != nullptr && worker_->StartConvert(std::move(request));
}

// Everything that is not kScan is treated as the conversion, here and in WorkerPending.
void TSDIAppForm::WorkerCancel(Job job) {
    if (worker_ == nullptr) return;
    if (job == Job::kScan) {
        worker_->CancelScan();
    } else {
        worker_->CancelConvert();
    }
}

// Pending is read from the job's request flag, not from IsIdle: a value other than kRequestNone
// counts.
bool TSDIAppForm::WorkerPending(Job job) const {
    if (worker_ == nullptr) return false;
    const RequestFlag& request =
        job == Job::kScan ? worker_->FScanRequest : worker_->FConvertRequest;
    return request.load() != kRequestNone;
}

std::uint32_t TSDIAppForm::WorkerProgress() const {
    return worker_ != nullptr ? worker_->Progress() : 0;
}

std::uint32_t TSDIAppForm::WorkerRecordCount() const {
    return worker_ != nullptr ? worker_->FRecordCount.load() : 0;
}

JobResult TSDIAppForm::WorkerResult() const {
    return worker_ != nullptr ? worker_->Result() : JobResult{};
}

// Fetches the result anew, as the helpers below do, so two calls in a row may see different
// results if a job ends between them.
bool TSDIAppForm::WorkerSucceeded() const {
    return WorkerResult().ok;
}

bool TSDIAppForm::WorkerScanReadError() const {
    return WorkerResult().scan == ScanResult::kReadError;
}

bool TSDIAppForm::WorkerScanTableFull() const {
    return WorkerResult().scan == ScanResult::kTableFull;
}

QString TSDIAppForm::WorkerFailure() const {
    return QString::fromStdString(IoErrorText(WorkerResult().failure));
}

// Without a failure text the message stays a single line, with no trailing line break.
QString TSDIAppForm::WithWorkerFailure(const QString& text) const {
    const QString failure = WorkerFailure();
    return failure.isEmpty() ? text : text + QLatin1Char('\n') + failure;
}

}  // namespace zopt
