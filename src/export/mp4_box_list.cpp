#include "export/mp4_box_list.h"

#include <array>
#include <limits>
#include <new>

namespace zopt {
namespace {

struct BoxList {
    Mp4Box* entries = nullptr;
    uint32_t capacity = 0;
    uint32_t count = 0;
    uint32_t total = 0;
    uint8_t depth = 0;
    std::array<Mp4Box*, kBoxListMaxDepth + 1> open{};
    uint8_t header[12] = {};
};

BoxList g_list;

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

bool Fits(uint64_t more) {
    return g_list.total + more <= std::numeric_limits<uint32_t>::max();
}

void GrowOpenBoxes(uint32_t n) {
    g_list.total += n;
    for (int d = 0; d <= g_list.depth; ++d)
        if (g_list.open[d]) g_list.open[d]->size += n;
}

}  // namespace

void SetFourCC(char* destination, const char* name) {
    int i = 0;
    for (; i < 4 && name && name[i]; ++i) destination[i] = name[i];
    for (; i < 4; ++i) destination[i] = 0;
}

bool BoxListInit(uint32_t capacity) {
    BoxListFree();
    g_list.entries = new (std::nothrow) Mp4Box[capacity == 0 ? 1 : capacity];
    if (!g_list.entries) return false;
    g_list.capacity = capacity;
    return true;
}

bool BoxListAdd(const char* name, bool full, uint32_t version, uint32_t flags, const void* data,
                uint32_t length) {
    if (!g_list.entries || g_list.count >= g_list.capacity) return false;
    Mp4Box box{};
    SetFourCC(box.name, name);
    box.full = full ? 1 : 0;
    box.versionFlags = version << 24 | (flags & 0xFFFFFFu);
    box.data = static_cast<const uint8_t*>(data);
    box.length = length;
    uint32_t h = HeaderLength(box);
    if (!Fits(uint64_t{length} + h)) return false;
    Mp4Box& entry = g_list.entries[g_list.count];
    entry = box;
    g_list.open[g_list.depth] = &entry;
    GrowOpenBoxes(length + h);
    ++g_list.count;
    return true;
}

bool AddBox(const char* name, const void* data, uint32_t length) {
    return BoxListAdd(name, false, 0, 0, data, length);
}

bool AddFullBox(const char* name, uint32_t version, uint32_t flags, const void* data,
                uint32_t length) {
    return BoxListAdd(name, true, version, flags, data, length);
}

bool GrowLastBox(uint32_t n) {
    if (g_list.count == 0 || !Fits(n)) return false;
    g_list.entries[g_list.count - 1].length += n;
    GrowOpenBoxes(n);
    return true;
}

bool OpenBox() {
    if (g_list.depth >= kBoxListMaxDepth) return false;
    ++g_list.depth;
    g_list.open[g_list.depth] = nullptr;
    return true;
}

bool CloseBox() {
    if (g_list.depth == 0) return false;
    g_list.open[g_list.depth] = nullptr;
    --g_list.depth;
    return true;
}

uint32_t BoxListCount() {
    return g_list.count;
}

bool BoxListGet(uint32_t i, const uint8_t** header, uint32_t* headerLength, const uint8_t** data,
                uint32_t* length) {
    if (i >= g_list.count) return false;
    const Mp4Box& box = g_list.entries[i];
    uint32_t h = HeaderLength(box);
    if (h) {
        PutU32(g_list.header, box.size);
        for (int k = 0; k < 4; ++k) g_list.header[4 + k] = static_cast<uint8_t>(box.name[k]);
        if (box.full) PutU32(g_list.header + 8, box.versionFlags);
    }
    if (header) *header = h ? g_list.header : nullptr;
    if (headerLength) *headerLength = h;
    if (data) *data = box.data;
    if (length) *length = box.length;
    return true;
}

uint32_t BoxListTotal() {
    return g_list.total;
}

void BoxListFree() {
    delete[] g_list.entries;
    g_list = BoxList{};
}

}  // namespace zopt
