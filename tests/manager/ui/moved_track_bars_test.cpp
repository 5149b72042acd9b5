// Track bars store their position when they are left: a bar the user moved and has not left yet
// is stored before anything could show the old position again, and a bar the user left alone
// never writes its position over items read again meanwhile.
#include <QFile>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTimer>

#include <sys/stat.h>
#include <cstdio>
#include <functional>

#include "manager/ui/form_setup_cam.h"
#include "manager/ui/settings_binding.h"
#include "manager_window_fixture.h"
#include "recorder_config/cfg_names.h"
#include "recorder_pages_fixture.h"

namespace zopt {
namespace {

// Moves a bar one page with the keyboard, towards whichever end leaves room.
void MoveOneStep(QSlider* bar) {
    bar->setFocus();
    ASSERT_TRUE(bar->hasFocus()) << bar->objectName().toStdString();
    const int before = bar->value();
    QTest::keyClick(bar, Qt::Key_PageUp);
    if (bar->value() == before) QTest::keyClick(bar, Qt::Key_PageDown);
    ASSERT_NE(bar->value(), before) << bar->objectName().toStdString();
}

// A value of |item| other than |value| and within its range.
std::int32_t OtherValue(int item, int value) {
    return value != CfgItemMin(item) ? CfgItemMin(item) : CfgItemMax(item);
}

using MovedBarsPagesTest = RecorderSetupPagesTest;

TEST_F(MovedBarsPagesTest, TheRegionTabsStoreAMovedBarIntoTheRegionItShowed) {
    struct Case {
        const char* tabs;
        const char* bar;
        int item;  // of region 0
    };
    const Case cases[] = {
        {"TabControlROI", "TrackBarMDROI1", Item::kMdArea0BrightnessSens},
        {"TabControlROI", "TrackBarMDROI2", Item::kMdArea0SizeSens},
        {"TabControlROIRect", "TrackBarMDROI1", Item::kMdArea0BrightnessSens},
        {"TabControlROIRect", "TrackBarMDROI2", Item::kMdArea0SizeSens},
    };
    for (const Case& c : cases) {
        CfgResetDefaults();
        Find<QTabBar>("TabControlROI")->setCurrentIndex(0);
        Find<QTabBar>("TabControlROIRect")->setCurrentIndex(0);
        Show(kPageAutostart);
        auto* bar = Find<QSlider>(c.bar);
        ASSERT_EQ(TagOf(bar), c.item);
        MoveOneStep(bar);
        const int moved = bar->value();
        Find<QTabBar>(c.tabs)->setCurrentIndex(1);
        EXPECT_EQ(CfgGetItem(c.item), moved) << c.tabs << " " << c.bar;
        EXPECT_EQ(bar->value(), CfgGetItem(TagOf(bar))) << c.tabs << " " << c.bar;
    }
}

TEST_F(MovedBarsPagesTest, StoringTakesTheMovedBarsAndOnlyThose) {
    struct Case {
        int page;
        const char* bar;
    };
    const Case cases[] = {
        {kPageAutostart, "TrackBarMDROI1"},  {kPageAutostart, "TrackBarMDROI2"},
        {kPageAutostart, "TrackBarVASSens"}, {kPageVideo, "TrackBarBright"},
        {kPageVideo, "TrackBarContrast"},    {kPageVideo, "TrackBarHue"},
        {kPageVideo, "TrackBarSaturation"},  {kPageAudio, "TrackBarAudioGain"},
    };
    for (const Case& c : cases) {
        CfgResetDefaults();
        Show(c.page);
        auto* bar = Find<QSlider>(c.bar);
        const int item = TagOf(bar);
        // Left alone, the bar does not write its position over a value read meanwhile.
        bar->setFocus();
        const std::int32_t read = OtherValue(item, bar->value());
        std::int32_t v = read;
        CfgSetItem(item, v);
        EXPECT_FALSE(pages_->StoreMovedTrackBars()) << c.bar;
        bar->clearFocus();
        EXPECT_EQ(CfgGetItem(item), read) << c.bar;

        Show(c.page);
        MoveOneStep(bar);
        EXPECT_TRUE(pages_->StoreMovedTrackBars()) << c.bar;
        EXPECT_EQ(CfgGetItem(item), bar->value()) << c.bar;
        EXPECT_FALSE(pages_->StoreMovedTrackBars()) << c.bar << " stored twice";
    }
}

class MovedBarsCameraTest : public RecorderSetupPagesTest {
  protected:
    void SetUp() override {
        RecorderSetupPagesTest::SetUp();
        for (int flag : {38, 61}) CfgBitSet(flag, true);
        cam_ = new TFormSetupCam(window_.get());
    }
    void Open() {
        cam_->FormShow();
        cam_->show();
        QApplication::setActiveWindow(cam_);
        ASSERT_TRUE(QTest::qWaitForWindowActive(cam_));
    }
    TFormSetupCam* cam_ = nullptr;
};

TEST_F(MovedBarsCameraTest, ClosingStoresOnlyTheBarsTheUserMoved) {
    struct Case {
        const char* how;
        std::function<void(TFormSetupCam*)> close;
    };
    const Case cases[] = {
        {"OK clicked",
         [](TFormSetupCam* cam) { QTest::mouseClick(cam->OkButton, Qt::LeftButton); }},
        {"Escape", [](TFormSetupCam* cam) { QTest::keyClick(cam, Qt::Key_Escape); }},
        {"accept", [](TFormSetupCam* cam) { cam->accept(); }},
    };
    for (const Case& c : cases) {
        CfgResetDefaults();
        Open();
        // The gain is moved; the de-noise level has the focus last but is left alone.
        MoveOneStep(cam_->TrackBarVSGain);
        const int gain = cam_->TrackBarVSGain->value();
        cam_->TrackBarDenoise->setFocus();
        EXPECT_EQ(CfgGetItem(Item::kCamGain), gain) << c.how << ": leaving stores the gain";
        // The card is swapped while the dialog is open: its settings are read again.
        std::int32_t readGain = OtherValue(Item::kCamGain, gain);
        std::int32_t readDenoise = OtherValue(Item::kCamDenoise, cam_->TrackBarDenoise->value());
        CfgSetItem(Item::kCamGain, readGain);
        CfgSetItem(Item::kCamDenoise, readDenoise);
        c.close(cam_);
        EXPECT_FALSE(cam_->isVisible()) << c.how;
        EXPECT_EQ(CfgGetItem(Item::kCamGain), readGain) << c.how;
        EXPECT_EQ(CfgGetItem(Item::kCamDenoise), readDenoise) << c.how;
    }

    // A bar moved and not left is stored however the dialog closes.
    for (const Case& c : cases) {
        CfgResetDefaults();
        Open();
        MoveOneStep(cam_->TrackBarDenoise);
        const int denoise = cam_->TrackBarDenoise->value();
        c.close(cam_);
        EXPECT_EQ(CfgGetItem(Item::kCamDenoise), denoise) << c.how;
    }
}

}  // namespace
}  // namespace zopt

namespace zopt::test {
namespace {

// The main window with a card folder that the tests take away; no autoscan.
class MovedBarsWindowTest : public ManagerWindowTest {
  protected:
    void SetUp() override {
        ManagerWindowTest::SetUp();
        card_ = dir_.Join("card");
        ASSERT_EQ(::mkdir(card_.c_str(), 0755), 0);
        ini_->SetInPath(card_);
        ini_->AutoScan = false;
        // A layout that shows every control.
        CfgBitsInit();
        for (int flag = 0; flag < kCfgFlagCount; ++flag) CfgBitSet(flag, true);
        form_ = CreateShownForms();
        QApplication::setActiveWindow(form_);
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_));
        Find<QTimer>("TimerCheckDrive")->stop();
        Tick();
        Tick();
        ASSERT_TRUE(Find<QPushButton>("ButtonCfgSave")->isEnabled()) << "no card";
        auto* pages = Find<QTabWidget>("PageControl1");
        pages->setCurrentWidget(Find<QWidget>("TabSheet2"));
        Find<QTabWidget>("PageControlRecorderSetup")->setCurrentIndex(kPageVideo);
        bar_ = Find<QSlider>("TrackBarBright");
        ASSERT_TRUE(bar_->isEnabled());
    }
    void Tick() {
        ASSERT_TRUE(QMetaObject::invokeMethod(form_, "TimerCheckDriveTimer", Qt::DirectConnection));
    }

    std::string card_;
    TSDIAppForm* form_ = nullptr;
    QSlider* bar_ = nullptr;
};

TEST_F(MovedBarsWindowTest, ABarMovedAndNotLeftIsStoredBeforeItCouldBeLost) {
    const std::string saved = dir_.Join("saved.cfg");
    struct Case {
        const char* occasion;
        std::function<void()> run;
    };
    const Case cases[] = {
        // A button pressed by its mnemonic does not take the focus.
        {"save",
         [&] {
             dialogs_.files = {QString::fromStdString(saved)};
             Find<QPushButton>("ButtonCfgSave")->click();
             CfgResetDefaults();
             ASSERT_TRUE(CfgLoadFromFile(saved));
         }},
        {"page switch",
         [&] {
             auto* pages = Find<QTabWidget>("PageControlRecorderSetup");
             pages->setCurrentIndex(kPageAudio);
             pages->setCurrentIndex(kPageVideo);
         }},
        {"card removal",
         [&] {
             ASSERT_EQ(std::rename(card_.c_str(), (card_ + ".away").c_str()), 0);
             Tick();
             ASSERT_FALSE(Find<QPushButton>("ButtonCfgSave")->isEnabled());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.occasion);
        MoveOneStep(bar_);
        const int moved = bar_->value();
        c.run();
        EXPECT_EQ(CfgGetItem(Item::kCamBright), moved);
        EXPECT_EQ(bar_->value(), moved);
    }
}

}  // namespace
}  // namespace zopt::test
