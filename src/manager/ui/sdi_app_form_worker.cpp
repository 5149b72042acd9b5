// Stand-in for the worker thread until it is in the tree: always idle, no records, no result.
#include "manager/ui/sdi_app_form.h"

namespace zopt {

bool TSDIAppForm::WorkerIdle() const {
    return true;
}

void TSDIAppForm::SetWorkerRequest(Job, bool) {}

bool TSDIAppForm::WorkerRequested(Job) const {
    return false;
}

std::uint32_t TSDIAppForm::WorkerProgress() const {
    return 0;
}

std::uint32_t TSDIAppForm::WorkerRecordCount() const {
    return 0;
}

bool TSDIAppForm::WorkerSucceeded() const {
    return false;
}

void TSDIAppForm::SetWorkerGpsExtract(bool) {}

}  // namespace zopt
