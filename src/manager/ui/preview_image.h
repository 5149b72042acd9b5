#pragma once
// The picture control of the recorder settings: the region preview draws into it through its
// drawing interface, and the region editor reads the mouse on it.
#include <QImage>
#include <QPen>
#include <QPoint>
#include <QWidget>

#include "recorder_config/preview_canvas.h"

namespace zopt {

class PreviewImage : public QWidget, public PreviewCanvas {
    Q_OBJECT

  public:
    // A control of exactly width x height pixels.
    PreviewImage(int width, int height, QWidget* parent = nullptr);

    std::int32_t Width() const override;
    std::int32_t Height() const override;
    void SetPicture(const PreviewPicture* picture) override;
    void SetPen(PreviewColor color, std::int32_t width) override;
    void MoveTo(std::int32_t x, std::int32_t y) override;
    void LineTo(std::int32_t x, std::int32_t y) override;

    // What the control shows.
    const QImage& Picture() const { return image_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage image_;
    QPen pen_;
    QPoint penPosition_;
};

// 0x00BBGGRR as a QColor.
QColor ToQColor(PreviewColor color);

}  // namespace zopt
