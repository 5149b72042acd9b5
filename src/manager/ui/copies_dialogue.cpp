#include "manager/ui/copies_dialogue.h"

#include "manager/ui/deletion_report.h"
#include "manager/ui/dialog_seam.h"
#include "manager/ui/local_text.h"
#include "platform/folder_guard.h"
#include "texts/io_error_text.h"
#include "texts/text_names.h"

namespace zopt {

bool CopiesDialogue::CardArrived() {
    const std::string temp = window_.CopiesFolder();
    LeftCopiesFound found;
    found.kind = FindLeftCopies(temp);
    if (found.kind == LeftCopies::kNone) {
        // Put back or removed meanwhile, by this program or another: nothing is kept any more.
        keptFolder_.clear();
        window_.ShowKeptCopies(QString());
        return false;
    }
    if (platform::SameFolder(window_.CardFolder(), temp)) {
        // Nothing is offered there, and nothing changes from one arrival to the next.
        if (sameFolderTold_) return false;
        sameFolderTold_ = true;
        found.kind = LeftCopies::kInCardFolder;
        return Ask(found, false);
    }
    if (found.kind == LeftCopies::kUnlisted) {
        // Read once per card and run: a No or a Cancel stands until the next start.
        const std::string key = window_.CardKey();
        if (read_.count(key) != 0) return false;
        // The question comes at the reading's end; a removal meanwhile has nothing to tell.
        told_ = true;
        readingKey_ = key;
        readingCardWent_ = false;
        return window_.StartCopiesJob(WindowJob::kReadCopies);
    }
    return Ask(found, false);
}

void CopiesDialogue::CardWent() {
    readingCardWent_ = true;
}

void CopiesDialogue::TellWithoutCard() {
    if (told_) return;
    told_ = true;
    const std::string temp = window_.CopiesFolder();
    const LeftCopies left = FindLeftCopies(temp);
    if (left == LeftCopies::kNone) return;
    window_.CopiesBox(
        QString::fromStdString(LeftCopiesWithoutCardText(left, CopiesFolderPath(temp))),
        kMbInformation);
}

bool CopiesDialogue::ArrivalWouldAsk() const {
    return FindLeftCopies(window_.CopiesFolder()) != LeftCopies::kNone;
}

bool CopiesDialogue::Ask(const LeftCopiesFound& found, bool deletionRefused) {
    told_ = true;
    const std::string folder = CopiesFolderPath(window_.CopiesFolder());
    const QString said = QString::fromStdString(
        LeftCopiesQuestion(found, folder, deletionRefused, window_.CardFolder()));
    if (!LeftCopiesOffered(found.kind)) {
        window_.CopiesBox(said, deletionRefused ? kMbError : kMbInformation);
        return false;
    }
    if (window_.CopiesBox(said, kMbQuestion) != kIdYes) {
        NoteKept(found);
        return false;
    }
    // The answer took a while: the card may have gone or been swapped meanwhile, or a job of the
    // worker begun; the copies were found for the card that was there.
    if (!window_.CardStillThere() || !window_.CardFreeForJob()) return false;
    // Writing the card back and reading it again, or reading the copies against the card before
    // they go, take minutes on a full card: the worker does it under the deletion window.
    const bool putBack =
        found.kind == LeftCopies::kRestorable || found.kind == LeftCopies::kNotOnCard;
    return window_.StartCopiesJob(putBack ? WindowJob::kPutBack : WindowJob::kRemoveCopies);
}

void CopiesDialogue::NoteKept(const LeftCopiesFound& found) {
    if (found.kind != LeftCopies::kRestorable) return;
    keptFolder_ = CopiesFolderPath(window_.CopiesFolder());
    ShowNotice();
}

void CopiesDialogue::ShowNotice() {
    if (keptFolder_.empty()) {
        window_.ShowKeptCopies(QString());
        return;
    }
    window_.ShowKeptCopies(Local(Text::kCopiesOfAnInterruptedDeletion) + QLatin1Char(' ') +
                           QString::fromStdString(keptFolder_));
}

void CopiesDialogue::Relocalize() {
    ShowNotice();
}

bool CopiesDialogue::ReadingEnded(const JobResult& result, bool cancelled) {
    const bool cardWent = readingCardWent_;
    readingCardWent_ = false;
    // A reading about a card that went tells nothing of the card there now.
    if (!cardWent) read_.insert(readingKey_);
    if (cancelled) return false;
    if (!cardWent && window_.CardReady()) return Ask(result.copies, false);
    // The card in its place arrived while the reading ran, and was offered nothing then.
    if (window_.CardReady()) return CardArrived();
    return false;
}

void CopiesDialogue::JobEnded(WindowJob job, const JobResult& result, bool cancelled) {
    if (job == WindowJob::kReadCopies) {
        if (!ReadingEnded(result, cancelled)) window_.ScanAsAtArrival();
        return;
    }
    const std::string temp = window_.CopiesFolder();
    // A working folder moved away meanwhile took the copies with it: its path names another
    // folder now, or none.
    const std::string folder =
        result.copiesFolder.empty() ? CopiesFolderPath(temp) : result.copiesFolder;
    const CopiesJob copiesJob =
        job == WindowJob::kPutBack ? CopiesJob::kPutBack : CopiesJob::kRemove;
    window_.CopiesBox(QString::fromStdString(RestoreOutcomeText(
                          copiesJob, result.restore, folder, IoErrorText(result.failure),
                          result.othersKept, window_.CardFolder())),
                      result.ok ? kMbInformation : kMbError);
    if (copiesJob == CopiesJob::kPutBack && result.restore == RestoreResult::kWorkingFolderMoved) {
        // The card may lack what only the copies hold: the notice follows them where they went.
        keptFolder_ = folder;
        ShowNotice();
    } else if (FindLeftCopies(temp) != LeftCopies::kRestorable) {
        // Put back or removed, nothing is kept for a deletion any more; refused or failed, the
        // copies stay where the notice says, if it stood.
        keptFolder_.clear();
        ShowNotice();
    }
    window_.ScanAsAtArrival();
}

}  // namespace zopt
