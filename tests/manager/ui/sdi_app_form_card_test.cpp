// The main window on fixture cards of real recordings, with the real worker thread: the card's
// arrival and removal, the record list after a scan, conversion and deletion of ticked rows, the
// card commands, and the sort by a clicked heading.
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <thread>

#include "card_window_fixture.h"
#include "layout_codec/string_code.h"
#include "manager/jobs/second_thread.h"
#include "manager/ui/card_volume_seam.h"
#include "manager/ui/form_deleting.h"
#include "manager/ui/form_setup_cam.h"
#include "manager/ui/local_text.h"
#include "manager/ui/record_list.h"
#include "manager_window_fixture.h"
#include "platform/held_folder.h"
#include "platform/io_fault.h"
#include "platform/job_control.h"
#include "recorder_config/cfg_file.h"
#include "recordings/card_format.h"
#include "recordings/card_image.h"
#include "recordings/card_scan.h"
#include "recordings/clean_card.h"
#include "recordings/copies_list.h"
#include "recordings/copies_restore.h"
#include "recordings/delete_records.h"
#include "recordings/deletion_phases.h"
#include "recordings/deletion_test_card.h"
#include "recordings/left_copies.h"
#include "recordings/output_names.h"
#include "recordings/record_table.h"
#include "sdi_app_form_access.h"
#include "support/card_fixture.h"
#include "support/sample_card.h"
#include "texts/builtin_texts.h"
#include "texts/text_names.h"

namespace zopt::test {
namespace {

TEST_F(CardWindowTest, ArrivalOnTheSecondTickThenAutoscanListsTheCard) {
    WriteCard(3);
    EXPECT_FALSE(Button("ButtonScan")->isEnabled());
    Arrive(3);
    EXPECT_EQ(Rows(), (std::vector<int32_t>{0, 1, 2}));
    for (const char* name :
         {"ButtonScan", "ButtonConvert", "ButtonDeleting", "ButtonSetAll", "ButtonClearAll",
          "ButtonFiltering", "ButtonFormat", "ButtonPrepare", "ButtonClean", "ButtonResetSettings",
          "ButtonCfgRead", "ButtonCfgSave"})
        EXPECT_TRUE(Button(name)->isEnabled()) << name;
    EXPECT_EQ(list_->topLevelItem(0)->text(1).toStdString(), "05/03/09");
}

// The card's settings file is read at each arrival; what keeps it from being taken whole is told
// once, with the file and why. A file far too large is refused without reading it.
TEST_F(CardWindowTest, ArrivalTellsWhatIsWrongWithTheCardsSettingsFile) {
    ini_->AutoScan = false;
    const std::string cfg = card_ + "/" + kCfgFileName;
    const auto write = [&](const std::string& text, uint64_t size) {
        return [&, text, size] {
            WriteFile(cfg, text);
            ASSERT_EQ(::truncate(cfg.c_str(), static_cast<off_t>(size)), 0);
        };
    };
    struct Case {
        const char* what;
        std::function<void()> make;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {"none: a fresh card", [] {}, {}},
        {"all lines taken", write("TIME_ZONE = 3\r\n", 15), {}},
        {"a refused line",
         write("TIME_ZONE = 3\r\nFOO = 1\r\n", 24),
         {"File read error\n" + cfg + ": line 2: unknown key: FOO = 1"}},
        {"4 GiB",
         write("TIME_ZONE = 3\r\n", uint64_t{4} << 30),
         {"File read error\nCannot read " + cfg + ": the file is too large"}},
        {"a folder in its place",
         [&] { ASSERT_EQ(::mkdir(cfg.c_str(), 0755), 0); },
         {"File read error\nCannot open " + cfg + ": it is a folder, not a file"}},
    };
    Tick();  // the first tick only counts
    uint64_t device = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(cfg);
        c.make();
        dialogs_.boxes.clear();
        volumes_.device = ++device;  // another card: an arrival
        const auto started = std::chrono::steady_clock::now();
        Tick();
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
        EXPECT_EQ(Status(), "Drive is ready");
        EXPECT_EQ(Boxes(), c.boxes);
        Tick();
        EXPECT_EQ(Boxes().size(), c.boxes.size()) << "told once";
    }
}

TEST_F(CardWindowTest, NoDriveNeverArrives) {
    WriteCard(1);
    ini_->SetInPath("relative/card");  // no drive: CardDrive -1
    for (int i = 0; i < 3; ++i) Tick();
    EXPECT_NE(Status(), "Drive is ready");
    for (const char* name : {"ButtonScan", "ButtonFormat", "ButtonPrepare", "ButtonClean"})
        EXPECT_FALSE(Button(name)->isEnabled()) << name;
}

TEST_F(CardWindowTest, TickedRowsAreConvertedAndNothingElse) {
    WriteCard(4);
    Arrive(4);
    TickRecords({1, 3});
    Click("ButtonConvert");
    ASSERT_TRUE(WaitForStatus("Conversion completed succesfully")) << Status().toStdString();
    for (uint32_t record = 0; record < 4; ++record) {
        const bool ticked = record == 1 || record == 3;
        EXPECT_EQ(Exists(Mp4Of(record)), ticked) << "record " << record;
        EXPECT_EQ(IsRecordConverted(record), ticked) << "record " << record;
    }
    // The refill after the conversion drops the ticks.
    EXPECT_EQ(Rows().size(), 4u);
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
        EXPECT_FALSE(RowTicked(list_->topLevelItem(i)));
}

TEST_F(CardWindowTest, NothingTickedStartsNoJob) {
    WriteCard(2);
    Arrive(2);
    Click("ButtonConvert");
    EXPECT_EQ(Status(), "No record is ticked");
    dialogs_.answers = {kIdYes, kIdYes};
    Click("ButtonDeleting");
    // Like Convert: no question, no deletion window, no rescan.
    EXPECT_TRUE(dialogs_.boxes.empty()) << Boxes().front();
    EXPECT_FALSE(FormDeleting->isVisible());
    EXPECT_EQ(Button("ButtonScan")->text(), "Scan");
    QTest::qWait(300);
    EXPECT_EQ(Status(), "No record is ticked");
    EXPECT_EQ(Button("ButtonConvert")->text(), "Conversion");
    EXPECT_FALSE(Exists(Mp4Of(0)));
    EXPECT_EQ(GetRecordCount(), 2u);
    EXPECT_EQ(Rows().size(), 2u);
}

TEST_F(CardWindowTest, RemovalClearsTheListAndTheTable) {
    WriteCard(3);
    ini_->AutoScan = false;
    Tick();
    Tick();
    EXPECT_EQ(Status(), "Drive is ready");
    Click("ButtonScan");
    ASSERT_TRUE(WaitForStatus("Records found: 3"));

    ASSERT_EQ(std::rename(card_.c_str(), (card_ + ".away").c_str()), 0);
    Tick();
    EXPECT_EQ(Status(), "Drive is not ready");
    EXPECT_EQ(list_->topLevelItemCount(), 0);
    EXPECT_EQ(GetRecordCount(), 0u);
    for (const char* name : {"ButtonScan", "ButtonConvert", "ButtonDeleting", "ButtonSetAll",
                             "ButtonClearAll", "ButtonFiltering", "ButtonFormat", "ButtonPrepare",
                             "ButtonClean", "ButtonResetSettings", "ButtonCfgRead", "ButtonCfgSave",
                             "ButtonFwRefresh", "ButtonFwCopyToCard", "ButtonFwCopyFromCard"})
        EXPECT_FALSE(Button(name)->isEnabled()) << name;

    // Put back without autoscan: the list stays empty until a scan.
    ASSERT_EQ(std::rename((card_ + ".away").c_str(), card_.c_str()), 0);
    Tick();
    EXPECT_EQ(Status(), "Drive is ready");
    EXPECT_EQ(list_->topLevelItemCount(), 0);
    EXPECT_TRUE(Button("ButtonScan")->isEnabled());
    for (const char* name : {"ButtonConvert", "ButtonDeleting", "ButtonSetAll", "ButtonClearAll"})
        EXPECT_FALSE(Button(name)->isEnabled()) << name;
}

TEST_F(CardWindowTest, CardSwappedBetweenTwoTicksIsScannedAgain) {
    WriteCard(4);
    volumes_.device = 1;
    Arrive(4);
    // Another card in the same place: two records of another day.
    std::vector<SampleRecord> other = SampleRecords(2);
    for (SampleRecord& r : other) r.day = 6;
    ASSERT_TRUE(DeleteDataFiles(card_ + "/"));
    WriteCard(other);
    volumes_.device = 2;
    Tick();
    ASSERT_TRUE(WaitForStatus("Records found: 2")) << Status().toStdString();
    EXPECT_EQ(Rows(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(list_->topLevelItem(0)->text(1).toStdString(), "06/03/09");
}

TEST_F(CardWindowTest, ArrivalDuringAConversionEnablesNothingItDisabledAndScansNothing) {
    WriteCard(2);
    volumes_.device = 1;
    Arrive(2);
    TickRecords({0, 1});
    Click("ButtonConvert");
    volumes_.device = 2;  // swapped while the conversion runs: removal, then arrival
    Tick();
    for (const char* name : {"ButtonScan", "ButtonFormat", "ButtonPrepare", "ButtonClean",
                             "ButtonFiltering", "ButtonSetup"})
        EXPECT_FALSE(Button(name)->isEnabled()) << name;
    EXPECT_TRUE(Button("ButtonCfgRead")->isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return Button("ButtonConvert")->text() == "Conversion"; }));
    EXPECT_EQ(Button("ButtonScan")->text(), "Scan");
    // The table was the other card's: the end of the job lists nothing.
    EXPECT_EQ(list_->topLevelItemCount(), 0);
    EXPECT_EQ(GetRecordCount(), 0u);
}

TEST_F(CardWindowTest, DeleteOneOfFourLeavesThreeAfterTheRescan) {
    WriteCard(4);
    Arrive(4);
    const uint32_t deletedId = GetRecordTable()[2].Id;
    TickRecords({2});
    dialogs_.answers = {kIdYes, kIdYes};
    Click("ButtonDeleting");
    ASSERT_TRUE(WaitForStatus("Records found: 3")) << Status().toStdString();
    EXPECT_EQ(Boxes(),
              (std::vector<std::string>{"Selected records will be deleted, continue?",
                                        "This operation cannot be interrupted, continue?"}));
    EXPECT_EQ(Rows().size(), 3u);
    for (uint32_t i = 0; i < GetRecordCount(); ++i) EXPECT_NE(GetRecordTable()[i].Id, deletedId);
    EXPECT_TRUE(worker_->Result().copiesFolder.empty());
}

// Holds the deletion at the start of each phase until the test has seen the window say it.
std::atomic<int> phases_begun{0};
std::atomic<int> phases_released{0};
void HoldEachDeletionPhase(DeletionPhase phase, uint64_t) {
    if (phase == DeletionPhase::kDone) return;
    const int begun = ++phases_begun;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (phases_released.load() < begun && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The deletion window says each step that the deletion on the worker is at, and under it that
// the card must stay in, in the window's language.
TEST_F(CardWindowTest, TheDeletionWindowSaysEachStepAndThatTheCardStaysIn) {
    struct Case {
        const char* name;
        std::set<int32_t> ticked;
        std::vector<TextId> steps;
    };
    const Case cases[] = {
        // Nothing is kept: the card's files go without copies.
        {"all four", {0, 1, 2, 3}, {Text::kRemovingTheFilesFromThe}},
        {"one of four",
         {2},
         {Text::kCopyingTheFilesOfThe, Text::kRemovingTheFilesFromThe,
          Text::kWritingTheKeptRecordsBack, Text::kReadingTheCardBackAgainst,
          Text::kRemovingTheCopies}},
    };
    Tick();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case leaves the card without files.
        WriteCard(4);
        if (&c == &cases[0]) {
            Tick();
        } else {
            Click("ButtonScan");
        }
        ASSERT_TRUE(WaitForStatus("Records found: 4")) << Status().toStdString();
        TickRecords(c.ticked);
        dialogs_.answers = {kIdYes, kIdYes};
        phases_begun = 0;
        phases_released = 0;
        SetDeletionPhaseObserver(HoldEachDeletionPhase);
        Click("ButtonDeleting");
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const QString said = Local(c.steps[i]) + '\n' + Local(Text::kLeaveTheCardInUntil);
            EXPECT_TRUE(QTest::qWaitFor([&] {
                return phases_begun.load() == static_cast<int>(i) + 1 &&
                       FormDeleting->LabelStage->text() == said;
            })) << "step "
                << i << ": " << FormDeleting->LabelStage->text().toStdString();
            EXPECT_TRUE(FormDeleting->LabelStage->isVisible()) << "step " << i;
            phases_released = static_cast<int>(i) + 1;
        }
        phases_released = 100;
        ASSERT_TRUE(WaitForStatus(QString("Records found: %1").arg(4 - c.ticked.size())))
            << Status().toStdString();
        SetDeletionPhaseObserver(nullptr);
        EXPECT_EQ(phases_begun.load(), static_cast<int>(c.steps.size()));
    }
}

TEST_F(CardWindowTest, DeletionAnsweredNoDeletesNothing) {
    WriteCard(2);
    Arrive(2);
    TickRecords({0});
    for (int noAt = 0; noAt < 2; ++noAt) {
        dialogs_.boxes.clear();
        dialogs_.answers = {noAt == 0 ? kIdNo : kIdYes, kIdNo};
        Click("ButtonDeleting");
        EXPECT_EQ(dialogs_.boxes.size(), static_cast<size_t>(noAt + 1));
    }
    EXPECT_EQ(GetRecordCount(), 2u);
    EXPECT_EQ(Status(), "Records found: 2");
}

// Data files in the working folder refuse the deletion with the words a start would use for
// them, and the same offer: here a file that holds no block the card lacks, so its removal.
TEST_F(CardWindowTest, RefusedDeletionSaysWhereTheCopiesAre) {
    WriteCard(3);
    Arrive(3);
    WriteFile(CardFileName(dir_.Path(), 0), "copy of an earlier deletion");
    TickRecords({0});
    dialogs_.answers = {kIdYes, kIdYes, kIdNo};
    Click("ButtonDeleting");
    ASSERT_TRUE(WaitUntil([&] { return dialogs_.boxes.size() >= 3u; }));
    ASSERT_TRUE(WaitForStatus("Records found: 3")) << Status().toStdString();
    ASSERT_EQ(dialogs_.boxes.size(), 3u);
    const ShownBox& box = dialogs_.boxes[2];
    EXPECT_EQ(box.flags, kMbQuestion);
    EXPECT_TRUE(box.text.contains("Nothing was deleted")) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains("the card holds every recording they hold"))
        << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QString::fromStdString(CopiesFolderPath(dir_.Path()))))
        << box.text.toStdString();
    EXPECT_TRUE(Exists(CardFileName(dir_.Path(), 0))) << "No removes nothing";
    EXPECT_EQ(Rows().size(), 3u);
}

// Fails the first operation of the write-back, after the card's files were deleted.
void FailWriteBack(DeletionPhase phase, uint64_t) {
    if (phase == DeletionPhase::kWriteBack) platform::SetIoFault(1, platform::IoFaultMode::kFail);
}

TEST_F(CardWindowTest, FailedDeletionSaysWhereTheCopiesAre) {
    WriteCard(3);
    Arrive(3);
    TickRecords({0});
    SetDeletionPhaseObserver(FailWriteBack);
    dialogs_.answers = {kIdYes, kIdYes};
    Click("ButtonDeleting");
    ASSERT_TRUE(WaitUntil([&] { return dialogs_.boxes.size() >= 3u; }));
    SetDeletionPhaseObserver(nullptr);
    platform::ResetIoFault();
    ASSERT_EQ(dialogs_.boxes.size(), 3u);
    const ShownBox& box = dialogs_.boxes[2];
    EXPECT_EQ(box.flags, kMbError);
    EXPECT_TRUE(box.text.contains("Writing the kept recordings back to the card failed"))
        << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QString::fromStdString(dir_.Path()))) << box.text.toStdString();
    EXPECT_TRUE(Exists(CardFileName(dir_.Path(), 0))) << "the copies are where the box says";
    // The rescan shows what the card holds now.
    EXPECT_TRUE(WaitUntil([&] { return Status().startsWith("Records found: "); }));
}

// A failed deletion names the step, the file and the system's reason; it speaks of copies only
// when there are copies.
std::string g_failFromPath;
void FailFromPath(platform::IoOp op, const std::string& path) {
    if (op == platform::IoOp::kCreate && path == g_failFromPath)
        platform::SetIoFault(1, platform::IoFaultMode::kFailOnward, EROFS);
}

TEST_F(CardWindowTest, AFailedDeletionTellsTheFileAndTheReason) {
    struct Case {
        const char* name;
        bool workingFolderReadOnly;  // else the write-back fails
        const char* step;
        bool copiesKept;
    };
    const Case cases[] = {
        {"write-back fails", false, "Writing the kept recordings back to the card failed", true},
        {"working folder read-only", true, "Copying the card's data files failed", false},
    };
    WriteCard(3);
    const std::string original = ReadFile(CardFileName(card_, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs_.boxes.clear();
        Tick();
        Tick();
        ASSERT_TRUE(WaitForStatus("Records found: 3")) << Status().toStdString();
        TickRecords({0});
        if (c.workingFolderReadOnly) {
            g_failFromPath = CardFileName(dir_.Path(), 0);
            platform::SetIoObserver(&FailFromPath);
        } else {
            SetDeletionPhaseObserver(FailWriteBack);
        }
        dialogs_.answers = {kIdYes, kIdYes};
        Click("ButtonDeleting");
        ASSERT_TRUE(WaitUntil([&] { return dialogs_.boxes.size() >= 3u; }));
        platform::SetIoObserver(nullptr);
        SetDeletionPhaseObserver(nullptr);
        platform::ResetIoFault();
        ASSERT_EQ(dialogs_.boxes.size(), 3u);
        const QString text = dialogs_.boxes[2].text;
        EXPECT_TRUE(text.contains(c.step)) << text.toStdString();
        // The first operation of either step is on the first copy.
        const QString file = QString::fromStdString(CardFileName(dir_.Path(), 0));
        EXPECT_TRUE(text.contains(file)) << text.toStdString();
        EXPECT_EQ(text.contains("Copies of the card's data files are kept in"), c.copiesKept)
            << text.toStdString();
        if (c.workingFolderReadOnly) {
            EXPECT_EQ(ReadFile(CardFileName(card_, 0)), original) << "the card is untouched";
            EXPECT_TRUE(text.contains("the file system is read-only")) << text.toStdString();
        }
        // The rescan has ended, in the window too.
        ASSERT_TRUE(
            WaitUntil([&] { return worker_->IsIdle() && Button("ButtonScan")->text() == "Scan"; }));
        // The card is put back for the next case; the copies go.
        JobControl job;
        EXPECT_EQ(RestoreDeletionCopies(card_, dir_.Path(), job),
                  c.copiesKept ? RestoreResult::kOk : RestoreResult::kNoList);
        // Away and back: the next case starts with an arrival.
        ini_->SetInPath(dir_.Join("nowhere"));
        Tick();
        ini_->SetInPath(card_);
    }
}

// Started from the card's own folder, or from the working folder after a killed deletion (to get
// the recordings out of the copies), the manager finds the card's files where it keeps its
// copies: it says so, offers neither removal nor a restore, and every file stays as it is.
TEST_F(CardWindowTest, InTheWorkingFolderAsTheCardNothingIsOfferedAndNothingChanges) {
    for (bool killedDeletion : {false, true}) {
        SCOPED_TRACE(killedDeletion ? "the copies' folder" : "the card's own folder");
        dialogs_.boxes.clear();
        ini_->SetInPath(dir_.Join("nowhere"));
        Tick();
        Tick();
        test::RemoveDataFiles(dir_.Path());
        ASSERT_TRUE(DeleteDataFiles(card_ + "/"));
        WriteCard(3);
        if (killedDeletion) {
            StopADeletionOfTheSecondRecord();
        } else {
            for (unsigned i = 0; Exists(CardFileName(card_, i)); ++i) {
                std::ofstream(CardFileName(dir_.Path(), i), std::ios::binary)
                    << ReadFile(CardFileName(card_, i));
            }
        }
        std::vector<std::string> before;
        for (unsigned i = 0; Exists(CardFileName(dir_.Path(), i)); ++i)
            before.push_back(ReadFile(CardFileName(dir_.Path(), i)));
        dialogs_.answers = {kIdYes, kIdYes};
        ini_->SetInPath(dir_.Path());
        Tick();
        ASSERT_TRUE(WaitForStatus(QString("Records found: 3"))) << Status().toStdString();
        // Said once a run: the second case, and the card that comes back, hear nothing of it.
        ASSERT_EQ(dialogs_.boxes.size(), killedDeletion ? 0u : 1u) << "told once, asked nothing";
        if (!killedDeletion) {
            EXPECT_EQ(dialogs_.boxes.front().flags, kMbInformation);
            EXPECT_TRUE(dialogs_.boxes.front().text.contains("is the folder of the copies"))
                << dialogs_.boxes.front().text.toStdString();
        }
        dialogs_.boxes.clear();
        ini_->SetInPath(dir_.Join("nowhere"));
        Tick();
        ini_->SetInPath(dir_.Path());
        Tick();
        ASSERT_TRUE(WaitForStatus(QString("Records found: 3"))) << Status().toStdString();
        EXPECT_TRUE(dialogs_.boxes.empty()) << dialogs_.boxes.front().text.toStdString();
        for (unsigned i = 0; i < before.size(); ++i) {
            EXPECT_TRUE(ReadFile(CardFileName(dir_.Path(), i)) == before[i]) << "file " << i;
        }
        EXPECT_EQ(FindLeftCopies(dir_.Path()) == LeftCopies::kRestorable, killedDeletion);
        ASSERT_TRUE(
            WaitUntil([&] { return worker_->IsIdle() && Button("ButtonScan")->text() == "Scan"; }));
    }
}

// Copies that a deletion left behind are told at the next start: the user may put the card back
// as it was, or remove copies that are no longer needed.
TEST_F(CardWindowTest, CopiesLeftByADeletionAreOfferedWhenTheCardArrives) {
    enum class Left { kInterrupted, kListGone, kLeftOver };
    struct Case {
        const char* name;
        Left left;
        int answer;
        const char* question;
        uint32_t wantListed;
        bool copiesStay;
    };
    const Case cases[] = {
        {"interrupted, put back", Left::kInterrupted, kIdYes, "Put the card back as it was", 3,
         false},
        {"interrupted, not now", Left::kInterrupted, kIdNo, "Put the card back as it was", 0, true},
        {"left over, removed", Left::kLeftOver, kIdYes, "Remove the copies?", 3, false},
        {"without their list, the card lacking records, put back", Left::kListGone, kIdYes,
         "Recordings only in the copies: 3", 3, false},
    };
    const std::string copies = CopiesFolderPath(dir_.Path());
    uint64_t card = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case's card is another one: copies are read against a card once a run.
        volumes_.device = ++card;
        dialogs_.boxes.clear();
        ini_->SetInPath(dir_.Join("nowhere"));
        Tick();
        Tick();
        test::RemoveDataFiles(dir_.Path());
        ASSERT_TRUE(DeleteDataFiles(card_ + "/"));
        WriteCard(3);
        if (c.left != Left::kLeftOver) {
            // The deletion stops after the card's files went: the card is empty now.
            StopADeletionOfTheSecondRecord();
            if (c.left == Left::kListGone) {
                // As an earlier release left them: the list gone, a block written back.
                ASSERT_EQ(::unlink(dir_.Join(kDeletionCopiesListName).c_str()), 0);
                std::ofstream(CardFileName(card_, 0), std::ios::binary)
                    << ReadFile(CardFileName(dir_.Path(), 0)).substr(0, kBlockSize);
            }
        } else {
            std::ofstream(CardFileName(dir_.Path(), 0), std::ios::binary)
                << ReadFile(CardFileName(card_, 0));
        }
        dialogs_.answers = {c.answer};
        ini_->SetInPath(card_);
        Tick();
        ASSERT_TRUE(WaitForStatus(QString("Records found: %1").arg(c.wantListed)))
            << Status().toStdString();
        ASSERT_FALSE(dialogs_.boxes.empty());
        const ShownBox& question = dialogs_.boxes.front();
        EXPECT_EQ(question.flags, kMbQuestion);
        EXPECT_TRUE(question.text.contains(c.question)) << question.text.toStdString();
        EXPECT_TRUE(question.text.contains(QString::fromStdString(copies)))
            << question.text.toStdString();
        EXPECT_EQ(FindLeftCopies(dir_.Path()) != LeftCopies::kNone, c.copiesStay);
        if (c.left == Left::kInterrupted && c.answer == kIdYes) {
            ASSERT_EQ(dialogs_.boxes.size(), 2u);
            EXPECT_TRUE(dialogs_.boxes[1].text.contains("put back as it was"))
                << dialogs_.boxes[1].text.toStdString();
        }
        ASSERT_TRUE(
            WaitUntil([&] { return worker_->IsIdle() && Button("ButtonScan")->text() == "Scan"; }));
    }
}

// The restore holds at its first write onto the card until the test lets it go on (or a few
// seconds have passed, when it holds the window's own thread); that write then fails when asked.
std::string g_restoreCard;
Qt::HANDLE g_windowThread = nullptr;
std::atomic<bool> g_restoreHeld{false};
std::atomic<bool> g_restoreOnWindowThread{false};
std::atomic<bool> g_restoreGoOn{false};
std::atomic<bool> g_restoreCardFull{false};
void HoldTheRestoresFirstWrite(platform::IoOp op, const std::string& path) {
    const bool write = op == platform::IoOp::kCreate || op == platform::IoOp::kWrite ||
                       op == platform::IoOp::kCopy;
    if (!write || !path.starts_with(g_restoreCard) || g_restoreHeld.exchange(true)) return;
    g_restoreOnWindowThread = QThread::currentThreadId() == g_windowThread;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!g_restoreGoOn && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (g_restoreCardFull) platform::SetIoFault(1, platform::IoFaultMode::kFail, ENOSPC);
}

// Putting the card back writes all of it and reads it again, minutes for a full card: the worker
// does it while the deletion window shows how far it got, the window goes on answering and
// watching the card, and every command waits for the end, which tells the outcome once, with
// the reason and the copies' folder when it failed.
TEST_F(CardWindowTest, TheRestoreRunsOnTheWorkerWhileTheWindowAnswers) {
    struct Case {
        const char* name;
        bool cardFull;
        int flags;
        const char* outcome;
        LeftCopies left;
    };
    const Case cases[] = {
        {"put back", false, kMbInformation, "put back as it was", LeftCopies::kNone},
        {"card full", true, kMbError, "no space left on the device", LeftCopies::kRestorable},
    };
    const QString copies = QString::fromStdString(CopiesFolderPath(dir_.Path()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs_.boxes.clear();
        ini_->SetInPath(dir_.Join("nowhere"));
        Tick();
        Tick();
        test::RemoveDataFiles(dir_.Path());
        ASSERT_TRUE(DeleteDataFiles(card_ + "/"));
        WriteCard(3);
        StopADeletionOfTheSecondRecord();
        ASSERT_EQ(FindLeftCopies(dir_.Path()), LeftCopies::kRestorable);

        dialogs_.answers = {kIdYes};
        ini_->SetInPath(card_);
        g_restoreCard = card_ + "/";
        g_windowThread = QThread::currentThreadId();
        g_restoreHeld = false;
        g_restoreGoOn = false;
        g_restoreCardFull = c.cardFull;
        platform::SetIoObserver(HoldTheRestoresFirstWrite);
        Tick();  // the arrival asks, and the answer is Yes
        ASSERT_TRUE(WaitUntil([] { return g_restoreHeld.load(); }));
        EXPECT_FALSE(g_restoreOnWindowThread) << "the restore holds the window";
        EXPECT_TRUE(FormDeleting->isVisible());
        EXPECT_EQ(FormDeleting->windowTitle(), "Putting the card back as it was");
        for (const char* name : {"ButtonSetup", "ButtonScan", "ButtonFormat", "ButtonPrepare",
                                 "ButtonClean", "ButtonFiltering", "ButtonCfgSave"})
            EXPECT_FALSE(Button(name)->isEnabled()) << name;
        Tick();  // the card watch goes on
        EXPECT_EQ(Status(), "Drive is ready");
        EXPECT_EQ(dialogs_.boxes.size(), 1u) << "the question alone so far";

        g_restoreGoOn = true;
        ASSERT_TRUE(WaitUntil([&] {
            return dialogs_.boxes.size() == 2 && Status().startsWith("Records found");
        })) << Status().toStdString();
        platform::SetIoObserver(nullptr);
        platform::ResetIoFault();
        EXPECT_FALSE(FormDeleting->isVisible());
        const ShownBox& outcome = dialogs_.boxes[1];
        EXPECT_EQ(outcome.flags, c.flags);
        EXPECT_TRUE(outcome.text.contains(c.outcome)) << outcome.text.toStdString();
        EXPECT_EQ(outcome.text.contains(copies), c.left != LeftCopies::kNone)
            << outcome.text.toStdString();
        EXPECT_EQ(FindLeftCopies(dir_.Path()), c.left);
        ASSERT_TRUE(
            WaitUntil([&] { return worker_->IsIdle() && Button("ButtonScan")->isEnabled(); }));
    }
}

// The reading of copies without a list against the card holds at its first read of a copy until
// the test lets it go on (or a few seconds have passed, when it holds the window's own thread).
std::string g_examinedCopy;
Qt::HANDLE g_examineWindowThread = nullptr;
std::atomic<bool> g_examineHeld{false};
std::atomic<bool> g_examineOnWindowThread{false};
std::atomic<bool> g_examineGoOn{false};
void HoldTheFirstReadOfACopy(platform::IoOp op, const std::string& path) {
    // Only the reading of the copies reads them: no other thread comes here.
    if (op != platform::IoOp::kRead || path != g_examinedCopy || g_examineHeld.load()) return;
    g_examineOnWindowThread = QThread::currentThreadId() == g_examineWindowThread;
    g_examineHeld = true;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!g_examineGoOn && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Copies without their list tell nothing until they and the card are read, minutes for a full
// card: the worker reads them while the deletion window shows how far it got and the window goes
// on watching the card; the question, with the recordings only in the copies, comes at the end.
// A card that went meanwhile is asked nothing; when it comes back, or another card comes in its
// place, that card is read and asked about.
TEST_F(CardWindowTest, CopiesWithoutAListAreReadAgainstTheCardOnTheWorker) {
    enum class Meanwhile { kNothing, kCardLeaves, kCardSwapped };
    struct Case {
        const char* name;
        Meanwhile meanwhile;
        const char* question;
        int listed;
    };
    // The first case is the window's first arrival: nothing has been told of the copies yet. The
    // card that takes the place of the first holds every recording of the copies.
    const Case cases[] = {
        {"the card went meanwhile", Meanwhile::kCardLeaves, "Recordings only in the copies: 3", 0},
        {"another card came meanwhile", Meanwhile::kCardSwapped,
         "the card holds every recording they hold", 3},
        {"asked at the end", Meanwhile::kNothing, "Recordings only in the copies: 3", 0},
    };
    uint64_t card = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case's card is another one: copies are read against a card once a run.
        volumes_.device = ++card;
        dialogs_.boxes.clear();
        ini_->SetInPath(dir_.Join("nowhere"));
        Tick();  // the first tick only counts; then the card of the case before goes
        test::RemoveDataFiles(dir_.Path());
        ASSERT_TRUE(DeleteDataFiles(card_ + "/"));
        WriteCard(3);
        StopADeletionOfTheSecondRecord();
        ASSERT_EQ(::unlink(dir_.Join(kDeletionCopiesListName).c_str()), 0);
        ASSERT_EQ(FindLeftCopies(dir_.Path()), LeftCopies::kUnlisted);

        dialogs_.answers = {kIdNo};
        ini_->SetInPath(card_);
        g_examinedCopy = CardFileName(dir_.Path(), 0);
        g_examineWindowThread = QThread::currentThreadId();
        g_examineHeld = false;
        g_examineGoOn = false;
        platform::SetIoObserver(HoldTheFirstReadOfACopy);
        Tick();  // the arrival
        ASSERT_TRUE(WaitUntil([] { return g_examineHeld.load(); }));
        EXPECT_FALSE(g_examineOnWindowThread) << "the reading holds the window";
        EXPECT_TRUE(dialogs_.boxes.empty()) << "asked before the copies were read";
        EXPECT_TRUE(FormDeleting->isVisible());
        EXPECT_EQ(FormDeleting->windowTitle(), "Checking the copies against the card");
        for (const char* name : {"ButtonSetup", "ButtonScan", "ButtonFormat", "ButtonPrepare",
                                 "ButtonClean", "ButtonFiltering", "ButtonCfgSave"})
            EXPECT_FALSE(Button(name)->isEnabled()) << name;
        if (c.meanwhile == Meanwhile::kCardLeaves) ini_->SetInPath(dir_.Join("nowhere"));
        if (c.meanwhile == Meanwhile::kCardSwapped) {
            ASSERT_TRUE(DeleteDataFiles(card_ + "/"));
            for (unsigned i = 0; Exists(CardFileName(dir_.Path(), i)); ++i) {
                std::ofstream(CardFileName(card_, i), std::ios::binary)
                    << ReadFile(CardFileName(dir_.Path(), i));
            }
            volumes_.device = 77;
        }
        Tick();  // the card watch goes on
        EXPECT_EQ(Status(),
                  c.meanwhile == Meanwhile::kCardLeaves ? "Drive is not ready" : "Drive is ready");

        g_examineGoOn = true;
        ASSERT_TRUE(WaitUntil([&] {
            return worker_->IsIdle() && !FormDeleting->isVisible() &&
                   Button("ButtonSetup")->isEnabled();
        }));
        platform::SetIoObserver(nullptr);
        if (c.meanwhile == Meanwhile::kCardLeaves) {
            QTest::qWait(200);
            EXPECT_TRUE(dialogs_.boxes.empty()) << dialogs_.boxes.front().text.toStdString();
            ini_->SetInPath(card_);
            Tick();
            ASSERT_TRUE(WaitUntil([&] { return !dialogs_.boxes.empty(); }));
        }
        ASSERT_TRUE(WaitForStatus(QString("Records found: %1").arg(c.listed)))
            << Status().toStdString();
        ASSERT_EQ(dialogs_.boxes.size(), 1u);
        const ShownBox& question = dialogs_.boxes.front();
        EXPECT_EQ(question.flags, kMbQuestion);
        EXPECT_TRUE(question.text.contains(c.question)) << question.text.toStdString();
        EXPECT_EQ(FindLeftCopies(dir_.Path()), LeftCopies::kUnlisted) << "the answer was No";
        ASSERT_TRUE(
            WaitUntil([&] { return worker_->IsIdle() && Button("ButtonScan")->isEnabled(); }));
    }
}

// The start-up's question and the deletion's refusal come from one check of the card against
// the copies: copies the card holds are offered for removal at the arrival and, after a No, again
// when a deletion is asked for; a Yes there removes them, and the deletion can go on.
TEST_F(CardWindowTest, CopiesTheCardHoldsAreOfferedAgainByTheDeletion) {
    WriteCard(3);
    for (unsigned i = 0; Exists(CardFileName(card_, i)); ++i)
        WriteFile(CardFileName(dir_.Path(), i), ReadFile(CardFileName(card_, i)));
    dialogs_.answers = {kIdNo};
    Arrive(3);
    ASSERT_EQ(dialogs_.boxes.size(), 1u);
    EXPECT_TRUE(dialogs_.boxes[0].text.contains("the card holds every recording they hold"))
        << Boxes()[0];
    EXPECT_TRUE(dialogs_.boxes[0].text.contains("Remove the copies?")) << Boxes()[0];

    dialogs_.boxes.clear();
    dialogs_.answers = {kIdYes, kIdYes, kIdYes};
    TickRecords({0});
    Click("ButtonDeleting");
    ASSERT_TRUE(WaitUntil([&] { return dialogs_.boxes.size() >= 3u; }));
    const ShownBox& refused = dialogs_.boxes[2];
    EXPECT_EQ(refused.flags, kMbQuestion);
    EXPECT_TRUE(refused.text.contains("Nothing was deleted")) << refused.text.toStdString();
    EXPECT_TRUE(refused.text.contains("the card holds every recording they hold"))
        << refused.text.toStdString();
    EXPECT_TRUE(refused.text.contains("Remove the copies?")) << refused.text.toStdString();
    ASSERT_TRUE(WaitUntil([&] { return dialogs_.boxes.size() >= 4u; }));
    EXPECT_EQ(Boxes()[3], "Deleting records: The copies were removed.");
    EXPECT_FALSE(Exists(CardFileName(dir_.Path(), 0)));
    EXPECT_TRUE(Exists(CardFileName(card_, 0)));
    ASSERT_TRUE(WaitUntil([&] {
        return Rows().size() == 3u && worker_->IsIdle() && Button("ButtonDeleting")->isEnabled();
    }));

    // Nothing stands in the way now.
    dialogs_.boxes.clear();
    dialogs_.answers = {kIdYes, kIdYes};
    TickRecords({0});
    Click("ButtonDeleting");
    ASSERT_TRUE(WaitForStatus("Records found: 2")) << Status().toStdString();
    EXPECT_EQ(dialogs_.boxes.size(), 2u) << Boxes().back();
}

TEST_F(CardWindowTest, CopiesLeftByADeletionAreToldAtStartWithoutTheCard) {
    WriteFile(CardFileName(dir_.Path(), 0), "copy of an interrupted deletion");
    ASSERT_TRUE(
        WriteDeletionCopiesList(dir_.Path(), CopiesList{{31}, CopiesState::kRewriting}, nullptr));
    ini_->SetInPath(dir_.Join("nowhere"));
    Tick();
    EXPECT_TRUE(dialogs_.boxes.empty()) << "the first tick only counts";
    Tick();
    Tick();
    ASSERT_EQ(dialogs_.boxes.size(), 1u) << "told once";
    const ShownBox& box = dialogs_.boxes.front();
    EXPECT_EQ(box.flags, kMbInformation);
    EXPECT_TRUE(box.text.contains(QString::fromStdString(CopiesFolderPath(dir_.Path()))))
        << box.text.toStdString();
    EXPECT_TRUE(box.text.contains("Put the card in")) << box.text.toStdString();
}

// The first blocks of a file: enough to tell that a card was rewritten.
std::string FileStart(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(4 * kBlockSize, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

// A list that is not the whole card, then Select all, Delete, Yes, Yes: nothing is deleted, and
// the box says why.
TSecondThread* g_scanWorker = nullptr;
std::string g_stopScanAt;
bool g_stopByRefusal = false;
int g_stopOpens = 0;
void StopTheScanAt(platform::IoOp op, const std::string& path) {
    if (op != platform::IoOp::kOpen || path != g_stopScanAt) return;
    if (g_stopByRefusal) {
        platform::SetIoFault(1, platform::IoFaultMode::kFail, EACCES);
    } else if (++g_stopOpens == 2) {  // the first opening only sizes the file
        g_scanWorker->CancelScan();
    }
}

TEST_F(CardWindowTest, SelectAllOnAListThatIsNotTheWholeCardDeletesNothing) {
    enum class How { kCancelled, kReadError, kChangedSinceTheScan, kTableFull };
    struct Case {
        const char* name;
        How how;
        uint32_t listed;
        const char* reason;
    };
    const Case cases[] = {
        {"scan cancelled", How::kCancelled, 3, "The list does not show the whole card"},
        {"scan stopped at a file it could not read", How::kReadError, 2,
         "The list does not show the whole card"},
        {"card changed by a second manager", How::kChangedSinceTheScan, 4,
         "The card no longer holds the recordings of the list"},
        {"more records than the list takes", How::kTableFull, kMaxRecords,
         "The list does not show the whole card"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs_.boxes.clear();
        for (unsigned i = 0; i < kMaxDataFiles; ++i) ::unlink(CardFileName(card_, i).c_str());
        CardBuilder card(c.how == How::kTableFull ? 2500 : 2);
        const uint32_t records = c.how == How::kTableFull ? kMaxRecords + 1 : 4;
        for (uint32_t id = 1; id <= records; ++id) {
            RecordSpec r;
            r.id = id;
            r.blocks = 1;
            r.placeholders = c.how != How::kTableFull;
            card.AddRecord(r);
        }
        ASSERT_TRUE(card.Write(card_, /*sparse=*/c.how == How::kTableFull));
        g_scanWorker = worker_.get();
        g_stopScanAt = CardFileName(card_, 1);
        g_stopByRefusal = c.how == How::kReadError;
        g_stopOpens = 0;
        if (c.how == How::kCancelled || c.how == How::kReadError)
            platform::SetIoObserver(&StopTheScanAt);
        Tick();
        Tick();
        ASSERT_TRUE(WaitForStatus(QString("Records found: %1").arg(c.listed)))
            << Status().toStdString();
        platform::SetIoObserver(nullptr);
        platform::ResetIoFault();
        if (c.how == How::kChangedSinceTheScan) {
            CardBuilder more(2);
            for (uint32_t id = 1; id <= records + 1; ++id) {
                RecordSpec r;
                r.id = id;
                r.blocks = 1;
                r.placeholders = true;
                more.AddRecord(r);
            }
            ASSERT_TRUE(more.Write(card_));
        }
        std::vector<uint64_t> sizes;
        for (unsigned i = 0; Exists(CardFileName(card_, i)); ++i) {
            struct stat info {};
            ASSERT_EQ(::stat(CardFileName(card_, i).c_str(), &info), 0);
            sizes.push_back(static_cast<uint64_t>(info.st_size));
        }
        const std::string first = FileStart(CardFileName(card_, 0));

        Click("ButtonSetAll");
        dialogs_.answers = {kIdYes, kIdYes};
        // The two questions, then the deletion's outcome.
        const size_t boxesBefore = dialogs_.boxes.size();
        Click("ButtonDeleting");
        ASSERT_TRUE(WaitUntil(
            [&] { return worker_->IsIdle() && dialogs_.boxes.size() >= boxesBefore + 3; }));
        bool refused = false;
        for (const ShownBox& box : dialogs_.boxes) {
            if (box.text.contains(c.reason) && box.flags == kMbError) refused = true;
        }
        EXPECT_TRUE(refused) << Boxes().back();
        if (c.how == How::kTableFull) {
            EXPECT_TRUE(dialogs_.boxes.front().text.contains("The list is full"))
                << Boxes().front();
        }
        std::vector<uint64_t> after;
        for (unsigned i = 0; Exists(CardFileName(card_, i)); ++i) {
            struct stat info {};
            ASSERT_EQ(::stat(CardFileName(card_, i).c_str(), &info), 0);
            after.push_back(static_cast<uint64_t>(info.st_size));
        }
        EXPECT_EQ(after, sizes);
        EXPECT_TRUE(FileStart(CardFileName(card_, 0)) == first) << "the card changed";
        ASSERT_TRUE(
            WaitUntil([&] { return worker_->IsIdle() && Button("ButtonScan")->text() == "Scan"; }));
        ini_->SetInPath(dir_.Join("nowhere"));
        Tick();
        ini_->SetInPath(card_);
    }
}

// The card's commands and the record buttons follow the card, also when a job that held them
// ends while the card is away; the program settings come back with the end of the job.
TEST_F(CardWindowTest, AJobThatEndsWhileTheCardIsAwayLeavesTheCardControlsOff) {
    WriteCard(2);
    Arrive(2);
    TickRecords({0, 1});
    Click("ButtonConvert");
    ASSERT_EQ(std::rename(card_.c_str(), (card_ + ".away").c_str()), 0);
    Tick();
    ASSERT_EQ(Status(), "Drive is not ready");
    ASSERT_TRUE(WaitUntil([&] { return Button("ButtonConvert")->text() == "Conversion"; }));
    for (const char* name :
         {"ButtonScan", "ButtonConvert", "ButtonDeleting", "ButtonSetAll", "ButtonClearAll",
          "ButtonFiltering", "ButtonFormat", "ButtonPrepare", "ButtonClean", "ButtonResetSettings",
          "ButtonCfgRead", "ButtonCfgSave"})
        EXPECT_FALSE(Button(name)->isEnabled()) << name;
    EXPECT_TRUE(Button("ButtonSetup")->isEnabled());
}

// Hidden is not disabled: the recorder settings' buttons that the layout hides still follow the
// card, and show enabled once the layout shows them.
TEST_F(CardWindowTest, ControlsTheLayoutHidesFollowTheCardAllTheSame) {
    constexpr int kRecorderSetupFlag = 5;
    const bool flagBefore = CfgBitGet(kRecorderSetupFlag);
    auto* group = Find<QWidget>("GroupBoxRecorderSetup");
    CfgBitSet(kRecorderSetupFlag, false);
    SdiAppFormTestAccess::ApplyLayoutFlags(form_);
    WriteCard(1);
    Arrive(1);
    EXPECT_TRUE(group->isHidden());
    for (const char* name : {"ButtonResetSettings", "ButtonCfgRead", "ButtonCfgSave"})
        EXPECT_TRUE(Button(name)->isEnabled()) << name;
    CfgBitSet(kRecorderSetupFlag, true);
    SdiAppFormTestAccess::ApplyLayoutFlags(form_);
    EXPECT_FALSE(group->isHidden());
    for (const char* name : {"ButtonResetSettings", "ButtonCfgRead", "ButtonCfgSave"})
        EXPECT_TRUE(Button(name)->isEnabled()) << name;
    CfgBitSet(kRecorderSetupFlag, flagBefore);
}

TEST_F(CardWindowTest, CleanEmptiesCardListAndTable) {
    WriteCard(2);
    Arrive(2);
    dialogs_.answers = {kIdYes};
    Click("ButtonClean");
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"All records will be deleted from card, continue?",
                                                 "Card was cleaned succesfully"}));
    EXPECT_FALSE(Exists(CardFileName(card_, 0)));
    EXPECT_EQ(list_->topLevelItemCount(), 0);
    EXPECT_EQ(GetRecordCount(), 0u);
    // The window shows the empty card as a scan of it would.
    EXPECT_EQ(Status(), "Records found: 0");
    for (const char* name : {"ButtonConvert", "ButtonDeleting", "ButtonSetAll", "ButtonClearAll"})
        EXPECT_FALSE(Button(name)->isEnabled()) << name;
    EXPECT_TRUE(Button("ButtonScan")->isEnabled());
}

// A job that ends while the card is away enables the card commands again; they must then do
// nothing rather than report a clean, format or preparation of a card that is not there.
TEST_F(CardWindowTest, CardCommandsWithoutTheCardDoNothing) {
    WriteCard(1);
    Arrive(1);
    ASSERT_EQ(std::rename(card_.c_str(), (card_ + ".away").c_str()), 0);
    Tick();
    ASSERT_EQ(Status(), "Drive is not ready");
    dialogs_.answers = {kIdYes, kIdYes, kIdYes};
    for (const char* name : {"ButtonClean", "ButtonFormat", "ButtonPrepare"}) {
        Button(name)->setEnabled(true);
        Click(name);
        EXPECT_TRUE(dialogs_.boxes.empty()) << name << ": " << Boxes().front();
    }
    EXPECT_TRUE(volumes_.formatted.empty());
    EXPECT_TRUE(Exists(CardFileName(card_ + ".away", 0)));
}

TEST_F(CardWindowTest, CleanThatFailsSaysSo) {
    WriteCard(1);
    Arrive(1);
    // A data file that cannot be deleted: a folder of that name, not empty.
    ASSERT_TRUE(DeleteDataFiles(card_ + "/"));
    ASSERT_EQ(::mkdir(CardFileName(card_, 0).c_str(), 0755), 0);
    WriteFile(CardFileName(card_, 0) + "/x", "x");
    dialogs_.answers = {kIdYes};
    Click("ButtonClean");
    ASSERT_EQ(dialogs_.boxes.size(), 2u);
    EXPECT_EQ(dialogs_.boxes[1].flags, kMbError);
    EXPECT_TRUE(dialogs_.boxes[1].text.startsWith("Write error")) << Boxes()[1];
}

// While another deletion, restore or clean (another manager's too) holds the card, Clean deletes
// nothing and says so in the window's language, not as a system error on the folder.
TEST_F(CardWindowTest, CleanWhileAnotherHoldsTheCardSaysSo) {
    WriteCard(2);
    Arrive(2);
    platform::HeldFolder held;
    ASSERT_EQ(held.Take(card_), platform::HeldFolder::Result::kHeld);
    for (const int language : {0, 1}) {
        SCOPED_TRACE(language);
        ini_->Language = language;
        SDIAppForm->UpdateView();
        dialogs_.boxes.clear();
        dialogs_.answers = {kIdYes};
        Click("ButtonClean");
        ASSERT_EQ(dialogs_.boxes.size(), 2u);
        EXPECT_EQ(dialogs_.boxes[1].flags, kMbError);
        const char* const* texts = language == 0 ? EnglishTexts : RussianTexts;
        EXPECT_EQ(Boxes()[1], texts[Text::kAnotherDeletionRestoreOrClean]);
        EXPECT_TRUE(Exists(CardFileName(card_, 0)));
        EXPECT_EQ(Rows().size(), 2u) << "the list still shows the card";
    }
}

// A card whose lock is set refuses the first deletion: the box says why, and a new scan shows the
// records that are still there instead of an empty list beside a stale count.
TEST_F(CardWindowTest, CleanOnAReadOnlyCardSaysWhyAndShowsWhatTheCardHolds) {
    WriteCard(2);
    Arrive(2);
    dialogs_.answers = {kIdYes};
    platform::SetIoFault(1, platform::IoFaultMode::kFail, EROFS);
    Click("ButtonClean");
    platform::ResetIoFault();
    ASSERT_EQ(dialogs_.boxes.size(), 2u);
    EXPECT_EQ(dialogs_.boxes[1].flags, kMbError);
    EXPECT_EQ(Boxes()[1], "Write error\nCannot delete " + CardFileName(card_, 0) +
                              ": the file system is read-only");
    // The status said 2 before the clean: wait for the list, then check that they agree.
    ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 2u; }));
    EXPECT_EQ(Status(), "Records found: 2");
    for (const char* name : {"ButtonConvert", "ButtonDeleting", "ButtonSetAll", "ButtonClean"})
        EXPECT_TRUE(Button(name)->isEnabled()) << name;
    EXPECT_TRUE(Exists(CardFileName(card_, 0)));
}

// A format begun that failed half-way; the others failed before they touched the card.
platform::FormatOutcome HalfWayFormat(platform::FormatFault fault) {
    platform::FormatOutcome outcome{platform::FormatResult::kFailed, fault};
    outcome.detail = "I/O error";
    outcome.cardMayHaveChanged = true;
    return outcome;
}

TEST_F(CardWindowTest, FormatCommands) {
    WriteCard(1);
    Arrive(1);
    struct Case {
        const char* what;
        bool root;
        int answer;
        platform::FormatOutcome outcome;
        bool fat32After;
        std::vector<std::string> boxes;  // after the question
        bool formats;
        // The card may have changed: its list is dropped and scanned again.
        bool rescanned;
    };
    const Case cases[] = {
        {"not the root of its file system",
         false,
         kIdYes,
         {},
         true,
         {"Incorrect drive\n" + card_ + "/ is not the top folder of its file system"},
         false,
         false},
        {"answered No", true, kIdNo, {}, true, {"Format cancelled"}, false, false},
        {"authorisation dismissed",
         true,
         kIdYes,
         {platform::FormatResult::kCancelled},
         true,
         {"Format cancelled"},
         true,
         false},
        {"no device",
         true,
         kIdYes,
         {platform::FormatResult::kNoDrive, platform::FormatFault::kNoBlockDevice, "/media/c"},
         true,
         {"Incorrect drive\nNo block device holds /media/c"},
         true,
         false},
        {"refused before it began",
         true,
         kIdYes,
         {platform::FormatResult::kFailed, platform::FormatFault::kNotRemovable, "/media/c"},
         true,
         {"Format error\n/media/c is not on removable media"},
         true,
         false},
        {"failed half-way",
         true,
         kIdYes,
         HalfWayFormat(platform::FormatFault::kFormatFailed),
         true,
         {"Format error\nThe format failed: the disk service refused: I/O error"},
         true,
         true},
        {"formatted, not mounted again",
         true,
         kIdYes,
         HalfWayFormat(platform::FormatFault::kMountFailed),
         true,
         {"Format error\nFormatted, but the card cannot be mounted again: the disk service "
          "refused: I/O error"},
         true,
         true},
        {"formatted, not FAT32",
         true,
         kIdYes,
         {platform::FormatResult::kFormatted},
         false,
         {"Incorrect file system"},
         true,
         true},
        {"formatted", true, kIdYes, {platform::FormatResult::kFormatted}, true, {}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Click("ButtonScan");
        ASSERT_TRUE(WaitForStatus("Records found: 1"));
        ASSERT_EQ(list_->topLevelItemCount(), 1);
        ini_->CardIsRoot = c.root;
        volumes_.format = c.outcome;
        volumes_.fat32 = c.fat32After;
        volumes_.formatted.clear();
        dialogs_.boxes.clear();
        dialogs_.answers = {c.answer};
        Click("ButtonFormat");
        std::vector<std::string> boxes = Boxes();
        if (c.root) {
            ASSERT_FALSE(boxes.empty());
            EXPECT_EQ(boxes.front(), "All records will be deleted from card, continue?");
            boxes.erase(boxes.begin());
        }
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(volumes_.formatted.size(), c.formats ? 1u : 0u);
        if (c.rescanned) {
            // The fake card kept its record: the scan lists it again, and the status agrees.
            EXPECT_EQ(list_->topLevelItemCount(), 0) << "the old list is dropped at once";
            ASSERT_TRUE(WaitUntil([&] {
                return worker_->IsIdle() && Button("ButtonScan")->text() == "Scan" &&
                       list_->topLevelItemCount() == 1;
            }));
        }
        // Nothing done, nothing forgotten: the list and its count stay as they were.
        EXPECT_EQ(list_->topLevelItemCount(), 1);
        EXPECT_EQ(Status(), "Records found: 1");
        EXPECT_TRUE(Button("ButtonConvert")->isEnabled());
    }
}

// Why a format failed reads in the window's language; the service's own words stay as they come.
TEST_F(CardWindowTest, FormatFaultsReadInTheWindowsLanguage) {
    using platform::FormatFault;
    using platform::FormatResult;
    WriteCard(1);
    Arrive(1);
    ini_->CardIsRoot = true;
    ini_->Language = 1;
    SDIAppForm->UpdateView();
    const std::string incorrectDrive = RussianTexts[Text::kIncorrectDrive];
    const std::string formatError = RussianTexts[Text::kFormatError];
    const std::string busy = "target is busy";
    struct Case {
        platform::FormatOutcome outcome;
        std::string box;
    };
    // The same fault, with the disk service failing another way.
    const auto failing = [](platform::FormatOutcome outcome, platform::ServiceFailure how) {
        outcome.service = how;
        return outcome;
    };
    using platform::ServiceFailure;
    const Case cases[] = {
        {{FormatResult::kNoDrive, FormatFault::kNoCardFolder},
         incorrectDrive + "\nНет папки карты"},
        {{FormatResult::kNoDrive, FormatFault::kNotTopFolder, "/m/c/x"},
         incorrectDrive + "\n/m/c/x — не корневая папка своей файловой системы"},
        {{FormatResult::kNoDrive, FormatFault::kNoBlockDevice, "/m/c"},
         incorrectDrive + "\nНи одно блочное устройство не содержит /m/c"},
        {{FormatResult::kFailed, FormatFault::kSystemDevice, "/m/c"},
         formatError + "\n/m/c находится на системном устройстве"},
        {{FormatResult::kFailed, FormatFault::kNotRemovable, "/m/c"},
         formatError + "\n/m/c находится не на съёмном носителе"},
        {{FormatResult::kFailed, FormatFault::kNoFileSystem, "/m/c"},
         formatError + "\n/m/c находится на устройстве без файловой системы"},
        // The bus's own words ("Failed to connect to socket ...") are not shown.
        {{FormatResult::kFailed, FormatFault::kNoMessageBus, "", "no socket"},
         formatError + "\nСлужба дисков не запущена: системная шина сообщений недоступна"},
        {failing({FormatResult::kFailed, FormatFault::kDiskService, "", "not provided"},
                 ServiceFailure::kNotRunning),
         formatError + "\nСлужба дисков не запущена"},
        {failing({FormatResult::kFailed, FormatFault::kDiskService, "", "no reply"},
                 ServiceFailure::kNoAnswer),
         formatError + "\nСлужба дисков не ответила вовремя"},
        {{FormatResult::kFailed, FormatFault::kDiskService, "", busy},
         formatError + "\nСлужба дисков отказала: " + busy},
        {{FormatResult::kFailed, FormatFault::kUnexpectedAnswer, "", "s"},
         formatError + "\nСлужба дисков: неожиданный ответ с сигнатурой s"},
        {{FormatResult::kFailed, FormatFault::kUnmountFailed, "", busy},
         formatError + "\nНе удаётся отключить карту: служба дисков отказала: " + busy},
        {failing({FormatResult::kFailed, FormatFault::kUnmountFailed, "", "gone"},
                 ServiceFailure::kNotRunning),
         formatError + "\nНе удаётся отключить карту: служба дисков не запущена"},
        {{FormatResult::kFailed, FormatFault::kFormatFailed, "", busy},
         formatError + "\nФорматирование не удалось: служба дисков отказала: " + busy},
        {failing({FormatResult::kFailed, FormatFault::kFormatFailed, "", "no reply"},
                 ServiceFailure::kNoAnswer),
         formatError + "\nФорматирование не удалось: служба дисков не ответила вовремя"},
        {{FormatResult::kFailed, FormatFault::kMountFailed, "", busy},
         formatError +
             "\nОтформатировано, но карту не удаётся подключить снова: служба дисков "
             "отказала: " +
             busy},
    };
    for (const Case& c : cases) {
        volumes_.format = c.outcome;
        dialogs_.boxes.clear();
        dialogs_.answers = {kIdYes};
        Click("ButtonFormat");
        const std::vector<std::string> boxes = Boxes();
        ASSERT_EQ(boxes.size(), 2u) << c.box;
        EXPECT_EQ(boxes[1], c.box);
    }
}

TEST_F(CardWindowTest, PrepareWritesImageAndConfiguration) {
    WriteCard(1);
    Arrive(1);
    volumes_.fat32 = false;
    Click("ButtonPrepare");
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Incorrect file system"}));
    EXPECT_FALSE(Exists(card_ + "/zopt-h264_v1.bin"));

    volumes_.fat32 = true;
    dialogs_.boxes.clear();
    Click("ButtonPrepare");
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Memory card ready"}));
    EXPECT_TRUE(Exists(card_ + "/zopt-h264_v1.bin"));
}

// Prepare and Format hold back while another deletion, restore or clean (another manager's too)
// holds the card, and a failed write tells its reason.
TEST_F(CardWindowTest, PrepareAndFormatWaitForAnotherHoldAndTellWhy) {
    WriteCard(1);
    Arrive(1);
    ini_->CardIsRoot = true;
    {
        platform::HeldFolder held;
        ASSERT_EQ(held.Take(card_), platform::HeldFolder::Result::kHeld);
        for (const char* command : {"ButtonPrepare", "ButtonFormat"}) {
            SCOPED_TRACE(command);
            dialogs_.boxes.clear();
            dialogs_.answers = {kIdYes};
            Click(command);
            ASSERT_FALSE(dialogs_.boxes.empty());
            EXPECT_EQ(Boxes().back(),
                      "Another deletion, restore or clean is using the card or the folder of the "
                      "copies. Nothing was changed.");
            EXPECT_EQ(dialogs_.boxes.back().flags, kMbError);
        }
        EXPECT_FALSE(Exists(card_ + "/zopt-h264_v1.bin"));
        EXPECT_TRUE(volumes_.formatted.empty());
    }
    dialogs_.boxes.clear();
    platform::SetIoFault(1, platform::IoFaultMode::kFailOnward, EROFS);
    Click("ButtonPrepare");
    platform::ResetIoFault();
    ASSERT_EQ(dialogs_.boxes.size(), 1u);
    EXPECT_TRUE(Boxes()[0].starts_with("Write error\nCannot create " + card_)) << Boxes()[0];
    EXPECT_TRUE(Boxes()[0].ends_with("the file system is read-only")) << Boxes()[0];
}

TEST_F(CardWindowTest, HeadingClicksSortAndTheSortSurvivesARescan) {
    std::vector<SampleRecord> records = SampleRecords(3);
    records[0].day = 9;
    records[1].day = 1;
    records[2].day = 5;
    WriteCard(records);
    Arrive(3);
    ClickHeading(1);  // Date, ascending
    EXPECT_EQ(Rows(), (std::vector<int32_t>{1, 2, 0}));
    ClickHeading(1);  // descending
    EXPECT_EQ(Rows(), (std::vector<int32_t>{0, 2, 1}));
    Click("ButtonScan");
    ASSERT_TRUE(WaitForStatus("Records found: 3"));
    EXPECT_EQ(Rows(), (std::vector<int32_t>{0, 2, 1}));
    ClickHeading(2);  // Time, ascending: the minutes 7, 8, 9 of the sample records
    EXPECT_EQ(Rows(), (std::vector<int32_t>{0, 1, 2}));
    ClickHeading(0);  // the check-box column: unsorted, the table order after the next fill
    Click("ButtonScan");
    ASSERT_TRUE(WaitForStatus("Records found: 3"));
    EXPECT_EQ(Rows(), (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(CardWindowTest, SelectAllAndDeselectAll) {
    WriteCard(3);
    Arrive(3);
    auto ticked = [&] {
        int n = 0;
        for (int i = 0; i < list_->topLevelItemCount(); ++i) n += RowTicked(list_->topLevelItem(i));
        return n;
    };
    Click("ButtonSetAll");
    EXPECT_EQ(ticked(), 3);
    Click("ButtonClearAll");
    EXPECT_EQ(ticked(), 0);
}

}  // namespace
}  // namespace zopt::test

namespace zopt::test {
namespace {

// While a dialog that edits nothing the card detection changes is open, the window goes on
// watching: the card goes and comes back, the autoscan runs and ends, all under the dialog.
TEST_F(CardWindowTest, TheCardIsWatchedWhileADialogIsOpen) {
    WriteCard(1);
    Arrive(1);
    const std::string away = card_ + ".away";
    std::string seen;
    auto underTheDialog = [&] {
        seen.clear();
        EXPECT_EQ(std::rename(card_.c_str(), away.c_str()), 0);
        Tick();
        seen += Status().toStdString() + "|";
        EXPECT_EQ(std::rename(away.c_str(), card_.c_str()), 0);
        Tick();
        WaitForStatus("Records found: 1");
        seen += Status().toStdString();
    };
    auto closeTheDialog = [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->reject();
    };
    const std::string want = "Drive is not ready|Records found: 1";
    Find<QPushButton>("ButtonSetup")->setEnabled(true);
    for (const char* button : {"ButtonFiltering", "ButtonSetup"}) {
        QTimer::singleShot(0, [&] {
            underTheDialog();
            closeTheDialog();
        });
        Click(button);
        EXPECT_EQ(seen, want) << button;
    }
    dialogs_.insideFileDialog = underTheDialog;
    for (const char* button : {"ButtonCfgRead", "ButtonFileName"}) {
        Click(button);
        EXPECT_EQ(seen, want) << button;
    }
    dialogs_.insideFileDialog = nullptr;
}

// A dialog that edits the recorder's settings keeps the card's settings file from replacing them
// under it: the arrival waits for the dialog.
TEST_F(CardWindowTest, AnArrivalWaitsForTheCameraDialog) {
    WriteCard(1);
    ini_->AutoScan = false;
    Tick();
    std::string seen;
    QTimer::singleShot(0, [&] {
        Tick();
        seen = Status().toStdString();
        QApplication::activeModalWidget()->close();
    });
    FormSetupCam->ShowSettings();
    EXPECT_NE(seen, "Drive is ready");
    Tick();
    EXPECT_EQ(Status(), "Drive is ready");
}

// Between the last test of the card and the answer to a command's question the card may go: the
// command then does nothing and says so.
TEST_F(CardWindowTest, CardCommandsTestTheCardAgainAfterTheirQuestions) {
    struct Case {
        const char* button;
        bool asks;
    };
    const Case cases[] = {{"ButtonClean", true},
                          {"ButtonFormat", true},
                          {"ButtonDeleting", true},
                          {"ButtonPrepare", false}};
    const std::string away = card_ + ".away";
    WriteCard(2);
    Arrive(2);
    ini_->CardIsRoot = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        TickRecords({0});
        dialogs_.boxes.clear();
        dialogs_.answers = {kIdYes, kIdYes};
        auto goAway = [&] {
            if (Exists(card_)) {
                ASSERT_EQ(std::rename(card_.c_str(), away.c_str()), 0);
            }
        };
        if (c.asks) {
            dialogs_.insideBox = goAway;
        } else {
            goAway();
        }
        Click(c.button);
        dialogs_.insideBox = nullptr;
        EXPECT_EQ(Status(), "Drive is not ready");
        EXPECT_FALSE(SdiAppFormTestAccess::Scanning(form_));
        EXPECT_TRUE(volumes_.formatted.empty());
        EXPECT_FALSE(Exists(away + "/" + kCardImageName));
        EXPECT_TRUE(Exists(CardFileName(away, 0)));
        // Only the questions were shown; nothing reported a clean, a deletion or a write.
        for (const ShownBox& box : dialogs_.boxes)
            EXPECT_EQ(box.flags, kMbQuestion) << box.text.toStdString();
        ASSERT_EQ(std::rename(away.c_str(), card_.c_str()), 0);
        Tick();  // back again, and scanned
        ASSERT_TRUE(WaitForStatus("Records found: 2")) << Status().toStdString();
    }
}

// Two cards of one recorder in one reader slot get one device number: a card put in while a
// question was open is told apart by its volume's UUID. It is a new card: listed again, and
// nothing is deleted or cleaned on it.
TEST_F(CardWindowTest, ACardExchangedDuringAQuestionIsListedAgainAndNotTouched) {
    struct Case {
        const char* button;
        size_t exchangedAt;  // the question during which the card is exchanged
    };
    const Case cases[] = {{"ButtonDeleting", 1}, {"ButtonDeleting", 2}, {"ButtonClean", 1}};
    struct Card {
        const char* uuid;
        uint8_t day;
        const char* listedDate;
    };
    const Card cards[] = {{"A1B2-0001", 5, "05/03/09"}, {"C3D4-0002", 6, "06/03/09"}};
    auto put = [&](const Card& card) {
        ASSERT_TRUE(DeleteDataFiles(card_ + "/"));
        std::vector<SampleRecord> records = SampleRecords(3);
        for (SampleRecord& r : records) r.day = card.day;
        WriteCard(records);
        volumes_.uuid = card.uuid;
    };
    volumes_.device = 5;
    put(cards[0]);
    Arrive(3);
    size_t in = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + ", question " + std::to_string(c.exchangedAt));
        const Card& next = cards[1 - in];
        TickRecords({1});
        dialogs_.boxes.clear();
        dialogs_.answers = {kIdYes, kIdYes};
        std::vector<std::string> newCard;
        dialogs_.insideBox = [&] {
            if (dialogs_.boxes.size() != c.exchangedAt) return;
            put(next);
            for (unsigned i = 0; Exists(CardFileName(card_, i)); ++i)
                newCard.push_back(ReadFile(CardFileName(card_, i)));
        };
        Click(c.button);
        dialogs_.insideBox = nullptr;
        ASSERT_FALSE(newCard.empty());
        ASSERT_TRUE(WaitUntil([&] {
            return Status() == "Records found: 3" && list_->topLevelItemCount() == 3 &&
                   list_->topLevelItem(0)->text(1) == next.listedDate;
        })) << Status().toStdString();
        EXPECT_EQ(dialogs_.boxes.size(), c.exchangedAt) << "asked on, or told of a job";
        std::vector<std::string> now;
        for (unsigned i = 0; Exists(CardFileName(card_, i)); ++i)
            now.push_back(ReadFile(CardFileName(card_, i)));
        EXPECT_TRUE(now == newCard) << "the new card was changed";
        EXPECT_FALSE(Exists(CardFileName(dir_.Path(), 0))) << "copies were made";
        in = 1 - in;
    }
}

// A scan the removal cut short does not pass for an empty card.
TEST_F(CardWindowTest, ARemovalDuringAScanLeavesDriveIsNotReady) {
    WriteCard(1);
    Tick();
    Tick();  // arrival: the autoscan asks the worker, which takes it at its next poll
    ASSERT_TRUE(SdiAppFormTestAccess::Scanning(form_));
    ASSERT_EQ(std::rename(card_.c_str(), (card_ + ".away").c_str()), 0);
    Tick();
    EXPECT_EQ(Status(), "Drive is not ready");
    ASSERT_TRUE(WaitUntil([&] { return !SdiAppFormTestAccess::Scanning(form_); }));
    EXPECT_EQ(Status(), "Drive is not ready");
}

// What the arrival has to report (here a card settings file that is a folder) waits for an open
// dialog to close instead of opening a second modal box over it; the arrival itself does not wait.
TEST_F(CardWindowTest, AnArrivalsReportWaitsForTheDialogToClose) {
    WriteCard(1);
    ini_->AutoScan = false;
    ASSERT_EQ(::mkdir((card_ + "/" + kCfgFileName).c_str(), 0755), 0);
    Tick();  // the first tick only counts
    Button("ButtonFiltering")->setEnabled(true);
    std::string statusInside;
    size_t boxesInside = 99;
    QTimer::singleShot(0, [&] {
        Tick();
        statusInside = Status().toStdString();
        boxesInside = dialogs_.boxes.size();
        QApplication::activeModalWidget()->close();
    });
    Click("ButtonFiltering");
    EXPECT_EQ(statusInside, "Drive is ready");
    EXPECT_EQ(boxesInside, 0u);
    Tick();
    ASSERT_EQ(dialogs_.boxes.size(), 1u);
    EXPECT_TRUE(dialogs_.boxes[0].text.startsWith("File read error\n")) << Boxes()[0];
}

}  // namespace
}  // namespace zopt::test
