// Copies of the card's data files found in the working folder. A deletion stopped half-way (the
// program killed, the machine off) leaves the card with a few of its records and the copies with
// all of them; the next start must say so, and offer to put the card back before anything else
// reads or changes it. Copies are removed only when the deletion finished with the card, or when
// the card was read to hold every block of them.
#include <string>

#include "manager/jobs/second_thread.h"
#include "manager/ui/deletion_report.h"
#include "manager/ui/sdi_app_form.h"
#include "platform/folder_guard.h"
#include "recordings/left_copies.h"
#include "settings/program_settings.h"

namespace zopt {

void TSDIAppForm::OfferDeletionCopies() {
    if (worker_ == nullptr || !WorkerIdle()) return;
    const std::string temp = worker_->TempFolder();
    const std::string card = Ini != nullptr ? Ini->InPath() : std::string();
    // Only what the working folder shows by itself: reading copies without a list against a full
    // card takes minutes, which the worker spends while the window goes on.
    LeftCopiesFound found;
    found.kind = FindLeftCopies(temp);
    if (found.kind == LeftCopies::kNone) return;
    if (platform::SameFolder(card, temp)) {
        // Nothing is offered there, and nothing changes from one arrival to the next.
        if (sameFolderTold_) return;
        sameFolderTold_ = true;
        found.kind = LeftCopies::kInCardFolder;
    } else if (found.kind == LeftCopies::kUnlisted) {
        // The question comes at the reading's end; a removal meanwhile has nothing to tell.
        deletionCopiesTold_ = true;
        examinedCardGone_ = false;
        StartRestore(CopiesJob::kExamine);
        return;
    }
    AskAboutLeftCopies(found);
}

bool TSDIAppForm::AskAboutLeftCopies(const LeftCopiesFound& found, bool deletionRefused) {
    deletionCopiesTold_ = true;
    const std::string folder = CopiesFolderPath(worker_->TempFolder());
    const QString said = QString::fromStdString(LeftCopiesQuestion(found, folder, deletionRefused));
    if (!LeftCopiesOffered(found.kind)) {
        MsgBox(said, deletionRefused ? kMbError : kMbInformation);
        return false;
    }
    if (MsgBox(said, kMbQuestion) != kIdYes) return false;
    // The answer took a while: the card may have gone meanwhile.
    if (!FCardReady || !WorkerIdle()) return false;
    // Writing the card back and reading it again, or reading the copies against the card before
    // they go, take minutes on a full card: the worker does it while the deletion window shows how
    // far it got, and StopRestore shows the outcome.
    const bool putBack =
        found.kind == LeftCopies::kRestorable || found.kind == LeftCopies::kNotOnCard;
    return StartRestore(putBack ? CopiesJob::kPutBack : CopiesJob::kRemove);
}

void TSDIAppForm::EndCopiesExamination(const LeftCopiesFound& found) {
    const bool cardGone = examinedCardGone_;
    examinedCardGone_ = false;
    bool started = false;
    if (!cardGone && FCardReady) {
        started = AskAboutLeftCopies(found);
    } else if (FCardReady) {
        // The copies were read against a card that has gone; the card in its place arrived while
        // the reading ran, and was offered nothing then.
        OfferDeletionCopies();
        started = job_ != WindowJob::kNone;
    }
    // The scan that the card's arrival would have started.
    if (!started && FCardReady && Ini != nullptr && Ini->AutoScan.load()) StartScan();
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
