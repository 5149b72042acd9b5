#pragma once
// The flat list of an MP4 file's boxes in file order, which knows how they nest. Sizes of every
// enclosing box follow as boxes are added and as media data grows, so the headers are written
// only once the file is complete, and the running total is always the size of the file so far.
#include <array>
#include <cstdint>
#include <memory>

namespace zopt {

struct Mp4Box {
    char name[4];
    uint32_t size;          // whole box, header included
    uint8_t full;           // header carries version and flags
    uint32_t versionFlags;  // version << 24 | flags
    const uint8_t* data;    // own payload, or none (containers, mdat)
    uint32_t length;        // own payload bytes, children excluded
};

inline constexpr uint8_t kBoxListMaxDepth = 7;

// One file's list. The writer sets it up for each file and frees it when the file is closed.
class Mp4BoxList {
  public:
    Mp4BoxList() = default;
    Mp4BoxList(const Mp4BoxList&) = delete;
    Mp4BoxList& operator=(const Mp4BoxList&) = delete;

    // Sets the list up empty with room for capacity entries; false when that cannot be allocated.
    bool BoxListInit(uint32_t capacity);
    // Appends an entry at the current depth. False, changing nothing, when the list is full, not
    // set up, or the file would pass 4 GiB (sizes are 32-bit). An empty name makes a nameless
    // entry that has no header and adds only its payload.
    bool BoxListAdd(const char* name, bool full, uint32_t version, uint32_t flags, const void* data,
                    uint32_t length);
    bool AddBox(const char* name, const void* data, uint32_t length);
    bool AddFullBox(const char* name, uint32_t version, uint32_t flags, const void* data,
                    uint32_t length);
    // Adds n payload bytes to the last entry (media data appended to mdat). False when the list
    // is empty or the file would pass 4 GiB.
    bool GrowLastBox(uint32_t n);
    // The entry added last becomes the container of those that follow; false at depth 7.
    bool OpenBox();
    // False at depth 0.
    bool CloseBox();
    uint32_t BoxListCount() const { return count_; }
    // Entry i: its header in a buffer shared by all calls (valid until the next call), header
    // length 12, 8 or 0, its payload and payload length. False when i is not below the count.
    bool BoxListGet(uint32_t i, const uint8_t** header, uint32_t* headerLength,
                    const uint8_t** data, uint32_t* length);
    uint32_t BoxListTotal() const { return total_; }
    // Releases the entries, not the payloads.
    void BoxListFree();

  private:
    bool Fits(uint64_t more) const;
    void GrowOpenBoxes(uint32_t n);

    std::unique_ptr<Mp4Box[]> entries_;
    uint32_t capacity_ = 0;
    uint32_t count_ = 0;
    uint32_t total_ = 0;
    uint8_t depth_ = 0;
    // Index + 1 of the entry added last at each depth; 0 for none.
    std::array<uint32_t, kBoxListMaxDepth + 1> open_{};
    uint8_t header_[12] = {};
};

// Copies at most four characters of name and fills the rest of the four bytes with zeros.
void SetFourCC(char* destination, const char* name);

}  // namespace zopt
