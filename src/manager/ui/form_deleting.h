#pragma once
// The deletion window: stands on the screen while the worker deletes the ticked records, or works
// on the copies that an interrupted deletion left (puts the card back from them, removes them, or
// reads them against the card); starts the job itself when shown and closes once the worker is
// idle again. None of these jobs can be cancelled, so the window offers no way to close it.
#include <QDialog>

#include <cstdint>

#include "texts/text_ids.h"

class QProgressBar;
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
};

inline constexpr int kDeletingWidth = 497;
inline constexpr int kDeletingHeight = 49;
inline constexpr int kDeletingPollMs = 40;

class TFormDeleting : public QDialog {
    Q_OBJECT

  public:
    explicit TFormDeleting(QWidget* parent = nullptr);

    // The worker that the next showing asks for the job, and the window's caption meanwhile.
    void SetWorker(DeletionWorker* worker, TextId caption);
    void SetWorker(DeletionWorker* worker);

    QProgressBar* ProgressBar = nullptr;
    QTimer* Timer = nullptr;

  public slots:
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private slots:
    void TimerTimer();

  private:
    void FormShow();

    DeletionWorker* worker_ = nullptr;
    TextId caption_;
    bool finished_ = true;
};

}  // namespace zopt
