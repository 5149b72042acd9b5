#include "recordings/card_image.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/crc32.h"
#include "support/fault_table.h"
#include "support/temp_dir.h"

namespace zopt {
namespace {

TEST(CardImage, WrittenTwiceLeavesOneFileOfTheImage) {
    test::TempDir dir;
    const std::string folder = dir.Path() + "/";
    ASSERT_TRUE(WriteCardImage(folder, kCardImageName));
    ASSERT_TRUE(WriteCardImage(folder, kCardImageName));
    const std::string written = test::ReadFile(folder + kCardImageName);
    ASSERT_EQ(written.size(), 426992u);
    EXPECT_EQ(written, std::string(reinterpret_cast<const char*>(CardImageData()), kCardImageSize));
}

// The image is part of the program: the same bytes in every build and run.
TEST(CardImage, ContentIsFixed) {
    const uint8_t* image = CardImageData();
    EXPECT_EQ(image, CardImageData());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image)), "ZOPT-H.264_V1 card image");
    EXPECT_EQ(Crc32Final(Crc32UpdatePortable(image, kCardImageSize, Crc32Start())), 0x8FFCF631u);
}

TEST(CardImage, MissingFolderGivesFalseAndCreatesNothing) {
    test::TempDir dir;
    EXPECT_FALSE(WriteCardImage(dir.Path() + "/missing/", kCardImageName));
    EXPECT_FALSE(WriteCardImage("/dev/full", ""));
}

}  // namespace
}  // namespace zopt

namespace zopt {
namespace {

// Every file operation made to fail in turn: told with its reason, and an image already on the
// card stays whole; no half image is left.
TEST(CardImage, EveryFailedStepIsToldAndLeavesNoHalfImage) {
    test::TempDir dir;
    const std::string folder = dir.Path() + "/";
    const std::string path = folder + kCardImageName;
    const std::string image(reinterpret_cast<const char*>(CardImageData()), kCardImageSize);
    const std::string old = "an older image";
    test::FailEachOperation(
        [&] { test::WriteFile(path, old); },
        [&](platform::IoError* error) { return WriteCardImage(folder, kCardImageName, error); },
        test::ReplacedInOneStep(dir.Path(), path, old, image, {kCardImageName}));
}

// Only a regular file is replaced: a device or a named pipe of that name keeps it.
TEST(CardImage, NameTakenByAPipeIsRefusedAndKept) {
    test::TempDir dir;
    const std::string pipe = dir.Join(kCardImageName);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    platform::IoError error;
    EXPECT_FALSE(WriteCardImage(dir.Path() + "/", kCardImageName, &error));
    EXPECT_EQ(error.Message(), "cannot create " + pipe + ": not a regular file");
    struct stat st {};
    ASSERT_EQ(::stat(pipe.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace
}  // namespace zopt
