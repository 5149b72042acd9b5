/*
 * Paints two fixed-size RGB pictures in memory, without a canvas. Both start as an all-black
 * buffer, and each coloured pixel goes through one bounds-checked writer that the rectangle and
 * disc fills call in loops. Later shapes overwrite earlier ones, so the order of painting decides
 * what stays visible.
 */
#include "recorder_config/preview_pictures.h"

#include <cstddef>
#include <cstdint>

#include "recorder_config/region_preview.h"

namespace zopt {
namespace {

struct Rgb {
    std::uint8_t r, g, b;
};

PreviewPicture BlankPicture() {
    PreviewPicture picture;
    picture.width = kRoiPictureWidth;
    picture.height = kRoiPictureHeight;
    picture.rgb.assign(static_cast<std::size_t>(picture.width) * picture.height * 3, 0);
    return picture;
}

// Pixels outside the picture are dropped, so a shape may hang over an edge. With width 429, x 1
// and y 2 start at byte (858 + 1) * 3 = 2577.
void Put(PreviewPicture& picture, std::int32_t x, std::int32_t y, Rgb c) {
    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return;
    const std::size_t at = (static_cast<std::size_t>(y) * picture.width + x) * 3;
    picture.rgb[at] = c.r;
    picture.rgb[at + 1] = c.g;
    picture.rgb[at + 2] = c.b;
}

// The right and bottom edges are exclusive: x0 84 and x1 345 paint columns 84 to 344.
void FillRect(PreviewPicture& picture, std::int32_t x0, std::int32_t y0, std::int32_t x1,
              std::int32_t y1, Rgb c) {
    for (std::int32_t y = y0; y < y1; ++y) {
        for (std::int32_t x = x0; x < x1; ++x) Put(picture, x, y, c);
    }
}

void FillDisc(PreviewPicture& picture, std::int32_t cx, std::int32_t cy, std::int32_t radius,
              Rgb c) {
    for (std::int32_t y = cy - radius; y <= cy + radius; ++y) {
        for (std::int32_t x = cx - radius; x <= cx + radius; ++x) {
            const std::int32_t dx = x - cx;
            const std::int32_t dy = y - cy;
            if (dx * dx + dy * dy <= radius * radius) Put(picture, x, y, c);
        }
    }
}

}  // namespace

PreviewPicture MakeRecorderPicture() {
    PreviewPicture picture = BlankPicture();
    // A soft vertical gradient behind the device.
    for (std::int32_t y = 0; y < picture.height; ++y) {
        // Falls from 230 in row 0 to 171 in row 276 (276 * 60 / 277 is 59), so shade + 20 peaks at
        // 250 and still fits a byte.
        const auto shade = static_cast<std::uint8_t>(230 - y * 60 / picture.height);
        FillRect(picture, 0, y, picture.width, y + 1,
                 Rgb{shade, shade, static_cast<std::uint8_t>(shade + 20)});
    }
    // Body, display, lens and the record lamp.
    FillRect(picture, 84, 58, 345, 219, Rgb{48, 52, 60});
    // Inset by 6 pixels on each side, which leaves the darker rectangle visible as a rim.
    FillRect(picture, 90, 64, 339, 213, Rgb{70, 76, 88});
    FillRect(picture, 104, 84, 204, 150, Rgb{20, 60, 90});
    FillDisc(picture, 272, 138, 52, Rgb{25, 25, 28});
    FillDisc(picture, 272, 138, 38, Rgb{40, 50, 80});
    FillDisc(picture, 272, 138, 14, Rgb{90, 120, 170});
    FillDisc(picture, 118, 190, 7, Rgb{220, 30, 30});
    return picture;
}

PreviewPicture MakeRegionBackdrop() {
    PreviewPicture picture = BlankPicture();
    // Dark ground with a faint 16-pixel grid, so the grey frame and the coloured areas stand out.
    for (std::int32_t y = 0; y < picture.height; ++y) {
        for (std::int32_t x = 0; x < picture.width; ++x) {
            const bool grid = x % 16 == 0 || y % 16 == 0;
            Put(picture, x, y, grid ? Rgb{44, 48, 56} : Rgb{24, 26, 30});
        }
    }
    return picture;
}

// RoiShow picks these pictures by index, so the order of the two pushes must stay.
std::vector<PreviewPicture> MakePreviewImageList() {
    std::vector<PreviewPicture> list;
    list.push_back(MakeRecorderPicture());
    list.push_back(MakeRegionBackdrop());
    return list;
}

}  // namespace zopt
