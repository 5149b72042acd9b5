// The dialogue about a deletion's copies at the end of a job on them, against a window that only
// records what it is asked: where it says the copies are, and the notice it leaves standing.
#include "manager/ui/copies_dialogue.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "manager/ui/dialog_seam.h"
#include "support/temp_dir.h"
#include "texts/languages.h"

namespace zopt {
namespace {

class RecordingCopiesWindow : public CopiesDialogueWindow {
  public:
    explicit RecordingCopiesWindow(std::string copiesFolder)
        : copiesFolder_(std::move(copiesFolder)) {}

    int CopiesBox(const QString& text, int) override {
        boxes.push_back(text.toStdString());
        return kIdOk;
    }
    bool CardStillThere() override { return true; }
    bool CardReady() const override { return true; }
    bool CardFreeForJob() const override { return true; }
    bool StartCopiesJob(WindowJob) override { return false; }
    std::string CopiesFolder() const override { return copiesFolder_; }
    std::string CardFolder() const override { return "/media/card/"; }
    std::string CardKey() const override { return "card"; }
    void ShowKeptCopies(const QString& text) override { notice = text.toStdString(); }
    void ScanAsAtArrival() override {}

    std::vector<std::string> boxes;
    std::string notice;

  private:
    std::string copiesFolder_;
};

// The working folder moved away while the job ran: the path the window knows names an empty folder
// that took its name, and the copies are where the job saw them go. The box names that folder, and
// after a put-back, whose copies may hold what the card lacks, the notice stands there too.
TEST(CopiesDialogueTest, CopiesWhoseFolderMovedAreToldWhereItWent) {
    LangResetForTests();
    struct Case {
        WindowJob job;
        const char* notice;
    };
    const Case cases[] = {
        {WindowJob::kPutBack, "Copies of an interrupted deletion are kept in: /u/work.moved"},
        {WindowJob::kRemoveCopies, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job == WindowJob::kPutBack ? "put-back" : "removal");
        test::TempDir emptyInItsPlace;
        RecordingCopiesWindow window(emptyInItsPlace.Path());
        CopiesDialogue dialogue(window);
        JobResult result;
        result.job = SecondThreadJob::kRestore;
        result.restore = RestoreResult::kWorkingFolderMoved;
        result.copiesFolder = "/u/work.moved";
        dialogue.JobEnded(c.job, result, false);
        ASSERT_EQ(window.boxes.size(), 1u);
        EXPECT_NE(window.boxes[0].find(":\n/u/work.moved"), std::string::npos) << window.boxes[0];
        EXPECT_EQ(window.boxes[0].find(emptyInItsPlace.Path()), std::string::npos)
            << window.boxes[0];
        EXPECT_EQ(window.notice, c.notice);
    }
}

}  // namespace
}  // namespace zopt
