#include "recordings/convert_records.h"

#include <memory>
#include <new>

#include "export/gpx_writer.h"
#include "export/mp4_writer.h"
#include "platform/file.h"
#include "recordings/box_queue.h"
#include "recordings/card_format.h"
#include "recordings/output_names.h"
#include "recordings/qbox_demux.h"
#include "recordings/record_block_reader.h"
#include "settings/program_settings.h"

namespace zopt {

std::atomic<bool> ConvertGpsExtract{true};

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

struct ConvertSettings {
    std::string mask;
    uint32_t limit = kMaxFileLenLimit;
};

ConvertSettings CurrentSettings() {
    ConvertSettings s;
    if (Ini != nullptr) {
        s.mask = Ini->FileMask();
        s.limit = Ini->MaxFileLen.load();
    }
    return s;
}

struct BoxKind {
    bool qbox = false;
    bool continuation = false;
    bool config = false;
    bool videoKeyFrame = false;
    bool sample = false;  // a frame, or the start of one
};

BoxKind KindOf(const uint8_t* box, uint32_t size) {
    BoxKind k;
    if (size < kQboxMinHeaderSize || QboxSize(box) == 0) return k;
    k.qbox = true;
    uint32_t boxFlags = LoadBe32(box + 0x08);
    uint16_t stream = LoadBe16(box + 0x0C);
    uint32_t sampleFlags = LoadBe32(box + 0x10);
    k.continuation = (boxFlags & kBoxFlagContinuation) != 0;
    bool fragment = (boxFlags & (kBoxFlagFirstFragment | kBoxFlagContinuation)) != 0;
    bool carries = (boxFlags & kBoxFlagSample) != 0;
    k.config = carries && !fragment && (sampleFlags & kSampleFlagConfig) != 0;
    k.sample = carries && !k.continuation && (sampleFlags & kSampleFlagConfig) == 0;
    k.videoKeyFrame = carries && !k.continuation && stream == kStreamVideo &&
                      (sampleFlags & kSampleFlagConfig) == 0 &&
                      (sampleFlags & kSampleFlagKeyFrame) != 0;
    return k;
}

// One record's conversion: the block reader fills the queue with the boxes of one block, the
// part writer empties it into the demultiplexer and ends parts.
class RecordConverter {
  public:
    RecordConverter(RecordInfo& record, const ConvertSettings& settings, RecordBlockReader& reader,
                    uint8_t* block, const JobControl& job, platform::IoError* error)
        : record_(record),
          settings_(settings),
          reader_(reader),
          block_(block),
          job_(job),
          error_(error) {}

    // False when a step failed. |onBlock| is called for every block read.
    template <typename OnBlock>
    bool Run(OnBlock onBlock) {
        if (!BoxQueueInit(kQueueCapacity)) return false;
        reader_.Start(record_);
        bool ok = OpenPart();
        bool readerDone = false;
        while (ok) {
            if (!Drain()) ok = false;
            if (!ok || job_.CancelRequested() || readerDone || !part_open_) break;
            if (BoxQueueCount() != 0) break;  // the next block would overwrite queued boxes
            switch (reader_.Next(block_)) {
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
        // A failed push leaves boxes of its block queued; they still go into the part.
        if (part_open_ && BoxQueueCount() > 0 && !Drain()) ok = false;
        // After a cancel the rest of a split box is not read.
        if (!readerDone) QboxDropPending();
        if (part_open_ && !ClosePart()) ok = false;
        BoxQueueFree();
        return ok;
    }

  private:
    bool OpenPart() {
        std::string mp4 = MakeMp4Name(settings_.mask, record_, part_);
        std::string gpx;
        if (ConvertGpsExtract.load() && (record_.Flags & kFlagGps)) {
            gpx = MakeGpxName(settings_.mask, record_, part_);
        }
        uint32_t period = record_.FramePeriod != 0 ? record_.FramePeriod : kStandInFramePeriod;
        if (!QboxBegin(mp4, gpx, record_.LengthMs / 1000, period)) {
            platform::KeepFirstError(error_, Mp4LastError());
            return false;
        }
        part_open_ = true;
        part_has_gpx_ = !gpx.empty();
        part_boxes_ = 0;
        part_has_sample_ = false;
        return true;
    }

    bool ClosePart() {
        part_open_ = false;
        ++part_;
        bool ok = QboxEnd();
        // A GPX track that failed leaves the conversion going on, but is told all the same.
        platform::KeepFirstError(error_, Mp4LastError());
        if (part_has_gpx_) platform::KeepFirstError(error_, GpxLastError());
        return ok;
    }

    // Where the size limit may end a part: never between the fragments of a split box, and, in a
    // record with video, only before a key frame so that the next part plays from its start.
    bool MaySplitBefore(const QueuedBox& e, uint32_t size) const {
        BoxKind kind = KindOf(e.data, e.size);
        if (kind.continuation && QboxIsReassembling()) return false;
        if (size >= kPartSizeCeiling) return true;
        if (record_.Content == 2) return true;
        return kind.videoKeyFrame;
    }

    // Feeds every queued box, ending the part before a gap box and, once the part has reached the
    // size limit, before the next box that may open a part. Every part takes the box that opens
    // it, whatever the limit.
    bool Drain() {
        bool ok = true;
        while (QueuedBox* e = BoxQueueFront()) {
            if (part_boxes_ > 0) {
                uint32_t size = QboxPartSize();
                bool split = e->gap || (part_has_sample_ && size >= settings_.limit &&
                                        MaySplitBefore(*e, size));
                if (split) {
                    // The rest of a split box lay in the blocks missing before a gap.
                    if (e->gap) QboxDropPending();
                    e->gap = false;
                    if (!ClosePart()) return false;
                    if (job_.CancelRequested()) return ok;
                    if (!OpenPart()) return false;
                    continue;
                }
            }
            // A refused box fails the conversion, but the rest of the queue still goes into the
            // part.
            if (!QboxFeed(e->data, e->size)) ok = false;
            ++part_boxes_;
            if (KindOf(e->data, e->size).sample) part_has_sample_ = true;
            BoxQueuePop();
        }
        return ok;
    }

    // Queues the boxes of the block in the buffer.
    bool TakeBoxes() {
        BlockHeader header = ParseBlockHeader(block_);
        bool gap = false;
        uint32_t skipConfigs = 0;
        if (first_block_) {
            first_block_ = false;
        } else if (header.Sequence == previous_seq_ + 1) {
            // A continuing block repeats the decoder configurations at its start.
            skipConfigs = record_.Content == 0 ? 2 : 1;
        } else {
            gap = true;
        }
        previous_seq_ = header.Sequence;
        PayloadWalker walker(block_);
        const uint8_t* box;
        uint32_t size;
        while (walker.Next(&box, &size)) {
            if (skipConfigs > 0) {
                BoxKind kind = KindOf(box, size);
                if (kind.config) {
                    --skipConfigs;
                    continue;
                }
                // The rest of a frame split over the block before is kept; anything else ends
                // the repeated configurations.
                if (!kind.continuation) skipConfigs = 0;
            }
            QueuedBox entry{const_cast<uint8_t*>(box), size, gap};
            if (!BoxQueuePush(&entry)) return false;
            gap = false;
        }
        return true;
    }

    RecordInfo& record_;
    const ConvertSettings& settings_;
    RecordBlockReader& reader_;
    uint8_t* block_;
    const JobControl& job_;
    platform::IoError* error_;
    uint32_t part_ = 0;
    bool part_open_ = false;
    bool part_has_gpx_ = false;
    uint64_t part_boxes_ = 0;
    // The limit ends no part before it holds a frame: configurations alone make no part.
    bool part_has_sample_ = false;
    bool first_block_ = true;
    uint32_t previous_seq_ = 0;
};

}  // namespace

bool MarkRecordConverted(const std::string& folder, RecordInfo& record, platform::IoError* error) {
    platform::File file;
    if (!file.OpenReadWrite(DataFileName(folder, record.FirstPos.File))) {
        platform::KeepFirstError(error, file.Error());
        return false;
    }
    const uint64_t offset = record.FirstPos.Offset;
    uint8_t header[kBlockHeaderSize];
    if (!file.ReadFull(offset, header, sizeof header)) {
        platform::KeepFirstError(error, file.Error());
        return false;
    }
    // The block must still be this record's: a header changed since the scan is left alone.
    if (!IsBlockHeaderValid(header) || ParseBlockHeader(header).RecordId != record.Id) return false;
    if ((header[kHeaderFlagsOffset] & kFlagConverted) == 0) {
        header[kHeaderFlagsOffset] |= kFlagConverted;
        StoreLe32(header + kHeaderCheckWordOffset, BlockCheckWord(header));
        // The mark must reach the card before the record is shown as converted.
        if (!file.WriteAt(offset, header, sizeof header) || !file.Flush()) {
            platform::KeepFirstError(error, file.Error());
            return false;
        }
    }
    if (!file.Close()) {
        platform::KeepFirstError(error, file.Error());
        return false;
    }
    record.Flags |= kFlagConverted;
    return true;
}

bool ConvertRecords(const std::string& folder, JobControl& job, platform::IoError* error) {
    RecordTableHold hold;
    job.SetProgress(0, 0);
    RecordTable& table = TheRecordTable();
    const uint32_t count = table.Count.load();
    if (count == 0) return true;

    uint64_t total = 0;
    for (uint32_t r = 0; r < count; ++r) {
        if (table.Records[r].State != kRecordIdle) total += table.Records[r].BlockCount;
    }
    const uint16_t fileCount = table.FileCount.load();
    const ConvertSettings settings = CurrentSettings();
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[kBlockSize]);
    if (!block) return false;
    RecordBlockReader reader(folder, fileCount, CountSetBlocks(folder, fileCount));

    bool success = true;
    uint64_t done = 0;
    job.SetProgress(0, total);
    auto onBlock = [&]() { job.SetDone(++done); };
    for (uint32_t r = 0; r < count && success && !job.CancelRequested(); ++r) {
        RecordInfo& record = table.Records[r];
        if (record.State != kRecordSelected) continue;
        record.State = kRecordConverting;
        RecordConverter converter(record, settings, reader, block.get(), job, error);
        if (!converter.Run(onBlock)) success = false;
    }

    // Every record whose conversion was started is marked, also after a failure or a cancel.
    for (uint32_t r = 0; r < count; ++r) {
        RecordInfo& record = table.Records[r];
        if (record.State != kRecordConverting) continue;
        // The mark does not change the result, but a mark that did not reach the card is told.
        MarkRecordConverted(folder, record, error);
        record.State = kRecordIdle;
    }
    return success;
}

}  // namespace zopt
