#pragma once
// The deletion window: stands on the screen while the worker deletes the ticked records, or works
// on the copies that an interrupted deletion left (puts the card back from them, removes them, or
// reads them against the card); starts the job itself when shown and closes once the worker is
// idle again. A job of several steps says which one it is at. A job whose stop loses nothing (the
// reading of the copies) has a Cancel button; the others cannot be stopped, and a try to close
// the window says so and that the window closes when the job is done.
#include <QDialog>

#include <cstdint>
#include <vector>

#include "texts/text_ids.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace zopt {

// What the deletion window needs of the worker thread.
class DeletionWorker {
  public:
    virtual ~DeletionWorker() = default;
    // Sets the deletion request; the worker is idle when this is called.
    virtual void RequestDeletion() = 0;
    virtual uint32_t Progress() const = 0;
    // The request is still set or the worker has not yet left the job.
    virtual bool DeletionPending() const = 0;
    // The step the job is at, as the job tells it; 0 when it tells none.
    virtual uint32_t Stage() const { return 0; }
    // Whether a stop of the job loses nothing, and the stop itself.
    virtual bool Cancellable() const { return false; }
    virtual void Cancel() {}
};

// What the window says while its job runs.
struct DeletionWindowTexts {
    TextId caption = kNoText;
    // What each step of the job is called, by the job's stage (entry 0 for stage 0, and so on);
    // empty: the window shows its bar alone.
    std::vector<TextId> stages;
    // Said when a close is tried while the job runs, which cannot be stopped.
    TextId stillRunning = kNoText;
    // Said under the step, or under the stillRunning text, for as long as the job runs.
    TextId notice = kNoText;
};

// The deletion of records: its steps, by the stage that the deletion publishes, and that the card
// must stay in until the window closes.
DeletionWindowTexts RecordDeletionTexts();

inline constexpr int kDeletingWidth = 497;
inline constexpr int kDeletingHeight = 49;
inline constexpr int kDeletingPollMs = 40;

class TFormDeleting : public QDialog {
    Q_OBJECT

  public:
    explicit TFormDeleting(QWidget* parent = nullptr);

    // The worker that the next showing asks for the job, and what the window says meanwhile.
    void SetWorker(DeletionWorker* worker, const DeletionWindowTexts& texts);
    // The deletion of records, with RecordDeletionTexts().
    void SetWorker(DeletionWorker* worker);
    // Whether a stop was asked for with Cancel (or a close) during the last showing.
    bool Cancelled() const { return cancelled_; }

    QLabel* LabelStage = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QTimer* Timer = nullptr;

  public slots:
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private slots:
    void TimerTimer();
    void ButtonCancelClick();

  private:
    void FormShow();
    // Places the controls for what this job shows: a line of text when it says anything, a
    // Cancel button when it can be stopped.
    void Arrange();
    // Where a close or Escape comes while the job runs: a job that loses nothing by it stops;
    // any other says that it cannot, and goes on.
    void CloseTried();
    void ShowLine(TextId text);

    DeletionWorker* worker_ = nullptr;
    DeletionWindowTexts texts_;
    bool finished_ = true;
    bool cancelled_ = false;
    // The stage whose text shows, and whether the line says instead that the job cannot stop.
    uint32_t shownStage_ = 0;
    bool toldStillRunning_ = false;
};

}  // namespace zopt
