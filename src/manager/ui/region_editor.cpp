// The motion-region editor on ImageCfg: a left-button drag on the autostart page sets the current
// rectangle. While the button is held only the four rectangle edits follow the mouse and the map
// is drawn from them; the release commits the four edits as if the user had typed them.
#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTabWidget>
#include <algorithm>

#include "manager/ui/recorder_pages.h"
#include "manager/ui/settings_binding.h"
#include "recorder_config/cfg_items.h"
#include "recorder_config/cfg_names.h"
#include "recorder_config/region_preview.h"
#include "recorder_config/settings_input.h"

namespace zopt {
namespace {

constexpr std::int8_t kShowMap = 1;

int EditValue(const QLineEdit* edit) {
    return ParseLeadingInt(edit->text().toStdString());
}

void ShowNumber(QLineEdit* edit, int v) {
    const QSignalBlocker block(edit);
    edit->setText(QString::number(v));
}

}  // namespace

void RecorderSetupPages::DrawRoiMap() {
    const int s = *f_.videoSource;
    const int z = CfgGetItem(FrameSizeItem(s));
    RoiMap map;
    map.frameWidth = CfgGetItem(CropItem(CropFamily::kFrameWidth, s, z));
    map.frameHeight = CfgGetItem(CropItem(CropFamily::kFrameHeight, s, z));
    map.curArea = *f_.roiIndex;
    map.curRect = *f_.rectIndex;
    for (int a = 0; a < kMdAreaCount; ++a) {
        const std::int32_t switches = CfgGetItem(AreaItem(a, AreaField::kSwitches));
        map.area[a].on = BitOf(switches, kMdAreaOnBit);
        for (int r = 0; r < kMdRectCount; ++r) {
            RoiRect& rect = map.area[a].rect[r];
            // The rectangle being edited comes from its edits, stored yet or not.
            if (a == *f_.roiIndex && r == *f_.rectIndex) {
                rect.x = EditValue(EditMDROIX);
                rect.y = EditValue(EditMDROIY);
                rect.w = EditValue(EditMDROIW);
                rect.h = EditValue(EditMDROIH);
            } else {
                rect.x = CfgGetItem(RectItem(a, r, RectField::kX));
                rect.y = CfgGetItem(RectItem(a, r, RectField::kY));
                rect.w = CfgGetItem(RectItem(a, r, RectField::kWidth));
                rect.h = CfgGetItem(RectItem(a, r, RectField::kHeight));
            }
            rect.on = BitOf(switches, r);
        }
    }
    RoiShow(kShowMap, &map);
}

bool RecorderSetupPages::eventFilter(QObject* watched, QEvent* event) {
    if (watched != imageCfg_) return QObject::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            ImageCfgMouseDown(static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::MouseMove:
            ImageCfgMouseMove(static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::MouseButtonRelease:
            ImageCfgMouseUp(static_cast<QMouseEvent*>(event));
            return true;
        default:
            return QObject::eventFilter(watched, event);
    }
}

void RecorderSetupPages::ImageCfgMouseDown(QMouseEvent* event) {
    QWidget* page = pageControl_->currentWidget();
    const int current = pageControl_->currentIndex();
    if (page == nullptr || current < 0 || !pageControl_->isTabVisible(current)) return;
    if (TagOf(page) != kPageAutostart) return;
    if (!CheckBoxMDROIOn->isChecked() || !CheckBoxMDROIRectOn->isChecked()) return;
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    *f_.dragging = true;
    *f_.dragX = at.x();
    *f_.dragY = at.y();
    DragRoiRect(at.x(), at.y(), false);
}

void RecorderSetupPages::ImageCfgMouseMove(QMouseEvent* event) {
    if (!*f_.dragging) return;
    const QPoint at = event->position().toPoint();
    DragRoiRect(at.x(), at.y(), false);
}

void RecorderSetupPages::ImageCfgMouseUp(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !*f_.dragging) return;
    const QPoint at = event->position().toPoint();
    DragRoiRect(at.x(), at.y(), true);
    *f_.dragging = false;
}

void RecorderSetupPages::DragRoiRect(int x, int y, bool commit) {
    const int left = RoiPercentX(std::min(*f_.dragX, x));
    const int right = RoiPercentX(std::max(*f_.dragX, x));
    const int top = RoiPercentY(std::min(*f_.dragY, y));
    const int bottom = RoiPercentY(std::max(*f_.dragY, y));
    const int values[4] = {left, top, right - left, bottom - top};
    QLineEdit* const edits[4] = {EditMDROIX, EditMDROIY, EditMDROIW, EditMDROIH};
    if (commit) {
        // A commit that changes an item refreshes the page and rebinds all four edits to the stored
        // values, so each text is set just before its own commit.
        for (int k = 0; k < 4; ++k) {
            ShowNumber(edits[k], values[k]);
            EditNumChange(edits[k]);
        }
        return;
    }
    for (int k = 0; k < 4; ++k) ShowNumber(edits[k], values[k]);
    DrawRoiMap();
}

}  // namespace zopt
