// The mouse wheel over the settings controls, as the window system delivers it: a track bar or
// combo box without the focus keeps its value and its item, and the wheel goes on to the page;
// with the focus it takes the wheel and its item follows.
#include <QComboBox>
#include <QSlider>

#include "manager/ui/form_setup_cam.h"
#include "manager/ui/form_setup_vin.h"
#include "manager/ui/settings_binding.h"
#include "recorder_config/cfg_names.h"
#include "recorder_pages_fixture.h"
#include "window_system_wheel.h"

namespace zopt {
namespace {

constexpr int kWheelNotch = 120;
constexpr int kAdvancedDialogFlags[] = {38, 39, 40, 41, 42, 61, 63};

// The value a control shows: a combo box's entry, a track bar's position.
int ShownValueOf(const QWidget* control) {
    if (const auto* box = qobject_cast<const QComboBox*>(control)) return box->currentIndex();
    return qobject_cast<const QSlider*>(control)->value();
}

// One notch of the wheel over |control| as the window system delivers it; whether it went on to
// the control's parent.
bool WheelWentPast(QWidget* control, int delta) {
    bool wentPast = false;
    EXPECT_TRUE(test::WindowSystemWheel(control, delta, &wentPast))
        << control->objectName().toStdString() << " is not under the pointer";
    return wentPast;
}

std::vector<QWidget*> WheelControlsOf(QWidget* owner) {
    std::vector<QWidget*> controls;
    for (QComboBox* box : owner->findChildren<QComboBox*>()) controls.push_back(box);
    for (QSlider* bar : owner->findChildren<QSlider*>()) controls.push_back(bar);
    return controls;
}

class WheelOverSettingsTest : public RecorderSetupPagesTest {
  protected:
    // The wheel both ways over |control| while another control has the focus, then with the
    // focus on it, then the focus leaves.
    void CheckWheel(QWidget* control) {
        const std::string name = control->objectName().toStdString();
        ASSERT_TRUE(control->isEnabled()) << name;
        ASSERT_TRUE(control->isVisible()) << name;
        control->clearFocus();
        const int shown = ShownValueOf(control);
        const CfgSnapshot before = CfgSnapshot::Take();
        for (int delta : {kWheelNotch, -kWheelNotch}) {
            EXPECT_TRUE(WheelWentPast(control, delta)) << name << " kept the wheel";
            EXPECT_EQ(ShownValueOf(control), shown) << name << " moved without the focus";
            EXPECT_EQ(ChangedItems(before, CfgSnapshot::Take()), std::vector<int>{})
                << name << " stored without the focus";
        }

        control->setFocus();
        ASSERT_TRUE(control->hasFocus()) << name;
        bool moved = false;
        for (int delta : {kWheelNotch, -kWheelNotch}) {
            WheelWentPast(control, delta);
            moved |= ShownValueOf(control) != shown;
            if (moved) break;
        }
        EXPECT_TRUE(moved) << name << " did not take the wheel with the focus";
        control->clearFocus();
        EXPECT_EQ(CfgGetItem(TagOf(control)), ShownValueOf(control)) << name;
    }
};

TEST_F(WheelOverSettingsTest, EveryTrackBarAndComboBoxOfThePages) {
    int checked = 0;
    for (int page = 0; page < tabs_->count(); ++page) {
        for (QWidget* control : WheelControlsOf(tabs_->widget(page))) {
            CfgResetDefaults();
            // The time zone follows GPS time, which is off by default.
            std::int32_t on = 1;
            CfgSetItem(Item::kGpsTime, on);
            pages_->SetVideoSource(kSourceCamera);
            Show(page);
            CheckWheel(control);
            ++checked;
        }
    }
    // Twenty combo boxes (the video source among them) and eight track bars.
    EXPECT_EQ(checked, 28);
}

TEST_F(WheelOverSettingsTest, EveryTrackBarAndComboBoxOfTheAdvancedDialogs) {
    for (int flag : kAdvancedDialogFlags) CfgBitSet(flag, true);
    auto* cam = new TFormSetupCam(window_.get());
    auto* vin = new TFormSetupVin(window_.get());
    vin->SetNtsc(false);
    for (QDialog* dialog : {static_cast<QDialog*>(cam), static_cast<QDialog*>(vin)}) {
        for (QWidget* control : WheelControlsOf(dialog)) {
            CfgResetDefaults();
            if (dialog == cam) cam->FormShow();
            if (dialog == vin) vin->FormShow();
            dialog->show();
            QApplication::setActiveWindow(dialog);
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
            CheckWheel(control);
            dialog->hide();
        }
    }
}

}  // namespace
}  // namespace zopt
