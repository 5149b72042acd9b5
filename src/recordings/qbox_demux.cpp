#include "recordings/qbox_demux.h"

#include <cstring>
#include <vector>

#include "export/gpx_writer.h"
#include "export/mp4_box_list.h"
#include "export/mp4_writer.h"
#include "recordings/card_format.h"

namespace zopt {
namespace {

// Offsets inside a box (big-endian fields).
constexpr uint32_t kBoxFlagsOffset = 0x08;
constexpr uint32_t kStreamOffset = 0x0C;
constexpr uint32_t kSampleFlagsOffset = 0x10;
constexpr uint32_t kTimestampOffset = 0x14;
// Audio and video data start behind the long header, NMEA text behind the short one.
constexpr uint32_t kMediaDataOffset = 0x18;
constexpr uint32_t kNmeaDataOffset = 0x14;
// Configuration figures in front of the configuration bytes when sample flag bit 6 is set.
constexpr uint32_t kConfigParamsSize = 16;
// Video frames shorter than this are not frames the recorder means to keep.
constexpr uint32_t kMinVideoFrame = 24;

struct DemuxState {
    bool reassembling = false;
    // Allocated on first use and kept: gathering a split box then allocates nothing.
    std::vector<uint8_t> buffer;
    uint32_t length = 0;
    bool firstSample = true;
    uint32_t audioBase = 0;
    uint32_t videoBase = 0;
    // Last timestamp carried by a dispatched box; carries over parts and records.
    uint32_t timestamp = 0;
};

DemuxState g_demux;

bool HasTag(const uint8_t* box, uint32_t size) {
    return size >= 8 && std::memcmp(box + 4, "qbox", 4) == 0;
}

uint32_t HeaderSizeOf(uint32_t sampleFlags) {
    return (sampleFlags & kSampleFlagTimestamp) ? kQboxTimestampHeaderSize : kQboxMinHeaderSize;
}

// The box's size field, checked against the bytes that hold it and against its own header.
bool CheckedSize(const uint8_t* box, uint32_t available, uint32_t* size) {
    if (available < kQboxMinHeaderSize) return false;
    uint32_t declared = LoadBe32(box);
    uint32_t header = HeaderSizeOf(LoadBe32(box + kSampleFlagsOffset));
    if (declared < header || declared > available) return false;
    *size = declared;
    return true;
}

bool DispatchPending() {
    bool ok = QboxDispatch(g_demux.buffer.data(), g_demux.length);
    g_demux.reassembling = false;
    g_demux.length = 0;
    return ok;
}

// Parameter data of a video configuration: a length, the sequence parameter set, a length and the
// picture parameter set. Each set goes on with its 4-byte prefix.
bool DispatchVideoConfig(const uint8_t* data, uint32_t length, uint32_t width, uint32_t height,
                         uint32_t period) {
    if (length < 4) return false;
    uint32_t spsLength = LoadBe32(data);
    if (spsLength > length - 4) return false;
    uint32_t ppsAt = 4 + spsLength;
    if (length - ppsAt < 4) return false;
    uint32_t ppsLength = LoadBe32(data + ppsAt);
    if (ppsLength > length - ppsAt - 4) return false;
    // A configuration the writer cannot store is left out; the stream keeps the one before.
    SetVideoConfig(width, height, period, data, spsLength + 4, data + ppsAt, ppsLength + 4);
    return true;
}

bool DispatchConfig(const uint8_t* box, uint32_t size, uint16_t stream, uint32_t sampleFlags) {
    if (stream != kStreamAudio && stream != kStreamVideo) return true;
    if (size < kMediaDataOffset) return false;
    const uint8_t* data = box + kMediaDataOffset;
    uint32_t length = size - kMediaDataOffset;
    uint32_t a = 0, b = 0, c = 0, d = 0;
    if (sampleFlags & kSampleFlagParams) {
        if (length < kConfigParamsSize) return false;
        a = LoadBe32(data);
        b = LoadBe32(data + 4);
        c = LoadBe32(data + 8);
        d = LoadBe32(data + 12);
        data += kConfigParamsSize;
        length -= kConfigParamsSize;
    }
    if (stream == kStreamAudio) {
        // rate, sample size, channels; the fourth word is not used.
        SetAudioConfig(a, b, c, data, length);
        return true;
    }
    // width, height, a word not used, frame period.
    return DispatchVideoConfig(data, length, a, b, d);
}

bool DispatchSample(const uint8_t* box, uint32_t size, uint16_t stream, uint32_t sampleFlags) {
    bool ok = true;
    if (g_demux.firstSample) {
        g_demux.firstSample = false;
        g_demux.audioBase = g_demux.timestamp;
        g_demux.videoBase = g_demux.timestamp;
    }
    // Every key frame starts a video chunk of its own.
    if ((sampleFlags & kSampleFlagKeyFrame) && stream == kStreamVideo) ok &= FlushChunks();
    if (PendingAudioCount() >= kQboxAudioFlushCount) ok &= FlushChunks();
    uint32_t n = size >= kMediaDataOffset ? size - kMediaDataOffset : 0;
    if (stream == kStreamAudio) {
        if (n > 0) {
            ok &= AddAudioFrame(box + kMediaDataOffset, n, g_demux.timestamp - g_demux.audioBase);
        }
    } else if (stream == kStreamVideo) {
        if (n >= kMinVideoFrame) {
            ok &= AddVideoFrame(box + kMediaDataOffset, n, g_demux.timestamp - g_demux.videoBase);
        }
    } else if (stream == kStreamNmea) {
        GpxPutSentence(reinterpret_cast<const char*>(box + kNmeaDataOffset),
                       size - kNmeaDataOffset);
    }
    return ok;
}

}  // namespace

bool QboxOpenPart(const std::string& mp4Path, const std::string& gpxPath, uint64_t seconds,
                  uint32_t framePeriod) {
    g_demux.firstSample = true;
    g_demux.audioBase = 0;
    g_demux.videoBase = 0;
    if (!gpxPath.empty()) GpxOpen(gpxPath);
    if (!Mp4Create(mp4Path, seconds, framePeriod)) {
        // No part follows to close the track file.
        GpxClose();
        return false;
    }
    if (!Mp4Start()) {
        Mp4Free();
        GpxClose();
        return false;
    }
    return true;
}

bool QboxBegin(const std::string& mp4Path, const std::string& gpxPath, uint64_t seconds,
               uint32_t framePeriod) {
    g_demux.reassembling = false;
    g_demux.length = 0;
    return QboxOpenPart(mp4Path, gpxPath, seconds, framePeriod);
}

bool QboxAppendFragment(const uint8_t* box, uint32_t size, bool start) {
    uint32_t boxSize = 0;
    if (!CheckedSize(box, size, &boxSize)) return false;
    const uint8_t* piece = box;
    uint32_t pieceLength = boxSize;
    if (start) {
        g_demux.length = 0;
    } else {
        uint32_t header = HeaderSizeOf(LoadBe32(box + kSampleFlagsOffset));
        piece = box + header;
        pieceLength = boxSize - header;
    }
    // A piece that does not fit is dropped; the box keeps what was gathered before it.
    if (pieceLength > kQboxReassemblyMax - g_demux.length) return true;
    if (g_demux.buffer.size() < kQboxReassemblyMax) g_demux.buffer.resize(kQboxReassemblyMax);
    std::memcpy(g_demux.buffer.data() + g_demux.length, piece, pieceLength);
    g_demux.length += pieceLength;
    StoreBe32(g_demux.buffer.data(), g_demux.length);
    return true;
}

bool QboxFeed(const uint8_t* box, uint32_t size) {
    if (!HasTag(box, size)) return true;
    if (size < kQboxMinHeaderSize) return false;
    uint32_t boxFlags = LoadBe32(box + kBoxFlagsOffset);
    if (boxFlags & kBoxFlagFirstFragment) {
        bool ok = true;
        if (g_demux.reassembling) ok = DispatchPending();
        g_demux.reassembling = true;
        // A first fragment that cannot be gathered leaves nothing to dispatch, so its dispatch
        // fails when it is due.
        g_demux.length = 0;
        if (!QboxAppendFragment(box, size, true)) {
            g_demux.reassembling = false;
            return false;
        }
        return ok;
    }
    if (boxFlags & kBoxFlagContinuation) {
        if (!g_demux.reassembling) return true;
        return QboxAppendFragment(box, size, false);
    }
    if (g_demux.reassembling && !DispatchPending()) return false;
    return QboxDispatch(box, size);
}

bool QboxDispatch(const uint8_t* box, uint32_t size) {
    if (!HasTag(box, size)) return false;
    uint32_t boxSize = 0;
    if (!CheckedSize(box, size, &boxSize)) return false;
    bool ok = true;
    uint32_t boxFlags = LoadBe32(box + kBoxFlagsOffset);
    if (boxFlags & kBoxFlagSample) {
        uint16_t stream = LoadBe16(box + kStreamOffset);
        uint32_t sampleFlags = LoadBe32(box + kSampleFlagsOffset);
        // CheckedSize made sure that a box with a timestamp holds it.
        if (sampleFlags & kSampleFlagTimestamp)
            g_demux.timestamp = LoadBe32(box + kTimestampOffset);
        if (sampleFlags & kSampleFlagConfig) {
            ok &= DispatchConfig(box, boxSize, stream, sampleFlags);
        } else {
            ok &= DispatchSample(box, boxSize, stream, sampleFlags);
        }
    }
    if (boxFlags & kBoxFlagFlush) ok &= FlushChunks();
    return ok;
}

bool QboxIsReassembling() {
    return g_demux.reassembling;
}

void QboxDropPending() {
    g_demux.reassembling = false;
    g_demux.length = 0;
}

bool QboxEnd() {
    if (g_demux.reassembling) DispatchPending();
    g_demux.reassembling = false;
    g_demux.length = 0;
    return QboxClosePart();
}

bool QboxClosePart() {
    bool ok = FlushChunks();
    if (ok) ok = Mp4WriteHeaders();
    // A close that fails can lose writes the system deferred.
    ok &= Mp4Free();
    GpxClose();
    return ok;
}

uint32_t QboxPartSize() {
    const uint64_t size = uint64_t{BoxListTotal()} + Mp4PendingBytes();
    return size < UINT32_MAX ? static_cast<uint32_t>(size) : UINT32_MAX;
}

void QboxResetForTests() {
    g_demux = DemuxState{};
}

}  // namespace zopt
