// A data file that is another file under its name: a card file hard-linked to its copy (made
// between a killed deletion and the next start), a symbolic link among the card's files or the
// copies, a name taken by a link the moment a copy is made. Writing through such a name would
// empty or overwrite the very file being read, or a file nobody looked at. Each is refused with
// its name before anything changes, and the pair of files a copy goes between is compared once
// both are open.
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "platform/io_fault.h"
#include "recordings/card_format.h"
#include "recordings/convert_records.h"
#include "recordings/copies_list.h"
#include "recordings/copies_restore.h"
#include "recordings/delete_records.h"
#include "recordings/deletion_phases.h"
#include "recordings/deletion_test_card.h"
#include "recordings/left_copies.h"
#include "recordings/record_table.h"
#include "support/card_fixture.h"
#include "support/temp_dir.h"

namespace zopt {
namespace {

using test::DeletionRecord;

const std::vector<DeletionRecord> kLinkedRecords = {{1, 3}, {2, 2, true}, {3, 4}};

// The card and its copies after a deletion that stopped at its write-back; the card's files are
// gone and the copies, listed, hold every record.
void CopiesOfAStoppedDeletion(const std::string& card, const std::string& temp) {
    ASSERT_TRUE(test::DeletionCard(kLinkedRecords, 3).Write(card));
    ResetRecordTable();
    test::ScanAndSelect(card, kLinkedRecords);
    ASSERT_EQ(test::DeleteUpToTheWriteBack(card, temp), DeleteResult::kRebuildFailed);
    ResetRecordTable();
}

std::vector<std::string> FilesOf(const std::string& folder) {
    std::vector<std::string> files;
    for (unsigned j = 0; test::FileThere(DataFileName(folder, j)); ++j)
        files.push_back(test::ReadFile(DataFileName(folder, j)));
    return files;
}

TEST(LinkedFilesTest, ARestoreRefusesALinkOnEitherSide) {
    struct Case {
        const char* name;
        void (*link)(const std::string& card, const std::string& temp);
        const char* wantPathIn;  // "card" or "temp"
        unsigned wantIndex;
    };
    const Case cases[] = {
        {"a card file hard-linked to its copy",
         [](const std::string& card, const std::string& temp) {
             ASSERT_EQ(::link(DataFileName(temp, 0).c_str(), DataFileName(card, 0).c_str()), 0);
         },
         "card", 0},
        {"a card file hard-linked to another copy",
         [](const std::string& card, const std::string& temp) {
             ASSERT_EQ(::link(DataFileName(temp, 0).c_str(), DataFileName(card, 1).c_str()), 0);
         },
         "card", 1},
        {"a card file that is a link to its copy",
         [](const std::string& card, const std::string& temp) {
             ASSERT_EQ(::symlink(DataFileName(temp, 1).c_str(), DataFileName(card, 1).c_str()), 0);
         },
         "card", 1},
        {"a copy that is a link",
         [](const std::string&, const std::string& temp) {
             const std::string moved = temp + "/moved";
             ASSERT_EQ(::rename(DataFileName(temp, 2).c_str(), moved.c_str()), 0);
             ASSERT_EQ(::symlink(moved.c_str(), DataFileName(temp, 2).c_str()), 0);
         },
         "temp", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir cardDir;
        test::TempDir tempDir;
        CopiesOfAStoppedDeletion(cardDir.Path(), tempDir.Path());
        c.link(cardDir.Path(), tempDir.Path());
        const std::set<std::string> copies = test::BlocksIn(tempDir.Path());
        const std::set<std::string> card = test::BlocksIn(cardDir.Path());
        const std::string list = test::ReadFile(tempDir.Join(kDeletionCopiesListName));

        JobControl job;
        CopiesJobOutcome told;
        EXPECT_EQ(RestoreDeletionCopies(cardDir.Path(), tempDir.Path(), job, &told),
                  RestoreResult::kLinkedFile);
        const std::string& folder =
            std::string(c.wantPathIn) == "card" ? cardDir.Path() : tempDir.Path();
        EXPECT_EQ(told.error.path, DataFileName(folder, c.wantIndex));
        EXPECT_EQ(told.error.kind, platform::FileKind::kLink);
        EXPECT_TRUE(test::BlocksIn(tempDir.Path()) == copies) << "a copy was touched";
        EXPECT_TRUE(test::BlocksIn(cardDir.Path()) == card) << "the card was touched";
        EXPECT_EQ(test::ReadFile(tempDir.Join(kDeletionCopiesListName)), list);
    }
}

// The card's file turns into another name of its copy between the checks and the moment the
// restore opens it to write: the two open files are compared, and the copy is never emptied.
std::string g_linkAtOpen;
std::string g_linkTarget;
void LinkTheCardFileToItsCopy(platform::IoOp op, const std::string& path) {
    if (op != platform::IoOp::kCreate || path != g_linkAtOpen) return;
    ::unlink(g_linkAtOpen.c_str());
    ASSERT_EQ(::link(g_linkTarget.c_str(), g_linkAtOpen.c_str()), 0);
    platform::SetIoObserver(nullptr);
}

TEST(LinkedFilesTest, ACopyIsNeverWrittenIntoTheFileItIsReadFrom) {
    test::TempDir cardDir;
    test::TempDir tempDir;
    ASSERT_TRUE(test::DeletionCard(kLinkedRecords, 3).Write(cardDir.Path()));
    const std::set<std::string> original = test::BlocksIn(cardDir.Path());
    CopiesOfAStoppedDeletion(cardDir.Path(), tempDir.Path());
    const std::vector<std::string> copies = FilesOf(tempDir.Path());
    g_linkAtOpen = DataFileName(cardDir.Path(), 1);
    g_linkTarget = DataFileName(tempDir.Path(), 1);
    platform::SetIoObserver(&LinkTheCardFileToItsCopy);
    JobControl job;
    CopiesJobOutcome told;
    const RestoreResult result = RestoreDeletionCopies(cardDir.Path(), tempDir.Path(), job, &told);
    platform::SetIoObserver(nullptr);
    EXPECT_EQ(result, RestoreResult::kWriteFailed);
    EXPECT_EQ(told.error.code, platform::kErrorSameFile) << told.error.Message();
    EXPECT_EQ(told.error.path, g_linkAtOpen);
    EXPECT_TRUE(FilesOf(tempDir.Path()) == copies) << "a copy was emptied";
    EXPECT_EQ(FindLeftCopies(tempDir.Path()), LeftCopies::kRestorable);
    // The link gone, the restore puts the card back.
    ASSERT_EQ(::unlink(g_linkAtOpen.c_str()), 0);
    EXPECT_EQ(RestoreDeletionCopies(cardDir.Path(), tempDir.Path(), job), RestoreResult::kOk);
    EXPECT_TRUE(test::BlocksIn(cardDir.Path()) == original) << "the card is as it was";
}

// A copy's name taken the moment the deletion makes the copy, by a link or by another name of a
// file (a hard link): the copy is a new file or nothing, never written into the file the name
// leads to.
std::string g_takenCopy;
std::string g_linkVictim;
bool g_takeBySymlink = true;
void TakeTheCopysName(platform::IoOp op, const std::string& path) {
    if (op != platform::IoOp::kCreate || path != g_takenCopy) return;
    if (g_takeBySymlink) {
        ASSERT_EQ(::symlink(g_linkVictim.c_str(), g_takenCopy.c_str()), 0);
    } else {
        ASSERT_EQ(::link(g_linkVictim.c_str(), g_takenCopy.c_str()), 0);
    }
    platform::SetIoObserver(nullptr);
}

TEST(LinkedFilesTest, ADeletionMakesItsCopiesAsNewFilesOnly) {
    for (bool symlink : {true, false}) {
        SCOPED_TRACE(symlink ? "a symbolic link" : "a hard link");
        test::TempDir cardDir;
        test::TempDir tempDir;
        test::TempDir elsewhere;
        ASSERT_TRUE(test::DeletionCard(kLinkedRecords, 3).Write(cardDir.Path()));
        const std::vector<std::string> card = FilesOf(cardDir.Path());
        g_linkVictim = elsewhere.Join("precious");
        test::WriteFile(g_linkVictim, "the user's own file");
        ResetRecordTable();
        test::ScanAndSelect(cardDir.Path(), kLinkedRecords);
        g_takenCopy = DataFileName(tempDir.Path(), 1);
        g_takeBySymlink = symlink;
        platform::SetIoObserver(&TakeTheCopysName);
        JobControl job;
        DeleteOutcome told;
        const DeleteResult result = DeleteRecords(cardDir.Path(), tempDir.Path(), job, &told);
        platform::SetIoObserver(nullptr);
        EXPECT_EQ(result, DeleteResult::kCopyFailed);
        EXPECT_EQ(told.error.path, g_takenCopy) << told.error.Message();
        EXPECT_EQ(test::ReadFile(g_linkVictim), "the user's own file");
        EXPECT_TRUE(FilesOf(cardDir.Path()) == card) << "the card was touched";
    }
}

// A card data file that is a link to a data file elsewhere: the scan reads through it, the
// deletion does not rewrite through it, and the converted mark is not written into it.
TEST(LinkedFilesTest, ACardFileThatIsALinkIsNeitherRewrittenNorMarked) {
    test::TempDir cardDir;
    test::TempDir elsewhere;
    ASSERT_TRUE(test::DeletionCard(kLinkedRecords, 3).Write(cardDir.Path()));
    ASSERT_TRUE(test::DeletionCard(kLinkedRecords, 3).Write(elsewhere.Path()));
    ASSERT_EQ(::unlink(DataFileName(cardDir.Path(), 0).c_str()), 0);
    ASSERT_EQ(::symlink(DataFileName(elsewhere.Path(), 0).c_str(),
                        DataFileName(cardDir.Path(), 0).c_str()),
              0);
    const std::string target = test::ReadFile(DataFileName(elsewhere.Path(), 0));
    ResetRecordTable();
    test::ScanAndSelect(cardDir.Path(), kLinkedRecords);

    RecordInfo first = GetRecordTable()[0];
    platform::IoError marking;
    platform::HeldFolder card;
    ASSERT_EQ(card.Take(cardDir.Path()), platform::HeldFolder::Result::kHeld);
    EXPECT_FALSE(MarkRecordConverted(card, first, TheRecordTable().Identities[0].First, &marking));
    card.Release();
    EXPECT_EQ(marking.kind, platform::FileKind::kLink) << marking.Message();

    test::TempDir tempDir;
    JobControl job;
    DeleteOutcome told;
    EXPECT_EQ(DeleteRecords(cardDir.Path(), tempDir.Path(), job, &told), DeleteResult::kLinkedFile);
    EXPECT_EQ(told.error.path, DataFileName(cardDir.Path(), 0));
    EXPECT_TRUE(test::ReadFile(DataFileName(elsewhere.Path(), 0)) == target)
        << "the file behind the link changed";
    EXPECT_FALSE(test::AnyDataFileIn(tempDir.Path()));
}

}  // namespace
}  // namespace zopt
