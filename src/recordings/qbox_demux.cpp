#include "recordings/qbox_demux.h"

#include <cstring>

namespace zopt {
namespace {

// Audio and video data start behind the long header, NMEA text behind the short one.
constexpr uint32_t kMediaDataOffset = 0x18;
constexpr uint32_t kNmeaDataOffset = 0x14;
// Configuration figures in front of the configuration bytes when sample flag bit 6 is set.
constexpr uint32_t kConfigParamsSize = 16;
// Video frames shorter than this are not frames the recorder means to keep.
constexpr uint32_t kMinVideoFrame = 24;

}  // namespace

bool QboxDemux::DispatchPending() {
    bool ok = QboxDispatch(buffer_.data(), length_);
    reassembling_ = false;
    length_ = 0;
    return ok;
}

// Parameter data of a video configuration: a length, the sequence parameter set, a length and the
// picture parameter set. Each set goes on with its 4-byte prefix.
bool QboxDemux::DispatchVideoConfig(const uint8_t* data, uint32_t length, uint32_t width,
                                    uint32_t height, uint32_t period) {
    if (length < 4) return false;
    uint32_t spsLength = LoadBe32(data);
    if (spsLength > length - 4) return false;
    uint32_t ppsAt = 4 + spsLength;
    if (length - ppsAt < 4) return false;
    uint32_t ppsLength = LoadBe32(data + ppsAt);
    if (ppsLength > length - ppsAt - 4) return false;
    // A configuration the writer cannot store is left out; the stream keeps the one before.
    mp4_.SetVideoConfig(width, height, period, data, spsLength + 4, data + ppsAt, ppsLength + 4);
    return true;
}

bool QboxDemux::DispatchConfig(const QboxHeader& header, const uint8_t* box) {
    const uint16_t stream = header.StreamType;
    if (stream != kStreamAudio && stream != kStreamVideo) return true;
    if (header.Size < kMediaDataOffset) return false;
    const uint8_t* data = box + kMediaDataOffset;
    uint32_t length = header.Size - kMediaDataOffset;
    uint32_t a = 0, b = 0, c = 0, d = 0;
    if (header.SampleFlags & kSampleFlagParams) {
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
        mp4_.SetAudioConfig(a, b, c, data, length);
        return true;
    }
    // width, height, a word not used, frame period.
    return DispatchVideoConfig(data, length, a, b, d);
}

bool QboxDemux::DispatchSample(const QboxHeader& header, const uint8_t* box) {
    const uint16_t stream = header.StreamType;
    const uint32_t size = header.Size;
    bool ok = true;
    if (firstSample_) {
        firstSample_ = false;
        audioBase_ = timestamp_;
        videoBase_ = timestamp_;
    }
    // Every key frame starts a video chunk of its own.
    if ((header.SampleFlags & kSampleFlagKeyFrame) && stream == kStreamVideo)
        ok &= mp4_.FlushChunks();
    if (mp4_.PendingAudioCount() >= kQboxAudioFlushCount) ok &= mp4_.FlushChunks();
    uint32_t n = size >= kMediaDataOffset ? size - kMediaDataOffset : 0;
    if (stream == kStreamAudio) {
        if (n > 0) ok &= mp4_.AddAudioFrame(box + kMediaDataOffset, n, timestamp_ - audioBase_);
    } else if (stream == kStreamVideo) {
        if (n >= kMinVideoFrame)
            ok &= mp4_.AddVideoFrame(box + kMediaDataOffset, n, timestamp_ - videoBase_);
    } else if (stream == kStreamNmea) {
        gpx_.GpxPutSentence(reinterpret_cast<const char*>(box + kNmeaDataOffset),
                            size - kNmeaDataOffset);
    }
    return ok;
}

bool QboxDemux::QboxOpenPart(const std::string& mp4Path, const std::string& gpxPath,
                             uint64_t seconds, uint32_t framePeriod) {
    firstSample_ = true;
    audioBase_ = 0;
    videoBase_ = 0;
    // The MP4 file first: a part that cannot be started leaves no track file of its own behind.
    const bool created = folder_ != nullptr
                             ? mp4_.Mp4Create(*folder_, mp4Path, seconds, framePeriod)
                             : mp4_.Mp4Create(mp4Path, seconds, framePeriod);
    if (!created) return false;
    if (!mp4_.Mp4Start()) {
        mp4_.Mp4Free();
        return false;
    }
    if (!gpxPath.empty()) {
        if (folder_ != nullptr) {
            gpx_.GpxOpen(*folder_, gpxPath);
        } else {
            gpx_.GpxOpen(gpxPath);
        }
    }
    return true;
}

bool QboxDemux::QboxBegin(const std::string& mp4Path, const std::string& gpxPath, uint64_t seconds,
                          uint32_t framePeriod) {
    reassembling_ = false;
    length_ = 0;
    return QboxOpenPart(mp4Path, gpxPath, seconds, framePeriod);
}

bool QboxDemux::QboxAppendFragment(const uint8_t* box, uint32_t size, bool start) {
    QboxHeader header;
    if (!ParseQboxHeader(box, size, &header)) return false;
    const uint8_t* piece = box;
    uint32_t pieceLength = header.Size;
    continued_ = !start;
    if (start) {
        length_ = 0;
    } else {
        piece = box + header.HeaderSize;
        pieceLength = header.Size - header.HeaderSize;
    }
    // A piece that does not fit is dropped; the box keeps what was gathered before it.
    if (pieceLength > kQboxReassemblyMax - length_) return true;
    if (buffer_.size() < kQboxReassemblyMax) buffer_.resize(kQboxReassemblyMax);
    std::memcpy(buffer_.data() + length_, piece, pieceLength);
    length_ += pieceLength;
    StoreBe32(buffer_.data(), length_);
    return true;
}

bool QboxDemux::QboxFeed(const uint8_t* box, uint32_t size) {
    if (!HasQboxTag(box, size)) return true;
    if (size < kQboxMinHeaderSize) return false;
    const uint32_t boxFlags = DecodeQboxHeader(box, size).BoxFlags;
    if (boxFlags & kBoxFlagFirstFragment) {
        bool ok = true;
        if (reassembling_) ok = DispatchPending();
        reassembling_ = true;
        // A first fragment that cannot be gathered leaves nothing to dispatch, so its dispatch
        // fails when it is due.
        length_ = 0;
        if (!QboxAppendFragment(box, size, true)) {
            reassembling_ = false;
            return false;
        }
        return ok;
    }
    if (boxFlags & kBoxFlagContinuation) {
        if (!reassembling_) return true;
        return QboxAppendFragment(box, size, false);
    }
    if (reassembling_ && !DispatchPending()) return false;
    return QboxDispatch(box, size);
}

bool QboxDemux::QboxDispatch(const uint8_t* box, uint32_t size) {
    QboxHeader header;
    if (!ParseQboxHeader(box, size, &header)) return false;
    bool ok = true;
    if (header.BoxFlags & kBoxFlagSample) {
        // The parse made sure that a box with a timestamp holds it.
        if (header.SampleFlags & kSampleFlagTimestamp) timestamp_ = header.Timestamp;
        if (header.SampleFlags & kSampleFlagConfig) {
            ok &= DispatchConfig(header, box);
        } else {
            ok &= DispatchSample(header, box);
        }
    }
    if (header.BoxFlags & kBoxFlagFlush) ok &= mp4_.FlushChunks();
    return ok;
}

void QboxDemux::QboxDropPending() {
    reassembling_ = false;
    length_ = 0;
}

bool QboxDemux::QboxEnd() {
    if (reassembling_) DispatchPending();
    reassembling_ = false;
    length_ = 0;
    return QboxClosePart();
}

void QboxDemux::QboxDropPart() {
    QboxDropPending();
    mp4_.Mp4Free();
    gpx_.GpxClose();
}

bool QboxDemux::QboxClosePart() {
    bool ok = mp4_.FlushChunks();
    if (ok) ok = mp4_.Mp4WriteHeaders();
    // The part counts only once it is on the device: a write the device refuses at write-back
    // shows only at the flush, and a close that fails can lose writes the system deferred.
    if (ok) ok = mp4_.Mp4Flush();
    ok &= mp4_.Mp4Free();
    gpx_.GpxClose();
    return ok;
}

uint32_t QboxDemux::QboxPartSize() const {
    const uint64_t size = uint64_t{mp4_.BoxListTotal()} + mp4_.Mp4PendingBytes();
    return size < UINT32_MAX ? static_cast<uint32_t>(size) : UINT32_MAX;
}

}  // namespace zopt
