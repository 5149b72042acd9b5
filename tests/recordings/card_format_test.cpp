/*
 * Tests the on-card format: the block header with its magic and check word, the walk over the
 * boxes in a block's payload, the box header itself and the data file names. The fixture encoders
 * build sound blocks and boxes, and the tests then change single bytes to break one rule or
 * another. A walk hands out boxes until the payload ends or damage stops it, and which of the two
 * it was can be asked afterwards. The last test walks packed media and joins a split frame again.
 */
#include "recordings/card_format.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/card_fixture.h"

namespace zopt {
namespace {

using test::BlockKind;
using test::Bytes;

TEST(BlockHeaderTest, ValidityAndCheckWord) {
    struct Case {
        const char* name;
        BlockKind kind;
        bool valid;
    };
    const Case cases[] = {
        {"consistent", BlockKind::kValid, true},
        {"magic, words do not sum to 0", BlockKind::kBadCheckWord, false},
        {"words sum to 0, wrong magic", BlockKind::kNoMagic, false},
        {"all zero", BlockKind::kZeros, false},
    };
    for (const Case& c : cases) {
        Bytes h = test::EncodeBlockHeader(test::BlockFields{}, c.kind);
        // An all-zero header also sums to 0, so the check word alone cannot tell a header from
        // empty space; the magic is needed too.
        EXPECT_EQ(IsBlockHeaderValid(h.data()), c.valid) << c.name;
    }
    Bytes noMagic = test::EncodeBlockHeader(test::BlockFields{}, BlockKind::kNoMagic);
    EXPECT_EQ(BlockCheckWord(noMagic.data()), 0u);

    // Changing a field and storing the new check word makes the header consistent again.
    Bytes h = test::EncodeBlockHeader(test::BlockFields{}, BlockKind::kValid);
    // The check word covers the flags, so this change alone makes the header invalid. The new word
    // has to be computed after the change, not before.
    h[kHeaderFlagsOffset] |= kFlagConverted;
    EXPECT_FALSE(IsBlockHeaderValid(h.data()));
    StoreLe32(&h[kHeaderCheckWordOffset], BlockCheckWord(h.data()));
    EXPECT_TRUE(IsBlockHeaderValid(h.data()));
}

TEST(BlockHeaderTest, FieldsDecodeLittleEndian) {
    // The bytes of the id differ so that a wrong byte order shows: 0x01020304 read the other way
    // round is 0x04030201. The sequence number has its top bit set and would turn negative if it
    // were read as signed.
    test::BlockFields f;
    f.id = 0x01020304;
    f.seq = 0x80000000;
    f.width = 1920;
    f.height = 1080;
    f.audioBitrate = 128000;
    f.videoBitrate = 8000000;
    f.framePeriod = 3003;
    f.flags = 0x9A;
    f.content = 2;
    f.reserved = 0x5C;
    f.endFileIndex = 7;
    f.endFileLength = 0x12345678;
    Bytes bytes = test::EncodeBlockHeader(f, BlockKind::kValid);
    BlockHeader h = ParseBlockHeader(bytes.data());
    EXPECT_EQ(h.Magic, kBlockMagic);
    EXPECT_EQ(h.RecordId, f.id);
    EXPECT_EQ(h.Sequence, f.seq);
    EXPECT_EQ(h.Width, 1920);
    EXPECT_EQ(h.Height, 1080);
    EXPECT_EQ(h.AudioBitrate, 128000u);
    EXPECT_EQ(h.VideoBitrate, 8000000u);
    EXPECT_EQ(h.FramePeriod, 3003u);
    EXPECT_EQ(h.Flags, 0x9A);
    EXPECT_EQ(h.Content, 2);
    EXPECT_EQ(h.Reserved, 0x5C);
    EXPECT_EQ(h.EndFileIndex, 7u);
    EXPECT_EQ(h.EndFileLength, 0x12345678u);
    // Time and date stay at the fixture's defaults and are stored with the smallest unit first.
    EXPECT_EQ(h.Time[0], 2);  // 14:07:02
    EXPECT_EQ(h.Time[2], 14);
    EXPECT_EQ(h.Date[0], 5);  // 05.03.09
    EXPECT_EQ(h.Date[2], 9);
}

// Sizes of the boxes a payload walk yields, and whether it ended at damage.
std::vector<uint32_t> WalkSizes(const Bytes& block, bool* damaged = nullptr) {
    std::vector<uint32_t> sizes;
    PayloadWalker walker(block.data());
    const uint8_t* box = nullptr;
    uint32_t size = 0;
    while (walker.Next(&box, &size)) {
        EXPECT_GE(box, block.data() + kPayloadStart);
        EXPECT_LE(box + size, block.data() + kPayloadEnd);
        sizes.push_back(size);
    }
    // Asked after Next has returned false, since the answer tells why the walk ended.
    if (damaged != nullptr) *damaged = walker.Damaged();
    return sizes;
}

// The header takes 20 bytes, so Box(10) is 30 bytes long and Box(0) is 20.
Bytes Box(size_t dataBytes) {
    test::Qbox q;
    q.data.assign(dataBytes, 0x11);
    return test::EncodeQbox(q);
}

// What the pieces do not use is filler, as the empty case in the table below shows by ending
// undamaged.
Bytes BlockWith(const std::vector<Bytes>& pieces) {
    test::CardBlock b;
    for (const Bytes& p : pieces) b.payload.insert(b.payload.end(), p.begin(), p.end());
    return test::EncodeBlock(b);
}

TEST(PayloadWalkTest, BoxesFillerAndEnds) {
    Bytes filler(7, 0xFF);
    Bytes zeroSize = Box(4);
    // The size is the box's first four bytes, big-endian, and the tag follows at byte 4.
    zeroSize[0] = zeroSize[1] = zeroSize[2] = zeroSize[3] = 0;
    Bytes notQbox = Box(4);
    notQbox[4] = 'Q';
    Bytes tiny = Box(0);
    tiny[3] = 8;  // "qbox" with a size that cannot hold its own header
    // A size whose high bytes read 0xFF: skipping filler after the box before eats them.
    Bytes leadingFf = Box(4);
    // The box now starts FF FF 00 18. Once the skip has eaten the first two bytes, the size is
    // read from 00 18 onwards and the tag is looked for two bytes too late, so it does not match.
    leadingFf[0] = leadingFf[1] = 0xFF;
    struct Case {
        const char* name;
        std::vector<Bytes> pieces;
        // Boxes before the damage are still handed out; those behind it are lost, since the walk
        // does not search for the next tag.
        std::vector<uint32_t> sizes;
        bool damaged;
    };
    const std::vector<Case> cases = {
        {"no tag at 0x44: filler only", {}, {}, false},
        {"boxes back to back", {Box(10), Box(20)}, {30, 40}, false},
        {"filler between boxes", {Box(10), filler, Box(20), filler}, {30, 40}, false},
        {"size 0 ends the walk", {Box(10), zeroSize, Box(20)}, {30}, true},
        {"missing tag ends the walk", {Box(10), notQbox, Box(20)}, {30}, true},
        {"box smaller than its header", {Box(1), tiny, Box(2)}, {21}, true},
        {"size with leading 0xFF bytes", {Box(10), leadingFf, Box(20)}, {30}, true},
        {"same after filler", {Box(10), filler, leadingFf}, {30}, true},
        {"first box's tag destroyed", {notQbox, Box(20)}, {}, true},
    };
    for (const Case& c : cases) {
        bool damaged = false;
        EXPECT_EQ(WalkSizes(BlockWith(c.pieces), &damaged), c.sizes) << c.name;
        EXPECT_EQ(damaged, c.damaged) << c.name;
    }
}

TEST(PayloadWalkTest, StaysInsideThePayload) {
    bool damaged = false;
    // A box running into the trailer ends the walk.
    Bytes block = BlockWith({Box(0)});
    // One byte more than fits between kPayloadStart and kPayloadEnd; the next case takes that byte
    // away again and is accepted.
    StoreBe32(&block[kPayloadStart], kPayloadEnd - kPayloadStart + 1);
    EXPECT_TRUE(WalkSizes(block, &damaged).empty());
    EXPECT_TRUE(damaged);
    // A box that exactly fills the payload is the last one.
    block = BlockWith({Box(0)});
    StoreBe32(&block[kPayloadStart], kPayloadEnd - kPayloadStart);
    EXPECT_EQ(WalkSizes(block, &damaged), std::vector<uint32_t>{kPayloadEnd - kPayloadStart});
    EXPECT_FALSE(damaged);
    // Filler up to the trailer ends the walk without reading the trailer as a box.
    block = BlockWith({Box(0)});
    // The trailer is made to look like filler, so a skip that ignored kPayloadEnd would run on
    // through it.
    std::fill(block.begin() + kPayloadEnd, block.end(), 0xFF);
    EXPECT_EQ(WalkSizes(block, &damaged), std::vector<uint32_t>{20});
    EXPECT_FALSE(damaged);
    // The last 8 bytes of the payload cannot hold a box header's tag and size; bytes there that
    // are not filler are damage all the same.
    block = test::EncodeBlock(test::CardBlock{});
    Bytes tailBox = Box(0);
    std::copy(tailBox.begin(), tailBox.begin() + 8, block.begin() + kPayloadEnd - 8);
    EXPECT_TRUE(WalkSizes(block, &damaged).empty());
    EXPECT_TRUE(damaged);
    block = BlockWith({Box(0)});
    // The box leaves three bytes of payload. Two are filler and the last becomes 0x00, so the one
    // good box is handed out and the walk still reports damage.
    StoreBe32(&block[kPayloadStart], kPayloadEnd - kPayloadStart - 3);
    block[kPayloadEnd - 1] = 0x00;
    EXPECT_EQ(WalkSizes(block, &damaged).size(), 1u);
    EXPECT_TRUE(damaged) << "a stray byte within the last header's room";
}

TEST(QboxTest, SizeHeaderAndFiller) {
    test::Qbox q;
    q.stream = 0x006F;
    q.sampleFlags = kSampleFlagTimestamp | kSampleFlagKeyFrame;
    q.boxFlags = kBoxFlagSample | kBoxFlagFirstFragment;
    q.timestamp = 0xA1B2C3D4;
    q.data.assign(5, 1);
    Bytes bytes = test::EncodeQbox(q);
    // 24 bytes of header and 5 of data. The timestamp adds four bytes to the plain header of 20.
    EXPECT_EQ(QboxSize(bytes.data()), 29u);
    QboxHeader h;
    ASSERT_TRUE(ParseQboxHeader(bytes.data(), bytes.size(), &h));
    EXPECT_EQ(h.Size, 29u);
    EXPECT_EQ(h.HeaderSize, 24u);
    EXPECT_EQ(h.StreamType, 0x006F);
    EXPECT_EQ(h.BoxFlags, q.boxFlags);
    EXPECT_EQ(h.Timestamp, 0xA1B2C3D4u);
    // Truncated to fewer bytes than the box claims.
    EXPECT_FALSE(ParseQboxHeader(bytes.data(), bytes.size() - 1, &h));
    bytes[5] = 'B';
    EXPECT_EQ(QboxSize(bytes.data()), 0u);
    EXPECT_FALSE(ParseQboxHeader(bytes.data(), bytes.size(), &h));

    const uint8_t run[] = {0xFF, 0xFF, 0x00, 0xFF};
    const uint8_t* p = run;
    // The pointer stops on the first byte that is not filler, and that byte is returned without
    // being consumed.
    EXPECT_EQ(SkipFiller(&p, run + 4), 0x00);
    EXPECT_EQ(p, run + 2);
    const uint8_t all[] = {0xFF, 0xFF};
    p = all;
    // With nothing but filler, the check is that the pointer stops at the given end.
    SkipFiller(&p, all + 2);
    EXPECT_EQ(p, all + 2);
}

TEST(DataFileNameTest, FolderSeparatorAndThreeDigits) {
    // A separator is added when the folder lacks one, but not for an empty folder, where it would
    // turn a relative name into one at the root.
    EXPECT_EQ(DataFileName("/card/", 0), "/card/zopt-h264_v1.dat000");
    EXPECT_EQ(DataFileName("/card", 42), "/card/zopt-h264_v1.dat042");
    EXPECT_EQ(DataFileName("", 999), "zopt-h264_v1.dat999");
}

// The fixture writer's media packing is walked by the product's walker: every fragment and
// configuration box must come out whole, with split frames reassembling to the original data.
TEST(PayloadWalkTest, PackedMediaWithSplitFrames) {
    test::MediaStream media;
    media.video = test::VideoConfig{};
    media.audio = test::AudioConfig{};
    Bytes bigFrame = test::LengthPrefixed({Bytes(300000, 0x65)});
    // This overwrites the length prefix as well. Steps of 7 repeat only after 256 bytes, so
    // fragments joined in the wrong place are likely to show.
    for (size_t i = 0; i < bigFrame.size(); ++i) bigFrame[i] = static_cast<uint8_t>(i * 7);
    media.samples.push_back({test::kQboxVideo, bigFrame, 0, true, true});
    media.samples.push_back({test::kQboxAudio, Bytes(300, 0x21), 10});
    std::vector<Bytes> payloads = test::PackPayloads(media);
    // The frame has to span several blocks, otherwise no continuation would be tested.
    ASSERT_GE(payloads.size(), 3u);
    Bytes gathered;
    int configs = 0;
    int audio = 0;
    for (const Bytes& payload : payloads) {
        test::CardBlock b;
        b.payload = payload;
        Bytes block = test::EncodeBlock(b);
        PayloadWalker walker(block.data());
        const uint8_t* box;
        uint32_t size;
        bool firstInBlock = true;
        while (walker.Next(&box, &size)) {
            QboxHeader h;
            ASSERT_TRUE(ParseQboxHeader(box, size, &h));
            if (h.SampleFlags & kSampleFlagConfig) {
                ++configs;
            } else if (h.BoxFlags & kBoxFlagFirstFragment) {
                // A first fragment starts the frame afresh and continuations are appended to it,
                // so the blocks have to be walked in order. The parsed header size is used because
                // a header may be longer than the plain 20 bytes.
                gathered.assign(box + h.HeaderSize, box + size);
            } else if (h.BoxFlags & kBoxFlagContinuation) {
                EXPECT_TRUE(firstInBlock) << "a continuation opens its block";
                gathered.insert(gathered.end(), box + h.HeaderSize, box + size);
            } else if (h.StreamType == kStreamAudio) {
                ++audio;
            }
            firstInBlock = false;
        }
    }
    EXPECT_EQ(gathered, bigFrame);
    EXPECT_EQ(audio, 1);
    EXPECT_EQ(configs, 2 * static_cast<int>(payloads.size()) - 2);  // not in two full blocks
}

}  // namespace
}  // namespace zopt
