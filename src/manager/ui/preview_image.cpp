/*
 * Keeps an off-screen image that the drawing calls change and paintEvent copies to the widget. The
 * pen and the current position carry over between calls. SetPicture wipes lines drawn earlier, so
 * a caller sets the picture first and draws afterwards.
 */
#include "manager/ui/preview_image.h"

#include <QPainter>

namespace zopt {
namespace {

constexpr int kBytesPerPixel = 3;
constexpr QRgb kEmptyColor = 0xFFFFFFFF;

}  // namespace

QColor ToQColor(PreviewColor color) {
    // Red is the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

PreviewImage::PreviewImage(int width, int height, QWidget* parent)
    : QWidget(parent), image_(width, height, QImage::Format_RGB32) {
    image_.fill(kEmptyColor);
    setFixedSize(width, height);
    pen_.setCapStyle(Qt::FlatCap);
}

std::int32_t PreviewImage::Width() const {
    return image_.width();
}

std::int32_t PreviewImage::Height() const {
    return image_.height();
}

void PreviewImage::SetPicture(const PreviewPicture* picture) {
    image_.fill(kEmptyColor);
    // A null, empty or too short picture leaves the plain background; 320 x 240 needs 230400
    // bytes.
    if (picture != nullptr && picture->width > 0 && picture->height > 0 &&
        picture->rgb.size() >=
            static_cast<size_t>(picture->width) * picture->height * kBytesPerPixel) {
        // Wraps the caller's bytes without copying. The row length is given because QImage
        // otherwise expects rows padded to four bytes: width 5 has 15 bytes, not 16.
        const QImage source(picture->rgb.data(), picture->width, picture->height,
                            picture->width * kBytesPerPixel, QImage::Format_RGB888);
        QPainter painter(&image_);
        painter.drawImage(0, 0, source);
    }
    update();
}

void PreviewImage::SetPen(PreviewColor color, std::int32_t width) {
    pen_.setColor(ToQColor(color));
    // Qt treats width 0 as a special cosmetic pen, so 1 is the minimum.
    pen_.setWidth(width < 1 ? 1 : width);
}

void PreviewImage::MoveTo(std::int32_t x, std::int32_t y) {
    penPosition_ = QPoint(x, y);
}

void PreviewImage::LineTo(std::int32_t x, std::int32_t y) {
    {
        QPainter painter(&image_);
        painter.setPen(pen_);
        painter.drawLine(penPosition_, QPoint(x, y));
    }
    // The end becomes the next start, so successive calls draw a connected line.
    penPosition_ = QPoint(x, y);
    update();
}

void PreviewImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
}

}  // namespace zopt
