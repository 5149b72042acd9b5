// The show/hide step over all 65 flags: with only flag i set, exactly the objects of row i (and
// of a shared row that names i) are shown, on the main window and on the two advanced dialogs.
#include <QAccessible>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <set>
#include <string>

#include "manager/ui/form_setup_cam.h"
#include "manager/ui/form_setup_vin.h"
#include "manager/ui/layout_visibility.h"
#include "manager/ui/window_pages.h"
#include "manager_window_fixture.h"
#include "sdi_app_form_access.h"

namespace zopt::test {
namespace {

// A page of a page control stands for its tab.
bool Shown(QWidget* object) {
    // QTabWidget keeps its pages in an inner stacked widget, so a page's tab control is its
    // grandparent. The object must have a parent; a missing grandparent is fine, as the cast then
    // gives null.
    auto* pages = qobject_cast<QTabWidget*>(object->parentWidget()->parentWidget());
    // indexOf gives -1 for a widget that is not a page, which then falls through to the plain
    // check.
    if (pages != nullptr && pages->indexOf(object) >= 0) {
        return pages->isTabVisible(pages->indexOf(object));
    }
    // isHidden() reads the widget's own state. isVisible() would be false for everything on a form
    // that was never shown, as in the tests that use CreateForms.
    return !object->isHidden();
}

// A row with one flag holds kNoFlag as its second. The shared row of LabelMDSens answers to both
// 19 and 20.
bool RowShowsFor(const LayoutRow& row, int flag) {
    return row.flag == flag || row.secondFlag == flag;
}

void SetOnly(int flag) {
    // Clears the flag left by the previous round; without this the flags would pile up and rows
    // shown earlier would stay shown.
    CfgBitsInit();
    CfgBitSet(flag, true);
}

// The objects of `form`'s rows below `root`; objects that the recorder pages or the dialogs do
// not hold yet get a bare stand-in of their name, so the table is checked in full.
std::vector<std::pair<const LayoutRow*, QWidget*>> RowObjects(QWidget* root, LayoutForm form,
                                                              QWidget* holder) {
    std::vector<std::pair<const LayoutRow*, QWidget*>> objects;
    for (const LayoutRow& row : LayoutRows()) {
        if (row.form != form) continue;
        for (const char* name : row.objects) {
            // A null name ends the list early in rows with fewer names than the array holds.
            if (name == nullptr) break;
            auto* object = root->findChild<QWidget*>(QString::fromLatin1(name));
            if (object == nullptr) {
                // The holder must lie below the root, because the layout step looks objects up by
                // name from there. A name met again is then found, not created twice.
                object = new QWidget(holder);
                object->setObjectName(QString::fromLatin1(name));
            }
            // The stored address points into the table itself, so the loop must bind each row by
            // reference and never to a copy.
            objects.emplace_back(&row, object);
        }
    }
    return objects;
}

using LayoutVisibilityTest = ManagerWindowTest;

TEST_F(LayoutVisibilityTest, TableHasEveryFlagOnceAndTheTwoSharedRows) {
    std::multiset<int> flags;
    int shared = 0;
    for (const LayoutRow& row : LayoutRows()) {
        flags.insert(row.flag);
        if (row.secondFlag != kNoFlag) ++shared;
    }
    for (int i = 0; i < kCfgFlagCount; ++i) {
        // Flags 19 and 32 lead two rows each: their own and the one they share with 20 and 33. The
        // second flag of a shared row is not put in the set, so 20 and 33 count once.
        EXPECT_EQ(flags.count(i), i == 19 || i == 32 ? 2u : 1u) << "flag " << i;
    }
    EXPECT_EQ(shared, 2);
}

TEST_F(LayoutVisibilityTest, OnlyFlagIShowsExactlyRowIOnTheMainWindow) {
    TSDIAppForm* form = CreateForms();
    auto* holder = Find<QWidget>("TabSheetRecord");
    const auto objects = RowObjects(form, LayoutForm::kMain, holder);
    for (int flag = 0; flag < kCfgFlagCount; ++flag) {
        SetOnly(flag);
        SdiAppFormTestAccess::ApplyLayoutFlags(form);
        // Every object is checked for every flag, not just the flag's own. With flag 20 alone,
        // TrackBarMDROI2 and LabelMDSens must show, while TrackBarMDROI1, shown one round earlier,
        // must be hidden again.
        for (const auto& [row, object] : objects) {
            EXPECT_EQ(Shown(object), RowShowsFor(*row, flag))
                << "flag " << flag << ": " << object->objectName().toStdString();
        }
    }
}

TEST_F(LayoutVisibilityTest, OnlyFlagIShowsExactlyRowIOnTheAdvancedDialogs) {
    for (LayoutForm form : {LayoutForm::kSetupCam, LayoutForm::kSetupVin}) {
        QWidget dialog;
        const auto objects = RowObjects(&dialog, form, &dialog);
        // With no rows for the form the loops below would check nothing and pass.
        ASSERT_FALSE(objects.empty());
        for (int flag = 0; flag < kCfgFlagCount; ++flag) {
            SetOnly(flag);
            ApplyLayoutRows(&dialog, form);
            for (const auto& [row, object] : objects) {
                EXPECT_EQ(Shown(object), RowShowsFor(*row, flag))
                    << "flag " << flag << ": " << object->objectName().toStdString();
            }
        }
    }
}

// The flags as the layout file's users know them, written out here on their own rather than read
// from the window's table, so that a row moved, lost or given to the wrong flag shows.
struct FlagObjects {
    int flag;
    LayoutForm form;
    std::vector<const char*> names;
};
// Entry i must describe flag i, because the test below finds a flag's entry by its index. A label
// shared by two flags is listed under both, as LabelX and LabelY are under 32 and 33.
const FlagObjects kFlagObjects[] = {
    {0, LayoutForm::kMain, {"ButtonDeleting"}},
    {1, LayoutForm::kMain, {"ButtonSetAll"}},
    {2, LayoutForm::kMain, {"ButtonClearAll"}},
    {3, LayoutForm::kMain, {"ButtonFiltering"}},
    {4, LayoutForm::kMain, {"ButtonClean"}},
    {5, LayoutForm::kMain, {"GroupBoxRecorderSetup"}},
    {6, LayoutForm::kMain, {"PanelCfg"}},
    {7, LayoutForm::kMain, {"ButtonResetSettings"}},
    {8, LayoutForm::kMain, {"ButtonCfgRead"}},
    {9, LayoutForm::kMain, {"ButtonCfgSave"}},
    {10, LayoutForm::kMain, {"TabSheetRecord"}},
    {11, LayoutForm::kMain, {"LabelRecordMode", "ComboBoxRecordMode"}},
    {12, LayoutForm::kMain, {"LabelRecordType", "ComboBoxRecordType"}},
    {13, LayoutForm::kMain, {"LabelPrehistory", "ComboBoxPrehistory"}},
    {14, LayoutForm::kMain, {"GroupBoxTimers"}},
    {15, LayoutForm::kMain, {"TabSheetAutostart"}},
    {16, LayoutForm::kMain, {"GroupBoxMD"}},
    {17, LayoutForm::kMain, {"TabControlROI", "CheckBoxMDROIOn"}},
    {18, LayoutForm::kMain, {"TabControlROIRect", "CheckBoxMDROIRectOn"}},
    {19, LayoutForm::kMain, {"TrackBarMDROI1", "LabelMDSens"}},
    {20, LayoutForm::kMain, {"TrackBarMDROI2", "LabelMDSens"}},
    {21, LayoutForm::kMain, {"GroupBoxVAS"}},
    {22, LayoutForm::kMain, {"TrackBarVASSens", "LabelVASSens"}},
    {23, LayoutForm::kMain, {"TabSheetVideo"}},
    {24, LayoutForm::kMain, {"LabelVideoSource", "ComboBoxVideoSource"}},
    {25, LayoutForm::kMain, {"LabelFPS", "ComboBoxFPS"}},
    {26, LayoutForm::kMain, {"LabelVideoBitrate", "ComboBoxVideoBitrate"}},
    {27, LayoutForm::kMain, {"LabelSize", "ComboBoxSize"}},
    {28, LayoutForm::kMain, {"TrackBarBright", "ImageBright"}},
    {29, LayoutForm::kMain, {"TrackBarContrast", "ImageContrast"}},
    {30, LayoutForm::kMain, {"TrackBarHue", "ImageHue"}},
    {31, LayoutForm::kMain, {"TrackBarSaturation", "ImageSaturation"}},
    {32,
     LayoutForm::kMain,
     {"EditWindowX", "EditWindowY", "EditWindowH", "EditWindowW", "LabelWindow", "LabelX",
      "LabelY"}},
    {33, LayoutForm::kMain, {"EditSizeH", "EditSizeV", "LabelSizeValues", "LabelX", "LabelY"}},
    {34, LayoutForm::kMain, {"EditText1"}},
    {35, LayoutForm::kMain, {"EditText2"}},
    {36, LayoutForm::kMain, {"EditTextPos1"}},
    {37, LayoutForm::kMain, {"EditTextPos2"}},
    {38, LayoutForm::kSetupCam, {"LabelVideoGain", "TrackBarVSGain"}},
    {39, LayoutForm::kSetupCam, {"CheckBoxVSAGC"}},
    {40, LayoutForm::kSetupCam, {"CheckBoxVSFlicker"}},
    {41, LayoutForm::kSetupVin, {"LabelColorSystem", "ComboBoxColorSystem"}},
    {42, LayoutForm::kSetupVin, {"LabelVideoEncodingMode", "ComboBoxVideoEncodingMode"}},
    {43, LayoutForm::kMain, {"TabSheetAudio"}},
    {44, LayoutForm::kMain, {"ComboBoxAudioSource", "LabelAudioSource"}},
    {45, LayoutForm::kMain, {"ComboBoxAudioMode", "LabelAudioMode"}},
    {46, LayoutForm::kMain, {"ComboBoxAudioBitrate", "LabelAudioBitrate"}},
    {47, LayoutForm::kMain, {"TrackBarAudioGain", "LabelAudioGain"}},
    {48, LayoutForm::kMain, {"CheckBoxAudioAGC"}},
    {49, LayoutForm::kMain, {"TabSheetTime"}},
    {50, LayoutForm::kMain, {"GroupBoxRTC"}},
    {51, LayoutForm::kMain, {"GroupBoxGPSTime"}},
    {52, LayoutForm::kMain, {"TabSheetAdapter"}},
    {53, LayoutForm::kMain, {"GroupBoxAdapterControl"}},
    {54, LayoutForm::kMain, {"TabSheetMisc"}},
    {55, LayoutForm::kMain, {"GroupBoxPowerSave"}},
    {56, LayoutForm::kMain, {"GroupBoxCPWR"}},
    {57, LayoutForm::kMain, {"GroupBoxGPSPower"}},
    {58, LayoutForm::kMain, {"TabSheet5"}},
    {59, LayoutForm::kMain, {"TabSheet6"}},
    {60, LayoutForm::kMain, {"GroupBoxFileTesting"}},
    {61, LayoutForm::kSetupCam, {"LabelDenoise", "TrackBarDenoise"}},
    {62, LayoutForm::kMain, {"GroupBoxKeyboard"}},
    {63, LayoutForm::kSetupCam, {"LabelImageOrientation", "ComboBoxImageOrientation"}},
    {64, LayoutForm::kMain, {"ButtonAdvanced"}},
};

TEST_F(LayoutVisibilityTest, EachFlagShowsTheObjectsItHasAlwaysShown) {
    CreateForms();
    struct Form {
        LayoutForm form;
        QWidget* root;
    };
    // The form pointers are read here, so the forms have to be created first.
    const Form forms[] = {{LayoutForm::kMain, SDIAppForm},
                          {LayoutForm::kSetupCam, FormSetupCam},
                          {LayoutForm::kSetupVin, FormSetupVin}};
    for (const Form& f : forms) {
        // All names listed for this form under any flag. The set keeps a shared label once, and
        // each round checks the whole set, so an object shown by the wrong flag is noticed too.
        std::set<std::string> names;
        for (const FlagObjects& row : kFlagObjects)
            if (row.form == f.form) names.insert(row.names.begin(), row.names.end());
        for (int flag = 0; flag < kCfgFlagCount; ++flag) {
            SetOnly(flag);
            // Flags of other forms are applied as well and must leave everything here hidden: flag
            // 38 belongs to the camera dialog, so it shows none of the main window's listed
            // objects.
            ApplyLayoutRows(f.root, f.form);
            const std::vector<const char*>& mine = kFlagObjects[flag].names;
            const bool ofThisForm = kFlagObjects[flag].form == f.form;
            for (const std::string& name : names) {
                auto* object = f.root->findChild<QWidget*>(QString::fromStdString(name));
                ASSERT_NE(object, nullptr) << name;
                const bool want =
                    ofThisForm && std::find(mine.begin(), mine.end(), name) != mine.end();
                EXPECT_EQ(Shown(object), want) << "flag " << flag << ": " << name;
            }
        }
    }
}

TEST_F(LayoutVisibilityTest, WithoutFlagsOnlyTheUnlistedControlsStay) {
    // Has to come before CreateForms, since the flags are applied while the forms are created.
    CfgBitsInit();
    CreateForms();
    auto* pages = Find<QTabWidget>("PageControl1");
    // No flag governs the first two tabs, so they remain even with everything clear.
    EXPECT_TRUE(pages->isTabVisible(0));
    EXPECT_TRUE(pages->isTabVisible(1));
    EXPECT_FALSE(pages->isTabVisible(2));
    EXPECT_FALSE(pages->isTabVisible(3));
    for (const char* name : {"ButtonScan", "ButtonConvert", "GroupBoxProgramSettings",
                             "ButtonSetup", "ButtonFormat", "ButtonPrepare"}) {
        EXPECT_FALSE(Find<QWidget>(name)->isHidden()) << name;
    }
    for (const char* name : {"ButtonDeleting", "ButtonSetAll", "ButtonClearAll", "ButtonFiltering",
                             "ButtonClean", "GroupBoxRecorderSetup"}) {
        EXPECT_TRUE(Find<QWidget>(name)->isHidden()) << name;
    }
}

// A page the layout hides is reached by no key and no reader: its tab is on the accessibility bus
// as hidden and a press of it does nothing, and Ctrl+Tab and the bar's arrow keys pass it by.
TEST_F(LayoutVisibilityTest, APageTheLayoutHidesIsReachedByNoKeyAndNoReader) {
    constexpr int kVideoPageFlag = 23;
    constexpr int kFirmwareFlag = 58;
    constexpr int kUtilitiesFlag = 59;
    // Everything else is switched on first, so that the three pages cleared next are the only ones
    // the layout hides.
    for (int flag = 0; flag < kCfgFlagCount; ++flag) CfgBitSet(flag, true);
    for (const int flag : {kVideoPageFlag, kFirmwareFlag, kUtilitiesFlag}) CfgBitSet(flag, false);
    CreateShownForms();
    struct Case {
        const char* pages;
        std::set<int> hidden;
        int from;          // a shown page
        int afterCtrlTab;  // the next shown page, round the end
        int afterBackTab;  // the shown page before it
        int afterRight;    // the bar's Right arrow, which stops at the last shown tab
    };
    // In the first control only two pages remain, so stepping either way from kPageSettings wraps
    // to kPageConversion, while Right stays put because kPageSettings is the last shown tab. In
    // the second, kPageVideo is stepped over: forward from kPageAutostart leads to kPageAudio and
    // back leads to kPageRecord.
    const Case cases[] = {
        {"PageControl1",
         {kPageFirmware, kPageUtilities},
         kPageSettings,
         kPageConversion,
         kPageConversion,
         kPageSettings},
        {"PageControlRecorderSetup",
         {kPageVideo},
         kPageAutostart,
         kPageAudio,
         kPageRecord,
         kPageAudio},
    };
    // The first case also ends on this page, so it is still the current one when the recorder
    // pages are tried.
    Find<QTabWidget>("PageControl1")->setCurrentIndex(kPageSettings);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pages);
        auto* pages = Find<QTabWidget>(c.pages);
        QTabBar* bar = pages->tabBar();
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(bar);
        ASSERT_NE(face, nullptr);
        for (int i = 0; i < pages->count(); ++i) {
            const bool hidden = c.hidden.count(i) > 0;
            // A hidden tab keeps its place among the bar's accessible children, so child i always
            // matches page i.
            QAccessibleInterface* tab = face->child(i);
            ASSERT_NE(tab, nullptr) << "tab " << i;
            EXPECT_EQ(tab->role(), QAccessible::PageTab) << "tab " << i;
            EXPECT_EQ(tab->state().invisible, hidden) << "tab " << i;
            // Whether a shown tab can take the focus follows the bar's own policy, which may
            // differ between platforms; a hidden one never can.
            EXPECT_EQ(tab->state().focusable, !hidden && bar->focusPolicy() != Qt::NoFocus)
                << "tab " << i;
            EXPECT_EQ(tab->text(QAccessible::Name), pages->tabText(i)) << "tab " << i;
            // Each press starts from the same shown page. A press that does nothing leaves c.from
            // current, while one that works moves to i.
            pages->setCurrentIndex(c.from);
            QAccessibleActionInterface* action = tab->actionInterface();
            ASSERT_NE(action, nullptr) << "tab " << i;
            action->doAction(QAccessibleActionInterface::pressAction());
            EXPECT_EQ(pages->currentIndex(), hidden ? c.from : i) << "a press of tab " << i;
        }
        pages->setCurrentIndex(c.from);
        // The tab widget handles Ctrl+Tab itself, so the key goes to it and not to the bar.
        QTest::keyClick(pages, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(pages->currentIndex(), c.afterCtrlTab) << "Ctrl+Tab";
        // Set explicitly, so that a wrong result above does not carry into this step. Going back
        // from there must return to the start.
        pages->setCurrentIndex(c.afterCtrlTab);
        // Qt reports Shift+Tab as Key_Backtab, so a plain Key_Tab with Shift would not be the key
        // a user sends.
        QTest::keyClick(pages, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(pages->currentIndex(), c.from) << "Ctrl+Shift+Tab";
        pages->setCurrentIndex(c.from);
        QTest::keyClick(pages, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(pages->currentIndex(), c.afterBackTab) << "Ctrl+Shift+Tab";
        pages->setCurrentIndex(c.from);
        // The arrow keys belong to the bar, and unlike Ctrl+Tab they do not wrap.
        QTest::keyClick(bar, Qt::Key_Right);
        EXPECT_EQ(pages->currentIndex(), c.afterRight) << "Right";
    }
}

TEST_F(LayoutVisibilityTest, EitherOfTwoFlagsShowsTheSharedLabels) {
    TSDIAppForm* form = CreateForms();
    auto* holder = Find<QWidget>("TabSheetAutostart");
    RowObjects(form, LayoutForm::kMain, holder);
    struct Case {
        bool flag19, flag20;
        bool roi1, roi2, sens;
    };
    // Each track bar follows its own flag, and the label follows either of them: it is hidden only
    // when both are clear.
    const Case cases[] = {
        {false, false, false, false, false},
        {true, false, true, false, true},
        {false, true, false, true, true},
        {true, true, true, true, true},
    };
    for (const Case& c : cases) {
        CfgBitsInit();
        CfgBitSet(19, c.flag19);
        CfgBitSet(20, c.flag20);
        SdiAppFormTestAccess::ApplyLayoutFlags(form);
        // The bools become digits, so a failure with only flag 20 set is reported as "01".
        const std::string label = std::to_string(c.flag19) + std::to_string(c.flag20);
        EXPECT_EQ(!Find<QWidget>("TrackBarMDROI1")->isHidden(), c.roi1) << label;
        EXPECT_EQ(!Find<QWidget>("TrackBarMDROI2")->isHidden(), c.roi2) << label;
        EXPECT_EQ(!Find<QWidget>("LabelMDSens")->isHidden(), c.sens) << label;
    }
}

}  // namespace
}  // namespace zopt::test
