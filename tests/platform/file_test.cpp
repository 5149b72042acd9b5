/*
 * Runs File and the free functions beside it on real files, pipes, folders and devices, so that
 * most error codes come from the kernel itself. A failing call returns false and leaves the step,
 * the code and the path in an IoError, reached through Error() or an optional out parameter, and
 * Message() turns that into text. The operation count, the planned fault and the observer are
 * shared by the whole process, so the tests that plan a fault reset them before and after.
 */
#include "platform/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/io_fault.h"
#include "support/temp_dir.h"

namespace zopt::platform {
namespace {

TEST(FileTest, WritesReadsAndTellsAShortReadFromAnError) {
    test::TempDir dir;
    const std::string path = dir.Join("file.bin");
    File file;
    ASSERT_TRUE(file.Create(path));
    ASSERT_TRUE(file.Write("abcdef", 6));
    // Replaces "cd" and leaves the write position at 6, so the next Write lands behind "abcdef"
    // and the file reads abXYefgh.
    ASSERT_TRUE(file.WriteAt(2, "XY", 2));
    ASSERT_TRUE(file.Write("gh", 2));  // the position is not moved by WriteAt
    ASSERT_TRUE(file.Flush());
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(test::ReadFile(path), "abXYefgh");
    EXPECT_FALSE(file.Error().Failed());

    ASSERT_TRUE(file.OpenReadWrite(path));
    uint64_t size = 0;
    ASSERT_TRUE(file.Size(&size));
    EXPECT_EQ(size, 8u);
    char buffer[8] = {};
    size_t got = 0;
    // Eight bytes are asked for at offset 6 of an 8-byte file: the call succeeds and got is 2.
    // Callers must look at got, not only at the result.
    ASSERT_TRUE(file.ReadAt(6, buffer, 8, &got));
    EXPECT_EQ(std::string(buffer, got), "gh");  // fewer at the end of the file
    // 20 GiB is a multiple of 4 GiB: cut to 32 bits the offset would be 0 and four bytes would
    // come back instead of none.
    ASSERT_TRUE(file.ReadAt(uint64_t{5} << 32, buffer, 4, &got));
    EXPECT_EQ(got, 0u);
    // ReadFull gives all or fails: two of the four bytes are there, which ReadAt would have
    // accepted.
    EXPECT_FALSE(file.ReadFull(6, buffer, 4));
    EXPECT_EQ(file.Error().code, kErrorFileEnded);
    EXPECT_EQ(file.Error().Message(), "cannot read " + path + ": the file ends early");

    // Offsets past 4 GiB reach the file unchanged.
    const uint64_t far = (uint64_t{5} << 30) + 3;
    // The bytes between the old end and 5 GiB + 3 are never written; a file system with sparse
    // files keeps them as a hole that takes no space.
    ASSERT_TRUE(file.WriteAt(far, "end", 3));
    ASSERT_TRUE(file.ReadFull(far, buffer, 3));
    EXPECT_EQ(std::string(buffer, 3), "end");
    EXPECT_TRUE(file.Close());
    EXPECT_TRUE(file.Close()) << "closing nothing";

    // The kernel refuses reads of unmapped process memory: a read error, not an end.
    File refusing;
    // The kernel shows this entry as a regular file, so it passes the check made at opening, and
    // the read at address 0 is what fails.
    ASSERT_TRUE(refusing.OpenRead("/proc/self/mem"));
    EXPECT_FALSE(refusing.ReadAt(0, buffer, 4, &got));
    EXPECT_EQ(refusing.Error().op, IoOp::kRead);
    EXPECT_EQ(refusing.Error().code, EIO);
}

TEST(FileTest, MovesKeepOneOwner) {
    test::TempDir dir;
    File a;
    ASSERT_TRUE(a.Create(dir.Join("a")));
    File b(std::move(a));
    EXPECT_FALSE(a.IsOpen());  // NOLINT(bugprone-use-after-move): the moved-from state is defined
    ASSERT_TRUE(b.IsOpen());
    File c;
    ASSERT_TRUE(c.Create(dir.Join("c")));
    // c already owns an open file and has to give it up here. Path and open file move together, so
    // the write below ends in "a".
    c = std::move(b);
    EXPECT_EQ(c.Path(), dir.Join("a"));
    EXPECT_TRUE(c.Write("x", 1));
    EXPECT_TRUE(c.Close());
    EXPECT_EQ(test::ReadFile(dir.Join("a")), "x");
}

// Anything but a regular file is refused at once, with its reason, and left as it is: above all
// a named pipe, which a blocking open would wait on until another program opened its other end.
TEST(FileTest, OnlyRegularFilesOpenAndNothingWaits) {
    test::TempDir dir;
    const std::string fifo = dir.Join("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    struct Case {
        const char* name;
        std::string path;
        // A pointer to the member function lets one loop run every way of opening.
        bool (File::*open)(const std::string&);
        IoOp op;
        int code;
    };
    const Case cases[] = {
        {"pipe, read", fifo, &File::OpenRead, IoOp::kOpen, kErrorNotRegularFile},
        {"pipe, read-write", fifo, &File::OpenReadWrite, IoOp::kOpen, kErrorNotRegularFile},
        {"pipe, create", fifo, &File::Create, IoOp::kCreate, kErrorNotRegularFile},
        {"folder, read", dir.Path(), &File::OpenRead, IoOp::kOpen, kErrorNotRegularFile},
        {"folder, create", dir.Path(), &File::Create, IoOp::kCreate, kErrorNotRegularFile},
        {"device, create", "/dev/full", &File::Create, IoOp::kCreate, kErrorNotRegularFile},
        // A volume is a block device or its image, never a pipe or a character device.
        {"pipe, volume", fifo, &File::OpenVolume, IoOp::kOpen, kErrorNotRegularFile},
        {"character device, volume", "/dev/zero", &File::OpenVolume, IoOp::kOpen,
         kErrorNotRegularFile},
        {"folder, volume", dir.Path(), &File::OpenVolume, IoOp::kOpen, kErrorNotRegularFile},
        {"missing, read", dir.Join("absent"), &File::OpenRead, IoOp::kOpen, ENOENT},
        {"missing folder, create", dir.Join("no/file"), &File::Create, IoOp::kCreate, ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        File file;
        // The inner parentheses are needed, since a call binds tighter than .* does.
        EXPECT_FALSE((file.*c.open)(c.path));
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(file.Error().op, c.op);
        EXPECT_EQ(file.Error().code, c.code);
        EXPECT_EQ(file.Error().path, c.path);
    }
    // Looked at after all rows, because a Create that removed or replaced the pipe would show only
    // in what the name now stands for.
    struct stat st {};
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe keeps its name";
}

// A file created new never takes a name that is there already, whatever it is, and leaves it
// and what it leads to as they were; a free name gives an empty file.
TEST(FileTest, CreateNewRefusesEveryTakenName) {
    test::TempDir dir;
    const std::string kept = dir.Join("kept.mp4");
    test::WriteFile(kept, "complete");
    const std::string link = dir.Join("link.mp4");
    ASSERT_EQ(::symlink(kept.c_str(), link.c_str()), 0);
    const std::string dangling = dir.Join("dangling.mp4");
    const std::string nowhere = dir.Join("nowhere.mp4");
    // A creation that followed this link would make nowhere.mp4, which is checked after the loop.
    ASSERT_EQ(::symlink(nowhere.c_str(), dangling.c_str()), 0);
    const std::string fifo = dir.Join("pipe.mp4");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    struct Case {
        const char* name;
        std::string path;
    };
    const Case cases[] = {
        {"a file", kept},       {"a link to a file", link}, {"a link that leads nowhere", dangling},
        {"a named pipe", fifo}, {"a folder", dir.Path()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        File file;
        EXPECT_FALSE(file.CreateNew(c.path));
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(file.Error().op, IoOp::kCreate);
        // The taken name itself is the reason, also for the pipe and the folder, where Create
        // reports kErrorNotRegularFile.
        EXPECT_EQ(file.Error().code, EEXIST);
        EXPECT_EQ(file.Error().path, c.path);
    }
    EXPECT_EQ(test::ReadFile(kept), "complete");
    EXPECT_FALSE(PathExists(nowhere)) << "the link's target was made";
    char target[256] = {};
    // readlink writes no terminating zero. The array is zeroed and its last byte held back, so the
    // string always ends.
    ASSERT_GT(::readlink(dangling.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(std::string(target), nowhere);

    File fresh;
    ASSERT_TRUE(fresh.CreateNew(dir.Join("fresh.mp4")));
    EXPECT_TRUE(fresh.Write("x", 1));
    EXPECT_TRUE(fresh.Close());
    EXPECT_EQ(test::ReadFile(dir.Join("fresh.mp4")), "x");

    // Counted by the test hooks like every other creation.
    ResetIoFault();
    // Operations are counted from the reset, so 1 means the very next one, the creation below.
    SetIoFault(1, IoFaultMode::kFail, ENOSPC);
    File failed;
    EXPECT_FALSE(failed.CreateNew(dir.Join("failed.mp4")));
    EXPECT_EQ(failed.Error().Message(),
              "cannot create " + dir.Join("failed.mp4") + ": No space left on device");
    // The failed operation is counted too.
    EXPECT_EQ(IoOperationCount(), 1u);
    ResetIoFault();
    EXPECT_FALSE(PathExists(dir.Join("failed.mp4")));
}

TEST(FileTest, MessagesNameTheStepThePathAndTheReason) {
    struct Case {
        IoOp op;
        int code;
        const char* want;
        // -1 stands for no offset and leaves it out of the text. Offset 0 is a real place and is
        // printed, as in the row for the changed card.
        int64_t offset = -1;
    };
    // System codes and the program's own codes go through the same Message(). A rename is worded
    // as "replace", with the path that is replaced.
    const Case cases[] = {
        {IoOp::kWrite, ENOSPC, "cannot write /x/y.mp4: No space left on device"},
        {IoOp::kRead, kErrorBlockDamaged,
         "cannot read /x/y.mp4 at offset 131136: the block is damaged", 131136},
        {IoOp::kRead, kErrorCardChanged,
         "cannot read /x/y.mp4 at offset 0: the card changed since the scan", 0},
        {IoOp::kCreate, EACCES, "cannot create /x/y.mp4: Permission denied"},
        {IoOp::kOpen, kErrorNotRegularFile, "cannot open /x/y.mp4: not a regular file"},
        {IoOp::kFlush, EIO, "cannot flush /x/y.mp4: Input/output error"},
        {IoOp::kDelete, ENOENT, "cannot delete /x/y.mp4: No such file or directory"},
        {IoOp::kRename, EXDEV, "cannot replace /x/y.mp4: Invalid cross-device link"},
        {IoOp::kRead, kErrorFileEmpty, "cannot read /x/y.mp4: the file is empty"},
        {IoOp::kCopy, kErrorCopyDiffers,
         "cannot copy into /x/y.mp4: the copy differs from its source"},
    };
    for (const Case& c : cases) {
        IoError e;
        e.op = c.op;
        e.code = c.code;
        e.path = "/x/y.mp4";
        e.offset = c.offset;
        EXPECT_EQ(e.Message(), c.want);
    }
    // An error that was never set gives no text at all.
    EXPECT_EQ(IoError{}.Message(), "");

    // The first error is usually the cause and later ones its results, so a second one must not
    // overwrite it.
    IoError first{IoOp::kRead, EIO, "a"};
    KeepFirstError(&first, IoError{IoOp::kWrite, ENOSPC, "b"});
    EXPECT_EQ(first.path, "a");
    KeepFirstError(nullptr, first);  // no one asked
}

TEST(FileTest, RemoveRenameAndFolderFlushReportWhy) {
    test::TempDir dir;
    test::WriteFile(dir.Join("a"), "1");
    IoError error;
    EXPECT_TRUE(RenameFile(dir.Join("a"), dir.Join("b"), &error));
    // The first rename took "a" away, so the same call now finds no source.
    EXPECT_FALSE(RenameFile(dir.Join("a"), dir.Join("b"), &error));
    EXPECT_EQ(error.op, IoOp::kRename);
    EXPECT_EQ(error.code, ENOENT);
    // The error parameter may be left out, as here, by a caller that needs only the result.
    EXPECT_TRUE(RemoveFile(dir.Join("b")));
    EXPECT_FALSE(RemoveFile(dir.Join("b"), &error));
    EXPECT_EQ(error.Message(), "cannot delete " + dir.Join("b") + ": No such file or directory");
    EXPECT_TRUE(FlushFolder(dir.Path()));
    EXPECT_FALSE(FlushFolder(dir.Join("absent"), &error));
    EXPECT_EQ(error.op, IoOp::kFlushFolder);

    uint64_t size = 0;
    test::WriteFile(dir.Join("c"), "123");
    EXPECT_TRUE(RegularFileSize(dir.Join("c"), &size));
    EXPECT_EQ(size, 3u);
    // stat gives a size for a folder as well, so the kind has to be checked and not just the
    // call's success.
    EXPECT_FALSE(RegularFileSize(dir.Path(), &size));
    EXPECT_TRUE(PathExists(dir.Join("c")));
    EXPECT_FALSE(PathExists(dir.Join("absent")));
}

// The copy inside the kernel, and through the buffer where the kernel refuses it (between two
// file systems): the bytes arrive whole at the write position, and a source that ends early fails.
TEST(FileTest, CopiesWithinAndAcrossFileSystems) {
    test::TempDir dir;
    // 3158073 bytes, of which 3158066 are copied. That is no multiple of the 4099-byte buffer: a
    // buffered copy makes 770 full rounds and one of 1836 bytes.
    std::string data(3 * 1048576 + 12345, '\0');
    // The multiplier spreads the values, so that a block copied to the wrong place does not look
    // like the right one.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 2654435761u >> 13);
    const std::string source = dir.Join("source");
    test::WriteFile(source, data);

    // mkdtemp writes the final name over the X's, so this must be an array of its own and not a
    // string literal.
    char shmTemplate[] = "/dev/shm/zopt_copy_XXXXXX";
    const char* shm = ::mkdtemp(shmTemplate);
    struct Case {
        const char* name;
        std::string target;
    };
    std::vector<Case> cases = {{"same file system", dir.Join("copy")}};
    // Without a usable /dev/shm mkdtemp returns null, and only the copy on one file system is
    // tested.
    if (shm) cases.push_back({"another file system", std::string(shm) + "/copy"});
    std::vector<uint8_t> buffer(4099);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        File in, out;
        ASSERT_TRUE(in.OpenRead(source));
        ASSERT_TRUE(out.Create(c.target));
        ASSERT_TRUE(out.Write("head", 4));
        // Starts at byte 7 of the source and writes behind "head", so the target then holds 4 +
        // size - 7 = size - 3 bytes.
        EXPECT_TRUE(CopyRange(in, 7, out, data.size() - 7, buffer.data(), buffer.size()));
        // From offset 100 the source has 100 bytes fewer than asked for, so the copy must fail at
        // its end.
        EXPECT_FALSE(CopyRange(in, 100, out, data.size(), buffer.data(), buffer.size()));
        EXPECT_EQ(ErrorOf(in, out).code, kErrorFileEnded);
        // Two files take part, and ErrorOf has to name the one that failed, here the source.
        EXPECT_EQ(ErrorOf(in, out).path, source);
        EXPECT_TRUE(in.Close());
        EXPECT_TRUE(out.Close());
        std::string copied = test::ReadFile(c.target);
        // The failed copy may have added bytes before the source ended, so the target may be
        // longer and only its first size - 3 bytes are compared.
        ASSERT_GE(copied.size(), data.size() - 3);
        // Compared as a truth value, so that a failure does not print megabytes of data.
        EXPECT_TRUE(copied.compare(0, data.size() - 3, "head" + data.substr(7)) == 0);
        ::unlink(c.target.c_str());
    }
    // rmdir removes only an empty folder, which is why each row unlinks its copy first.
    if (shm) ::rmdir(shm);
}

// The hook counts every operation, fails the one asked for with the error asked for, and tells
// an observer of each in order.
std::vector<std::string>* g_seen = nullptr;
// The observer is a plain function and can carry no state, so it writes through g_seen, which must
// point to a live vector as long as the observer is set. An entry is the operation's number and
// the last part of the path, such as "2 f".
void Seen(IoOp op, const std::string& path) {
    g_seen->push_back(std::to_string(static_cast<int>(op)) + " " +
                      path.substr(path.find_last_of('/') + 1));
}

TEST(FileTest, FaultHookFailsTheNthOperationWithItsReason) {
    test::TempDir dir;
    std::vector<std::string> seen;
    g_seen = &seen;
    ResetIoFault();
    SetIoObserver(&Seen);
    // Planned after the reset, so the count starts at the creation and the third operation is the
    // second Write.
    SetIoFault(3, IoFaultMode::kFail, ENOSPC);
    File file;
    EXPECT_TRUE(file.Create(dir.Join("f")));  // 1
    EXPECT_TRUE(file.Write("a", 1));          // 2
    EXPECT_FALSE(file.Write("b", 1));         // 3
    EXPECT_EQ(file.Error().Message(),
              "cannot write " + dir.Join("f") + ": No space left on device");
    EXPECT_TRUE(file.Write("c", 1));  // later operations run again
    EXPECT_TRUE(file.Close());
    // One creation, three writes and one close; the write that failed counts as well.
    EXPECT_EQ(IoOperationCount(), 5u);
    // The observer goes first: were it still set once g_seen is null, the next file operation
    // would write through a null pointer.
    SetIoObserver(nullptr);
    ResetIoFault();
    EXPECT_EQ(IoOperationCount(), 0u);
    // 2 is the creation, 4 a write and 7 the close. The failed write is told like the others.
    const std::vector<std::string> want = {"2 f", "4 f", "4 f", "4 f", "7 f"};
    EXPECT_EQ(seen, want);
    EXPECT_EQ(test::ReadFile(dir.Join("f")), "ac");
    // The vector is local to this test, so the pointer must not outlive it.
    g_seen = nullptr;
}

}  // namespace
}  // namespace zopt::platform
