// The restore of the card from the copies that an interrupted deletion left: the worker writes
// them back and reads the card again, which takes minutes on a full card, while the deletion
// window shows how far it got. The window meanwhile goes on watching the card and answering; the
// other commands are off until the restore has ended. It cannot be cancelled, so that the card is
// never left half-written without the copies complete beside it. The removal of copies that the
// card holds, and the reading of copies without a list against the card before the question
// about them, run the same way.
#include <QString>
#include <QTimer>

#include <string>
#include <utility>

#include "manager/jobs/second_thread.h"
#include "manager/ui/deletion_report.h"
#include "manager/ui/form_deleting.h"
#include "manager/ui/manager_forms.h"
#include "manager/ui/sdi_app_form.h"
#include "recordings/left_copies.h"
#include "settings/program_settings.h"
#include "texts/io_error_text.h"
#include "texts/text_names.h"

namespace zopt {
namespace {

constexpr int kRestorePollMs = 40;

TextId CopiesJobCaption(CopiesJob mode) {
    switch (mode) {
        case CopiesJob::kPutBack:
            return Text::kPuttingTheCardBackAsItWas;
        case CopiesJob::kRemove:
            return Text::kCheckingTheCopiesAgainstTheCard;
        case CopiesJob::kExamine:
            break;
    }
    return Text::kCheckingTheCopies;
}

}  // namespace

bool TSDIAppForm::StartRestore(CopiesJob mode) {
    if (job_ != WindowJob::kNone || worker_ == nullptr || !WorkerIdle()) return false;
    RestoreRequest request;
    request.cardFolder = Ini != nullptr ? Ini->InPath() : std::string();
    request.tempFolder = worker_->TempFolder();
    request.mode = mode;
    restoreMode_ = mode;
    job_ = WindowJob::kRestore;
    UpdateControls();
    deletionWorker_ = MakeWorkerRestore(std::move(request));
    if (FormDeleting != nullptr) {
        // Shown without a loop of its own: the arrival that asked for the restore returns, and the
        // card watch goes on. While it is open it counts as the window's dialog, so that no box
        // opens over it.
        ++dialogDepth_;
        connect(
            FormDeleting, &QDialog::finished, this, [this] { --dialogDepth_; },
            Qt::SingleShotConnection);
        FormDeleting->SetWorker(deletionWorker_.get(), CopiesJobCaption(mode));
        FormDeleting->open();
    } else {
        deletionWorker_->RequestDeletion();
    }
    TimerCommon->setInterval(kRestorePollMs);
    TimerCommon->start();
    return true;
}

bool TSDIAppForm::RestoreWindowOpen() const {
    return FormDeleting != nullptr && FormDeleting->isVisible();
}

void TSDIAppForm::StopRestore() {
    job_ = WindowJob::kNone;
    const JobResult result = WorkerResult();
    if (FormDeleting != nullptr) FormDeleting->SetWorker(nullptr);
    deletionWorker_.reset();
    // The card holds other records now, or may: nothing read before stands for them.
    if (restoreMode_ == CopiesJob::kPutBack) ForgetCardRecords();
    RefillRecordListWhenIdle();
    if (restoreMode_ == CopiesJob::kExamine) {
        EndCopiesExamination(result.copies);
        return;
    }
    const std::string folder = CopiesFolderPath(worker_->TempFolder());
    MsgBox(QString::fromStdString(RestoreOutcomeText(
               result.restore, folder, IoErrorText(result.failure), result.othersKept)),
           result.ok ? kMbInformation : kMbError);
    // The scan that the card's arrival would have started.
    if (FCardReady && Ini != nullptr && Ini->AutoScan.load()) StartScan();
}

}  // namespace zopt
