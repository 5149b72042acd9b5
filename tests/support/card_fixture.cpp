/*
 * Builds synthetic recording cards for tests: media samples become boxes, boxes are packed into
 * block payloads, payloads gain a header with a check word and a duration trailer, and blocks are
 * spread over numbered files. CardBuilder gathers slots in call order and holds the opening blocks
 * of wrapped records in a second list that goes last. Files are laid out only in Build, which
 * Placement and Write both call, so expected positions and bytes on disk come from the same
 * layout. Box fields are big-endian, while the words of block headers and trailers are
 * little-endian.
 */
#include "support/card_fixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace zopt::test {
namespace {

void PutBe32(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
void PutBe16(Bytes& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}
void SetLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void SetLe16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
uint32_t GetLe32(const uint8_t* p) {
    // The top byte is cast before shifting because uint8_t promotes to int, where 0x80 << 24 would
    // not fit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

constexpr uint32_t kFirstFragment = 1u << 22;
constexpr uint32_t kContinuation = 1u << 23;

// The fixed fields take 4 + 4 + 4 + 2 + 2 + 4 = 20 bytes; flag 2u announces a four-byte timestamp
// after them.
uint32_t HeaderSizeOf(uint32_t sampleFlags) {
    return (sampleFlags & 2u) ? 24 : 20;
}

bool WriteAll(int fd, const uint8_t* data, size_t length, uint64_t offset) {
    while (length > 0) {
        ssize_t n = ::pwrite(fd, data, length, static_cast<off_t>(offset));
        // Zero counts as failure too, otherwise a write that makes no progress would loop forever.
        if (n <= 0) return false;
        data += n;
        length -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

}  // namespace

Bytes EncodeQbox(const Qbox& box) {
    Bytes out;
    uint32_t header = HeaderSizeOf(box.sampleFlags);
    // The size field includes the header: 10 data bytes with a timestamp give 34.
    PutBe32(out, header + static_cast<uint32_t>(box.data.size()));
    out.insert(out.end(), {'q', 'b', 'o', 'x'});
    PutBe32(out, box.boxFlags);
    PutBe16(out, box.stream);
    PutBe16(out, 0);
    PutBe32(out, box.sampleFlags);
    // The timestamp is written only when its flag is set; otherwise box.timestamp is dropped,
    // which keeps the bytes in step with the size already written.
    if (header == 24) PutBe32(out, box.timestamp);
    out.insert(out.end(), box.data.begin(), box.data.end());
    return out;
}

Qbox VideoConfigQbox(const VideoConfig& c, uint32_t timestamp) {
    Qbox box;
    box.stream = kQboxVideo;
    // Flag 0x40 goes together with the four parameter words below, so a reader can tell whether
    // the data starts with them or with the SPS length.
    box.sampleFlags = 1u | 2u | (c.withParams ? 0x40u : 0u);
    box.timestamp = timestamp;
    if (c.withParams) {
        PutBe32(box.data, c.width);
        PutBe32(box.data, c.height);
        PutBe32(box.data, 0);
        PutBe32(box.data, c.framePeriod);
    }
    PutBe32(box.data, static_cast<uint32_t>(c.sps.size()));
    box.data.insert(box.data.end(), c.sps.begin(), c.sps.end());
    PutBe32(box.data, static_cast<uint32_t>(c.pps.size()));
    box.data.insert(box.data.end(), c.pps.begin(), c.pps.end());
    return box;
}

Qbox AudioConfigQbox(const AudioConfig& c, uint32_t timestamp) {
    Qbox box;
    box.stream = kQboxAudio;
    box.sampleFlags = 1u | 2u | (c.withParams ? 0x40u : 0u);
    box.timestamp = timestamp;
    if (c.withParams) {
        PutBe32(box.data, c.sampleRate);
        PutBe32(box.data, c.sampleBits);
        PutBe32(box.data, c.channels);
        PutBe32(box.data, 0);
    }
    // Unlike the SPS and PPS, this has no length in front; it runs to the end of the box.
    box.data.insert(box.data.end(), c.audioSpecificConfig.begin(), c.audioSpecificConfig.end());
    return box;
}

// Puts a four-byte length before each unit, so units of 3 and 5 bytes give 4 + 3 + 4 + 5 = 16
// bytes. An empty unit leaves just its zero length.
Bytes LengthPrefixed(const std::vector<Bytes>& nalUnits) {
    Bytes out;
    for (const Bytes& nal : nalUnits) {
        PutBe32(out, static_cast<uint32_t>(nal.size()));
        out.insert(out.end(), nal.begin(), nal.end());
    }
    return out;
}

Qbox SampleQbox(const MediaSample& s) {
    Qbox box;
    box.stream = s.stream;
    box.boxFlags = 1u | (s.flush ? 2u : 0u);
    box.sampleFlags = (s.hasTimestamp ? 2u : 0u) | (s.keyFrame ? 4u : 0u);
    box.timestamp = s.timestamp;
    box.data = s.data;
    return box;
}

// Fills one block at a time and cuts a sample that does not fit into a first fragment and
// continuations. The lambdas share block, rest and restUsed; a split is pending while restUsed is
// below rest.size(). At least one payload is returned, even without samples.
std::vector<Bytes> PackPayloads(const MediaStream& media, const PackOptions& options) {
    std::vector<Bytes> payloads;
    const size_t capacity = options.payloadSize;
    Bytes block;
    // Data of a split sample still to be written, with the stream it belongs to.
    Bytes rest;
    size_t restUsed = 0;
    uint16_t restStream = 0;
    uint32_t configTime = options.configTimestamp;

    auto append = [&](const Bytes& box) {
        block.insert(block.end(), box.begin(), box.end());
        // Filler stops at the block's end. The box itself must already fit, because the unsigned
        // subtraction would wrap if block had grown past capacity.
        size_t filler = std::min<size_t>(options.fillerAfterEachBox, capacity - block.size());
        block.insert(block.end(), filler, 0xFF);
    };
    auto appendConfigs = [&]() {
        if (media.video) append(EncodeQbox(VideoConfigQbox(*media.video, configTime)));
        if (media.audio) append(EncodeQbox(AudioConfigQbox(*media.audio, configTime)));
    };
    auto startBlock = [&]() {
        block.clear();
        if (options.configBeforeContinuation) appendConfigs();
        if (restUsed < rest.size()) {
            Qbox cont;
            cont.stream = restStream;
            cont.boxFlags = 1u | kContinuation;
            // A continuation carries no timestamp, so its header takes 20 bytes.
            size_t piece = std::min(rest.size() - restUsed, capacity - block.size() - 20);
            cont.data.assign(rest.begin() + static_cast<std::ptrdiff_t>(restUsed),
                             rest.begin() + static_cast<std::ptrdiff_t>(restUsed + piece));
            restUsed += piece;
            append(EncodeQbox(cont));
            // Configurations that belong after the continuation wait for the block in which the
            // sample ends.
            if (restUsed < rest.size()) return;  // the frame fills this block too
        }
        if (!options.configBeforeContinuation) appendConfigs();
    };
    auto finishBlock = [&]() {
        payloads.push_back(block);
        startBlock();
    };

    startBlock();
    for (const MediaSample& sample : media.samples) {
        while (restUsed < rest.size()) finishBlock();
        // Updated before the sample is packed, so blocks opened while splitting it already repeat
        // its time in their configurations.
        if (options.configTimeFollowsSamples && sample.hasTimestamp) configTime = sample.timestamp;
        Qbox box = SampleQbox(sample);
        Bytes encoded = EncodeQbox(box);
        if (block.size() + encoded.size() <= capacity) {
            append(encoded);
            continue;
        }
        uint32_t header = HeaderSizeOf(box.sampleFlags);
        // A fragment needs its header and at least one data byte; with less room the sample moves
        // to a fresh block, where it may fit whole.
        if (capacity - block.size() < header + 1) {
            finishBlock();  // no split is pending here, so this block opens without one
            if (block.size() + encoded.size() <= capacity) {
                append(encoded);
                continue;
            }
        }
        // Split: the first fragment fills this block, continuations open the next ones.
        size_t first = capacity - block.size() - header;
        Qbox fragment = box;
        fragment.boxFlags |= kFirstFragment;
        fragment.data.assign(box.data.begin(),
                             box.data.begin() + static_cast<std::ptrdiff_t>(first));
        append(EncodeQbox(fragment));
        // rest keeps the whole sample and restUsed marks how much is written. All three variables
        // must be set before finishBlock, which writes the first continuation at once.
        rest = box.data;
        restUsed = first;
        restStream = box.stream;
        finishBlock();
    }
    while (restUsed < rest.size()) finishBlock();
    payloads.push_back(block);
    return payloads;
}

Bytes EncodeBlockHeader(const BlockFields& f, BlockKind kind) {
    Bytes h(64, 0);
    // Returns before the check word is computed, so all 64 bytes stay zero.
    if (kind == BlockKind::kZeros) return h;
    SetLe32(&h[0x00], kCardMagic);
    SetLe32(&h[0x04], f.word04);
    h[0x08] = f.seconds;
    h[0x09] = f.minutes;
    h[0x0A] = f.hours;
    h[0x0B] = f.timeSpare;
    h[0x0C] = f.day;
    h[0x0D] = f.month;
    h[0x0E] = f.year;
    h[0x0F] = f.dateSpare;
    SetLe16(&h[0x10], f.width);
    SetLe16(&h[0x12], f.height);
    SetLe32(&h[0x14], f.audioBitrate);
    SetLe32(&h[0x18], f.videoBitrate);
    SetLe32(&h[0x1C], f.framePeriod);
    h[0x20] = f.reserved;
    h[0x21] = f.flags;
    h[0x22] = f.content;
    SetLe32(&h[0x28], f.id);
    SetLe32(&h[0x2C], f.seq);
    SetLe32(&h[0x30], f.word30);
    SetLe32(&h[0x34], f.endFileIndex);
    SetLe32(&h[0x38], f.endFileLength);
    // Changed before the sum is taken, so the check word still matches and the magic is the only
    // thing wrong.
    if (kind == BlockKind::kNoMagic) SetLe32(&h[0x00], kCardMagic ^ 0x20);  // "z264"
    uint32_t sum = 0;
    for (int i = 0; i < 15; ++i) sum += GetLe32(&h[4 * i]);
    // Makes all sixteen words add up to zero modulo 2^32: a sum of 5 gives 0xFFFFFFFB. The bad
    // variant is off by exactly one.
    uint32_t check = 0u - sum;
    if (kind == BlockKind::kBadCheckWord) check += 1;
    SetLe32(&h[0x3C], check);
    return h;
}

Bytes EncodeBlock(const CardBlock& block) {
    // Whatever the header, payload and trailer do not cover stays 0xFF.
    Bytes out(kCardBlockSize, 0xFF);
    Bytes header = EncodeBlockHeader(block.fields, block.kind);
    std::copy(header.begin(), header.end(), out.begin());
    // A payload longer than the block can hold is cut without notice.
    size_t n = std::min<size_t>(block.payload.size(), kCardPayloadSize);
    std::copy(block.payload.begin(), block.payload.begin() + n, out.begin() + kCardPayloadStart);
    SetLe32(&out[0x1FFFC], block.durationMs);
    return out;
}

std::string CardFileName(const std::string& folder, unsigned index) {
    char name[32];
    // Three digits are a minimum: 7 gives dat007 and 1000 gives dat1000. The 16 fixed characters,
    // ten digits at most and the terminator fit the buffer.
    std::snprintf(name, sizeof name, "zopt-h264_v1.dat%03u", index);
    std::string path = folder;
    if (!path.empty() && path.back() != '/') path += '/';
    return path + name;
}

// Writes one file per image entry and stops at the first failure, leaving earlier files in place.
// Sparse mode stores only headers and durations, so payloads and tails read back as zeros; it
// suits large cards whose media is not examined.
bool WriteCardFolder(const std::string& folder, const CardImage& image, bool sparse) {
    for (const auto& [index, file] : image) {
        int fd = ::open(CardFileName(folder, index).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) return false;
        bool ok = true;
        uint64_t offset = 0;
        if (sparse) {
            // The full size is set up front, since the small writes below would not extend the
            // file over a tail.
            uint64_t size = uint64_t{kCardBlockSize} * file.blocks.size() + file.tailBytes;
            ok = ::ftruncate(fd, static_cast<off_t>(size)) == 0;
        }
        for (const CardBlock& block : file.blocks) {
            // Leaves the loop rather than the function, so the descriptor is still closed.
            if (!ok) break;
            if (sparse) {
                Bytes header = EncodeBlockHeader(block.fields, block.kind);
                uint8_t trailer[4];
                SetLe32(trailer, block.durationMs);
                ok = WriteAll(fd, header.data(), header.size(), offset) &&
                     WriteAll(fd, trailer, 4, offset + 0x1FFFC);
            } else {
                Bytes bytes = EncodeBlock(block);
                ok = WriteAll(fd, bytes.data(), bytes.size(), offset);
            }
            offset += kCardBlockSize;
        }
        if (ok && !sparse && file.tailBytes > 0) {
            Bytes tail(file.tailBytes, 0xEE);
            ok = WriteAll(fd, tail.data(), tail.size(), offset);
        }
        // Some write errors are reported only on close, so its result counts as well.
        if (::close(fd) != 0) ok = false;
        if (!ok) return false;
    }
    return true;
}

std::vector<CardBlock> CardBuilder::RecordBlocks(const RecordSpec& r) {
    std::vector<Bytes> payloads;
    if (r.media) payloads = PackPayloads(*r.media, r.pack);
    // Either number can win: spare blocks beyond the packed media get an empty payload, and media
    // needing more blocks than requested is not cut.
    size_t count = std::max<size_t>(r.blocks, payloads.size());
    std::vector<CardBlock> blocks;
    uint32_t seq = r.firstSeq;
    bool marker = r.markerStart;
    for (size_t i = 0; i < count; ++i) {
        auto jump = r.seqJumps.find(static_cast<uint32_t>(i));
        // A jump shifts this block and all later ones: starting at 10 with a jump of 5 at block 2
        // gives 10, 11, 17, 18.
        if (jump != r.seqJumps.end()) seq += jump->second;
        // The marker keeps its new state until the next listed block.
        if (r.markerTogglesAt.count(static_cast<uint32_t>(i))) marker = !marker;
        CardBlock b;
        b.fields = r.base;
        b.fields.id = r.id;
        b.fields.seq = seq++;
        // Replaces the flags copied from base. Mode 2 with marker and gps gives 0x02 | 0x08 | 0x10
        // = 0x1A; extraFlags can add bits but not clear them.
        b.fields.flags = static_cast<uint8_t>((r.mode & 7) | (marker ? 0x08 : 0) |
                                              (r.gps ? 0x10 : 0) | r.extraFlags);
        b.fields.content = r.content;
        b.durationMs = r.durationMs;
        if (i < payloads.size()) {
            b.payload = payloads[i];
        } else if (!r.media && r.placeholders) {
            // Placeholders shaped like a recorder's block: configurations first, then samples.
            uint32_t ts = static_cast<uint32_t>(i) * 90000;
            // Content 2 leaves out video and content 1 leaves out audio; other values get both.
            if (r.content != 2) {
                Bytes v = EncodeQbox(VideoConfigQbox(VideoConfig{}, ts));
                b.payload.insert(b.payload.end(), v.begin(), v.end());
            }
            if (r.content != 1) {
                Bytes a = EncodeQbox(AudioConfigQbox(AudioConfig{}, ts));
                b.payload.insert(b.payload.end(), a.begin(), a.end());
            }
            if (r.content != 2) {
                MediaSample s{kQboxVideo, LengthPrefixed({Bytes(32, 0x65)}), ts, true, true};
                Bytes v = EncodeQbox(SampleQbox(s));
                b.payload.insert(b.payload.end(), v.begin(), v.end());
            }
            if (r.content != 1) {
                MediaSample s{kQboxAudio, Bytes(16, 0x21), ts};
                Bytes a = EncodeQbox(SampleQbox(s));
                b.payload.insert(b.payload.end(), a.begin(), a.end());
            }
            if (r.gps) {
                std::string text = "$GPRMC,140702,A,5530.000,N,03730.000,E,0.0,0.0,050309,,*00\r\n";
                MediaSample s{kQboxNmea, Bytes(text.begin(), text.end()), ts, false};
                Bytes g = EncodeQbox(SampleQbox(s));
                b.payload.insert(b.payload.end(), g.begin(), g.end());
            }
        }
        blocks.push_back(std::move(b));
    }
    return blocks;
}

CardBuilder& CardBuilder::AddRecord(const RecordSpec& record) {
    for (CardBlock& b : RecordBlocks(record)) slots_.push_back({false, std::move(b)});
    return *this;
}

// The first blocksAtEnd blocks go behind everything else and the rest stay at this point in the
// call order. With 5 blocks and 2 at the end, blocks 2 to 4 come before 0 and 1, so call this
// first when the continuation should open the card.
CardBuilder& CardBuilder::AddWrappedRecord(const RecordSpec& record, uint32_t blocksAtEnd) {
    std::vector<CardBlock> blocks = RecordBlocks(record);
    size_t split = std::min<size_t>(blocksAtEnd, blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i) {
        (i < split ? atEnd_ : slots_).push_back({false, std::move(blocks[i])});
    }
    return *this;
}

CardBuilder& CardBuilder::AddBlock(const CardBlock& block) {
    slots_.push_back({false, block});
    return *this;
}

CardBuilder& CardBuilder::EndFile() {
    // Only a marker is stored; its block stays empty and never reaches the image.
    slots_.push_back({true, {}});
    return *this;
}

CardBuilder& CardBuilder::SkipFileIndex(unsigned index) {
    skipped_.insert(index);
    return *this;
}

CardBuilder& CardBuilder::PartialTail(unsigned index, uint32_t bytes) {
    tails_[index] = bytes;
    return *this;
}

std::vector<CardBuilder::Slot> CardBuilder::Ordered() const {
    std::vector<Slot> all = slots_;
    all.insert(all.end(), atEnd_.begin(), atEnd_.end());
    return all;
}

// Deals the ordered slots out to files, moving on at a break or when a file is full. With two
// blocks per file and index 1 skipped, four blocks land in files 0 and 2.
CardImage CardBuilder::Build() const {
    CardImage image;
    unsigned index = 0;
    while (skipped_.count(index)) ++index;
    uint32_t inFile = 0;
    auto nextFile = [&]() {
        ++index;
        while (skipped_.count(index)) ++index;
        inFile = 0;
    };
    // Ordered returns a copy, so moving blocks out of it leaves the builder unchanged and Build
    // can run again.
    for (Slot& slot : Ordered()) {
        if (slot.fileBreak) {
            // A break at the start of a file does nothing, so repeated breaks leave no gap in the
            // numbering.
            if (inFile > 0) nextFile();
            continue;
        }
        if (inFile == blocksPerFile_) nextFile();
        image[index].blocks.push_back(std::move(slot.block));
        ++inFile;
    }
    // Indexing creates a missing entry, so a tail can form a file without blocks, even at a
    // skipped index.
    for (const auto& [file, bytes] : tails_) image[file].tailBytes = bytes;
    return image;
}

std::vector<PlacedBlock> CardBuilder::Placement() const {
    std::vector<PlacedBlock> placed;
    for (const auto& [index, file] : Build()) {
        for (size_t k = 0; k < file.blocks.size(); ++k) {
            const BlockFields& f = file.blocks[k].fields;
            // The offset counts from the start of the block's own file, not of the card. Tails are
            // not listed, as they hold no whole block.
            placed.push_back({index, uint64_t{kCardBlockSize} * k, f.id, f.seq, f.flags});
        }
    }
    return placed;
}

bool CardBuilder::Write(const std::string& folder, bool sparse) const {
    return WriteCardFolder(folder, Build(), sparse);
}

}  // namespace zopt::test
