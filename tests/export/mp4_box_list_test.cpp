#include "export/mp4_box_list.h"

#include <gtest/gtest.h>

#include <string>

namespace zopt {
namespace {

struct Entry {
    std::string header;
    const uint8_t* data;
    uint32_t length;
};

std::string Header(uint32_t size, const char* name) {
    std::string h = {char(size >> 24), char(size >> 16), char(size >> 8), char(size)};
    return h + std::string(name, 4);
}

// The fixture is the list under test, so that the cases call it as the writer does.
class BoxListTest : public ::testing::Test, protected Mp4BoxList {
  protected:
    void SetUp() override { ASSERT_TRUE(BoxListInit(64)); }

    Entry Get(uint32_t i) {
        const uint8_t* header = nullptr;
        const uint8_t* data = nullptr;
        uint32_t headerLength = 99, length = 99;
        EXPECT_TRUE(BoxListGet(i, &header, &headerLength, &data, &length));
        return {std::string(reinterpret_cast<const char*>(header), header ? headerLength : 0), data,
                length};
    }
};

TEST_F(BoxListTest, SizesFollowChildrenAndGrowingMediaData) {
    uint8_t ftyp[20] = {}, mvhd[96] = {};
    ASSERT_TRUE(AddBox("ftyp", ftyp, 20));
    ASSERT_TRUE(AddBox("mdat", nullptr, 0));
    EXPECT_EQ(BoxListTotal(), 36u);
    EXPECT_EQ(Get(0).header, Header(28, "ftyp"));
    EXPECT_EQ(Get(1).header, Header(8, "mdat"));
    ASSERT_TRUE(GrowLastBox(1000));
    EXPECT_EQ(Get(1).header, Header(1008, "mdat"));
    EXPECT_EQ(Get(1).length, 1000u);
    EXPECT_EQ(Get(1).data, nullptr);
    EXPECT_EQ(BoxListTotal(), 1036u);
    ASSERT_TRUE(AddBox("moov", nullptr, 0));
    ASSERT_TRUE(OpenBox());
    ASSERT_TRUE(AddFullBox("mvhd", 1, 0xABCDEF12, mvhd, 96));
    EXPECT_EQ(Get(3).header, Header(108, "mvhd") + std::string("\x01\xCD\xEF\x12", 4));
    EXPECT_EQ(Get(3).data, mvhd);
    EXPECT_EQ(Get(2).header, Header(116, "moov"));
    EXPECT_EQ(BoxListTotal(), 1152u);
    EXPECT_EQ(BoxListCount(), 4u);
    EXPECT_FALSE(BoxListGet(4, nullptr, nullptr, nullptr, nullptr));
}

TEST_F(BoxListTest, NamelessEntryAddsOnlyItsPayload) {
    uint8_t bytes[5] = {};
    ASSERT_TRUE(AddBox("udta", nullptr, 0));
    ASSERT_TRUE(OpenBox());
    ASSERT_TRUE(AddBox("", bytes, 5));
    EXPECT_EQ(BoxListTotal(), 13u);
    EXPECT_EQ(Get(0).header, Header(13, "udta"));
    Entry nameless = Get(1);
    EXPECT_EQ(nameless.header, "");
    EXPECT_EQ(nameless.length, 5u);
}

TEST_F(BoxListTest, DepthIsBoundedAtSevenAndZero) {
    EXPECT_FALSE(CloseBox());
    for (int d = 0; d < 7; ++d) {
        ASSERT_TRUE(AddBox("cont", nullptr, 0));
        ASSERT_TRUE(OpenBox()) << "depth " << d;
    }
    ASSERT_TRUE(AddBox("deep", nullptr, 4));
    EXPECT_FALSE(OpenBox());
    // Refused at depth 7: the next entry is a sibling, and every container grows by it.
    ASSERT_TRUE(AddBox("next", nullptr, 0));
    EXPECT_EQ(Get(0).header, Header(7 * 8 + 12 + 8, "cont"));
    EXPECT_EQ(Get(6).header, Header(8 + 12 + 8, "cont"));
    for (int d = 0; d < 7; ++d) EXPECT_TRUE(CloseBox());
    EXPECT_FALSE(CloseBox());
}

TEST_F(BoxListTest, FullListRefusesAndChangesNothing) {
    ASSERT_TRUE(BoxListInit(2));
    ASSERT_TRUE(AddBox("a", nullptr, 1));
    ASSERT_TRUE(AddBox("b", nullptr, 2));
    EXPECT_FALSE(AddBox("c", nullptr, 3));
    EXPECT_EQ(BoxListCount(), 2u);
    EXPECT_EQ(BoxListTotal(), 19u);
    EXPECT_EQ(Get(1).header, Header(10, "b\0\0"));
}

TEST_F(BoxListTest, EmptyOrMissingListRefuses) {
    EXPECT_FALSE(GrowLastBox(1));
    BoxListFree();
    EXPECT_FALSE(AddBox("ftyp", nullptr, 0));
    EXPECT_EQ(BoxListTotal(), 0u);
}

// Sizes are 32-bit: what would carry the file past 4 GiB is refused rather than wrapped.
TEST_F(BoxListTest, TotalNeverWrapsPastFourGigabytes) {
    ASSERT_TRUE(AddBox("mdat", nullptr, 0));
    ASSERT_TRUE(GrowLastBox(0xFFFFFFF0u));
    EXPECT_FALSE(GrowLastBox(8));
    EXPECT_FALSE(AddBox("moov", nullptr, 0));
    EXPECT_EQ(BoxListTotal(), 0xFFFFFFF8u);
}

TEST(SetFourCC, PadsWithZerosAndKeepsBlanks) {
    struct Case {
        const char* name;
        std::string want;
    };
    const Case cases[] = {{"url ", "url "},
                          {"avc", std::string("avc\0", 4)},
                          {"", std::string(4, '\0')},
                          {"toolong", "tool"}};
    for (const auto& c : cases) {
        char field[4] = {'x', 'x', 'x', 'x'};
        SetFourCC(field, c.name);
        EXPECT_EQ(std::string(field, 4), c.want) << c.name;
    }
}

}  // namespace
}  // namespace zopt
