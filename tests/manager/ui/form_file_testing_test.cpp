// The file-test progress window over the real file-test thread: the results, Cancel during the
// test and before the thread has taken it, and a window that Escape cannot close under a test.
#include "manager/ui/form_file_testing.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include "manager/jobs/thread_file_testing.h"
#include "support/mp4_sample_file.h"
#include "support/temp_dir.h"
#include "texts/languages.h"

namespace zopt {
namespace {

using namespace std::chrono_literals;

// RunTest() blocks in a modal loop until the thread delivers a result, so a test plans its clicks
// beforehand with WhenInside() and can hold the thread in a poll hook until they have happened.
// Hook and clicks meet through the atomic flags. The global ThreadFileTesting is set before the
// window is constructed.
class FormFileTestingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        LangResetForTests();
        ASSERT_TRUE(test::WriteMp4SampleFile(file_, test::SmallMp4Sample(), &layout_));
        StartThread(/*suspended=*/false);
        form_ = std::make_unique<TFormFileTesting>();
    }
    void TearDown() override {
        // Set first so that a hook still waiting in HoldTheTest() returns and the thread can
        // finish. The window goes before the thread, the global is cleared before its target is
        // destroyed, and the hook, which captures this fixture, is reset after that.
        release_ = true;
        form_.reset();
        ThreadFileTesting = nullptr;
        thread_.reset();
        mp4_test_testing::Reset();
    }
    void StartThread(bool suspended) {
        thread_ = std::make_unique<TThreadFileTesting>(suspended);
        ThreadFileTesting = thread_.get();
    }
    // The test stops at its first poll until release_ is set.
    void HoldTheTest() {
        mp4_test_testing::SetPollHook([this] {
            started_ = true;
            while (!release_ && !ThreadCancelled()) std::this_thread::sleep_for(1ms);
        });
    }
    // Reads the flag that the test sets after its click, not the state of the thread itself.
    bool ThreadCancelled() const { return cancelClicked_; }
    QPushButton* CancelButton() const {
        return form_->findChild<QPushButton*>(QStringLiteral("ButtonCancel"));
    }
    // Runs |step| inside the window's modal loop once |ready| holds.
    void WhenInside(const std::function<bool()>& ready, const std::function<void()>& step) {
        auto* poll = new QTimer(form_.get());
        poll->setInterval(2);
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, ready, step] {
            // The timer already runs before RunTest() shows the window; a tick that early must not
            // run the step.
            if (!form_->isVisible() || !ready()) return;
            // Stopped before the step, so that a step which lets events run is not entered a
            // second time.
            poll->stop();
            step();
            poll->deleteLater();
        });
        poll->start();
    }

    test::TempDir dir_;
    std::string file_ = dir_.Join("D090305_T140702_P0.mp4");
    test::Mp4SampleLayout layout_;
    std::unique_ptr<TThreadFileTesting> thread_;
    std::unique_ptr<TFormFileTesting> form_;
    std::atomic<bool> started_{false};
    std::atomic<bool> release_{false};
    std::atomic<bool> cancelClicked_{false};
};

TEST_F(FormFileTestingTest, ResultsOfTheTestComeBackThroughTheWindow) {
    EXPECT_EQ(form_->RunTest(QString::fromStdString(file_)), Mp4TestResult::kIntact);
    EXPECT_FALSE(form_->isVisible());
    EXPECT_EQ(form_->windowTitle(), "Testing video file");
    EXPECT_EQ(CancelButton()->text(), "Cancel");
    EXPECT_EQ(form_->RunTest(QString::fromStdString(dir_.Join("gone.mp4"))),
              Mp4TestResult::kReadError);
    EXPECT_EQ(form_->RunTest(QString()), Mp4TestResult::kReadError);
    {
        // Opening for reading as well as writing keeps the rest of the file. One byte of audio
        // changes and the length does not, so the damage lies in the data alone. The block closes
        // the stream before RunTest() reads the file.
        std::fstream f(file_, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(layout_.audioOffsets[2]));
        f.put('\x01');
    }
    EXPECT_EQ(form_->RunTest(QString::fromStdString(file_)), Mp4TestResult::kDamaged);
    EXPECT_EQ(form_->LastResult(), Mp4TestResult::kDamaged);
}

TEST_F(FormFileTestingTest, CancelDuringTheTestAndEscapeIgnored) {
    HoldTheTest();
    WhenInside([this] { return started_.load(); },
               [this] {
                   // Escape and the window manager's close leave the window up.
                   QTest::keyClick(form_.get(), Qt::Key_Escape);
                   form_->close();
                   EXPECT_TRUE(form_->isVisible());
                   EXPECT_EQ(form_->findChild<QProgressBar*>("ProgressBar")->maximum(),
                             kFileTestProgressRange);
                   QTest::mouseClick(CancelButton(), Qt::LeftButton);
                   // Set after the click: the other way round the hook could let the test run on
                   // and finish as intact before Cancel arrived.
                   cancelClicked_ = true;
               });
    EXPECT_EQ(form_->RunTest(QString::fromStdString(file_)), Mp4TestResult::kCancelled);
    // The next test starts clear.
    mp4_test_testing::Reset();
    EXPECT_EQ(form_->RunTest(QString::fromStdString(file_)), Mp4TestResult::kIntact);
}

TEST_F(FormFileTestingTest, ACancelBeforeTheThreadTakesTheTestIsNotLost) {
    // The window and the running thread from SetUp() are replaced, since this case needs a thread
    // that has not started work.
    form_.reset();
    ThreadFileTesting = nullptr;
    // Held until the Cancel has been clicked: the thread cannot take the test before it.
    StartThread(/*suspended=*/true);
    form_ = std::make_unique<TFormFileTesting>();
    std::atomic<int> polls{0};
    // Counts the polls of the test; zero at the end shows that its work never began, which the
    // result kCancelled alone would not tell.
    mp4_test_testing::SetPollHook([&] { ++polls; });
    WhenInside([] { return true; },
               [this] {
                   QTest::mouseClick(CancelButton(), Qt::LeftButton);
                   thread_->Resume();
               });
    EXPECT_EQ(form_->RunTest(QString::fromStdString(file_)), Mp4TestResult::kCancelled);
    EXPECT_EQ(polls.load(), 0) << "the test ran although it was cancelled";
}

}  // namespace
}  // namespace zopt
