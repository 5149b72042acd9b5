// A folder held by a job: one holder at a time, its entries looked at without following links,
// a name that is gone never counted removed, and its path checked to still name it.
#include "platform/held_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/file.h"
#include "support/temp_dir.h"

namespace zopt::platform {
namespace {

TEST(HeldFolderTest, OneHolderAtATime) {
    test::TempDir dir;
    HeldFolder first;
    HeldFolder second;
    ASSERT_EQ(first.Take(dir.Path()), HeldFolder::Result::kHeld);
    EXPECT_EQ(second.Take(dir.Path()), HeldFolder::Result::kBusy);
    EXPECT_FALSE(second.IsOpen());
    // A look needs no hold.
    HeldFolder looking;
    EXPECT_TRUE(looking.Open(dir.Path()));
    first.Release();
    EXPECT_EQ(second.Take(dir.Path()), HeldFolder::Result::kHeld);
    IoError error;
    EXPECT_EQ(first.Take(dir.Join("missing"), &error), HeldFolder::Result::kFailed);
    EXPECT_EQ(error.code, ENOENT);
}

TEST(HeldFolderTest, LooksAtNamesWithoutFollowingThem) {
    test::TempDir dir;
    test::WriteFile(dir.Join("file"), "12345");
    ASSERT_EQ(::symlink("file", dir.Join("link").c_str()), 0);
    ASSERT_EQ(::link(dir.Join("file").c_str(), dir.Join("second name").c_str()), 0);
    ASSERT_EQ(::mkdir(dir.Join("folder").c_str(), 0755), 0);
    HeldFolder folder;
    ASSERT_TRUE(folder.Open(dir.Path()));
    struct Case {
        const char* name;
        EntryKind kind;
        uint64_t size;
        uint64_t links;
    };
    const Case cases[] = {
        {"file", EntryKind::kRegular, 5, 2},
        {"link", EntryKind::kLink, 0, 1},
        {"folder", EntryKind::kOther, 0, 2},
        {"nothing", EntryKind::kMissing, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Entry entry = folder.Look(c.name);
        EXPECT_EQ(entry.kind, c.kind);
        EXPECT_EQ(entry.size, c.size);
        if (c.kind != EntryKind::kMissing) {
            EXPECT_EQ(entry.links, c.links);
        }
    }
}

TEST(HeldFolderTest, ANameThatIsGoneIsNotRemoved) {
    test::TempDir dir;
    test::WriteFile(dir.Join("file"), "x");
    HeldFolder folder;
    ASSERT_EQ(folder.Take(dir.Path()), HeldFolder::Result::kHeld);
    EXPECT_TRUE(folder.Remove("file"));
    IoError error;
    EXPECT_FALSE(folder.Remove("file", &error));
    EXPECT_EQ(error.code, ENOENT);
    EXPECT_EQ(error.path, dir.Join("file"));
}

// Renamed away, or covered by another folder of its name, the folder goes on being the one held,
// and its path no longer names it.
TEST(HeldFolderTest, KnowsWhenItsPathNamesAnotherFolder) {
    test::TempDir dir;
    const std::string card = dir.Join("card");
    ASSERT_EQ(::mkdir(card.c_str(), 0755), 0);
    HeldFolder folder;
    ASSERT_EQ(folder.Take(card), HeldFolder::Result::kHeld);
    EXPECT_TRUE(folder.StillNamed());
    ASSERT_EQ(::rename(card.c_str(), dir.Join("away").c_str()), 0);
    EXPECT_FALSE(folder.StillNamed());
    ASSERT_EQ(::mkdir(card.c_str(), 0755), 0);
    EXPECT_FALSE(folder.StillNamed());
    test::WriteFile(dir.Join("away/written"), "");
    EXPECT_EQ(folder.Look("written").kind, EntryKind::kRegular) << "the folder held is the old one";
    EXPECT_EQ(::access(dir.Join("card/written").c_str(), F_OK), -1);
}

// A job removes only a file it made: a name another file took since, or a name already gone, is
// left and told.
TEST(HeldFolderTest, RemovesANameOnlyWhileItIsTheFileMade) {
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> after;
        bool removed;
        int code;
    };
    const Case cases[] = {
        {"still the file made", [](const std::string&) {}, true, 0},
        {"already gone", [](const std::string& path) { ::unlink(path.c_str()); }, false, ENOENT},
        // The file made stays elsewhere, so that the new one cannot take over its inode.
        {"another file put in its place",
         [](const std::string& path) {
             ::rename(path.c_str(), (path + ".kept").c_str());
             test::WriteFile(path, "not ours");
         },
         false, kErrorFolderChanged},
        {"a folder put in its place",
         [](const std::string& path) {
             ::rename(path.c_str(), (path + ".kept").c_str());
             ::mkdir(path.c_str(), 0755);
         },
         false, kErrorFolderChanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        HeldFolder folder;
        ASSERT_EQ(folder.Take(dir.Path()), HeldFolder::Result::kHeld);
        File made;
        ASSERT_TRUE(made.CreateNewIn(folder, "part.mp4"));
        FileId id;
        ASSERT_TRUE(made.Identity(&id));
        made.Close();
        c.after(dir.Join("part.mp4"));
        const bool thereBefore = ::access(dir.Join("part.mp4").c_str(), F_OK) == 0;

        IoError error;
        EXPECT_EQ(folder.RemoveIfItIs("part.mp4", id, &error), c.removed);
        EXPECT_EQ(error.code, c.code) << error.Message();
        const bool thereAfter = ::access(dir.Join("part.mp4").c_str(), F_OK) == 0;
        EXPECT_EQ(thereAfter, thereBefore && !c.removed);
    }
}

// Where a held folder went is told only while a name still leads to it.
TEST(HeldFolderTest, TellsWhereItWentUntilItIsRemoved) {
    test::TempDir dir;
    const std::string work = dir.Join("work");
    ASSERT_EQ(::mkdir(work.c_str(), 0755), 0);
    HeldFolder folder;
    ASSERT_EQ(folder.Take(work), HeldFolder::Result::kHeld);
    char* real = ::realpath(dir.Path().c_str(), nullptr);
    ASSERT_NE(real, nullptr);
    const std::string realDir(real);
    std::free(real);
    EXPECT_EQ(folder.WhereNow(), realDir + "/work");
    ASSERT_EQ(::rename(work.c_str(), dir.Join("moved").c_str()), 0);
    EXPECT_EQ(folder.WhereNow(), realDir + "/moved");
    ASSERT_EQ(::rmdir(dir.Join("moved").c_str()), 0);
    EXPECT_EQ(folder.WhereNow(), "");
}

}  // namespace
}  // namespace zopt::platform
