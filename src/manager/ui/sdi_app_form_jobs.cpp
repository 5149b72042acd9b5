// Start, end and cancel of the worker's scan and conversion, their progress bar and status texts.
//
// A cancel only clears the job's request; the job runs on until its next poll and owns the
// record table until it has returned. So everything that touches the table (the list refill, a
// new request, whose job marks the ticked records in it) waits until the worker says it is idle:
// TimerCommon follows the worker as long as the window's job runs or the worker winds a
// cancelled one down, and the commands that would touch the table or the card are off until then.
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "manager/jobs/second_thread.h"
#include "manager/ui/local_text.h"
#include "manager/ui/sdi_app_form.h"
#include "recordings/convert_records.h"
#include "settings/folder_helpers.h"
#include "settings/program_settings.h"
#include "texts/io_error_text.h"
#include "texts/languages.h"
#include "texts/text_names.h"

namespace zopt {
namespace {

constexpr int kJobPollMs = 40;

void ShowProgress(QProgressBar* bar) {
    bar->setRange(0, static_cast<int>(ProgressScale));
    bar->setValue(0);
    bar->show();
}

QString IoMessage(const platform::IoError& error) {
    return QString::fromStdString(IoErrorText(error));
}

// Renamed parts listed by name in the conversion's box; a whole card converted again would give
// a box taller than the screen, and the first names show the rule the others follow.
constexpr qsizetype kRenamedPartsListed = 10;

// A message box's text and its icon and buttons.
struct ConversionBox {
    QString text;
    int flags = kMbError;
};

// What a conversion's end must tell beyond its status line, one fact a line; empty when there is
// nothing. No file may pass for more than it holds: a part that holds its record only in part, a
// part or a GPX track removed as it could not be completed, records that could not be marked
// converted. No file may be looked for under a name it did not get: parts that took another name
// as theirs was taken in the output folder, which alone is no error.
ConversionBox ConversionOutcomeBox(const JobResult& result) {
    const ConvertOutcome& outcome = result.conversion;
    QStringList lines;
    if (outcome.failure.Failed()) {
        // With a true result the failure is a GPX track's, which the conversion went on without.
        lines << Local(result.ok ? Text::kWriteError : Text::kConversionError)
              << IoMessage(outcome.failure);
    }
    const auto tellRemoved = [&lines](const std::string& path, const platform::IoError& removal) {
        const QString file = QString::fromStdString(path);
        if (removal.Failed()) {
            lines << Local(Text::kThisPartCouldNotBeCompletedNorRemoved) + QLatin1Char(' ') + file
                  << IoMessage(removal);
        } else {
            lines << Local(Text::kThisPartCouldNotBeCompletedAndWasRemoved) + QLatin1Char(' ') +
                         file;
        }
    };
    // Every name below is of the folder that was written in, not of the one there now.
    if (outcome.outputGone.Failed()) {
        if (lines.isEmpty()) lines << Local(Text::kConversionError);
        lines << Local(Text::kTheOutputFolderIsNoLonger) + QLatin1Char(' ') +
                     QString::fromStdString(outcome.outputGone.path);
    }
    if (!outcome.removedPart.empty()) {
        if (!result.ok && lines.isEmpty()) lines << Local(Text::kConversionError);
        tellRemoved(outcome.removedPart, outcome.removal);
    }
    for (const RemovedFile& track : outcome.removedTracks) tellRemoved(track.path, track.removal);
    // A cancel cuts a record short too, but the user asked for that.
    if (!outcome.partialPart.empty() && !result.ok) {
        if (lines.isEmpty()) lines << Local(Text::kConversionError);
        lines << Local(Text::kTheRecordIsIncompleteInThisFile) + QLatin1Char(' ') +
                     QString::fromStdString(outcome.partialPart);
    }
    if (outcome.markFailure.Failed()) {
        lines << Local(Text::kTheMP4FilesAreCompleteButTheRecordsCouldNotBeMarked)
              << IoMessage(outcome.markFailure);
    }
    const bool wrong = !lines.isEmpty();
    const std::vector<std::string>& renamed = outcome.renamedParts;
    if (!renamed.empty()) {
        lines << Local(Text::kPartsThatGotOtherNames) + QLatin1Char(' ') +
                     QString::number(renamed.size());
        const auto listed = std::min<qsizetype>(std::ssize(renamed), kRenamedPartsListed);
        for (qsizetype i = 0; i < listed; ++i)
            lines << QString::fromStdString(renamed[static_cast<size_t>(i)]);
        if (std::ssize(renamed) > listed) lines << QStringLiteral("\u2026");
    }
    return {lines.join(QLatin1Char('\n')), wrong ? kMbError : kMbInformation};
}

}  // namespace

void TSDIAppForm::StartScan() {
    // A second start would save "Cancel" as the caption to restore.
    if (job_ != WindowJob::kNone) return;
    job_ = WindowJob::kScan;
    // The scan rewrites the table that the listed records stand for.
    recordsListed_ = false;
    FSavedCaption = ButtonScan->text();
    ButtonScan->setText(Local(Text::kCancel));
    UpdateControls();
    ShowProgress(ProgressBar);
    // Asked for while a cancelled scan winds down, the request is kept and served after it.
    WorkerAsk(ScanRequest{.cardFolder = Ini != nullptr ? Ini->InPath() : std::string()});
    TimerCommon->setInterval(kJobPollMs);
    TimerCommon->start();
}

void TSDIAppForm::StopScan() {
    WorkerCancel(Job::kScan);
    ProgressBar->hide();
    ButtonScan->setText(FSavedCaption);
    job_ = WindowJob::kNone;
    RefillRecordListWhenIdle();
}

bool TSDIAppForm::StartConvert(ConvertRequest request) {
    if (job_ != WindowJob::kNone || !WorkerIdle()) return false;
    request.records = MarkCheckedRecords();
    if (request.records.empty()) return false;
    job_ = WindowJob::kConvert;
    FSavedCaption = ButtonConvert->text();
    ButtonConvert->setText(Local(Text::kCancel));
    UpdateControls();
    ShowProgress(ProgressBar);
    WorkerAsk(std::move(request));
    TimerCommon->setInterval(kJobPollMs);
    TimerCommon->start();
    return true;
}

void TSDIAppForm::StopConvert() {
    WorkerCancel(Job::kConvert);
    ProgressBar->hide();
    ButtonConvert->setText(FSavedCaption);
    job_ = WindowJob::kNone;
    RefillRecordListWhenIdle();
}

void TSDIAppForm::ButtonScanClick() {
    if (job_ == WindowJob::kScan) {
        StopScan();
        SetStatus({Text::kScanWasInterruptedByUser});
    } else if (EnabledControls(State()).buttonScan) {
        // Also while the worker winds a cancelled job down: it serves the scan after it.
        StartScan();
        SetStatus({Text::kScanning});
    }
}

void TSDIAppForm::ButtonConvertClick() {
    if (job_ == WindowJob::kConvert) {
        StopConvert();
        SetStatus({Text::kConversionWasInterruptedByUser});
        return;
    }
    // While a cancelled job winds down the button is off and the ticks cannot reach the table
    // yet; a click that came before the controls followed is ignored.
    if (!CardFree(State())) return;
    // The button stays on while rows are listed, ticked or not: a click on it says why nothing
    // starts.
    if (MarkCheckedRecords().empty()) {
        SetStatus({Text::kNoRecordIsTicked});
        return;
    }
    // The settings are read once, here: the conversion works from this request alone, so the
    // folder checked now is the one it writes into.
    ConvertRequest request;
    if (Ini != nullptr) {
        request.cardFolder = Ini->InPath();
        request.options = ConvertOptionsOf(*Ini);
    }
    if (!FolderExists(request.options.outFolder)) {
        MsgBox(Local(Text::kOutputFolderDoesNotExist), kMbError);
        return;
    }
    if (StartConvert(std::move(request))) SetStatus({Text::kConverting});
}

void TSDIAppForm::TimerCommonTimer() {
    if (InBox()) return;
    if (job_ == WindowJob::kNone) {
        RefillRecordListWhenIdle();
        return;
    }
    ProgressBar->setValue(static_cast<int>(WorkerProgress()));
    if (job_ == WindowJob::kScan) {
        if (WorkerPending(Job::kScan) || !WorkerIdle()) return;
        // Under a dialog, an end that has a box to show waits for the dialog to close.
        if (InModal() && (WorkerScanReadError() || WorkerScanTableFull())) return;
        StopScan();
        // A scan the removal cut short is not an empty card.
        if (FCardReady) {
            SetStatus(
                {Text::kRecordsFound, QLatin1Char(' ') + QString::number(WorkerRecordCount())});
        } else {
            SetStatus({Text::kDriveIsNotReady});
        }
        // The count alone would pass for a complete scan.
        if (WorkerScanReadError()) MsgBox(WithWorkerFailure(Local(Text::kFileReadError)), kMbError);
        // The count alone would pass for the whole card.
        if (WorkerScanTableFull()) {
            MsgBox(Local(Text::kRecordsFound) + QLatin1Char(' ') +
                       QString::number(WorkerRecordCount()) + QLatin1Char('\n') +
                       Local(Text::kTheListIsFull),
                   kMbError);
        }
    } else if (job_ == WindowJob::kConvert) {
        if (WorkerPending(Job::kConvert) || !WorkerIdle()) return;
        const ConversionBox told = ConversionOutcomeBox(WorkerResult());
        if (InModal() && !told.text.isEmpty()) return;
        StopConvert();
        SetStatus(
            {WorkerSucceeded() ? Text::kConversionCompletedSuccesfully : Text::kConversionError});
        // The status line has no room for a path: what failed, and what it left, is told in a
        // box, also a GPX track or a converted mark the conversion went on without, and the
        // names parts took in place of theirs.
        if (!told.text.isEmpty()) MsgBox(told.text, told.flags);
    } else if (HoldsTheCard(job_)) {
        // The deletion window closes itself once the worker is idle; the outcome comes after it.
        if (!WorkerIdle() || ProgressWindowOpen()) return;
        EndProgressJob();
    }
}

void TSDIAppForm::RefillRecordListWhenIdle() {
    // A job started meanwhile owns the table and refills the list when it ends.
    if (job_ != WindowJob::kNone) return;
    if (!WorkerIdle()) {
        // Also when it was busy already: the window's own job may have ended since.
        UpdateControls();
        TimerCommon->setInterval(kJobPollMs);
        if (!TimerCommon->isActive()) TimerCommon->start();
        return;
    }
    TimerCommon->stop();
    // Also sets the controls, the ones the busy worker held off included.
    FillRecordList();
}

}  // namespace zopt
