#include "recordings/card_image.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/crc32.h"
#include "support/temp_dir.h"

namespace zopt {
namespace {

TEST(CardImage, WrittenTwiceLeavesOneFileOfTheImage) {
    test::TempDir dir;
    const std::string folder = dir.path() + "/";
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
    EXPECT_FALSE(WriteCardImage(dir.path() + "/missing/", kCardImageName));
    EXPECT_FALSE(WriteCardImage("/dev/full", ""));
}

}  // namespace
}  // namespace zopt
