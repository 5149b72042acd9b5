#pragma once
// The manager's main window: four tabs (data conversion, settings, firmware, utilities), the
// status bar, the state the window's concerns share, and the start, end and cancel of the
// worker's scan and conversion.
//
// Several concerns of the window live in their own files (sdi_app_form_<concern>.cpp); each
// declares its members here in a block named after it.
#include <QMainWindow>
#include <QString>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "manager/jobs/job_requests.h"
#include "manager/jobs/job_result.h"
#include "manager/ui/copies_dialogue.h"
#include "manager/ui/dialog_seam.h"
#include "manager/ui/form_deleting.h"
#include "manager/ui/window_controls.h"
#include "manager/ui/window_pages.h"
#include "platform/card_watch.h"
#include "recorder_config/preview_canvas.h"
#include "recordings/delete_records.h"
#include "texts/text_ids.h"

class QEvent;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTimer;
class QToolButton;
class QTreeWidget;
class QWidget;

namespace zopt {

class PreviewImage;
class RecorderSetupPages;
class TSecondThread;
class SdiAppFormTestAccess;

// Fixed client size of the main window.
inline constexpr int kMainClientWidth = 892;
inline constexpr int kMainClientHeight = 522;
// The title bar text; never localised, never changed at run time.
inline constexpr const char* kMainCaption = "zOPT-H.264 V1.16";

// Signed count then up to four texts, of which the count tells how many are used.
struct list_type {
    int count = 0;
    std::array<const char*, 4> text{};
};
// Templates of the four region tabs; "*R" stands for the word "Region" in the current language.
extern const list_type RegionTabNames;

class TSDIAppForm : public QMainWindow, private CopiesDialogueWindow {
    Q_OBJECT

  public:
    explicit TSDIAppForm(QWidget* parent = nullptr);
    ~TSDIAppForm() override;

    // The worker that runs scan, conversion and deletion (not owned; it outlives the window's
    // timers). Without one the window starts no job.
    void SetWorker(TSecondThread* worker) { worker_ = worker; }

    // A modal box owned by this window, titled with its caption (plain text; kIdYes etc.).
    int MsgBox(const QString& text, int flags);
    // A box that answers nothing, shown now, or when the box or dialog open now has closed (a
    // timer's report must not open a second modal box over it).
    void MsgBoxWhenFree(const QString& text, int flags);
    // Shows the boxes that waited, once no box or dialog is open.
    void ShowWaitingBoxes();

    // One piece of a status line: a text of the table, or words that stand as they are (a count).
    struct StatusPiece {
        // Implicit, so that a status reads SetStatus({Text::kRecordsFound, QStringLiteral(" 3")}).
        StatusPiece(TextId textId) : id(textId) {}
        StatusPiece(QString words) : text(std::move(words)) {}
        TextId id = kNoText;
        QString text;
    };

    // The text the status bar shows when no hint covers it.
    QString StatusText() const;
    // Shows the pieces one after the other, and composes them again when the window's language
    // changes.
    void SetStatus(std::initializer_list<StatusPiece> pieces);
    // A status that stays as it is in every language.
    void SetStatusText(const QString& text);

    // Start and end of the worker's two jobs. A scan asked for while a cancelled job still winds
    // down is served by the worker after it. StartConvert starts nothing (false) while the worker
    // is not idle, or when no row of the list is ticked. The scan reads the card folder of the
    // program settings as it starts; the conversion works from |request|, read from the settings
    // at the click, and the records ticked now.
    void StartScan();
    void StopScan();
    bool StartConvert(ConvertRequest request);
    void StopConvert();
    void ResetRecorderSettings();
    // Re-applies the window's texts when the language changed, then fills the active recorder page.
    void UpdateView();

  private slots:
    void ButtonScanClick();
    void ButtonConvertClick();
    void TimerCommonTimer();
    void ButtonSetupClick();
    void ButtonFilteringClick();
    void ButtonResetSettingsClick();
    void ButtonCfgReadClick();
    void ButtonCfgSaveClick();
    void PageRedraw();
    void SpeedButtonInfoClick();

  private:
    friend class SdiAppFormTestAccess;

    // Builders of the constructor, one per tab.
    void CreateStatusBar();
    void CreateConversionPage();
    void CreateSettingsPage();
    void CreateFirmwarePage();
    void CreateUtilitiesPage();
    void CreateComponents();
    void ConnectHandlers();

    // The show/hide step: each of the window's 65 layout objects follows its flag.
    void ApplyLayoutFlags();

    // ---- Enabled controls (sdi_app_form_controls.cpp) ----
    // The window's state as the enabled controls follow it.
    WindowState State() const;
    // Sets every control's enabled state from State(); each step that changes it calls this.
    void UpdateControls();

    // Window texts. Relocalize is the first step of UpdateView; true when it applied the texts.
    bool Relocalize();
    void LocalizePage(QTabWidget* pages, int index, TextId title);
    void LocalizeGroupBox(QGroupBox* box, std::int16_t id);
    void LocalizeButton(QPushButton* button, std::int16_t caption, std::int16_t hint);
    void LocalizeTabs(QWidget* tabs, const list_type* templates, std::int16_t hint);
    void LocalizeColumns(QTreeWidget* list);
    void LocalizeLabel(QLabel* label, std::int16_t id);

    // ---- Jobs (sdi_app_form_jobs.cpp) ----
    // A box or a dialog of the window is open.
    bool InModal() const { return boxDepth_ > 0 || dialogDepth_ > 0; }
    // One of the window's own message boxes (or the deletion window, whose handler goes on
    // after it) is open: the timers leave all their work for a tick after it, so that none runs
    // inside the box's nested event loop. Under any other dialog they go on, except for work
    // that would open a second modal box or change what the dialog edits.
    bool InBox() const { return boxDepth_ > 0; }
    // The one place that waits for the worker to be idle while the window follows no job of
    // its own: refills the list now when the worker is idle; otherwise marks the worker busy
    // (which switches off what cannot start) and keeps TimerCommon on, whose ticks come back
    // here until the worker has left the cancelled job. A job of the window refills at its end.
    void RefillRecordListWhenIdle();

    // ---- The worker as the window sees it (sdi_app_form_worker.cpp) ----
    enum class Job { kScan, kConvert };
    // No request is set and no job runs: the record table and the last results may be read.
    bool WorkerIdle() const;
    // Asks for the job; false when the worker refused (it is ending, or the job is asked for).
    bool WorkerAsk(ScanRequest request);
    bool WorkerAsk(ConvertRequest request);
    // Withdraws the request; a running job stops at its next poll.
    void WorkerCancel(Job job);
    // The job is asked for or runs.
    bool WorkerPending(Job job) const;
    std::uint32_t WorkerProgress() const;
    std::uint32_t WorkerRecordCount() const;
    // What the last job handed back (an empty result without a worker); the Worker* readers
    // below read it. Only while the worker is idle.
    JobResult WorkerResult() const;
    bool WorkerSucceeded() const;
    // The last scan stopped at a file the system refused to read.
    bool WorkerScanReadError() const;
    // The last scan filled the record table before the end of the card.
    bool WorkerScanTableFull() const;
    // The last job's first failed file operation with the system's reason ("cannot write
    // /x/y.mp4: No space left on device"); empty when none failed.
    QString WorkerFailure() const;
    // |text|, then WorkerFailure() on a line of its own when there is one.
    QString WithWorkerFailure(const QString& text) const;

    // ---- Record list (sdi_app_form_records.cpp) ----
    // Rebuilds the list from the record table (the worker idle).
    void FillRecordList();
    // The table indices of the records whose rows are ticked, for the request of a conversion or
    // a deletion (empty: nothing to convert or delete).
    std::vector<uint32_t> MarkCheckedRecords() const;
    void SetAllChecks(bool value);
    // Whether record |index| passes the record filter.
    bool RecordPasses(uint32_t index) const;
  private slots:
    void ButtonSetAllClick();
    void ButtonClearAllClick();
    void ListViewRecordColumnClick(int column);

    // ---- Card detection and card commands (sdi_app_form_card.cpp) ----
    void TimerCheckDriveTimer();
    void ButtonPrepareClick();
    void ButtonFormatClick();
    void ButtonCleanClick();
    void ButtonDeletingClick();

  private:
    // The test of the card, as each tick of TimerCheckDrive runs it; what it found changed.
    CardChange CheckCard();
    // Tests the card again right before a card command acts: false, after the removal's steps
    // (status "Drive is not ready"), when the card has gone or another one took its place.
    bool CardStillThere() override;
    // The camera or video-input dialog is open: the card's settings file must not replace what
    // it edits.
    bool RecorderDialogOpen() const;
    void CardArrival();
    void CardRemoval();
    // Empties the list, the record table and the worker's record count; while a job still owns
    // the table, the list refill at its end does it.
    void ForgetCardRecords();
    // The Yes/No question, then the format; a FormatResult code, the reason of a failure, and
    // whether the card may have changed though the format failed.
    int FormatDrive(std::string* reason, bool* cardMayHaveChanged);
    // The copies dialogue's view of the window (sdi_app_form_copies.cpp).
    int CopiesBox(const QString& text, int flags) override;
    bool CardReady() const override { return FCardReady; }
    bool CardFreeForJob() const override;
    bool StartCopiesJob(WindowJob job) override;
    std::string CopiesFolder() const override;
    std::string CardFolder() const override;
    std::string CardKey() const override;
    void ShowKeptCopies(const QString& notice) override;
    void ScanAsAtArrival() override;
    std::unique_ptr<CopiesDialogue> copies_;

    // ---- Jobs that the deletion window follows (sdi_app_form_progress_jobs.cpp) ----
    // The deletion of the ticked records and the jobs on a deletion's copies: each starts with
    // the deletion window up, which asks the worker for it, and ends, once the worker is idle and
    // the window closed, with the end of its kind (EndDeletion, or the copies dialogue's). False
    // when it could not start (another job runs, no worker).
    bool StartProgressJob(WindowJob job, std::unique_ptr<DeletionWorker> worker,
                          const DeletionWindowTexts& texts);
    void EndProgressJob();
    bool ProgressWindowOpen() const;
    void EndDeletion(const JobResult& result);
    // The deletion window's side of the worker (sdi_app_form_card_worker.cpp): the deletion of
    // |request| (its temporary folder filled in here), or a job on the copies.
    std::unique_ptr<DeletionWorker> MakeWorkerDeletion(DeleteRequest request);
    std::unique_ptr<DeletionWorker> MakeWorkerCopies(RestoreRequest request);
    void ClearWorkerRecordCount();
    std::unique_ptr<DeletionWorker> progressWorker_;

    CardWatch FCardWatch;
    bool forgetRecordsPending_ = false;

  private:
    // ---- Firmware tab (sdi_app_form_firmware.cpp) ----
    void ConnectFirmwareHandlers();
    void DisableFirmwareButtons();
    // Steps of the card detection: the arrival switches the firmware thread's listing on and
    // asks for a refresh; the removal switches it off and empties the tab; every tick while the
    // card is present takes new lists over (and reports a copy that failed).
    void FirmwareCardArrived();
    void FirmwareCardRemoved();
    void TakeFirmwareLists();
  private slots:
    void ButtonFwRefreshClick();
    void ButtonFwCopyToCardClick();
    void ButtonFwCopyFromCardClick();

  private:
    // ---- Utilities tab (sdi_app_form_utilities.cpp) ----
    void ConnectUtilitiesHandlers();
  private slots:
    void ButtonFileNameClick();
    void ButtonFileTestingClick();

  private:
    // ---- Recorder settings pages (sdi_app_form_pages.cpp) ----
    // Builds the controls of the seven pages; runs before the layout flags apply.
    void CreateRecorderPages();
    // The page fill of UpdateView, after the re-localisation step.
    void FillRecorderPage();
    // Stores the track bars the user moved and has not left; true when an item changed. Runs
    // before the configuration is saved, read or reset, the card comes or goes, or a page shows.
    bool StoreMovedTrackBars();
    // The controls and handlers of the seven pages and the region editor on ImageCfg.
    RecorderSetupPages* recorderSetupPages_ = nullptr;

    // ---- Controls ----
    QStatusBar* StatusBar = nullptr;
    QLabel* StatusLabel = nullptr;
    // Where the copies of an interrupted deletion are kept, while the user has not had them put
    // back; hidden otherwise.
    QLabel* LabelCopiesKept = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* TabSheet5 = nullptr;
    QWidget* TabSheet6 = nullptr;
    // Data conversion.
    QTreeWidget* ListViewRecord = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QPushButton* ButtonScan = nullptr;
    QPushButton* ButtonConvert = nullptr;
    QPushButton* ButtonDeleting = nullptr;
    QPushButton* ButtonSetAll = nullptr;
    QPushButton* ButtonClearAll = nullptr;
    QPushButton* ButtonFiltering = nullptr;
    QToolButton* SpeedButtonInfo = nullptr;
    // Settings.
    QGroupBox* GroupBoxProgramSettings = nullptr;
    QPushButton* ButtonSetup = nullptr;
    QGroupBox* GroupBoxPrepare = nullptr;
    QPushButton* ButtonFormat = nullptr;
    QPushButton* ButtonPrepare = nullptr;
    QPushButton* ButtonClean = nullptr;
    QGroupBox* GroupBoxRecorderSetup = nullptr;
    QTabWidget* PageControlRecorderSetup = nullptr;
    std::array<QWidget*, kRecorderPageCount> RecorderPages{};
    QWidget* TabSheetRecord = nullptr;
    QWidget* TabSheetAutostart = nullptr;
    QWidget* TabSheetVideo = nullptr;
    QWidget* TabSheetAudio = nullptr;
    QWidget* TabSheetTime = nullptr;
    QWidget* TabSheetAdapter = nullptr;
    QWidget* TabSheetMisc = nullptr;
    QFrame* PanelCfg = nullptr;
    PreviewImage* ImageCfg = nullptr;
    QPushButton* ButtonResetSettings = nullptr;
    QPushButton* ButtonCfgRead = nullptr;
    QPushButton* ButtonCfgSave = nullptr;
    // Firmware.
    QLabel* LabelDataOnDisk = nullptr;
    QListWidget* ListBoxFirmwareOnDisk = nullptr;
    QLabel* LabelDataOnCard = nullptr;
    QListWidget* ListBoxFirmwareOnCard = nullptr;
    QPushButton* ButtonFwRefresh = nullptr;
    QPushButton* ButtonFwCopyToCard = nullptr;
    QPushButton* ButtonFwCopyFromCard = nullptr;
    // Utilities.
    QGroupBox* GroupBoxFileTesting = nullptr;
    QLabel* LabelFileName = nullptr;
    QLineEdit* EditFileName = nullptr;
    QPushButton* ButtonFileName = nullptr;
    QPushButton* ButtonFileTesting = nullptr;
    // Components.
    QTimer* TimerCommon = nullptr;
    QTimer* TimerCheckDrive = nullptr;
    std::vector<PreviewPicture> ImageList1;
    FileDialogSpec OpenDialog1;
    FileDialogSpec SaveDialog1;
    FileDialogSpec OpenDialogFileTesting;

    // ---- Shared state ----
    WindowJob job_ = WindowJob::kNone;
    bool FCardReady = false;
    // See WindowState.
    bool recordsListed_ = false;
    bool firmwareListed_ = false;
    int FVideoSource = 0;
    int FTimerIndex = 0;
    int FRoiIndex = 0;
    int FRectIndex = 0;
    QString FSavedCaption;
    std::array<int, 6> FWindowParams{};
    int FSortColumn = -1;
    int FTickCount = 0;
    bool FSortAscending = true;
    bool FDragging = false;
    int FDragX = 0;
    int FDragY = 0;

    // Message boxes and dialogs open from this window (InBox, InModal).
    int boxDepth_ = 0;
    int dialogDepth_ = 0;
    struct WaitingBox {
        QString text;
        int flags;
    };
    std::vector<WaitingBox> waitingBoxes_;
    TSecondThread* worker_ = nullptr;
    // The language whose texts the window shows; -1 until the first re-localisation.
    int shownLanguage_ = -1;
    // What the status line was composed of; empty for a text that follows no language.
    std::vector<StatusPiece> statusPieces_;
    QString ComposedStatus() const;
    void ShowStatus(const QString& text);
};

}  // namespace zopt
