// What the user reads about a deletion, a restore and copies found at a start: a sentence for
// every outcome, in the language chosen, with the numbers and places that go with it.
#include "manager/ui/deletion_report.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "texts/languages.h"

namespace zopt {
namespace {

// Every text the report can compose, with |folder| and no failure line.
std::vector<std::string> EveryReportText(const std::string& folder) {
    std::vector<std::string> texts;
    for (int r = 1; r <= static_cast<int>(DeleteResult::kCopiesNotRemoved); ++r)
        texts.push_back(DeletionFailureText(static_cast<DeleteResult>(r), folder));
    for (CopiesJob job : {CopiesJob::kPutBack, CopiesJob::kRemove}) {
        for (int r = 0; r <= static_cast<int>(RestoreResult::kWorkingFolderMoved); ++r) {
            const auto result = static_cast<RestoreResult>(r);
            texts.push_back(RestoreOutcomeText(job, result, folder, ""));
            texts.push_back(RestoreOutcomeText(job, result, folder, "", true));
            texts.push_back(RestoreOutcomeText(job, result, folder, "", false, folder + "/c/"));
        }
    }
    for (int k = 1; k <= static_cast<int>(LeftCopies::kUntrusted); ++k) {
        LeftCopiesFound found;
        found.kind = static_cast<LeftCopies>(k);
        // A reason that the system words in its own language; the folder is in it too.
        found.error.op = platform::IoOp::kRead;
        found.error.code = platform::kErrorFileEnded;
        found.error.path = folder;
        texts.push_back(LeftCopiesQuestion(found, folder));
        texts.push_back(LeftCopiesQuestion(found, folder, /*deletionRefused=*/true));
        texts.push_back(LeftCopiesQuestion(found, folder, false, folder + "/c/"));
        texts.push_back(LeftCopiesWithoutCardText(found.kind, folder));
    }
    return texts;
}

TEST(DeletionReportTest, EveryOutcomeIsToldInTheLanguageChosen) {
    test::TempDir empty;
    LangResetForTests();
    LangScan(empty.Path());
    const std::string folder = "/1/2";
    LangSelect(0);
    const std::vector<std::string> english = EveryReportText(folder);
    LangSelect(1);
    const std::vector<std::string> russian = EveryReportText(folder);
    LangResetForTests();
    ASSERT_EQ(english.size(), russian.size());
    const std::regex latinWord("[A-Za-z]{2,}");
    // The title, then what happened: in Russian neither says "deletion" twice in a row, nor does
    // a box name "the card's data files' copies" twice.
    const std::string title = "Удаление записей: ";
    const std::string copiesPhrase = "опии файлов данных карты";
    for (size_t i = 0; i < english.size(); ++i) {
        SCOPED_TRACE(english[i]);
        EXPECT_GT(english[i].size(), 20u);
        EXPECT_FALSE(std::regex_search(russian[i], latinWord)) << "English left in: " << russian[i];
        if (russian[i].starts_with(title)) {
            EXPECT_FALSE(russian[i].substr(title.size()).starts_with("Удален")) << russian[i];
        }
        const size_t first = russian[i].find(copiesPhrase);
        EXPECT_TRUE(first == std::string::npos ||
                    russian[i].find(copiesPhrase, first + 1) == std::string::npos)
            << russian[i];
    }
}

TEST(DeletionReportTest, CopiesNotOnTheCardAreCountedAndTheirFolderNamed) {
    LangResetForTests();
    LeftCopiesFound found;
    found.kind = LeftCopies::kNotOnCard;
    found.missingRecords = 7;
    const std::string question = LeftCopiesQuestion(found, "/where/copies");
    EXPECT_NE(question.find("Recordings only in the copies: 7"), std::string::npos) << question;
    EXPECT_NE(question.find("/where/copies"), std::string::npos) << question;
    EXPECT_TRUE(LeftCopiesOffered(found.kind));
    found.kind = LeftCopies::kInCardFolder;
    EXPECT_FALSE(LeftCopiesOffered(found.kind));
}

// A working folder moved away while a put-back or a removal of copies ran: the reason names the
// working folder, not a card that went, and says what the job did to the card; the copies are told
// in the folder given, where they went.
TEST(DeletionReportTest, AMovedWorkingFolderIsToldWithTheFolderTheCopiesWentTo) {
    LangResetForTests();
    struct Case {
        CopiesJob job;
        const char* reason;
    };
    const Case cases[] = {
        {CopiesJob::kPutBack,
         "The working folder was moved away from its path while the card was rewritten."},
        {CopiesJob::kRemove,
         "The working folder was moved away from its path while the copies were checked against "
         "the card. Nothing was removed"},
    };
    for (const Case& c : cases) {
        const std::string text =
            RestoreOutcomeText(c.job, RestoreResult::kWorkingFolderMoved, "/u/work.moved",
                               "cannot open /u/work: the folder was moved away from its path");
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        EXPECT_NE(text.find(":\n/u/work.moved"), std::string::npos) << text;
        EXPECT_EQ(text.find("went away"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace zopt
