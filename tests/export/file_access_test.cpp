/*
 * Exercises reads, views and big-endian numbers on the one file that the FileAccess functions hold
 * open for the whole process. Each test writes a file into a temporary folder, opens it and
 * compares what comes back with the bytes written. Failures are of two kinds, told apart by
 * FileAccessNotPastEnd: it is false after a request beyond the end and true after other failures.
 * Open and close must pair up, because a second open is refused while a file is held.
 */
#include "export/file_access.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace zopt {
namespace {

// The i / 251 term keeps distant parts of the file from looking alike. With i * 7 alone the bytes
// would repeat every 256, so offsets 0 and 0x40000 would match; here they differ by 20, and a read
// served from the wrong window shows.
std::string Pattern(size_t size) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return s;
}

class FileAccessTest : public ::testing::Test {
  protected:
    // The open file outlives the fixture object, so one left open would make the next test's open
    // fail. The result is ignored because a test may have closed the file already.
    void TearDown() override { FileAccessClose(); }
    std::string Make(const std::string& name, const std::string& data) {
        std::string path = dir_.Join(name);
        test::WriteFile(path, data);
        return path;
    }
    test::TempDir dir_;
};

TEST_F(FileAccessTest, ReadsServeTheBytesAtAnyOffsetAndLength) {
    const std::string data = Pattern(0x50000 + 123);
    ASSERT_TRUE(FileAccessOpen(Make("f", data)));
    EXPECT_EQ(FileAccessSize(), data.size());
    struct Case {
        uint64_t offset;
        uint64_t count;
    };
    const Case cases[] = {
        {0, 1},
        {0x3FFFE, 4},  // across the first window boundary: two fills
        {5, 0x48000},  // large: partly through the window, the rest straight from the file
        {0x40000, 0x10000 + 123},  // large, up to the very end
        {0x10, 0x20},              // back in the first window after a large read
        {data.size() - 1, 1},      // the last byte
    };
    // The cases share one open file and run in order, so each starts with the window the case
    // before left behind.
    for (const auto& c : cases) {
        std::vector<char> got(c.count);
        ASSERT_TRUE(FileAccessRead(c.offset, got.data(), c.count)) << c.offset << "+" << c.count;
        EXPECT_EQ(std::string(got.begin(), got.end()), data.substr(c.offset, c.count))
            << c.offset << "+" << c.count;
    }
    // A read of nothing succeeds and needs no buffer.
    EXPECT_TRUE(FileAccessRead(7, nullptr, 0));
}

TEST_F(FileAccessTest, ReadsRunningPastTheEndAreTold) {
    const std::string data = Pattern(0x50000);
    ASSERT_TRUE(FileAccessOpen(Make("f", data)));
    std::vector<char> buffer(0x50000);
    struct Case {
        uint64_t offset;
        uint64_t count;
    };
    // 0x100000000 would become offset 0 if cut to 32 bits, and UINT64_MAX - 1 plus 4 wraps round
    // to 2, so a plain check of offset + count against the size would let it through.
    const Case cases[] = {
        {0x50000, 1},       {0x4FFFF, 2}, {0x100000000ull, 4},
        {0x40000, 0x10001}, {0, 0x50001}, {UINT64_MAX - 1, 4},
    };
    for (const auto& c : cases) {
        // The count of 0x50001 is one byte more than the buffer first holds, so the buffer grows
        // to the larger of the two.
        buffer.assign(c.count < buffer.size() ? buffer.size() : c.count, 0);
        EXPECT_FALSE(FileAccessRead(c.offset, buffer.data(), c.count)) << c.offset;
        EXPECT_FALSE(FileAccessNotPastEnd()) << c.offset;
        // The next good read clears the flag.
        EXPECT_TRUE(FileAccessRead(0, buffer.data(), 1));
        EXPECT_TRUE(FileAccessNotPastEnd());
    }
}

// A view serves what the window holds from the offset on, up to the window's or the file's end.
TEST_F(FileAccessTest, ViewsShowTheWindowFromTheOffsetOn) {
    const std::string data = Pattern(0x50000 + 123);
    ASSERT_TRUE(FileAccessOpen(Make("f", data)));
    struct Case {
        uint64_t offset;
        uint64_t want;  // bytes available; 0 past the end
    };
    // A view stops at the window's edge instead of joining two windows: from 0x3FFFE only 2 bytes
    // remain before 0x40000, and from 0x10 there are 0x40000 - 0x10 = 0x3FFF0.
    const Case cases[] = {
        {0, 0x40000},         {0x3FFFE, 2},     {0x40000, 0x10000 + 123}, {0x10, 0x3FFF0},
        {data.size() - 1, 1}, {data.size(), 0}, {UINT64_MAX, 0},
    };
    for (const auto& c : cases) {
        const unsigned char* bytes = nullptr;
        const uint64_t n = FileAccessView(c.offset, &bytes);
        ASSERT_EQ(n, c.want) << c.offset;
        EXPECT_EQ(FileAccessNotPastEnd(), n != 0) << c.offset;
        if (n == 0) continue;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), n), data.substr(c.offset, n))
            << c.offset;
    }
    FileAccessClose();
    ASSERT_TRUE(FileAccessOpen(Make("empty", "")));
    const unsigned char* bytes = nullptr;
    EXPECT_EQ(FileAccessView(0, &bytes), 0u);
    // Offset 0 of an empty file is not reported as past the end, although the offset equal to the
    // size of a filled file is.
    EXPECT_TRUE(FileAccessNotPastEnd());
}

TEST_F(FileAccessTest, ReadsBigEndianNumbers) {
    // The explicit length of 5 is needed because the text would otherwise end at its first zero
    // byte.
    ASSERT_TRUE(FileAccessOpen(Make("f", std::string("\x00\x00\x01\x02\xFF", 5))));
    uint32_t value = 0;
    ASSERT_TRUE(FileAccessReadU32(0, value));
    EXPECT_EQ(value, 258u);
    ASSERT_TRUE(FileAccessReadU32(1, value));
    EXPECT_EQ(value, 0x000102FFu);
    // Only three bytes remain from offset 2, one too few for a 32-bit number.
    EXPECT_FALSE(FileAccessReadU32(2, value));
    EXPECT_FALSE(FileAccessNotPastEnd());
}

TEST_F(FileAccessTest, AnEmptyFileOpensButEveryReadFailsWithoutPastEnd) {
    ASSERT_TRUE(FileAccessOpen(Make("empty", "")));
    EXPECT_EQ(FileAccessSize(), 0u);
    char c;
    EXPECT_FALSE(FileAccessRead(0, &c, 1));
    EXPECT_TRUE(FileAccessNotPastEnd());
    std::vector<char> big(0x40000);
    EXPECT_FALSE(FileAccessRead(0, big.data(), big.size()));
    EXPECT_TRUE(FileAccessNotPastEnd());
}

TEST_F(FileAccessTest, OnlyOneFileAtATime) {
    std::string first = Make("a", "first");
    std::string second = Make("b", "second!");
    ASSERT_TRUE(FileAccessOpen(first));
    EXPECT_FALSE(FileAccessOpen(second));
    // The refused open must leave the first file in use: 5 is the length of "first", while
    // "second!" has 7.
    EXPECT_EQ(FileAccessSize(), 5u);
    char c;
    EXPECT_TRUE(FileAccessRead(0, &c, 1));
    EXPECT_EQ(c, 'f');
    EXPECT_TRUE(FileAccessClose());
    EXPECT_FALSE(FileAccessClose());
    EXPECT_EQ(FileAccessSize(), 0u);
    EXPECT_FALSE(FileAccessRead(0, &c, 1));
    EXPECT_TRUE(FileAccessNotPastEnd());
    EXPECT_TRUE(FileAccessOpen(second));
    EXPECT_EQ(FileAccessSize(), 7u);
}

TEST_F(FileAccessTest, OnlyRegularFilesOpen) {
    for (const std::string& path : {dir_.Path(), dir_.Join("missing"), std::string()}) {
        EXPECT_FALSE(FileAccessOpen(path)) << path;
        EXPECT_EQ(FileAccessSize(), 0u);
    }
}

TEST_F(FileAccessTest, AFileThatShrankAfterOpeningIsAReadErrorNotPastEnd) {
    std::string path = Make("f", Pattern(0x50000));
    ASSERT_TRUE(FileAccessOpen(path));
    test::WriteFile(path, "short");
    std::vector<char> buffer(0x40000);
    // Both ranges lie inside the 0x50000 bytes seen at opening, the larger ending at 0x40100, so
    // the shortfall counts as a read error and not as a request past the end.
    for (uint64_t count : {uint64_t{16}, uint64_t{0x40000}}) {
        EXPECT_FALSE(FileAccessRead(0x100, buffer.data(), count)) << count;
        EXPECT_TRUE(FileAccessNotPastEnd()) << count;
    }
}

}  // namespace
}  // namespace zopt
