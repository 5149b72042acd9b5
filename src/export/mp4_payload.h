#pragma once
// The payload of one MP4 box, built field by field in the file's big-endian order.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "export/mp4_box_list.h"

namespace zopt {

// The unity matrix of the movie and track headers.
inline constexpr uint32_t kMp4Matrix[9] = {0x00010000, 0, 0, 0, 0x00010000, 0, 0, 0, 0x40000000};

// Appends big-endian fields to a box payload.
class Mp4Payload {
  public:
    Mp4Payload& U8(uint32_t v) {
        bytes_.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    Mp4Payload& U16(uint32_t v) { return U8(v >> 8).U8(v); }
    Mp4Payload& U32(uint32_t v) { return U16(v >> 16).U16(v); }
    Mp4Payload& Zeros(size_t n) {
        bytes_.insert(bytes_.end(), n, 0);
        return *this;
    }
    Mp4Payload& Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes_.insert(bytes_.end(), b, b + n);
        return *this;
    }
    Mp4Payload& Text(const char* s) { return Bytes(s, std::strlen(s)); }
    Mp4Payload& FourCC(const char* name) {
        char field[4];
        SetFourCC(field, name);
        return Bytes(field, 4);
    }
    Mp4Payload& Matrix() {
        for (uint32_t v : kMp4Matrix) U32(v);
        return *this;
    }
    std::vector<uint8_t>& Bytes() { return bytes_; }

  private:
    std::vector<uint8_t> bytes_;
};

}  // namespace zopt
