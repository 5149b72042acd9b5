/*
 * Draws a map of percent rectangles over a scaled video frame and turns canvas positions back into
 * percent. The functions share one module state: the canvas, the pictures and the geometry.
 * RoiViewInit must supply a canvas before anything is drawn. Drawing a map first fits its frame to
 * the canvas, which sets the scale and offsets, and then converts each rectangle from percent to
 * frame pixels to canvas pixels. The percent functions read that same geometry, so their answers
 * refer to the frame fitted last.
 */
#include "recorder_config/region_preview.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zopt {
namespace {

// The canvas is borrowed, while the pictures are owned here. A view.frameWidth of 0 means that no
// frame is fitted.
struct PreviewState {
    PreviewCanvas* canvas = nullptr;
    std::vector<PreviewPicture> images;
    RoiView view;
};

PreviewState g_preview;

// A picture coordinate from a frame coordinate. Coordinates far outside the frame are held at the
// ends of the 32-bit range rather than overflowing.
std::int32_t ToPixel(std::int64_t v, std::int32_t offset) {
    const double pixel = std::trunc(static_cast<double>(v) * g_preview.view.scale) + offset;
    // The clamp has to come before the cast, because converting a double outside the 32-bit range
    // is undefined behaviour.
    return static_cast<std::int32_t>(std::clamp(pixel, -2147483648.0, 2147483647.0));
}

// Works on the position plus 2 pixels and rounds down. With offset 38, frame size 400 and scale
// 0.5 the drawn size is 200, so pixel 136 gives (138 - 38) * 100 / 200 = 50. A position before the
// frame gives 0 and one past its end 100; the size tests also keep the division away from zero.
std::int32_t Percent(std::int32_t pixel, std::int32_t offset, std::int32_t frameSize) {
    const std::int64_t p = static_cast<std::int64_t>(pixel) + 2;
    const double drawn = static_cast<double>(frameSize) * g_preview.view.scale;
    if (p < offset || frameSize <= 0 || !(drawn > 0.0)) return 0;
    const double percent = static_cast<double>((p - offset) * 100) / drawn;
    if (percent >= 100.0) return 100;
    return static_cast<std::int32_t>(std::trunc(percent));
}

// Map values may come straight from the region editor's text boxes.
std::int32_t ClampPercent(std::int32_t v) {
    return std::clamp<std::int32_t>(v, 0, 100);
}

// The product is taken in 64 bits so that a large frame size cannot overflow it; the division
// rounds down, so 33 percent of 850 is 280.
std::int32_t PercentOf(std::int32_t percent, std::int32_t size) {
    return static_cast<std::int32_t>(static_cast<std::int64_t>(ClampPercent(percent)) * size / 100);
}

void OutlineRect(const RoiMap& map, const RoiRect& r, std::int32_t penWidth, PreviewColor color) {
    RoiOutline(PercentOf(r.x, map.frameWidth), PercentOf(r.y, map.frameHeight),
               PercentOf(r.w, map.frameWidth), PercentOf(r.h, map.frameHeight), penWidth, color);
}

}  // namespace

// Both members must be stored before RoiShow uses them. The geometry is left as it was.
void RoiViewInit(PreviewCanvas* canvas, std::vector<PreviewPicture> images) {
    g_preview.canvas = canvas;
    g_preview.images = std::move(images);
    RoiShow(0, nullptr);
}

void RoiShow(std::int8_t mode, const RoiMap* map) {
    if (mode == 1) {
        // The picture goes first because setting it replaces everything on the canvas, lines
        // included. With a null map just the backdrop is shown.
        RoiSetPicture(1);
        RoiDrawMap(map);
    } else if (mode <= 0) {
        RoiSetPicture(0);
    }
}

void RoiSetPicture(std::int32_t k) {
    if (g_preview.canvas == nullptr) return;
    const bool inList = k >= 0 && static_cast<std::size_t>(k) < g_preview.images.size();
    // The canvas gets a pointer into the stored list, which stays valid until RoiViewInit or
    // RoiViewReset replaces that list.
    g_preview.canvas->SetPicture(inList ? &g_preview.images[static_cast<std::size_t>(k)] : nullptr);
}

void RoiFit(std::int32_t frameWidth, std::int32_t frameHeight) {
    RoiView& view = g_preview.view;
    if (g_preview.canvas == nullptr || frameWidth <= 0 || frameHeight <= 0) {
        // Nothing sensible can be drawn; the percent functions then answer 0.
        view = RoiView{};
        return;
    }
    const std::int32_t pw = g_preview.canvas->Width();
    const std::int32_t ph = g_preview.canvas->Height();
    view.frameWidth = frameWidth;
    view.frameHeight = frameHeight;
    // The smaller ratio keeps the proportions and lets both sides fit, less 4 pixels for a margin.
    // A frame of 850 x 400 on a 429 x 277 canvas gives min(0.5, 0.6825) = 0.5, so 425 x 200 is
    // drawn at offsets 2 and 38.
    view.scale = std::min(static_cast<double>(pw - 4) / frameWidth,
                          static_cast<double>(ph - 4) / frameHeight);
    // A canvas narrower or lower than 4 pixels would otherwise give a negative scale and a
    // mirrored drawing.
    if (view.scale < 0.0) view.scale = 0.0;
    const auto drawnW = static_cast<std::int32_t>(std::trunc(frameWidth * view.scale));
    const auto drawnH = static_cast<std::int32_t>(std::trunc(frameHeight * view.scale));
    view.offsetX = (pw - drawnW) / 2;
    view.offsetY = (ph - drawnH) / 2;
}

std::int32_t RoiToPixelX(std::int32_t v) {
    return ToPixel(v, g_preview.view.offsetX);
}
std::int32_t RoiToPixelY(std::int32_t v) {
    return ToPixel(v, g_preview.view.offsetY);
}

void RoiOutline(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                std::int32_t penWidth, PreviewColor color) {
    PreviewCanvas* canvas = g_preview.canvas;
    if (canvas == nullptr) return;
    const std::int32_t left = RoiToPixelX(x);
    const std::int32_t top = RoiToPixelY(y);
    // The far edge is scaled from the sum, not from the width alone, so rectangles that touch in
    // the frame also touch on the canvas: at scale 0.5, x 3 and w 3 end at 3, whereas 1 + 1 would
    // give 2. The sum is 64-bit so that it cannot overflow.
    const std::int32_t right = ToPixel(static_cast<std::int64_t>(x) + w, g_preview.view.offsetX);
    const std::int32_t bottom = ToPixel(static_cast<std::int64_t>(y) + h, g_preview.view.offsetY);
    canvas->SetPen(color, penWidth);
    canvas->MoveTo(left, top);
    canvas->LineTo(right, top);
    canvas->LineTo(right, bottom);
    canvas->LineTo(left, bottom);
    canvas->LineTo(left, top);
}

void RoiDrawMap(const RoiMap* map) {
    if (map == nullptr || g_preview.canvas == nullptr) return;
    RoiFit(map->frameWidth, map->frameHeight);
    // RoiFit clears the view when it refuses the frame size, and then there is nothing to draw.
    if (g_preview.view.frameWidth == 0) return;
    RoiOutline(0, 0, map->frameWidth, map->frameHeight, 1, kRoiFrameColor);
    for (std::int32_t a = 0; a < 4; ++a) {
        const RoiArea& area = map->area[static_cast<std::size_t>(a)];
        if (!area.on) continue;
        for (std::int32_t r = 0; r < 4; ++r) {
            const RoiRect& rect = area.rect[static_cast<std::size_t>(r)];
            if (!rect.on) continue;
            // Pen widths show the selection: 2 for the other areas, 3 for the current area, 5 for
            // its current rectangle.
            std::int32_t pen = 3;
            if (a != map->curArea) {
                pen = 2;
            } else if (r == map->curRect) {
                pen = 5;
            }
            OutlineRect(*map, rect, pen, RoiColors[static_cast<std::size_t>(a)]);
        }
    }
    // The rectangle being edited goes on top of the others. A current area or rectangle outside
    // 0..3 names none.
    if (map->curArea < 0 || map->curArea > 3 || map->curRect < 0 || map->curRect > 3) return;
    const RoiArea& area = map->area[static_cast<std::size_t>(map->curArea)];
    const RoiRect& rect = area.rect[static_cast<std::size_t>(map->curRect)];
    // This second pass needs the same two switches as the loop, or it would draw a rectangle that
    // is turned off.
    if (area.on && rect.on) {
        OutlineRect(*map, rect, 5, RoiColors[static_cast<std::size_t>(map->curArea)]);
    }
}

std::int32_t RoiPercentX(std::int32_t x) {
    return Percent(x, g_preview.view.offsetX, g_preview.view.frameWidth);
}

std::int32_t RoiPercentY(std::int32_t y) {
    return Percent(y, g_preview.view.offsetY, g_preview.view.frameHeight);
}

const RoiView& RoiCurrentView() {
    return g_preview.view;
}

void RoiViewReset() {
    g_preview = PreviewState{};
}

}  // namespace zopt
