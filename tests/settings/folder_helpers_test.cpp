/*
 * Checks a folder test and a folder creator against the real file system, with scratch files kept
 * in a temporary directory per test. Creation is judged by its return value and, in most cases, by
 * asking FolderExists afterwards, so the creation tests lean on the existence tests.
 */
#include "settings/folder_helpers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/folders.h"
#include "support/temp_dir.h"

namespace zopt {
namespace {

using test::TempDir;

TEST(FolderExists, TellsFoldersFromFilesAndMissingPaths) {
    TempDir dir;
    test::WriteFile(dir.Join("file"), "x");
    // Recorded because an existence check that works by changing into the folder could answer
    // correctly and still move the process.
    std::string before = platform::CurrentFolder();
    EXPECT_TRUE(FolderExists(dir.Path()));
    EXPECT_TRUE(FolderExists(dir.Path() + "/"));
    EXPECT_TRUE(FolderExists("/"));
    EXPECT_FALSE(FolderExists(dir.Join("file")));
    EXPECT_FALSE(FolderExists(dir.Join("missing")));
    EXPECT_FALSE(FolderExists(""));
    EXPECT_EQ(platform::CurrentFolder(), before);
}

TEST(FolderExists, PathsLongerThanAnyFixedBuffer) {
    TempDir dir;
    std::string path = dir.Path();
    // Adds 10 * 21 + 30 * 22 = 870 characters, while each single name stays short.
    for (int i = 0; i < 40; ++i) path += "/folder_name_number_" + std::to_string(i);
    EXPECT_TRUE(ForceFolder(path + "/"));
    EXPECT_TRUE(FolderExists(path));
    EXPECT_GT(path.size(), 800u);
}

TEST(ForceFolder, CreatesMissingParents) {
    TempDir dir;
    EXPECT_TRUE(ForceFolder(dir.Path()));  // exists: nothing to do
    EXPECT_TRUE(ForceFolder(dir.Join("a/b/")));
    EXPECT_TRUE(FolderExists(dir.Join("a")));
    EXPECT_TRUE(FolderExists(dir.Join("a/b")));
    // Without a trailing separator the last name must still become a folder.
    EXPECT_TRUE(ForceFolder(dir.Join("c/d")));
    EXPECT_TRUE(FolderExists(dir.Join("c/d")));
}

TEST(ForceFolder, RefusesWhatCannotBeCreated) {
    TempDir dir;
    test::WriteFile(dir.Join("file"), "x");
    test::ScopedCurrentFolder cwd(dir.Path());
    EXPECT_FALSE(ForceFolder(dir.Join("file/sub")));  // a file stands in the way
    EXPECT_FALSE(ForceFolder("q"));                   // one character, missing
    EXPECT_FALSE(ForceFolder("newname"));             // relative name without a separator
    EXPECT_FALSE(FolderExists(dir.Join("newname")));
    EXPECT_FALSE(ForceFolder("/proc/no_such_folder/x"));
}

}  // namespace
}  // namespace zopt
