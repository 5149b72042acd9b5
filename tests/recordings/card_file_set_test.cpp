/*
 * Writes a card folder with one file of two whole blocks and 100 stray bytes, then reads the
 * second block through CardFileSet, first its header and trailer, then as a whole. The file is
 * opened before the reads, whose offsets are in bytes.
 */
#include "recordings/card_file_set.h"

#include <gtest/gtest.h>

#include "recordings/card_format.h"
#include "support/card_fixture.h"
#include "support/temp_dir.h"

namespace zopt {
namespace {

TEST(CardFileSetTest, BlockEndsAndWholeBlocks) {
    test::TempDir dir;
    test::CardFile file;
    file.blocks.resize(2);
    file.blocks[1].fields.id = 77;
    file.blocks[1].durationMs = 4321;
    file.blocks[1].payload = test::EncodeQbox(test::Qbox{});
    file.tailBytes = 100;
    ASSERT_TRUE(test::WriteCardFolder(dir.Path(), {{0, file}}));
    CardFileSet set(dir.Path());
    EXPECT_FALSE(set.OpenFile(1));
    ASSERT_TRUE(set.OpenFile(0));
    uint8_t header[kBlockHeaderSize];
    uint32_t trailer = 0;
    ASSERT_EQ(set.ReadBlockEnds(kBlockSize, header, &trailer), ReadStatus::kOk);
    EXPECT_EQ(ParseBlockHeader(header).RecordId, 77u);
    EXPECT_EQ(trailer, 4321u);
    // From this offset the file has 100 bytes left, less than a block, so both kinds of read
    // report kShort.
    EXPECT_EQ(set.ReadBlockEnds(2 * kBlockSize, header, &trailer), ReadStatus::kShort);
    std::vector<uint8_t> block(kBlockSize);
    ASSERT_EQ(set.ReadBlock(kBlockSize, block.data()), ReadStatus::kOk);
    EXPECT_EQ(QboxSize(block.data() + kPayloadStart), 20u);
    EXPECT_EQ(set.ReadBlock(2 * kBlockSize, block.data()), ReadStatus::kShort);
}

}  // namespace
}  // namespace zopt
