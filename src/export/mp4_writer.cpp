#include "export/mp4_writer.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <limits>
#include <vector>

#include "export/mp4_box_list.h"
#include "platform/crc32.h"
#include "platform/file.h"

namespace zopt {
namespace {

uint32_t Capacity(uint64_t slots) {
    slots = std::min<uint64_t>(slots, std::numeric_limits<uint32_t>::max());
    return std::max(static_cast<uint32_t>(slots), kMp4MinSampleCapacity);
}

// Keeps the buffers' room for the next file: a conversion's parts allocate it once.
void ResetStream(Mp4Stream& s, uint32_t capacity) {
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
// Media data handed to the device in steps of this many bytes as a part grows.
constexpr uint64_t kWriteBackStep = uint64_t{2} << 20;

uint32_t Mul32(uint32_t a, uint32_t b) {
    return static_cast<uint32_t>(uint64_t{a} * b);
}

Mp4Payload TrackHeader(uint32_t trackId, uint32_t duration, uint32_t volume, uint32_t width,
                       uint32_t height) {
    Mp4Payload p;
    p.U32(0).U32(0).U32(trackId).U32(0).U32(duration).U32(0).U32(0);
    p.U16(0).U16(0).U16(volume).U16(0).Matrix().U32(width << 16).U32(height << 16);
    return p;
}

Mp4Payload AvcConfiguration(const Mp4VideoConfig& v) {
    Mp4Payload p;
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

Mp4Payload EsDescriptor(const Mp4AudioConfig& a) {
    const uint32_t t = a.length;
    Mp4Payload p;
    p.U8(0x03).U8(t + 23).U16(0x0002).U8(0x00);
    p.U8(0x04).U8(t + 15).U8(0x40).U8(0x15).Zeros(3).U32(0).U32(0);
    p.U8(0x05).U8(t).Bytes(a.config, t);
    p.U8(0x06).U8(0x01).U8(0x02);
    return p;
}

// A stored parameter set: 4-byte big-endian prefix giving the length of what follows.
const uint8_t* PayloadData(const std::vector<uint8_t>& payload) {
    return payload.empty() ? nullptr : payload.data();
}
uint32_t PayloadLength(const std::vector<uint8_t>& payload) {
    return static_cast<uint32_t>(payload.size());
}

bool ParameterSetFits(const uint8_t* set, uint32_t length, uint32_t minimum) {
    if (!set || length < minimum || length > kMp4ConfigMax) return false;
    uint32_t prefix =
        uint32_t{set[0]} << 24 | uint32_t{set[1]} << 16 | uint32_t{set[2]} << 8 | set[3];
    return prefix == length - 4;
}

}  // namespace

// Hands a payload to the box list; the writer keeps it until Mp4Free.
const std::vector<uint8_t>& Mp4Writer::Keep(Mp4Payload&& payload) {
    payloads_.push_back(std::move(payload.Bytes()));
    return payloads_.back();
}
void Mp4Writer::Plain(const char* name, Mp4Payload&& payload) {
    const std::vector<uint8_t>& kept = Keep(std::move(payload));
    boxes_.AddBox(name, PayloadData(kept), PayloadLength(kept));
}
void Mp4Writer::Full(const char* name, uint32_t flags, Mp4Payload&& payload) {
    const std::vector<uint8_t>& kept = Keep(std::move(payload));
    boxes_.AddFullBox(name, 0, flags, PayloadData(kept), PayloadLength(kept));
}
Mp4BoxList::Scope Mp4Writer::Container(const char* name, Mp4Payload&& payload) {
    const std::vector<uint8_t>& kept = Keep(std::move(payload));
    return boxes_.OpenBox(name, PayloadData(kept), PayloadLength(kept));
}
Mp4BoxList::Scope Mp4Writer::FullContainer(const char* name, uint32_t flags, Mp4Payload&& payload) {
    const std::vector<uint8_t>& kept = Keep(std::move(payload));
    return boxes_.OpenFullBox(name, 0, flags, PayloadData(kept), PayloadLength(kept));
}

// Writes bytes at |offset|. False on a failed write, which the file keeps with its reason;
// |*written| tells the bytes that landed.
bool Mp4Writer::WriteAt(uint32_t offset, const uint8_t* bytes, uint64_t length, uint64_t* written) {
    *written = 0;
    if (!file_.IsOpen()) return false;
    if (length == 0) return true;
    size_t landed = 0;
    bool ok = file_.WriteAt(offset, bytes, static_cast<size_t>(length), &landed);
    *written = landed;
    if (!ok) platform::KeepFirstError(&error_, file_.Error());
    WriteBackBefore(offset + landed);
    return ok;
}

// The media data goes to the device while the part grows, so that the flush at its close finds
// little left and the card is read meanwhile, instead of the whole part being written then.
void Mp4Writer::WriteBackBefore(uint64_t end) {
    if (end < writtenBack_ + kWriteBackStep) return;
    file_.StartWriteback(writtenBack_, end - writtenBack_);
    writtenBack_ = end;
}

// Writes the first |length| gathered bytes of a direct stream's chunk and keeps the rest at the
// front of the buffer. After a failed write nothing more of the chunk is written.
void Mp4Writer::WriteGathered(Mp4Stream& s, size_t length) {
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
void Mp4Writer::WriteDirect(Mp4Stream& s, const uint8_t* bytes, uint32_t length) {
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

bool Mp4Writer::AddFrame(Mp4Stream& s, const uint8_t* bytes, uint32_t length, uint32_t timestamp) {
    if (!file_.IsOpen() || length == 0 || !bytes) return false;
    uint32_t waiting = static_cast<uint32_t>(s.pending.size());
    if (waiting >= kMp4MaxPendingFrames) return false;
    if (uint64_t{s.samples.size()} + waiting >= s.sampleCapacity) return false;
    if (s.chunks.size() >= s.chunkCapacity) return false;
    // A chunk's offsets are 32-bit, so its bytes stay below 4 GiB.
    if (s.pendingLength + length > std::numeric_limits<uint32_t>::max()) return false;
    MakeRoom(s.pending, 1);
    if (s.direct) {
        if (s.pending.empty()) {
            s.chunkStart = boxes_.BoxListTotal();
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
    s.pending.push_back({static_cast<uint32_t>(s.pendingLength), length, timestamp});
    s.pendingLength += length;
    s.present = true;
    s.crc = Crc32Update(bytes, length, s.crc);
    return true;
}

bool Mp4Writer::FlushStream(Mp4Stream& s) {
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
        chunkOffset = boxes_.BoxListTotal();
        ok = WriteAt(chunkOffset, s.pendingBytes.data(), s.pendingBytes.size(), &written);
    }
    // Only frames that reached the file whole enter the index, so the sample sizes, the chunk's
    // frame count and the media data size agree even after a failed write.
    uint32_t frames = 0;
    MakeRoom(s.samples, s.pending.size());
    MakeRoom(s.chunks, 1);
    for (const Mp4Sample& f : s.pending) {
        if (uint64_t{f.offset} + f.length > written) break;
        uint32_t offset = boxes_.BoxListTotal();
        if (!boxes_.GrowLastBox(f.length)) {
            ok = false;
            break;
        }
        s.samples.push_back({offset, f.length, f.timestamp});
        ++frames;
    }
    if (frames > 0) s.chunks.push_back({chunkOffset, frames});
    s.pending.clear();
    s.pendingBytes.clear();
    s.pendingLength = 0;
    s.gathered.clear();
    s.written = 0;
    s.writeFailed = false;
    return ok;
}

void Mp4Writer::AddSampleTables(const Mp4Stream& s, uint32_t sampleDuration) {
    const auto count = static_cast<uint32_t>(s.samples.size());
    const auto chunks = static_cast<uint32_t>(s.chunks.size());
    Mp4Payload stsz, stsc, stco;
    stsz.U32(0).U32(count);
    for (const Mp4Sample& f : s.samples) stsz.U32(f.length);
    stsc.U32(chunks);
    for (uint32_t i = 0; i < chunks; ++i) stsc.U32(i + 1).U32(s.chunks[i].frames).U32(1);
    stco.U32(chunks);
    for (const Mp4Chunk& c : s.chunks) stco.U32(c.offset);
    Full("stts", 0, std::move(Mp4Payload().U32(1).U32(count).U32(sampleDuration)));
    Full("stsz", 0, std::move(stsz));
    Full("stsc", 0, std::move(stsc));
    Full("stco", 0, std::move(stco));
}

void Mp4Writer::AddDataInformation() {
    const auto dinf = Container("dinf");
    const auto dref = FullContainer("dref", 0, std::move(Mp4Payload().U32(1)));
    Full("url ", 1);
}

void Mp4Writer::AddHandler(const char* type, const char* name) {
    Mp4Payload p;
    p.U32(0).FourCC(type).Zeros(12).Text(name).U8(0);
    Full("hdlr", 0, std::move(p));
}

void Mp4Writer::AddMediaHeader(uint32_t timeScale, uint32_t duration) {
    Mp4Payload p;
    p.U32(0).U32(0).U32(timeScale).U32(duration).Zeros(4);
    PutLanguage(p.Bytes().data() + 16, "eng");
    Full("mdhd", 0, std::move(p));
}

void Mp4Writer::AddSampleDescription(const Mp4Track& t) {
    const auto stsd = FullContainer("stsd", 0, std::move(Mp4Payload().U32(1)));
    if (t.video) {
        const Mp4VideoConfig& v = videoConfig_;
        Mp4Payload avc1;
        avc1.Zeros(6).U16(1).U16(0).U16(0).Zeros(12).U16(v.width & 0xFFFF).U16(v.height & 0xFFFF);
        avc1.U32(0x00480000).U32(0x00480000).U32(0).U16(1);
        avc1.U8(10).Text("AVC Coding").Zeros(21).U16(0x0018).U16(0xFFFF);
        const auto entry = Container("avc1", std::move(avc1));
        Plain("avcC", AvcConfiguration(v));
        return;
    }
    const Mp4AudioConfig& a = audioConfig_;
    Mp4Payload mp4a;
    mp4a.Zeros(6).U16(1).U32(0).U32(0).U16(a.channels & 0xFFFF).U16(a.sampleSize & 0xFFFF);
    mp4a.U16(0).U16(0).U32(a.sampleRate << 16);
    const auto entry = Container("mp4a", std::move(mp4a));
    Full("esds", 0, EsDescriptor(a));
}

void Mp4Writer::AddSampleTable(const Mp4Track& t) {
    const auto stbl = Container("stbl");
    AddSampleDescription(t);
    AddSampleTables(*t.stream, t.sampleDuration);
}

void Mp4Writer::AddMediaInformation(const Mp4Track& t) {
    const auto minf = Container("minf");
    if (t.video)
        Full("vmhd", 1, std::move(Mp4Payload().Zeros(8)));
    else
        Full("smhd", 0, std::move(Mp4Payload().Zeros(4)));
    AddDataInformation();
    AddSampleTable(t);
}

void Mp4Writer::AddMedia(const Mp4Track& t) {
    const auto mdia = Container("mdia");
    AddMediaHeader(t.timeScale, t.mediaDuration);
    AddHandler(t.handlerType, t.handlerName);
    AddMediaInformation(t);
}

void Mp4Writer::AddTrack(const Mp4Track& t) {
    const auto trak = Container("trak");
    Full("tkhd", 1, TrackHeader(t.trackId, t.duration, t.volume, t.width, t.height));
    AddMedia(t);
}

void Mp4Writer::AddVideoTrack(uint32_t duration) {
    const Mp4VideoConfig& v = videoConfig_;
    Mp4Track t;
    t.video = true;
    t.stream = &video_;
    t.trackId = 1;
    t.duration = duration;
    t.width = v.width;
    t.height = v.height;
    t.timeScale = 90000;
    t.mediaDuration = Mul32(v.framePeriod, static_cast<uint32_t>(video_.samples.size()));
    t.sampleDuration = v.framePeriod;
    t.handlerType = "vide";
    t.handlerName = "AVC Video Handler";
    AddTrack(t);
}

void Mp4Writer::AddAudioTrack() {
    const Mp4AudioConfig& a = audioConfig_;
    const auto count = static_cast<uint32_t>(audio_.samples.size());
    // A rate below 100 Hz leaves no divisor; such a track has no length in the track header.
    const uint32_t divisor = a.sampleRate / 100;
    Mp4Track t;
    t.stream = &audio_;
    t.trackId = 2;
    t.duration = divisor ? Mul32(count, 10240) / divisor : 0;
    t.volume = 0x0100;
    t.timeScale = a.sampleRate;
    t.mediaDuration = Mul32(count, 1024);
    t.sampleDuration = 1024;
    t.handlerType = "soun";
    t.handlerName = "AAC Audio Handler";
    AddTrack(t);
}

void Mp4Writer::AddUserData() {
    audio_.crc = Crc32Final(audio_.crc);
    video_.crc = Crc32Final(video_.crc);
    const uint32_t check = audio_.crc ^ video_.crc;
    const auto udta = Container("udta");
    Plain("kalb", std::move(Mp4Payload().U32(check)));
}

bool Mp4Writer::BuildMoov() {
    const uint32_t videoDuration =
        Mul32(videoConfig_.framePeriod, static_cast<uint32_t>(video_.samples.size())) / 90;
    Mp4Payload mvhd;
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
    {
        const auto moov = Container("moov");
        Full("mvhd", 0, std::move(mvhd));
        if (video_.present) AddVideoTrack(videoDuration);
        if (audio_.present) AddAudioTrack();
        AddUserData();
    }
    return !boxes_.BoxListRefused();
}

// Writes |bytes| at |*offset| and moves the offset past them.
bool Mp4Writer::WriteAll(const std::vector<uint8_t>& bytes, uint64_t* offset) {
    if (bytes.empty()) return true;
    if (!file_.WriteAt(*offset, bytes.data(), bytes.size())) {
        platform::KeepFirstError(&error_, file_.Error());
        return false;
    }
    *offset += bytes.size();
    return true;
}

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

bool Mp4Writer::Mp4Create(const std::string& fileName, uint64_t seconds, uint32_t framePeriod) {
    if (!Begin(seconds, framePeriod)) return false;
    file_.CreateNew(fileName);
    return Created();
}

bool Mp4Writer::Mp4Create(const platform::HeldFolder& folder, const std::string& name,
                          uint64_t seconds, uint32_t framePeriod) {
    if (!Begin(seconds, framePeriod)) return false;
    file_.CreateNewIn(folder, name);
    return Created();
}

bool Mp4Writer::Created() {
    if (!file_.IsOpen()) {
        error_ = file_.Error();
        return false;
    }
    if (!file_.Identity(&fileId_)) fileId_ = platform::FileId{};
    return true;
}

bool Mp4Writer::Begin(uint64_t seconds, uint32_t framePeriod) {
    if (framePeriod == 0) return false;
    Mp4Free();
    fileId_ = platform::FileId{};
    writtenBack_ = 0;
    // The length comes in whole seconds rounded down; one more second keeps the frames of the
    // last, partial second, and the floor keeps short records from getting no slots at all.
    const uint64_t span = std::min<uint64_t>(seconds, std::numeric_limits<uint32_t>::max()) + 1;
    const uint32_t videoCapacity = Capacity(span * 90000 * 5 / (uint64_t{framePeriod} * 4));
    const uint32_t audioCapacity = Capacity(span * 43 * 5 / 4);
    ResetStream(video_, videoCapacity);
    ResetStream(audio_, audioCapacity);
    video_.direct = true;
    Crc32Init();
    error_ = platform::IoError{};
    return true;
}

bool Mp4Writer::Mp4Start() {
    if (!file_.IsOpen()) return false;
    Mp4Payload ftyp;
    ftyp.FourCC("klm4").U32(0).FourCC("avc1").FourCC("mp42").FourCC("isom");
    Plain("ftyp", std::move(ftyp));
    boxes_.AddBox("mdat", nullptr, 0);
    return !boxes_.BoxListRefused();
}

bool Mp4Writer::SetAudioConfig(uint32_t sampleRate, uint32_t sampleSize, uint32_t channels,
                               const uint8_t* config, uint32_t length) {
    if (length > kMp4ConfigMax || (length > 0 && !config)) return false;
    Mp4AudioConfig a;
    a.sampleRate = sampleRate;
    a.sampleSize = sampleSize;
    a.channels = channels;
    if (length) std::memcpy(a.config, config, length);
    a.length = length;
    audioConfig_ = a;
    audio_.present = true;
    return true;
}

bool Mp4Writer::SetVideoConfig(uint32_t width, uint32_t height, uint32_t framePeriod,
                               const uint8_t* sps, uint32_t spsLength, const uint8_t* pps,
                               uint32_t ppsLength) {
    // The sequence set needs its NAL header and the three profile and level bytes after it.
    if (!ParameterSetFits(sps, spsLength, 8) || !ParameterSetFits(pps, ppsLength, 5)) return false;
    Mp4VideoConfig v;
    v.width = width;
    v.height = height;
    v.framePeriod = framePeriod;
    std::memcpy(v.sps, sps, spsLength);
    v.spsLength = spsLength;
    std::memcpy(v.pps, pps, ppsLength);
    v.ppsLength = ppsLength;
    videoConfig_ = v;
    video_.present = true;
    return true;
}

bool Mp4Writer::AddAudioFrame(const uint8_t* bytes, uint32_t length, uint32_t timestamp) {
    return AddFrame(audio_, bytes, length, timestamp);
}

bool Mp4Writer::AddVideoFrame(const uint8_t* bytes, uint32_t length, uint32_t timestamp) {
    return AddFrame(video_, bytes, length, timestamp);
}

uint32_t Mp4Writer::PendingAudioCount() const {
    return static_cast<uint32_t>(audio_.pending.size());
}

uint64_t Mp4Writer::Mp4PendingBytes() const {
    return audio_.pendingLength + video_.pendingLength;
}

bool Mp4Writer::FlushAudioChunk() {
    // Waiting video frames already lie where the media data goes on: their chunk comes first.
    bool video = video_.direct ? FlushStream(video_) : true;
    bool audio = FlushStream(audio_);
    return video && audio;
}
bool Mp4Writer::FlushVideoChunk() {
    return FlushStream(video_);
}

bool Mp4Writer::FlushChunks() {
    bool video = FlushVideoChunk();
    bool audio = FlushAudioChunk();
    return video && audio;
}

bool Mp4Writer::Mp4WriteHeaders() {
    if (!file_.IsOpen()) return false;
    if (!BuildMoov()) return false;
    // Consecutive headers and payloads are gathered into one write; the media data already in the
    // file behind the mdat header is stepped over.
    std::vector<uint8_t> gathered;
    uint64_t offset = 0;
    for (uint32_t i = 0; i < boxes_.BoxListCount(); ++i) {
        const uint8_t* header;
        const uint8_t* data;
        uint32_t headerLength, length;
        boxes_.BoxListGet(i, &header, &headerLength, &data, &length);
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
    return WriteAll(gathered, &offset);
}

bool Mp4Writer::Mp4Flush() {
    if (!file_.IsOpen()) return false;
    if (file_.Flush()) return true;
    platform::KeepFirstError(&error_, file_.Error());
    return false;
}

bool Mp4Writer::Mp4Free() {
    boxes_.BoxListFree();
    payloads_.clear();
    for (Mp4Stream* s : {&audio_, &video_}) {
        uint32_t capacity = s->sampleCapacity;
        ResetStream(*s, capacity);
    }
    if (!file_.IsOpen()) return true;
    if (file_.Close()) return true;
    platform::KeepFirstError(&error_, file_.Error());
    return false;
}

Mp4Writer::~Mp4Writer() {
    Mp4Free();
}

}  // namespace zopt
