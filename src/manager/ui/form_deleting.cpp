#include "manager/ui/form_deleting.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QString>
#include <QTimer>

#include <algorithm>

#include "manager/jobs/second_thread.h"
#include "manager/ui/local_text.h"
#include "recordings/deletion_phases.h"
#include "texts/text_names.h"

namespace zopt {
namespace {

constexpr int kDeletingMargin = 12;
constexpr int kLineHeight = 18;
constexpr int kLineGap = 6;
constexpr int kBarHeight = kDeletingHeight - 2 * kDeletingMargin;
constexpr int kCancelWidth = 90;

void Name(QWidget* widget, const char* name, const QString& caption) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setAccessibleName(caption);
}

}  // namespace

DeletionWindowTexts RecordDeletionTexts() {
    DeletionWindowTexts texts;
    texts.caption = Text::kDeletingRecords;
    texts.stages.assign(DeletionStage(DeletionPhase::kDone), kNoText);
    // Until the copy-out begins, the card and the working folder are only looked at.
    texts.stages[0] = Text::kCopyingTheFilesOfThe;
    texts.stages[DeletionStage(DeletionPhase::kCopyOut)] = Text::kCopyingTheFilesOfThe;
    texts.stages[DeletionStage(DeletionPhase::kCardDelete)] = Text::kRemovingTheFilesFromThe;
    texts.stages[DeletionStage(DeletionPhase::kWriteBack)] = Text::kWritingTheKeptRecordsBack;
    texts.stages[DeletionStage(DeletionPhase::kReadBack)] = Text::kReadingTheCardBackAgainst;
    texts.stages[DeletionStage(DeletionPhase::kCopiesDelete)] = Text::kRemovingTheCopies;
    texts.stillRunning = Text::kThisCannotBeInterrupted;
    // Pulled out half-way, the card keeps only part of its records.
    texts.notice = Text::kLeaveTheCardInUntil;
    return texts;
}

TFormDeleting::TFormDeleting(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("FormDeleting"));
    setModal(true);
    texts_.caption = Text::kDeletingRecords;

    LabelStage = new QLabel(this);
    Name(LabelStage, "LabelStage", QString());
    LabelStage->setTextFormat(Qt::PlainText);
    // A long text (a language file's, or a long language) takes a second line.
    LabelStage->setWordWrap(true);
    LabelStage->hide();

    ProgressBar = new QProgressBar(this);
    Name(ProgressBar, "ProgressBar", QString());
    ProgressBar->setTextVisible(false);

    ButtonCancel = new QPushButton(this);
    Name(ButtonCancel, "ButtonCancel", QString());
    ButtonCancel->hide();
    connect(ButtonCancel, &QPushButton::clicked, this, &TFormDeleting::ButtonCancelClick);

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(kDeletingPollMs);
    connect(Timer, &QTimer::timeout, this, &TFormDeleting::TimerTimer);
    Arrange();
}

void TFormDeleting::SetWorker(DeletionWorker* worker, const DeletionWindowTexts& texts) {
    worker_ = worker;
    texts_ = texts;
}

void TFormDeleting::SetWorker(DeletionWorker* worker) {
    SetWorker(worker, RecordDeletionTexts());
}

void TFormDeleting::Arrange() {
    const bool line = !texts_.stages.empty() || toldStillRunning_ || texts_.notice != kNoText;
    const bool cancel = worker_ != nullptr && worker_->Cancellable();
    const int lineWidth = kDeletingWidth - 2 * kDeletingMargin;
    const int lineHeight = std::max(kLineHeight, LabelStage->heightForWidth(lineWidth));
    const int top = line ? kDeletingMargin + lineHeight + kLineGap : kDeletingMargin;
    const int barWidth = lineWidth - (cancel ? kCancelWidth + kLineGap : 0);
    setFixedSize(kDeletingWidth, top + kBarHeight + kDeletingMargin);
    LabelStage->setGeometry(kDeletingMargin, kDeletingMargin, lineWidth, lineHeight);
    LabelStage->setVisible(line);
    ProgressBar->setGeometry(kDeletingMargin, top, barWidth, kBarHeight);
    ButtonCancel->setGeometry(kDeletingMargin + barWidth + kLineGap, top, kCancelWidth, kBarHeight);
    ButtonCancel->setVisible(cancel);
}

void TFormDeleting::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TFormDeleting::FormShow() {
    const QString caption = Local(texts_.caption);
    setWindowTitle(caption);
    setAccessibleName(caption);
    ProgressBar->setAccessibleName(Local(Text::kProgress));
    ButtonCancel->setText(Local(Text::kCancel));
    ProgressBar->setRange(0, static_cast<int>(ProgressScale));
    ProgressBar->setValue(0);
    finished_ = false;
    cancelled_ = false;
    toldStillRunning_ = false;
    shownStage_ = 0;
    ButtonCancel->setEnabled(true);
    Arrange();
    ShowLine(texts_.stages.empty() ? kNoText : texts_.stages.front());
    if (worker_ != nullptr) worker_->RequestDeletion();
    Timer->setInterval(kDeletingPollMs);
    Timer->start();
}

void TFormDeleting::ShowLine(TextId text) {
    QString line = Local(text);
    if (texts_.notice != kNoText) {
        if (!line.isEmpty()) line += QLatin1Char('\n');
        line += Local(texts_.notice);
    }
    LabelStage->setText(line);
    LabelStage->setAccessibleName(LabelStage->text());
    Arrange();
}

void TFormDeleting::TimerTimer() {
    if (worker_ != nullptr) {
        ProgressBar->setValue(static_cast<int>(worker_->Progress()));
        const uint32_t stage = worker_->Stage();
        if (stage != shownStage_ && stage < texts_.stages.size()) {
            shownStage_ = stage;
            if (!toldStillRunning_) ShowLine(texts_.stages[stage]);
        }
        if (worker_->DeletionPending()) return;
    }
    Timer->stop();
    finished_ = true;
    accept();
}

void TFormDeleting::ButtonCancelClick() {
    if (finished_ || cancelled_ || worker_ == nullptr || !worker_->Cancellable()) return;
    cancelled_ = true;
    ButtonCancel->setEnabled(false);
    worker_->Cancel();
}

void TFormDeleting::CloseTried() {
    if (worker_ != nullptr && worker_->Cancellable()) {
        ButtonCancelClick();
        return;
    }
    if (texts_.stillRunning == kNoText || toldStillRunning_) return;
    // A window that only showed its bar grows a line for it.
    toldStillRunning_ = true;
    ShowLine(texts_.stillRunning);
}

// Escape and the window manager's close would leave the job running unseen: both wait for the
// worker instead, or stop a job that loses nothing by it.
void TFormDeleting::reject() {
    if (finished_) {
        QDialog::reject();
        return;
    }
    CloseTried();
}

void TFormDeleting::closeEvent(QCloseEvent* event) {
    if (finished_) {
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
    CloseTried();
}

}  // namespace zopt
