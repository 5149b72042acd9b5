// Copies of the card's data files found in the working folder. A deletion stopped half-way (the
// program killed, the machine off) leaves the card with a few of its records and the copies with
// all of them; the next start must say so, and offer to put the card back before anything else
// reads or changes it. Copies are removed only when the deletion finished with the card, or when
// the card was read to hold every block of them.
#include <string>

#include "manager/jobs/second_thread.h"
#include "manager/ui/deletion_report.h"
#include "manager/ui/sdi_app_form.h"
#include "recordings/deletion_copies.h"
#include "settings/program_settings.h"

namespace zopt {

void TSDIAppForm::OfferDeletionCopies() {
    if (worker_ == nullptr || !WorkerIdle()) return;
    const std::string temp = worker_->TempFolder();
    const std::string card = Ini != nullptr ? Ini->InPath() : std::string();
    const LeftCopiesFound found = FindLeftCopies(card, temp);
    if (found.kind == LeftCopies::kNone) return;
    deletionCopiesTold_ = true;
    const std::string folder = CopiesFolderPath(temp);
    const QString said = QString::fromStdString(LeftCopiesQuestion(found, folder));
    if (!LeftCopiesOffered(found.kind)) {
        MsgBox(said, kMbInformation);
        return;
    }
    if (MsgBox(said, kMbQuestion) != kIdYes) return;
    // The answer took a while: the card may have gone meanwhile.
    if (!FCardReady || !WorkerIdle()) return;
    // Writing the card back and reading it again, or reading the copies against the card before
    // they go, take minutes on a full card: the worker does it while the deletion window shows how
    // far it got, and StopRestore shows the outcome.
    StartRestore(found.kind == LeftCopies::kRestorable || found.kind == LeftCopies::kNotOnCard);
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
