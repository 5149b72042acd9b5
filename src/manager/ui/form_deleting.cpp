#include "manager/ui/form_deleting.h"

#include <QCloseEvent>
#include <QProgressBar>
#include <QShowEvent>
#include <QString>
#include <QTimer>

#include "manager/jobs/second_thread.h"
#include "texts/languages.h"
#include "texts/text_names.h"

namespace zopt {
namespace {

constexpr int kDeletingMargin = 12;

void Name(QWidget* widget, const char* name, const QString& caption) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setAccessibleName(caption);
}

}  // namespace

TFormDeleting::TFormDeleting(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      caption_(Text::kDeletingRecords) {
    setObjectName(QStringLiteral("FormDeleting"));
    setModal(true);
    setFixedSize(kDeletingWidth, kDeletingHeight);

    ProgressBar = new QProgressBar(this);
    Name(ProgressBar, "ProgressBar", QString());
    ProgressBar->setTextVisible(false);
    ProgressBar->setGeometry(kDeletingMargin, kDeletingMargin, kDeletingWidth - 2 * kDeletingMargin,
                             kDeletingHeight - 2 * kDeletingMargin);

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(kDeletingPollMs);
    connect(Timer, &QTimer::timeout, this, &TFormDeleting::TimerTimer);
}

void TFormDeleting::SetWorker(DeletionWorker* worker, TextId caption) {
    worker_ = worker;
    caption_ = caption;
}

void TFormDeleting::SetWorker(DeletionWorker* worker) {
    SetWorker(worker, Text::kDeletingRecords);
}

void TFormDeleting::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TFormDeleting::FormShow() {
    const QString caption = QString::fromStdString(LangText(caption_));
    setWindowTitle(caption);
    setAccessibleName(caption);
    ProgressBar->setAccessibleName(QString::fromStdString(LangText(Text::kProgress)));
    ProgressBar->setRange(0, static_cast<int>(ProgressScale));
    ProgressBar->setValue(0);
    finished_ = false;
    if (worker_ != nullptr) worker_->RequestDeletion();
    Timer->setInterval(kDeletingPollMs);
    Timer->start();
}

void TFormDeleting::TimerTimer() {
    if (worker_ != nullptr) {
        ProgressBar->setValue(static_cast<int>(worker_->Progress()));
        if (worker_->DeletionPending()) return;
    }
    Timer->stop();
    finished_ = true;
    accept();
}

// Escape and the window manager's close would leave the deletion running unseen: both wait for
// the worker instead.
void TFormDeleting::reject() {
    if (finished_) QDialog::reject();
}

void TFormDeleting::closeEvent(QCloseEvent* event) {
    if (finished_) {
        QDialog::closeEvent(event);
    } else {
        event->ignore();
    }
}

}  // namespace zopt
