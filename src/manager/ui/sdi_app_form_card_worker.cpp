// The worker's side of a deletion, as the main window and the deletion window see it.
#include <utility>

#include "manager/jobs/second_thread.h"
#include "manager/ui/sdi_app_form.h"

namespace zopt {
namespace {

class SecondThreadDeletion : public DeletionWorker {
  public:
    SecondThreadDeletion(TSecondThread* worker, DeleteRequest request)
        : worker_(worker), request_(std::move(request)) {}
    void RequestDeletion() override { worker_->StartDelete(request_); }
    uint32_t Progress() const override { return worker_->Progress(); }
    bool DeletionPending() const override { return !worker_->IsIdle(); }
    uint32_t Stage() const override { return worker_->Stage(); }

  private:
    TSecondThread* worker_;
    const DeleteRequest request_;
};

// A job on the copies, through the deletion window's side of the worker: its steps, and for the
// reading of the copies, which changes nothing, a Cancel.
class SecondThreadCopiesJob : public DeletionWorker {
  public:
    SecondThreadCopiesJob(TSecondThread* worker, RestoreRequest request)
        : worker_(worker), request_(std::move(request)) {}
    void RequestDeletion() override { worker_->StartRestore(request_); }
    uint32_t Progress() const override { return worker_->Progress(); }
    bool DeletionPending() const override { return !worker_->IsIdle(); }
    uint32_t Stage() const override { return worker_->Stage(); }
    bool Cancellable() const override { return request_.mode == CopiesJob::kExamine; }
    void Cancel() override { worker_->CancelCopiesReading(); }

  private:
    TSecondThread* worker_;
    const RestoreRequest request_;
};

}  // namespace

std::unique_ptr<DeletionWorker> TSDIAppForm::MakeWorkerCopies(RestoreRequest request) {
    if (worker_ == nullptr) return nullptr;
    return std::make_unique<SecondThreadCopiesJob>(worker_, std::move(request));
}

std::unique_ptr<DeletionWorker> TSDIAppForm::MakeWorkerDeletion(DeleteRequest request) {
    if (worker_ == nullptr) return nullptr;
    request.tempFolder = CopiesFolder();
    return std::make_unique<SecondThreadDeletion>(worker_, std::move(request));
}

void TSDIAppForm::ClearWorkerRecordCount() {
    if (worker_ != nullptr) worker_->FRecordCount = 0;
}

}  // namespace zopt
