#pragma once
// Turns the stream of qbox boxes of a recording into the calls of the MP4 writer (decoder
// configurations, audio and video frames with timestamps relative to the part's first sample,
// chunk flushes) and the GPX writer (NMEA text), one output part at a time. Boxes the recorder
// split across blocks are gathered again before they are handed on. One demultiplexer serves one
// conversion, with the MP4 and GPX writers it feeds.
#include <cstdint>
#include <string>
#include <vector>

#include "export/gpx_writer.h"
#include "export/mp4_writer.h"
#include "recordings/card_format.h"

namespace zopt {

// Room for one split box gathered again: the first fragment whole, then the continuations' data.
inline constexpr uint32_t kQboxReassemblyMax = 1048576;
// Audio frames that may wait before they are written out as a chunk.
inline constexpr uint32_t kQboxAudioFlushCount = 200;

class QboxDemux {
  public:
    // The folder the parts' names are in, held by the caller for as long as parts are made;
    // without one the names are paths.
    void QboxOutputIn(const platform::HeldFolder* folder) { folder_ = folder; }

    // Starts an output part: clears any gathered split box, creates the MP4 file and lays out its
    // start, then creates the GPX file when |gpxPath| is not empty (its result is not used; the
    // GPX writer tells it). seconds and framePeriod only size the MP4 writer's tables. False when
    // the MP4 file cannot be started; no GPX file is made then.
    bool QboxBegin(const std::string& mp4Path, const std::string& gpxPath, uint64_t seconds,
                   uint32_t framePeriod);
    bool QboxOpenPart(const std::string& mp4Path, const std::string& gpxPath, uint64_t seconds,
                      uint32_t framePeriod);

    // Takes the next box of the stream, |size| bytes at |box| (the box's size field must not
    // exceed it). A box without the "qbox" tag is ignored. False when a frame or chunk could not
    // be written or the box is damaged (a length in it runs past the box); the damaged box is
    // dropped.
    bool QboxFeed(const uint8_t* box, uint32_t size);
    // Adds a fragment of a split box to the gathered box (start: the first fragment). False when
    // the fragment is too short for its own header and was dropped.
    bool QboxAppendFragment(const uint8_t* box, uint32_t size, bool start);
    // Processes one whole box.
    bool QboxDispatch(const uint8_t* box, uint32_t size);
    // True while a split box is being gathered, so that its continuations are still due.
    bool QboxIsReassembling() const { return reassembling_; }
    // True while the split box being gathered has its first fragment alone: no continuation has
    // gone on with it yet.
    bool QboxHasFirstFragmentOnly() const { return reassembling_ && !continued_; }
    // Forgets a split box being gathered whose continuations will not come (a gap, a cancel,
    // damage), so that no frame cut short reaches the part.
    void QboxDropPending();

    // True once the part has taken a sample (a frame or a GPS sentence).
    bool QboxPartHasSample() const { return !firstSample_; }

    // Ends the part: a split box still being gathered is dispatched, then the part is closed.
    bool QboxEnd();
    // Gives up a part that has taken no box: its files are closed with nothing more written, for
    // the caller to remove.
    void QboxDropPart();
    // Writes the waiting frames and the index, flushes the MP4 file and then the GPX file to the
    // device and closes them. False when a write, the MP4 file's flush or its close failed; the
    // files are closed in any case (the GPX writer tells its own failure).
    bool QboxClosePart();
    // Bytes of the current MP4 part laid out so far together with the frames that wait for their
    // chunk, so that a size limit sees a frame when it is taken, not a group of pictures later
    // (the index, added at the end, not counted). Saturates at UINT32_MAX.
    uint32_t QboxPartSize() const;

    // The writers fed, for a look at their state.
    const Mp4Writer& Mp4Output() const { return mp4_; }
    const GpxWriter& GpxOutput() const { return gpx_; }

  private:
    bool DispatchPending();
    bool DispatchVideoConfig(const uint8_t* data, uint32_t length, uint32_t width, uint32_t height,
                             uint32_t period);
    bool DispatchConfig(const QboxHeader& header, const uint8_t* box);
    bool DispatchSample(const QboxHeader& header, const uint8_t* box);

    const platform::HeldFolder* folder_ = nullptr;
    Mp4Writer mp4_;
    GpxWriter gpx_;
    bool reassembling_ = false;
    bool continued_ = false;
    // Allocated on first use and kept: gathering a split box then allocates nothing.
    std::vector<uint8_t> buffer_;
    uint32_t length_ = 0;
    bool firstSample_ = true;
    uint32_t audioBase_ = 0;
    uint32_t videoBase_ = 0;
    // Last timestamp carried by a dispatched box; carries over the parts and records of the
    // conversion.
    uint32_t timestamp_ = 0;
};

}  // namespace zopt
