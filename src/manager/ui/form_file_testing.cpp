#include "manager/ui/form_file_testing.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "manager/jobs/thread_file_testing.h"
#include "manager/ui/control_names.h"
#include "manager/ui/local_text.h"
#include "texts/languages.h"
#include "texts/text_names.h"

namespace zopt {
namespace {

constexpr int kPollIntervalMs = 40;
constexpr int kProgressBarWidth = 320;

}  // namespace

TFormFileTesting::TFormFileTesting(QWidget* parent) : QDialog(parent) {
    // Minimise and maximise buttons only: no system menu, so no close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowMinMaxButtonsHint);
    NameControl(this, "FormFileTesting", Caption::kShown);
    auto* page = new QVBoxLayout(this);
    page->setSizeConstraint(QLayout::SetFixedSize);
    ProgressBar = NameControl(new QProgressBar(this), "ProgressBar");
    ProgressBar->setFixedWidth(kProgressBarWidth);
    ProgressBar->setTextVisible(false);
    page->addWidget(ProgressBar);
    ButtonCancel = NameControl(new QPushButton(this), "ButtonCancel", Caption::kShown);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonCancel);
    buttons->addStretch();
    page->addLayout(buttons);
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(kPollIntervalMs);
    connect(Timer, &QTimer::timeout, this, &TFormFileTesting::TimerTimer);
    connect(ButtonCancel, &QPushButton::clicked, this, &TFormFileTesting::ButtonCancelClick);
}

Mp4TestResult TFormFileTesting::RunTest(const QString& path) {
    // The window is modal, so no earlier test can still be asked for; should one be, this file
    // was not tested.
    if (ThreadFileTesting == nullptr || !ThreadFileTesting->StartTest(path.toStdString())) {
        FLastResult = Mp4TestResult::kReadError;
        return FLastResult;
    }
    Timer->start();
    exec();
    return FLastResult;
}

void TFormFileTesting::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

void TFormFileTesting::FormShow() {
    setWindowTitle(Local(Text::kTestingVideoFile));
    ButtonCancel->setText(Local(Text::kCancelButton));
    SetSpokenName(ProgressBar, Local(Text::kProgress));
    ProgressBar->setValue(0);
    ProgressBar->setRange(0, kFileTestProgressRange);
}

void TFormFileTesting::reject() {
    // Escape and the window manager's close: only the end of the test closes this window.
    if (Timer->isActive()) return;
    QDialog::reject();
}

void TFormFileTesting::TimerTimer() {
    if (ThreadFileTesting->TestRequested()) {
        ProgressBar->setValue(
            static_cast<int>(ThreadFileTesting->Progress(kFileTestProgressRange)));
        return;
    }
    Timer->stop();
    FLastResult = ThreadFileTesting->Result();
    done(QDialog::Accepted);
}

void TFormFileTesting::ButtonCancelClick() {
    ThreadFileTesting->Cancel();
}

}  // namespace zopt
