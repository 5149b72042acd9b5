// Converts cards of real media (H.264 and AAC made by ffmpeg, NMEA of a drive) and checks the MP4
// and GPX files with ffmpeg, ffprobe, xmllint and the integrity test: every frame fed comes back
// once and in order, the files decode cleanly, the check value is right, and the card changes only
// by the converted mark.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "export/gpx_writer.h"
#include "export/mp4_test.h"
#include "export/mp4_writer.h"
#include "platform/folders.h"
#include "platform/io_fault.h"
#include "recordings/card_scan.h"
#include "recordings/convert_records.h"
#include "recordings/output_names.h"
#include "recordings/qbox_demux.h"
#include "recordings/record_table.h"
#include "settings/program_settings.h"
#include "support/card_fixture.h"
#include "support/fault_table.h"
#include "support/media_streams.h"
#include "support/media_tools.h"
#include "support/temp_dir.h"

namespace zopt {
namespace {

using test::Bytes;
using test::CardBlock;
using test::CardBuilder;
using test::MediaStream;
using test::RecordSpec;

struct RealMedia {
    test::H264Media video;
    test::AacMedia audio;
    std::vector<std::string> nmea;
};

// Made once for the program (ffmpeg's output is cached in the build folder across runs).
const RealMedia* LoadMedia(std::string* error) {
    static std::string failure;
    static const std::unique_ptr<RealMedia> media = [] {
        auto m = std::make_unique<RealMedia>();
        const std::string cache = std::string(ZOPT_BINARY_DIR) + "/test-cache";
        if (!test::MakeH264({}, cache, &m->video, &failure) ||
            !test::MakeAac({}, cache, &m->audio, &failure)) {
            return std::unique_ptr<RealMedia>();
        }
        m->nmea = test::MakeNmeaDrive(4, {2});  // the fix is lost in the third second
        return m;
    }();
    *error = failure;
    return media.get();
}

uint32_t BitwiseCrc(const std::vector<const Bytes*>& frames) {
    uint32_t crc = 0xFFFFFFFFu;
    for (const Bytes* frame : frames) {
        for (uint8_t b : *frame) {
            crc ^= uint32_t{b} << 24;
            for (int i = 0; i < 8; ++i)
                crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
        }
    }
    return ~crc;
}

uint32_t Be32At(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 |
           uint32_t(uint8_t(s[at + 2])) << 8 | uint8_t(s[at + 3]);
}

// Payload offset of the box of |type| among the boxes in [begin, end), or npos.
size_t FindChild(const std::string& file, const char* type, size_t begin, size_t end) {
    for (size_t at = begin; at + 8 <= end;) {
        const uint32_t size = Be32At(file, at);
        if (size < 8 || at + size > end) return std::string::npos;
        if (file.compare(at + 4, 4, type) == 0) return at + 8;
        at += size;
    }
    return std::string::npos;
}

// The stored check value (moov/udta/kalb).
bool CheckValueOf(const std::string& file, uint32_t* value) {
    size_t moov = FindChild(file, "moov", 0, file.size());
    if (moov == std::string::npos) return false;
    size_t moovEnd = moov - 8 + Be32At(file, moov - 8);
    size_t udta = FindChild(file, "udta", moov, moovEnd);
    if (udta == std::string::npos) return false;
    size_t kalb = FindChild(file, "kalb", udta, udta - 8 + Be32At(file, udta - 8));
    if (kalb == std::string::npos || Be32At(file, kalb - 8) != 12) return false;
    *value = Be32At(file, kalb);
    return true;
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// The frames fed for each stream, in the order the recorder stored them.
struct Frames {
    std::vector<const Bytes*> video;
    std::vector<bool> videoKey;
    std::vector<const Bytes*> audio;
};
void AppendFrames(const MediaStream& stream, Frames* frames) {
    for (const test::MediaSample& s : stream.samples) {
        if (s.stream == test::kQboxVideo) {
            frames->video.push_back(&s.data);
            frames->videoKey.push_back(s.keyFrame);
        } else if (s.stream == test::kQboxAudio) {
            frames->audio.push_back(&s.data);
        }
    }
}

// What one converted part held.
struct PartContents {
    size_t video = 0;  // packets
    size_t audio = 0;
};

class ConvertMediaTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* tool : {"ffmpeg", "ffprobe", "xmllint"})
            ASSERT_TRUE(test::HaveTool(tool)) << tool << " is needed by these tests";
        std::string error;
        media_ = LoadMedia(&error);
        ASSERT_NE(media_, nullptr) << error;
        for (const Bytes& f : media_->video.frames) ASSERT_GE(f.size(), 24u);
        ResetModules();
        card_ = platform::WithBackslash(cardDir_.Path());
        ini_ = std::make_unique<TIni>(outDir_.Join("settings.ini"));
        ini_->SetOutPath(platform::WithBackslash(outDir_.Path()));
        ini_->SetFileMask("%T");
        ini_->MaxFileLen = kMaxFileLenLimit;
        Ini = ini_.get();
    }
    void TearDown() override {
        Ini = nullptr;
        ResetModules();
    }
    static void ResetModules() { ResetRecordTable(); }

    // A record's stream: the whole media, or the frames from |firstVideo| (and the audio of the
    // same time), with the drive's NMEA when |gps|.
    MediaStream Stream(bool gps, uint32_t firstVideo = 0, uint32_t videoCount = ~0u) const {
        test::H264Media video = media_->video;
        test::AacMedia audio = media_->audio;
        const uint32_t end = std::min<uint32_t>(uint32_t(video.frames.size()),
                                                firstVideo + std::min(videoCount, 100000u));
        video.frames.assign(media_->video.frames.begin() + firstVideo,
                            media_->video.frames.begin() + end);
        video.keyFrames.assign(media_->video.keyFrames.begin() + firstVideo,
                               media_->video.keyFrames.begin() + end);
        const auto audioOf = [&](uint32_t v) {
            return std::min<size_t>(
                audio.frames.size(),
                (uint64_t{v} * video.framePeriod * audio.sampleRate + 90000 * 1024 - 1) /
                    (90000 * 1024));
        };
        audio.frames.assign(media_->audio.frames.begin() + audioOf(firstVideo),
                            media_->audio.frames.begin() + audioOf(end));
        test::InterleaveOptions options;
        options.firstTimestamp = firstVideo * video.framePeriod;
        return test::InterleaveMedia(&video, &audio, gps ? &media_->nmea : nullptr, options);
    }

    // Writes the card and scans it; the records' table indexes by ID.
    void WriteAndScan(const CardBuilder& builder) {
        ASSERT_TRUE(builder.Write(cardDir_.Path()));
        before_ = CardBytes();
        JobControl scan;
        ASSERT_EQ(ScanRecords(card_, scan), ScanResult::kComplete);
    }
    RecordInfo* Record(uint32_t id) {
        for (uint32_t i = 0; i < GetRecordCount(); ++i)
            if (GetRecordTable()[i].Id == id) return &GetRecordTable()[i];
        return nullptr;
    }
    bool Convert(const std::vector<uint32_t>& ids) {
        for (uint32_t id : ids) {
            RecordInfo* r = Record(id);
            EXPECT_NE(r, nullptr) << "record " << id << " not found by the scan";
            if (r) r->State = kRecordSelected;
        }
        JobControl job;
        return ConvertRecords(card_, ConvertOptionsOf(*ini_), job);
    }
    std::vector<std::string> Parts(const RecordInfo& record) const {
        std::vector<std::string> parts;
        for (uint32_t p = 0; Exists(MakeMp4Name(ini_->FileMask(), record, p)); ++p)
            parts.push_back(MakeMp4Name(ini_->FileMask(), record, p));
        return parts;
    }

    std::map<unsigned, std::string> CardBytes() const {
        std::map<unsigned, std::string> files;
        for (unsigned i = 0; Exists(test::CardFileName(cardDir_.Path(), i)); ++i)
            files[i] = test::ReadFile(test::CardFileName(cardDir_.Path(), i));
        return files;
    }

    // The card differs from the scanned one only by the converted mark of each of |marked|:
    // header byte 0x21 gains bit 7 and the check word follows, in the record's first block in
    // file order, which stays consistent.
    void ExpectOnlyMarks(const std::vector<const RecordInfo*>& marked) {
        std::map<unsigned, std::string> after = CardBytes();
        ASSERT_EQ(after.size(), before_.size());
        std::map<unsigned, std::vector<uint64_t>> allowed;
        for (const RecordInfo* r : marked) {
            const std::string& file = after[r->FirstPos.File];
            const uint64_t at = r->FirstPos.Offset;
            EXPECT_EQ(uint8_t(file[at + 0x21]),
                      uint8_t(before_[r->FirstPos.File][at + 0x21]) | 0x80)
                << "record " << r->Id;
            uint32_t sum = 0;
            for (int w = 0; w < 16; ++w)
                for (int b = 0; b < 4; ++b)
                    sum += uint32_t(uint8_t(file[at + 4 * w + b])) << (8 * b);
            EXPECT_EQ(sum, 0u) << "header of record " << r->Id << " no longer consistent";
            EXPECT_TRUE(r->Flags & 0x80) << "record " << r->Id;
            allowed[r->FirstPos.File].insert(
                allowed[r->FirstPos.File].end(),
                {at + 0x21, at + 0x3C, at + 0x3D, at + 0x3E, at + 0x3F});
        }
        for (const auto& [index, bytes] : after) {
            const std::string& old = before_[index];
            ASSERT_EQ(bytes.size(), old.size()) << "data file " << index;
            for (size_t i = 0; i < bytes.size(); ++i) {
                if (bytes[i] == old[i]) continue;
                const auto& ok = allowed[index];
                EXPECT_NE(std::find(ok.begin(), ok.end(), i), ok.end())
                    << "data file " << index << " changed at " << i;
            }
        }
    }

    // Checks every part of a record against the frames fed, in order; fills what each part held.
    void ExpectParts(const std::vector<std::string>& parts, const Frames& fed,
                     std::vector<PartContents>* contents = nullptr) {
        size_t v = 0, a = 0;
        for (const std::string& part : parts) {
            SCOPED_TRACE(part);
            std::vector<test::ProbedStream> streams;
            std::string error;
            ASSERT_TRUE(test::ProbeStreams(part, &streams, &error)) << error;
            std::vector<test::FramePacket> packets;
            ASSERT_TRUE(test::ReadFramePackets(part, &packets, &error)) << error;
            std::string messages;
            EXPECT_TRUE(test::DecodeErrors(part, &messages));
            EXPECT_EQ(messages, "");

            PartContents held;
            std::vector<const Bytes*> partVideo, partAudio;
            for (const test::FramePacket& p : packets) {
                ASSERT_LT(size_t(p.stream), streams.size());
                const bool isVideo = streams[p.stream].codecType == "video";
                std::vector<const Bytes*>& list = isVideo ? partVideo : partAudio;
                const std::vector<const Bytes*>& source = isVideo ? fed.video : fed.audio;
                size_t& next = isVideo ? v : a;
                ASSERT_LT(next, source.size()) << "more packets than frames fed";
                const Bytes& want = *source[next];
                ASSERT_EQ(p.size, want.size())
                    << (isVideo ? "video" : "audio") << " frame " << next;
                ASSERT_EQ(p.md5, test::Md5Hex(want.data(), want.size()))
                    << (isVideo ? "video" : "audio") << " frame " << next;
                list.push_back(&want);
                ++next;
            }
            held.video = partVideo.size();
            held.audio = partAudio.size();
            for (const test::ProbedStream& s : streams) {
                if (s.codecType == "video") {
                    EXPECT_EQ(s.codecName, "h264");
                    EXPECT_EQ(s.frames, long(held.video));
                    EXPECT_NEAR(s.duration, held.video * media_->video.framePeriod / 90000.0, 1e-3);
                    EXPECT_EQ(s.width, media_->video.width);
                } else {
                    EXPECT_EQ(s.codecName, "aac");
                    EXPECT_EQ(s.frames, long(held.audio));
                    EXPECT_NEAR(s.duration, held.audio * 1024.0 / media_->audio.sampleRate, 1e-3);
                    EXPECT_EQ(s.sampleRate, long(media_->audio.sampleRate));
                }
            }

            uint32_t check = 0;
            ASSERT_TRUE(CheckValueOf(test::ReadFile(part), &check));
            EXPECT_EQ(check, BitwiseCrc(partVideo) ^ BitwiseCrc(partAudio));

            JobControl test;
            EXPECT_EQ(Mp4TestFile(part, test), Mp4TestResult::kIntact);
            if (contents) contents->push_back(held);
        }
        EXPECT_EQ(v, fed.video.size()) << "video frames lost";
        EXPECT_EQ(a, fed.audio.size()) << "audio frames lost";
    }

    // Every GPX file of the record validates against the GPX 1.1 schema; their texts.
    std::vector<std::string> ExpectValidGpx(const RecordInfo& record, size_t parts) {
        std::vector<std::string> texts;
        const std::string schema = std::string(ZOPT_SOURCE_DIR) + "/tests/export/data/gpx-1.1.xsd";
        for (uint32_t p = 0; p < parts; ++p) {
            const std::string gpx = MakeGpxName(ini_->FileMask(), record, p);
            EXPECT_TRUE(Exists(gpx)) << gpx;
            int status = 0;
            std::string out =
                test::RunCommandOutput("xmllint --noout --schema " + test::ShellQuote(schema) +
                                           " " + test::ShellQuote(gpx) + " 2>&1",
                                       &status);
            EXPECT_EQ(status, 0) << gpx << ": " << out;
            texts.push_back(test::ReadFile(gpx));
        }
        return texts;
    }

    const RealMedia* media_ = nullptr;
    test::TempDir cardDir_, outDir_;
    std::string card_;
    std::unique_ptr<TIni> ini_;
    std::map<unsigned, std::string> before_;
};

test::BlockFields At(uint8_t seconds) {
    test::BlockFields f;
    f.width = 320;
    f.height = 240;
    f.framePeriod = 3600;
    f.seconds = seconds;
    return f;
}

RecordSpec MediaRecord(uint32_t id, uint8_t seconds, uint8_t mode = 0, bool gps = false) {
    RecordSpec r;
    r.id = id;
    r.mode = mode;
    r.gps = gps;
    r.base = At(seconds);
    r.durationMs = 250;  // about the media's time in one block
    return r;
}

void AddBlocks(CardBuilder& builder, const std::vector<CardBlock>& blocks, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) builder.AddBlock(blocks[i]);
}

TEST_F(ConvertMediaTest, LinearRecordGivesOnePartWithEveryFrameATrackAndTheMark) {
    const MediaStream stream = Stream(true);
    test::PackOptions pack;
    pack.fillerAfterEachBox = 3;  // the recorder pads boxes with 0xFF
    const std::vector<Bytes> payloads = test::PackRecorderPayloads(stream, pack);
    ASSERT_GT(payloads.size(), 8u);
    RecordSpec record = MediaRecord(7, 2, 0, true);
    const std::vector<CardBlock> blocks = test::MediaRecordBlocks(record, payloads);
    RecordSpec other = MediaRecord(8, 1);
    other.blocks = 3;
    CardBuilder builder(4);
    builder.AddRecord(other);  // not selected: stays as it is
    AddBlocks(builder, blocks, 0, blocks.size());
    builder.AddRecord(MediaRecord(9, 3));
    WriteAndScan(builder);
    ASSERT_EQ(GetRecordCount(), 3u);

    ASSERT_TRUE(Convert({7}));
    const RecordInfo& converted = *Record(7);
    EXPECT_EQ(converted.State, kRecordIdle);
    const std::vector<std::string> parts = Parts(converted);
    ASSERT_EQ(parts.size(), 1u);
    Frames fed;
    AppendFrames(stream, &fed);
    ExpectParts(parts, fed);

    const std::vector<std::string> gpx = ExpectValidGpx(converted, 1);
    ASSERT_EQ(gpx.size(), 1u);
    EXPECT_NE(gpx[0].find("<name>Track 1</name>"), std::string::npos);
    EXPECT_NE(gpx[0].find("<name>Track 2</name>"), std::string::npos)
        << "the lost fix ends track 1";
    EXPECT_NE(gpx[0].find("<ele>-"), std::string::npos) << "altitude below sea level";
    EXPECT_FALSE(Exists(MakeGpxName(ini_->FileMask(), *Record(8), 0)));
    ExpectOnlyMarks({&converted});
    EXPECT_FALSE(IsRecordConverted(uint32_t(Record(8) - GetRecordTable())));
}

// Reading orders of looped records: the frames must come back in recording order, whatever the
// order of the blocks on the card.
TEST_F(ConvertMediaTest, LoopRecordsAreReadInRecordingOrder) {
    const MediaStream stream = Stream(false);
    const std::vector<Bytes> payloads = test::PackRecorderPayloads(stream);
    const size_t n = payloads.size();
    ASSERT_GE(n, 12u);
    Frames fed;
    AppendFrames(stream, &fed);

    struct Case {
        const char* name;
        uint8_t mode;
        // Builds the card from the record's blocks (sequence order) and a stranger record.
        void (*build)(CardBuilder&, RecordSpec&, const std::vector<Bytes>&);
    };
    const Case cases[] = {
        {"Loop 1 ring inside the record: the newest blocks first in file order", 1,
         [](CardBuilder& b, RecordSpec& r, const std::vector<Bytes>& p) {
             const size_t k = 5;  // blocks of the newest lap at the record's file start
             r.markerStart = true;
             r.markerTogglesAt = {uint32_t(p.size() - k)};
             const std::vector<CardBlock> blocks = test::MediaRecordBlocks(r, p);
             RecordSpec other = MediaRecord(30, 1);
             other.blocks = 2;
             b.AddRecord(other);
             AddBlocks(b, blocks, p.size() - k, p.size());
             AddBlocks(b, blocks, 0, p.size() - k);
         }},
        {"Loop 1 with the marker after the start: jumps to the first block and back", 1,
         [](CardBuilder& b, RecordSpec& r, const std::vector<Bytes>& p) {
             const size_t s1 = 3, s2 = p.size() - 4;
             r.markerTogglesAt = {uint32_t(s2)};
             const std::vector<CardBlock> blocks = test::MediaRecordBlocks(r, p);
             RecordSpec other = MediaRecord(30, 1);
             other.blocks = 2;
             b.AddRecord(other);
             AddBlocks(b, blocks, s1, s2);
             AddBlocks(b, blocks, 0, s1);
             AddBlocks(b, blocks, s2, p.size());
         }},
        {"Loop 2 wrapped from the card's end to file 000", 2,
         [](CardBuilder& b, RecordSpec& r, const std::vector<Bytes>& p) {
             const std::vector<CardBlock> blocks = test::MediaRecordBlocks(r, p);
             const size_t k = 6;  // the oldest blocks, at the end of the card
             AddBlocks(b, blocks, k, p.size());
             RecordSpec other = MediaRecord(30, 1);
             other.blocks = 3;
             b.AddRecord(other);
             AddBlocks(b, blocks, 0, k);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetModules();
        test::TempDir card, out;
        card_ = platform::WithBackslash(card.Path());
        ini_->SetOutPath(platform::WithBackslash(out.Path()));
        CardBuilder builder(4);
        RecordSpec record = MediaRecord(20, 2, c.mode);
        c.build(builder, record, payloads);
        ASSERT_TRUE(builder.Write(card.Path()));
        JobControl scan;
        ASSERT_EQ(ScanRecords(card_, scan), ScanResult::kComplete);
        ASSERT_NE(Record(20), nullptr);
        ASSERT_EQ(Record(20)->BlockCount, n);
        ASSERT_TRUE(Convert({20}));
        const std::vector<std::string> parts = Parts(*Record(20));
        ASSERT_EQ(parts.size(), 1u);
        ExpectParts(parts, fed);
    }
}

TEST_F(ConvertMediaTest, GapInTheSequenceStartsPartOne) {
    // The recorder lost blocks after frame 50: what comes after the gap begins with a key frame.
    const MediaStream before = Stream(true, 0, 50);
    const MediaStream after = Stream(true, 50);
    std::vector<Bytes> payloads = test::PackRecorderPayloads(before);
    const uint32_t gapAt = uint32_t(payloads.size());
    for (Bytes& p : test::PackRecorderPayloads(after)) payloads.push_back(std::move(p));
    RecordSpec record = MediaRecord(5, 4, 0, true);
    record.seqJumps = {{gapAt, 3}};
    CardBuilder builder(4);
    const std::vector<CardBlock> blocks = test::MediaRecordBlocks(record, payloads);
    AddBlocks(builder, blocks, 0, blocks.size());
    WriteAndScan(builder);
    ASSERT_TRUE(Convert({5}));

    const std::vector<std::string> parts = Parts(*Record(5));
    ASSERT_EQ(parts.size(), 2u);
    Frames first, second;
    AppendFrames(before, &first);
    AppendFrames(after, &second);
    ExpectParts({parts[0]}, first);
    ExpectParts({parts[1]}, second);
    ExpectValidGpx(*Record(5), 2);
    ExpectOnlyMarks({Record(5)});
}

TEST_F(ConvertMediaTest, SizeLimitSplitsPartsThatEachPlayFromAKeyFrame) {
    const MediaStream stream = Stream(true);
    const std::vector<Bytes> payloads = test::PackRecorderPayloads(stream);
    CardBuilder builder(4);
    const std::vector<CardBlock> blocks =
        test::MediaRecordBlocks(MediaRecord(3, 5, 0, true), payloads);
    AddBlocks(builder, blocks, 0, blocks.size());
    WriteAndScan(builder);
    const uint32_t limit = 300000;  // less than one group of pictures
    ini_->MaxFileLen = limit;
    ASSERT_TRUE(Convert({3}));

    const std::vector<std::string> parts = Parts(*Record(3));
    ASSERT_GE(parts.size(), 2u);
    Frames fed;
    AppendFrames(stream, &fed);
    std::vector<PartContents> held;
    ExpectParts(parts, fed, &held);
    ASSERT_EQ(held.size(), parts.size());
    size_t firstFrame = 0;
    for (size_t p = 0; p < held.size(); ++p) {
        EXPECT_GT(held[p].video, 0u) << parts[p];
        if (p > 0) {
            EXPECT_TRUE(fed.videoKey[firstFrame]) << parts[p] << " does not start with a key frame";
        }
        if (p + 1 < held.size()) {
            EXPECT_GE(test::ReadFile(parts[p]).size(), limit)
                << parts[p] << " ended below the limit";
        }
        firstFrame += held[p].video;
    }
    ExpectValidGpx(*Record(3), parts.size());
    ExpectOnlyMarks({Record(3)});
}

JobControl* g_cancelOnCreate = nullptr;

void CancelOnCreate(platform::IoOp op, const std::string& /*path*/) {
    if (op == platform::IoOp::kCreate) g_cancelOnCreate->RequestCancel();
}

TEST_F(ConvertMediaTest, CancelLeavesCompletePartsAndLaterRecordsUnconverted) {
    // A long first record (the media twice), so that the cancel comes while it is read.
    MediaStream first = Stream(false);
    MediaStream again = Stream(false);
    const uint32_t shift = uint32_t(media_->video.frames.size()) * media_->video.framePeriod;
    for (test::MediaSample& s : again.samples) {
        s.timestamp += shift;
        first.samples.push_back(s);
    }
    const MediaStream later = Stream(false, 0, 25);
    CardBuilder builder(8);
    const std::vector<CardBlock> a =
        test::MediaRecordBlocks(MediaRecord(1, 1), test::PackRecorderPayloads(first));
    const std::vector<CardBlock> b =
        test::MediaRecordBlocks(MediaRecord(2, 2), test::PackRecorderPayloads(later));
    const std::vector<CardBlock> c =
        test::MediaRecordBlocks(MediaRecord(3, 3), test::PackRecorderPayloads(later));
    AddBlocks(builder, a, 0, a.size());
    AddBlocks(builder, b, 0, b.size());
    AddBlocks(builder, c, 0, c.size());
    WriteAndScan(builder);

    JobControl job;
    for (uint32_t id : {1u, 2u, 3u}) Record(id)->State = kRecordSelected;
    // The cancel comes (as from the window's Cancel button) as soon as the first part is created,
    // before a block is read, from the file layer so that it lands at the same point however the
    // threads are scheduled. The part still gets frames: an MP4 without a stream plays nowhere.
    g_cancelOnCreate = &job;
    platform::SetIoObserver(&CancelOnCreate);
    const bool result = ConvertRecords(card_, ConvertOptionsOf(*ini_), job);
    platform::SetIoObserver(nullptr);
    EXPECT_TRUE(result) << "a cancel is no failure";

    Frames fedFirst;
    AppendFrames(first, &fedFirst);
    std::vector<const RecordInfo*> started;
    size_t unconverted = 0;
    for (uint32_t id : {1u, 2u, 3u}) {
        const RecordInfo& r = *Record(id);
        SCOPED_TRACE("record " + std::to_string(id));
        const std::vector<std::string> parts = Parts(r);
        if (r.State == kRecordSelected) {
            ++unconverted;
            EXPECT_TRUE(parts.empty());
            EXPECT_FALSE(r.Flags & 0x80);
            continue;
        }
        EXPECT_EQ(r.State, kRecordIdle);
        // The cancel cut its record short: its files hold it only in part.
        EXPECT_FALSE(r.Flags & 0x80);
        started.push_back(&r);
        ASSERT_FALSE(parts.empty());
        // Each part is a complete file holding a prefix of the record's frames.
        for (const std::string& part : parts) {
            std::string messages;
            EXPECT_TRUE(test::DecodeErrors(part, &messages));
            EXPECT_EQ(messages, "") << part;
            JobControl test;
            EXPECT_EQ(Mp4TestFile(part, test), Mp4TestResult::kIntact) << part;
        }
        if (id == 1) {
            std::vector<test::FramePacket> packets;
            std::string error;
            ASSERT_TRUE(test::ReadFramePackets(parts[0], &packets, &error)) << error;
            EXPECT_LT(packets.size(), fedFirst.video.size() + fedFirst.audio.size())
                << "the cancel came after the whole first record";
        }
    }
    EXPECT_GE(unconverted, 1u) << "the cancel did not stop the later records";
    EXPECT_EQ(started.size(), 1u);
    ExpectOnlyMarks({});
}

std::vector<std::pair<platform::IoOp, std::string>>* g_conversionOperations = nullptr;

void NoteConversionOperation(platform::IoOp op, const std::string& path) {
    g_conversionOperations->emplace_back(op, path);
}

bool NameEndsWith(const std::string& text, const char* end) {
    const std::string tail = end;
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The output disk fills at each file operation of a conversion of two parts in turn (the card's
// reads and the converted mark fail alike). Whatever fails, every MP4 file left under a part's
// name opens and passes the integrity test; the part that could not be completed is gone and
// named; a record cut short names its last part, which stays; no such record is marked.
TEST_F(ConvertMediaTest, EveryFailedStepLeavesOnlyCompletePartsAndNamesThePartItConcerns) {
    const MediaStream stream = Stream(true, 0, 30);
    CardBuilder builder(8);
    const std::vector<CardBlock> blocks =
        test::MediaRecordBlocks(MediaRecord(3, 5, 0, true), test::PackRecorderPayloads(stream));
    AddBlocks(builder, blocks, 0, blocks.size());
    ini_->MaxFileLen = 100000;
    const auto prepare = [&] {
        ResetModules();
        for (const std::string& name : test::NamesIn(outDir_.Path()))
            std::filesystem::remove(outDir_.Join(name));
        WriteAndScan(builder);
        Record(3)->State = kRecordSelected;
        platform::ResetIoFault();
    };
    std::vector<std::pair<platform::IoOp, std::string>> operations;
    prepare();
    g_conversionOperations = &operations;
    platform::SetIoObserver(&NoteConversionOperation);
    JobControl clean;
    ASSERT_TRUE(ConvertRecords(card_, ConvertOptionsOf(*ini_), clean));
    platform::SetIoObserver(nullptr);
    g_conversionOperations = nullptr;
    ASSERT_GE(Parts(*Record(3)).size(), 2u);
    size_t lastOutput = 0;
    for (size_t i = 0; i < operations.size(); ++i) {
        if (NameEndsWith(operations[i].second, ".mp4") ||
            NameEndsWith(operations[i].second, ".gpx"))
            lastOutput = i + 1;
    }

    // The mark opens the record's first data file, reads and writes its header, flushes and
    // closes it.
    size_t markFirst = lastOutput + 1;
    while (markFirst <= operations.size() &&
           operations[markFirst - 1].first != platform::IoOp::kOpen)
        ++markFirst;
    const size_t markLast = markFirst + 4;
    ASSERT_LE(markLast, operations.size());
    ASSERT_EQ(operations[markLast - 1].first, platform::IoOp::kClose);

    for (size_t n = 1; n <= operations.size(); ++n) {
        const auto& [op, path] = operations[n - 1];
        SCOPED_TRACE("operation " + std::to_string(n) + " of " + std::to_string(operations.size()) +
                     " (" + std::to_string(static_cast<int>(op)) + ") on " + path);
        prepare();
        platform::SetIoFault(n, platform::IoFaultMode::kFail, ENOSPC);
        JobControl job;
        ConvertOutcome outcome;
        const bool ok = ConvertRecords(card_, ConvertOptionsOf(*ini_), job, &outcome);
        platform::ResetIoFault();
        for (const std::string& name : test::NamesIn(outDir_.Path())) {
            if (!NameEndsWith(name, ".mp4")) continue;
            std::vector<test::ProbedStream> streams;
            std::string error;
            EXPECT_TRUE(test::ProbeStreams(outDir_.Join(name), &streams, &error))
                << name << ": " << error;
            JobControl test;
            EXPECT_EQ(Mp4TestFile(outDir_.Join(name), test), Mp4TestResult::kIntact) << name;
        }
        const bool converted = (Record(3)->Flags & 0x80) != 0;
        // The reader's close of a data file it only read: what it read had come whole.
        const bool closesARead = op == platform::IoOp::kClose && !NameEndsWith(path, ".mp4") &&
                                 !NameEndsWith(path, ".gpx") && (n < markFirst || n > markLast);
        if (closesARead) {
            EXPECT_TRUE(ok);
            EXPECT_TRUE(converted);
            continue;
        }
        if (NameEndsWith(path, ".gpx")) {
            // A track the conversion goes on without.
            EXPECT_TRUE(ok);
            EXPECT_EQ(outcome.failure.path, path);
            continue;
        }
        if (n >= markFirst) {
            // The converted mark: the files are complete.
            EXPECT_TRUE(ok);
            EXPECT_FALSE(outcome.failure.Failed()) << outcome.failure.Message();
            EXPECT_EQ(outcome.markFailure.code, ENOSPC) << outcome.markFailure.Message();
            EXPECT_FALSE(converted);
            continue;
        }
        EXPECT_FALSE(ok);
        EXPECT_FALSE(converted);
        EXPECT_EQ(outcome.failure.path, path);
        EXPECT_EQ(outcome.failure.code, ENOSPC);
        if (NameEndsWith(path, ".mp4") && op != platform::IoOp::kCreate) {
            EXPECT_EQ(outcome.removedPart, path);
            EXPECT_FALSE(Exists(path)) << "the part that could not be completed stays";
            EXPECT_FALSE(outcome.removal.Failed()) << outcome.removal.Message();
            EXPECT_TRUE(outcome.partialPart.empty()) << outcome.partialPart;
        } else if (NameEndsWith(path, ".mp4")) {
            EXPECT_TRUE(outcome.removedPart.empty()) << outcome.removedPart;
            EXPECT_FALSE(Exists(path));
        } else if (op == platform::IoOp::kFlushFolder) {
            // The part's name did not reach the device: it does not count.
            ASSERT_FALSE(outcome.removedPart.empty());
            EXPECT_FALSE(Exists(outcome.removedPart)) << outcome.removedPart;
            EXPECT_FALSE(outcome.removal.Failed()) << outcome.removal.Message();
            EXPECT_TRUE(outcome.partialPart.empty()) << outcome.partialPart;
        } else {
            // The card failed under a part: the part is complete and kept, and named.
            EXPECT_TRUE(outcome.removedPart.empty()) << outcome.removedPart;
            ASSERT_FALSE(outcome.partialPart.empty());
            EXPECT_TRUE(Exists(outcome.partialPart));
        }
    }
}

}  // namespace
}  // namespace zopt

namespace zopt {
namespace {

// Every file of |folder| with its bytes.
std::map<std::string, std::string> BytesOfEachFileIn(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const std::string& name : test::NamesIn(folder)) {
        std::string path = folder;
        path.append("/").append(name);
        files[name] = test::ReadFile(path);
    }
    return files;
}

// A second card whose record starts in the same second as one converted before, converted into
// the same folder: the first card's files stay byte for byte, and the second card's record goes
// whole into the next names, which the end of the conversion tells.
TEST_F(ConvertMediaTest, ASecondCardOfTheSameSecondLeavesTheFirstCardsFilesAsTheyWere) {
    const MediaStream first = Stream(true, 0, 60);
    const MediaStream second = Stream(true, 50);
    CardBuilder cardA(8);
    const std::vector<CardBlock> a =
        test::MediaRecordBlocks(MediaRecord(3, 5, 0, true), test::PackRecorderPayloads(first));
    AddBlocks(cardA, a, 0, a.size());
    WriteAndScan(cardA);
    ASSERT_TRUE(Convert({3}));
    const std::string stem = MakeOutputStem(ini_->OutPath(), ini_->FileMask(), *Record(3), 0);
    const std::map<std::string, std::string> before = BytesOfEachFileIn(outDir_.Path());
    ASSERT_EQ(before.size(), 2u);

    // The other card, in the same reader: its recorder numbers its records from the same ID.
    for (const std::string& name : test::NamesIn(cardDir_.Path()))
        std::filesystem::remove(cardDir_.Join(name));
    ResetModules();
    CardBuilder cardB(8);
    const std::vector<CardBlock> b =
        test::MediaRecordBlocks(MediaRecord(3, 5, 0, true), test::PackRecorderPayloads(second));
    AddBlocks(cardB, b, 0, b.size());
    WriteAndScan(cardB);
    ASSERT_EQ(MakeOutputStem(ini_->OutPath(), ini_->FileMask(), *Record(3), 0), stem);
    Record(3)->State = kRecordSelected;
    JobControl job;
    ConvertOutcome outcome;
    ASSERT_TRUE(ConvertRecords(card_, ConvertOptionsOf(*ini_), job, &outcome));

    for (const auto& [name, bytes] : before) {
        EXPECT_TRUE(test::ReadFile(outDir_.Join(name)) == bytes) << name << " changed";
    }
    EXPECT_EQ(outcome.renamedParts, std::vector<std::string>{stem + "_1.mp4"});
    Frames fed;
    AppendFrames(second, &fed);
    ExpectParts({stem + "_1.mp4"}, fed);
    EXPECT_NE(test::ReadFile(stem + "_1.gpx").find("<trkpt"), std::string::npos);
    EXPECT_EQ(test::NamesIn(outDir_.Path()).size(), 4u);
    ExpectOnlyMarks({Record(3)});
}

JobControl* g_cancelAtNthRead = nullptr;
int g_readsLeftBeforeCancel = 0;

void CancelAtNthRead(platform::IoOp op, const std::string& /*path*/) {
    if (op == platform::IoOp::kRead && --g_readsLeftBeforeCancel == 0)
        g_cancelAtNthRead->RequestCancel();
}

// Converts the selected records in a child that kills itself at file operation |n|; the child's
// status.
int ConvertInChildKilledAt(const std::string& card, const ConvertOptions& options, uint64_t n) {
    pid_t pid = ::fork();
    if (pid == 0) {
        platform::ResetIoFault();
        platform::SetIoFault(n, platform::IoFaultMode::kKill);
        JobControl job;
        ::_exit(ConvertRecords(card, options, job) ? 0 : 1);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return status;
}

// A record converted again, into the folder that holds its files, and cut short midway (cancelled,
// or the program killed at each step of the writing in turn): its earlier files stay complete and
// byte for byte as they were; only files of the next names were written.
TEST_F(ConvertMediaTest, AReconversionCutShortLeavesTheEarlierFilesAsTheyWere) {
    const MediaStream stream = Stream(true);
    CardBuilder builder(8);
    const std::vector<CardBlock> blocks =
        test::MediaRecordBlocks(MediaRecord(3, 5, 0, true), test::PackRecorderPayloads(stream));
    AddBlocks(builder, blocks, 0, blocks.size());
    WriteAndScan(builder);
    platform::ResetIoFault();
    ASSERT_TRUE(Convert({3}));
    const uint64_t operations = platform::IoOperationCount();
    const std::string stem = MakeOutputStem(ini_->OutPath(), ini_->FileMask(), *Record(3), 0);
    const std::map<std::string, std::string> before = BytesOfEachFileIn(outDir_.Path());
    ASSERT_EQ(before.size(), 2u);
    const std::set<std::string> allowed = {
        std::filesystem::path(stem).filename().string() + "_1.mp4",
        std::filesystem::path(stem).filename().string() + "_1.gpx"};
    const auto expectEarlierFilesKept = [&] {
        for (const auto& [name, bytes] : before) {
            EXPECT_TRUE(test::ReadFile(outDir_.Join(name)) == bytes) << name << " changed";
        }
        for (const std::string& name : test::NamesIn(outDir_.Path())) {
            EXPECT_TRUE(before.count(name) != 0 || allowed.count(name) != 0) << name;
        }
    };
    const auto clearNewFiles = [&] {
        for (const std::string& name : allowed) std::filesystem::remove(outDir_.Join(name));
    };

    {
        SCOPED_TRACE("cancelled");
        Record(3)->State = kRecordSelected;
        JobControl job;
        g_cancelAtNthRead = &job;
        g_readsLeftBeforeCancel = static_cast<int>(blocks.size() / 2);
        platform::SetIoObserver(&CancelAtNthRead);
        ConvertOutcome outcome;
        EXPECT_TRUE(ConvertRecords(card_, ConvertOptionsOf(*ini_), job, &outcome));
        platform::SetIoObserver(nullptr);
        expectEarlierFilesKept();
        EXPECT_EQ(outcome.renamedParts, std::vector<std::string>{stem + "_1.mp4"});
        EXPECT_EQ(outcome.partialPart, stem + "_1.mp4");
        JobControl test;
        EXPECT_EQ(Mp4TestFile(stem + "_1.mp4", test), Mp4TestResult::kIntact);
        clearNewFiles();
    }
    // Killed at each operation in turn until a run gets past its last one.
    bool finished = false;
    for (uint64_t n = 1; !finished && n <= operations + 1; ++n) {
        SCOPED_TRACE("killed at operation " + std::to_string(n));
        Record(3)->State = kRecordSelected;
        const int status = ConvertInChildKilledAt(card_, ConvertOptionsOf(*ini_), n);
        if (WIFEXITED(status)) {
            EXPECT_EQ(WEXITSTATUS(status), 0);
            finished = true;
        } else {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        }
        expectEarlierFilesKept();
        clearNewFiles();
    }
    EXPECT_TRUE(finished);
}

}  // namespace
}  // namespace zopt
