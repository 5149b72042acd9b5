/*
 * Builds small MP4 files with a sample builder, damages chosen bytes of them, and checks what
 * Mp4TestFile answers: intact, damaged, read error or cancelled. The builder also reports a layout
 * of offsets, which the cases use to find the box or sample to change. Where a case changes a
 * box's length, the sizes of the boxes around it are usually corrected too, so that a single
 * inconsistency is left to be found. One JobControl per test carries progress and cancelling, and
 * a poll hook lets a test step in while the file is being read.
 */
#include "export/mp4_test.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/io_fault.h"
#include "support/mp4_sample_file.h"
#include "support/temp_dir.h"

namespace zopt {
namespace {

using test::Mp4SampleLayout;
using test::Mp4SampleSpec;
using R = Mp4TestResult;

// Reads a big-endian word. Each char goes through uint8_t first, because a signed char such as
// 0xFF would otherwise widen to 0xFFFFFFFF and spoil the higher bytes. All four bytes must lie
// inside the string.
uint32_t GetU32(const std::string& s, uint64_t at) {
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 |
           uint32_t(uint8_t(s[at + 2])) << 8 | uint32_t(uint8_t(s[at + 3]));
}

// Overwrites four bytes in place, highest first: the shifts are 24, 16, 8 and 0. The string does
// not grow, so the four bytes must exist already.
void PutU32(std::string& s, uint64_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

// Offset of the first box of |type| at or after |from|, by its type characters.
uint64_t FindBoxFrom(const std::string& s, const char* type, uint64_t from) {
    // This is a plain text search that knows nothing of box borders, so media bytes could match as
    // well. The callers start at or inside moov, which lies behind the media.
    size_t at = s.find(type, from);
    EXPECT_NE(at, std::string::npos) << type;
    // The size word stands before the type, so the box starts four bytes earlier. Offsets of
    // fields are counted from there.
    return at - 4;
}

// A box with an 8-byte header around |payload|; |full| adds a version-and-flags word.
std::string RawBox(const char* type, const std::string& payload, bool full = false) {
    // The size counts the header too: an empty payload with |full| gives 8 + 4 = 12 bytes, which
    // one case below uses to fill a gap of exactly that length.
    std::string b(8, '\0');
    PutU32(b, 0, static_cast<uint32_t>(8 + (full ? 4 : 0) + payload.size()));
    b.replace(4, 4, type, 4);
    if (full) b.append(4, '\0');
    return b + payload;
}

std::string U32(uint32_t v) {
    std::string s(4, '\0');
    PutU32(s, 0, v);
    return s;
}

// GoogleTest makes a new fixture for each test, so the folder, the file counter and the job state
// start fresh every time.
class Mp4TestFileTest : public ::testing::Test {
  protected:
    // The hooks set below capture the fixture and locals by reference, so a hook must not outlive
    // its test.
    void TearDown() override { mp4_test_testing::Reset(); }

    R Test(const std::string& path) { return Mp4TestFile(path, job_); }

    // The counter gives each file a name of its own within the test. |layout| may be null when the
    // caller needs no offsets.
    std::string WriteSample(const Mp4SampleSpec& spec, Mp4SampleLayout* layout) {
        std::string path = dir_.Join("sample" + std::to_string(++files_) + ".mp4");
        EXPECT_TRUE(test::WriteMp4SampleFile(path, spec, layout));
        return path;
    }

    std::string WriteBytes(const std::string& bytes) {
        std::string path = dir_.Join("bytes" + std::to_string(++files_) + ".mp4");
        test::WriteFile(path, bytes);
        return path;
    }

    test::TempDir dir_;
    int files_ = 0;
    JobControl job_;
};

// The builder must follow the converter's layout to the byte, or every other case here proves
// nothing; these are the converter's own sizes for its smallest files.
TEST_F(Mp4TestFileTest, SampleBuilderWritesTheConvertersLayout) {
    // Without tracks the file is 28 bytes of ftyp, 8 of empty mdat and 136 of moov, together 172.
    // The moov is its 8-byte header, 108 of mvhd and 20 of udta.
    Mp4SampleSpec empty;
    empty.videoTrack = empty.audioTrack = false;
    Mp4SampleLayout layout;
    std::string bytes = test::ReadFile(WriteSample(empty, &layout));
    EXPECT_EQ(bytes.size(), 172u);
    EXPECT_EQ(GetU32(bytes, 28), 8u);    // mdat
    EXPECT_EQ(GetU32(bytes, 36), 136u);  // moov
    EXPECT_EQ(layout.checkValue, 0u);

    // One sample a track gives an mdat of 8 + 100 + 10 = 118 bytes, so moov starts at 28 + 118 =
    // 146. Its parts add up as 8 + 108 + 495 + 445 + 20 = 1076.
    Mp4SampleSpec one;
    one.videoSamples = {100};
    one.audioSamples = {10};
    bytes = test::ReadFile(WriteSample(one, &layout));
    EXPECT_EQ(bytes.size(), 1222u);
    EXPECT_EQ(GetU32(bytes, 0), 28u);
    EXPECT_EQ(GetU32(bytes, 28), 118u);
    const uint64_t moov = 146;
    EXPECT_EQ(GetU32(bytes, moov), 1076u);
    EXPECT_EQ(GetU32(bytes, moov + 8), 108u);    // mvhd
    EXPECT_EQ(GetU32(bytes, moov + 116), 495u);  // video trak
    EXPECT_EQ(GetU32(bytes, moov + 611), 445u);  // audio trak
    EXPECT_EQ(GetU32(bytes, moov + 1056), 20u);  // udta
    // In stco the header, the version word and the entry count take 16 bytes, then come the
    // offsets. Video data starts at 28 + 8 = 36 and audio 100 bytes later, at 136. Searching from
    // moov + 611 skips the video track and finds the audio table.
    EXPECT_EQ(GetU32(bytes, FindBoxFrom(bytes, "stco", moov) + 16), 36u);
    EXPECT_EQ(GetU32(bytes, FindBoxFrom(bytes, "stco", moov + 611) + 16), 136u);
}

// Each case changes a fresh copy of the small sample. The largest sample, 0xFFFFF bytes, is one
// byte under the size that SamplesOfOneMebibyteOrMoreAreRefused expects to fail.
TEST_F(Mp4TestFileTest, UnchangedFilesAreIntact) {
    struct Case {
        const char* name;
        std::function<void(Mp4SampleSpec&)> change;
    };
    const Case cases[] = {
        {"video and audio", [](Mp4SampleSpec&) {}},
        {"no tracks",
         [](Mp4SampleSpec& s) {
             s = Mp4SampleSpec{};
             s.videoTrack = s.audioTrack = false;
         }},
        {"audio only",
         [](Mp4SampleSpec& s) {
             s.videoTrack = false;
             s.videoSamples.clear();
         }},
        {"video only",
         [](Mp4SampleSpec& s) {
             s.audioTrack = false;
             s.audioSamples.clear();
         }},
        {"video track without samples", [](Mp4SampleSpec& s) { s.videoSamples.clear(); }},
        {"one chunk per track",
         [](Mp4SampleSpec& s) { s.videoSamplesPerChunk = s.audioSamplesPerChunk = 100; }},
        {"largest sample", [](Mp4SampleSpec& s) { s.videoSamples[2] = 0xFFFFF; }},
        {"samples across windows",
         [](Mp4SampleSpec& s) { s.videoSamples = {0x3FFF0, 0x20, 0xF0000, 0x30000, 7, 0x50000}; }},
    };
    for (const auto& c : cases) {
        Mp4SampleSpec spec = test::SmallMp4Sample();
        c.change(spec);
        Mp4SampleLayout layout;
        EXPECT_EQ(Test(WriteSample(spec, &layout)), R::kIntact) << c.name;
        // Progress is counted in sample bytes, without boxes or headers, and must end at its
        // total. Without tracks both are 0. The job is not reset between cases, so each run has to
        // set its own numbers.
        uint64_t bytes = 0;
        for (uint32_t n : spec.videoSamples) bytes += n;
        for (uint32_t n : spec.audioSamples) bytes += n;
        EXPECT_EQ(job_.Total(), bytes) << c.name;
        EXPECT_EQ(job_.Done(), bytes) << c.name;
    }
}

TEST_F(Mp4TestFileTest, ChangedOrCutFilesAreFound) {
    Mp4SampleLayout layout;
    const std::string original = test::ReadFile(WriteSample(test::SmallMp4Sample(), &layout));
    const uint64_t moov = layout.moovOffset;
    // kalb is the first box inside udta, so the udta header lies the 8 bytes before it.
    const uint64_t udta = layout.kalbOffset - 8;
    const uint64_t lastVideo = layout.videoOffsets.back() + 2899;
    // Flipping a single bit guarantees a changed byte and leaves all sizes alone, so for sample
    // bytes the stored check value is what gives the damage away.
    auto flip = [](uint64_t at) { return [at](std::string& s) { s[at] ^= 0x40; }; };
    auto cut = [](uint64_t size) { return [size](std::string& s) { s.resize(size); }; };
    // Corrects size words alone; the caller adds or removes the bytes itself and must list each
    // box around the change. The sum is done in 64 bits, so a negative |by| works: 20 with -12
    // gives 8.
    auto grow = [](std::string& s, std::initializer_list<uint64_t> boxes, int64_t by) {
        for (uint64_t at : boxes) PutU32(s, at, static_cast<uint32_t>(GetU32(s, at) + by));
    };
    struct Case {
        const char* name;
        std::function<void(std::string&)> change;
        R want;
    };
    // Field offsets count from the box start, with 12 bytes of header and version word before the
    // fields. In stsz the sample count is at 16 and the sizes start at 20; in stsc the entry count
    // is at 12 and the first entry's samples per chunk at 20; in stco the chunk count is at 12 and
    // the offsets start at 16. The check value fills bytes 8 to 11 of kalb.
    const Case cases[] = {
        {"first video sample", flip(layout.videoOffsets.front()), R::kDamaged},
        {"last byte of the last video sample", flip(lastVideo), R::kDamaged},
        {"first audio sample", flip(layout.audioOffsets.front()), R::kDamaged},
        {"last audio sample", flip(layout.audioOffsets.back()), R::kDamaged},
        {"check value", flip(layout.kalbOffset + 11), R::kDamaged},
        {"cut inside mdat", cut(layout.videoOffsets[3] + 10), R::kDamaged},
        {"cut inside moov", cut(moov + 300), R::kDamaged},
        {"cut inside a box header", cut(moov + 2), R::kDamaged},
        {"cut inside the size of the last box", cut(layout.kalbOffset + 3), R::kDamaged},
        {"kalb removed",
         [&](std::string& s) {
             // kalb is the last 12 bytes of the file. With moov and udta shrunk to match, the box
             // tree still adds up and the missing check value is the sole damage.
             s.resize(s.size() - 12);
             grow(s, {moov, udta}, -12);
         },
         R::kDamaged},
        {"kalb of five bytes",
         [&](std::string& s) {
             // The extra byte is counted in kalb and both boxes around it, so the tree stays
             // consistent and the length of kalb itself must be refused.
             s.push_back('\0');
             grow(s, {moov, udta, layout.kalbOffset}, 1);
         },
         R::kDamaged},
        {"unknown box at the top", [](std::string& s) { s += RawBox("free", "abcd"); },
         R::kDamaged},
        {"chunk offset moved",
         [&](std::string& s) {
             uint64_t stco = FindBoxFrom(s, "stco", moov);
             // The chunk moves by one byte and still lies in the file, so no bounds check can
             // catch this; the bytes read are simply the wrong ones.
             PutU32(s, stco + 16, GetU32(s, stco + 16) + 1);
         },
         R::kDamaged},
        {"chunk counts of stsc and stco differ",
         [&](std::string& s) {
             uint64_t stsc = FindBoxFrom(s, "stsc", moov);
             uint64_t stco = FindBoxFrom(s, "stco", moov);
             // Drop the last stsc entry and give its 12 bytes to a free-standing stts.
             uint32_t entries = GetU32(s, stsc + 12);
             // The last entry's 12 bytes lie directly before stco, so an empty full box fits there
             // exactly. stbl keeps its size, and what remains wrong is that stsc describes fewer
             // chunks than stco lists.
             PutU32(s, stsc + 12, entries - 1);
             grow(s, {stsc}, -12);
             s.replace(stco - 12, 12, RawBox("stts", "", true));
         },
         R::kDamaged},
        {"zero samples in a chunk",
         [&](std::string& s) { PutU32(s, FindBoxFrom(s, "stsc", moov) + 20, 0); }, R::kDamaged},
        {"sample count far beyond the file",
         [&](std::string& s) { PutU32(s, FindBoxFrom(s, "stsz", moov) + 16, 0x7FFFFFFF); },
         R::kDamaged},
        {"chunk count far beyond the file",
         [&](std::string& s) { PutU32(s, FindBoxFrom(s, "stco", moov) + 12, 0xFFFFFFFF); },
         R::kDamaged},
        {"samples per chunk far beyond the sample count",
         [&](std::string& s) { PutU32(s, FindBoxFrom(s, "stsc", moov) + 20, 0xFFFFFFFF); },
         R::kDamaged},
        {"box larger than its parent", [&](std::string& s) { grow(s, {udta}, 1); }, R::kDamaged},
        // The video track's last box runs four bytes into the audio track that follows it.
        {"box running into its parent's sibling",
         [&](std::string& s) { grow(s, {FindBoxFrom(s, "mdia", moov)}, 4); }, R::kDamaged},
        {"extra chunk offset that no chunk uses",
         [&](std::string& s) {
             const uint64_t stco = FindBoxFrom(s, "stco", moov);
             // The end must be worked out before the size word changes. The insertion lies behind
             // the starts of all the boxes grown afterwards, so their offsets still hold, and the
             // media before moov does not move.
             const uint64_t end = stco + GetU32(s, stco);
             PutU32(s, stco + 12, GetU32(s, stco + 12) + 1);
             s.insert(end, U32(layout.videoOffsets.front()));
             grow(s,
                  {moov, FindBoxFrom(s, "trak", moov), FindBoxFrom(s, "mdia", moov),
                   FindBoxFrom(s, "minf", moov), FindBoxFrom(s, "stbl", moov), stco},
                  4);
         },
         R::kDamaged},
        {"box smaller than a header", [&](std::string& s) { PutU32(s, moov + 8, 7); }, R::kDamaged},
        {"empty file", [](std::string& s) { s.clear(); }, R::kDamaged},
    };
    for (const auto& c : cases) {
        // Each case works on its own copy, so changes do not add up from one case to the next.
        std::string bytes = original;
        c.change(bytes);
        EXPECT_EQ(Test(WriteBytes(bytes)), c.want) << c.name;
    }
}

TEST_F(Mp4TestFileTest, MalformedStructuresAreDamageNeverACrash) {
    // With no samples the check value is 0, so this 12-byte box alone passes as an intact file. It
    // is appended to other cases so that a missing check value is not what makes them fail.
    const std::string kalb0 = RawBox("kalb", U32(0));
    // Each round wraps the string in one more 8-byte header. The cases of 15 and 16 pin the
    // deepest nesting accepted; the one of 200 is far beyond it in just 12 + 200 * 8 = 1612 bytes.
    auto nested = [&](int depth) {
        std::string s = kalb0;
        for (int i = 0; i < depth; ++i) s = RawBox("udta", s);
        return s;
    };
    // The table itself is well formed with a count of 0, so the damage is that no trak came before
    // it.
    std::string stszBeforeTrack = RawBox("moov", RawBox("stsz", U32(0) + U32(0), true)) + kalb0;
    struct Case {
        const char* name;
        std::string bytes;
        R want;
    };
    // Strings holding zero bytes are given with a length, since a plain literal would end at its
    // first zero.
    const Case cases[] = {
        {"only a check value of 0", kalb0, R::kIntact},
        {"15 nested containers", nested(15), R::kIntact},
        {"16 nested containers", nested(16), R::kDamaged},
        {"200 nested containers", nested(200), R::kDamaged},
        {"full box of 8 bytes", RawBox("mvhd", "") + kalb0, R::kDamaged},
        {"full box of 11 bytes", RawBox("mvhd", "abc") + kalb0, R::kDamaged},
        {"kalb of 3 bytes", RawBox("kalb", "abc"), R::kDamaged},
        {"no kalb", RawBox("ftyp", "klm4"), R::kDamaged},
        {"sample table before any track", stszBeforeTrack, R::kDamaged},
        {"four bytes", std::string("\0\0\0\x08", 4), R::kDamaged},
        {"zero-sized box", std::string(8, '\0'), R::kDamaged},
    };
    for (const auto& c : cases) EXPECT_EQ(Test(WriteBytes(c.bytes)), c.want) << c.name;
}

// A chunk of no samples would leave the chunk's count to wrap around; in a track of one chunk
// the samples then still read back in order, so only the table itself shows the damage.
TEST_F(Mp4TestFileTest, AChunkWithoutSamplesIsDamage) {
    Mp4SampleSpec spec = test::SmallMp4Sample();
    // One hundred samples per chunk is more than the small sample has, so each track becomes a
    // single chunk with a single stsc entry, whose count is then set to 0.
    spec.videoSamplesPerChunk = spec.audioSamplesPerChunk = 100;
    Mp4SampleLayout layout;
    std::string bytes = test::ReadFile(WriteSample(spec, &layout));
    PutU32(bytes, FindBoxFrom(bytes, "stsc", layout.moovOffset) + 20, 0);
    EXPECT_EQ(Test(WriteBytes(bytes)), R::kDamaged);
}

TEST_F(Mp4TestFileTest, SamplesOfOneMebibyteOrMoreAreRefused) {
    // The first size is a real sample of exactly 1 MiB in an otherwise correct file, so the size
    // limit alone must refuse it. The second exists just in the table and must be refused without
    // trusting it for a buffer or an offset.
    for (uint32_t size : {0x100000u, 0xFFFFFFFFu}) {
        Mp4SampleSpec spec = test::SmallMp4Sample();
        Mp4SampleLayout layout;
        std::string path;
        if (size == 0x100000u) {
            spec.audioSamples.push_back(size);
            path = WriteSample(spec, &layout);
        } else {
            // A size the file could never hold, written into an intact file's table.
            std::string bytes = test::ReadFile(WriteSample(spec, &layout));
            PutU32(bytes, FindBoxFrom(bytes, "stsz", layout.moovOffset) + 20, size);
            path = WriteBytes(bytes);
        }
        EXPECT_EQ(Test(path), R::kDamaged) << size;
    }
}

TEST_F(Mp4TestFileTest, FilesThatCannotBeReadAreReadErrors) {
    // A directory exists but cannot be read as a file, which must count as a read error and not as
    // damage.
    EXPECT_EQ(Test(dir_.Path()), R::kReadError);
    EXPECT_EQ(Test(dir_.Join("missing.mp4")), R::kReadError);
    EXPECT_EQ(Test(""), R::kReadError);

    // A file that shrinks once the samples are being read: the reads fail before the end the
    // file had when it was opened.
    Mp4SampleLayout layout;
    std::string path = WriteSample(test::SmallMp4Sample(), &layout);
    // The hook waits for a total other than 10000, the sign that the test has set its own. Cutting
    // to 40 bytes leaves ftyp, the mdat header and 4 bytes of media; later polls repeat the cut
    // without effect.
    mp4_test_testing::SetPollHook([&] {
        if (job_.Total() != 10000) {
            ASSERT_EQ(::truncate(path.c_str(), 40), 0);
        }
    });
    EXPECT_EQ(Test(path), R::kReadError);
}

// Kept at namespace scope because the observer that fills it captures nothing.
std::vector<uint64_t> integrityTestReads;

// The first track's failure counts before the second's, whichever of them the reading meets
// first: here the audio sample lies before the video sample that runs past the end of the file,
// and a read of it that fails must not hide that damage.
TEST_F(Mp4TestFileTest, TheFirstTracksFailureCountsBeforeTheSeconds) {
    Mp4SampleSpec spec;
    spec.videoSamples = {10, 10};
    spec.audioSamples = {0x50000, 10};
    // One sample per chunk gives each track two chunks, so the second video offset is at stco +
    // 20. Moving it to 0xFFFFFF00 puts that sample far behind the end of the file.
    spec.videoSamplesPerChunk = spec.audioSamplesPerChunk = 1;
    Mp4SampleLayout layout;
    std::string bytes = test::ReadFile(WriteSample(spec, &layout));
    PutU32(bytes, FindBoxFrom(bytes, "stco", layout.moovOffset) + 20, 0xFFFFFF00u);
    const std::string path = WriteBytes(bytes);
    ASSERT_EQ(Test(path), R::kDamaged);

    // A first run notes the operation number of each read; the second makes the last of them fail.
    // Both runs start from a reset and read the same file, so the number means the same read in
    // each.
    integrityTestReads.clear();
    platform::ResetIoFault();
    platform::SetIoObserver([](platform::IoOp op, const std::string&) {
        if (op == platform::IoOp::kRead) integrityTestReads.push_back(platform::IoOperationCount());
    });
    EXPECT_EQ(Test(path), R::kDamaged);
    platform::SetIoObserver(nullptr);
    ASSERT_FALSE(integrityTestReads.empty());
    platform::ResetIoFault();
    platform::SetIoFault(integrityTestReads.back(), platform::IoFaultMode::kFail);
    EXPECT_EQ(Test(path), R::kDamaged) << "the audio sample's read failed";
    // The fault setting belongs to the process and not to the fixture, so it is cleared here for
    // the tests that follow.
    platform::ResetIoFault();
}

// Bytes this process has asked the system to read so far.
uint64_t BytesReadSoFar() {
    // The file holds lines of a name and a number. rchar also counts reads served from the page
    // cache, so the result does not depend on what is cached already.
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    ADD_FAILURE() << "no rchar in /proc/self/io";
    return 0;
}

// A converted file interleaves a chunk of mostly small video frames with a chunk of small audio
// frames. Reading the tracks one after the other through the window reads the file twice.
TEST_F(Mp4TestFileTest, EveryByteIsReadOnce) {
    Mp4SampleSpec spec;
    spec.videoSamplesPerChunk = 25;
    spec.audioSamplesPerChunk = 43;
    // Makes 1500 video frames in 60 chunks and 2500 audio frames in 59, so the two kinds of chunk
    // alternate nearly to the end. Every 25th video frame has 100000 bytes, the others 6000 to
    // 17999.
    for (uint32_t i = 0; i < 1500; ++i) {
        spec.videoSamples.push_back(i % 25 == 0 ? 100000 : 6000 + (i * 3719) % 12000);
        spec.audioSamples.push_back(300 + i % 100);
        if (i % 3 != 0) spec.audioSamples.push_back(350);
    }
    Mp4SampleLayout layout;
    const std::string path = WriteSample(spec, &layout);
    const uint64_t before = BytesReadSoFar();
    EXPECT_EQ(Test(path), R::kIntact);
    const uint64_t read = BytesReadSoFar() - before;
    // The 5 percent allow for some repeated reading and for reading /proc itself. Going through
    // the file once per track would come to about twice its size.
    EXPECT_LE(read, layout.size + layout.size / 20) << read << " bytes read of " << layout.size;
}

TEST_F(Mp4TestFileTest, CancelStopsEitherPass) {
    std::string path = WriteSample(test::SmallMp4Sample(), nullptr);
    // A cancel that comes before the test has started is not lost.
    job_.RequestCancel();
    EXPECT_EQ(Test(path), R::kCancelled) << "before the start";
    // A cancel stays in force until Reset, so each further run needs one first.
    job_.Reset();
    EXPECT_EQ(Test(path), R::kIntact);

    mp4_test_testing::SetPollHook([&] { job_.RequestCancel(); });
    job_.Reset();
    EXPECT_EQ(Test(path), R::kCancelled) << "at the first box";

    // Once the progress shows samples read, as the progress window sees it.
    mp4_test_testing::SetPollHook([&] {
        // Reset has put Done back to 0, so this waits for the progress of the new run and not for
        // what an earlier one left.
        if (job_.Done() > 0) job_.RequestCancel();
    });
    job_.Reset();
    EXPECT_EQ(Test(path), R::kCancelled) << "while reading samples";
    // The progress must stay where the cancel met it: samples were read, but not all of them.
    EXPECT_GT(job_.Done(), 0u);
    EXPECT_LT(job_.Done(), job_.Total());
}

}  // namespace
}  // namespace zopt
