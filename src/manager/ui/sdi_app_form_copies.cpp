// Copies of the card's data files that a deletion left behind. A deletion stopped half-way (the
// program killed, the machine off) leaves the card with a few of its records and the copies with
// all of them; the next start must say so, and offer to put the card back before anything else
// reads or changes it.
#include <string>

#include "manager/jobs/second_thread.h"
#include "manager/ui/deletion_report.h"
#include "manager/ui/sdi_app_form.h"
#include "recordings/deletion_copies.h"

namespace zopt {

void TSDIAppForm::OfferDeletionCopies() {
    if (worker_ == nullptr || !WorkerIdle()) return;
    const std::string temp = worker_->TempFolder();
    const LeftCopies left = FindLeftCopies(temp);
    if (left == LeftCopies::kNone) return;
    deletionCopiesTold_ = true;
    const std::string folder = CopiesFolderPath(temp);
    if (MsgBox(QString::fromStdString(LeftCopiesQuestion(left, folder)), kMbQuestion) != kIdYes)
        return;
    // The answer took a while: the card may have gone meanwhile.
    if (!FCardReady || !WorkerIdle()) return;
    platform::IoError error;
    if (left == LeftCopies::kLeftOver) {
        if (!RemoveDeletionCopies(temp, &error)) {
            MsgBox(QString::fromStdString(DeletionFailureText(DeleteResult::kCopiesNotRemoved,
                                                              folder, error.Message())),
                   kMbError);
        }
        return;
    }
    // Writing the card back and reading it again take minutes on a full card: the worker does it
    // while the deletion window shows how far it got, and StopRestore shows the outcome.
    StartRestore();
}

void TSDIAppForm::ReportDeletionCopiesWithoutCard() {
    if (deletionCopiesTold_ || worker_ == nullptr) return;
    deletionCopiesTold_ = true;
    const std::string temp = worker_->TempFolder();
    const LeftCopies left = FindLeftCopies(temp);
    if (left == LeftCopies::kNone) return;
    MsgBox(QString::fromStdString(LeftCopiesWithoutCardText(left, CopiesFolderPath(temp))),
           kMbInformation);
}

}  // namespace zopt
