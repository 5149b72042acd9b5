/*
 * Runs the file handle functions on files in a temporary folder and on /dev/full, checking results
 * and bytes on disk. Opening, reading, writing and seeking give a negative number on failure,
 * while closing and deleting answer true or false. A handle is held by a ScopedFsHandle, or as a
 * plain FsHandle that the test passes to FsClose itself.
 */
#include "recordings/file_handles.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"

namespace zopt {
namespace {

TEST(FileHandles, CreateWriteSeekReadAndDelete) {
    test::TempDir dir;
    const std::string path = dir.Join("file.bin");
    {
        ScopedFsHandle file(FsCreate(path));
        ASSERT_TRUE(file.valid());
        EXPECT_EQ(FsWrite(file.get(), "abcdef", 6), 6);
        EXPECT_EQ(FsSeek(file.get(), 2, kFsFromStart), 2);
        EXPECT_EQ(FsWrite(file.get(), "XY", 2), 2);
        // The file is still six bytes long, since XY replaced cd, so one back from the end is 5.
        EXPECT_EQ(FsSeek(file.get(), -1, kFsFromEnd), 5);
        EXPECT_EQ(FsSeek(file.get(), 0, kFsFromCurrent), 5);
        EXPECT_TRUE(file.Close());
    }
    EXPECT_EQ(test::ReadFile(path), "abXYef");
    {
        ScopedFsHandle file(FsCreate(path));  // truncates
        ASSERT_TRUE(file.valid());
    }
    EXPECT_EQ(test::ReadFile(path), "");
    test::WriteFile(path, "0123456789");
    FsHandle file = FsOpenReadWrite(path);
    ASSERT_GE(file, 0);
    char buffer[8] = {};
    EXPECT_EQ(FsSeek(file, 6, kFsFromStart), 6);
    EXPECT_EQ(FsRead(file, buffer, 8), 4);  // fewer at the end of the file
    EXPECT_EQ(std::string(buffer, 4), "6789");
    // The read stopped at offset 10, the end, so this byte is appended.
    EXPECT_EQ(FsWrite(file, "!", 1), 1);
    EXPECT_TRUE(FsClose(file));
    EXPECT_EQ(test::ReadFile(path), "0123456789!");
    EXPECT_TRUE(FsDelete(path));
    EXPECT_FALSE(FsDelete(path));
}

TEST(FileHandles, OffsetsPastFourGigabytes) {
    test::TempDir dir;
    const std::string path = dir.Join("sparse.bin");
    // 5 * 2^30 + 3 = 5368709123, more than 32 bits hold; the shift needs the 64-bit operand, as a
    // plain int would overflow.
    const int64_t far = (int64_t{5} << 30) + 3;
    ScopedFsHandle file(FsCreate(path));
    ASSERT_TRUE(file.valid());
    ASSERT_EQ(FsSeek(file.get(), far, kFsFromStart), far);
    ASSERT_EQ(FsWrite(file.get(), "end", 3), 3);
    EXPECT_EQ(FsSeek(file.get(), 0, kFsFromEnd), far + 3);
    EXPECT_EQ(FsSeek(file.get(), -3, kFsFromCurrent), far);
    ASSERT_TRUE(file.Close());
    FsHandle again = FsOpenReadWrite(path);
    ASSERT_GE(again, 0);
    char buffer[3];
    EXPECT_EQ(FsSeek(again, far, kFsFromStart), far);
    EXPECT_EQ(FsRead(again, buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "end");
    EXPECT_TRUE(FsClose(again));
}

TEST(FileHandles, FailuresAreReported) {
    test::TempDir dir;
    // The parent folder does not exist, and creating a file does not make it.
    EXPECT_LT(FsCreate(dir.Join("missing/file")), 0);
    EXPECT_LT(FsOpenReadWrite(dir.Join("absent")), 0);
    EXPECT_FALSE(FsDelete(dir.Join("absent")));
    EXPECT_FALSE(FsClose(-1));
    char byte;
    EXPECT_LT(FsRead(-1, &byte, 1), 0);
    EXPECT_LT(FsWrite(-1, &byte, 1), 0);
    EXPECT_LT(FsSeek(-1, 0, kFsFromStart), 0);
    ScopedFsHandle file(FsCreate(dir.Join("f")));
    ASSERT_TRUE(file.valid());
    EXPECT_LT(FsSeek(file.get(), -1, kFsFromStart), 0);
    EXPECT_LT(FsSeek(file.get(), 0, 3), 0);
    EXPECT_LT(FsRead(file.get(), &byte, 1), 0);  // created for writing only
    // On Linux this device opens normally but refuses writes for lack of space, so the failure
    // comes from the write itself.
    ScopedFsHandle full(FsOpenReadWrite("/dev/full"));
    ASSERT_TRUE(full.valid());
    EXPECT_LT(FsWrite(full.get(), "x", 1), 0);
}

}  // namespace
}  // namespace zopt
