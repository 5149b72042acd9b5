// The main window as the copies dialogue (copies_dialogue.h) reaches it: its boxes, the card, the
// jobs on the copies under the deletion window, and the notice of copies kept in the status bar.
#include <QLabel>

#include <string>
#include <utility>

#include "manager/jobs/second_thread.h"
#include "manager/ui/form_deleting.h"
#include "manager/ui/sdi_app_form.h"
#include "platform/file_system_uuid.h"
#include "recordings/left_copies.h"
#include "settings/program_settings.h"
#include "texts/text_names.h"

namespace zopt {
namespace {

// What the deletion window says while a job on the copies runs, step by step (CopiesStage).
DeletionWindowTexts CopiesJobTexts(WindowJob job) {
    DeletionWindowTexts texts;
    switch (job) {
        case WindowJob::kPutBack:
            texts.caption = Text::kPuttingTheCardBackAsItWas;
            texts.stages = {Text::kCheckingTheCardAgainstTheCopies,
                            Text::kCheckingTheCardAgainstTheCopies, Text::kWritingTheCopiesBackOnto,
                            Text::kReadingTheCardBackAgainst, Text::kRemovingTheCopies};
            texts.stillRunning = Text::kTheCardIsBeingPutBack;
            break;
        case WindowJob::kRemoveCopies:
            texts.caption = Text::kCheckingTheCopiesAgainstTheCard;
            texts.stages = {Text::kCheckingTheCopies, Text::kCheckingTheCopies,
                            Text::kCheckingTheCopies, Text::kCheckingTheCopies,
                            Text::kRemovingTheCopies};
            texts.stillRunning = Text::kThisCannotBeInterrupted;
            break;
        default:
            // The reading changes nothing: Cancel stops it.
            texts.caption = Text::kCheckingTheCopies;
            break;
    }
    return texts;
}

CopiesJob CopiesJobOf(WindowJob job) {
    switch (job) {
        case WindowJob::kPutBack:
            return CopiesJob::kPutBack;
        case WindowJob::kRemoveCopies:
            return CopiesJob::kRemove;
        default:
            break;
    }
    return CopiesJob::kExamine;
}

}  // namespace

int TSDIAppForm::CopiesBox(const QString& text, int flags) {
    return MsgBox(text, flags);
}

bool TSDIAppForm::CardFreeForJob() const {
    return CardFree(State());
}

bool TSDIAppForm::StartCopiesJob(WindowJob job) {
    RestoreRequest request;
    request.cardFolder = CardFolder();
    request.tempFolder = CopiesFolder();
    request.mode = CopiesJobOf(job);
    return StartProgressJob(job, MakeWorkerCopies(std::move(request)), CopiesJobTexts(job));
}

std::string TSDIAppForm::CopiesFolder() const {
    // In full, the folder the program started from too: every message names it, and the jobs
    // name their files by it.
    return worker_ != nullptr ? CopiesFolderPath(worker_->TempFolder()) : std::string();
}

std::string TSDIAppForm::CardFolder() const {
    return Ini != nullptr ? Ini->InPath() : std::string();
}

std::string TSDIAppForm::CardKey() const {
    // The device number follows the reader, the file system's UUID (for FAT its serial) the card.
    return FCardWatch.Folder() + '\n' + std::to_string(FCardWatch.Device()) + '\n' +
           platform::FileSystemUuid(FCardWatch.Device());
}

void TSDIAppForm::ShowKeptCopies(const QString& notice) {
    // A long folder is shortened in its middle on the screen, and read out whole.
    LabelCopiesKept->setText(LabelCopiesKept->fontMetrics().elidedText(
        notice, Qt::ElideMiddle, LabelCopiesKept->maximumWidth()));
    LabelCopiesKept->setAccessibleName(notice);
    LabelCopiesKept->setVisible(!notice.isEmpty());
}

void TSDIAppForm::ScanAsAtArrival() {
    if (FCardReady && Ini != nullptr && Ini->AutoScan.load()) StartScan();
}

}  // namespace zopt
