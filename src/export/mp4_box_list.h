#pragma once
// The flat list of an MP4 file's boxes in file order. A container is open while the scope that
// added it lives: the boxes added meanwhile are its children, and when the scope ends the
// container's size becomes what it and they add to the file. The headers are written only once
// the file is complete, and the running total is always the size of the file so far.
#include <cstdint>
#include <vector>

namespace zopt {

struct Mp4Box {
    char name[4];
    uint32_t size;          // whole box, header included
    uint8_t full;           // header carries version and flags
    uint32_t versionFlags;  // version << 24 | flags
    const uint8_t* data;    // own payload, or none (containers, mdat)
    uint32_t length;        // own payload bytes, children excluded
};

// One file's list. The writer empties it for each file.
class Mp4BoxList {
  public:
    // Keeps a container open: the boxes added while it lives are the container's children, and
    // its end sets the container's size. Scopes end in the reverse order of their start, as
    // blocks do.
    class [[nodiscard]] Scope {
      public:
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ~Scope() { list_.Close(entry_, start_); }

      private:
        friend class Mp4BoxList;
        Scope(Mp4BoxList& list, uint32_t entry, uint32_t start)
            : list_(list), entry_(entry), start_(start) {}
        Mp4BoxList& list_;
        uint32_t entry_;  // index + 1 of the container; 0 when it was refused
        uint32_t start_;  // the total before the container's header
    };

    Mp4BoxList() = default;
    Mp4BoxList(const Mp4BoxList&) = delete;
    Mp4BoxList& operator=(const Mp4BoxList&) = delete;

    // Appends an entry inside the open containers. False, changing nothing, when the file would
    // pass 4 GiB (sizes are 32-bit). An empty name makes a nameless entry that has no header and
    // adds only its payload.
    bool BoxListAdd(const char* name, bool full, uint32_t version, uint32_t flags, const void* data,
                    uint32_t length);
    bool AddBox(const char* name, const void* data, uint32_t length);
    bool AddFullBox(const char* name, uint32_t version, uint32_t flags, const void* data,
                    uint32_t length);
    // Appends a container that holds the entries added while the returned scope lives.
    Scope OpenBox(const char* name, const void* data = nullptr, uint32_t length = 0);
    Scope OpenFullBox(const char* name, uint32_t version, uint32_t flags, const void* data,
                      uint32_t length);
    // Adds n payload bytes to the last entry (media data appended to mdat). False when the list
    // is empty or the file would pass 4 GiB.
    bool GrowLastBox(uint32_t n);
    // Whether an entry has been refused since the list was last emptied: the file would have
    // passed 4 GiB, and the list no longer describes it whole.
    bool BoxListRefused() const { return refused_; }
    uint32_t BoxListCount() const { return static_cast<uint32_t>(entries_.size()); }
    // Entry i: its header in a buffer shared by all calls (valid until the next call), header
    // length 12, 8 or 0, its payload and payload length. False when i is not below the count.
    bool BoxListGet(uint32_t i, const uint8_t** header, uint32_t* headerLength,
                    const uint8_t** data, uint32_t* length);
    uint32_t BoxListTotal() const { return total_; }
    // Empties the list for the next file; the payloads are not the list's.
    void BoxListFree();

  private:
    Scope Open(const char* name, bool full, uint32_t version, uint32_t flags, const void* data,
               uint32_t length);
    void Close(uint32_t entry, uint32_t start);

    std::vector<Mp4Box> entries_;
    uint32_t total_ = 0;
    bool refused_ = false;
    uint8_t header_[12] = {};
};

// Copies at most four characters of name and fills the rest of the four bytes with zeros.
void SetFourCC(char* destination, const char* name);

}  // namespace zopt
