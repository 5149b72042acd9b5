#include "export/mp4_writer.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <limits>
#include <new>
#include <vector>

#include "export/mp4_box_list.h"
#include "platform/crc32.h"
#include "platform/file.h"

namespace zopt {
namespace {

struct Sample {
    uint32_t offset;  // in the file; for a waiting frame, from the start of its chunk
    uint32_t length;
    uint32_t timestamp;
};

struct Chunk {
    uint32_t offset;
    uint32_t frames;
};

// Nothing else reaches the media data between two flushes and a flush writes the video chunk
// first, so the video chunk's place is known from its first frame on: video frames go to the file
// as they arrive, gathered into a few large writes that end on page boundaries of the file, and
// only the index waits for the flush. Audio frames, which follow the video chunk, wait back to
// back in one buffer and reach the disk in one write.
struct Stream {
    bool direct = false;                // frames are written as they arrive (video)
    std::vector<uint8_t> pendingBytes;  // waiting frames of a stream that is not direct
    std::vector<Sample> pending;
    uint64_t pendingLength = 0;  // bytes of the waiting frames
    // Direct stream: where the chunk begins, the bytes of it handed to the file and not yet
    // (gathered), the bytes of it that reached the file, and whether a write of it failed (later
    // frames of the chunk are then not written).
    uint32_t chunkStart = 0;
    std::vector<uint8_t> gathered;
    uint64_t written = 0;
    bool writeFailed = false;
    std::vector<Sample> samples;
    std::vector<Chunk> chunks;
    uint32_t sampleCapacity = 0;
    uint32_t chunkCapacity = 0;
    bool present = false;
    uint32_t crc = 0xFFFFFFFFu;
};

struct AudioConfig {
    uint32_t sampleRate = 0, sampleSize = 0, channels = 0;
    uint8_t config[kMp4ConfigMax] = {};
    uint32_t length = 0;
};

struct VideoConfig {
    uint32_t width = 0, height = 0, framePeriod = 0;
    uint8_t sps[kMp4ConfigMax] = {};
    uint32_t spsLength = 0;
    uint8_t pps[kMp4ConfigMax] = {};
    uint32_t ppsLength = 0;
};

struct FileState {
    platform::File file;
    Stream audio, video;
    std::deque<std::vector<uint8_t>> payloads;  // owned box payloads; deque keeps them in place
};

FileState g_file;
// The first file operation that failed since the last Mp4Create; kept after Mp4Free.
platform::IoError g_error;
AudioConfig g_audioConfig;
VideoConfig g_videoConfig;

constexpr uint32_t kMatrix[9] = {0x00010000, 0, 0, 0, 0x00010000, 0, 0, 0, 0x40000000};

// Appends big-endian fields to a box payload.
class Payload {
  public:
    Payload& U8(uint32_t v) {
        bytes_.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    Payload& U16(uint32_t v) { return U8(v >> 8).U8(v); }
    Payload& U32(uint32_t v) { return U16(v >> 16).U16(v); }
    Payload& Zeros(size_t n) {
        bytes_.insert(bytes_.end(), n, 0);
        return *this;
    }
    Payload& Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes_.insert(bytes_.end(), b, b + n);
        return *this;
    }
    Payload& Text(const char* s) { return Bytes(s, std::strlen(s)); }
    Payload& FourCC(const char* name) {
        char field[4];
        SetFourCC(field, name);
        return Bytes(field, 4);
    }
    Payload& Matrix() {
        for (uint32_t v : kMatrix) U32(v);
        return *this;
    }
    std::vector<uint8_t>& bytes() { return bytes_; }

  private:
    std::vector<uint8_t> bytes_;
};

// Hands a payload to the box list; the writer keeps it until Mp4Free.
bool Add(const char* name, bool full, uint32_t flags, Payload&& payload) {
    g_file.payloads.push_back(std::move(payload.bytes()));
    const std::vector<uint8_t>& kept = g_file.payloads.back();
    return BoxListAdd(name, full, 0, flags, kept.empty() ? nullptr : kept.data(),
                      static_cast<uint32_t>(kept.size()));
}
bool Plain(const char* name, Payload&& payload = Payload()) {
    return Add(name, false, 0, std::move(payload));
}
bool Full(const char* name, uint32_t flags, Payload&& payload = Payload()) {
    return Add(name, true, flags, std::move(payload));
}

uint32_t Capacity(uint64_t slots) {
    slots = std::min<uint64_t>(slots, std::numeric_limits<uint32_t>::max());
    return std::max(static_cast<uint32_t>(slots), kMp4MinSampleCapacity);
}

// Keeps the buffers' room for the next file: a conversion's parts allocate it once.
void ResetStream(Stream& s, uint32_t capacity) {
    s.pendingBytes.clear();
    s.pending.clear();
    s.pendingLength = 0;
    s.chunkStart = 0;
    s.gathered.clear();
    s.written = 0;
    s.writeFailed = false;
    s.samples.clear();
    s.chunks.clear();
    s.sampleCapacity = capacity;
    s.chunkCapacity = capacity;
    s.present = false;
    s.crc = Crc32Start();
}

// Writes bytes at |offset|. False on a failed write, which the file keeps with its reason;
// |*written| tells the bytes that landed.
bool WriteAt(uint32_t offset, const uint8_t* bytes, uint64_t length, uint64_t* written) {
    *written = 0;
    if (!g_file.file.IsOpen()) return false;
    if (length == 0) return true;
    size_t landed = 0;
    bool ok = g_file.file.WriteAt(offset, bytes, static_cast<size_t>(length), &landed);
    *written = landed;
    if (!ok) platform::KeepFirstError(&g_error, g_file.file.Error());
    return ok;
}

// Room for |more| entries, growing geometrically so that a long part copies its tables rarely.
template <typename T>
void MakeRoom(std::vector<T>& v, size_t more) {
    const size_t needed = v.size() + more;
    if (needed > v.capacity()) v.reserve(std::max(needed, 2 * v.capacity()));
}

// Gathered video bytes go out once this many are waiting; frames at least this long go straight
// from the caller's bytes.
constexpr size_t kGatherLimit = size_t{2} << 20;
constexpr uint64_t kFilePage = 4096;

// Writes the first |length| gathered bytes of a direct stream's chunk and keeps the rest at the
// front of the buffer. After a failed write nothing more of the chunk is written.
void WriteGathered(Stream& s, size_t length) {
    if (s.writeFailed || length == 0) return;
    uint64_t landed = 0;
    if (!WriteAt(static_cast<uint32_t>(s.chunkStart + s.written), s.gathered.data(), length,
                 &landed))
        s.writeFailed = true;
    s.written += landed;
    s.gathered.erase(s.gathered.begin(), s.gathered.begin() + static_cast<std::ptrdiff_t>(length));
}

// Hands a direct stream's frame to the file: gathered with the frames before it, or, when it is
// long, written as it is after them. A full buffer is written up to the last page boundary of the
// file it reaches, so that the kernel fills whole pages.
void WriteDirect(Stream& s, const uint8_t* bytes, uint32_t length) {
    if (s.writeFailed) return;
    if (length >= kGatherLimit) {
        WriteGathered(s, s.gathered.size());
        if (s.writeFailed) return;
        uint64_t landed = 0;
        if (!WriteAt(static_cast<uint32_t>(s.chunkStart + s.written), bytes, length, &landed))
            s.writeFailed = true;
        s.written += landed;
        return;
    }
    s.gathered.insert(s.gathered.end(), bytes, bytes + length);
    if (s.gathered.size() < kGatherLimit) return;
    const uint64_t end = s.chunkStart + s.written + s.gathered.size();
    const uint64_t pageEnd = end - end % kFilePage;
    const uint64_t begin = s.chunkStart + s.written;
    WriteGathered(s, static_cast<size_t>(pageEnd > begin ? pageEnd - begin : s.gathered.size()));
}

bool AddFrame(Stream& s, const uint8_t* bytes, uint32_t length, uint32_t timestamp) {
    if (!g_file.file.IsOpen() || length == 0 || !bytes) return false;
    uint32_t waiting = static_cast<uint32_t>(s.pending.size());
    if (waiting >= kMp4MaxPendingFrames) return false;
    if (uint64_t{s.samples.size()} + waiting >= s.sampleCapacity) return false;
    if (s.chunks.size() >= s.chunkCapacity) return false;
    // A chunk's offsets are 32-bit, so its bytes stay below 4 GiB.
    if (s.pendingLength + length > std::numeric_limits<uint32_t>::max()) return false;
    try {
        MakeRoom(s.pending, 1);
        if (s.direct) {
            if (s.pending.empty()) {
                s.chunkStart = BoxListTotal();
                s.gathered.clear();
                s.written = 0;
                s.writeFailed = false;
            }
            // After a failed write the chunk ends with the frames that landed whole; the failure
            // shows at the flush.
            s.gathered.reserve(kGatherLimit);
            WriteDirect(s, bytes, length);
        } else {
            s.pendingBytes.insert(s.pendingBytes.end(), bytes, bytes + length);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    s.pending.push_back({static_cast<uint32_t>(s.pendingLength), length, timestamp});
    s.pendingLength += length;
    s.present = true;
    s.crc = Crc32Update(bytes, length, s.crc);
    return true;
}

bool FlushStream(Stream& s) {
    if (s.pending.empty()) return true;
    bool ok;
    uint32_t chunkOffset;
    uint64_t written = 0;
    if (s.direct) {
        chunkOffset = s.chunkStart;
        WriteGathered(s, s.gathered.size());
        written = s.written;
        ok = !s.writeFailed;
    } else {
        chunkOffset = BoxListTotal();
        ok = WriteAt(chunkOffset, s.pendingBytes.data(), s.pendingBytes.size(), &written);
    }
    // Only frames that reached the file whole enter the index, so the sample sizes, the chunk's
    // frame count and the media data size agree even after a failed write.
    uint32_t frames = 0;
    try {
        MakeRoom(s.samples, s.pending.size());
        MakeRoom(s.chunks, 1);
        for (const Sample& f : s.pending) {
            if (uint64_t{f.offset} + f.length > written) break;
            uint32_t offset = BoxListTotal();
            if (!GrowLastBox(f.length)) {
                ok = false;
                break;
            }
            s.samples.push_back({offset, f.length, f.timestamp});
            ++frames;
        }
        if (frames > 0) s.chunks.push_back({chunkOffset, frames});
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    s.pending.clear();
    s.pendingBytes.clear();
    s.pendingLength = 0;
    s.gathered.clear();
    s.written = 0;
    s.writeFailed = false;
    return ok;
}

uint32_t Mul32(uint32_t a, uint32_t b) {
    return static_cast<uint32_t>(uint64_t{a} * b);
}

bool AddSampleTables(const Stream& s, uint32_t sampleDuration) {
    const auto count = static_cast<uint32_t>(s.samples.size());
    const auto chunks = static_cast<uint32_t>(s.chunks.size());
    Payload stsz, stsc, stco;
    stsz.U32(0).U32(count);
    for (const Sample& f : s.samples) stsz.U32(f.length);
    stsc.U32(chunks);
    for (uint32_t i = 0; i < chunks; ++i) stsc.U32(i + 1).U32(s.chunks[i].frames).U32(1);
    stco.U32(chunks);
    for (const Chunk& c : s.chunks) stco.U32(c.offset);
    return Full("stts", 0, std::move(Payload().U32(1).U32(count).U32(sampleDuration))) &&
           Full("stsz", 0, std::move(stsz)) && Full("stsc", 0, std::move(stsc)) &&
           Full("stco", 0, std::move(stco));
}

bool AddDataInformation() {
    return Plain("dinf") && OpenBox() && Full("dref", 0, std::move(Payload().U32(1))) &&
           OpenBox() && Full("url ", 1) && CloseBox() && CloseBox();
}

bool AddHandler(const char* type, const char* name) {
    Payload p;
    p.U32(0).FourCC(type).Zeros(12).Text(name).U8(0);
    return Full("hdlr", 0, std::move(p));
}

bool AddMediaHeader(uint32_t timeScale, uint32_t duration) {
    Payload p;
    p.U32(0).U32(0).U32(timeScale).U32(duration).Zeros(4);
    PutLanguage(p.bytes().data() + 16, "eng");
    return Full("mdhd", 0, std::move(p));
}

Payload TrackHeader(uint32_t trackId, uint32_t duration, uint32_t volume, uint32_t width,
                    uint32_t height) {
    Payload p;
    p.U32(0).U32(0).U32(trackId).U32(0).U32(duration).U32(0).U32(0);
    p.U16(0).U16(0).U16(volume).U16(0).Matrix().U32(width << 16).U32(height << 16);
    return p;
}

Payload AvcConfiguration() {
    const VideoConfig& v = g_videoConfig;
    Payload p;
    // The parameter sets are stored with their 4-byte prefix: bytes 2.. are the 16-bit length the
    // box wants followed by the set itself; byte 4 is the NAL header, 5 to 7 profile and level.
    if (v.spsLength >= 8 && v.ppsLength >= 5) {
        p.U8(1).U8(v.sps[5]).U8(v.sps[6]).U8(v.sps[7]).U8(0xFF).U8(0xE1);
        p.Bytes(v.sps + 2, v.spsLength - 2).U8(1).Bytes(v.pps + 2, v.ppsLength - 2);
    } else {
        // No configuration was ever received: a record without parameter sets.
        p.U8(1).U8(0).U8(0).U8(0).U8(0xFF).U8(0xE0).U8(0);
    }
    return p;
}

bool AddVideoTrack(uint32_t duration) {
    const VideoConfig& v = g_videoConfig;
    Payload avc1;
    avc1.Zeros(6).U16(1).U16(0).U16(0).Zeros(12).U16(v.width & 0xFFFF).U16(v.height & 0xFFFF);
    avc1.U32(0x00480000).U32(0x00480000).U32(0).U16(1);
    avc1.U8(10).Text("AVC Coding").Zeros(21).U16(0x0018).U16(0xFFFF);
    return Plain("trak") && OpenBox() &&
           Full("tkhd", 1, TrackHeader(1, duration, 0, v.width, v.height)) && Plain("mdia") &&
           OpenBox() &&
           AddMediaHeader(
               90000, Mul32(v.framePeriod, static_cast<uint32_t>(g_file.video.samples.size()))) &&
           AddHandler("vide", "AVC Video Handler") && Plain("minf") && OpenBox() &&
           Full("vmhd", 1, std::move(Payload().Zeros(8))) && AddDataInformation() &&
           Plain("stbl") && OpenBox() && Full("stsd", 0, std::move(Payload().U32(1))) &&
           OpenBox() && Plain("avc1", std::move(avc1)) && OpenBox() &&
           Plain("avcC", AvcConfiguration()) && CloseBox() && CloseBox() &&
           AddSampleTables(g_file.video, v.framePeriod) && CloseBox() && CloseBox() && CloseBox() &&
           CloseBox();
}

Payload EsDescriptor() {
    const AudioConfig& a = g_audioConfig;
    const uint32_t t = a.length;
    Payload p;
    p.U8(0x03).U8(t + 23).U16(0x0002).U8(0x00);
    p.U8(0x04).U8(t + 15).U8(0x40).U8(0x15).Zeros(3).U32(0).U32(0);
    p.U8(0x05).U8(t).Bytes(a.config, t);
    p.U8(0x06).U8(0x01).U8(0x02);
    return p;
}

bool AddAudioTrack() {
    const AudioConfig& a = g_audioConfig;
    const auto count = static_cast<uint32_t>(g_file.audio.samples.size());
    // A rate below 100 Hz leaves no divisor; such a track has no length in the track header.
    const uint32_t divisor = a.sampleRate / 100;
    const uint32_t duration = divisor ? Mul32(count, 10240) / divisor : 0;
    Payload mp4a;
    mp4a.Zeros(6)
        .U16(1)
        .U32(0)
        .U32(0)
        .U16(a.channels & 0xFFFF)
        .U16(a.sampleSize & 0xFFFF)
        .U16(0)
        .U16(0);
    mp4a.U32(a.sampleRate << 16);
    return Plain("trak") && OpenBox() && Full("tkhd", 1, TrackHeader(2, duration, 0x0100, 0, 0)) &&
           Plain("mdia") && OpenBox() && AddMediaHeader(a.sampleRate, Mul32(count, 1024)) &&
           AddHandler("soun", "AAC Audio Handler") && Plain("minf") && OpenBox() &&
           Full("smhd", 0, std::move(Payload().Zeros(4))) && AddDataInformation() &&
           Plain("stbl") && OpenBox() && Full("stsd", 0, std::move(Payload().U32(1))) &&
           OpenBox() && Plain("mp4a", std::move(mp4a)) && OpenBox() &&
           Full("esds", 0, EsDescriptor()) && CloseBox() && CloseBox() &&
           AddSampleTables(g_file.audio, 1024) && CloseBox() && CloseBox() && CloseBox() &&
           CloseBox();
}

bool BuildMoov() {
    const uint32_t videoDuration =
        Mul32(g_videoConfig.framePeriod, static_cast<uint32_t>(g_file.video.samples.size())) / 90;
    Payload mvhd;
    mvhd.U32(0)
        .U32(0)
        .U32(1000)
        .U32(videoDuration)
        .U32(0x00010000)
        .U16(0x0100)
        .U16(0)
        .U32(0)
        .U32(0);
    mvhd.Matrix().Zeros(24).U32(0xFFFFFFFFu);
    if (!(Plain("moov") && OpenBox() && Full("mvhd", 0, std::move(mvhd)))) return false;
    if (g_file.video.present && !AddVideoTrack(videoDuration)) return false;
    if (g_file.audio.present && !AddAudioTrack()) return false;
    g_file.audio.crc = Crc32Final(g_file.audio.crc);
    g_file.video.crc = Crc32Final(g_file.video.crc);
    const uint32_t check = g_file.audio.crc ^ g_file.video.crc;
    return Plain("udta") && OpenBox() && Plain("kalb", std::move(Payload().U32(check))) &&
           CloseBox() && CloseBox();
}

// Writes |bytes| at |*offset| and moves the offset past them.
bool WriteAll(const std::vector<uint8_t>& bytes, uint64_t* offset) {
    if (bytes.empty()) return true;
    if (!g_file.file.WriteAt(*offset, bytes.data(), bytes.size())) {
        platform::KeepFirstError(&g_error, g_file.file.Error());
        return false;
    }
    *offset += bytes.size();
    return true;
}

}  // namespace

void PutU16BE(uint8_t* destination, uint16_t value) {
    destination[0] = static_cast<uint8_t>(value >> 8);
    destination[1] = static_cast<uint8_t>(value);
}

void PutU32BE(uint8_t* destination, uint32_t value) {
    PutU16BE(destination, static_cast<uint16_t>(value >> 16));
    PutU16BE(destination + 2, static_cast<uint16_t>(value));
}

void PutLanguage(uint8_t* destination, const char* letters) {
    uint32_t code = ((static_cast<uint32_t>(letters[0]) << 10) & 0x7FFF) |
                    ((static_cast<uint32_t>(letters[1]) << 5) & 0x3FF) |
                    (static_cast<uint32_t>(letters[2]) & 0x1F);
    PutU16BE(destination, static_cast<uint16_t>(code));
}

bool Mp4Create(const std::string& fileName, uint64_t seconds, uint32_t framePeriod) {
    if (framePeriod == 0) return false;
    Mp4Free();
    // The length comes in whole seconds rounded down; one more second keeps the frames of the
    // last, partial second, and the floor keeps short records from getting no slots at all.
    const uint64_t span = std::min<uint64_t>(seconds, std::numeric_limits<uint32_t>::max()) + 1;
    const uint32_t videoCapacity = Capacity(span * 90000 * 5 / (uint64_t{framePeriod} * 4));
    const uint32_t audioCapacity = Capacity(span * 43 * 5 / 4);
    ResetStream(g_file.video, videoCapacity);
    ResetStream(g_file.audio, audioCapacity);
    g_file.video.direct = true;
    Crc32Init();
    g_error = platform::IoError{};
    if (!g_file.file.Create(fileName)) {
        g_error = g_file.file.Error();
        return false;
    }
    if (!BoxListInit(64)) {
        Mp4Free();
        return false;
    }
    return true;
}

bool Mp4Start() {
    Payload ftyp;
    ftyp.FourCC("klm4").U32(0).FourCC("avc1").FourCC("mp42").FourCC("isom");
    bool ftypAdded = Plain("ftyp", std::move(ftyp));
    bool mdatAdded = AddBox("mdat", nullptr, 0);
    return ftypAdded && mdatAdded;
}

bool SetAudioConfig(uint32_t sampleRate, uint32_t sampleSize, uint32_t channels,
                    const uint8_t* config, uint32_t length) {
    if (length > kMp4ConfigMax || (length > 0 && !config)) return false;
    AudioConfig a;
    a.sampleRate = sampleRate;
    a.sampleSize = sampleSize;
    a.channels = channels;
    if (length) std::memcpy(a.config, config, length);
    a.length = length;
    g_audioConfig = a;
    g_file.audio.present = true;
    return true;
}

namespace {

// A stored parameter set: 4-byte big-endian prefix giving the length of what follows.
bool ParameterSetFits(const uint8_t* set, uint32_t length, uint32_t minimum) {
    if (!set || length < minimum || length > kMp4ConfigMax) return false;
    uint32_t prefix =
        uint32_t{set[0]} << 24 | uint32_t{set[1]} << 16 | uint32_t{set[2]} << 8 | set[3];
    return prefix == length - 4;
}

}  // namespace

bool SetVideoConfig(uint32_t width, uint32_t height, uint32_t framePeriod, const uint8_t* sps,
                    uint32_t spsLength, const uint8_t* pps, uint32_t ppsLength) {
    // The sequence set needs its NAL header and the three profile and level bytes after it.
    if (!ParameterSetFits(sps, spsLength, 8) || !ParameterSetFits(pps, ppsLength, 5)) return false;
    VideoConfig v;
    v.width = width;
    v.height = height;
    v.framePeriod = framePeriod;
    std::memcpy(v.sps, sps, spsLength);
    v.spsLength = spsLength;
    std::memcpy(v.pps, pps, ppsLength);
    v.ppsLength = ppsLength;
    g_videoConfig = v;
    g_file.video.present = true;
    return true;
}

bool AddAudioFrame(const uint8_t* bytes, uint32_t length, uint32_t timestamp) {
    return AddFrame(g_file.audio, bytes, length, timestamp);
}

bool AddVideoFrame(const uint8_t* bytes, uint32_t length, uint32_t timestamp) {
    return AddFrame(g_file.video, bytes, length, timestamp);
}

uint32_t PendingAudioCount() {
    return static_cast<uint32_t>(g_file.audio.pending.size());
}

uint64_t Mp4PendingBytes() {
    return g_file.audio.pendingLength + g_file.video.pendingLength;
}

bool FlushAudioChunk() {
    // Waiting video frames already lie where the media data goes on: their chunk comes first.
    bool video = g_file.video.direct ? FlushStream(g_file.video) : true;
    bool audio = FlushStream(g_file.audio);
    return video && audio;
}
bool FlushVideoChunk() {
    return FlushStream(g_file.video);
}

bool FlushChunks() {
    bool video = FlushVideoChunk();
    bool audio = FlushAudioChunk();
    return video && audio;
}

bool Mp4WriteHeaders() {
    if (!g_file.file.IsOpen()) return false;
    bool built;
    try {
        built = BuildMoov();
    } catch (const std::bad_alloc&) {
        built = false;
    }
    if (!built) return false;
    // Consecutive headers and payloads are gathered into one write; the media data already in the
    // file behind the mdat header is stepped over.
    std::vector<uint8_t> gathered;
    uint64_t offset = 0;
    try {
        for (uint32_t i = 0; i < BoxListCount(); ++i) {
            const uint8_t* header;
            const uint8_t* data;
            uint32_t headerLength, length;
            BoxListGet(i, &header, &headerLength, &data, &length);
            gathered.insert(gathered.end(), header, header + headerLength);
            if (length == 0) continue;
            if (data) {
                gathered.insert(gathered.end(), data, data + length);
                continue;
            }
            if (!WriteAll(gathered, &offset)) return false;
            gathered.clear();
            offset += length;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return WriteAll(gathered, &offset);
}

bool Mp4Free() {
    BoxListFree();
    g_file.payloads.clear();
    for (Stream* s : {&g_file.audio, &g_file.video}) {
        uint32_t capacity = s->sampleCapacity;
        ResetStream(*s, capacity);
    }
    if (!g_file.file.IsOpen()) return true;
    if (g_file.file.Close()) return true;
    platform::KeepFirstError(&g_error, g_file.file.Error());
    return false;
}

const platform::IoError& Mp4LastError() {
    return g_error;
}

void Mp4ResetForTests() {
    Mp4Free();
    g_file = FileState{};
    g_error = platform::IoError{};
    g_audioConfig = AudioConfig{};
    g_videoConfig = VideoConfig{};
}

}  // namespace zopt
