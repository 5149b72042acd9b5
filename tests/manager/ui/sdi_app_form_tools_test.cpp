// The firmware and utilities tabs of the real main window, over the real firmware and file-test
// threads: lists, copies both ways, refresh, removal and reinsertion of the card; the integrity
// test of a converted file, a changed one, a missing one, and a cancelled test.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "manager/jobs/firmware_copy.h"
#include "manager/jobs/thread_file_testing.h"
#include "manager/jobs/thread_firmware.h"
#include "manager/ui/form_file_testing.h"
#include "manager_window_fixture.h"
#include "platform/io_fault.h"
#include "recordings/card_scan.h"
#include "recordings/convert_records.h"
#include "recordings/record_table.h"
#include "sdi_app_form_access.h"
#include "support/sample_card.h"

namespace zopt {
namespace {

using namespace std::chrono_literals;
using Versions = QStringList;

// QTest::qWaitFor returns as soon as its condition holds, so a passing run does not use up these
// five seconds; a wait that fails does.
constexpr int kPatienceMs = 5000;

// Gives the texts in the order shown, so comparing them with a list checks the sorting and the
// absence of further rows too.
QStringList Rows(const QListWidget* list) {
    QStringList rows;
    for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
    return rows;
}

// The example of the firmware tab: 1.15 and 1.20 in the manager's folder, 1.10 on the card.
class FirmwareTabTest : public test::ManagerWindowTest {
  protected:
    // The base SetUp comes first because Ini is used right after it. The two folders are filled
    // and the thread is published in ThreadFirmware before the windows are created, so the windows
    // start with a thread to talk to and with the files in place.
    void SetUp() override {
        ManagerWindowTest::SetUp();
        std::filesystem::create_directory(card_);
        test::WriteFile(dir_.Join("zopt-h264_v115.fw"), "fifteen");
        test::WriteFile(dir_.Join("zopt-h264_v120.fw"), "twenty");
        test::WriteFile(card_ + "/zopt-h264_v110.fw", "ten");
        Ini->SetInPath(card_);
        TThreadFirmware::Options options;
        options.programFolder = dir_.Path();
        // The card's folder is handed over as a function, so each call gives the input path as it
        // stands at that moment rather than the one known here.
        options.cardFolder = [] { return Ini->InPath(); };
        thread_ = std::make_unique<TThreadFirmware>(options);
        // The global is a plain pointer; thread_ owns the object.
        ThreadFirmware = thread_.get();
        form_ = CreateShownForms();
    }
    // The order matters. The base class's part runs while the thread still exists, the global is
    // cleared before the object behind it is destroyed, and the I/O fault is reset last, when this
    // thread can no longer run into it. Without the reset, a fault set by one test could reach the
    // next.
    void TearDown() override {
        ManagerWindowTest::TearDown();
        ThreadFirmware = nullptr;
        thread_.reset();
        platform::ResetIoFault();
    }

    QListWidget* Disk() const { return Find<QListWidget>("ListBoxFirmwareOnDisk"); }
    QListWidget* Card() const { return Find<QListWidget>("ListBoxFirmwareOnCard"); }
    QPushButton* Refresh() const { return Find<QPushButton>("ButtonFwRefresh"); }
    QPushButton* ToCard() const { return Find<QPushButton>("ButtonFwCopyToCard"); }
    QPushButton* FromCard() const { return Find<QPushButton>("ButtonFwCopyFromCard"); }

    // The card timer's ticks take the next lists over; Refresh is enabled only then.
    bool WaitForLists() {
        // The test makes the take-over call itself at each try, and qWaitFor lets the event loop
        // run between tries. False means that no lists were taken over within kPatienceMs.
        return QTest::qWaitFor(
            [this] {
                SdiAppFormTestAccess::TakeFirmwareLists(form_);
                // Refresh has to be disabled when the wait begins. If it were still enabled, the
                // first try could succeed with the old lists on show.
                return Refresh()->isEnabled();
            },
            kPatienceMs);
    }
    // A failed ASSERT leaves this helper, not the test that called it; the failure is recorded and
    // the test goes on.
    void Arrive() {
        SdiAppFormTestAccess::FirmwareCardArrived(form_);
        ASSERT_TRUE(WaitForLists());
    }

    // dir_ belongs to the base class and so exists when this initialiser runs. It only builds the
    // path; SetUp creates the folder.
    std::string card_ = dir_.Join("card");
    std::unique_ptr<TThreadFirmware> thread_;
    TSDIAppForm* form_ = nullptr;
};

TEST_F(FirmwareTabTest, ListsShowVersionsAndEnableTheButtons) {
    EXPECT_FALSE(Refresh()->isEnabled());
    EXPECT_FALSE(ToCard()->isEnabled());
    EXPECT_FALSE(FromCard()->isEnabled());
    Arrive();
    // The names' three digits become a version with a point after the first: zopt-h264_v115.fw is
    // shown as 1.15.
    EXPECT_EQ(Rows(Disk()), (Versions{"1.15", "1.20"}));
    // The first row is chosen without a click, so the copy button has a source from the start. Qt
    // keeps the current row and the selection apart, hence the two checks.
    EXPECT_EQ(Disk()->currentRow(), 0);
    EXPECT_TRUE(Disk()->item(0)->isSelected());
    EXPECT_EQ(Rows(Card()), Versions{"1.10"});
    EXPECT_TRUE(ToCard()->isEnabled());
    EXPECT_TRUE(FromCard()->isEnabled());
}

TEST_F(FirmwareTabTest, CopyToTheCardReplacesItsFirmware) {
    Arrive();
    // Row 0 is current after the arrival, so moving to 1.20 in row 1 tells a copy of the chosen
    // row from a copy of the first one.
    Disk()->setCurrentRow(1);
    QTest::mouseClick(ToCard(), Qt::LeftButton);
    // No wait comes between the click and these checks: the click itself has to disable the three
    // buttons, before the worker's answer. WaitForLists relies on this as well.
    EXPECT_FALSE(Refresh()->isEnabled());
    EXPECT_FALSE(ToCard()->isEnabled());
    EXPECT_FALSE(FromCard()->isEnabled());
    ASSERT_TRUE(WaitForLists());
    EXPECT_EQ(Rows(Card()), Versions{"1.20"});
    EXPECT_EQ(test::ReadFile(card_ + "/zopt-h264_v120.fw"), "twenty");
    // The list alone would not show whether the old file was deleted or just left out, so the
    // folder is looked at too.
    EXPECT_FALSE(std::filesystem::exists(card_ + "/zopt-h264_v110.fw"));
    EXPECT_TRUE(dialogs_.boxes.empty());
}

TEST_F(FirmwareTabTest, CopyFromTheCardTakesTheFirstCardFileWhateverRowIsSelected) {
    test::WriteFile(card_ + "/zopt-h264_v125.fw", "twenty-five");
    // The manager's folder already holds a file of the same name with other content, so the copy
    // has to overwrite it and not merely add one.
    test::WriteFile(dir_.Join("zopt-h264_v110.fw"), "stale");
    Arrive();
    EXPECT_EQ(Rows(Card()), (Versions{"1.10", "1.25"}));
    // Row 1 is 1.25, yet the click below is expected to bring over 1.10 from row 0.
    Card()->setCurrentRow(1);
    QTest::mouseClick(FromCard(), Qt::LeftButton);
    ASSERT_TRUE(WaitForLists());
    EXPECT_EQ(test::ReadFile(dir_.Join("zopt-h264_v110.fw")), "ten");
    EXPECT_FALSE(std::filesystem::exists(dir_.Join("zopt-h264_v125.fw")));
    // Copying from the card adds to the manager's folder: 1.15 and 1.20 stay beside 1.10. Copying
    // to the card, in contrast, leaves the copied version alone there.
    EXPECT_EQ(Rows(Disk()), (Versions{"1.10", "1.15", "1.20"}));
}

TEST_F(FirmwareTabTest, ACardThatFillsUpKeepsItsFirmwareAndTheWindowSaysSo) {
    test::WriteFile(dir_.Join("zopt-h264_v120.fw"), std::string(300000, 'N'));
    Arrive();
    Disk()->setCurrentRow(1);
    // A copy's third file operation (after opening the source and creating the temporary copy)
    // is the copy itself; it finds the card full.
    platform::SetIoFault(3, platform::IoFaultMode::kFail, ENOSPC);
    // The fault was set after the lists had arrived and just before this click, so its count of
    // three begins with the operations of the copy and not with those of the listing.
    QTest::mouseClick(ToCard(), Qt::LeftButton);
    ASSERT_TRUE(WaitForLists());
    EXPECT_EQ(Rows(Card()), Versions{"1.10"});
    // The old firmware must still be there with its content. A copy that deleted it before the new
    // file was complete would leave the card with no firmware at this point.
    EXPECT_EQ(test::ReadFile(card_ + "/zopt-h264_v110.fw"), "ten");
    ASSERT_EQ(dialogs_.boxes.size(), 1u);
    // The start and the reason are compared separately, which leaves the wording between them
    // open.
    EXPECT_TRUE(dialogs_.boxes[0].text.startsWith("Write error\n"))
        << dialogs_.boxes[0].text.toStdString();
    EXPECT_TRUE(dialogs_.boxes[0].text.contains("no space left"));
    EXPECT_EQ(dialogs_.boxes[0].flags, kMbError);
}

TEST_F(FirmwareTabTest, AnEmptyFirmwareFileIsNotCopiedAndTheWindowSaysWhy) {
    // The file keeps its name and loses its content. It is still listed, in row 1, and is refused
    // only when the copy is asked for.
    test::WriteFile(dir_.Join("zopt-h264_v120.fw"), "");
    Arrive();
    Disk()->setCurrentRow(1);
    QTest::mouseClick(ToCard(), Qt::LeftButton);
    ASSERT_TRUE(WaitForLists());
    EXPECT_EQ(Rows(Card()), Versions{"1.10"});
    EXPECT_EQ(test::ReadFile(card_ + "/zopt-h264_v110.fw"), "ten");
    ASSERT_EQ(dialogs_.boxes.size(), 1u);
    EXPECT_EQ(dialogs_.boxes[0].text.toStdString(),
              "Write error\nCannot read " + dir_.Join("zopt-h264_v120.fw") + ": the file is empty");
    EXPECT_EQ(dialogs_.boxes[0].flags, kMbError);
}

TEST_F(FirmwareTabTest, AFailedCopyIsToldInTheWindowsLanguage) {
    test::WriteFile(dir_.Join("zopt-h264_v120.fw"), "");
    Ini->Language = 1;
    // Setting Ini->Language does not redraw anything by itself; UpdateView brings the window over
    // to it. The failure is the one from the test above, so the language is the sole difference.
    form_->UpdateView();
    Arrive();
    Disk()->setCurrentRow(1);
    QTest::mouseClick(ToCard(), Qt::LeftButton);
    ASSERT_TRUE(WaitForLists());
    ASSERT_EQ(dialogs_.boxes.size(), 1u);
    // QString::toStdString gives UTF-8, so the comparison needs this source to be saved and
    // compiled as UTF-8.
    EXPECT_EQ(
        dialogs_.boxes[0].text.toStdString(),
        "Ошибка записи\nНе удаётся прочитать " + dir_.Join("zopt-h264_v120.fw") + ": файл пуст");
}

TEST_F(FirmwareTabTest, RefreshDisablesTheButtonsUntilTheNextLists) {
    Arrive();
    // Written after the first lists were taken, so it can appear only if Refresh reads the folder
    // again. The capitals check that the case of the name does not matter, and 105 must become
    // 1.05, sorted before 1.10.
    test::WriteFile(card_ + "/ZOPT-H264_V105.FW", "five");
    QTest::mouseClick(Refresh(), Qt::LeftButton);
    EXPECT_FALSE(Refresh()->isEnabled());
    EXPECT_FALSE(ToCard()->isEnabled());
    EXPECT_FALSE(FromCard()->isEnabled());
    ASSERT_TRUE(WaitForLists());
    EXPECT_EQ(Rows(Card()), (Versions{"1.05", "1.10"}));
    EXPECT_TRUE(ToCard()->isEnabled());
}

TEST_F(FirmwareTabTest, EmptyListsLeaveTheirCopyButtonDisabled) {
    // The files go before the arrival, so the very first lists are already empty.
    std::filesystem::remove(card_ + "/zopt-h264_v110.fw");
    std::filesystem::remove(dir_.Join("zopt-h264_v115.fw"));
    std::filesystem::remove(dir_.Join("zopt-h264_v120.fw"));
    Arrive();
    EXPECT_EQ(Disk()->count(), 0);
    EXPECT_EQ(Card()->count(), 0);
    EXPECT_FALSE(ToCard()->isEnabled());
    EXPECT_FALSE(FromCard()->isEnabled());
    // Clicks on an empty list do nothing.
    ToCard()->setEnabled(true);
    // A disabled button ignores mouse clicks. Both are enabled by force so that the clicks below
    // reach the code behind them while there is no row to copy.
    FromCard()->setEnabled(true);
    QTest::mouseClick(ToCard(), Qt::LeftButton);
    QTest::mouseClick(FromCard(), Qt::LeftButton);
    // A copy that had been started would have disabled Refresh at once, so its being enabled shows
    // that none was.
    EXPECT_TRUE(Refresh()->isEnabled());
}

TEST_F(FirmwareTabTest, RemovalEmptiesTheListsAndReinsertionListsAgain) {
    Arrive();
    SdiAppFormTestAccess::FirmwareCardRemoved(form_);
    // The manager's own files are still on disk, but without a card their list is emptied as well.
    EXPECT_EQ(Disk()->count(), 0);
    EXPECT_EQ(Card()->count(), 0);
    EXPECT_FALSE(Refresh()->isEnabled());
    EXPECT_FALSE(ToCard()->isEnabled());
    EXPECT_FALSE(FromCard()->isEnabled());
    // The card's content changes while the card is out, so lists remembered from before the
    // removal would lack 1.30 and fail the check.
    test::WriteFile(card_ + "/zopt-h264_v130.fw", "thirty");
    Arrive();
    EXPECT_EQ(Rows(Card()), (Versions{"1.10", "1.30"}));
    EXPECT_EQ(Rows(Disk()), (Versions{"1.15", "1.20"}));
}

// The utilities tab with a file the converter made from a card of real recordings.
class UtilitiesTabTest : public test::ManagerWindowTest {
  protected:
    // Converts one recording once for the whole suite. The tests share the result, so they must
    // leave the file as it is and work on a copy when they need a changed one.
    static void SetUpTestSuite() {
        converted_ = std::make_unique<test::TempDir>();
        const std::string card = converted_->Join("card");
        std::filesystem::create_directory(card);
        std::string error;
        ASSERT_TRUE(test::WriteSampleCard(card, test::SampleRecords(1),
                                          std::string(ZOPT_BINARY_DIR) + "/test-cache", &error))
            << error;
        TIni ini(converted_->Join("settings.ini"));
        ini.SetOutPath(converted_->Path());
        // Ini points to a local object here, since no window and no fixture settings exist yet. It
        // must be cleared before this function ends.
        Ini = &ini;
        JobControl job;
        ScanRecords(card + "/", job);
        ASSERT_EQ(GetRecordCount(), 1u);
        // The order is scan, select, convert: the scan fills the record table, and the selection
        // is made in that table before the conversion runs. The sample has one record, so index 0
        // is the whole card.
        SetRecordSelected(0, true);
        const bool converted = ConvertRecords(card + "/", ConvertOptionsOf(*Ini), job);
        // The result is kept in a variable and checked after the clean-up. A failed ASSERT returns
        // at once and would otherwise leave Ini pointing to the local object and the table filled
        // for the tests that follow.
        Ini = nullptr;
        ResetRecordTable();
        ASSERT_TRUE(converted);
        // The converter chooses the file's name, so the file is found by its extension. The
        // iterator does not go into subfolders, which leaves out the card folder.
        for (const auto& entry : std::filesystem::directory_iterator(converted_->Path()))
            if (entry.path().extension() == ".mp4") converted_file_ = entry.path().string();
        ASSERT_FALSE(converted_file_.empty());
    }
    static void TearDownTestSuite() { converted_.reset(); }

    void SetUp() override {
        ManagerWindowTest::SetUp();
        thread_ = std::make_unique<TThreadFileTesting>();
        ThreadFileTesting = thread_.get();
        // Set before the windows are created; the browse test expects its dialog to open in this
        // folder.
        Ini->SetOutPath(converted_->Path());
        form_ = CreateShownForms();
    }
    void TearDown() override {
        // Frees a worker still held in the poll hook after a failed wait; otherwise ending the
        // thread could wait on a loop that does not finish. The hook itself is removed last, once
        // the worker is gone.
        release_ = true;
        ManagerWindowTest::TearDown();
        ThreadFileTesting = nullptr;
        thread_.reset();
        mp4_test_testing::Reset();
    }

    // Tests |path| through the tab and returns the message box that reported it.
    test::ShownBox TestThroughTheTab(const QString& path) {
        Find<QLineEdit>("EditFileName")->setText(path);
        // Boxes of earlier calls are dropped, so the count of one below holds for this call alone.
        dialogs_.boxes.clear();
        // The click returns when the file test is over and its box has been shown, which is why
        // the box can be read without a wait. Whatever should happen during the test, such as
        // Cancel, has to be scheduled before this call.
        QTest::mouseClick(Find<QPushButton>("ButtonFileTesting"), Qt::LeftButton);
        EXPECT_EQ(dialogs_.boxes.size(), 1u);
        // EXPECT does not stop the function, so the empty case needs a value of its own; back() on
        // an empty list would be undefined.
        return dialogs_.boxes.empty() ? test::ShownBox{} : dialogs_.boxes.back();
    }

    static inline std::unique_ptr<test::TempDir> converted_;
    static inline std::string converted_file_;
    std::unique_ptr<TThreadFileTesting> thread_;
    TSDIAppForm* form_ = nullptr;
    // Written by the test's thread and read by the worker inside the hook, hence atomic.
    std::atomic<bool> release_{false};
};

TEST_F(UtilitiesTabTest, TheFourResultsOfTheTest) {
    test::ShownBox box = TestThroughTheTab(QString::fromStdString(converted_file_));
    EXPECT_EQ(box.text, "File was tested succesfully");
    EXPECT_EQ(box.flags, kMbInformation);
    EXPECT_EQ(box.title, "zOPT-H.264 V1.16");

    box = TestThroughTheTab(QString::fromStdString(dir_.Join("missing.mp4")));
    EXPECT_EQ(box.text.toStdString(), "File read error\nCannot open " + dir_.Join("missing.mp4") +
                                          ": no such file or folder");
    EXPECT_EQ(box.flags, kMbError);
    EXPECT_TRUE(TestThroughTheTab(QString()).text.startsWith("File read error\n"));

    const std::string changed = dir_.Join("changed.mp4");
    // The converted file is shared by the suite, so the damage is done to a copy.
    std::filesystem::copy_file(converted_file_, changed);
    {
        // One byte in the middle of the media data.
        std::fstream f(changed, std::ios::in | std::ios::out | std::ios::binary);
        f.seekg(0, std::ios::end);
        const auto size = static_cast<std::streamoff>(f.tellg());
        f.seekg(size / 2);
        const char old = static_cast<char>(f.get());
        // Reading the byte moved the position on by one, so it is set back. The standard also
        // requires a seek between reading and writing on the same file stream.
        f.seekp(size / 2);
        // Flipping one bit always gives a different byte, for example 0x41 becomes 0x51, and the
        // file's length stays the same. The damage can therefore be noticed by content alone.
        f.put(static_cast<char>(old ^ 0x10));
    }
    box = TestThroughTheTab(QString::fromStdString(changed));
    EXPECT_EQ(box.text, "File was changed or damaged");
    EXPECT_EQ(box.flags, kMbError);

    // The test waits at its first look at the cancel flag until Cancel has been clicked.
    std::atomic<bool> started{false};
    std::atomic<bool> clicked{false};
    // The hook runs on the worker's thread and holds the test there. release_ is the second way
    // out, used by TearDown.
    mp4_test_testing::SetPollHook([&] {
        started = true;
        while (!release_ && !clicked) std::this_thread::sleep_for(1ms);
    });
    // A zero timer fires when events are next processed, which happens while the click in
    // TestThroughTheTab is still waiting for the test to end. Code after that call would come too
    // late to cancel.
    QTimer::singleShot(0, form_, [&] {
        EXPECT_TRUE(QTest::qWaitFor([&] { return started.load(); }, kPatienceMs));
        QTest::mouseClick(FormFileTesting->findChild<QPushButton*>("ButtonCancel"), Qt::LeftButton);
        // Set after the click, so the worker leaves the hook when Cancel has already been handled
        // and cannot finish the file first.
        clicked = true;
    });
    box = TestThroughTheTab(QString::fromStdString(converted_file_));
    EXPECT_EQ(box.text, "Test was cancelled");
    EXPECT_EQ(box.flags, kMbError);
}

// A file that cannot be read is told with its path and what kept it from being read, in the
// window's language, the system's reason too.
TEST_F(UtilitiesTabTest, AReadErrorTellsTheFileAndWhy) {
    // Nothing writes to this pipe. An ordinary blocking open for reading would wait for a writer
    // without end, so the case also requires the program to recognise the pipe without hanging on
    // it.
    const std::string pipe = dir_.Join("pipe.mp4");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    struct Case {
        std::string path;
        std::string english;
        std::string russian;
    };
    const Case cases[] = {
        {dir_.Join("missing.mp4"), "no such file or folder", "нет такого файла или папки"},
        {dir_.Path(), "it is a folder, not a file", "это папка, а не файл"},
        {pipe, "it is a named pipe, not a file", "это именованный канал, а не файл"},
        {"/dev/null", "it is a device, not a file", "это устройство, а не файл"},
    };
    // 0 is English and 1 is Russian here. UpdateView follows each change so that the window takes
    // the language over.
    for (int32_t language : {0, 1}) {
        Ini->Language = language;
        form_->UpdateView();
        for (const Case& c : cases) {
            const test::ShownBox box = TestThroughTheTab(QString::fromStdString(c.path));
            const std::string want =
                language == 0
                    ? "File read error\nCannot open " + c.path + ": " + c.english
                    : "Ошибка чтения файла\nНе удаётся открыть " + c.path + ": " + c.russian;
            EXPECT_EQ(box.text.toStdString(), want);
            EXPECT_EQ(box.flags, kMbError) << c.path;
        }
    }
}

TEST_F(UtilitiesTabTest, BrowseOpensInTheOutputFolderAndKeepsTheTextOnCancel) {
    // One answer for each of the two clicks: the first picks the file, the empty one stands for a
    // cancelled dialog.
    dialogs_.files = {QString::fromStdString(converted_file_), ""};
    QTest::mouseClick(Find<QPushButton>("ButtonFileName"), Qt::LeftButton);
    EXPECT_EQ(Find<QLineEdit>("EditFileName")->text().toStdString(), converted_file_);
    ASSERT_EQ(dialogs_.fileDialogs.size(), 1u);
    // SetOutPath got the folder without a slash at its end; the dialog receives it with one.
    EXPECT_EQ(dialogs_.fileDialogs[0].directory.toStdString(), converted_->Path() + "/");
    EXPECT_EQ(dialogs_.fileDialogs[0].name, "OpenDialogFileTesting");
    EXPECT_EQ(dialogs_.fileDialogs[0].filters, QStringList({"MP4 file (*.mp4)", "Any file (*)"}));
    QTest::mouseClick(Find<QPushButton>("ButtonFileName"), Qt::LeftButton);
    EXPECT_EQ(Find<QLineEdit>("EditFileName")->text().toStdString(), converted_file_);
}

}  // namespace
}  // namespace zopt
