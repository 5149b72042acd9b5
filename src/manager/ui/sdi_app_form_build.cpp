// The controls of the main window's four tabs, placed by hand on a fixed client area as the
// window has always looked. Captions are set by the first re-localisation, not here.
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include "manager/ui/control_names.h"
#include "manager/ui/preview_image.h"
#include "manager/ui/record_list.h"
#include "manager/ui/sdi_app_form.h"
#include "recorder_config/region_preview.h"

namespace zopt {
namespace {

// Builds the widgets of the main window: fixed pixel rectangles come first, then small helpers,
// then one Create method per tab and one for the status bar. The helpers construct a control under
// its parent and place it, and the methods keep the pointers in the form's members for the rest of
// the window to use. PageControl1 must exist before the page methods run, because they hang their
// tabs on it. The constructor connects the signals only after building, so tab changes made here
// reach no slot of the window. Parents own their controls by Qt's rule, hence no deletes.
constexpr int kButtonHeight = 28;
constexpr int kRecorderTabFontPixels = 11;

// Data conversion tab.
constexpr QRect kListViewRecordRect(4, 4, 680, 428);
constexpr QRect kProgressBarRect(4, 438, 680, 18);
// The column starts 10 pixels right of the record list (4 + 680 = 684) and ends at 694 + 184 =
// 878.
constexpr int kJobButtonLeft = 694;
constexpr int kJobButtonWidth = 184;
// Tops within a group step by 34, a 28 pixel button and a gap of 6. Groups stand 20 apart: the
// deleting button ends at 72 + 28 = 100 and the next group starts at 120. A change of
// kButtonHeight has to be carried into these tops by hand.
constexpr int kScanTop = 4;
constexpr int kConvertTop = 38;
constexpr int kDeletingTop = 72;
constexpr int kSetAllTop = 120;
constexpr int kClearAllTop = 154;
constexpr int kFilteringTop = 202;
constexpr int kInfoButtonSize = 17;
constexpr QPoint kInfoButtonPos(862, 440);
// Settings tab.
constexpr QRect kGroupBoxProgramSettingsRect(2, 2, 222, 58);
// Measured from the group box's corner, not the tab's, since the button is a child of the box.
constexpr QRect kButtonSetupRect(10, 22, 200, kButtonHeight);
constexpr QRect kGroupBoxPrepareRect(230, 2, 654, 58);
constexpr int kPrepareButtonTop = 22;
constexpr int kPrepareButtonWidth = 204;
// Each left is the previous one plus the width of 204 and a gap of 10: 10, 224, 438. The last
// button ends at 642, inside the box's 654.
constexpr std::array<int, 3> kPrepareButtonLefts = {10, 224, 438};
constexpr QRect kGroupBoxRecorderSetupRect(2, 64, 882, 398);
constexpr QRect kPageControlRecorderSetupRect(5, 22, 437, 368);
constexpr int kPanelBevel = 2;
// Grown by the bevel on both sides so that the whole picture fits inside the frame. With its top
// at 22, a picture higher than 290 pixels would run into the reset button: 22 + 290 + 4 = 316.
constexpr QRect kPanelCfgRect(446, 22, kRoiPictureWidth + 2 * kPanelBevel,
                              kRoiPictureHeight + 2 * kPanelBevel);
constexpr QRect kButtonResetSettingsRect(446, 316, 433, kButtonHeight);
constexpr QRect kButtonCfgReadRect(446, 352, 212, kButtonHeight);
constexpr QRect kButtonCfgSaveRect(667, 352, 212, kButtonHeight);

// Firmware tab.
constexpr QRect kLabelDataOnDiskRect(8, 8, 360, 18);
constexpr QRect kListBoxFirmwareOnDiskRect(8, 28, 360, 428);
constexpr QRect kButtonFwRefreshRect(378, 28, 130, kButtonHeight);
constexpr QRect kButtonFwCopyToCardRect(378, 70, 130, kButtonHeight);
constexpr QRect kButtonFwCopyFromCardRect(378, 112, 130, kButtonHeight);
constexpr QRect kLabelDataOnCardRect(518, 8, 360, 18);
constexpr QRect kListBoxFirmwareOnCardRect(518, 28, 360, 428);

// Utilities tab.
constexpr QRect kGroupBoxFileTestingRect(4, 4, 878, 92);
constexpr QRect kLabelFileNameRect(10, 24, 400, 18);
// Centred on the same line as the two buttons beside it: 46 + 26 / 2 and 45 + 28 / 2 both give 59.
constexpr QRect kEditFileNameRect(10, 46, 640, 26);
constexpr QRect kButtonFileNameRect(658, 45, 100, kButtonHeight);
constexpr QRect kButtonFileTestingRect(766, 45, 100, kButtonHeight);

QPushButton* MakeButton(QWidget* parent, const char* name, const QRect& rect) {
    auto* button = NameControl(new QPushButton(parent), name, Caption::kShown);
    button->setGeometry(rect);
    return button;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QRect& rect) {
    auto* label = NameControl(new QLabel(parent), name, Caption::kShown);
    // Texts from language files are never markup.
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(rect);
    return label;
}

QGroupBox* MakeGroupBox(QWidget* parent, const char* name, const QRect& rect) {
    auto* box = NameControl(new QGroupBox(parent), name, Caption::kShown);
    box->setGeometry(rect);
    return box;
}

// The page is created without a parent; addTab hands it to the tab widget, which owns it from then
// on. Tabs are appended, so the order of the calls is the order on screen. The control's name
// serves as the title until the window's texts are applied.
QWidget* MakePage(QTabWidget* pages, const char* name) {
    auto* page = NameControl(new QWidget(), name);
    pages->addTab(page, QString::fromLatin1(name));
    return page;
}

QListWidget* MakeListBox(QWidget* parent, const char* name, const QRect& rect) {
    auto* list = NameControl(new QListWidget(parent), name);
    list->setGeometry(rect);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

}  // namespace

void TSDIAppForm::CreateStatusBar() {
    StatusBar = NameControl(new QStatusBar(this), "StatusBar");
    // The window has a fixed size, so there is nothing for a grip to resize.
    StatusBar->setSizeGripEnabled(false);
    StatusLabel = NameControl(new QLabel(StatusBar), "StatusText", Caption::kShown);
    StatusLabel->setTextFormat(Qt::PlainText);
    // The stretch of 1 gives the label all width left over. As a normal widget of the bar it is
    // covered while a temporary message shows.
    StatusBar->addWidget(StatusLabel, 1);
    LabelCopiesKept = NameControl(new QLabel(StatusBar), "LabelCopiesKept", Caption::kShown);
    LabelCopiesKept->setTextFormat(Qt::PlainText);
    // At most 892 / 2 = 446 pixels, so that a long text leaves room for the status.
    LabelCopiesKept->setMaximumWidth(kMainClientWidth / 2);
    // Hidden explicitly before it joins the bar, which would otherwise show it on adding.
    LabelCopiesKept->hide();
    // A permanent widget sits at the right end and, unlike StatusLabel, is not covered by
    // temporary messages.
    StatusBar->addPermanentWidget(LabelCopiesKept);
    setStatusBar(StatusBar);
}

void TSDIAppForm::CreateConversionPage() {
    TabSheet1 = MakePage(PageControl1, "TabSheet1");

    ListViewRecord = NameControl(new QTreeWidget(TabSheet1), "ListViewRecord");
    ListViewRecord->setGeometry(kListViewRecordRect);
    SetupRecordListView(ListViewRecord);
    // Set after SetupRecordListView, so these two values hold whatever that call chose. Selecting
    // a row is separate from ticking it: conversion and deletion take the ticked rows.
    ListViewRecord->setSelectionMode(QAbstractItemView::SingleSelection);
    ListViewRecord->setSelectionBehavior(QAbstractItemView::SelectRows);

    ProgressBar = NameControl(new QProgressBar(TabSheet1), "ProgressBar");
    ProgressBar->setGeometry(kProgressBarRect);
    ProgressBar->setTextVisible(false);
    // No layout manages the page, so the hidden bar leaves its strip empty and the other controls
    // stay put.
    ProgressBar->hide();

    auto jobButton = [this](const char* name, int top) {
        return MakeButton(TabSheet1, name,
                          QRect(kJobButtonLeft, top, kJobButtonWidth, kButtonHeight));
    };
    ButtonScan = jobButton("ButtonScan", kScanTop);
    ButtonConvert = jobButton("ButtonConvert", kConvertTop);
    ButtonDeleting = jobButton("ButtonDeleting", kDeletingTop);
    ButtonSetAll = jobButton("ButtonSetAll", kSetAllTop);
    ButtonClearAll = jobButton("ButtonClearAll", kClearAllTop);
    ButtonFiltering = jobButton("ButtonFiltering", kFilteringTop);

    SpeedButtonInfo = NameControl(new QToolButton(TabSheet1), "SpeedButtonInfo");
    SpeedButtonInfo->setGeometry(QRect(kInfoButtonPos, QSize(kInfoButtonSize, kInfoButtonSize)));
    SpeedButtonInfo->setAutoRaise(true);
    // A click on the icon leaves the keyboard focus where it was, and Tab skips it.
    SpeedButtonInfo->setFocusPolicy(Qt::NoFocus);
    SpeedButtonInfo->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    SpeedButtonInfo->setIconSize(QSize(kInfoButtonSize - 2, kInfoButtonSize - 2));
}

void TSDIAppForm::CreateSettingsPage() {
    TabSheet2 = MakePage(PageControl1, "TabSheet2");

    GroupBoxProgramSettings =
        MakeGroupBox(TabSheet2, "GroupBoxProgramSettings", kGroupBoxProgramSettingsRect);
    ButtonSetup = MakeButton(GroupBoxProgramSettings, "ButtonSetup", kButtonSetupRect);

    GroupBoxPrepare = MakeGroupBox(TabSheet2, "GroupBoxPrepare", kGroupBoxPrepareRect);
    // The column indexes kPrepareButtonLefts directly, so only 0 to 2 are valid.
    auto prepareButton = [this](const char* name, int column) {
        return MakeButton(GroupBoxPrepare, name,
                          QRect(kPrepareButtonLefts[column], kPrepareButtonTop, kPrepareButtonWidth,
                                kButtonHeight));
    };
    ButtonFormat = prepareButton("ButtonFormat", 0);
    ButtonPrepare = prepareButton("ButtonPrepare", 1);
    ButtonClean = prepareButton("ButtonClean", 2);

    GroupBoxRecorderSetup =
        MakeGroupBox(TabSheet2, "GroupBoxRecorderSetup", kGroupBoxRecorderSetupRect);
    PageControlRecorderSetup =
        NameControl(new QTabWidget(GroupBoxRecorderSetup), "PageControlRecorderSetup");
    PageControlRecorderSetup->setGeometry(kPageControlRecorderSetupRect);
    // Titles that still exceed the 437 pixel width can be scrolled to with arrows.
    PageControlRecorderSetup->setUsesScrollButtons(true);
    // Seven Russian page titles fit the group's width only in a smaller face.
    QFont tabFont = PageControlRecorderSetup->tabBar()->font();
    tabFont.setPixelSize(kRecorderTabFontPixels);
    // Applied to the tab bar alone, so the controls on the pages keep the window's font.
    PageControlRecorderSetup->tabBar()->setFont(tabFont);
    // Pages are added in table order to an empty tab widget, so tab index, array index and the Tag
    // property agree for each page.
    for (int tag = 0; tag < kRecorderPageCount; ++tag) {
        RecorderPages[tag] = MakePage(PageControlRecorderSetup, kRecorderPages[tag].name);
        RecorderPages[tag]->setProperty("Tag", tag);
    }
    // These are second names for the same widgets. The kPage constants must follow the order of
    // kRecorderPages, or a name would point at another page.
    TabSheetRecord = RecorderPages[kPageRecord];
    TabSheetAutostart = RecorderPages[kPageAutostart];
    TabSheetVideo = RecorderPages[kPageVideo];
    TabSheetAudio = RecorderPages[kPageAudio];
    TabSheetTime = RecorderPages[kPageTime];
    TabSheetAdapter = RecorderPages[kPageAdapter];
    TabSheetMisc = RecorderPages[kPageMisc];

    PanelCfg = NameControl(new QFrame(GroupBoxRecorderSetup), "PanelCfg");
    PanelCfg->setGeometry(kPanelCfgRect);
    PanelCfg->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PanelCfg->setLineWidth(kPanelBevel);
    ImageCfg =
        NameControl(new PreviewImage(kRoiPictureWidth, kRoiPictureHeight, PanelCfg), "ImageCfg");
    // Shifted by the bevel to lie within the frame, matching the margin added in kPanelCfgRect.
    ImageCfg->move(kPanelBevel, kPanelBevel);

    ButtonResetSettings =
        MakeButton(GroupBoxRecorderSetup, "ButtonResetSettings", kButtonResetSettingsRect);
    ButtonCfgRead = MakeButton(GroupBoxRecorderSetup, "ButtonCfgRead", kButtonCfgReadRect);
    ButtonCfgSave = MakeButton(GroupBoxRecorderSetup, "ButtonCfgSave", kButtonCfgSaveRect);
}

void TSDIAppForm::CreateFirmwarePage() {
    TabSheet5 = MakePage(PageControl1, "TabSheet5");
    LabelDataOnDisk = MakeLabel(TabSheet5, "LabelDataOnDisk", kLabelDataOnDiskRect);
    ListBoxFirmwareOnDisk =
        MakeListBox(TabSheet5, "ListBoxFirmwareOnDisk", kListBoxFirmwareOnDiskRect);
    LabelDataOnCard = MakeLabel(TabSheet5, "LabelDataOnCard", kLabelDataOnCardRect);
    ListBoxFirmwareOnCard =
        MakeListBox(TabSheet5, "ListBoxFirmwareOnCard", kListBoxFirmwareOnCardRect);
    // Keyboard focus passes over the card's list; the disk's list keeps its default policy.
    ListBoxFirmwareOnCard->setFocusPolicy(Qt::NoFocus);
    // Both pairings need their label and list already built, so they follow the creation of all
    // four.
    NameByLabel(LabelDataOnDisk, ListBoxFirmwareOnDisk);
    NameByLabel(LabelDataOnCard, ListBoxFirmwareOnCard);
    ButtonFwRefresh = MakeButton(TabSheet5, "ButtonFwRefresh", kButtonFwRefreshRect);
    ButtonFwCopyToCard = MakeButton(TabSheet5, "ButtonFwCopyToCard", kButtonFwCopyToCardRect);
    ButtonFwCopyFromCard = MakeButton(TabSheet5, "ButtonFwCopyFromCard", kButtonFwCopyFromCardRect);
}

void TSDIAppForm::CreateUtilitiesPage() {
    TabSheet6 = MakePage(PageControl1, "TabSheet6");
    GroupBoxFileTesting = MakeGroupBox(TabSheet6, "GroupBoxFileTesting", kGroupBoxFileTestingRect);
    LabelFileName = MakeLabel(GroupBoxFileTesting, "LabelFileName", kLabelFileNameRect);
    EditFileName = NameControl(new QLineEdit(GroupBoxFileTesting), "EditFileName");
    EditFileName->setGeometry(kEditFileNameRect);
    // Comes after the edit field exists, as the call takes both pointers.
    NameByLabel(LabelFileName, EditFileName);
    ButtonFileName = MakeButton(GroupBoxFileTesting, "ButtonFileName", kButtonFileNameRect);
    ButtonFileTesting =
        MakeButton(GroupBoxFileTesting, "ButtonFileTesting", kButtonFileTestingRect);
}

}  // namespace zopt
