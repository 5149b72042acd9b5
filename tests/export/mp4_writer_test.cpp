/*
 * Checks the MP4 writer against files built here byte by byte, and against the index it must keep
 * when limits, bad settings or failed writes get in the way. A part runs through Mp4Create,
 * Mp4Start, frames with flushes between them, Mp4WriteHeaders and Mp4Free, and Finish does the
 * closing steps for most cases. Frames wait until a flush turns them into an indexed chunk:
 * BoxListTotal gives the bytes indexed so far and Mp4PendingBytes those still waiting. Failing
 * writes come from a lowered file size limit or from faults injected into each file operation in
 * turn.
 */
#include "export/mp4_writer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "export/mp4_box_list.h"
#include "mp4_test_support.h"
#include "support/fault_table.h"
#include "support/temp_dir.h"

namespace zopt {
namespace {

using test::Be16;
using test::Be32;
using test::Box;
using test::FindBox;
using test::FullBox;
using test::ReadBe32;
using test::Zeros;

// The expected files are written out here from the layout tables, independently of the writer.
std::string Matrix() {
    // The identity matrix: the ones are 16.16 fixed point, except the last, which is 2.30 and so
    // reads 0x40000000.
    return Be32(0x00010000) + Be32(0) + Be32(0) + Be32(0) + Be32(0x00010000) + Be32(0) + Be32(0) +
           Be32(0) + Be32(0x40000000);
}

std::string Ftyp() {
    return Box("ftyp", std::string("klm4") + Be32(0) + "avc1" + "mp42" + "isom");
}

std::string Mvhd(uint32_t duration) {
    // The time scale is 1000, so the movie duration is in milliseconds.
    return FullBox("mvhd", 0,
                   Be32(0) + Be32(0) + Be32(1000) + Be32(duration) + Be32(0x00010000) +
                       Be16(0x0100) + Be16(0) + Be32(0) + Be32(0) + Matrix() + Zeros(24) +
                       Be32(0xFFFFFFFF));
}

std::string Tkhd(uint32_t id, uint32_t duration, uint32_t volume, uint32_t width, uint32_t height) {
    // Width and height are 16.16 fixed point, hence the shift by 16. The duration uses the movie's
    // milliseconds and not the track's own scale.
    return FullBox("tkhd", 1,
                   Be32(0) + Be32(0) + Be32(id) + Be32(0) + Be32(duration) + Be32(0) + Be32(0) +
                       Be16(0) + Be16(0) + Be16(volume) + Be16(0) + Matrix() + Be32(width << 16) +
                       Be32(height << 16));
}

std::string Mdhd(uint32_t scale, uint32_t duration) {
    // Here the duration counts in the track's own scale, such as 3600 of 90000 for one video
    // frame. 0x15C7 is the packed language "eng", which the last helper test also checks.
    return FullBox("mdhd", 0,
                   Be32(0) + Be32(0) + Be32(scale) + Be32(duration) + Be16(0x15C7) + Be16(0));
}

std::string Hdlr(const char* type, const char* name) {
    // Appending a C string drops its closing zero, so the one that ends the name is added by hand.
    return FullBox("hdlr", 0, Be32(0) + type + Zeros(12) + name + std::string(1, '\0'));
}

std::string Dinf() {
    // Flag 1 on the url entry says that the media lies in this same file, so no location follows.
    return Box("dinf", FullBox("dref", 0, Be32(1) + FullBox("url ", 1, "")));
}

// The tables of a track with one sample in one chunk: one duration run, one size, one chunk entry
// and one offset. The 0 before the count in stsz means that sizes are listed one by one.
std::string Tables(uint32_t duration, uint32_t sampleLength, uint32_t chunkOffset) {
    return FullBox("stts", 0, Be32(1) + Be32(1) + Be32(duration)) +
           FullBox("stsz", 0, Be32(0) + Be32(1) + Be32(sampleLength)) +
           FullBox("stsc", 0, Be32(1) + Be32(1) + Be32(1) + Be32(1)) +
           FullBox("stco", 0, Be32(1) + Be32(chunkOffset));
}

std::string Udta(uint32_t check) {
    return Box("udta", Box("kalb", Be32(check)));
}

// The first four bytes are the length of what follows: 0x0C = 12, and 12 + 4 = 16 bytes in all.
// The explicit lengths are needed because the literals contain zero bytes.
const std::string kSps =
    std::string("\x00\x00\x00\x0C\x67\x42\xC0\x1E\xD9\x01\x40\x7B\x20\x00\x00\x03", 16);
const std::string kPps = std::string("\x00\x00\x00\x04\x68\xCE\x3C\x80", 8);
const std::string kAacConfig = "\x11\x90";

// The pattern repeats after 256 bytes, and the seed shifts it, so frames of different seeds differ
// at each position and a mix-up shows in a comparison.
std::string Bytes(size_t n, int seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = char(i * 7 + seed);
    return s;
}

const uint8_t* U8(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

// The fixture is the writer under test, so that the cases call it as the demultiplexer does.
class Mp4WriterTest : public ::testing::Test, protected Mp4Writer {
  protected:
    // Closes the part as the conversion does and gives the file's bytes.
    std::string Finish() {
        // Waiting frames must be indexed before the headers are written from the index, and the
        // file is read back after Mp4Free. These are EXPECT checks because ASSERT cannot be used
        // in a function that returns a value.
        EXPECT_TRUE(FlushChunks());
        EXPECT_TRUE(Mp4WriteHeaders());
        EXPECT_TRUE(Mp4Free());
        return test::ReadFile(path_);
    }
    test::TempDir dir_;
    // Uses dir_ in its initializer, so it must stay declared after it.
    std::string path_ = dir_.Join("part.mp4");
};

TEST_F(Mp4WriterTest, EmptyPartIs172Bytes) {
    ASSERT_TRUE(Mp4Create(path_, 10, 3600));
    ASSERT_TRUE(Mp4Start());
    // 28 bytes of ftyp, 8 of mdat and 136 of moov.
    std::string want = Ftyp() + Box("mdat", "") + Box("moov", Mvhd(0) + Udta(0));
    ASSERT_EQ(want.size(), 172u);
    EXPECT_EQ(Finish(), want);
}

TEST_F(Mp4WriterTest, OneVideoAndOneAudioFrameGive1222Bytes) {
    const std::string video = Bytes(100, 1), audio = Bytes(10, 2);
    ASSERT_TRUE(Mp4Create(path_, 10, 3600));
    ASSERT_TRUE(Mp4Start());
    ASSERT_TRUE(SetVideoConfig(320, 240, 3600, U8(kSps), 16, U8(kPps), 8));
    ASSERT_TRUE(SetAudioConfig(48000, 16, 2, U8(kAacConfig), 2));
    ASSERT_TRUE(AddVideoFrame(U8(video), 100, 0));
    ASSERT_TRUE(AddAudioFrame(U8(audio), 10, 0));
    ASSERT_TRUE(FlushChunks());
    // 28 + 8 + 100 + 10: the end of the media, where moov will start.
    EXPECT_EQ(BoxListTotal(), 146u);

    // The compressor name is a field of 32 bytes: a length byte of 10, the ten characters and 21
    // zeros. The two values 0x00480000 are 72 dpi in 16.16 fixed point.
    std::string avc1 = Zeros(6) + Be16(1) + Be16(0) + Be16(0) + Zeros(12) + Be16(320) + Be16(240) +
                       Be32(0x00480000) + Be32(0x00480000) + Be32(0) + Be16(1) +
                       std::string(1, '\x0A') + "AVC Coding" + Zeros(21) + Be16(0x0018) +
                       Be16(0xFFFF);
    // The bytes 42 C0 1E repeat profile, compatibility and level from the sequence set. avcC wants
    // 16-bit lengths where the sets carry 32-bit ones, so substr(2) drops the upper half of each
    // prefix.
    std::string avcC =
        std::string("\x01\x42\xC0\x1E\xFF\xE1", 6) + kSps.substr(2) + "\x01" + kPps.substr(2);
    std::string videoTrak = Box(
        "trak",
        Tkhd(1, 40, 0, 320, 240) +
            Box("mdia",
                Mdhd(90000, 3600) + Hdlr("vide", "AVC Video Handler") +
                    Box("minf",
                        FullBox("vmhd", 1, Zeros(8)) + Dinf() +
                            Box("stbl", FullBox("stsd", 0,
                                                Be32(1) + Box("avc1", avc1 + Box("avcC", avcC))) +
                                            Tables(3600, 100, 36)))));
    // The lengths nest: 0x11 = 17 covers 13 bytes of decoder settings and the 4 of the
    // configuration part. 0x19 = 25 covers 3 bytes of its own, 2 + 17 for that descriptor and 3
    // for the last one. A longer configuration would change both.
    std::string esds = std::string("\x03\x19\x00\x02\x00\x04\x11\x40\x15", 9) + Zeros(3) + Be32(0) +
                       Be32(0) + "\x05\x02" + kAacConfig + "\x06\x01\x02";
    std::string mp4a = Zeros(6) + Be16(1) + Be32(0) + Be32(0) + Be16(2) + Be16(16) + Be16(0) +
                       Be16(0) + Be32(48000u << 16);
    // 1024 samples at 48000 Hz last 21.33 ms, which the integer division cuts to 21. The chunk
    // starts at 136, behind the header bytes and the 100 bytes of video.
    std::string audioTrak = Box(
        "trak",
        Tkhd(2, 10240 / 480, 0x0100, 0, 0) +
            Box("mdia",
                Mdhd(48000, 1024) + Hdlr("soun", "AAC Audio Handler") +
                    Box("minf",
                        FullBox("smhd", 0, Zeros(4)) + Dinf() +
                            Box("stbl",
                                FullBox("stsd", 0,
                                        Be32(1) + Box("mp4a", mp4a + FullBox("esds", 0, esds))) +
                                    Tables(1024, 10, 136)))));
    const uint32_t check = test::BitwiseCrc(audio) ^ test::BitwiseCrc(video);
    // Video comes first in mdat although neither track was flushed alone. The movie lasts 3600 /
    // 90000 s = 40 ms, the length of the video track.
    std::string want = Ftyp() + Box("mdat", video + audio) +
                       Box("moov", Mvhd(40) + videoTrak + audioTrak + Udta(check));
    ASSERT_EQ(want.size(), 1222u);
    ASSERT_EQ(videoTrak.size(), 495u);
    ASSERT_EQ(audioTrak.size(), 445u);
    std::string got = Finish();
    // Equal sizes are required before the loop, which indexes both strings and names the first
    // byte that differs.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(uint8_t(got[i]), uint8_t(want[i])) << "first difference at byte " << i;
}

// Video frames reach the file as they come, so a flush of the audio chunk alone must not put the
// audio where the waiting video frames already lie; the size of a part counts waiting frames.
TEST_F(Mp4WriterTest, AudioFlushWhileVideoWaitsIndexesTheVideoChunkFirst) {
    const std::string video = Bytes(100, 1), audio = Bytes(10, 2);
    ASSERT_TRUE(Mp4Create(path_, 10, 3600));
    ASSERT_TRUE(Mp4Start());
    ASSERT_TRUE(AddVideoFrame(U8(video), 100, 0));
    ASSERT_TRUE(AddAudioFrame(U8(audio), 10, 0));
    // The total still stands at the start of the media, 28 + 8 = 36, since neither frame is in a
    // chunk yet; both count as pending.
    EXPECT_EQ(BoxListTotal(), 36u);
    EXPECT_EQ(Mp4PendingBytes(), 110u);
    // Flushing the audio must index the waiting video first: the total rises by 110 and not by 10,
    // and nothing is left pending.
    ASSERT_TRUE(FlushAudioChunk());
    EXPECT_EQ(BoxListTotal(), 146u);
    EXPECT_EQ(Mp4PendingBytes(), 0u);
    std::string file = Finish();
    EXPECT_EQ(file.substr(36, 110), video + audio);
    const uint32_t chunkOffsets[] = {36, 136};  // video track first, then audio
    for (int t = 0; t < 2; ++t) {
        size_t trak = FindBox(file, "moov/trak", t);
        ASSERT_NE(trak, std::string::npos);
        // FindBox gives the start of a box's contents, so the box itself starts 8 bytes earlier
        // and ends at that point plus its size. This range keeps the search inside the one track.
        size_t stco =
            FindBox(file, "mdia/minf/stbl/stco", 0, trak, trak - 8 + ReadBe32(file, trak - 8));
        ASSERT_NE(stco, std::string::npos);
        EXPECT_EQ(ReadBe32(file, stco + 4), 1u);
        EXPECT_EQ(ReadBe32(file, stco + 8), chunkOffsets[t]);
    }
}

TEST_F(Mp4WriterTest, AudioOnlyPartHasTrackTwoAndNoMovieDuration) {
    ASSERT_TRUE(Mp4Create(path_, 10, 3600));
    ASSERT_TRUE(Mp4Start());
    const std::string audio = Bytes(50, 3);
    ASSERT_TRUE(AddAudioFrame(U8(audio), 50, 0));
    std::string file = Finish();
    size_t mvhd = FindBox(file, "moov/mvhd");
    ASSERT_NE(mvhd, std::string::npos);
    // The movie duration follows four version bytes and three words. It stays 0 because it comes
    // from the video track, which is missing here.
    EXPECT_EQ(ReadBe32(file, mvhd + 4 + 12), 0u);
    size_t tkhd = FindBox(file, "moov/trak/tkhd");
    ASSERT_NE(tkhd, std::string::npos);
    // The audio track keeps number 2 even when it is the sole track in the file.
    EXPECT_EQ(ReadBe32(file, tkhd + 4 + 8), 2u);
    EXPECT_EQ(FindBox(file, "moov/trak", 1), std::string::npos);
    EXPECT_EQ(ReadBe32(file, FindBox(file, "moov/udta/kalb")), test::BitwiseCrc(audio));
}

TEST_F(Mp4WriterTest, FramesAreRefusedAtTheLimitsAndWhenEmpty) {
    ASSERT_TRUE(Mp4Create(path_, 1000, 3600));  // 31250 slots a stream
    ASSERT_TRUE(Mp4Start());
    const uint8_t byte = 7;
    EXPECT_FALSE(AddVideoFrame(&byte, 0, 0));
    for (uint32_t i = 0; i < kMp4MaxPendingFrames; ++i)
        ASSERT_TRUE(AddAudioFrame(&byte, 1, i)) << i;
    // The waiting list is full, so one more frame is refused without disturbing those that wait.
    // The flush empties the list, and the same part then takes frames again.
    EXPECT_FALSE(AddAudioFrame(&byte, 1, 0));
    EXPECT_EQ(PendingAudioCount(), kMp4MaxPendingFrames);
    ASSERT_TRUE(FlushAudioChunk());
    EXPECT_EQ(PendingAudioCount(), 0u);
    EXPECT_TRUE(AddAudioFrame(&byte, 1, 0));
}

// Records shorter than a second, or whose frames come a little faster than their length says,
// keep every frame.
TEST_F(Mp4WriterTest, ShortRecordsKeepTheirFrames) {
    struct Case {
        uint64_t seconds;
        uint32_t period;
        uint32_t videoFrames;
        uint32_t audioFrames;
    };
    // The frame counts run a second past the stated length: 47 audio frames of 1024 samples are
    // about 1 s, 94 about 2 s and 141 about 3 s at 48000 Hz. The last case has a period so long
    // that the length divided by it gives no frames at all, yet three must fit.
    const Case cases[] = {
        {0, 3600, 25, 47}, {1, 3600, 50, 94}, {2, 1500, 180, 141}, {0, 0x40000000u, 3, 3}};
    const uint8_t byte = 1;
    for (const auto& c : cases) {
        // Without this Mp4Create would refuse the path, since it does not open a file that exists.
        std::filesystem::remove(path_);  // the file of the case before
        ASSERT_TRUE(Mp4Create(path_, c.seconds, c.period));
        ASSERT_TRUE(Mp4Start());
        for (uint32_t i = 0; i < c.videoFrames; ++i)
            ASSERT_TRUE(AddVideoFrame(&byte, 1, i)) << c.seconds << " s, frame " << i;
        for (uint32_t i = 0; i < c.audioFrames; ++i)
            ASSERT_TRUE(AddAudioFrame(&byte, 1, i)) << c.seconds << " s, audio frame " << i;
        Mp4Free();
    }
}

TEST_F(Mp4WriterTest, BadConfigurationLengthsAreRefused) {
    std::string badPrefix = kSps;
    // The prefix now claims 13 bytes where 12 follow.
    badPrefix[3] = 0x0D;
    struct Case {
        const char* what;
        std::string sps, pps;
    };
    // The limit of 64 bytes includes the prefix: 4 + 61 = 65 is one too many.
    const Case cases[] = {
        {"sequence set shorter than prefix and profile", kSps.substr(0, 7), kPps},
        {"sequence set over 64 bytes", Be32(61) + std::string(61, 'x'), kPps},
        {"prefix disagrees with length", badPrefix, kPps},
        {"picture set of prefix only", kSps, Be32(0)},
        {"picture set over 64 bytes", kSps, Be32(61) + std::string(61, 'x')},
    };
    ASSERT_TRUE(Mp4Create(path_, 10, 3600));
    ASSERT_TRUE(Mp4Start());
    ASSERT_TRUE(SetVideoConfig(320, 240, 3600, U8(kSps), 16, U8(kPps), 8));
    // The refused calls carry another picture size and period, so a setting taken over before the
    // refusal would show in the file checked at the end.
    for (const auto& c : cases)
        EXPECT_FALSE(SetVideoConfig(640, 480, 1800, U8(c.sps), uint32_t(c.sps.size()), U8(c.pps),
                                    uint32_t(c.pps.size())))
            << c.what;
    std::string aac(65, '\x11');
    EXPECT_FALSE(SetAudioConfig(48000, 16, 2, U8(aac), 65));
    // A null pointer with a length is refused; FlushWithoutFramesMakesNoChunkAndZeroRatesAreSafe
    // shows that null with length 0 is accepted.
    EXPECT_FALSE(SetAudioConfig(48000, 16, 2, nullptr, 2));
    EXPECT_TRUE(SetAudioConfig(48000, 16, 2, U8(aac), 64));

    // The refused configurations left the earlier one in force.
    std::string file = Finish();
    size_t tkhd = FindBox(file, "moov/trak/tkhd");
    ASSERT_NE(tkhd, std::string::npos);
    // Width follows four version bytes and 72 bytes of other fields, in 16.16 fixed point. 320 and
    // not 640 shows that the first configuration held.
    EXPECT_EQ(ReadBe32(file, tkhd + 4 + 72), 320u << 16);
}

TEST_F(Mp4WriterTest, ConfigurationStaysInForceForTheNextPart) {
    ASSERT_TRUE(Mp4Create(path_, 10, 3600));
    ASSERT_TRUE(Mp4Start());
    ASSERT_TRUE(SetVideoConfig(320, 240, 3600, U8(kSps), 16, U8(kPps), 8));
    Finish();
    // The second part needs a new path, because the first file is still there. SetVideoConfig is
    // not called again, so the sequence set found below must come from the earlier call.
    path_ = dir_.Join("next.mp4");
    ASSERT_TRUE(Mp4Create(path_, 10, 3600));
    ASSERT_TRUE(Mp4Start());
    const std::string frame = Bytes(30, 4);
    ASSERT_TRUE(AddVideoFrame(U8(frame), 30, 0));
    std::string file = Finish();
    EXPECT_NE(file.find(kSps.substr(4)), std::string::npos);
    EXPECT_EQ(ReadBe32(file, FindBox(file, "moov/mvhd") + 4 + 12), 40u);
}

TEST_F(Mp4WriterTest, FlushWithoutFramesMakesNoChunkAndZeroRatesAreSafe) {
    ASSERT_TRUE(Mp4Create(path_, 10, 3600));
    ASSERT_TRUE(Mp4Start());
    // An empty flush succeeds and leaves the total at the start of the media.
    EXPECT_TRUE(FlushChunks());
    EXPECT_EQ(BoxListTotal(), 36u);
    ASSERT_TRUE(SetAudioConfig(0, 16, 1, nullptr, 0));  // no divisor for the track duration
    const uint8_t byte = 1;
    ASSERT_TRUE(AddAudioFrame(&byte, 1, 0));
    std::string file = Finish();
    // The track duration is samples divided by rate; with a rate of 0 it is written as 0 instead
    // of dividing.
    EXPECT_EQ(ReadBe32(file, FindBox(file, "moov/trak/tkhd") + 4 + 16), 0u);
}

TEST_F(Mp4WriterTest, CreateFailures) {
    EXPECT_FALSE(Mp4Create(path_, 10, 0));
    EXPECT_FALSE(Mp4Create(dir_.Join("missing/part.mp4"), 10, 3600));
    // A file that is there is never written, whatever it holds.
    test::WriteFile(path_, "complete");
    EXPECT_FALSE(Mp4Create(path_, 10, 3600));
    EXPECT_EQ(Mp4LastError().code, EEXIST);
    EXPECT_EQ(test::ReadFile(path_), "complete");
    // After a failed create no part is open, so starting, adding frames and writing headers must
    // all report failure.
    EXPECT_FALSE(Mp4Start());
    const uint8_t byte = 1;
    EXPECT_FALSE(AddVideoFrame(&byte, 1, 0));
    EXPECT_FALSE(Mp4WriteHeaders());
}

// Lowers the process's file size limit so that writes past it fail, as on a full disk.
class FileSizeLimit {
  public:
    // By default SIGXFSZ ends the process, so it is ignored and the write fails with an error
    // instead. A write that crosses the limit still stores the bytes up to it. Just the soft limit
    // is lowered, because an ordinary process could not raise the hard one again.
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit lower = previous_;
        lower.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    // Restores the limit before the signal handler. The limit holds for the whole process, so an
    // object of this class should live no longer than the writes it is meant to stop.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

  private:
    rlimit previous_{};
    void (*previousHandler_)(int);
};

TEST_F(Mp4WriterTest, PartlyFailedChunkKeepsIndexInStepWithTheFile) {
    ASSERT_TRUE(Mp4Create(path_, 10, 3600));
    ASSERT_TRUE(Mp4Start());
    const std::string frame = Bytes(100, 5);
    {
        // The first frame fills bytes 36 to 135; of the second, 50 bytes fit before the limit at
        // 186.
        FileSizeLimit limit(36 + 150);  // the first frame fits, the second only in part
        // Video frames go to the file as they come; the failure shows when the chunk is indexed.
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(AddVideoFrame(U8(frame), 100, i));
        EXPECT_FALSE(FlushVideoChunk());
    }
    // The total falls back to the end of the last whole frame, 36 + 100. The next frame is written
    // from there, over the remains of the cut one.
    EXPECT_EQ(BoxListTotal(), 136u);
    ASSERT_TRUE(AddVideoFrame(U8(frame), 100, 3));
    std::string file = Finish();
    const size_t stsz = FindBox(file, "moov/trak/mdia/minf/stbl/stsz");
    const size_t stsc = FindBox(file, "moov/trak/mdia/minf/stbl/stsc");
    const size_t stco = FindBox(file, "moov/trak/mdia/minf/stbl/stco");
    ASSERT_NE(stsz, std::string::npos);
    EXPECT_EQ(ReadBe32(file, stsz + 8), 2u);  // samples
    ASSERT_EQ(ReadBe32(file, stsc + 4), 2u);  // chunks, one frame each
    // Entries of stsc are 12 bytes long and start 8 bytes into the contents, with samples per
    // chunk as their second word; hence 8 + 4 and 20 + 4.
    EXPECT_EQ(ReadBe32(file, stsc + 8 + 4), 1u);
    EXPECT_EQ(ReadBe32(file, stsc + 20 + 4), 1u);
    EXPECT_EQ(ReadBe32(file, stco + 8), 36u);
    EXPECT_EQ(ReadBe32(file, stco + 12), 136u);
    // Two frames end at 236, where moov starts. Its size must reach exactly to the end of the
    // file, so no leftover bytes lie behind it.
    EXPECT_EQ(file.size(), 36u + 200u + ReadBe32(file, 236));
}

// A chunk of several MiB reaches the file in gathered pieces and, for a frame too long to
// gather, straight from the caller; the pieces must join up exactly, and a write failing in the
// middle must leave an index of only the frames that reached the file whole.
TEST_F(Mp4WriterTest, LongChunkIsWrittenWholeAndAFailureInItCutsTheIndex) {
    // Ten frames of about 300 kB, one of 2621440 bytes and five of 70001. The lengths are uneven
    // so that frame borders do not fall on round offsets.
    std::vector<std::string> frames;
    frames.reserve(16);
    for (int i = 0; i < 10; ++i) frames.push_back(Bytes(300000 + i, i));
    frames.push_back(Bytes((5u << 20) / 2, 50));
    for (int i = 0; i < 5; ++i) frames.push_back(Bytes(70001, 60 + i));
    std::string media;
    for (const std::string& f : frames) media += f;

    ASSERT_TRUE(Mp4Create(path_, 10, 3600));
    ASSERT_TRUE(Mp4Start());
    for (size_t i = 0; i < frames.size(); ++i)
        ASSERT_TRUE(AddVideoFrame(U8(frames[i]), static_cast<uint32_t>(frames[i].size()), i));
    std::string file = Finish();
    ASSERT_GE(file.size(), 36 + media.size());
    // Compared as a bool, so a failure does not print megabytes of media.
    EXPECT_TRUE(file.compare(36, media.size(), media) == 0);
    EXPECT_EQ(ReadBe32(file, FindBox(file, "moov/trak/mdia/minf/stbl/stsz") + 8), frames.size());

    size_t wholeFrames = 10;
    uint64_t wholeBytes = 0;
    for (size_t i = 0; i < wholeFrames; ++i) wholeBytes += frames[i].size();
    path_ = dir_.Join("cut.mp4");
    ASSERT_TRUE(Mp4Create(path_, 10, 3600));
    ASSERT_TRUE(Mp4Start());
    {
        // The ten whole frames take 3000045 bytes, so the limit falls 100000 bytes into the long
        // one. The adds below still succeed, and the flush reports the failure.
        FileSizeLimit limit(36 + wholeBytes + 100000);  // the long frame fits only in part
        for (size_t i = 0; i < frames.size(); ++i)
            ASSERT_TRUE(AddVideoFrame(U8(frames[i]), static_cast<uint32_t>(frames[i].size()), i));
        EXPECT_FALSE(FlushVideoChunk());
    }
    // Everything from the long frame on is dropped from the index, including later frames that are
    // short.
    EXPECT_EQ(BoxListTotal(), 36 + wholeBytes);
    file = Finish();
    EXPECT_TRUE(file.compare(36, wholeBytes, media, 0, wholeBytes) == 0);
    EXPECT_EQ(ReadBe32(file, FindBox(file, "moov/trak/mdia/minf/stbl/stsz") + 8), wholeFrames);
}

TEST_F(Mp4WriterTest, HeaderWriteFailureIsReported) {
    ASSERT_TRUE(Mp4Create(path_, 10, 3600));
    ASSERT_TRUE(Mp4Start());
    const std::string frame = Bytes(100, 6);
    ASSERT_TRUE(AddVideoFrame(U8(frame), 100, 0));
    ASSERT_TRUE(FlushChunks());
    // The media ends at 136, so 14 bytes of the headers fit before the limit. The limit also
    // covers Mp4Free, whose result is not checked here.
    FileSizeLimit limit(150);
    EXPECT_FALSE(Mp4WriteHeaders());
    Mp4Free();
}

TEST(Mp4Helpers, BigEndianAndLanguage) {
    uint8_t b[4];
    PutU32BE(b, 0x12345678);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b), 4), "\x12\x34\x56\x78");
    PutU16BE(b, 0xABCD);
    EXPECT_EQ(b[0], 0xAB);
    EXPECT_EQ(b[1], 0xCD);
    PutLanguage(b, "eng");
    // Each letter takes five bits, counted from a = 1: e is 5, n is 14 and g is 7, so 5 << 10 | 14
    // << 5 | 7 = 0x15C7.
    EXPECT_EQ(b[0] << 8 | b[1], 0x15C7);
}

}  // namespace
}  // namespace zopt

namespace zopt {
namespace {

// Every file operation of a part made to fail in turn: the part's calls report the failure and
// the writer tells it with the file's path and the system's reason. (An MP4 file grows as the
// frames come; a failed part stays as far as it got, as the conversion expects.) Each run has a
// writer of its own, as each conversion has.
TEST_F(Mp4WriterTest, EveryFailedStepIsToldWithItsReason) {
    const std::string video = Bytes(3000, 1), audio = Bytes(200, 2);
    std::optional<Mp4Writer> writer;
    test::FailEachOperation(
        [&] {
            // Replacing the writer destroys the one of the run before; then its file is removed,
            // since Mp4Create refuses an existing path.
            writer.emplace();
            std::filesystem::remove(path_);
        },
        [&](platform::IoError* error) {
            Mp4Writer& w = *writer;
            bool ok = w.Mp4Create(path_, 10, 3600) && w.Mp4Start();
            // The loop ends at the first failure, and && skips the calls after it, so later steps
            // cannot cover up the error that is to be told.
            for (uint32_t i = 0; ok && i < 3; ++i) {
                ok = w.AddVideoFrame(U8(video), 3000, i * 3600) &&
                     w.AddAudioFrame(U8(audio), 200, i * 3600) && w.FlushChunks();
            }
            ok = ok && w.Mp4WriteHeaders();
            // Mp4Free stands before the && so that it runs even after a failure; the other way
            // round a failed part would stay open. The error is read after it, so a failure in
            // closing is told as well.
            ok = w.Mp4Free() && ok;
            *error = w.Mp4LastError();
            return ok;
        },
        [&](const test::FaultRun& run, uint64_t) {
            // Whichever operation was made to fail, the part as a whole must report it, with this
            // path and the reason.
            EXPECT_FALSE(run.ok);
            test::ExpectToldWithReason(run, path_);
        });
}

}  // namespace
}  // namespace zopt
