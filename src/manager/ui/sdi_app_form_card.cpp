// Card detection twice a second and the card commands: prepare, format and clean on the settings
// tab, deletion of the ticked records on the data conversion tab.
//
// The card counts as present while its input folder answers; a card swapped between two tests, or
// another input folder, is a removal followed by an arrival. Whatever the list shows belongs to
// the card that was scanned: removal, clean and format drop it together with the record table, so
// that no later refill lists records of another card and no conversion reads another card at their
// block positions.
#include <QApplication>
#include <QPushButton>
#include <QTreeWidget>

#include <cerrno>
#include <string>
#include <utility>

#include "manager/jobs/second_thread.h"
#include "manager/ui/card_volume_seam.h"
#include "manager/ui/form_deleting.h"
#include "manager/ui/form_setup_cam.h"
#include "manager/ui/form_setup_vin.h"
#include "manager/ui/local_text.h"
#include "manager/ui/manager_forms.h"
#include "manager/ui/record_list.h"
#include "manager/ui/sdi_app_form.h"
#include "platform/held_folder.h"
#include "platform/io_error.h"
#include "recorder_config/cfg_file.h"
#include "recorder_config/cfg_items.h"
#include "recordings/card_image.h"
#include "recordings/clean_card.h"
#include "recordings/delete_records.h"
#include "recordings/record_table.h"
#include "settings/program_settings.h"
#include "texts/io_error_text.h"
#include "texts/languages.h"
#include "texts/text_names.h"

namespace zopt {
namespace {

constexpr int kItemVideoSource = 0;
// FormatDrive's answers when the card went while its question was open (nothing more is shown),
// and when another deletion, restore or clean holds the card.
constexpr int kFormatCardGone = -1;
constexpr int kFormatCardBusy = -2;

// The text, then what it concerns on a line of its own.
QString TextWith(TextId id, const std::string& detail) {
    QString text = Local(id);
    if (!detail.empty()) text += QLatin1Char('\n') + QString::fromStdString(detail);
    return text;
}

// How the disk service failed, in the window's language: only a refusal gives the service's own
// reason, which the service words for people.
std::string ServiceFailureText(const platform::FormatOutcome& outcome) {
    switch (outcome.service) {
        case platform::ServiceFailure::kNotRunning:
            return LangText(Text::kTheDiskServiceIsNotRunning);
        case platform::ServiceFailure::kNoAnswer:
            return LangText(Text::kTheDiskServiceDidNotAnswer);
        case platform::ServiceFailure::kRefused:
            break;
    }
    return LangFill(Text::kTheDiskServiceRefused, {outcome.detail});
}

// Why a format did not happen, in the window's language.
std::string FormatFaultText(const platform::FormatOutcome& outcome) {
    using platform::FormatFault;
    switch (outcome.fault) {
        case FormatFault::kNone:
            return outcome.detail;
        case FormatFault::kNoCardFolder:
            return LangText(Text::kNoCardFolder);
        case FormatFault::kNotTopFolder:
            return LangFill(Text::kFolderIsNotTheTopFolder, {outcome.folder});
        case FormatFault::kNoBlockDevice:
            return LangFill(Text::kNoBlockDeviceHolds, {outcome.folder});
        case FormatFault::kSystemDevice:
            return LangFill(Text::kFolderIsOnASystemDevice, {outcome.folder});
        case FormatFault::kNotRemovable:
            return LangFill(Text::kFolderIsNotOnRemovableMedia, {outcome.folder});
        case FormatFault::kNoFileSystem:
            return LangFill(Text::kFolderIsOnADeviceWithoutAFileSystem, {outcome.folder});
        case FormatFault::kNoMessageBus:
            // Without the system's bus no disk service can be reached: the bus's own error
            // (a socket that is not there) tells a person nothing more.
            return LangText(Text::kTheDiskServiceIsNotRunningThe);
        case FormatFault::kDiskService:
            return ServiceFailureText(outcome);
        case FormatFault::kUnexpectedAnswer:
            // The answer's form is the detail itself.
            return LangText(Text::kDiskService) + ": " +
                   LangFill(Text::kUnexpectedAnswerOfSignature, {outcome.detail});
        case FormatFault::kUnmountFailed:
            return LangText(Text::kCannotUnmountTheCard) + ": " + ServiceFailureText(outcome);
        case FormatFault::kFormatFailed:
            return LangText(Text::kTheFormatFailed) + ": " + ServiceFailureText(outcome);
        case FormatFault::kMountFailed:
            return LangText(Text::kFormattedButTheCardCannotBeMountedAgain) + ": " +
                   ServiceFailureText(outcome);
    }
    return outcome.detail;
}

int CardDrive() {
    return Ini != nullptr ? Ini->CardDrive.load() : -1;
}

std::string InPath() {
    return Ini != nullptr ? Ini->InPath() : std::string();
}

}  // namespace

void TSDIAppForm::TimerCheckDriveTimer() {
    if (FTickCount <= 0) {
        ++FTickCount;
        return;
    }
    // Inside one of the window's boxes the test waits for the next tick after it. A dialog that
    // edits the recorder's settings would have them replaced under it by the card's file.
    if (InBox() || RecorderDialogOpen()) return;
    // An arrival asks about copies a deletion left before anything lists the card: under a
    // dialog that question would be a second modal box, so the arrival waits for the dialog.
    if (InModal() && !FCardReady && worker_ != nullptr && copies_->ArrivalWouldAsk()) return;
    ShowWaitingBoxes();
    CheckCard();
    if (!FCardReady && worker_ != nullptr) copies_->TellWithoutCard();
    if (FCardReady) TakeFirmwareLists();
}

bool TSDIAppForm::RecorderDialogOpen() const {
    return (FormSetupCam != nullptr && FormSetupCam->isVisible()) ||
           (FormSetupVin != nullptr && FormSetupVin->isVisible());
}

CardChange TSDIAppForm::CheckCard() {
    const int drive = CardDrive();
    const std::string folder = InPath();
    const platform::CardPresence presence =
        drive >= 0 ? CardVolumesInUse().IsDriveReady(drive, folder) : platform::CardPresence{};
    const CardChange change = FCardWatch.Update(folder, presence);
    switch (change) {
        case CardChange::kNone:
            break;
        case CardChange::kArrival:
            CardArrival();
            UpdateView();
            break;
        case CardChange::kRemoval:
            CardRemoval();
            UpdateView();
            break;
        case CardChange::kSwap:
            CardRemoval();
            CardArrival();
            UpdateView();
            break;
    }
    return change;
}

bool TSDIAppForm::CardStillThere() {
    // Another card in its place is not the card the question was about.
    return CheckCard() == CardChange::kNone && FCardReady;
}

void TSDIAppForm::CardArrival() {
    StoreMovedTrackBars();
    FCardReady = true;
    UpdateControls();
    const bool jobRuns = job_ != WindowJob::kNone;
    SetStatus({Text::kDriveIsReady});
    platform::IoError cfgError;
    CfgLineFaults cfgFaults;
    CfgLoadFromCard(InPath(), &cfgError, &cfgFaults);
    FVideoSource = CfgGetItem(kItemVideoSource);
    FirmwareCardArrived();
    // Before a scan lists a card that may lack the records that only the copies hold.
    if (!jobRuns && worker_ != nullptr) copies_->CardArrived();
    if (Ini != nullptr && Ini->AutoScan.load() && !jobRuns) StartScan();
    // A fresh card has no settings file: the defaults stay, and there is nothing to tell. Any
    // other trouble would otherwise pass unseen, with the pages showing settings the card lacks.
    std::string cfgProblem;
    if (cfgError.Failed() && cfgError.code != ENOENT) {
        cfgProblem = IoErrorText(cfgError);
    } else if (cfgFaults.count > 0) {
        cfgProblem = cfgFaults.Message();
    }
    if (!cfgProblem.empty()) MsgBoxWhenFree(TextWith(Text::kFileReadError, cfgProblem), kMbError);
}

void TSDIAppForm::CardRemoval() {
    StoreMovedTrackBars();
    FCardReady = false;
    // What the reading of the copies finds is about this card, not the next.
    if (job_ == WindowJob::kReadCopies) copies_->CardWent();
    ForgetCardRecords();
    FirmwareCardRemoved();
    SetStatus({Text::kDriveIsNotReady});
}

void TSDIAppForm::ForgetCardRecords() {
    ListViewRecord->clear();
    // Nothing listed is nothing to convert, delete or tick.
    recordsListed_ = false;
    UpdateControls();
    if (!WorkerIdle() || job_ != WindowJob::kNone) {
        // The job owns the table until it returns; its end refills the list, which drops them.
        forgetRecordsPending_ = true;
        return;
    }
    forgetRecordsPending_ = false;
    ResetRecordTable();
    ClearWorkerRecordCount();
}

void TSDIAppForm::ButtonPrepareClick() {
    // A click can come before the controls follow the card's removal or a job's start.
    if (!CardFree(State())) return;
    if (!CardStillThere()) return;
    const std::string folder = InPath();
    if (!CardVolumesInUse().IsFat32Drive(CardDrive(), folder)) {
        MsgBox(Local(Text::kIncorrectFileSystem), kMbError);
        return;
    }
    // Another manager's deletion, restore or clean of this card holds it until it is done.
    platform::HeldFolder hold;
    platform::IoError failure;
    switch (hold.Take(folder, &failure)) {
        case platform::HeldFolder::Result::kHeld:
            break;
        case platform::HeldFolder::Result::kBusy:
            MsgBox(Local(Text::kAnotherDeletionRestoreOrClean), kMbError);
            return;
        case platform::HeldFolder::Result::kFailed:
            MsgBox(TextWith(Text::kWriteError, IoErrorText(failure)), kMbError);
            return;
    }
    if (StoreMovedTrackBars()) UpdateView();
    // The configuration goes onto the card only after the image made it.
    const bool written =
        WriteCardImage(folder, kCardImageName, &failure) && CfgSaveToCard(folder, &failure);
    if (written) {
        MsgBox(Local(Text::kMemoryCardReady), kMbInformation);
    } else {
        MsgBox(TextWith(Text::kWriteError, IoErrorText(failure)), kMbError);
    }
}

int TSDIAppForm::FormatDrive(std::string* reason, bool* cardMayHaveChanged) {
    *cardMayHaveChanged = false;
    if (CardDrive() < 0) return static_cast<int>(platform::FormatResult::kNoDrive);
    // Formatting deletes every recording: the same question as Clean.
    if (MsgBox(Local(Text::kAllRecordsWillBeDeleted), kMbQuestion) != kIdYes)
        return static_cast<int>(platform::FormatResult::kCancelled);
    if (!CardStillThere()) return kFormatCardGone;
    {
        // Held only to learn that no one else holds it: the unmount before the format must find
        // the card free of open folders, ours included. A job of another manager that begins
        // after this keeps the card mounted, and the format fails without touching it.
        platform::HeldFolder hold;
        if (hold.Take(InPath()) == platform::HeldFolder::Result::kBusy) return kFormatCardBusy;
    }
    const platform::FormatOutcome outcome = CardVolumesInUse().FormatDrive(CardDrive(), InPath());
    *reason = FormatFaultText(outcome);
    *cardMayHaveChanged = outcome.cardMayHaveChanged;
    return static_cast<int>(outcome.result);
}

void TSDIAppForm::ButtonFormatClick() {
    if (!CardFree(State())) return;
    // Formatting a folder that is not its file system's root would take more than the folder.
    if (Ini == nullptr || !Ini->CardIsRoot.load()) {
        MsgBox(
            TextWith(Text::kIncorrectDrive, LangFill(Text::kFolderIsNotTheTopFolder, {InPath()})),
            kMbError);
        return;
    }
    std::string reason;
    bool cardMayHaveChanged = false;
    const int result = FormatDrive(&reason, &cardMayHaveChanged);
    if (result == kFormatCardGone) return;  // the removal has said so
    if (result == kFormatCardBusy) {
        MsgBox(Local(Text::kAnotherDeletionRestoreOrClean), kMbError);
        return;
    }
    switch (static_cast<platform::FormatResult>(result)) {
        case platform::FormatResult::kFormatted:
            ForgetCardRecords();
            if (!CardVolumesInUse().IsFat32Drive(CardDrive(), InPath()))
                MsgBox(Local(Text::kIncorrectFileSystem), kMbError);
            // The count in the status goes with the list: both tell the card as it is now.
            StartScan();
            break;
        case platform::FormatResult::kCancelled:
            MsgBox(Local(Text::kFormatCancelled), kMbError);
            break;
        case platform::FormatResult::kNoDrive:
            MsgBox(TextWith(Text::kIncorrectDrive, reason), kMbError);
            break;
        case platform::FormatResult::kFailed:
            if (!cardMayHaveChanged) {
                // Refused before anything was done: the list and its count still hold.
                MsgBox(TextWith(Text::kFormatError, reason), kMbError);
                break;
            }
            // A format that failed on the way may have changed the card all the same: a scan
            // shows what it holds now, with the count that goes with it.
            ForgetCardRecords();
            MsgBox(TextWith(Text::kFormatError, reason), kMbError);
            StartScan();
            break;
    }
}

void TSDIAppForm::ButtonCleanClick() {
    if (!CardFree(State())) return;
    if (MsgBox(Local(Text::kAllRecordsWillBeDeleted), kMbQuestion) != kIdYes) return;
    if (!CardStillThere()) return;
    platform::IoError failure;
    const CleanResult cleaned = CleanCard(InPath(), &failure);
    if (cleaned == CleanResult::kBusy) {
        // Nothing was deleted: the list still shows what the card holds.
        MsgBox(Local(Text::kAnotherDeletionRestoreOrClean), kMbError);
        return;
    }
    ForgetCardRecords();
    if (cleaned == CleanResult::kCleaned) {
        // What a scan of the card would now report.
        SetStatus({Text::kRecordsFound, QStringLiteral(" 0")});
        MsgBox(Local(Text::kCardWasCleanedSuccesfully), kMbInformation);
        return;
    }
    MsgBox(TextWith(Text::kWriteError, IoErrorText(failure)), kMbError);
    // A locked card keeps every record, a card that failed half-way some: a scan shows which,
    // with the count and the buttons that go with them.
    StartScan();
}

void TSDIAppForm::ButtonDeletingClick() {
    // Nothing ticked: nothing to ask about, nothing to delete, and no rescan.
    if (TickedRowCount(ListViewRecord) == 0) return;
    if (MsgBox(Local(Text::kSelectedRecordsWillBeDeleted), kMbQuestion) != kIdYes) return;
    // A card exchanged while the question was open is a new card: the next question would be
    // about records it may not hold.
    if (!CardStillThere()) return;
    if (MsgBox(Local(Text::kThisOperationCannotBeInterrupted), kMbQuestion) != kIdYes) return;
    if (!CardFree(State())) return;
    if (!CardStillThere()) return;
    // The ticks may have gone while the questions were open (a removal empties the list).
    DeleteRequest request;
    request.cardFolder = InPath();
    request.records = MarkCheckedRecords();
    if (request.records.empty()) return;
    // Its end (EndDeletion) tells what went wrong, and scans the card again.
    StartProgressJob(WindowJob::kDelete, MakeWorkerDeletion(std::move(request)),
                     RecordDeletionTexts());
}

}  // namespace zopt
