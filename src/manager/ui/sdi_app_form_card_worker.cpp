// The worker's side of a deletion as the window and the deletion window see it.
#include "manager/ui/sdi_app_form.h"

namespace zopt {

// Stand-in until the worker thread is in the tree.
std::unique_ptr<DeletionWorker> TSDIAppForm::MakeWorkerDeletion() {
    return nullptr;
}

DeleteResult TSDIAppForm::WorkerDeleteResult() const {
    return DeleteResult::kOk;
}

void TSDIAppForm::ClearWorkerRecordCount() {}

}  // namespace zopt
