#pragma once
// The progress window of the file integrity test: shown modally while the file-test thread tests
// one file, it follows the progress every 40 ms, offers Cancel, and closes when the test has
// returned. Neither Escape nor the window manager can close it under a running test, which
// would report the previous result as this file's.
#include <QDialog>

#include "export/mp4_test.h"

class QProgressBar;
class QPushButton;
class QShowEvent;
class QTimer;

namespace zopt {

// The progress bar's range: bytes tested out of bytes in all are mapped onto it.
inline constexpr int kFileTestProgressRange = 10000;

class TFormFileTesting : public QDialog {
    Q_OBJECT

  public:
    explicit TFormFileTesting(QWidget* parent = nullptr);

    // Tests |path| on the file-test thread with this window shown modally, and returns once the
    // test has returned, with its result (also kept as LastResult()).
    Mp4TestResult RunTest(const QString& path);
    Mp4TestResult LastResult() const { return FLastResult; }

  protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

  private slots:
    void TimerTimer();
    void ButtonCancelClick();

  private:
    void FormShow();

    QProgressBar* ProgressBar = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QTimer* Timer = nullptr;
    Mp4TestResult FLastResult = Mp4TestResult::kIntact;
};

}  // namespace zopt
