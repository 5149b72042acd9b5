/*
 * Turns layout flags into visible or hidden widgets by means of one constant table.
 * ApplyLayoutRows takes the rows of one form, reads their flags through CfgBitGet, looks each
 * named widget up below the root and passes it to SetShown, which acts on the widget or, for a tab
 * page, on its tab. The flags are read at each call and not kept, so a later change of them shows
 * only after another call.
 */
#include "manager/ui/layout_visibility.h"

#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

#include "layout_codec/string_code.h"

namespace zopt {
namespace {

// Short forms for the table, whose rows read: form, flag, second flag, object names. A name must
// equal the widget's objectName exactly, since one that is not found is skipped silently.
constexpr LayoutForm kMain = LayoutForm::kMain;
constexpr LayoutForm kCam = LayoutForm::kSetupCam;
constexpr LayoutForm kVin = LayoutForm::kSetupVin;

// clang-format off
constexpr LayoutRow kRows[] = {
    {kMain,  0, kNoFlag, {"ButtonDeleting"}},
    {kMain,  1, kNoFlag, {"ButtonSetAll"}},
    {kMain,  2, kNoFlag, {"ButtonClearAll"}},
    {kMain,  3, kNoFlag, {"ButtonFiltering"}},
    {kMain,  4, kNoFlag, {"ButtonClean"}},
    {kMain,  5, kNoFlag, {"GroupBoxRecorderSetup"}},
    {kMain,  6, kNoFlag, {"PanelCfg"}},
    {kMain,  7, kNoFlag, {"ButtonResetSettings"}},
    {kMain,  8, kNoFlag, {"ButtonCfgRead"}},
    {kMain,  9, kNoFlag, {"ButtonCfgSave"}},
    {kMain, 10, kNoFlag, {"TabSheetRecord"}},
    {kMain, 11, kNoFlag, {"LabelRecordMode", "ComboBoxRecordMode"}},
    {kMain, 12, kNoFlag, {"LabelRecordType", "ComboBoxRecordType"}},
    {kMain, 13, kNoFlag, {"LabelPrehistory", "ComboBoxPrehistory"}},
    {kMain, 14, kNoFlag, {"GroupBoxTimers"}},
    {kMain, 15, kNoFlag, {"TabSheetAutostart"}},
    // The picture's choice under this flag is made at every fill of the autostart page.
    {kMain, 16, kNoFlag, {"GroupBoxMD"}},
    {kMain, 17, kNoFlag, {"TabControlROI", "CheckBoxMDROIOn"}},
    {kMain, 18, kNoFlag, {"TabControlROIRect", "CheckBoxMDROIRectOn"}},
    {kMain, 19, kNoFlag, {"TrackBarMDROI1"}},
    {kMain, 20, kNoFlag, {"TrackBarMDROI2"}},
    {kMain, 21, kNoFlag, {"GroupBoxVAS"}},
    {kMain, 22, kNoFlag, {"TrackBarVASSens", "LabelVASSens"}},
    {kMain, 23, kNoFlag, {"TabSheetVideo"}},
    {kMain, 24, kNoFlag, {"LabelVideoSource", "ComboBoxVideoSource"}},
    {kMain, 25, kNoFlag, {"LabelFPS", "ComboBoxFPS"}},
    {kMain, 26, kNoFlag, {"LabelVideoBitrate", "ComboBoxVideoBitrate"}},
    {kMain, 27, kNoFlag, {"LabelSize", "ComboBoxSize"}},
    {kMain, 28, kNoFlag, {"TrackBarBright", "ImageBright"}},
    {kMain, 29, kNoFlag, {"TrackBarContrast", "ImageContrast"}},
    {kMain, 30, kNoFlag, {"TrackBarHue", "ImageHue"}},
    {kMain, 31, kNoFlag, {"TrackBarSaturation", "ImageSaturation"}},
    {kMain, 32, kNoFlag, {"EditWindowX", "EditWindowY", "EditWindowH", "EditWindowW", "LabelWindow"}},
    {kMain, 33, kNoFlag, {"EditSizeH", "EditSizeV", "LabelSizeValues"}},
    {kMain, 34, kNoFlag, {"EditText1"}},
    {kMain, 35, kNoFlag, {"EditText2"}},
    {kMain, 36, kNoFlag, {"EditTextPos1"}},
    {kMain, 37, kNoFlag, {"EditTextPos2"}},
    {kCam,  38, kNoFlag, {"LabelVideoGain", "TrackBarVSGain"}},
    {kCam,  39, kNoFlag, {"CheckBoxVSAGC"}},
    {kCam,  40, kNoFlag, {"CheckBoxVSFlicker"}},
    {kVin,  41, kNoFlag, {"LabelColorSystem", "ComboBoxColorSystem"}},
    {kVin,  42, kNoFlag, {"LabelVideoEncodingMode", "ComboBoxVideoEncodingMode"}},
    {kMain, 43, kNoFlag, {"TabSheetAudio"}},
    {kMain, 44, kNoFlag, {"ComboBoxAudioSource", "LabelAudioSource"}},
    {kMain, 45, kNoFlag, {"ComboBoxAudioMode", "LabelAudioMode"}},
    {kMain, 46, kNoFlag, {"ComboBoxAudioBitrate", "LabelAudioBitrate"}},
    {kMain, 47, kNoFlag, {"TrackBarAudioGain", "LabelAudioGain"}},
    {kMain, 48, kNoFlag, {"CheckBoxAudioAGC"}},
    {kMain, 49, kNoFlag, {"TabSheetTime"}},
    {kMain, 50, kNoFlag, {"GroupBoxRTC"}},
    {kMain, 51, kNoFlag, {"GroupBoxGPSTime"}},
    {kMain, 52, kNoFlag, {"TabSheetAdapter"}},
    {kMain, 53, kNoFlag, {"GroupBoxAdapterControl"}},
    {kMain, 54, kNoFlag, {"TabSheetMisc"}},
    {kMain, 55, kNoFlag, {"GroupBoxPowerSave"}},
    {kMain, 56, kNoFlag, {"GroupBoxCPWR"}},
    {kMain, 57, kNoFlag, {"GroupBoxGPSPower"}},
    {kMain, 58, kNoFlag, {"TabSheet5"}},
    {kMain, 59, kNoFlag, {"TabSheet6"}},
    {kMain, 60, kNoFlag, {"GroupBoxFileTesting"}},
    {kCam,  61, kNoFlag, {"LabelDenoise", "TrackBarDenoise"}},
    {kMain, 62, kNoFlag, {"GroupBoxKeyboard"}},
    {kCam,  63, kNoFlag, {"LabelImageOrientation", "ComboBoxImageOrientation"}},
    {kMain, 64, kNoFlag, {"ButtonAdvanced"}},
    // The one sensitivity label serves both track bars, the X and Y labels both rows of edits.
    {kMain, 19, 20, {"LabelMDSens"}},
    {kMain, 32, 33, {"LabelX", "LabelY"}},
};
// clang-format on

// A page stands for its tab: a page control keeps hidden pages in its page order. A hidden tab
// is also off for the bar, which Ctrl+Tab, the arrow keys and a shortcut of its caption would
// otherwise still open; the page itself is not disabled, so that its controls keep the state the
// window gives them.
void SetShown(QWidget* object, bool shown) {
    // QTabWidget keeps its pages in an inner stacked widget, so a page's parent is that stack and
    // the tab widget is one level further up.
    QWidget* stack = object->parentWidget();
    auto* pages = stack != nullptr ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    // The index decides the case: -1 means the object is an ordinary widget and not a page, even
    // if a tab widget happens to be its grandparent.
    const int index = pages != nullptr ? pages->indexOf(object) : -1;
    if (index >= 0) {
        pages->setTabVisible(index, shown);
        // Called on the bar because QTabWidget::setTabEnabled would disable the page widget as
        // well.
        pages->tabBar()->setTabEnabled(index, shown);
    } else {
        // Showing lifts only the widget's own hiding; inside a hidden parent it stays unseen until
        // the parent is shown.
        object->setVisible(shown);
    }
}

}  // namespace

std::span<const LayoutRow> LayoutRows() {
    // The table has static storage, so the span stays valid for the whole run.
    return kRows;
}

void ApplyLayoutRows(QWidget* root, LayoutForm form) {
    for (const LayoutRow& row : kRows) {
        // The rows of a form are not contiguous (kSetupCam has 38 to 40, then 61 and 63), so the
        // loop must not stop at the first foreign row.
        if (row.form != form) continue;
        // Either flag is enough: LabelMDSens has 19 and 20, so with 19 clear and 20 set it is
        // shown, and only with both clear is it hidden. A row with one flag relies on
        // CfgBitGet(kNoFlag) being false, or it could never be hidden.
        const bool shown = CfgBitGet(row.flag) || CfgBitGet(row.secondFlag);
        for (const char* name : row.objects) {
            // Places without a name are null through aggregate initialisation: row 0 stops after
            // one name, while row 32 fills all five and ends with the array.
            if (name == nullptr) break;
            // The search covers all descendants and takes one match, so names must be unique below
            // the root. Dialogs that are children of the root are searched too.
            if (auto* object = root->findChild<QWidget*>(QString::fromLatin1(name))) {
                SetShown(object, shown);
            }
        }
    }
}

}  // namespace zopt
