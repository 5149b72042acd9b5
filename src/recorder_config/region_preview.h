#pragma once
// The motion-detector map on the recorder settings pages: the output frame as a grey outline and
// the rectangles of the four motion areas in their colours, plus the conversion of mouse positions
// on the picture back into percent of the frame. Module state, main thread only.
#include <array>
#include <cstdint>
#include <vector>

#include "recorder_config/preview_canvas.h"

namespace zopt {

// Size of the picture control on the settings pages and of both pictures of its image list.
inline constexpr std::int32_t kRoiPictureWidth = 429;
inline constexpr std::int32_t kRoiPictureHeight = 277;

struct RoiRect {
    std::int32_t x = 0;  // percent of the frame width, 0..100
    std::int32_t y = 0;  // percent of the frame height
    std::int32_t w = 0;
    std::int32_t h = 0;
    bool on = false;
};

struct RoiArea {
    std::array<RoiRect, 4> rect{};
    bool on = false;
};

struct RoiMap {
    std::int32_t frameWidth = 0;  // output frame in pixels
    std::int32_t frameHeight = 0;
    std::int32_t curArea = 0;  // area being edited, 0..3
    std::int32_t curRect = 0;  // its rectangle being edited, 0..3
    std::array<RoiArea, 4> area{};
};

// Area colours (0x00BBGGRR): yellow, sky blue, lime green, orange; the frame outline is silver.
inline constexpr std::array<PreviewColor, 4> RoiColors = {0x0000FFFF, 0x00F0CAA6, 0x0000FF00,
                                                          0x000080FF};
inline constexpr PreviewColor kRoiFrameColor = 0x00C0C0C0;

// Geometry of the last drawn frame.
struct RoiView {
    double scale = 0.0;
    std::int32_t offsetX = 0;
    std::int32_t offsetY = 0;
    std::int32_t frameWidth = 0;
    std::int32_t frameHeight = 0;
};

// Remembers the canvas (not owned; it must outlive its use here) and the image list (picture 0 the
// recorder, picture 1 the backdrop of the map), then shows picture 0.
void RoiViewInit(PreviewCanvas* canvas, std::vector<PreviewPicture> images);
// Mode 1: the backdrop, then the map; mode 0 or below: the recorder picture; above 1: nothing.
void RoiShow(std::int8_t mode, const RoiMap* map);
void RoiDrawMap(const RoiMap* map);
// Percent of the last drawn frame's width / height for a picture position, 0..100.
std::int32_t RoiPercentX(std::int32_t x);
std::int32_t RoiPercentY(std::int32_t y);
void RoiSetPicture(std::int32_t k);
void RoiFit(std::int32_t frameWidth, std::int32_t frameHeight);
std::int32_t RoiToPixelX(std::int32_t v);
std::int32_t RoiToPixelY(std::int32_t v);
void RoiOutline(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                std::int32_t penWidth, PreviewColor color);

const RoiView& RoiCurrentView();
// Forgets canvas, pictures and geometry (for tests).
void RoiViewReset();

}  // namespace zopt
