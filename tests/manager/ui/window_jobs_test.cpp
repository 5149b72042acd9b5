// Scan and conversion from the main window with the real worker thread on a small card of real
// recordings: the buttons each start and end sets, the status texts, cancels, and the list
// refill that waits for the worker to leave a cancelled job.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>

#include "manager/jobs/second_thread.h"
#include "manager/ui/record_list.h"
#include "manager_window_fixture.h"
#include "platform/io_fault.h"
#include "platform/job_control.h"
#include "recordings/card_scan.h"
#include "recordings/record_table.h"
#include "sdi_app_form_access.h"
#include "support/sample_card.h"
#include "texts/builtin_texts.h"
#include "texts/text_names.h"

namespace zopt::test {
namespace {

constexpr int kWindowJobTimeoutMs = 60000;
constexpr uint32_t kSampleRecords = 4;

// The controls the job steps switch, and those that follow the card and the firmware lists
// (present here, and none taken over) whatever job runs.
const char* const kJobControls[] = {
    "ButtonSetup",    "ButtonFormat",    "ButtonPrepare",       "ButtonClean",
    "ButtonScan",     "ButtonConvert",   "ButtonDeleting",      "ButtonSetAll",
    "ButtonClearAll", "ButtonFiltering", "ButtonResetSettings", "ButtonCfgRead",
    "ButtonCfgSave",  "ButtonFwRefresh", "ButtonFwCopyToCard",  "ButtonFwCopyFromCard"};

// Enabled state per control of kJobControls: 1 on, 0 off.
using Enables = std::array<int, std::size(kJobControls)>;

class WindowJobsTest : public ManagerWindowTest {
  protected:
    void SetUp() override {
        ManagerWindowTest::SetUp();
        card_ = dir_.Join("card");
        out_ = dir_.Join("out");
        QDir().mkpath(QString::fromStdString(card_));
        QDir().mkpath(QString::fromStdString(out_));
        Ini->SetInPath(card_ + "/");
        Ini->SetOutPath(out_ + "/");
    }
    void TearDown() override {
        DestroyManagerForms();
        worker_.reset();  // stops the thread, suspended or not, and waits for it
        ManagerWindowTest::TearDown();
    }
    void WriteCard(uint32_t records) {
        std::string error;
        ASSERT_TRUE(WriteSampleCard(card_, SampleRecords(records),
                                    std::string(ZOPT_BINARY_DIR) + "/test-cache", &error))
            << error;
    }
    // The forms with a worker, suspended when asked, and the card present and seen.
    void Start(bool suspended = false) {
        worker_ = std::make_unique<TSecondThread>(suspended, dir_.Path());
        CreateShownForms();
        SDIAppForm->SetWorker(worker_.get());
        // As the card's arrival leaves them.
        SdiAppFormTestAccess::SetCardReady(SDIAppForm, true);
        Button("ButtonScan")->setEnabled(true);
        AwaitTheCardsArrival();
    }
    // The card watch sees the card at its second tick, writes a status of its own and sets the
    // buttons as an arrival does: on a slow machine that came after a job's end and overwrote what
    // the test was to read. Every test here begins once it has come.
    void AwaitTheCardsArrival() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return Status() == QStringLiteral("Drive is ready"); },
                                    kWindowJobTimeoutMs))
            << Status().toStdString();
    }
    QPushButton* Button(const char* name) { return Find<QPushButton>(name); }
    void Click(const char* name) { QTest::mouseClick(Button(name), Qt::LeftButton); }
    QTreeWidget* List() { return Find<QTreeWidget>("ListViewRecord"); }
    QProgressBar* Progress() { return Find<QProgressBar>("ProgressBar"); }
    QString Status() { return SDIAppForm->StatusText(); }
    bool JobRunning() {
        return SdiAppFormTestAccess::Scanning(SDIAppForm) ||
               SdiAppFormTestAccess::Converting(SDIAppForm);
    }
    bool WaitForJobEnd() {
        return QTest::qWaitFor([&] { return !JobRunning(); }, kWindowJobTimeoutMs);
    }
    void ExpectEnables(const Enables& want, const char* when) {
        for (size_t i = 0; i < std::size(kJobControls); ++i) {
            EXPECT_EQ(Button(kJobControls[i])->isEnabled(), want[i] != 0)
                << when << ": " << kJobControls[i];
        }
    }
    // With a suspended worker: the table is filled here, as a scan of the worker would.
    void FillTableAsTheWorker() {
        JobControl job;
        ScanRecords(Ini->InPath(), job);
        worker_->FRecordCount.store(GetRecordCount());
    }
    // What the end of |job| hands back, as the suspended worker never does itself.
    void PlayEnd(SecondThreadJob job, bool ok, ScanResult scan = ScanResult::kComplete,
                 const platform::IoError& failure = {}) {
        JobResult result;
        result.job = job;
        result.ok = ok;
        result.scan = scan;
        result.failure = failure;
        result.recordCount = GetRecordCount();
        worker_->Publish(result);
    }
    // Clicks the heading of |column| as a person would.
    void ClickHeading(int column) {
        QHeaderView* header = List()->header();
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }
    // The Time column of the rows, top to bottom.
    std::vector<std::string> Times() {
        std::vector<std::string> times;
        times.reserve(static_cast<size_t>(List()->topLevelItemCount()));
        for (int i = 0; i < List()->topLevelItemCount(); ++i)
            times.push_back(List()->topLevelItem(i)->text(2).toStdString());
        return times;
    }
    // Scans the card and waits for the list.
    void Scan() {
        Click("ButtonScan");
        ASSERT_TRUE(WaitForJobEnd());
    }

    std::string card_;
    std::string out_;
    std::unique_ptr<TSecondThread> worker_;
};

//                          Setup Fmt Prep Clean Scan Conv Del SetA ClrA Filt Reset Read Save Fw...
const Enables kAfterStartScan = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0};
const Enables kAfterScanOfRecords = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0};
const Enables kAfterScanOfNothing = {1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0};
const Enables kAfterStartConvert = {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0};

TEST_F(WindowJobsTest, ScanSetsTheButtonsOfItsStartAndEndAndListsTheRecords) {
    WriteCard(kSampleRecords);
    Start();
    Click("ButtonScan");
    EXPECT_EQ(Status(), QStringLiteral("Scanning..."));
    EXPECT_EQ(Button("ButtonScan")->text(), QStringLiteral("Cancel"));
    ExpectEnables(kAfterStartScan, "scan started");
    EXPECT_FALSE(Progress()->isHidden());
    EXPECT_EQ(Progress()->maximum(), 10000);
    auto* timer = SDIAppForm->findChild<QTimer*>(QStringLiteral("TimerCommon"));
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 40);

    ASSERT_TRUE(WaitForJobEnd());
    EXPECT_EQ(Status(), QStringLiteral("Records found: 4"));
    EXPECT_EQ(Button("ButtonScan")->text(), QStringLiteral("Scan"));
    ExpectEnables(kAfterScanOfRecords, "scan ended");
    EXPECT_TRUE(Progress()->isHidden());
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(List()->topLevelItemCount(), 4);
}

TEST_F(WindowJobsTest, AScanThatFindsNothingLeavesTheRecordButtonsOff) {
    Start();
    Click("ButtonScan");
    ASSERT_TRUE(WaitForJobEnd());
    EXPECT_EQ(Status(), QStringLiteral("Records found: 0"));
    ExpectEnables(kAfterScanOfNothing, "empty scan");
    EXPECT_EQ(List()->topLevelItemCount(), 0);
}

TEST_F(WindowJobsTest, ConvertConvertsTheTickedRowsOnly) {
    WriteCard(kSampleRecords);
    Start();
    Scan();
    ASSERT_EQ(List()->topLevelItemCount(), 4);
    List()->topLevelItem(1)->setCheckState(kCheckColumn, Qt::Checked);
    List()->topLevelItem(3)->setCheckState(kCheckColumn, Qt::Checked);

    Click("ButtonConvert");
    EXPECT_EQ(Status(), QStringLiteral("Converting..."));
    EXPECT_EQ(Button("ButtonConvert")->text(), QStringLiteral("Cancel"));
    ExpectEnables(kAfterStartConvert, "conversion started");
    ASSERT_TRUE(WaitForJobEnd());
    EXPECT_EQ(Status(), QStringLiteral("Conversion completed succesfully"));
    EXPECT_EQ(Button("ButtonConvert")->text(), QStringLiteral("Conversion"));
    ExpectEnables(kAfterScanOfRecords, "conversion ended");

    const QStringList files = QDir(QString::fromStdString(out_)).entryList({"*.mp4"});
    EXPECT_EQ(files.size(), 2) << files.join(' ').toStdString();
    ASSERT_EQ(List()->topLevelItemCount(), 4);
    for (int row = 0; row < 4; ++row) {
        EXPECT_FALSE(RowTicked(List()->topLevelItem(row))) << "row " << row;
    }
}

// The output file whose creation the file layer refuses, as a folder that does not let the user
// write would; empty: none.
std::string g_refusedOutput;

void RefuseTheOutputsCreation(platform::IoOp op, const std::string& path) {
    if (op == platform::IoOp::kCreate && path == g_refusedOutput)
        platform::SetIoFault(1, platform::IoFaultMode::kFail, EACCES);
}

// Refuses the creation of |path| while it lives.
class RefusedOutput {
  public:
    explicit RefusedOutput(const std::string& path) {
        g_refusedOutput = path;
        platform::ResetIoFault();
        platform::SetIoObserver(&RefuseTheOutputsCreation);
    }
    ~RefusedOutput() {
        platform::SetIoObserver(nullptr);
        platform::ResetIoFault();
        g_refusedOutput.clear();
    }
    RefusedOutput(const RefusedOutput&) = delete;
    RefusedOutput& operator=(const RefusedOutput&) = delete;
};

// The status line has no room for a path: a file the conversion could not write is told in a box
// with the system's reason, also a GPX track the conversion went on without.
TEST_F(WindowJobsTest, AFileThatCouldNotBeWrittenIsToldWithItsReason) {
    struct Case {
        const char* refused;  // an output file whose creation fails
        const char* status;
        const char* boxHead;
    };
    const Case cases[] = {
        {"D090305_T140702_P0.mp4", "Conversion error", "Conversion error"},
        {"D090305_T140702_P0.gpx", "Conversion completed succesfully", "Write error"},
    };
    WriteCard(2);
    Start();
    Scan();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        const std::string refused = out_ + "/" + c.refused;
        for (const char* name : {"D090305_T140702_P0.mp4", "D090305_T140702_P0.gpx"})
            std::filesystem::remove(out_ + "/" + name);  // the files of the case before
        dialogs_.boxes.clear();
        List()->topLevelItem(0)->setCheckState(kCheckColumn, Qt::Checked);
        {
            RefusedOutput refusal(refused);
            Click("ButtonConvert");
            ASSERT_TRUE(WaitForJobEnd());
        }
        EXPECT_EQ(Status(), QString::fromUtf8(c.status));
        ASSERT_EQ(dialogs_.boxes.size(), 1u);
        EXPECT_EQ(dialogs_.boxes[0].text.toStdString(),
                  std::string(c.boxHead) + "\nCannot create " + refused + ": permission denied");
        EXPECT_EQ(dialogs_.boxes[0].flags, 16);
    }
}

// With converted records hidden, a converted record leaves the list and a record whose conversion
// failed stays in it, to be converted again.
TEST_F(WindowJobsTest, AFailedRecordStaysListedWhileConvertedOnesAreHidden) {
    WriteCard(2);
    Start();
    Ini->ShowConverted = false;
    Scan();
    ASSERT_EQ(List()->topLevelItemCount(), 2);
    auto rowOf = [&](int32_t record) -> QTreeWidgetItem* {
        for (int row = 0; row < List()->topLevelItemCount(); ++row) {
            if (RowRecordIndex(List()->topLevelItem(row)) == record)
                return List()->topLevelItem(row);
        }
        return nullptr;
    };
    ASSERT_NE(rowOf(1), nullptr);
    rowOf(1)->setCheckState(kCheckColumn, Qt::Checked);
    Click("ButtonConvert");
    ASSERT_TRUE(WaitForJobEnd());
    ASSERT_EQ(Status(), QStringLiteral("Conversion completed succesfully"));
    EXPECT_EQ(List()->topLevelItemCount(), 1);
    EXPECT_EQ(rowOf(1), nullptr) << "the converted record is hidden";

    // Record 0's file cannot be created: its conversion fails.
    ASSERT_NE(rowOf(0), nullptr);
    rowOf(0)->setCheckState(kCheckColumn, Qt::Checked);
    {
        RefusedOutput refusal(out_ + "/D090305_T140702_P0.mp4");
        Click("ButtonConvert");
        ASSERT_TRUE(WaitForJobEnd());
    }
    EXPECT_EQ(Status(), QStringLiteral("Conversion error"));
    EXPECT_EQ(List()->topLevelItemCount(), 1);
    EXPECT_NE(rowOf(0), nullptr) << "the failed record is still listed";
    EXPECT_FALSE(IsRecordConverted(0));
}

std::atomic<bool> g_firstPartCreated{false};
const TSecondThread* g_workerHeldAtFirstPart = nullptr;

// Holds the worker at the creation of its first MP4 part until the window has cancelled the
// conversion, so that the cancel comes inside the record however the threads are scheduled.
void HoldWorkerAtFirstPart(platform::IoOp op, const std::string& path) {
    if (op != platform::IoOp::kCreate || !path.ends_with(".mp4") ||
        g_firstPartCreated.exchange(true))
        return;
    for (int i = 0;
         i < kWindowJobTimeoutMs && g_workerHeldAtFirstPart->FConvertRequest.load() != kRequestNone;
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// A cancelled conversion leaves its record in its files only in part: unmarked, it stays in a list
// that hides converted records, to be converted again.
TEST_F(WindowJobsTest, ACancelledRecordStaysListedWhileConvertedOnesAreHidden) {
    WriteCard(2);
    Start();
    Ini->ShowConverted = false;
    Scan();
    ASSERT_EQ(List()->topLevelItemCount(), 2);
    const int32_t record = RowRecordIndex(List()->topLevelItem(0));
    // The cancel lets one block in: the record must hold more.
    ASSERT_GT(GetRecordTable()[record].BlockCount, 1u);
    List()->topLevelItem(0)->setCheckState(kCheckColumn, Qt::Checked);
    g_firstPartCreated = false;
    g_workerHeldAtFirstPart = worker_.get();
    platform::SetIoObserver(&HoldWorkerAtFirstPart);
    Click("ButtonConvert");
    const bool held =
        QTest::qWaitFor([] { return g_firstPartCreated.load(); }, kWindowJobTimeoutMs);
    Click("ButtonConvert");  // Cancel
    const bool idle = QTest::qWaitFor([&] { return worker_->IsIdle(); }, kWindowJobTimeoutMs);
    platform::SetIoObserver(nullptr);
    ASSERT_TRUE(held);
    ASSERT_TRUE(idle);
    EXPECT_EQ(Status(), QStringLiteral("Conversion was interrupted by user"));
    // The list is refilled once the worker has left the job.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !RowTicked(List()->topLevelItem(0)); }, 2000));
    EXPECT_FALSE(IsRecordConverted(static_cast<uint32_t>(record)));
    EXPECT_EQ(List()->topLevelItemCount(), 2) << "the record cut short left the list";
}

TEST_F(WindowJobsTest, ConvertStartsNothingWithoutTicksOrOutputFolderOrCard) {
    WriteCard(2);
    Start();
    Scan();

    Click("ButtonConvert");  // nothing ticked
    EXPECT_FALSE(JobRunning());
    EXPECT_EQ(Status(), QStringLiteral("No record is ticked"));
    EXPECT_TRUE(dialogs_.boxes.empty());
    EXPECT_TRUE(Button("ButtonConvert")->isEnabled());

    List()->topLevelItem(0)->setCheckState(kCheckColumn, Qt::Checked);
    Ini->SetOutPath(dir_.Join("missing") + "/");
    Click("ButtonConvert");
    EXPECT_FALSE(JobRunning());
    ASSERT_EQ(dialogs_.boxes.size(), 1u);
    EXPECT_EQ(dialogs_.boxes[0].text, QStringLiteral("Output folder does not exist"));
    EXPECT_EQ(dialogs_.boxes[0].flags, 16);
    EXPECT_EQ(Button("ButtonConvert")->text(), QStringLiteral("Conversion"));

    SdiAppFormTestAccess::SetCardReady(SDIAppForm, false);
    Ini->SetOutPath(out_ + "/");
    Click("ButtonConvert");
    Click("ButtonScan");
    EXPECT_FALSE(JobRunning());
    EXPECT_EQ(dialogs_.boxes.size(), 1u);
}

TEST_F(WindowJobsTest, CancelledScanThenScanAgainAtOnceListsTheCard) {
    WriteCard(kSampleRecords);
    Start();
    Click("ButtonScan");
    Click("ButtonScan");
    EXPECT_EQ(Status(), QStringLiteral("Scan was interrupted by user"));
    EXPECT_EQ(Button("ButtonScan")->text(), QStringLiteral("Scan"));
    Click("ButtonScan");
    ASSERT_TRUE(WaitForJobEnd());
    EXPECT_EQ(Status(), QStringLiteral("Records found: 4"));
    EXPECT_EQ(Button("ButtonScan")->text(), QStringLiteral("Scan"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker_->IsIdle(); }, kWindowJobTimeoutMs));
    EXPECT_EQ(List()->topLevelItemCount(), 4);
}

TEST_F(WindowJobsTest, ACancelledJobsRefillWaitsUntilTheWorkerHasLeftIt) {
    WriteCard(2);
    Start(/*suspended=*/true);
    FillTableAsTheWorker();
    SDIAppForm->UpdateView();
    Ini->Language = 1;  // a switch refills the list
    SDIAppForm->UpdateView();
    ASSERT_EQ(List()->topLevelItemCount(), 2);
    List()->topLevelItem(0)->setCheckState(kCheckColumn, Qt::Checked);
    Click("ButtonScan");
    // The worker has taken the scan: after the cancel it runs on until its next poll.
    worker_->FBusy.store(SecondThreadJob::kScan);
    Click("ButtonScan");
    EXPECT_FALSE(JobRunning());
    QTest::qWait(200);
    EXPECT_EQ(List()->topLevelItemCount(), 2) << "the table still belongs to the worker";
    EXPECT_TRUE(RowTicked(List()->topLevelItem(0)));

    Click("ButtonConvert");  // the ticks cannot reach the table yet
    EXPECT_FALSE(JobRunning());

    worker_->FBusy.store(SecondThreadJob::kNone, std::memory_order_release);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !RowTicked(List()->topLevelItem(0)); }, 2000));
    EXPECT_EQ(List()->topLevelItemCount(), 2);
}

// After a cancel the worker runs on until its job's next poll. Until then what would act on the
// card or the record table is off, rather than on and doing nothing; Scan stays on, since the
// worker serves it after the cancelled job. Once the worker has left, all is as after the job.
TEST_F(WindowJobsTest, WhatCannotStartIsOffWhileTheWorkerWindsACancelledJobDown) {
    struct Case {
        const char* button;
        SecondThreadJob job;
        Enables windingDown;
    };
    //                 Setup Fmt Prep Clean Scan Conv Del SetA ClrA Filt Reset Read Save Fw...
    const Case cases[] = {
        {"ButtonScan", SecondThreadJob::kScan, {1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0}},
        {"ButtonConvert",
         SecondThreadJob::kConvert,
         {1, 0, 0, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0}},
    };
    WriteCard(2);
    Start(/*suspended=*/true);
    FillTableAsTheWorker();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Ini->Language = Ini->Language == 0 ? 1 : 0;  // a switch refills the list
        SDIAppForm->UpdateView();
        Ini->Language = 0;
        SDIAppForm->UpdateView();
        ASSERT_EQ(List()->topLevelItemCount(), 2);
        List()->topLevelItem(0)->setCheckState(kCheckColumn, Qt::Checked);
        Click(c.button);
        ASSERT_TRUE(JobRunning());
        worker_->FBusy.store(c.job);  // the worker has taken the job
        Click(c.button);
        ASSERT_FALSE(JobRunning());
        ExpectEnables(c.windingDown, "worker winds down");
        QTest::qWait(200);
        ExpectEnables(c.windingDown, "worker still winds down");

        worker_->FBusy.store(SecondThreadJob::kNone, std::memory_order_release);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Button("ButtonClean")->isEnabled(); }, 2000));
        ExpectEnables(kAfterScanOfRecords, "worker idle again");
        EXPECT_FALSE(RowTicked(List()->topLevelItem(0))) << "the list is refilled";
    }

    // A scan asked for while the worker winds down, and cancelled in turn.
    Click("ButtonScan");
    worker_->FBusy.store(SecondThreadJob::kScan);
    Click("ButtonScan");
    Click("ButtonScan");
    ASSERT_TRUE(JobRunning());
    Click("ButtonScan");
    ASSERT_FALSE(JobRunning());
    ExpectEnables(cases[0].windingDown, "second cancel while the worker winds down");
    worker_->FBusy.store(SecondThreadJob::kNone, std::memory_order_release);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Button("ButtonClean")->isEnabled(); }, 2000));
}

TEST_F(WindowJobsTest, JobEndsReportCancelsFailuresAndReadErrors) {
    WriteCard(3);
    Start(/*suspended=*/true);
    // The suspended worker never takes a request; the test plays its end.
    FillTableAsTheWorker();
    PlayEnd(SecondThreadJob::kScan, false, ScanResult::kReadError);
    Click("ButtonScan");
    worker_->CancelScan();
    ASSERT_TRUE(WaitForJobEnd());
    EXPECT_EQ(Status(), QStringLiteral("Records found: 3"));
    ASSERT_EQ(dialogs_.boxes.size(), 1u);
    EXPECT_EQ(dialogs_.boxes[0].text, QStringLiteral("File read error"));
    EXPECT_EQ(dialogs_.boxes[0].flags, 16);
    ASSERT_EQ(List()->topLevelItemCount(), 3);

    List()->topLevelItem(2)->setCheckState(kCheckColumn, Qt::Checked);
    Click("ButtonConvert");
    Click("ButtonConvert");
    EXPECT_EQ(Status(), QStringLiteral("Conversion was interrupted by user"));

    PlayEnd(SecondThreadJob::kConvert, false);
    List()->topLevelItem(2)->setCheckState(kCheckColumn, Qt::Checked);
    Click("ButtonConvert");
    worker_->CancelConvert();
    ASSERT_TRUE(WaitForJobEnd());
    EXPECT_EQ(Status(), QStringLiteral("Conversion error"));
}

// In a Russian window the ends of a scan read in Russian, the system's own reason aside; the
// status line says what it said in the language chosen later.
TEST_F(WindowJobsTest, JobEndsAndTheStatusFollowTheWindowsLanguage) {
    WriteCard(3);
    Start(/*suspended=*/true);
    FillTableAsTheWorker();
    Ini->Language = 1;
    SDIAppForm->UpdateView();
    const QString found = QString::fromStdString(RussianTexts[Text::kRecordsFound]) + " 3";
    struct Case {
        ScanResult scan;
        platform::IoError failure;
        QString box;
    };
    const Case cases[] = {
        {ScanResult::kTableFull,
         {},
         found + "\nСписок заполнен: на карте больше записей, чем он "
                 "может показать. Записи сверх этого числа не показаны."},
        {ScanResult::kReadError,
         {platform::IoOp::kRead, platform::kErrorBlockDamaged, "/card/d.dat", 512},
         "Ошибка чтения файла\nНе удаётся прочитать /card/d.dat по смещению 512: блок повреждён"},
    };
    for (const Case& c : cases) {
        dialogs_.boxes.clear();
        PlayEnd(SecondThreadJob::kScan, false, c.scan, c.failure);
        Click("ButtonScan");
        worker_->CancelScan();
        ASSERT_TRUE(WaitForJobEnd());
        EXPECT_EQ(Status().toStdString(), found.toStdString());
        ASSERT_EQ(dialogs_.boxes.size(), 1u) << c.box.toStdString();
        EXPECT_EQ(dialogs_.boxes[0].text.toStdString(), c.box.toStdString());
    }

    Ini->Language = 0;
    SDIAppForm->UpdateView();
    EXPECT_EQ(Status().toStdString(), "Records found: 3");
    PlayEnd(SecondThreadJob::kConvert, true);
    List()->topLevelItem(0)->setCheckState(kCheckColumn, Qt::Checked);
    Click("ButtonConvert");
    worker_->CancelConvert();
    ASSERT_TRUE(WaitForJobEnd());
    EXPECT_EQ(Status(), QStringLiteral("Conversion completed succesfully"));
    Ini->Language = 1;
    SDIAppForm->UpdateView();
    EXPECT_EQ(Status().toStdString(), RussianTexts[Text::kConversionCompletedSuccesfully]);
    // A status of no text stays as it is.
    SDIAppForm->SetStatusText(QStringLiteral("3 / 4"));
    Ini->Language = 0;
    SDIAppForm->UpdateView();
    EXPECT_EQ(Status(), QStringLiteral("3 / 4"));
}

// Beside its status line a conversion's end tells what no file may pass for: a part or a GPX track
// removed as it could not be completed, a part that holds its record only in part, records that
// could not be marked converted, each with its reason; and, in a box of its own kind when nothing
// went wrong, the parts that took other names as theirs were taken in the output folder, in the
// window's language.
TEST_F(WindowJobsTest, TheConversionsEndTellsWhatItsFilesHold) {
    using platform::IoError;
    using platform::IoOp;
    const std::string part = "/out/D090305_T140702_P1.mp4";
    const std::string card = "/card/zopt-h264_v1.dat001";
    const IoError none;
    struct Case {
        const char* what;
        bool ok;
        IoError failure;
        std::string removedPart;
        IoError removal;
        std::string partialPart;
        IoError markFailure;
        const char* status;
        std::string box;
        std::vector<RemovedFile> removedTracks = {};
        std::vector<std::string> renamedParts = {};
        int flags = kMbError;
        int language = 0;
        IoError outputGone = {};
    };
    const std::string track = "/out/D090305_T140702_P1.gpx";
    std::vector<std::string> renamed;
    std::string renamedList;
    for (int i = 0; i < 12; ++i) {
        renamed.push_back("/out/D090305_T1407" + std::to_string(10 + i) + "_P0_1.mp4");
        if (i < 10) renamedList += "\n" + renamed.back();
    }
    const Case cases[] = {
        {"the disk filled in a part", false, IoError{IoOp::kWrite, ENOSPC, part}, part, none, "",
         none, "Conversion error",
         "Conversion error\nCannot write " + part +
             ": no space left on the device\nThis part could not be completed and was removed: " +
             part},
        {"the part could not be removed either", false, IoError{IoOp::kWrite, ENOSPC, part}, part,
         IoError{IoOp::kDelete, EROFS, part}, "", none, "Conversion error",
         "Conversion error\nCannot write " + part +
             ": no space left on the device\nThis part could not be completed, nor removed: " +
             part + "\nCannot delete " + part + ": the file system is read-only"},
        {"the card went away under a part", false, IoError{IoOp::kRead, EIO, card}, "", none, part,
         none, "Conversion error",
         "Conversion error\nCannot read " + card +
             ": input/output error: the card or the disk may be damaged or taken out\nThe record "
             "is incomplete in this file: " +
             part},
        {"a read-only card", true, none, "", none, "", IoError{IoOp::kOpen, EROFS, card},
         "Conversion completed succesfully",
         "The MP4 files are complete, but the records could not be marked as converted on the "
         "card:\nCannot open " +
             card + ": the file system is read-only"},
        {"a GPX track could not be written",
         true,
         IoError{IoOp::kWrite, ENOSPC, track},
         "",
         none,
         "",
         none,
         "Conversion completed succesfully",
         "Write error\nCannot write " + track +
             ": no space left on the device\nThis part could not be completed and was removed: " +
             track,
         {RemovedFile{track, none}}},
        {"nor removed",
         true,
         IoError{IoOp::kWrite, ENOSPC, track},
         "",
         none,
         "",
         none,
         "Conversion completed succesfully",
         "Write error\nCannot write " + track +
             ": no space left on the device\nThis part could not be completed, nor removed: " +
             track + "\nCannot delete " + track + ": the file system is read-only",
         {RemovedFile{track, IoError{IoOp::kDelete, EROFS, track}}}},
        {"parts took other names",
         true,
         none,
         "",
         none,
         "",
         none,
         "Conversion completed succesfully",
         "Parts that got other names, as theirs were taken in the output folder: 2\n" + renamed[0] +
             "\n" + renamed[1],
         {},
         {renamed[0], renamed[1]},
         kMbInformation},
        {"more than the box lists, after a failure",
         false,
         IoError{IoOp::kWrite, ENOSPC, part},
         part,
         none,
         "",
         none,
         "Conversion error",
         "Conversion error\nCannot write " + part +
             ": no space left on the device\nThis part could not be completed and was removed: " +
             part + "\nParts that got other names, as theirs were taken in the output folder: 12" +
             renamedList + "\n\u2026",
         {},
         renamed},
        {"in Russian",
         true,
         none,
         "",
         none,
         "",
         none,
         RussianTexts[Text::kConversionCompletedSuccesfully],
         RussianTexts[Text::kPartsThatGotOtherNames] + std::string(" 1\n") + renamed[0],
         {},
         {renamed[0]},
         kMbInformation,
         1},
        // The part was removed from the folder written in, not from the one of its name now.
        {"the output folder is no longer where it was",
         false,
         IoError{IoOp::kWrite, EIO, part},
         part,
         none,
         "",
         none,
         "Conversion error",
         "Conversion error\nCannot write " + part +
             ": input/output error: the card or the disk may be damaged or taken out\nThe output "
             "folder is no longer where it was (taken out, "
             "unmounted or renamed): what this conversion wrote is not in the folder that has its "
             "name now, and nothing was removed there. The folder: /out/\nThis part could not be "
             "completed and was removed: " +
             part,
         {},
         {},
         kMbError,
         0,
         IoError{IoOp::kOpen, platform::kErrorFolderGone, "/out/"}},
    };
    WriteCard(2);
    Start(/*suspended=*/true);
    FillTableAsTheWorker();
    PlayEnd(SecondThreadJob::kScan, true);
    Click("ButtonScan");
    worker_->CancelScan();
    ASSERT_TRUE(WaitForJobEnd());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs_.boxes.clear();
        JobResult result;
        result.job = SecondThreadJob::kConvert;
        result.ok = c.ok;
        result.recordCount = GetRecordCount();
        result.failure = c.failure;
        result.conversion.failure = c.failure;
        result.conversion.removedPart = c.removedPart;
        result.conversion.removal = c.removal;
        result.conversion.partialPart = c.partialPart;
        result.conversion.markFailure = c.markFailure;
        result.conversion.removedTracks = c.removedTracks;
        result.conversion.renamedParts = c.renamedParts;
        result.conversion.outputGone = c.outputGone;
        Ini->Language = c.language;
        SDIAppForm->UpdateView();
        worker_->Publish(result);
        ASSERT_EQ(List()->topLevelItemCount(), 2);
        List()->topLevelItem(0)->setCheckState(kCheckColumn, Qt::Checked);
        Click("ButtonConvert");
        worker_->CancelConvert();  // the suspended worker "ends" the conversion
        ASSERT_TRUE(WaitForJobEnd());
        EXPECT_EQ(Status().toStdString(), c.status);
        ASSERT_EQ(dialogs_.boxes.size(), 1u);
        EXPECT_EQ(dialogs_.boxes[0].text.toStdString(), c.box);
        EXPECT_EQ(dialogs_.boxes[0].flags, c.flags);
    }
    Ini->Language = 0;
}

TEST_F(WindowJobsTest, TheJobTimerWaitsWhileABoxIsOpen) {
    Start(/*suspended=*/true);
    Click("ButtonScan");
    worker_->CancelScan();  // the worker has "ended" the scan
    bool scanningInsideBox = false;
    dialogs_.insideBox = [&] {
        SdiAppFormTestAccess::TimerCommonTimer(SDIAppForm);
        QTest::qWait(100);
        scanningInsideBox = SdiAppFormTestAccess::Scanning(SDIAppForm);
    };
    SDIAppForm->MsgBox(QStringLiteral("question"), kMbQuestion);
    dialogs_.insideBox = nullptr;
    EXPECT_TRUE(scanningInsideBox);
    EXPECT_TRUE(WaitForJobEnd());
    EXPECT_EQ(Status(), QStringLiteral("Records found: 0"));
}

}  // namespace
}  // namespace zopt::test

namespace zopt::test {
namespace {

TEST_F(WindowJobsTest, TheFilterDialogRefillsTheListHoweverItCloses) {
    WriteCard(2);
    Start(/*suspended=*/true);
    FillTableAsTheWorker();
    Button("ButtonFiltering")->setEnabled(true);
    for (bool accept : {false, true}) {
        SDIAppForm->UpdateView();
        Ini->Language = Ini->Language == 0 ? 1 : 0;  // a switch refills the list
        SDIAppForm->UpdateView();
        ASSERT_EQ(List()->topLevelItemCount(), 2);
        List()->topLevelItem(1)->setCheckState(kCheckColumn, Qt::Checked);
        bool modalInside = false;
        QTimer::singleShot(0, [&] {
            modalInside = SdiAppFormTestAccess::InModal(SDIAppForm);
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            accept ? dialog->accept() : dialog->reject();
        });
        Click("ButtonFiltering");
        EXPECT_TRUE(modalInside);
        EXPECT_FALSE(RowTicked(List()->topLevelItem(1))) << "closed by " << accept;
    }
}

// While a job runs the record table is the worker's: a heading click sorts the rows the list
// shows by what they show, whatever the worker has made of the table meanwhile.
TEST_F(WindowJobsTest, AHeadingClickDuringAJobSortsWhatTheListShows) {
    WriteCard(3);
    Start(/*suspended=*/true);
    FillTableAsTheWorker();
    Ini->Language = 1;  // a switch refills the list
    SDIAppForm->UpdateView();
    Ini->Language = 0;
    SDIAppForm->UpdateView();
    const std::vector<std::string> ascending = Times();
    ASSERT_EQ(ascending.size(), 3u);
    const std::vector<std::string> descending(ascending.rbegin(), ascending.rend());

    Click("ButtonScan");
    worker_->FBusy.store(SecondThreadJob::kScan);
    ResetRecordTable();  // the scan starts the table afresh
    ClickHeading(2);
    EXPECT_EQ(Times(), ascending);
    ClickHeading(2);
    EXPECT_EQ(Times(), descending);
    worker_->FBusy.store(SecondThreadJob::kNone, std::memory_order_release);
    worker_->CancelScan();
    ASSERT_TRUE(WaitForJobEnd());
}

// Under ThreadSanitizer: heading clicks while the worker scans and converts the real card.
TEST_F(WindowJobsTest, HeadingClicksWhileTheWorkerScansAndConverts) {
    WriteCard(kSampleRecords);
    Start();
    Scan();
    for (const char* job : {"ButtonScan", "ButtonConvert"}) {
        SCOPED_TRACE(job);
        List()->topLevelItem(0)->setCheckState(kCheckColumn, Qt::Checked);
        Click(job);
        ASSERT_TRUE(JobRunning());
        for (int column = 0; JobRunning(); column = (column + 1) % kRecordColumnCount) {
            ClickHeading(column);
            QTest::qWait(1);
        }
        ASSERT_EQ(List()->topLevelItemCount(), 4);
    }
    // Whatever the clicks left, the next click on Time sorts the refilled list by time.
    ClickHeading(2);
    std::vector<std::string> times = Times();
    if (times.front() > times.back()) std::reverse(times.begin(), times.end());
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
}

// Under a dialog a job ends as it would without one, unless its end has a box to show: that end
// waits until the dialog has closed, so that no second modal box opens over it.
TEST_F(WindowJobsTest, UnderADialogOnlyAnEndWithABoxWaits) {
    WriteCard(2);
    Start(/*suspended=*/true);
    FillTableAsTheWorker();
    for (const bool readError : {false, true}) {
        SCOPED_TRACE(readError ? "read error" : "clean end");
        dialogs_.boxes.clear();
        PlayEnd(SecondThreadJob::kScan, !readError,
                readError ? ScanResult::kReadError : ScanResult::kComplete);
        Click("ButtonScan");
        worker_->CancelScan();  // the suspended worker "ends" the scan
        Button("ButtonFiltering")->setEnabled(true);
        bool endedInside = false;
        size_t boxesInside = 0;
        QTimer::singleShot(0, [&] {
            QTest::qWait(200);
            endedInside = !JobRunning();
            boxesInside = dialogs_.boxes.size();
            QApplication::activeModalWidget()->close();
        });
        Click("ButtonFiltering");
        EXPECT_EQ(endedInside, !readError);
        EXPECT_EQ(boxesInside, 0u);
        ASSERT_TRUE(WaitForJobEnd());
        EXPECT_EQ(Status(), QStringLiteral("Records found: 2"));
        EXPECT_EQ(dialogs_.boxes.size(), readError ? 1u : 0u);
    }
}

// A hint covers the status only while the pointer is on its control; a status set meanwhile (the
// end of the job the click started) is what the bar shows, and stays once the pointer moves on.
TEST_F(WindowJobsTest, HintsCoverTheStatusOnlyWhileThePointerIsOnTheirControl) {
    WriteCard(2);
    Start();
    auto* bar = Find<QStatusBar>("StatusBar");
    auto shown = [&] {
        return (bar->currentMessage().isEmpty() ? Status() : bar->currentMessage()).toStdString();
    };
    auto pointAt = [&](QWidget* control) {
        QTest::mouseMove(control);
        QTest::qWait(20);
    };
    SDIAppForm->activateWindow();
    pointAt(List());
    pointAt(Button("ButtonScan"));
    EXPECT_EQ(shown(), "Scan");
    QTest::mouseClick(Button("ButtonScan"), Qt::LeftButton);
    ASSERT_TRUE(WaitForJobEnd());
    EXPECT_EQ(shown(), "Records found: 2") << "the pointer still on Scan";
    pointAt(List());
    EXPECT_EQ(shown(), "Records found: 2");
    pointAt(Button("ButtonConvert"));
    EXPECT_EQ(shown(), "Conversion");
    pointAt(List());
    EXPECT_EQ(shown(), "Records found: 2");

    // A conversion that ends under a hint whose leave never came (a box opened under the pointer).
    List()->topLevelItem(0)->setCheckState(kCheckColumn, Qt::Checked);
    pointAt(Button("ButtonConvert"));
    QTest::mouseClick(Button("ButtonConvert"), Qt::LeftButton);
    bar->showMessage(QStringLiteral("Select video source"));
    ASSERT_TRUE(WaitForJobEnd());
    EXPECT_EQ(shown(), "Conversion completed succesfully");
}

TEST_F(WindowJobsTest, ALanguageChosenInTheProgramSettingsReachesTheWindow) {
    Start();
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->reject();
        // As the dialog would have stored it; the window applies it once the dialog is gone.
        Ini->Language = 1;
    });
    Click("ButtonSetup");
    EXPECT_EQ(Button("ButtonSetup")->text(), QStringLiteral("Настройки..."));
}

}  // namespace
}  // namespace zopt::test
