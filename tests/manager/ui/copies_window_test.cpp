// The copies of a deletion as the main window deals with them: their reading against the card
// once per card and run, with Cancel; what the deletion window says at each step of a put-back
// and when it is asked to close; the notice of copies kept after a No; and the order of things
// around the questions and the jobs (the card tested again after a question, the outcome shown
// only once the deletion window is closed, the records forgotten only after a put-back).
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "card_window_fixture.h"
#include "manager/ui/form_deleting.h"
#include "platform/folders.h"
#include "platform/io_fault.h"
#include "recordings/card_format.h"
#include "recordings/card_scan.h"
#include "recordings/clean_card.h"
#include "recordings/copies_list.h"
#include "recordings/delete_records.h"
#include "recordings/deletion_phases.h"
#include "recordings/deletion_test_card.h"
#include "recordings/left_copies.h"
#include "recordings/record_table.h"

namespace zopt::test {
namespace {

// A worker job held at its first operation of |op| on a path that begins with |prefix| until the
// test lets it go on (or a few seconds have passed).
struct HeldJob {
    platform::IoOp op = platform::IoOp::kNone;
    std::string prefix;
    std::atomic<bool> held{false};
    std::atomic<bool> goOn{false};
};
HeldJob g_heldJob;

void HoldTheJobThere(platform::IoOp op, const std::string& path) {
    if (op != g_heldJob.op || !path.starts_with(g_heldJob.prefix) || g_heldJob.held.exchange(true))
        return;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!g_heldJob.goOn && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The put-back held at each of its steps in turn: at the first operation that matches a step,
// until the test lets it go on to the next (or a few seconds have passed). The window's own
// thread is never held.
struct PutBackStep {
    platform::IoOp op;
    std::string prefix;
};
std::vector<PutBackStep> g_putBackSteps;
std::thread::id g_putBackWindowThread;
std::atomic<size_t> g_putBackAt{0};
std::atomic<size_t> g_putBackHeld{0};  // the step held, counted from 1
std::atomic<size_t> g_putBackLetGo{0};
void HoldThePutBackAtEachStep(platform::IoOp op, const std::string& path) {
    const size_t at = g_putBackAt.load();
    if (std::this_thread::get_id() == g_putBackWindowThread || at >= g_putBackSteps.size() ||
        op != g_putBackSteps[at].op || !path.starts_with(g_putBackSteps[at].prefix))
        return;
    g_putBackHeld = at + 1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (g_putBackLetGo.load() <= at && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    g_putBackAt = at + 1;
}

// Fails the first read of a copy in the working folder, named as the job names it.
std::string g_copyToFail;
void FailTheFirstReadOfACopy(platform::IoOp op, const std::string& path) {
    if (op != platform::IoOp::kRead || !path.ends_with(g_copyToFail) || g_copyToFail.empty())
        return;
    g_copyToFail.clear();
    platform::SetIoFault(1, platform::IoFaultMode::kFail, EIO);
}

// The manager started from the working folder: its copies go to "the current folder".
class InCurrentFolder {
  public:
    explicit InCurrentFolder(const std::string& folder) : before_(platform::CurrentFolder()) {
        EXPECT_EQ(::chdir(folder.c_str()), 0) << folder;
    }
    ~InCurrentFolder() { EXPECT_EQ(::chdir(before_.c_str()), 0) << before_; }
    InCurrentFolder(const InCurrentFolder&) = delete;
    InCurrentFolder& operator=(const InCurrentFolder&) = delete;

  private:
    std::string before_;
};

class CopiesWindowTest : public CardWindowTest {
  protected:
    void TearDown() override {
        platform::SetIoObserver(nullptr);
        platform::ResetIoFault();
        dialogs_.insideBox = nullptr;
        CardWindowTest::TearDown();
    }

    // Holds the next job at its first |op| on a path under |prefix|.
    void HoldAt(platform::IoOp op, const std::string& prefix) {
        g_heldJob.op = op;
        g_heldJob.prefix = prefix;
        g_heldJob.held = false;
        g_heldJob.goOn = false;
        platform::SetIoObserver(&HoldTheJobThere);
    }
    void LetGo() { g_heldJob.goOn = true; }
    bool Held() {
        return WaitUntil([] { return g_heldJob.held.load(); });
    }

    // The card of three records, and the copies of a deletion of its second record that stopped
    // after the card's files went: the card is empty, and the copies are to be put back.
    void LeaveCopiesToPutBack() {
        WriteCard(3);
        StopADeletionOfTheSecondRecord();
        ASSERT_EQ(FindLeftCopies(dir_.Path()), LeftCopies::kRestorable);
    }
    // Copies of the card that no list names (a user's own): read against the card, which holds
    // every recording of them.
    void LeaveUnlistedCopies() {
        WriteCard(3);
        for (unsigned i = 0; Exists(CardFileName(card_, i)); ++i) {
            std::ofstream(CardFileName(dir_.Path(), i), std::ios::binary)
                << ReadFile(CardFileName(card_, i));
        }
        ASSERT_EQ(FindLeftCopies(dir_.Path()), LeftCopies::kUnlisted);
    }
    // The card goes and comes back, as the same card (same device), or as another.
    void CardAgain(bool sameCard) {
        ini_->SetInPath(dir_.Join("nowhere"));
        Tick();
        if (!sameCard) volumes_.device = volumes_.device.value_or(0) + 1;
        ini_->SetInPath(card_);
        Tick();
    }
    // No job runs, and none follows: the scan that an end or an arrival starts has ended too.
    bool JobsOver() {
        return WaitUntil([&] {
            return worker_->IsIdle() && !FormDeleting->isVisible() &&
                   Button("ButtonScan")->isEnabled() && Button("ButtonScan")->text() == "Scan";
        });
    }
    QString Stage() const { return FormDeleting->LabelStage->text(); }
};

// Copies without a list are read against the card once per card and run: the No to the question
// after the reading stands until the next start, and a Cancel of the reading likewise; another
// card is read anew.
TEST_F(CopiesWindowTest, CopiesWithoutAListAreReadOncePerCardAndRun) {
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "the reading cancelled" : "the question answered No");
        volumes_.device = cancel ? 500 : 400;
        test::RemoveDataFiles(dir_.Path());
        ASSERT_TRUE(DeleteDataFiles(card_ + "/"));
        LeaveUnlistedCopies();
        const std::string copy = ReadFile(CardFileName(dir_.Path(), 0));
        dialogs_.boxes.clear();
        dialogs_.answers = {kIdNo};
        if (cancel) HoldAt(platform::IoOp::kRead, CardFileName(dir_.Path(), 0));
        CardAgain(true);
        if (cancel) {
            ASSERT_TRUE(Held());
            ASSERT_TRUE(FormDeleting->isVisible());
            EXPECT_TRUE(FormDeleting->ButtonCancel->isVisible());
            QTest::mouseClick(FormDeleting->ButtonCancel, Qt::LeftButton);
            LetGo();
        }
        ASSERT_TRUE(JobsOver());
        platform::SetIoObserver(nullptr);
        ASSERT_TRUE(WaitForStatus("Records found: 3")) << Status().toStdString();
        EXPECT_EQ(dialogs_.boxes.size(), cancel ? 0u : 1u) << "a Cancel asks nothing";
        EXPECT_EQ(ReadFile(CardFileName(dir_.Path(), 0)), copy) << "nothing changes";

        // The same card again: neither read nor asked about.
        dialogs_.boxes.clear();
        CardAgain(true);
        ASSERT_TRUE(JobsOver());
        QTest::qWait(100);
        EXPECT_TRUE(dialogs_.boxes.empty());
        EXPECT_FALSE(FormDeleting->isVisible());

        // Another card is read, and asked about.
        dialogs_.answers = {kIdNo};
        CardAgain(false);
        ASSERT_TRUE(WaitUntil([&] { return !dialogs_.boxes.empty(); }));
        EXPECT_TRUE(dialogs_.boxes.front().text.contains("Remove the copies?"))
            << dialogs_.boxes.front().text.toStdString();
        ASSERT_TRUE(JobsOver());
    }
}

// The removal of copies the card holds shows how far it got and what it does, as the put-back.
TEST_F(CopiesWindowTest, TheRemovalOfCopiesShowsItsSteps) {
    volumes_.device = 600;
    LeaveUnlistedCopies();
    dialogs_.answers = {kIdYes};
    HoldAt(platform::IoOp::kDelete, CardFileName(dir_.Path(), 0));
    Tick();
    Tick();
    ASSERT_TRUE(WaitUntil([] { return g_heldJob.held.load(); }));
    EXPECT_TRUE(WaitUntil([&] { return Stage() == "Removing the copies"; }))
        << Stage().toStdString();
    EXPECT_GT(FormDeleting->ProgressBar->value(), 0);
    EXPECT_FALSE(FormDeleting->ButtonCancel->isVisible()) << "a removal runs to its end";
    LetGo();
    ASSERT_TRUE(JobsOver());
    EXPECT_EQ(FindLeftCopies(dir_.Path()), LeftCopies::kNone);
}

// The put-back says what it does at each step, its bar moves from the start, a try to close its
// window says that the card is being put back, and its outcome comes once the window is closed:
// never a box over it.
TEST_F(CopiesWindowTest, ThePutBackSaysWhatItDoesAndEndsAfterItsWindow) {
    volumes_.device = 700;
    LeaveCopiesToPutBack();
    bool boxOverTheWindow = false;
    dialogs_.insideBox = [&] {
        if (FormDeleting->isVisible()) boxOverTheWindow = true;
    };
    dialogs_.answers = {kIdYes};
    HoldAt(platform::IoOp::kCreate, card_ + "/");
    Tick();
    Tick();
    ASSERT_TRUE(Held());
    EXPECT_TRUE(WaitUntil([&] { return Stage() == "Writing the copies back onto the card"; }))
        << Stage().toStdString();
    EXPECT_GT(FormDeleting->ProgressBar->value(), 0) << "the check before it counts";
    FormDeleting->close();
    EXPECT_TRUE(FormDeleting->isVisible());
    EXPECT_EQ(Stage(),
              "The card is being put back as it was: the window closes when that is done.");
    // The window's poll comes late: the worker is done first, and the outcome still waits.
    FormDeleting->Timer->stop();
    LetGo();
    ASSERT_TRUE(WaitUntil([&] { return worker_->IsIdle(); }));
    QTest::qWait(300);
    EXPECT_EQ(dialogs_.boxes.size(), 1u) << "the outcome came with its window open";
    FormDeleting->Timer->start();
    ASSERT_TRUE(WaitUntil([&] { return dialogs_.boxes.size() == 2u; }));
    EXPECT_FALSE(boxOverTheWindow);
    EXPECT_TRUE(dialogs_.boxes[1].text.contains("put back as it was"))
        << dialogs_.boxes[1].text.toStdString();
    ASSERT_TRUE(JobsOver());
}

// Each step of the put-back reads as what it does, the reading back too: a put-back that showed
// the writing while it reads the card back would tell the user the card is still being written.
TEST_F(CopiesWindowTest, ThePutBackShowsEachOfItsSteps) {
    volumes_.device = 750;
    LeaveCopiesToPutBack();
    const std::string copies = CopiesFolderPath(dir_.Path()) + "/";
    g_putBackSteps = {
        {platform::IoOp::kRead, copies + "zopt-h264_v1.dat000"},  // the check reads the copies
        {platform::IoOp::kCreate, card_ + "/"},  // the writing makes the card's files
        {platform::IoOp::kRead, card_ + "/"},    // the reading back reads them
        {platform::IoOp::kDelete, copies},       // and the copies go
    };
    const char* const stages[] = {
        "Checking the card against the copies",
        "Writing the copies back onto the card",
        "Reading the card back against the copies",
        "Removing the copies",
    };
    g_putBackWindowThread = std::this_thread::get_id();
    g_putBackAt = 0;
    g_putBackHeld = 0;
    g_putBackLetGo = 0;
    platform::SetIoObserver(&HoldThePutBackAtEachStep);
    dialogs_.answers = {kIdYes};
    Tick();
    Tick();
    for (size_t step = 0; step < std::size(stages); ++step) {
        ASSERT_TRUE(WaitUntil([&] { return g_putBackHeld.load() == step + 1; }))
            << "never came to " << stages[step];
        // The window's next look at the job, which stands still meanwhile, shows its step: the
        // line it showed before may read the same by chance.
        QSignalSpy polled(FormDeleting->Timer, &QTimer::timeout);
        ASSERT_TRUE(polled.wait(kJobTimeoutMs));
        EXPECT_EQ(Stage().toStdString(), stages[step]);
        g_putBackLetGo = step + 1;
    }
    ASSERT_TRUE(JobsOver());
    platform::SetIoObserver(nullptr);
    EXPECT_EQ(FindLeftCopies(dir_.Path()), LeftCopies::kNone);
}

// The question and a refusal name the card's folder and the copies' folder in full, also when
// the copies are in the folder the manager started from.
TEST_F(CopiesWindowTest, TheQuestionAndARefusalNameBothFoldersInFull) {
    volumes_.device = 760;
    LeaveCopiesToPutBack();
    const InCurrentFolder started(dir_.Path());
    form_->SetWorker(nullptr);
    worker_ = std::make_unique<TSecondThread>(false, std::string());
    form_->SetWorker(worker_.get());
    const std::string copies = CopiesFolderPath(dir_.Path());
    ASSERT_EQ(copies.front(), '/');
    g_copyToFail = "zopt-h264_v1.dat000";
    platform::SetIoObserver(&FailTheFirstReadOfACopy);
    dialogs_.answers = {kIdYes};
    Tick();
    Tick();
    ASSERT_TRUE(WaitUntil([&] { return dialogs_.boxes.size() == 2u; }));
    ASSERT_TRUE(JobsOver());
    platform::SetIoObserver(nullptr);
    const std::string cardLine = "\n\nThe card's folder:\n" + card_ + "\n\n";
    const std::string copiesLine = "Copies of the card's data files are kept in:\n" + copies;
    const std::vector<std::string> boxes = Boxes();
    for (const std::string& box : boxes) {
        EXPECT_NE(box.find(cardLine + copiesLine), std::string::npos) << box;
        EXPECT_EQ(box.find("./"), std::string::npos) << box;
    }
    // The copy that failed is named in full too.
    EXPECT_NE(boxes[1].find("\nCannot read " + copies + "/zopt-h264_v1.dat000: input/output error"),
              std::string::npos)
        << boxes[1];
    EXPECT_EQ(FindLeftCopies(dir_.Path()), LeftCopies::kRestorable);
}

// After a No to the put-back, the status bar says where the copies of the interrupted deletion
// are kept, in the window's language, until they are put back.
TEST_F(CopiesWindowTest, CopiesKeptAfterANoAreNoticedUntilPutBack) {
    volumes_.device = 800;
    LeaveCopiesToPutBack();
    QLabel* notice = Find<QLabel>("LabelCopiesKept");
    EXPECT_TRUE(notice->isHidden());
    dialogs_.answers = {kIdNo};
    Tick();
    Tick();
    ASSERT_TRUE(JobsOver());
    const QString folder = QString::fromStdString(CopiesFolderPath(dir_.Path()));
    EXPECT_FALSE(notice->isHidden());
    EXPECT_EQ(notice->accessibleName(), "Copies of an interrupted deletion are kept in: " + folder);
    ini_->Language = 1;
    SDIAppForm->UpdateView();
    EXPECT_EQ(notice->accessibleName(),
              QString::fromUtf8("Копии прерванного удаления хранятся в папке: ") + folder);
    ini_->Language = 0;
    SDIAppForm->UpdateView();
    // Still there at the next arrival, and asked about again: Yes puts the card back.
    dialogs_.answers = {kIdYes};
    CardAgain(true);
    ASSERT_TRUE(WaitUntil([&] { return dialogs_.boxes.size() >= 3u; }));
    ASSERT_TRUE(JobsOver());
    EXPECT_TRUE(notice->isHidden());
    EXPECT_EQ(FindLeftCopies(dir_.Path()), LeftCopies::kNone);
}

// The answer to a question about copies takes as long as the user likes: a card that went
// meanwhile is not written to, and the copies stay for it.
TEST_F(CopiesWindowTest, TheCardIsTestedAgainAfterTheQuestion) {
    volumes_.device = 900;
    LeaveCopiesToPutBack();
    dialogs_.insideBox = [&] { ini_->SetInPath(dir_.Join("nowhere")); };
    dialogs_.answers = {kIdYes};
    Tick();
    Tick();
    QTest::qWait(200);
    EXPECT_FALSE(FormDeleting->isVisible()) << "a job began for a card that went";
    EXPECT_EQ(dialogs_.boxes.size(), 1u);
    EXPECT_EQ(Status(), "Drive is not ready");
    EXPECT_EQ(FindLeftCopies(dir_.Path()), LeftCopies::kRestorable);
}

// A put-back leaves the card holding other records than were listed: they are forgotten. A removal
// of copies changes nothing on the card: what is listed stays.
TEST_F(CopiesWindowTest, OnlyAPutBackForgetsTheListedRecords) {
    struct Case {
        const char* name;
        bool putBack;
        size_t rowsAfter;
    };
    const Case cases[] = {{"copies removed", false, 3}, {"card put back", true, 0}};
    ini_->AutoScan = false;
    uint64_t card = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        volumes_.device = ++card;
        ini_->SetInPath(dir_.Join("nowhere"));
        Tick();
        Tick();
        test::RemoveDataFiles(dir_.Path());
        ASSERT_TRUE(DeleteDataFiles(card_ + "/"));
        WriteCard(3);
        ini_->SetInPath(card_);
        Tick();
        Click("ButtonScan");
        ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 3u && worker_->IsIdle(); }));
        ASSERT_TRUE(WaitUntil([&] { return Button("ButtonDeleting")->isEnabled(); }));
        if (c.putBack) {
            // Copies of an interrupted deletion of this very card: the card holds all of them.
            for (unsigned i = 0; Exists(CardFileName(card_, i)); ++i) {
                std::ofstream(CardFileName(dir_.Path(), i), std::ios::binary)
                    << ReadFile(CardFileName(card_, i));
            }
            CopiesList list;
            list.state = CopiesState::kRewriting;
            for (unsigned i = 0; Exists(CardFileName(dir_.Path(), i)); ++i)
                list.lengths.push_back(ReadFile(CardFileName(dir_.Path(), i)).size());
            ASSERT_TRUE(WriteDeletionCopiesList(dir_.Path(), list, nullptr));
        } else {
            std::ofstream(CardFileName(dir_.Path(), 0), std::ios::binary)
                << ReadFile(CardFileName(card_, 0));
        }
        dialogs_.boxes.clear();
        // Delete, Yes, Yes: refused for the copies, and their question answered Yes.
        dialogs_.answers = {kIdYes, kIdYes, kIdYes};
        TickRecords({0});
        Click("ButtonDeleting");
        ASSERT_TRUE(WaitUntil([&] { return dialogs_.boxes.size() >= 4u; }));
        ASSERT_TRUE(JobsOver());
        EXPECT_EQ(FindLeftCopies(dir_.Path()), LeftCopies::kNone);
        QTest::qWait(100);
        EXPECT_EQ(Rows().size(), c.rowsAfter);
    }
}

}  // namespace
}  // namespace zopt::test
