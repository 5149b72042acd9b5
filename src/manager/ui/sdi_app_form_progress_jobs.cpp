// The one way of a job that the deletion window follows: the deletion of the ticked records, and
// the jobs on the copies that an interrupted deletion left (the card put back, the copies removed
// or read against the card). Each starts with the deletion window, which asks the worker for it
// and shows how far it got; the window goes on watching the card and answering meanwhile, with
// every command that would touch the card off (HoldsTheCard). Once the worker is idle and the
// deletion window closed, the job's end shows its outcome: a box over the deletion window would
// be a second modal box.
#include <QTimer>

#include <utility>

#include "manager/jobs/second_thread.h"
#include "manager/ui/deletion_report.h"
#include "manager/ui/form_deleting.h"
#include "manager/ui/manager_forms.h"
#include "manager/ui/sdi_app_form.h"

namespace zopt {
namespace {

constexpr int kProgressJobPollMs = 40;

}  // namespace

bool TSDIAppForm::StartProgressJob(WindowJob job, std::unique_ptr<DeletionWorker> worker,
                                   const DeletionWindowTexts& texts) {
    if (job_ != WindowJob::kNone || worker == nullptr || !WorkerIdle()) return false;
    job_ = job;
    UpdateControls();
    progressWorker_ = std::move(worker);
    if (FormDeleting != nullptr) {
        // Shown without a loop of its own: the handler that started the job returns, and the
        // card watch goes on. While it is open it counts as the window's dialog, so that no box
        // opens over it.
        ++dialogDepth_;
        connect(
            FormDeleting, &QDialog::finished, this, [this] { --dialogDepth_; },
            Qt::SingleShotConnection);
        FormDeleting->SetWorker(progressWorker_.get(), texts);
        FormDeleting->open();
    } else {
        progressWorker_->RequestDeletion();
    }
    TimerCommon->setInterval(kProgressJobPollMs);
    TimerCommon->start();
    return true;
}

bool TSDIAppForm::ProgressWindowOpen() const {
    return FormDeleting != nullptr && FormDeleting->isVisible();
}

void TSDIAppForm::EndProgressJob() {
    const WindowJob ended = job_;
    job_ = WindowJob::kNone;
    const JobResult result = WorkerResult();
    const bool cancelled = FormDeleting != nullptr && FormDeleting->Cancelled();
    if (FormDeleting != nullptr) FormDeleting->SetWorker(nullptr, DeletionWindowTexts{});
    progressWorker_.reset();
    // The card holds other records now, or may: nothing read before stands for them. The
    // deletion's end scans the card again, which does the same.
    if (ended == WindowJob::kPutBack) ForgetCardRecords();
    RefillRecordListWhenIdle();
    if (ended == WindowJob::kDelete) {
        EndDeletion(result);
    } else {
        copies_->JobEnded(ended, result, cancelled);
    }
}

void TSDIAppForm::EndDeletion(const JobResult& result) {
    // Copies found in the working folder: what they are, and the question a start would ask.
    if (result.deletion == DeleteResult::kCopiesPresent &&
        result.copies.kind != LeftCopies::kNone) {
        if (copies_->Ask(result.copies, /*deletionRefused=*/true)) return;
    } else if (result.deletion != DeleteResult::kOk) {
        MsgBox(QString::fromStdString(DeletionFailureText(result.deletion, result.copiesFolder,
                                                          WorkerFailure().toStdString())),
               kMbError);
    }
    StartScan();
}

}  // namespace zopt
