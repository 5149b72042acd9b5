// The advanced camera and video-input dialogs, and ButtonAdvanced choosing between them.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include "manager/ui/form_setup_cam.h"
#include "manager/ui/form_setup_vin.h"
#include "recorder_config/cfg_names.h"
#include "recorder_pages_fixture.h"
#include "texts/builtin_texts.h"
#include "texts/text_names.h"

namespace zopt {
namespace {

// Sends synthetic keys and clicks to the two advanced dialogs and checks which configuration items
// change. The fixture builds both dialogs afresh for each test and hands them to the pages, so
// that ButtonAdvanced can reach them. A typical test sets flags and items first, calls FormShow to
// load them into the controls, shows the window with Open, sends input and reads the store with
// CfgGetItem. The order matters: a flag or item changed after FormShow is not picked up until the
// next FormShow.
constexpr int kCamFlags[] = {38, 39, 40, 61, 63};
constexpr int kVinFlags[] = {41, 42};

class FormSetupTest : public RecorderSetupPagesTest {
  protected:
    void SetUp() override {
        RecorderSetupPagesTest::SetUp();
        cam_ = new TFormSetupCam(window_.get());
        vin_ = new TFormSetupVin(window_.get());
        pages_->SetAdvancedDialogs(cam_, vin_);
    }
    // Shows the dialog as its showing does, without waiting for it to close.
    void Open(QDialog* dialog) {
        // show() returns at once where a modal run would block, so the test can go on to send
        // input. Waiting for activation matters because keyboard focus works only in the active
        // window.
        dialog->show();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    }
    TFormSetupCam* cam_ = nullptr;
    TFormSetupVin* vin_ = nullptr;
};

TEST_F(FormSetupTest, EncodingModeEditsTheItemOfTheChosenInput) {
    for (int flag : kVinFlags) CfgBitSet(flag, true);
    struct Case {
        bool ntsc;
        int edited, untouched;
    };
    for (const Case& c : {Case{false, Item::kFieldCodingPal, Item::kFieldCodingNtsc},
                          Case{true, Item::kFieldCodingNtsc, Item::kFieldCodingPal}}) {
        // Both items must start at 0 in each round: Down then moves the edited one to 1, and the
        // other must still read 0.
        CfgResetDefaults();
        vin_->SetNtsc(c.ntsc);
        vin_->FormShow();
        Open(vin_);
        QTest::keyClick(vin_->ComboBoxVideoEncodingMode, Qt::Key_Down);
        EXPECT_EQ(CfgGetItem(c.edited), 1) << c.ntsc;
        EXPECT_EQ(CfgGetItem(c.untouched), 0) << c.ntsc;
        // End jumps to the last entry, whose stored value is 5.
        QTest::keyClick(vin_->ComboBoxColorSystem, Qt::Key_End);
        EXPECT_EQ(CfgGetItem(Item::kVinColorsys), 5);
        QTest::mouseClick(vin_->OkButton, Qt::LeftButton);
        EXPECT_FALSE(vin_->isVisible());
    }
}

TEST_F(FormSetupTest, ButtonAdvancedOpensTheDialogOfTheSource) {
    struct Case {
        int source;
        QDialog* dialog;
        int encodingItem;  // of the video-input dialog
    };
    const Case cases[] = {{kSourceCamera, cam_, 0},
                          {kSourcePal, vin_, Item::kFieldCodingPal},
                          {kSourceNtsc, vin_, Item::kFieldCodingNtsc}};
    for (const Case& c : cases) {
        pages_->SetVideoSource(c.source);
        Show(kPageVideo);
        QWidget* opened = nullptr;
        int tag = -1;
        // Queued before the click, because the click returns only once the modal dialog has
        // closed. The timer fires inside the dialog's own event loop, notes what is open and
        // accepts it, which lets click() return.
        QTimer::singleShot(0, [&] {
            opened = QApplication::activeModalWidget();
            tag = vin_->ComboBoxVideoEncodingMode->property("Tag").toInt();
            if (opened != nullptr) static_cast<QDialog*>(opened)->accept();
        });
        pages_->ButtonAdvanced->click();
        EXPECT_EQ(opened, c.dialog) << c.source;
        // The camera case has no encoding item, so its 0 is a filler and is not compared.
        if (c.dialog == vin_) {
            EXPECT_EQ(tag, c.encodingItem) << c.source;
        }
    }
    // With every flag clear the camera dialog shows its OK button alone.
    cam_->FormShow();
    Open(cam_);
    // isVisible() also depends on the window being shown, hence the Open before this loop.
    for (QWidget* w : cam_->findChildren<QWidget*>()) {
        EXPECT_EQ(w->isVisible(), w == cam_->OkButton) << w->objectName().toStdString();
    }
}

TEST_F(FormSetupTest, CameraControlsStoreTheirItems) {
    for (int flag : kCamFlags) CfgBitSet(flag, true);
    std::int32_t off = 0;
    CfgSetItem(Item::kCamFlickerCanceling, off);
    cam_->FormShow();
    Open(cam_);
    // The click goes near the left edge, on the box itself, since the centre of a wide check box
    // can lie outside the area that reacts.
    QTest::mouseClick(cam_->CheckBoxVSFlicker, Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_EQ(CfgGetItem(Item::kCamFlickerCanceling), 1);
    QTest::keyClick(cam_->ComboBoxImageOrientation, Qt::Key_Down);
    EXPECT_EQ(CfgGetItem(Item::kCamOrientation), 1);

    // A gain moved with the keyboard is stored by OK and shown at the next showing.
    const int gain = CfgGetItem(Item::kCamGain);
    cam_->TrackBarVSGain->setFocus();
    QTest::keyClick(cam_->TrackBarVSGain, Qt::Key_Right);
    EXPECT_EQ(cam_->TrackBarVSGain->value(), gain + 1);
    QTest::mouseClick(cam_->OkButton, Qt::LeftButton);
    EXPECT_EQ(CfgGetItem(Item::kCamGain), gain + 1);
    cam_->FormShow();
    EXPECT_EQ(cam_->TrackBarVSGain->value(), gain + 1);
}

TEST_F(FormSetupTest, CheckBoxKeepsTheOtherBitsOfItsItem) {
    std::int32_t mask = 0xF0;
    CfgSetItem(Item::kAdapterInMask, mask);
    // Binds the box to bit 0 of the mask. The click must set that bit alone: 0xF0 becomes 0xF1,
    // where storing a plain 1 would lose the upper four bits.
    cam_->CheckBoxInit(cam_->CheckBoxVSFlicker, Item::kAdapterInMask, 0, Text::kFlickerSuppression,
                       Text::kFlickerSuppressionOnForBuilt);
    Open(cam_);
    QTest::mouseClick(cam_->CheckBoxVSFlicker, Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_EQ(CfgGetItem(Item::kAdapterInMask), 0xF1);
    EXPECT_EQ(cam_->CheckBoxVSFlicker->property("Tag").toInt(), Item::kAdapterInMask);
}

TEST_F(FormSetupTest, EachShowingTakesTheCurrentLanguage) {
    LangScan();
    LangSelect(1);
    cam_->FormShow();
    vin_->FormShow();
    EXPECT_EQ(cam_->windowTitle().toStdString(), RussianTexts[288]);
    EXPECT_EQ(vin_->windowTitle().toStdString(), RussianTexts[289]);
    EXPECT_EQ(cam_->LabelVideoGain->text().toStdString(), RussianTexts[129]);
    // The titles change only in FormShow, so it has to follow each LangSelect.
    LangSelect(0);
    cam_->FormShow();
    EXPECT_EQ(cam_->windowTitle(), "Advanced settings for built-in camera");
}

}  // namespace
}  // namespace zopt

namespace zopt {
namespace {

TEST_F(FormSetupTest, ClosingBeforeTheFirstShowingStoresNothing) {
    std::int32_t ntsc = kSourceNtsc;
    CfgSetItem(Item::kVsource, ntsc);
    const CfgSnapshot before = CfgSnapshot::Take();
    // Shown without FormShow, so the controls have not been loaded from the items. Storing them on
    // accept would overwrite the configuration with their initial positions, which the two
    // snapshots would reveal.
    cam_->show();
    cam_->accept();
    EXPECT_EQ(CfgSnapshot::Take(), before);
}

}  // namespace
}  // namespace zopt
