#include "export/mp4_box_list.h"

#include <limits>
#include <memory>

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

}  // namespace

void SetFourCC(char* destination, const char* name) {
    int i = 0;
    for (; i < 4 && name && name[i]; ++i) destination[i] = name[i];
    for (; i < 4; ++i) destination[i] = 0;
}

bool Mp4BoxList::Fits(uint64_t more) const {
    return total_ + more <= std::numeric_limits<uint32_t>::max();
}

void Mp4BoxList::GrowOpenBoxes(uint32_t n) {
    total_ += n;
    for (int d = 0; d <= depth_; ++d)
        if (open_[d] != 0) entries_[open_[d] - 1].size += n;
}

bool Mp4BoxList::BoxListInit(uint32_t capacity) {
    BoxListFree();
    entries_ = std::make_unique<Mp4Box[]>(capacity == 0 ? 1 : capacity);
    capacity_ = capacity;
    return true;
}

bool Mp4BoxList::BoxListAdd(const char* name, bool full, uint32_t version, uint32_t flags,
                            const void* data, uint32_t length) {
    if (!entries_ || count_ >= capacity_) return false;
    Mp4Box box{};
    SetFourCC(box.name, name);
    box.full = full ? 1 : 0;
    box.versionFlags = version << 24 | (flags & 0xFFFFFFu);
    box.data = static_cast<const uint8_t*>(data);
    box.length = length;
    uint32_t h = HeaderLength(box);
    if (!Fits(uint64_t{length} + h)) return false;
    entries_[count_] = box;
    open_[depth_] = count_ + 1;
    GrowOpenBoxes(length + h);
    ++count_;
    return true;
}

bool Mp4BoxList::AddBox(const char* name, const void* data, uint32_t length) {
    return BoxListAdd(name, false, 0, 0, data, length);
}

bool Mp4BoxList::AddFullBox(const char* name, uint32_t version, uint32_t flags, const void* data,
                            uint32_t length) {
    return BoxListAdd(name, true, version, flags, data, length);
}

bool Mp4BoxList::GrowLastBox(uint32_t n) {
    if (count_ == 0 || !Fits(n)) return false;
    entries_[count_ - 1].length += n;
    GrowOpenBoxes(n);
    return true;
}

bool Mp4BoxList::OpenBox() {
    if (depth_ >= kBoxListMaxDepth) return false;
    ++depth_;
    open_[depth_] = 0;
    return true;
}

bool Mp4BoxList::CloseBox() {
    if (depth_ == 0) return false;
    open_[depth_] = 0;
    --depth_;
    return true;
}

bool Mp4BoxList::BoxListGet(uint32_t i, const uint8_t** header, uint32_t* headerLength,
                            const uint8_t** data, uint32_t* length) {
    if (i >= count_) return false;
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
    entries_.reset();
    capacity_ = 0;
    count_ = 0;
    total_ = 0;
    depth_ = 0;
    open_ = {};
}

}  // namespace zopt
