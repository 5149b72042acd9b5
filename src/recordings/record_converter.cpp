#include "recordings/record_converter.h"

#include <cerrno>
#include <memory>

#include "platform/file.h"
#include "recordings/card_format.h"
#include "recordings/copies_job.h"
#include "recordings/output_names.h"

namespace zopt {
namespace {

// Room for every box one block can hold (boxes are at least 20 bytes): the reader takes the next
// block only when the writer has emptied the queue, so the queue never overflows, and the queued
// boxes, which point into the block buffer, are never overwritten.
constexpr uint32_t kQueueCapacity = 8192;
// Sizes only the MP4 writer's tables of a record whose header gives no frame period (60 frames a
// second, more than the recorder makes).
constexpr uint32_t kStandInFramePeriod = 1500;
// MP4 box sizes are 32-bit: past this a part ends before the next whole box even while it waits
// for a key frame.
constexpr uint32_t kPartSizeCeiling = 0xF0000000u;

struct BoxKind {
    bool continuation = false;
    bool fragment = false;  // a first fragment or a continuation
    bool config = false;
    bool videoKeyFrame = false;
    bool frame = false;  // an audio or video frame, or the start of one
};

BoxKind KindOf(const uint8_t* box, uint32_t size) {
    BoxKind k;
    if (size < kQboxMinHeaderSize || QboxSize(box) == 0) return k;
    const QboxHeader h = DecodeQboxHeader(box, size);
    k.continuation = (h.BoxFlags & kBoxFlagContinuation) != 0;
    const bool fragment = (h.BoxFlags & (kBoxFlagFirstFragment | kBoxFlagContinuation)) != 0;
    k.fragment = fragment;
    const bool carries = (h.BoxFlags & kBoxFlagSample) != 0;
    const bool sample = carries && !k.continuation && (h.SampleFlags & kSampleFlagConfig) == 0;
    k.config = carries && !fragment && (h.SampleFlags & kSampleFlagConfig) != 0;
    // A GPS sentence is no frame: a part of NMEA text alone would have no track.
    k.frame = sample && (h.StreamType == kStreamAudio || h.StreamType == kStreamVideo);
    k.videoKeyFrame =
        sample && h.StreamType == kStreamVideo && (h.SampleFlags & kSampleFlagKeyFrame) != 0;
    return k;
}

}  // namespace

RecordConverter::RecordConverter(ConvertFolders& folders, uint16_t fileCount,
                                 const ConvertOptions& options, const JobControl& job,
                                 platform::IoError* error)
    : folders_(folders),
      options_(options),
      job_(job),
      error_(error),
      block_(std::make_unique_for_overwrite<uint8_t[]>(kBlockSize)),
      reader_(folders.Card(), fileCount, CountSetBlocks(folders.Card(), fileCount)) {
    demux_.QboxOutputIn(&folders_.Output());
}

bool RecordConverter::Convert(RecordInfo& record, const std::function<void()>& onBlock) {
    record_ = &record;
    end_ = RecordEnd{};
    part_ = 0;
    partOpen_ = false;
    partTrack_.clear();
    partBoxes_ = 0;
    partHasFrame_ = false;
    firstBlock_ = true;
    previousSeq_ = 0;
    previousEndsSplit_ = false;
    if (!queue_.BoxQueueInit(kQueueCapacity)) return false;
    reader_.Start(record);
    bool ok = OpenPart();
    bool readerDone = false;
    while (ok) {
        if (!Drain()) ok = false;
        // A cancel that comes before the first block still lets that block in, so that the part
        // already created does not stay an MP4 without a stream.
        const bool cancelled = job_.CancelRequested() && partBoxes_ > 0;
        if (!ok || cancelled || readerDone || !partOpen_) break;
        if (queue_.BoxQueueCount() != 0) break;  // the next block would overwrite queued boxes
        switch (reader_.Next(block_.get())) {
            case BlockStep::kEnd:
                readerDone = true;
                break;
            case BlockStep::kError:
                platform::KeepFirstError(error_, reader_.Error());
                ok = false;
                break;
            case BlockStep::kBlock:
                onBlock();
                if (!TakeBoxes()) ok = false;
                break;
        }
    }
    // A failed push or a damaged block leaves the boxes in front of it queued; they still go
    // into the part.
    if (partOpen_ && queue_.BoxQueueCount() > 0 && !Drain()) ok = false;
    // A cancel that came with the record's last block read still leaves the record whole.
    if (reader_.Counted() >= record.BlockCount) readerDone = true;
    const bool allFed = readerDone && queue_.BoxQueueCount() == 0;
    // After a cancel or a failure the rest of a split box is not read, and a record that ends in
    // a first fragment has no rest: a box cut short, or joined to pieces of another, must not
    // reach the part.
    if (!readerDone || demux_.QboxHasFirstFragmentOnly()) demux_.QboxDropPending();
    const bool lastOpen = partOpen_;
    const std::string lastPart = folders_.Output().PathOf(partName_);
    if (partOpen_ && !ClosePart()) ok = false;
    end_.whole = ok && allFed;
    // The part is a complete file, but it must not pass for the whole record.
    if (!end_.whole && lastOpen && end_.removedPart != lastPart) end_.partialPart = lastPart;
    queue_.BoxQueueFree();
    record_ = nullptr;
    return ok;
}

bool RecordConverter::StemIsFree(const std::string& stem, bool withTrack) const {
    if (stems_.count(stem) != 0) return false;
    // A name the folder cannot tell about is left to the creation, which takes no name that is
    // there and tells why it failed: taken for taken, it would send the search on for ever.
    const auto taken = [this](const std::string& name) {
        const platform::EntryKind kind = folders_.Output().Look(name).kind;
        return kind != platform::EntryKind::kMissing && kind != platform::EntryKind::kUnknown;
    };
    return !taken(stem + ".mp4") && !(withTrack && taken(stem + ".gpx"));
}

// The part takes the mask's name, or, when that is taken in the output folder (by an earlier
// conversion, another card or this conversion), the first free one with "_1", "_2" after it.
// The files are created new, so a name taken between the look and the creation is found there,
// and the next one tried.
bool RecordConverter::OpenPart() {
    const bool withTrack = options_.gpsExtract && (record_->Flags & kFlagGps) != 0;
    const std::string wanted = MakeOutputStem(std::string(), options_.fileMask, *record_, part_);
    const uint32_t period = record_->FramePeriod != 0 ? record_->FramePeriod : kStandInFramePeriod;
    for (uint32_t n = 0;; ++n) {
        const std::string stem = n == 0 ? wanted : wanted + "_" + std::to_string(n);
        if (!StemIsFree(stem, withTrack)) continue;
        stems_.insert(stem);
        const std::string mp4 = stem + ".mp4";
        const std::string gpx = withTrack ? stem + ".gpx" : std::string();
        if (!demux_.QboxBegin(mp4, gpx, record_->LengthMs / 1000, period)) {
            const platform::IoError& error = demux_.Mp4Output().Mp4LastError();
            if (error.code == EEXIST) continue;
            platform::KeepFirstError(error_, error);
            return false;
        }
        if (withTrack && demux_.GpxOutput().GpxLastError().code == EEXIST) {
            // The part's MP4 file, made just now and empty, goes with the name.
            const platform::FileId made = demux_.Mp4Output().Mp4FileId();
            demux_.QboxDropPart();
            platform::IoError removal;
            if (!folders_.Output().RemoveIfItIs(mp4, made, &removal)) {
                platform::KeepFirstError(error_, removal);
                return false;
            }
            continue;
        }
        partOpen_ = true;
        partName_ = mp4;
        partTrack_ = gpx;
        partId_ = demux_.Mp4Output().Mp4FileId();
        trackId_ = demux_.GpxOutput().GpxFileId();
        partBoxes_ = 0;
        partHasFrame_ = false;
        if (stem != wanted) end_.renamedParts.push_back(folders_.Output().PathOf(mp4));
        return true;
    }
}

// A track that failed after its file was made holds less than its part: it is removed, as a
// part is, while the conversion goes on. One that failed at its creation made no file, since the
// creation takes no name that is there.
void RecordConverter::RemoveFailedTrack() {
    const platform::IoError& error = demux_.GpxOutput().GpxLastError();
    platform::KeepFirstError(error_, error);
    if (!error.Failed() || error.op == platform::IoOp::kCreate) return;
    RemovedFile removed{folders_.Output().PathOf(partTrack_), {}};
    RemoveMade(partTrack_, trackId_, &removed.removal);
    end_.removedTracks.push_back(removed);
}

// Only through the folder the conversion made the file in, and only while the name is still
// that file: a name the conversion did not write (another drive mounted where the output folder
// was, a file put in the part's place) is never removed. A file already gone was not removed
// here either: that is told as the failure it is.
void RecordConverter::RemoveMade(const std::string& name, const platform::FileId& made,
                                 platform::IoError* removal) {
    platform::IoError failure;
    if (!folders_.Output().RemoveIfItIs(name, made, &failure)) *removal = failure;
}

bool RecordConverter::ClosePart() {
    partOpen_ = false;
    ++part_;
    bool ok = demux_.QboxEnd();
    const platform::IoError& mp4Error = demux_.Mp4Output().Mp4LastError();
    platform::KeepFirstError(error_, mp4Error);
    if (!partTrack_.empty()) RemoveFailedTrack();
    ok = ok && !mp4Error.Failed();
    // The files are on the device; their names are only once the folder is.
    platform::IoError flush;
    if (ok && !folders_.Output().Flush(&flush)) {
        platform::KeepFirstError(error_, flush);
        ok = false;
    }
    // What was read after the card went away may be another card's.
    if (ok && !folders_.CardStillThere()) {
        platform::KeepFirstError(error_, FolderGone(folders_.Card()));
        end_.cardGone = true;
        ok = false;
    }
    if (ok) return true;
    // A write that failed leaves the file without its index, or with frames that its index and
    // check value do not agree on: no player or test would take it for what it is named. One
    // that is not on the device may be lost on the way.
    end_.removedPart = folders_.Output().PathOf(partName_);
    RemoveMade(partName_, partId_, &end_.removal);
    return false;
}

// Where the size limit may end a part: never between the fragments of a split box; in a record
// with video only before a key frame, so that the next part plays from its start; in a record of
// audio alone only before an audio frame, so that the GPS sentences after a frame stay with it
// and no part is left with sentences alone.
bool RecordConverter::MaySplitBefore(const QueuedBox& e, uint32_t size) const {
    const BoxKind kind = KindOf(e.data, e.size);
    if (kind.continuation && demux_.QboxIsReassembling()) return false;
    if (size >= kPartSizeCeiling) return true;
    if (!HasVideo(record_->Content)) return kind.frame;
    return kind.videoKeyFrame;
}

// Feeds every queued box, ending the part before a gap box and, once the part has reached the
// size limit, before the next box that may open a part. Every part takes the box that opens it,
// whatever the limit.
bool RecordConverter::Drain() {
    bool ok = true;
    while (QueuedBox* e = queue_.BoxQueueFront()) {
        if (partBoxes_ > 0) {
            uint32_t size = demux_.QboxPartSize();
            bool split =
                e->gap || (partHasFrame_ && size >= options_.sizeLimit && MaySplitBefore(*e, size));
            if (split && (e->gap || e->dropsSplit)) {
                // The rest of a split box lay in the blocks missing before a gap, or is lost where
                // the box that ends the part would have dropped it: the part must not be closed
                // with it cut short. A part that held nothing else takes the box instead of
                // ending empty.
                demux_.QboxDropPending();
                if (!e->gap && !demux_.QboxPartHasSample()) split = false;
            }
            if (split) {
                e->gap = false;
                if (!ClosePart()) return false;
                if (job_.CancelRequested()) return ok;
                if (!OpenPart()) return false;
                continue;
            }
        }
        const BoxKind kind = KindOf(e->data, e->size);
        // Joined to anything but the piece it goes on with, or dispatched without its end, a
        // split box would be a frame that is not on the card.
        if (e->dropsSplit) demux_.QboxDropPending();
        // A refused box fails the conversion, but the rest of the queue still goes into the part.
        if (!demux_.QboxFeed(e->data, e->size)) ok = false;
        ++partBoxes_;
        if (kind.frame) partHasFrame_ = true;
        queue_.BoxQueuePop();
    }
    return ok;
}

// Queues the boxes of the block in the buffer. False when the queue refuses one or the block is
// damaged: what follows a box that cannot be right is lost, and a split box that was being
// gathered cannot be completed.
bool RecordConverter::TakeBoxes() {
    const BlockHeader header = ParseBlockHeader(block_.get());
    bool gap = false;
    uint32_t skipConfigs = 0;
    if (firstBlock_) {
        firstBlock_ = false;
    } else if (header.Sequence == previousSeq_ + 1) {
        // A continuing block repeats the decoder configurations at its start.
        skipConfigs = IsContent(record_->Content, RecordContent::kVideoAndAudio) ? 2 : 1;
    } else {
        gap = true;
    }
    previousSeq_ = header.Sequence;
    // Only the first box after the configurations of a continuing block may go on with the split
    // box that ended the block before; a split box that is not gone on with there is cut short.
    const bool mayJoin = skipConfigs > 0 && previousEndsSplit_;
    bool firstOfBlock = true;
    // A first fragment goes on only in the next block: any box after it in its own block means
    // that its rest is lost.
    bool afterFirstFragment = false;
    previousEndsSplit_ = false;
    PayloadWalker walker(block_.get());
    const uint8_t* box;
    uint32_t size;
    while (walker.Next(&box, &size)) {
        const BoxKind kind = KindOf(box, size);
        previousEndsSplit_ = kind.fragment;
        if (skipConfigs > 0) {
            if (kind.config) {
                --skipConfigs;
                continue;
            }
            // The rest of a frame split over the block before is kept; anything else ends the
            // repeated configurations.
            if (!kind.continuation) skipConfigs = 0;
        }
        const bool joins = firstOfBlock && mayJoin && kind.continuation;
        const bool dropsSplit = (firstOfBlock || kind.continuation || afterFirstFragment) && !joins;
        afterFirstFragment = kind.fragment && !kind.continuation;
        QueuedBox entry{const_cast<uint8_t*>(box), size, gap, dropsSplit};
        firstOfBlock = false;
        if (!queue_.BoxQueuePush(&entry)) return false;
        gap = false;
    }
    if (walker.Damaged()) {
        platform::KeepFirstError(error_, reader_.DamageAt(walker.BoxesEnd()));
        return false;
    }
    return true;
}

}  // namespace zopt
