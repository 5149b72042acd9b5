#pragma once
// The few drawing operations the region preview needs, so that the preview's logic stays free of
// any window toolkit. The manager puts a painter on a real picture control behind it; tests record
// the calls.
#include <cstdint>
#include <vector>

namespace zopt {

// A colour as 0x00BBGGRR.
using PreviewColor = std::uint32_t;

// A picture of width x height pixels, three bytes (red, green, blue) per pixel, rows top down.
struct PreviewPicture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> rgb;
};

class PreviewCanvas {
  public:
    virtual ~PreviewCanvas() = default;
    // Size of the picture control in pixels.
    virtual std::int32_t Width() const = 0;
    virtual std::int32_t Height() const = 0;
    // Replaces the whole picture; nullptr shows an empty picture.
    virtual void SetPicture(const PreviewPicture* picture) = 0;
    // A solid pen of the colour and width for the lines that follow.
    virtual void SetPen(PreviewColor color, std::int32_t width) = 0;
    virtual void MoveTo(std::int32_t x, std::int32_t y) = 0;
    virtual void LineTo(std::int32_t x, std::int32_t y) = 0;
};

}  // namespace zopt
