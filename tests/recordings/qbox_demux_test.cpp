#include "recordings/qbox_demux.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "convert_test_probe.h"
#include "export/gpx_writer.h"
#include "export/mp4_writer.h"
#include "support/card_fixture.h"
#include "support/temp_dir.h"

namespace zopt {
namespace {

using test::Bytes;
using test::EncodeQbox;
using test::Qbox;
using test::Str;

constexpr uint32_t kFirst = 1u << 22;
constexpr uint32_t kCont = 1u << 23;

Bytes Frame(size_t n, uint8_t seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 7);
    return b;
}

Qbox Sample(uint16_t stream, const Bytes& data, bool key = false, uint32_t ts = 0) {
    Qbox q;
    q.stream = stream;
    q.boxFlags = 1;
    q.sampleFlags = 2u | (key ? 4u : 0u);
    q.timestamp = ts;
    q.data = data;
    return q;
}

// The fixture is the demultiplexer under test, so that the cases call it as the conversion does.
class QboxDemuxTest : public ::testing::Test, protected QboxDemux {
  protected:
    void SetUp() override {
        ASSERT_TRUE(QboxBegin(Mp4Path(), "", 60, 3600));
        // Configurations every part of these tests relies on.
        ASSERT_TRUE(Feed(test::VideoConfigQbox(test::VideoConfig{}, 0)));
        ASSERT_TRUE(Feed(test::AudioConfigQbox(test::AudioConfig{}, 0)));
    }
    void TearDown() override { QboxEnd(); }
    std::string Mp4Path() const { return dir_.Join("part.mp4"); }
    bool Feed(const Qbox& q) { return FeedBytes(EncodeQbox(q)); }
    bool FeedBytes(const Bytes& b) { return QboxFeed(b.data(), static_cast<uint32_t>(b.size())); }
    test::ProbedMp4 Close() {
        EXPECT_TRUE(QboxEnd());
        return test::ProbeMp4(Mp4Path());
    }

    test::TempDir dir_;
};

TEST_F(QboxDemuxTest, SplitBoxIsGatheredAndDispatchedOnceBeforeTheNextWholeBox) {
    Bytes frame = Frame(300, 1);
    Qbox first = Sample(2, Bytes(frame.begin(), frame.begin() + 100), true);
    first.boxFlags |= kFirst;
    Qbox cont1;  // a continuation with its own timestamp header
    cont1.boxFlags = 1 | kCont;
    cont1.sampleFlags = 2;
    cont1.data.assign(frame.begin() + 100, frame.begin() + 250);
    Qbox cont2;
    cont2.boxFlags = 1 | kCont;
    cont2.data.assign(frame.begin() + 250, frame.end());
    Bytes after = Frame(40, 9);
    EXPECT_TRUE(Feed(first));
    EXPECT_TRUE(QboxIsReassembling());
    EXPECT_TRUE(Feed(cont1));
    EXPECT_TRUE(Feed(cont2));
    EXPECT_TRUE(Feed(Sample(2, after)));
    EXPECT_FALSE(QboxIsReassembling());
    auto mp4 = Close();
    ASSERT_TRUE(mp4.ok);
    ASSERT_EQ(mp4.video.samples.size(), 2u);
    EXPECT_EQ(mp4.video.samples[0], Str(frame));
    EXPECT_EQ(mp4.video.samples[1], Str(after));
}

// Pieces that fill the reassembly buffer to its last byte are all kept: one frame of that size.
TEST_F(QboxDemuxTest, SplitBoxThatFillsTheBufferExactlyIsOneWholeFrame) {
    const size_t frameLength = kQboxReassemblyMax - 24;  // the first fragment's header is kept
    Bytes frame = Frame(frameLength, 5);
    Qbox first = Sample(2, Bytes(frame.begin(), frame.begin() + 500000), true);
    first.boxFlags |= kFirst;
    Qbox cont1;
    cont1.boxFlags = 1 | kCont;
    cont1.data.assign(frame.begin() + 500000, frame.begin() + 1000000);
    Qbox cont2;  // the last piece ends exactly at the buffer's end
    cont2.boxFlags = 1 | kCont;
    cont2.data.assign(frame.begin() + 1000000, frame.end());
    EXPECT_TRUE(Feed(first));
    EXPECT_TRUE(Feed(cont1));
    EXPECT_TRUE(Feed(cont2));
    EXPECT_TRUE(Feed(Sample(2, Frame(40, 9))));
    auto mp4 = Close();
    ASSERT_TRUE(mp4.ok);
    ASSERT_EQ(mp4.video.samples.size(), 2u);
    EXPECT_EQ(mp4.video.samples[0].size(), frameLength);
    EXPECT_TRUE(mp4.video.samples[0] == Str(frame));
}

TEST_F(QboxDemuxTest, FragmentEdgeCases) {
    Bytes a = Frame(80, 2), b = Frame(90, 3), c = Frame(70, 4);
    // A continuation with nothing being gathered is ignored.
    Qbox stray;
    stray.boxFlags = 1 | kCont;
    stray.data = Frame(60, 5);
    EXPECT_TRUE(Feed(stray));
    // Two first fragments in a row: the first goes out alone when the second arrives.
    Qbox firstA = Sample(2, a);
    firstA.boxFlags |= kFirst;
    Qbox firstB = Sample(2, b);
    firstB.boxFlags |= kFirst;
    EXPECT_TRUE(Feed(firstA));
    EXPECT_TRUE(Feed(firstB));
    // A split box pending when the part ends goes into the part with what was gathered.
    Qbox cont;
    cont.boxFlags = 1 | kCont;
    cont.data = c;
    EXPECT_TRUE(Feed(cont));
    auto mp4 = Close();
    ASSERT_TRUE(mp4.ok);
    ASSERT_EQ(mp4.video.samples.size(), 2u);
    EXPECT_EQ(mp4.video.samples[0], Str(a));
    EXPECT_EQ(mp4.video.samples[1], Str(b) + Str(c));
}

TEST_F(QboxDemuxTest, FirstFragmentLargerThanTheBufferFailsItsDispatch) {
    Qbox huge = Sample(2, Frame(kQboxReassemblyMax, 6));
    huge.boxFlags |= kFirst;
    EXPECT_TRUE(Feed(huge));
    // The whole box behind it is not dispatched either.
    EXPECT_FALSE(Feed(Sample(2, Frame(50, 7))));
    auto mp4 = Close();
    ASSERT_TRUE(mp4.ok);
    EXPECT_TRUE(mp4.video.samples.empty());
}

TEST_F(QboxDemuxTest, ContinuationsBeyondTheBufferAreDropped) {
    Qbox first = Sample(2, Frame(kQboxReassemblyMax - 1000, 1));
    first.boxFlags |= kFirst;
    Qbox fits;
    fits.boxFlags = 1 | kCont;
    fits.data = Frame(500, 2);
    Qbox over;
    over.boxFlags = 1 | kCont;
    over.data = Frame(2000, 3);
    EXPECT_TRUE(Feed(first));
    EXPECT_TRUE(Feed(fits));
    EXPECT_TRUE(Feed(over));
    auto mp4 = Close();
    ASSERT_TRUE(mp4.ok);
    ASSERT_EQ(mp4.video.samples.size(), 1u);
    EXPECT_EQ(mp4.video.samples[0].size(), kQboxReassemblyMax - 1000 + 500);
}

TEST_F(QboxDemuxTest, StreamsAndShortFrames) {
    EXPECT_TRUE(Feed(Sample(7, Frame(50, 1))));  // unknown stream: nothing
    EXPECT_TRUE(Feed(Sample(2, Frame(23, 1))));  // video frame too short to keep
    EXPECT_TRUE(Feed(Sample(2, Bytes())));       // 24-byte box: no frame
    EXPECT_TRUE(Feed(Sample(1, Frame(5, 1))));   // audio frames of any length
    EXPECT_TRUE(Feed(Sample(2, Frame(24, 1))));  // shortest video frame kept
    Qbox config = test::AudioConfigQbox(test::AudioConfig{}, 0);
    config.stream = 9;  // a configuration of an unknown stream
    EXPECT_TRUE(Feed(config));
    Bytes notQbox = EncodeQbox(Sample(2, Frame(40, 1)));
    notQbox[4] = 'x';
    EXPECT_TRUE(FeedBytes(notQbox));  // not a box: ignored by the feed
    EXPECT_FALSE(QboxDispatch(notQbox.data(), static_cast<uint32_t>(notQbox.size())));
    auto mp4 = Close();
    ASSERT_TRUE(mp4.ok);
    EXPECT_EQ(mp4.video.samples.size(), 1u);
    EXPECT_EQ(mp4.audio.samples.size(), 1u);
}

TEST_F(QboxDemuxTest, DamagedLengthsAreDroppedAndReported) {
    struct Case {
        const char* what;
        Bytes box;
    };
    std::vector<Case> cases;
    {
        Bytes b = EncodeQbox(Sample(2, Frame(40, 1)));
        b[3] += 1;  // size field one byte past the box
        cases.push_back({"size past the box", b});
    }
    {
        Qbox q = Sample(2, Bytes());
        Bytes b = EncodeQbox(q);
        b.resize(20);
        b[3] = 20;  // 20 bytes, but the sample flags announce a timestamp
        cases.push_back({"timestamp outside the box", b});
    }
    const test::VideoConfig video;
    {
        Qbox q = test::VideoConfigQbox(video, 0);
        q.data[16 + 3] = 200;  // sequence parameter set length past the box
        cases.push_back({"sps length", EncodeQbox(q)});
    }
    {
        Qbox q = test::VideoConfigQbox(video, 0);
        size_t ppsLength = 16 + 4 + video.sps.size() + 3;
        q.data[ppsLength] = 5;  // picture parameter set length one past the box
        cases.push_back({"pps length", EncodeQbox(q)});
    }
    {
        test::AudioConfig a;
        Qbox q = test::AudioConfigQbox(a, 0);
        q.data.resize(10);  // figures cut short
        cases.push_back({"audio figures", EncodeQbox(q)});
    }
    {
        Qbox q = Sample(2, Frame(100, 1));
        q.boxFlags |= kFirst;
        Bytes b = EncodeQbox(q);
        b[3] = 10;  // first fragment shorter than its header
        b[2] = 0;
        cases.push_back({"first fragment size", b});
    }
    for (const Case& c : cases) {
        EXPECT_FALSE(FeedBytes(c.box)) << c.what;
        EXPECT_FALSE(QboxIsReassembling()) << c.what;
    }
    auto mp4 = Close();
    ASSERT_TRUE(mp4.ok);
    EXPECT_TRUE(mp4.video.samples.empty());
    // The damaged configurations changed nothing: the stored ones still make a valid track.
    EXPECT_TRUE(mp4.video.present);
}

TEST_F(QboxDemuxTest, ChunksStartAtKeyFramesAt200AudioFramesAndAtFlushBoxes) {
    // Two video frames, then a key frame: the key frame starts a new chunk.
    EXPECT_TRUE(Feed(Sample(2, Frame(30, 1), true)));
    EXPECT_TRUE(Feed(Sample(2, Frame(30, 2))));
    EXPECT_TRUE(Feed(Sample(2, Frame(30, 3), true)));
    EXPECT_TRUE(Feed(Sample(2, Frame(30, 4))));
    // A box with only the flush bit writes what waits.
    Qbox flush;
    flush.boxFlags = 2;
    EXPECT_TRUE(Feed(flush));
    // 200 audio frames wait; the next sample box of any stream flushes them first.
    for (int i = 0; i < 200; ++i) EXPECT_TRUE(Feed(Sample(1, Frame(8, uint8_t(i)))));
    EXPECT_EQ(Mp4Output().PendingAudioCount(), 200u);
    EXPECT_TRUE(Feed(Sample(7, Frame(8, 1))));
    EXPECT_EQ(Mp4Output().PendingAudioCount(), 0u);
    EXPECT_TRUE(Feed(Sample(1, Frame(8, 1))));
    auto mp4 = Close();
    ASSERT_TRUE(mp4.ok);
    EXPECT_EQ(mp4.video.chunkFrames, (std::vector<uint32_t>{2, 2}));
    EXPECT_EQ(mp4.audio.chunkFrames, (std::vector<uint32_t>{200, 1}));
}

TEST_F(QboxDemuxTest, NmeaTextGoesToTheTrackFile) {
    QboxEnd();
    std::string gpx = dir_.Join("track.gpx");
    ASSERT_TRUE(QboxBegin(dir_.Join("track.mp4"), gpx, 10, 3600));
    std::string rmc = "$GPRMC,140702,A,5530.000,N,03730.000,E,0.0,0.0,050309,,*00";
    Qbox q;
    q.stream = 0x6F;
    q.boxFlags = 1;
    q.data.assign(rmc.begin(), rmc.end());
    EXPECT_TRUE(Feed(q));
    EXPECT_TRUE(QboxEnd());
    std::string text = test::ReadFile(gpx);
    EXPECT_NE(text.find("<trkpt lat=\"55.500000\" lon=\"37.500000\">"), std::string::npos) << text;
    EXPECT_NE(text.find("</gpx>"), std::string::npos);
    EXPECT_FALSE(GpxOutput().GpxIsOpen());
}

TEST_F(QboxDemuxTest, PartThatCannotBeCreatedFailsAndLeavesNoTrackFile) {
    QboxEnd();
    EXPECT_FALSE(QboxBegin(dir_.Join("missing/part.mp4"), dir_.Join("track.gpx"), 10, 3600));
    EXPECT_FALSE(GpxOutput().GpxIsOpen());
    EXPECT_FALSE(std::filesystem::exists(dir_.Join("track.gpx"))) << "a track without its part";
}

}  // namespace
}  // namespace zopt
