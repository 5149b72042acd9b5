// Included by its own folder, so that the developer tool can compile it in as well.
#include "mp4_sample_file.h"

#include <array>
#include <cstdio>
#include <memory>

namespace zopt::test {
namespace {

constexpr uint32_t kFramePeriod = 3600;  // 25 frames a second in 1/90000 s
constexpr uint32_t kSampleRate = 48000;
constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 480;
// Identity transform: the first two ones are 16.16 fixed point and the last is 2.30, hence the
// different value.
constexpr uint32_t kMatrix[9] = {0x00010000, 0, 0, 0, 0x00010000, 0, 0, 0, 0x40000000};

// CRC-32/BZIP2 of its own, one byte at a time: the builder does not lean on the code under test.
class Crc {
  public:
    Crc() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            table_[i] = r;
        }
    }
    void Add(const unsigned char* p, size_t n) {
        while (n--) reg_ = (reg_ << 8) ^ table_[(reg_ >> 24) ^ *p++];
    }
    // Leaves the register alone. With no bytes added the result is 0, so a track without samples
    // adds nothing to the check value.
    uint32_t Final() const { return ~reg_; }

  private:
    std::array<uint32_t, 256> table_{};
    uint32_t reg_ = 0xFFFFFFFFu;
};

// Serialises nested boxes; sizes are filled in when a box is closed.
class BoxWriter {
  public:
    // Notes where the box starts and writes a zero size for End to patch. |type| must have at
    // least four characters.
    void Begin(const char* type) {
        open_.push_back(out_.size());
        U32(0);
        out_.append(type, 4);
    }
    void BeginFull(const char* type, uint32_t flags) {
        Begin(type);
        U32(flags & 0xFFFFFF);  // version 0
    }
    // Closes the innermost open box, so each Begin needs its End in reverse order. The size counts
    // the 8-byte header: an stco with two offsets is 8 + 4 + 4 + 8 = 24 bytes. Positions are kept
    // as offsets because out_ may move as it grows.
    void End() {
        size_t start = open_.back();
        open_.pop_back();
        uint32_t size = static_cast<uint32_t>(out_.size() - start);
        for (int i = 0; i < 4; ++i) out_[start + i] = static_cast<char>(size >> (24 - 8 * i));
    }
    void U8(uint32_t v) { out_.push_back(static_cast<char>(v)); }
    void U16(uint32_t v) {
        U8(v >> 8);
        U8(v);
    }
    void U32(uint32_t v) {
        U16(v >> 16);
        U16(v);
    }
    void Zeros(size_t n) { out_.append(n, '\0'); }
    void Text(const char* s, size_t n) { out_.append(s, n); }
    void Matrix() {
        for (uint32_t v : kMatrix) U32(v);
    }
    size_t Size() const { return out_.size(); }
    const std::string& Bytes() const { return out_; }

  private:
    std::string out_;
    std::vector<size_t> open_;
};

struct TrackData {
    const std::vector<uint32_t>* sizes;
    std::vector<uint32_t> chunkOffsets;
    std::vector<uint32_t> chunkCounts;
};

void SampleTables(BoxWriter& w, const TrackData& t, uint32_t duration) {
    w.BeginFull("stts", 0);
    w.U32(1);
    w.U32(static_cast<uint32_t>(t.sizes->size()));
    w.U32(duration);
    w.End();
    w.BeginFull("stsz", 0);
    w.U32(0);
    w.U32(static_cast<uint32_t>(t.sizes->size()));
    for (uint32_t n : *t.sizes) w.U32(n);
    w.End();
    w.BeginFull("stsc", 0);
    w.U32(static_cast<uint32_t>(t.chunkCounts.size()));
    // Every chunk gets an entry, even when its count repeats. Seven samples at three a chunk give
    // 1,3,1 then 2,3,1 then 3,1,1: chunk number, samples, description index.
    for (size_t i = 0; i < t.chunkCounts.size(); ++i) {
        w.U32(static_cast<uint32_t>(i + 1));
        w.U32(t.chunkCounts[i]);
        w.U32(1);
    }
    w.End();
    w.BeginFull("stco", 0);
    w.U32(static_cast<uint32_t>(t.chunkOffsets.size()));
    for (uint32_t offset : t.chunkOffsets) w.U32(offset);
    w.End();
}

void DataInformation(BoxWriter& w) {
    w.Begin("dinf");
    w.BeginFull("dref", 0);
    w.U32(1);
    // Flag 1 says the media is in this same file, so no address string follows.
    w.BeginFull("url ", 1);
    w.End();
    w.End();
    w.End();
}

void Handler(BoxWriter& w, const char* type, const char* name) {
    w.BeginFull("hdlr", 0);
    w.U32(0);
    w.Text(type, 4);
    w.Zeros(12);
    w.Text(name, 18);  // 17 characters and the terminating zero
    w.End();
}

void TrackHeader(BoxWriter& w, uint32_t id, uint32_t duration, uint32_t volume, uint32_t width,
                 uint32_t height) {
    w.BeginFull("tkhd", 1);
    w.U32(0);
    w.U32(0);
    w.U32(id);
    w.U32(0);
    w.U32(duration);
    w.Zeros(8);
    w.U16(0);
    w.U16(0);
    w.U16(volume);
    w.U16(0);
    w.Matrix();
    w.U32(width << 16);
    w.U32(height << 16);
    w.End();
}

void MediaHeader(BoxWriter& w, uint32_t timeScale, uint32_t duration) {
    w.BeginFull("mdhd", 0);
    w.U32(0);
    w.U32(0);
    w.U32(timeScale);
    w.U32(duration);
    w.U16(0x15C7);
    w.U16(0);
    w.End();
}

void VideoTrack(BoxWriter& w, const TrackData& t, const Mp4SampleSpec& spec) {
    uint32_t v = static_cast<uint32_t>(t.sizes->size());
    w.Begin("trak");
    // Movie time is in milliseconds, so 7 frames give 3600 * 7 / 90 = 280. The media header counts
    // the same span in 1/90000 s.
    TrackHeader(w, 1, kFramePeriod * v / 90, 0, kWidth, kHeight);
    w.Begin("mdia");
    MediaHeader(w, 90000, kFramePeriod * v);
    Handler(w, "vide", "AVC Video Handler");
    w.Begin("minf");
    w.BeginFull("vmhd", 1);
    w.Zeros(8);
    w.End();
    DataInformation(w);
    w.Begin("stbl");
    w.BeginFull("stsd", 0);
    w.U32(1);
    w.Begin("avc1");
    w.Zeros(6);
    w.U16(1);
    w.Zeros(16);
    w.U16(kWidth);
    w.U16(kHeight);
    w.U32(0x00480000);
    w.U32(0x00480000);
    w.U32(0);
    w.U16(1);
    // The name field is 32 bytes: a length, 10 characters and 21 zeros.
    w.U8(10);
    w.Text("AVC Coding", 10);
    w.Zeros(21);
    w.U16(0x0018);
    w.U16(0xFFFF);
    w.Begin("avcC");
    // Parameter sets made up of their 4-byte length prefix, a header byte and filler.
    uint32_t ls = spec.sequenceSetLength;
    uint32_t lp = spec.pictureSetLength;
    w.U8(1);
    w.U8(0x42);
    w.U8(0);
    w.U8(0x1E);
    w.U8(0xFF);
    w.U8(0xE1);
    // Lengths in the spec include a 4-byte prefix that is not stored here. The default 16 gives a
    // 12-byte set: 4 bytes written out and 8 zeros. sequenceSetLength must be at least 8 and
    // pictureSetLength at least 5, or the unsigned subtractions wrap.
    w.U16(ls - 4);
    w.U8(0x67);
    w.U8(0x42);
    w.U8(0);
    w.U8(0x1E);
    w.Zeros(ls - 8);
    w.U8(1);
    w.U16(lp - 4);
    w.U8(0x68);
    w.Zeros(lp - 5);
    w.End();  // avcC
    w.End();  // avc1
    w.End();  // stsd
    SampleTables(w, t, kFramePeriod);
    w.End();  // stbl
    w.End();  // minf
    w.End();  // mdia
    w.End();  // trak
}

void AudioTrack(BoxWriter& w, const TrackData& t, const Mp4SampleSpec& spec) {
    uint32_t a = static_cast<uint32_t>(t.sizes->size());
    uint32_t c = spec.audioConfigLength;
    w.Begin("trak");
    // This is a * 1024 * 1000 / 48000 with a factor of 100 taken out, which keeps the product in
    // 32 bits for longer. Ten samples give 102400 / 480 = 213 ms, rounded down.
    TrackHeader(w, 2, a * 10240 / (kSampleRate / 100), 0x0100, 0, 0);
    w.Begin("mdia");
    MediaHeader(w, kSampleRate, a * 1024);
    Handler(w, "soun", "AAC Audio Handler");
    w.Begin("minf");
    w.BeginFull("smhd", 0);
    w.Zeros(4);
    w.End();
    DataInformation(w);
    w.Begin("stbl");
    w.BeginFull("stsd", 0);
    w.U32(1);
    w.Begin("mp4a");
    w.Zeros(6);
    w.U16(1);
    w.Zeros(8);
    w.U16(2);
    w.U16(16);
    w.Zeros(4);
    w.U32(kSampleRate << 16);
    w.BeginFull("esds", 0);
    w.U8(0x03);
    // Each length covers what follows it, nested descriptors included. The inner one is 13 fixed
    // bytes, a 2-byte header and c, so c + 15; the outer adds 3 bytes, a 2-byte header and the
    // closing 3-byte descriptor, so c + 23. c may be at most 104, since a single length byte holds
    // up to 127.
    w.U8(c + 23);
    w.U16(0x0002);
    w.U8(0);
    w.U8(0x04);
    w.U8(c + 15);
    w.U8(0x40);
    w.U8(0x15);
    w.Zeros(3 + 8);
    w.U8(0x05);
    w.U8(c);
    for (uint32_t i = 0; i < c; ++i) w.U8(0x11 + i);
    w.U8(0x06);
    w.U8(0x01);
    w.U8(0x02);
    w.End();  // esds
    w.End();  // mp4a
    w.End();  // stsd
    SampleTables(w, t, 1024);
    w.End();  // stbl
    w.End();  // minf
    w.End();  // mdia
    w.End();  // trak
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Fills sample bytes from a small generator, fast enough for files of a gigabyte.
class SampleBytes {
  public:
    // Adding 1 keeps seed 0 from giving a zero state, which the xorshift steps could never leave.
    explicit SampleBytes(uint32_t seed) : state_(0x9E3779B97F4A7C15ull * (seed + 1)) {}
    void Fill(unsigned char* p, size_t n) {
        for (size_t i = 0; i < n; i += 8) {
            state_ ^= state_ << 13;
            state_ ^= state_ >> 7;
            state_ ^= state_ << 17;
            for (size_t k = 0; k < 8 && i + k < n; ++k)
                p[i + k] = static_cast<unsigned char>(state_ >> (8 * k));
        }
    }

  private:
    uint64_t state_;
};

}  // namespace

Mp4SampleSpec SmallMp4Sample() {
    Mp4SampleSpec spec;
    // At the default chunk sizes, video chunks of 3, 3 and 1 samples alternate with audio chunks
    // of 4, 4 and 2.
    spec.videoSamples = {1500, 300, 420, 5000, 260, 310, 2900};
    spec.audioSamples = {40, 41, 39, 42, 40, 38, 44, 40, 41, 37};
    return spec;
}

bool WriteMp4SampleFile(const std::string& path, const Mp4SampleSpec& spec,
                        Mp4SampleLayout* layout) {
    Mp4SampleLayout local;
    Mp4SampleLayout& out = layout ? *layout : local;
    // Clears a reused layout, whose offset lists would otherwise grow.
    out = Mp4SampleLayout{};
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;

    uint64_t media = 0;
    for (uint32_t n : spec.videoSamples) media += n;
    for (uint32_t n : spec.audioSamples) media += n;
    // Keeps the mdat size and the chunk offsets within 32 bits. The file has been created by now,
    // so a refusal leaves it empty.
    if (36 + media > 0xF0000000ull) return false;

    BoxWriter head;
    head.Begin("ftyp");
    head.Text("klm4", 4);
    head.U32(0);
    head.Text("avc1mp42isom", 12);
    head.End();
    // Written by hand because the samples go straight to the file and not through a BoxWriter.
    // ftyp takes 8 + 4 + 4 + 12 = 28 bytes, so mdat starts at 28 and its data at 36.
    head.U32(static_cast<uint32_t>(8 + media));
    head.Text("mdat", 4);
    out.mdatOffset = 28;
    if (std::fwrite(head.Bytes().data(), 1, head.Size(), file.get()) != head.Size()) return false;

    TrackData video{&spec.videoSamples, {}, {}};
    TrackData audio{&spec.audioSamples, {}, {}};
    Crc videoCrc;
    Crc audioCrc;
    SampleBytes generator(spec.seed);
    std::vector<unsigned char> buffer;
    uint64_t offset = 36;
    size_t nextVideo = 0;
    size_t nextAudio = 0;
    auto writeChunk = [&](TrackData& t, size_t& next, uint32_t perChunk, Crc& crc,
                          std::vector<uint64_t>& offsets) {
        // A finished track is not an error; the other one goes on alone.
        if (next >= t.sizes->size()) return true;
        // A chunk setting of 0 counts as 1, or the loop that calls this would never end.
        size_t count = std::min<size_t>(perChunk ? perChunk : 1, t.sizes->size() - next);
        t.chunkOffsets.push_back(static_cast<uint32_t>(offset));
        t.chunkCounts.push_back(static_cast<uint32_t>(count));
        for (size_t i = 0; i < count; ++i, ++next) {
            uint32_t n = (*t.sizes)[next];
            buffer.resize(n);
            generator.Fill(buffer.data(), n);
            crc.Add(buffer.data(), n);
            offsets.push_back(offset);
            if (std::fwrite(buffer.data(), 1, n, file.get()) != n) return false;
            offset += n;
        }
        return true;
    };
    while (nextVideo < spec.videoSamples.size() || nextAudio < spec.audioSamples.size()) {
        if (!writeChunk(video, nextVideo, spec.videoSamplesPerChunk, videoCrc, out.videoOffsets) ||
            !writeChunk(audio, nextAudio, spec.audioSamplesPerChunk, audioCrc, out.audioOffsets))
            return false;
    }

    BoxWriter moov;
    moov.Begin("moov");
    moov.BeginFull("mvhd", 0);
    moov.U32(0);
    moov.U32(0);
    moov.U32(1000);
    moov.U32(kFramePeriod * static_cast<uint32_t>(spec.videoSamples.size()) / 90);
    moov.U32(0x00010000);
    moov.U16(0x0100);
    moov.Zeros(10);
    moov.Matrix();
    moov.Zeros(24);
    moov.U32(0xFFFFFFFFu);
    moov.End();
    // Leaving a track out drops its index only; its samples are still in mdat and in the check
    // value.
    if (spec.videoTrack) VideoTrack(moov, video, spec);
    if (spec.audioTrack) AudioTrack(moov, audio, spec);
    moov.Begin("udta");
    // Taken before Begin, so it is the place of the box header; moov itself starts at |offset|.
    out.kalbOffset = offset + moov.Size();
    moov.Begin("kalb");
    out.checkValue = videoCrc.Final() ^ audioCrc.Final();
    moov.U32(out.checkValue);
    moov.End();
    moov.End();
    moov.End();
    out.moovOffset = offset;
    if (std::fwrite(moov.Bytes().data(), 1, moov.Size(), file.get()) != moov.Size()) return false;
    out.size = offset + moov.Size();
    // release stops FileCloser from closing the file twice, and fclose reports a flush that
    // failed.
    return std::fclose(file.release()) == 0;
}

}  // namespace zopt::test
