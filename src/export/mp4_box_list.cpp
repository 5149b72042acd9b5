/*
 * Collects a file's boxes as a flat vector while total_ counts the bytes of all headers and
 * payloads so far. Plain boxes and containers both go through BoxListAdd, which refuses whatever
 * would take the total past 32 bits. A container is first entered with its own bytes alone; Close
 * then sets its size from how far the total has moved. BoxListGet builds a header from the entry's
 * present size, so containers must be closed before it is called.
 */
#include "export/mp4_box_list.h"

#include <limits>

namespace zopt {
namespace {

void PutU32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

uint32_t HeaderLength(const Mp4Box& box) {
    if (box.name[0] == 0) return 0;
    return box.full ? 12 : 8;
}

// The sum is taken in 64 bits and cannot wrap: 0xFFFFFFF0 + 15 fits, + 16 does not.
bool Fits(uint32_t total, uint64_t more) {
    return total + more <= std::numeric_limits<uint32_t>::max();
}

}  // namespace

void SetFourCC(char* destination, const char* name) {
    int i = 0;
    for (; i < 4 && name && name[i]; ++i) destination[i] = name[i];
    for (; i < 4; ++i) destination[i] = 0;
}

bool Mp4BoxList::BoxListAdd(const char* name, bool full, uint32_t version, uint32_t flags,
                            const void* data, uint32_t length) {
    Mp4Box box{};
    SetFourCC(box.name, name);
    box.full = full ? 1 : 0;
    box.versionFlags = version << 24 | (flags & 0xFFFFFFu);
    // Only the pointer is kept, so the payload must stay alive and in place until the entry has
    // been read.
    box.data = static_cast<const uint8_t*>(data);
    box.length = length;
    const uint32_t h = HeaderLength(box);
    if (!Fits(total_, uint64_t{length} + h)) {
        refused_ = true;
        return false;
    }
    box.size = length + h;
    total_ += box.size;
    entries_.push_back(box);
    return true;
}

bool Mp4BoxList::AddBox(const char* name, const void* data, uint32_t length) {
    return BoxListAdd(name, false, 0, 0, data, length);
}

bool Mp4BoxList::AddFullBox(const char* name, uint32_t version, uint32_t flags, const void* data,
                            uint32_t length) {
    return BoxListAdd(name, true, version, flags, data, length);
}

Mp4BoxList::Scope Mp4BoxList::Open(const char* name, bool full, uint32_t version, uint32_t flags,
                                   const void* data, uint32_t length) {
    // Taken before the add, so that the container's own header counts in its size.
    const uint32_t start = total_;
    if (!BoxListAdd(name, full, version, flags, data, length)) return Scope(*this, 0, start);
    return Scope(*this, BoxListCount(), start);
}

Mp4BoxList::Scope Mp4BoxList::OpenBox(const char* name, const void* data, uint32_t length) {
    return Open(name, false, 0, 0, data, length);
}

Mp4BoxList::Scope Mp4BoxList::OpenFullBox(const char* name, uint32_t version, uint32_t flags,
                                          const void* data, uint32_t length) {
    return Open(name, true, version, flags, data, length);
}

// Everything added since the container's start lies inside it, so the total tells its size.
void Mp4BoxList::Close(uint32_t entry, uint32_t start) {
    // Started at 100, with an 8-byte header and one child of 20, the total is 128 and the size 28.
    // Entry 0, a refused container, is left alone.
    if (entry != 0 && entry <= entries_.size()) entries_[entry - 1].size = total_ - start;
}

bool Mp4BoxList::GrowLastBox(uint32_t n) {
    if (entries_.empty() || !Fits(total_, n)) return false;
    entries_.back().length += n;
    // Open containers around it need no change here, as Close takes the growth from total_.
    entries_.back().size += n;
    total_ += n;
    return true;
}

bool Mp4BoxList::BoxListGet(uint32_t i, const uint8_t** header, uint32_t* headerLength,
                            const uint8_t** data, uint32_t* length) {
    if (i >= entries_.size()) return false;
    const Mp4Box& box = entries_[i];
    uint32_t h = HeaderLength(box);
    if (h) {
        PutU32(header_, box.size);
        for (int k = 0; k < 4; ++k) header_[4 + k] = static_cast<uint8_t>(box.name[k]);
        if (box.full) PutU32(header_ + 8, box.versionFlags);
    }
    if (header) *header = h ? header_ : nullptr;
    if (headerLength) *headerLength = h;
    if (data) *data = box.data;
    if (length) *length = box.length;
    return true;
}

void Mp4BoxList::BoxListFree() {
    entries_.clear();
    total_ = 0;
    refused_ = false;
}

}  // namespace zopt
