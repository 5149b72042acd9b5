#pragma once
// One conversion's chain: the block reader fills the box queue with the boxes of one block, the
// part writer empties the queue into the demultiplexer, which feeds the MP4 and GPX writers, and
// ends parts at the size limit and at gaps. Everything of the chain lives in this object, made
// for one conversion and gone with it; the stream configurations and the last timestamp carry
// from one part and one record to the next within it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/io_error.h"
#include "platform/job_control.h"
#include "recordings/box_queue.h"
#include "recordings/convert_folders.h"
#include "recordings/convert_options.h"
#include "recordings/convert_outcome.h"
#include "recordings/qbox_demux.h"
#include "recordings/record_block_reader.h"
#include "recordings/record_table.h"

namespace zopt {

class RecordConverter {
  public:
    // |fileCount| data files of the card folder of |folders| form the set; the parts go into its
    // output folder, under the names of |options| (its folder is not used). |folders| stay held
    // while the converter lives. |error| (when not null) receives the first file operation of the
    // conversion that failed, GPX tracks included.
    RecordConverter(ConvertFolders& folders, uint16_t fileCount, const ConvertOptions& options,
                    const JobControl& job, platform::IoError* error = nullptr);
    RecordConverter(const RecordConverter&) = delete;
    RecordConverter& operator=(const RecordConverter&) = delete;

    // How the last record's conversion ended.
    struct RecordEnd {
        // Every box of the record went into its parts, and every part was closed complete.
        bool whole = false;
        // The record's last part, closed complete after a failure or a cancel cut the record
        // short in it.
        std::string partialPart;
        // A part that could not be closed complete and was removed; |removal| tells why the
        // removal failed, when it did.
        std::string removedPart;
        platform::IoError removal;
        // The record's GPX tracks that could not be written whole, removed; the record's
        // conversion went on without them.
        std::vector<RemovedFile> removedTracks;
        // The MP4 files of the record's parts that did not get the mask's name, as it was taken.
        std::vector<std::string> renamedParts;
        // The card folder's path no longer named the card the record was read from when a part
        // was to count: that part was removed.
        bool cardGone = false;
    };

    // Converts one record into its parts. |onBlock| is called for every block read. False when a
    // step failed (a cancel alone is no failure); LastRecordEnd() then tells the rest.
    bool Convert(RecordInfo& record, const std::function<void()>& onBlock);
    const RecordEnd& LastRecordEnd() const { return end_; }

  private:
    bool OpenPart();
    bool ClosePart();
    void RemoveFailedTrack();
    // Removes |name| of the output folder while it is still the file |made|; |*removal| tells
    // why not (nothing when it is gone already).
    void RemoveMade(const std::string& name, const platform::FileId& made,
                    platform::IoError* removal);
    bool MaySplitBefore(const QueuedBox& e, uint32_t size) const;
    bool Drain();
    bool TakeBoxes();
    // True when a part may take |stem|: this conversion has not taken it, and neither its MP4 file
    // nor, when the part gets one, its GPX file is in the folder.
    bool StemIsFree(const std::string& stem, bool withTrack) const;

    ConvertFolders& folders_;
    const ConvertOptions options_;
    const JobControl& job_;
    platform::IoError* error_;
    std::unique_ptr<uint8_t[]> block_;
    RecordBlockReader reader_;
    BoxQueue queue_;
    QboxDemux demux_;
    // Stems this conversion took, also those of parts it removed, so that no two parts share one.
    std::set<std::string> stems_;

    // The record being converted and where its conversion stands.
    RecordInfo* record_ = nullptr;
    RecordEnd end_;
    uint32_t part_ = 0;
    bool partOpen_ = false;
    std::string partName_;   // the MP4 file of the part open, in the output folder
    std::string partTrack_;  // its GPX file; empty when it gets none
    platform::FileId partId_;
    platform::FileId trackId_;
    uint64_t partBoxes_ = 0;
    // The limit ends no part before it holds an audio or video frame: configurations and GPS
    // sentences alone make no part.
    bool partHasFrame_ = false;
    bool firstBlock_ = true;
    uint32_t previousSeq_ = 0;
    // The last box of the block taken before is a piece of a split box, which the next block
    // may go on with.
    bool previousEndsSplit_ = false;
};

}  // namespace zopt
