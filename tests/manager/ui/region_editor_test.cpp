// Dragging the current motion rectangle on the picture with the mouse.
#include <QCheckBox>
#include <QLineEdit>
#include <QTabBar>

#include "recorder_config/cfg_names.h"
#include "recorder_pages_fixture.h"

namespace zopt {
namespace {

// Sends mouse events to the picture and compares two views of motion rectangle 0 of area 0: the
// stored configuration items and the page's edit fields. Both hold x, y, width and height in
// percent of the frame. The edits follow the mouse during a drag, while the items change only when
// the left button is released. The fixture turns the motion detector flag on and shows the
// Autostart page, where a drag can start.
constexpr int kMotionDetectorFlag = 16;

class RegionEditorTest : public RecorderSetupPagesTest {
  protected:
    void SetUp() override {
        RecorderSetupPagesTest::SetUp();
        CfgBitSet(kMotionDetectorFlag, true);
        // The camera's high frame size, 640 x 480, drawn 364 x 273 from (32, 2) in the 429 x 277
        // picture; a position counts 2 pixels further on.
        Show(kPageAutostart);
    }

    std::array<int, 4> Items() const {
        return {CfgGetItem(RectItem(0, 0, RectField::kX)),
                CfgGetItem(RectItem(0, 0, RectField::kY)),
                CfgGetItem(RectItem(0, 0, RectField::kWidth)),
                CfgGetItem(RectItem(0, 0, RectField::kHeight))};
    }
    // toInt() gives 0 for text that is not a number, so an empty edit reads as 0.
    std::array<int, 4> Edits() const {
        return {pages_->EditMDROIX->text().toInt(), pages_->EditMDROIY->text().toInt(),
                pages_->EditMDROIW->text().toInt(), pages_->EditMDROIH->text().toInt()};
    }
    void Drag(QPoint from, QPoint to) {
        QTest::mousePress(image_, Qt::LeftButton, {}, from);
        QTest::mouseMove(image_, to);
        QTest::mouseRelease(image_, Qt::LeftButton, {}, to);
    }
};

TEST_F(RegionEditorTest, DragsSetTheCurrentRectangle) {
    struct Case {
        const char* what;
        QPoint from, to;
        std::array<int, 4> want;
    };
    // 10 % of the width begins at x 67, 60 % at 249; 10 % of the height at y 28, 70 % at 192.
    const Case cases[] = {
        {"down and right", {67, 28}, {249, 192}, {10, 10, 50, 60}},
        {"up and left, the same box", {249, 192}, {67, 28}, {10, 10, 50, 60}},
        {"a click without a move", {214, 139}, {214, 139}, {50, 50, 0, 0}},
        {"past the frame's edges", {-20, -20}, {600, 400}, {0, 0, 100, 100}},
    };
    for (const Case& c : cases) {
        // For x 67: 67 + 2 - 32 = 37, and 37 of 364 pixels is 10.2 %, stored as 10; x 249 gives
        // 219, or 60 %, hence width 50. The click at y 139 lies at 50.9 % and is stored as 50, so
        // fractions are cut off, not rounded.
        Drag(c.from, c.to);
        EXPECT_EQ(Items(), c.want) << c.what;
        EXPECT_EQ(Edits(), c.want) << c.what;
    }
}

TEST_F(RegionEditorTest, ItemsKeepTheirValuesUntilTheRelease) {
    const std::array<int, 4> before = Items();
    QTest::mousePress(image_, Qt::LeftButton, {}, {67, 28});
    QTest::mouseMove(image_, {249, 192});
    EXPECT_EQ(Items(), before);
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(Edits(), (std::array<int, 4>{10, 10, 50, 60}));
    EXPECT_GT(canvas_.linesSincePicture, 0) << "the map follows the drag";
    // A right button neither starts nor ends a drag.
    QTest::mouseRelease(image_, Qt::RightButton, {}, {249, 192});
    EXPECT_EQ(Items(), before);
    QTest::mouseRelease(image_, Qt::LeftButton, {}, {249, 192});
    EXPECT_EQ(Items(), (std::array<int, 4>{10, 10, 50, 60}));

    QTest::mousePress(image_, Qt::RightButton, {}, {67, 28});
    QTest::mouseRelease(image_, Qt::RightButton, {}, {100, 100});
    // Had the right button dragged, the release at (100, 100) would have stored {10, 10, 9, 26}.
    EXPECT_EQ(Items(), (std::array<int, 4>{10, 10, 50, 60}));
}

TEST_F(RegionEditorTest, PressDoesNothingOffTheAutostartPageOrWithTheRectangleOff) {
    const std::array<int, 4> before = Items();
    // Rectangle 1 of area 0 is off by default.
    pages_->TabControlROIRect->setCurrentIndex(1);
    ASSERT_FALSE(pages_->CheckBoxMDROIRectOn->isChecked());
    Drag({67, 28}, {249, 192});
    // 20 is the width the rectangle had before; the drag would have made it 50.
    EXPECT_EQ(CfgGetItem(RectItem(0, 1, RectField::kWidth)), 20);
    pages_->TabControlROIRect->setCurrentIndex(0);
    // Rectangle 0 is current again, so now only the page can keep the press from starting a drag.
    Show(kPageVideo);
    Drag({67, 28}, {249, 192});
    EXPECT_EQ(Items(), before);
}

}  // namespace
}  // namespace zopt
