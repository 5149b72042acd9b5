/*
 * Checks the list that lays out an MP4 file's boxes, chiefly the sizes it works out for their
 * headers. Boxes are added in file order, and a container holds whatever is added while the Scope
 * from OpenBox lives. Each header is read back through BoxListGet, so sizes are checked after
 * later children or media data have changed them. BoxListFree empties the list and clears its
 * record of a refusal.
 */
#include "export/mp4_box_list.h"

#include <gtest/gtest.h>

#include <string>

namespace zopt {
namespace {

// One box as read back. The header is copied, but data is the pointer the list gave, so a test can
// check that the payload is the caller's own array.
struct Entry {
    std::string header;
    const uint8_t* data;
    uint32_t length;
};

// Builds the expected 8 bytes, a big-endian size and then the name. size counts these 8 bytes too,
// and name needs at least four characters.
std::string Header(uint32_t size, const char* name) {
    std::string h = {char(size >> 24), char(size >> 16), char(size >> 8), char(size)};
    return h + std::string(name, 4);
}

// The fixture is the list under test, so that the cases call it as the writer does.
class BoxListTest : public ::testing::Test, protected Mp4BoxList {
  protected:
    Entry Get(uint32_t i) {
        const uint8_t* header = nullptr;
        const uint8_t* data = nullptr;
        // The odd starting value of 99 exposes a length that BoxListGet leaves unset.
        uint32_t headerLength = 99, length = 99;
        EXPECT_TRUE(BoxListGet(i, &header, &headerLength, &data, &length));
        // A nameless entry may come back with a null header, which is read as empty text.
        return {std::string(reinterpret_cast<const char*>(header), header ? headerLength : 0), data,
                length};
    }

    // Containers |depth| deep, each holding the next, with a 4-byte box at the bottom.
    void Nest(int depth) {
        if (depth == 0) {
            ASSERT_TRUE(AddBox("deep", nullptr, 4));
            return;
        }
        // The scope needs a name: an unnamed one would end at once, and the deeper boxes would
        // become siblings instead of children.
        const Scope cont = OpenBox("cont");
        Nest(depth - 1);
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
    {
        const Scope moov = OpenBox("moov");
        // A full box has 12 header bytes, so this one takes 12 + 96 = 108 and moov 116. Only the
        // low 24 bits of the flags are kept, so 0xABCDEF12 is stored as CD EF 12 after the version
        // byte.
        ASSERT_TRUE(AddFullBox("mvhd", 1, 0xABCDEF12, mvhd, 96));
    }
    EXPECT_EQ(Get(3).header, Header(108, "mvhd") + std::string("\x01\xCD\xEF\x12", 4));
    EXPECT_EQ(Get(3).data, mvhd);
    EXPECT_EQ(Get(2).header, Header(116, "moov"));
    EXPECT_EQ(BoxListTotal(), 1152u);
    EXPECT_EQ(BoxListCount(), 4u);
    // An index past the end must be refused before any result is written, as the null pointers
    // here require.
    EXPECT_FALSE(BoxListGet(4, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(BoxListRefused());
}

TEST_F(BoxListTest, NamelessEntryAddsOnlyItsPayload) {
    uint8_t bytes[5] = {};
    {
        const Scope udta = OpenBox("udta");
        ASSERT_TRUE(AddBox("", bytes, 5));
    }
    EXPECT_EQ(BoxListTotal(), 13u);
    EXPECT_EQ(Get(0).header, Header(13, "udta"));
    Entry nameless = Get(1);
    EXPECT_EQ(nameless.header, "");
    EXPECT_EQ(nameless.length, 5u);
}

// A container ends with its scope: what follows is its sibling, at any depth, and a container
// with a payload of its own (a sample entry) counts that payload and its children.
TEST_F(BoxListTest, ContainersHoldWhatIsAddedWhileTheirScopeLives) {
    uint8_t entry[78] = {};
    {
        const Scope outer = OpenBox("moov");
        Nest(7);
        {
            // The 4 bytes stand where the sample description box keeps its entry count. Scopes end
            // in reverse order, so avc1 closes before stsd.
            const Scope stsd = OpenFullBox("stsd", 0, 0, entry, 4);
            const Scope avc1 = OpenBox("avc1", entry, 78);
            ASSERT_TRUE(AddBox("avcC", nullptr, 3));
        }
        ASSERT_TRUE(AddBox("next", nullptr, 0));
    }
    ASSERT_TRUE(AddBox("last", nullptr, 1));
    // Seven containers of 8 bytes and the deep box of 12 make 68. The sample description adds 113,
    // so moov is 8 + 68 + 113 + 8 = 197, and the 9 bytes of the last box bring the total to 206.
    const uint32_t nest = 7 * 8 + 12;
    const uint32_t sampleEntry = 12 + 4 + 8 + 78 + 11;
    EXPECT_EQ(Get(0).header, Header(8 + nest + sampleEntry + 8, "moov"));
    EXPECT_EQ(Get(1).header, Header(nest, "cont"));
    EXPECT_EQ(Get(7).header, Header(8 + 12, "cont"));
    EXPECT_EQ(Get(8).header, Header(12, "deep"));
    EXPECT_EQ(Get(9).header, Header(sampleEntry, "stsd") + std::string(4, '\0'));
    EXPECT_EQ(Get(10).header, Header(8 + 78 + 11, "avc1"));
    EXPECT_EQ(Get(10).length, 78u);
    EXPECT_EQ(Get(12).header, Header(8, "next"));
    EXPECT_EQ(Get(13).header, Header(9, "last"));
    EXPECT_EQ(BoxListTotal(), 8 + nest + sampleEntry + 8 + 9);
}

TEST_F(BoxListTest, EmptyListRefusesGrowthAndFreeStartsAfresh) {
    EXPECT_FALSE(GrowLastBox(1));
    ASSERT_TRUE(AddBox("ftyp", nullptr, 20));
    BoxListFree();
    EXPECT_EQ(BoxListCount(), 0u);
    EXPECT_EQ(BoxListTotal(), 0u);
    // Freeing also forgets which box was last, so growth is refused again.
    EXPECT_FALSE(GrowLastBox(1));
    ASSERT_TRUE(AddBox("ftyp", nullptr, 0));
    EXPECT_EQ(Get(0).header, Header(8, "ftyp"));
}

// Sizes are 32-bit: what would carry the file past 4 GiB is refused rather than wrapped, and the
// list remembers it until it is emptied.
TEST_F(BoxListTest, TotalNeverWrapsPastFourGigabytes) {
    ASSERT_TRUE(AddBox("mdat", nullptr, 0));
    // With its header the box now takes 0xFFFFFFF8 bytes. Eight more would make exactly
    // 0x100000000, one above the largest 32-bit size.
    ASSERT_TRUE(GrowLastBox(0xFFFFFFF0u));
    EXPECT_FALSE(GrowLastBox(8));
    EXPECT_FALSE(BoxListRefused()) << "media data that does not fit is the flush's failure";
    {
        const Scope moov = OpenBox("moov");
        // The 8 bytes of moov no longer fit either, so neither box enters the list and the count
        // stays at 1.
        EXPECT_FALSE(AddBox("mvhd", nullptr, 0));
    }
    EXPECT_TRUE(BoxListRefused());
    EXPECT_EQ(BoxListCount(), 1u);
    EXPECT_EQ(BoxListTotal(), 0xFFFFFFF8u);
    EXPECT_EQ(Get(0).header, Header(0xFFFFFFF8u, "mdat"));
    BoxListFree();
    EXPECT_FALSE(BoxListRefused());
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
        // Filled with x so that a byte SetFourCC leaves untouched shows up where a zero is
        // expected.
        char field[4] = {'x', 'x', 'x', 'x'};
        SetFourCC(field, c.name);
        EXPECT_EQ(std::string(field, 4), c.want) << c.name;
    }
}

}  // namespace
}  // namespace zopt
