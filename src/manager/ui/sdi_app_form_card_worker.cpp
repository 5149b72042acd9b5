// The worker's side of a deletion, as the main window and the deletion window see it.
#include "manager/jobs/second_thread.h"
#include "manager/ui/sdi_app_form.h"
#include "settings/program_settings.h"

namespace zopt {
namespace {

class SecondThreadDeletion : public DeletionWorker {
  public:
    explicit SecondThreadDeletion(TSecondThread* worker) : worker_(worker) {}
    // The card folder is read when the deletion window starts the job.
    void RequestDeletion() override {
        worker_->StartDelete(
            DeleteRequest{.cardFolder = Ini != nullptr ? Ini->InPath() : std::string()});
    }
    uint32_t Progress() const override { return worker_->Progress(); }
    bool DeletionPending() const override { return !worker_->IsIdle(); }

  private:
    TSecondThread* worker_;
};

}  // namespace

std::unique_ptr<DeletionWorker> TSDIAppForm::MakeWorkerDeletion() {
    if (worker_ == nullptr) return nullptr;
    return std::make_unique<SecondThreadDeletion>(worker_);
}

DeleteResult TSDIAppForm::WorkerDeleteResult() const {
    return worker_ != nullptr ? worker_->FDeleteResult.load() : DeleteResult::kOk;
}

void TSDIAppForm::ClearWorkerRecordCount() {
    if (worker_ != nullptr) worker_->FRecordCount = 0;
}

}  // namespace zopt
