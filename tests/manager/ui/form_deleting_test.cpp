// The deletion window on a worker of its own: it asks for the deletion once per showing, follows
// the progress and closes only when the worker has left the job.
#include "manager/ui/form_deleting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <vector>

#include "recordings/deletion_phases.h"
#include "support/temp_dir.h"
#include "texts/languages.h"
#include "texts/text_names.h"

namespace zopt {
namespace {

// Runs a deletion that takes |polls| polls of the window; the request byte clears one poll before
// the worker reports itself idle, as a worker that leaves the job after clearing it.
class FakeWorker : public DeletionWorker {
  public:
    explicit FakeWorker(int polls) : polls_(polls) {}
    void RequestDeletion() override {
        ++requests;
        left_ = polls_;
    }
    uint32_t Progress() const override {
        seenProgress.push_back(progress_);
        return progress_;
    }
    bool DeletionPending() const override {
        if (left_ > 0) {
            --left_;
            progress_ = left_ > 0 ? 10000 / static_cast<uint32_t>(left_ + 1) : 0;
            return true;
        }
        return false;
    }

    int requests = 0;
    mutable std::vector<uint32_t> seenProgress;

  private:
    int polls_;
    mutable int left_ = 0;
    mutable uint32_t progress_ = 0;
};

TEST(FormDeletingTest, ShowRequestsFollowsAndClosesWhenTheWorkerIsIdle) {
    LangResetForTests();
    TFormDeleting form;
    EXPECT_EQ(form.objectName(), "FormDeleting");
    EXPECT_EQ(form.size(), QSize(kDeletingWidth, kDeletingHeight));
    EXPECT_FALSE(form.Timer->isActive());
    FakeWorker worker(5);
    form.SetWorker(&worker);

    for (int showing = 1; showing <= 2; ++showing) {
        bool escapeIgnored = false;
        int positionAtShow = -1;
        QTimer::singleShot(0, &form, [&] {
            positionAtShow = form.ProgressBar->value();
            QTest::keyClick(&form, Qt::Key_Escape);
            form.close();
            escapeIgnored = form.isVisible();
        });
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(form.exec(), QDialog::Accepted);
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_TRUE(escapeIgnored) << "Escape or close ended the window: showing " << showing;
        EXPECT_EQ(positionAtShow, 0) << "showing " << showing;
        EXPECT_EQ(worker.requests, showing);
        EXPECT_EQ(form.windowTitle(), "Deleting records");
        EXPECT_EQ(form.ProgressBar->maximum(), 10000);
        EXPECT_FALSE(form.Timer->isActive());
        EXPECT_FALSE(form.isVisible());
        // The bar showed the worker's progress as it went.
        ASSERT_FALSE(worker.seenProgress.empty());
        EXPECT_GT(*std::max_element(worker.seenProgress.begin(), worker.seenProgress.end()), 0u);
        EXPECT_EQ(form.ProgressBar->value(), static_cast<int>(worker.seenProgress.back()));
        worker.seenProgress.clear();
    }
}

TEST(FormDeletingTest, NothingToDeleteClosesAtTheFirstPoll) {
    TFormDeleting form;
    FakeWorker worker(0);
    form.SetWorker(&worker);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(form.exec(), QDialog::Accepted);
    EXPECT_EQ(worker.requests, 1);
    EXPECT_EQ(worker.seenProgress.size(), 1u);
    EXPECT_LT(clock.elapsed(), 1000);
}

// A job of steps, held at the step the test sets, that may be stopped when it says so.
class SteppedWorker : public DeletionWorker {
  public:
    void RequestDeletion() override {}
    uint32_t Progress() const override { return 5000; }
    bool DeletionPending() const override { return pending; }
    uint32_t Stage() const override { return stage; }
    bool Cancellable() const override { return cancellable; }
    void Cancel() override { ++cancels; }

    bool pending = true;
    uint32_t stage = 0;
    bool cancellable = false;
    int cancels = 0;
};

// The window says each step of its job, says on a close that a job which cannot stop goes on, and
// stops with Cancel (or a close) only a job that loses nothing; a text longer than a line wraps.
TEST(FormDeletingTest, SaysEachStepAndWhyItWaits) {
    LangResetForTests();
    struct Case {
        const char* name;
        bool cancellable;
    };
    for (const Case& c : {Case{"cannot stop", false}, Case{"may stop", true}}) {
        SCOPED_TRACE(c.name);
        TFormDeleting form;
        SteppedWorker worker;
        worker.cancellable = c.cancellable;
        DeletionWindowTexts texts;
        texts.caption = Text::kPuttingTheCardBackAsItWas;
        texts.stages = {Text::kCheckingTheCardAgainstTheCopies,
                        Text::kCheckingTheCardAgainstTheCopies, Text::kWritingTheCopiesBackOnto};
        texts.stillRunning = Text::kTheCardIsBeingPutBack;
        form.SetWorker(&worker, texts);
        form.show();
        EXPECT_EQ(form.LabelStage->text(), "Checking the card against the copies");
        EXPECT_EQ(form.ButtonCancel->isVisible(), c.cancellable);
        worker.stage = 2;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return form.LabelStage->text() == "Writing the copies back onto the card"; }));
        form.close();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(worker.cancels, c.cancellable ? 1 : 0);
        EXPECT_EQ(form.Cancelled(), c.cancellable);
        if (!c.cancellable) {
            EXPECT_EQ(form.LabelStage->text(),
                      "The card is being put back as it was: the window closes when that is done.");
            // The Russian words take two lines; nothing covers the bar, and nothing is cut.
            test::TempDir noLanguageFiles;
            LangScan(noLanguageFiles.Path());
            LangSelect(1);
            form.SetWorker(&worker, texts);
            form.hide();
            form.show();
            form.close();
            EXPECT_GT(form.LabelStage->heightForWidth(form.LabelStage->width()),
                      form.LabelStage->fontMetrics().height() + 2);
            LangResetForTests();
        }
        EXPECT_LE(form.LabelStage->geometry().bottom(), form.ProgressBar->geometry().top());
        EXPECT_GE(form.LabelStage->height(),
                  form.LabelStage->heightForWidth(form.LabelStage->width()));
        worker.pending = false;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }));
    }
}

// The deletion of records says the step that the deletion publishes, and under it, as long as it
// runs, that the card stays in; a close does not take that line away.
TEST(FormDeletingTest, TheDeletionSaysItsStepsAndThatTheCardStaysIn) {
    test::TempDir noLanguageFiles;
    LangScan(noLanguageFiles.Path());
    struct Case {
        int language;
        uint32_t stage;
        const char* step;
    };
    const Case cases[] = {
        {0, 0, "Copying the files of the card into the working folder"},
        {0, DeletionStage(DeletionPhase::kCopyOut),
         "Copying the files of the card into the working folder"},
        {0, DeletionStage(DeletionPhase::kCardDelete), "Removing the files from the card"},
        {0, DeletionStage(DeletionPhase::kWriteBack),
         "Writing the kept records back onto the card"},
        {0, DeletionStage(DeletionPhase::kReadBack), "Reading the card back against the copies"},
        {0, DeletionStage(DeletionPhase::kCopiesDelete), "Removing the copies"},
        {1, DeletionStage(DeletionPhase::kCardDelete), "Удаление файлов с карты"},
        {1, DeletionStage(DeletionPhase::kWriteBack),
         "Запись оставляемых записей обратно на карту"},
    };
    const char* const cardStaysIn[] = {"Leave the card in until the window closes.",
                                       "Не извлекайте карту, пока окно не закроется."};
    const char* const cannotStop[] = {
        "This cannot be interrupted: the window closes when it is done.",
        "Это нельзя прервать: окно закроется, когда работа будет окончена."};
    TFormDeleting form;
    SteppedWorker worker;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "language " << c.language << ", stage " << c.stage);
        LangSelect(c.language);
        form.SetWorker(&worker);
        worker.pending = true;
        worker.stage = 0;
        form.show();
        worker.stage = c.stage;
        const QString said = QString::fromUtf8(c.step) + '\n' + cardStaysIn[c.language];
        EXPECT_TRUE(QTest::qWaitFor([&] { return form.LabelStage->text() == said; }))
            << form.LabelStage->text().toStdString();
        EXPECT_TRUE(form.LabelStage->isVisible());
        EXPECT_EQ(form.LabelStage->accessibleName(), said);
        EXPECT_LE(form.LabelStage->geometry().bottom(), form.ProgressBar->geometry().top());
        EXPECT_GE(form.LabelStage->height(),
                  form.LabelStage->heightForWidth(form.LabelStage->width()));
        form.close();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.LabelStage->text(),
                  QString::fromUtf8(cannotStop[c.language]) + '\n' + cardStaysIn[c.language]);
        worker.pending = false;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }));
    }
    LangResetForTests();
}

}  // namespace
}  // namespace zopt
