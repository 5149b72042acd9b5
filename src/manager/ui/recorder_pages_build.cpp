// The controls of the seven recorder settings pages. Captions and hints are set by the fills;
// here each control gets its name, its input form and its handler.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "manager/ui/recorder_pages.h"
#include "manager/ui/settings_binding.h"
#include "manager/ui/wheel_needs_focus.h"
#include "recorder_config/cfg_names.h"
#include "texts/languages.h"
#include "texts/text_names.h"

namespace zopt {
namespace {

// Sizes are in device-independent pixels and shared by the seven pages, so a change here moves the
// layout of all of them at once.
constexpr int kPageMargin = 4;
constexpr int kSpacing = 3;
constexpr int kNumEditWidth = 40;
constexpr int kTimeEditWidth = 64;
constexpr int kVerticalBarHeight = 96;
// Both sides of the square pictures beside the video track bars. PictureIcon derives its shapes
// from this value, so the drawings scale with it, apart from the fixed margin of 2.
constexpr int kPictureIconSize = 16;
// Three weekdays a row leave room for the longest Russian names.
constexpr int kWeekdayColumns = 3;

// The index is the weekday, Monday first, and matches the index in CheckBoxWeekday.
// CreateRecordPage walks both arrays with one counter, so the order here decides which box stands
// for which day.
const char* const kWeekdayNames[kWeekdays] = {"CheckBoxMo", "CheckBoxTu", "CheckBoxWe",
                                              "CheckBoxTh", "CheckBoxFr", "CheckBoxSa",
                                              "CheckBoxSu"};
// This array and the two below are read with the same input number as CheckBoxUseInput,
// CheckBoxHighLevel and LabelInput. If kAdapterInputCount grew past 8, the entries without a text
// would become null pointers without a compile error, so the lists have to grow with the constant.
const char* const kUseInputNames[kAdapterInputCount] = {
    "CheckBoxUseInput0", "CheckBoxUseInput1", "CheckBoxUseInput2", "CheckBoxUseInput3",
    "CheckBoxUseInput4", "CheckBoxUseInput5", "CheckBoxUseInput6", "CheckBoxUseInput7"};
const char* const kHighLevelNames[kAdapterInputCount] = {
    "CheckBoxHighLevel0", "CheckBoxHighLevel1", "CheckBoxHighLevel2", "CheckBoxHighLevel3",
    "CheckBoxHighLevel4", "CheckBoxHighLevel5", "CheckBoxHighLevel6", "CheckBoxHighLevel7"};
const char* const kInputLabelNames[kAdapterInputCount] = {
    "LabelInput0", "LabelInput1", "LabelInput2", "LabelInput3",
    "LabelInput4", "LabelInput5", "LabelInput6", "LabelInput7"};

// Installs the grid on |owner|, which then owns it, so the caller only adds to the result. The
// owner must not have a layout yet, since Qt refuses a second one. Nested grids are created
// without an owner instead and get their parent from addLayout.
QGridLayout* Grid(QWidget* owner) {
    auto* grid = new QGridLayout(owner);
    grid->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    grid->setSpacing(kSpacing);
    return grid;
}

// The small pictures beside the video track bars: what each bar changes, drawn by code.
enum class PictureKind { kBright, kContrast, kHue, kSaturation };
// Draws on a transparent square whose shapes keep a margin of 2 on each side: with a size of 16
// the disc is 12 wide and runs from 2 to 14. The margin leaves room for the outline and the
// antialiased edge.
QPixmap PictureIcon(PictureKind kind) {
    QPixmap pixmap(kPictureIconSize, kPictureIconSize);
    // A new pixmap has undefined content, so it has to be filled before the painter draws the
    // parts that leave the background visible.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(2, 2, kPictureIconSize - 4, kPictureIconSize - 4);
    switch (kind) {
        case PictureKind::kBright:
            p.setBrush(QColor(255, 220, 0));
            p.setPen(QColor(160, 120, 0));
            p.drawEllipse(disc);
            break;
        case PictureKind::kContrast:
            p.setPen(Qt::black);
            p.setBrush(Qt::white);
            p.drawEllipse(disc);
            p.setBrush(Qt::black);
            // Qt counts pie angles in sixteenths of a degree, anticlockwise from three o'clock.
            // The start of 90 * 16 is twelve o'clock and the span of 180 * 16 runs down the left
            // side, so the left half turns black over the white disc.
            p.drawPie(disc, 90 * 16, 180 * 16);
            break;
        case PictureKind::kHue: {
            const QColor colors[] = {Qt::red,  Qt::yellow, Qt::green,
                                     Qt::cyan, Qt::blue,   Qt::magenta};
            // Six sectors of 60 degrees close the circle. Sector k starts at k * 60 degrees:
            // green, with k = 2, covers 120 to 180 degrees. The pen is off because an outline
            // would draw dark spokes between the colours.
            for (int k = 0; k < 6; ++k) {
                p.setPen(Qt::NoPen);
                p.setBrush(colors[k]);
                p.drawPie(disc, k * 60 * 16, 60 * 16);
            }
            break;
        }
        case PictureKind::kSaturation: {
            // The gradient spans the whole pixmap while the rectangle covers only 2 to 14 of 16,
            // so the visible colours run from one eighth to seven eighths of the way between gray
            // and red.
            QLinearGradient g(0, 0, kPictureIconSize, 0);
            g.setColorAt(0, Qt::gray);
            g.setColorAt(1, Qt::red);
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawRect(disc);
            break;
        }
    }
    return pixmap;
}

}  // namespace

// |pageControl| must not be null, while |imageCfg| may be, and then there is no region editing by
// mouse. The pointers in |shared| are copied, so the struct itself may go after the call, but the
// variables it points to must outlive this object. Without it f_ points into own_, and the other
// methods need not know which case holds. The two helper objects are made in the initialiser list
// because the New... methods called by CreatePages already use them.
RecorderSetupPages::RecorderSetupPages(QTabWidget* pageControl, QWidget* imageCfg, QObject* parent,
                                       const Fields* shared)
    : QObject(parent),
      pageControl_(pageControl),
      imageCfg_(imageCfg),
      commitOnLeave_(new CommitOnLeave(this)),
      wheelNeedsFocus_(new WheelNeedsFocus(this)),
      f_(shared != nullptr ? *shared
                           : Fields{&own_.cardReady, &own_.videoSource, &own_.timerIndex,
                                    &own_.roiIndex, &own_.rectIndex, &own_.windowParams,
                                    &own_.dragging, &own_.dragX, &own_.dragY}) {
    // One signal serves the numeric, time, date and text edits and the track bars: CommitOnLeave
    // reports the control that was left, and EditLeft takes it from there.
    connect(commitOnLeave_, &CommitOnLeave::Left, this, &RecorderSetupPages::EditLeft);
    // This has to stay in the constructor's body. The control pointers are declared with null
    // initialisers after f_, and those run before the body, so pointers set any earlier would be
    // cleared again.
    CreatePages();
    if (imageCfg_ != nullptr) {
        // Mouse events of the picture arrive through eventFilter of this object, so the picture
        // can be a plain widget without a class of its own.
        imageCfg_->installEventFilter(this);
        // Without tracking Qt sends move events only while a button is held, which is all that
        // dragging a rectangle needs.
        imageCfg_->setMouseTracking(false);
    }
}

// Nothing is deleted by hand. The two helpers are children of this object, and the controls belong
// to the widget tree of their pages, so the public pointers do not own what they point to.
RecorderSetupPages::~RecorderSetupPages() = default;

// The tag is the page's position in kRecorderPages and in the page control. Tag 6 is the
// miscellaneous page and is reached through the default branch, as is a number outside 0 to 6, so
// the result is not null for any tag.
QWidget* RecorderSetupPages::CreatePage(int tag) {
    switch (tag) {
        case 0:
            return CreateRecordPage();
        case 1:
            return CreateAutostartPage();
        case 2:
            return CreateVideoPage();
        case 3:
            return CreateAudioPage();
        case 4:
            return CreateTimePage();
        case 5:
            return CreateAdapterPage();
        default:
            return CreateMiscPage();
    }
}

// Builds the content of each page in tag order and puts it in one of two places. When the page
// control already has exactly kRecorderPageCount pages, each content is laid into the page at the
// same index, which keeps its own name, tag and title. Otherwise the content itself becomes a new
// tab and is given these three from kRecorderPages.
void RecorderSetupPages::CreatePages() {
    const bool pagesGiven = pageControl_->count() == kRecorderPageCount;
    for (int tag = 0; tag < kRecorderPageCount; ++tag) {
        QWidget* content = CreatePage(tag);
        if (pagesGiven) {
            // The given page must come without a layout. The margins are cleared because the
            // content's own grid already brings kPageMargin; otherwise the two would add up.
            auto* fill = new QVBoxLayout(pageControl_->widget(tag));
            fill->setContentsMargins(0, 0, 0, 0);
            fill->addWidget(content);
            continue;
        }
        NameControl(content, kRecorderPages[tag].name, Caption::kShown);
        SetTag(content, tag);
        pageControl_->addTab(content, QString::fromStdString(LangText(kRecorderPages[tag].title)));
    }
}

QLabel* RecorderSetupPages::NewLabel(const char* name) {
    auto* label = new QLabel;
    NameControl(label, name, Caption::kShown);
    return label;
}

// The box leaves here without entries, so its width has to follow its contents later. The signal
// is activated, which Qt sends for a choice by the user but not for setCurrentIndex, so selecting
// an entry from code does not run the change handler. |videoSource| picks the separate handler of
// the source box; both handlers have the same signature, which lets one connect serve them.
QComboBox* RecorderSetupPages::NewCombo(const char* name, bool videoSource) {
    auto* box = new QComboBox;
    NameControl(box, name);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    wheelNeedsFocus_->Guard(box);
    connect(box, &QComboBox::activated, this,
            videoSource ? &RecorderSetupPages::ComboBoxVideoSourceChange
                        : &RecorderSetupPages::ComboBoxChange);
    return box;
}

// No change signal is connected, so a half-typed number does not reach a handler. The value is
// dealt with when CommitOnLeave reports the edit as left. The time and date edits below work the
// same way and differ in their input form and width.
QLineEdit* RecorderSetupPages::NewNumEdit(const char* name) {
    auto* edit = new QLineEdit;
    NameControl(edit, name);
    PrepareNumEdit(edit);
    edit->setFixedWidth(kNumEditWidth);
    commitOnLeave_->Watch(edit, true);
    return edit;
}

QLineEdit* RecorderSetupPages::NewTimeEdit(const char* name) {
    auto* edit = new QLineEdit;
    NameControl(edit, name);
    PrepareTimeEdit(edit);
    edit->setFixedWidth(kTimeEditWidth);
    commitOnLeave_->Watch(edit, true);
    return edit;
}

QLineEdit* RecorderSetupPages::NewDateEdit(const char* name) {
    auto* edit = new QLineEdit;
    NameControl(edit, name);
    PrepareDateEdit(edit);
    edit->setFixedWidth(kTimeEditWidth);
    commitOnLeave_->Watch(edit, true);
    return edit;
}

// Besides being watched for leaving, this edit reports each change of its text. Qt sends
// textChanged for setText as well as for typing, so text set from code also reaches
// EditStrDataOnChange. No width is fixed here, which lets the edit take the stretch of its column.
QLineEdit* RecorderSetupPages::NewTextEdit(const char* name) {
    auto* edit = new QLineEdit;
    NameControl(edit, name);
    PrepareTextEdit(edit);
    commitOnLeave_->Watch(edit, true);
    connect(edit, &QLineEdit::textChanged, this, &RecorderSetupPages::EditStrDataOnChange);
    return edit;
}

// No value signal is connected to a handler here, so dragging does not store each step on the way.
// The position is stored when the bar is left, or earlier by StoreMovedTrackBars.
QSlider* RecorderSetupPages::NewTrackBar(const char* name, bool vertical) {
    auto* bar = new QSlider(Qt::Horizontal);
    NameControl(bar, name);
    if (vertical) {
        PrepareVerticalTrackBar(bar);
        bar->setFixedHeight(kVerticalBarHeight);
    }
    wheelNeedsFocus_->Guard(bar);
    NoteMoves(bar);
    commitOnLeave_->Watch(bar, false);
    return bar;
}

// The signal is clicked and not toggled: Qt does not send clicked for setChecked, so setting a box
// from code leaves CheckBoxChange alone. A box that needs a handler of its own has to be
// disconnected from this one first, as CheckBoxVASOn and CheckBoxAudioAGC are.
QCheckBox* RecorderSetupPages::NewCheckBox(const char* name) {
    auto* box = new QCheckBox;
    NameControl(box, name, Caption::kShown);
    connect(box, &QCheckBox::clicked, this, &RecorderSetupPages::CheckBoxChange);
    return box;
}

QGroupBox* RecorderSetupPages::NewGroupBox(const char* name) {
    auto* group = new QGroupBox;
    NameControl(group, name, Caption::kShown);
    return group;
}

// |firstNumber| affects only the captions, while the index stays zero-based. The timers start at
// 0, so caption and index agree; the regions and rectangles start at 1, so the tab captioned 3 has
// index 2.
QTabBar* RecorderSetupPages::NewTabBar(const char* name, int tabs, int firstNumber) {
    auto* bar = new QTabBar;
    NameControl(bar, name);
    bar->setExpanding(false);
    bar->setDrawBase(true);
    // Without scroll buttons the tabs are not hidden behind arrows.
    bar->setUsesScrollButtons(false);
    for (int k = 0; k < tabs; ++k) bar->addTab(QString::number(firstNumber + k));
    return bar;
}

// The new controls have no parent at first. Adding them to a layout that is installed on a widget
// hands them to that widget, so a control created here but left out of the grids would be neither
// shown in the page nor deleted with it.
QWidget* RecorderSetupPages::CreateRecordPage() {
    auto* page = new QWidget;
    auto* grid = Grid(page);
    LabelRecordMode = NewLabel("LabelRecordMode");
    ComboBoxRecordMode = NewCombo("ComboBoxRecordMode");
    LabelRecordType = NewLabel("LabelRecordType");
    ComboBoxRecordType = NewCombo("ComboBoxRecordType");
    LabelPrehistory = NewLabel("LabelPrehistory");
    ComboBoxPrehistory = NewCombo("ComboBoxPrehistory");
    NameByLabel(LabelRecordMode, ComboBoxRecordMode);
    NameByLabel(LabelRecordType, ComboBoxRecordType);
    NameByLabel(LabelPrehistory, ComboBoxPrehistory);
    grid->addWidget(LabelRecordMode, 0, 0);
    grid->addWidget(ComboBoxRecordMode, 0, 1, Qt::AlignLeft);
    grid->addWidget(LabelRecordType, 1, 0);
    grid->addWidget(ComboBoxRecordType, 1, 1, Qt::AlignLeft);
    grid->addWidget(LabelPrehistory, 2, 0);
    grid->addWidget(ComboBoxPrehistory, 2, 1, Qt::AlignLeft);

    GroupBoxTimers = NewGroupBox("GroupBoxTimers");
    auto* timers = Grid(GroupBoxTimers);
    TabControlTimers = NewTabBar("TabControlTimers", kTimerCount, 0);
    // Connected only now that the tabs exist. Qt makes the first tab of an empty bar the current
    // one and sends currentChanged for it, which would run the handler while the later controls of
    // this page are still null. The two bars of the autostart page keep the same order.
    connect(TabControlTimers, &QTabBar::currentChanged, this, &RecorderSetupPages::TabTimerChange);
    timers->addWidget(TabControlTimers, 0, 0, 1, 4);
    CheckBoxTimerEnable = NewCheckBox("CheckBoxTimerEnable");
    timers->addWidget(CheckBoxTimerEnable, 1, 0, 1, 4);
    auto* days = new QGridLayout;
    days->setSpacing(kSpacing);
    for (int d = 0; d < kWeekdays; ++d) {
        CheckBoxWeekday[d] = NewCheckBox(kWeekdayNames[d]);
        // Fills row by row: with three columns, Thursday (d = 3) starts the second row and Sunday
        // (d = 6) stands alone in the third.
        days->addWidget(CheckBoxWeekday[d], d / kWeekdayColumns, d % kWeekdayColumns);
    }
    timers->addLayout(days, 2, 0, 1, 4);
    LabelTimerTime = NewLabel("LabelTimerTime");
    MaskEditTimerTime = NewTimeEdit("MaskEditTimerTime");
    LabelTimerLength = NewLabel("LabelTimerLength");
    MaskEditTimerLength = NewTimeEdit("MaskEditTimerLength");
    LabelTimerDate = NewLabel("LabelTimerDate");
    MaskEditTimerDate = NewDateEdit("MaskEditTimerDate");
    LabelTimerMode = NewLabel("LabelTimerMode");
    ComboBoxTimerMode = NewCombo("ComboBoxTimerMode");
    NameByLabel(LabelTimerMode, ComboBoxTimerMode);
    timers->addWidget(LabelTimerTime, 3, 0);
    timers->addWidget(MaskEditTimerTime, 3, 1);
    timers->addWidget(LabelTimerLength, 3, 2);
    timers->addWidget(MaskEditTimerLength, 3, 3);
    timers->addWidget(LabelTimerDate, 4, 0);
    timers->addWidget(MaskEditTimerDate, 4, 1);
    timers->addWidget(LabelTimerMode, 5, 0);
    timers->addWidget(ComboBoxTimerMode, 5, 1, 1, 3, Qt::AlignLeft);
    timers->setColumnStretch(3, 1);
    grid->addWidget(GroupBoxTimers, 3, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    // Row 4 holds nothing and takes the spare height, which keeps the controls together at the
    // top. The other pages end with such an empty row too.
    grid->setRowStretch(4, 1);
    return page;
}

QWidget* RecorderSetupPages::CreateAutostartPage() {
    auto* page = new QWidget;
    auto* grid = Grid(page);

    GroupBoxMD = NewGroupBox("GroupBoxMD");
    auto* md = Grid(GroupBoxMD);
    CheckBoxMDOn = NewCheckBox("CheckBoxMDOn");
    LabelMDHold = NewLabel("LabelMDHold");
    ComboBoxMDHold = NewCombo("ComboBoxMDHold");
    NameByLabel(LabelMDHold, ComboBoxMDHold);
    md->addWidget(CheckBoxMDOn, 0, 0);
    md->addWidget(LabelMDHold, 0, 1, Qt::AlignRight);
    md->addWidget(ComboBoxMDHold, 0, 2, 1, 3, Qt::AlignLeft);
    TabControlROI = NewTabBar("TabControlROI", kMdAreaCount, 1);
    connect(TabControlROI, &QTabBar::currentChanged, this,
            &RecorderSetupPages::TabControlROIChange);
    md->addWidget(TabControlROI, 1, 0, 1, 5);
    CheckBoxMDROIOn = NewCheckBox("CheckBoxMDROIOn");
    LabelMDSens = NewLabel("LabelMDSens");
    TrackBarMDROI1 = NewTrackBar("TrackBarMDROI1", false);
    TrackBarMDROI2 = NewTrackBar("TrackBarMDROI2", false);
    md->addWidget(CheckBoxMDROIOn, 2, 0);
    md->addWidget(LabelMDSens, 2, 1, Qt::AlignRight);
    md->addWidget(TrackBarMDROI1, 2, 2, 1, 3);
    md->addWidget(TrackBarMDROI2, 3, 2, 1, 3);
    TabControlROIRect = NewTabBar("TabControlROIRect", kMdRectCount, 1);
    connect(TabControlROIRect, &QTabBar::currentChanged, this,
            &RecorderSetupPages::TabControlROIRectChange);
    md->addWidget(TabControlROIRect, 4, 0, 1, 5);
    CheckBoxMDROIRectOn = NewCheckBox("CheckBoxMDROIRectOn");
    LabelMDX = NewLabel("LabelMDX");
    LabelMDY = NewLabel("LabelMDY");
    EditMDROIX = NewNumEdit("EditMDROIX");
    EditMDROIY = NewNumEdit("EditMDROIY");
    EditMDROIW = NewNumEdit("EditMDROIW");
    EditMDROIH = NewNumEdit("EditMDROIH");
    // Spans rows 5 and 6, so the box stands beside both lines of the rectangle. The position is in
    // column 2 and the size in column 3, with X and W above Y and H.
    md->addWidget(CheckBoxMDROIRectOn, 5, 0, 2, 1);
    md->addWidget(LabelMDX, 5, 1, Qt::AlignRight);
    md->addWidget(EditMDROIX, 5, 2);
    md->addWidget(EditMDROIW, 5, 3);
    md->addWidget(LabelMDY, 6, 1, Qt::AlignRight);
    md->addWidget(EditMDROIY, 6, 2);
    md->addWidget(EditMDROIH, 6, 3);
    md->setColumnStretch(4, 1);
    grid->addWidget(GroupBoxMD, 0, 0);

    GroupBoxVAS = NewGroupBox("GroupBoxVAS");
    auto* vas = Grid(GroupBoxVAS);
    CheckBoxVASOn = NewCheckBox("CheckBoxVASOn");
    // NewCheckBox has already connected the general handler. If it stayed, one click would run
    // both handlers.
    disconnect(CheckBoxVASOn, &QCheckBox::clicked, this, &RecorderSetupPages::CheckBoxChange);
    connect(CheckBoxVASOn, &QCheckBox::clicked, this, &RecorderSetupPages::CheckBoxVASOnChange);
    LabelVASSens = NewLabel("LabelVASSens");
    TrackBarVASSens = NewTrackBar("TrackBarVASSens", false);
    LabelVASHold = NewLabel("LabelVASHold");
    ComboBoxVASHold = NewCombo("ComboBoxVASHold");
    NameByLabel(LabelVASHold, ComboBoxVASHold);
    vas->addWidget(CheckBoxVASOn, 0, 0);
    vas->addWidget(LabelVASSens, 0, 1, Qt::AlignRight);
    vas->addWidget(TrackBarVASSens, 0, 2);
    vas->addWidget(LabelVASHold, 1, 1, Qt::AlignRight);
    vas->addWidget(ComboBoxVASHold, 1, 2, Qt::AlignLeft);
    vas->setColumnStretch(2, 1);
    grid->addWidget(GroupBoxVAS, 1, 0);
    grid->setRowStretch(2, 1);
    return page;
}

// The outer grid has two columns. The source row, the window edits and the text lines span both;
// between them the other three combo boxes stand on the left and the track bars on the right.
QWidget* RecorderSetupPages::CreateVideoPage() {
    auto* page = new QWidget;
    auto* grid = Grid(page);
    LabelVideoSource = NewLabel("LabelVideoSource");
    ComboBoxVideoSource = NewCombo("ComboBoxVideoSource", true);
    LabelFPS = NewLabel("LabelFPS");
    ComboBoxFPS = NewCombo("ComboBoxFPS");
    LabelVideoBitrate = NewLabel("LabelVideoBitrate");
    ComboBoxVideoBitrate = NewCombo("ComboBoxVideoBitrate");
    LabelSize = NewLabel("LabelSize");
    ComboBoxSize = NewCombo("ComboBoxSize");
    NameByLabel(LabelVideoSource, ComboBoxVideoSource);
    NameByLabel(LabelFPS, ComboBoxFPS);
    NameByLabel(LabelVideoBitrate, ComboBoxVideoBitrate);
    NameByLabel(LabelSize, ComboBoxSize);
    // The source's name is the longest entry: its row runs the page's whole width, and the track
    // bars stand beside the other three.
    auto* source = new QHBoxLayout;
    source->setSpacing(kSpacing);
    source->addWidget(LabelVideoSource);
    source->addWidget(ComboBoxVideoSource);
    source->addStretch(1);
    grid->addLayout(source, 0, 0, 1, 2);
    auto* combos = new QGridLayout;
    combos->setSpacing(kSpacing);
    combos->addWidget(LabelFPS, 1, 0);
    combos->addWidget(ComboBoxFPS, 1, 1, Qt::AlignLeft);
    combos->addWidget(LabelVideoBitrate, 2, 0);
    combos->addWidget(ComboBoxVideoBitrate, 2, 1, Qt::AlignLeft);
    combos->addWidget(LabelSize, 3, 0);
    combos->addWidget(ComboBoxSize, 3, 1, Qt::AlignLeft);
    grid->addLayout(combos, 1, 0, Qt::AlignTop);

    auto* bars = new QGridLayout;
    bars->setSpacing(kSpacing);
    // Holds the addresses of the member pointers, so the loop below can create the controls and
    // still fill the named members that the rest of the class uses.
    struct Bar {
        QSlider** slider;
        QLabel** image;
        const char* sliderName;
        const char* imageName;
        PictureKind kind;
    };
    const Bar barSpecs[] = {
        {&TrackBarBright, &ImageBright, "TrackBarBright", "ImageBright", PictureKind::kBright},
        {&TrackBarContrast, &ImageContrast, "TrackBarContrast", "ImageContrast",
         PictureKind::kContrast},
        {&TrackBarHue, &ImageHue, "TrackBarHue", "ImageHue", PictureKind::kHue},
        {&TrackBarSaturation, &ImageSaturation, "TrackBarSaturation", "ImageSaturation",
         PictureKind::kSaturation},
    };
    // The order of barSpecs is the order on the screen from left to right, one column per entry,
    // with the picture above its bar.
    for (size_t k = 0; k < std::size(barSpecs); ++k) {
        *barSpecs[k].slider = NewTrackBar(barSpecs[k].sliderName, true);
        *barSpecs[k].image = NewLabel(barSpecs[k].imageName);
        (*barSpecs[k].image)->setPixmap(PictureIcon(barSpecs[k].kind));
        bars->addWidget(*barSpecs[k].image, 0, k, Qt::AlignHCenter);
        bars->addWidget(*barSpecs[k].slider, 1, k, Qt::AlignHCenter);
    }
    grid->addLayout(bars, 1, 1, Qt::AlignRight | Qt::AlignTop);

    auto* window = new QGridLayout;
    window->setSpacing(kSpacing);
    LabelX = NewLabel("LabelX");
    LabelY = NewLabel("LabelY");
    LabelWindow = NewLabel("LabelWindow");
    LabelSizeValues = NewLabel("LabelSizeValues");
    EditWindowX = NewNumEdit("EditWindowX");
    EditWindowY = NewNumEdit("EditWindowY");
    EditWindowW = NewNumEdit("EditWindowW");
    EditWindowH = NewNumEdit("EditWindowH");
    EditSizeH = NewNumEdit("EditSizeH");
    EditSizeV = NewNumEdit("EditSizeV");
    window->addWidget(LabelX, 0, 1, Qt::AlignHCenter);
    window->addWidget(LabelY, 0, 2, Qt::AlignHCenter);
    window->addWidget(LabelWindow, 1, 0);
    window->addWidget(EditWindowX, 1, 1);
    window->addWidget(EditWindowY, 1, 2);
    window->addWidget(EditWindowW, 1, 3);
    window->addWidget(EditWindowH, 1, 4);
    window->addWidget(LabelSizeValues, 2, 0);
    // Columns 3 and 4 put the two size edits right below EditWindowW and EditWindowH; columns 1
    // and 2 stay empty in this row.
    window->addWidget(EditSizeH, 2, 3);
    window->addWidget(EditSizeV, 2, 4);
    window->setColumnStretch(5, 1);
    grid->addLayout(window, 2, 0, 1, 2);

    auto* texts = new QGridLayout;
    texts->setSpacing(kSpacing);
    CheckBoxTextEn1 = NewCheckBox("CheckBoxTextEn1");
    EditText1 = NewTextEdit("EditText1");
    EditTextPos1 = NewNumEdit("EditTextPos1");
    CheckBoxTextEn2 = NewCheckBox("CheckBoxTextEn2");
    EditText2 = NewTextEdit("EditText2");
    EditTextPos2 = NewNumEdit("EditTextPos2");
    texts->addWidget(CheckBoxTextEn1, 0, 0);
    texts->addWidget(EditText1, 0, 1);
    texts->addWidget(EditTextPos1, 0, 2);
    texts->addWidget(CheckBoxTextEn2, 1, 0);
    texts->addWidget(EditText2, 1, 1);
    texts->addWidget(EditTextPos2, 1, 2);
    // Only the text column stretches, so the two text edits share the spare width while the
    // position edits keep their fixed one.
    texts->setColumnStretch(1, 1);
    grid->addLayout(texts, 3, 0, 1, 2);

    ButtonAdvanced = new QPushButton;
    NameControl(ButtonAdvanced, "ButtonAdvanced", Caption::kShown);
    connect(ButtonAdvanced, &QPushButton::clicked, this, &RecorderSetupPages::ButtonAdvancedClick);
    grid->addWidget(ButtonAdvanced, 4, 1, Qt::AlignRight);
    grid->setRowStretch(5, 1);
    return page;
}

QWidget* RecorderSetupPages::CreateAudioPage() {
    auto* page = new QWidget;
    auto* grid = Grid(page);
    LabelAudioSource = NewLabel("LabelAudioSource");
    ComboBoxAudioSource = NewCombo("ComboBoxAudioSource");
    LabelAudioMode = NewLabel("LabelAudioMode");
    ComboBoxAudioMode = NewCombo("ComboBoxAudioMode");
    LabelAudioBitrate = NewLabel("LabelAudioBitrate");
    ComboBoxAudioBitrate = NewCombo("ComboBoxAudioBitrate");
    NameByLabel(LabelAudioSource, ComboBoxAudioSource);
    NameByLabel(LabelAudioMode, ComboBoxAudioMode);
    NameByLabel(LabelAudioBitrate, ComboBoxAudioBitrate);
    LabelAudioGain = NewLabel("LabelAudioGain");
    TrackBarAudioGain = NewTrackBar("TrackBarAudioGain", false);
    CheckBoxAudioAGC = NewCheckBox("CheckBoxAudioAGC");
    // Replaces the general handler as for CheckBoxVASOn, so that a click runs
    // CheckBoxAudioAGCChange alone.
    disconnect(CheckBoxAudioAGC, &QCheckBox::clicked, this, &RecorderSetupPages::CheckBoxChange);
    connect(CheckBoxAudioAGC, &QCheckBox::clicked, this,
            &RecorderSetupPages::CheckBoxAudioAGCChange);
    grid->addWidget(LabelAudioSource, 0, 0);
    grid->addWidget(ComboBoxAudioSource, 0, 1, Qt::AlignLeft);
    grid->addWidget(LabelAudioMode, 1, 0);
    grid->addWidget(ComboBoxAudioMode, 1, 1, Qt::AlignLeft);
    grid->addWidget(LabelAudioBitrate, 2, 0);
    grid->addWidget(ComboBoxAudioBitrate, 2, 1, Qt::AlignLeft);
    grid->addWidget(LabelAudioGain, 3, 0);
    grid->addWidget(TrackBarAudioGain, 3, 1);
    grid->addWidget(CheckBoxAudioAGC, 4, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(5, 1);
    return page;
}

QWidget* RecorderSetupPages::CreateTimePage() {
    auto* page = new QWidget;
    auto* grid = Grid(page);
    GroupBoxRTC = NewGroupBox("GroupBoxRTC");
    auto* rtc = Grid(GroupBoxRTC);
    LabelRTCCorr = NewLabel("LabelRTCCorr");
    LabelRTCCorr->setWordWrap(true);
    EditRTCCorr = NewNumEdit("EditRTCCorr");
    rtc->addWidget(LabelRTCCorr, 0, 0);
    rtc->addWidget(EditRTCCorr, 0, 1, Qt::AlignRight);
    // Here the label's column takes the spare width, since its text may wrap, and the narrow edit
    // is pushed to the right edge.
    rtc->setColumnStretch(0, 1);
    grid->addWidget(GroupBoxRTC, 0, 0);

    GroupBoxGPSTime = NewGroupBox("GroupBoxGPSTime");
    auto* gps = Grid(GroupBoxGPSTime);
    CheckBoxGPSTime = NewCheckBox("CheckBoxGPSTime");
    LabelTimeZone = NewLabel("LabelTimeZone");
    ComboBoxTimeZone = NewCombo("ComboBoxTimeZone");
    NameByLabel(LabelTimeZone, ComboBoxTimeZone);
    CheckBoxDST = NewCheckBox("CheckBoxDST");
    gps->addWidget(CheckBoxGPSTime, 0, 0, 1, 2);
    gps->addWidget(LabelTimeZone, 1, 0);
    gps->addWidget(ComboBoxTimeZone, 1, 1, Qt::AlignLeft);
    gps->addWidget(CheckBoxDST, 2, 0, 1, 2);
    gps->setColumnStretch(1, 1);
    grid->addWidget(GroupBoxGPSTime, 1, 0);
    grid->setRowStretch(2, 1);
    return page;
}

// Lays the inputs out as a table: one column per input, with its caption in row 0, its use box in
// row 1 and its level box in row 2. Column 0 holds the titles of the two box rows.
QWidget* RecorderSetupPages::CreateAdapterPage() {
    auto* page = new QWidget;
    auto* grid = Grid(page);
    GroupBoxAdapterControl = NewGroupBox("GroupBoxAdapterControl");
    auto* inputs = Grid(GroupBoxAdapterControl);
    LabelUseInput = NewLabel("LabelUseInput");
    LabelHighLevel = NewLabel("LabelHighLevel");
    inputs->addWidget(LabelUseInput, 1, 0);
    inputs->addWidget(LabelHighLevel, 2, 0);
    for (int i = 0; i < kAdapterInputCount; ++i) {
        LabelInput[i] = NewLabel(kInputLabelNames[i]);
        CheckBoxUseInput[i] = NewCheckBox(kUseInputNames[i]);
        CheckBoxHighLevel[i] = NewCheckBox(kHighLevelNames[i]);
        LabelInput[i]->setWordWrap(true);
        LabelInput[i]->setAlignment(Qt::AlignHCenter);
        // Input i goes into column i + 1 because column 0 is taken, so input 0 is in column 1 and
        // input 7 in column 8. Aligning to the bottom keeps captions of different line counts
        // close to their boxes.
        inputs->addWidget(LabelInput[i], 0, i + 1, Qt::AlignHCenter | Qt::AlignBottom);
        inputs->addWidget(CheckBoxUseInput[i], 1, i + 1, Qt::AlignHCenter);
        inputs->addWidget(CheckBoxHighLevel[i], 2, i + 1, Qt::AlignHCenter);
    }
    grid->addWidget(GroupBoxAdapterControl, 0, 0);
    grid->setRowStretch(1, 1);
    return page;
}

QWidget* RecorderSetupPages::CreateMiscPage() {
    auto* page = new QWidget;
    auto* grid = Grid(page);
    struct Row {
        QLabel** label;
        QComboBox** box;
        const char* labelName;
        const char* boxName;
    };
    // Builds one group box with a label and a combo box per row. The new group is stored in the
    // member passed as |g| and also returned, so the call can stand inside addWidget. The rows
    // carry addresses of members for the same reason as the track bar table of the video page. A
    // further setting needs its two members and one more Row.
    auto group = [&](QGroupBox*& g, const char* name, std::initializer_list<Row> rows) {
        g = NewGroupBox(name);
        auto* inner = Grid(g);
        int r = 0;
        for (const Row& row : rows) {
            *row.label = NewLabel(row.labelName);
            *row.box = NewCombo(row.boxName);
            NameByLabel(*row.label, *row.box);
            inner->addWidget(*row.label, r, 0);
            inner->addWidget(*row.box, r, 1, Qt::AlignLeft);
            ++r;
        }
        inner->setColumnStretch(1, 1);
        return g;
    };
    grid->addWidget(group(GroupBoxPowerSave, "GroupBoxPowerSave",
                          {{&LabelReady, &ComboBoxReady, "LabelReady", "ComboBoxReady"},
                           {&LabelSleep, &ComboBoxSleep, "LabelSleep", "ComboBoxSleep"}}),
                    0, 0);
    grid->addWidget(group(GroupBoxCPWR, "GroupBoxCPWR",
                          {{&LabelCPWRMode, &ComboBoxCPWRMode, "LabelCPWRMode", "ComboBoxCPWRMode"},
                           {&LabelCPWRVoltage, &ComboBoxCPWRVoltage, "LabelCPWRVoltage",
                            "ComboBoxCPWRVoltage"}}),
                    1, 0);
    grid->addWidget(
        group(GroupBoxGPSPower, "GroupBoxGPSPower",
              {{&LabelGPSPower, &ComboBoxGPSPower, "LabelGPSPower", "ComboBoxGPSPower"}}),
        2, 0);
    grid->addWidget(group(GroupBoxKeyboard, "GroupBoxKeyboard",
                          {{&LabelKeylock, &ComboBoxKeylock, "LabelKeylock", "ComboBoxKeylock"}}),
                    3, 0);
    grid->setRowStretch(4, 1);
    return page;
}

}  // namespace zopt
