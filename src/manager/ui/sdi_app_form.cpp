#include "manager/ui/sdi_app_form.h"

#include <QFont>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStringList>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "manager/ui/control_names.h"
#include "manager/ui/enter_presses_button.h"
#include "manager/ui/layout_visibility.h"
#include "manager/ui/local_text.h"
#include "manager/ui/modal_scope.h"
#include "manager/ui/preview_image.h"
#include "manager/ui/tab_bar_access.h"
#include "recorder_config/preview_pictures.h"
#include "recorder_config/region_preview.h"
#include "texts/languages.h"

namespace zopt {
namespace {

constexpr int kFontPixels = 12;
constexpr int kCheckDriveIntervalMs = 500;

}  // namespace

TSDIAppForm::TSDIAppForm(QWidget* parent) : QMainWindow(parent) {
    // Before any of its tab bars is read out: a page the layout hides stays hidden to a reader.
    InstallTabBarAccess();
    setObjectName(QStringLiteral("SDIAppForm"));
    setWindowTitle(QString::fromLatin1(kMainCaption));
    setWindowIcon(style()->standardIcon(QStyle::SP_DriveHDIcon));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setContextMenuPolicy(Qt::NoContextMenu);
    // The companion configuration program's face; narrow enough for the Russian texts.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(kFontPixels);
    setFont(font);

    PageControl1 = NameControl(new QTabWidget(this), "PageControl1");
    setCentralWidget(PageControl1);
    CreateConversionPage();
    CreateSettingsPage();
    CreateFirmwarePage();
    CreateUtilitiesPage();
    CreateStatusBar();
    CreateComponents();
    copies_ = std::make_unique<CopiesDialogue>(static_cast<CopiesDialogueWindow&>(*this));
    CreateRecorderPages();
    LetEnterPressButtons(this);
    setFixedSize(kMainClientWidth, kMainClientHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }

    FSavedCaption.clear();
    LangScan();
    ApplyLayoutFlags();
    UpdateControls();
    FDragging = false;
    RoiViewInit(ImageCfg, ImageList1);
    ConnectHandlers();
    UpdateView();
}

TSDIAppForm::~TSDIAppForm() = default;

void TSDIAppForm::CreateComponents() {
    TimerCommon = new QTimer(this);
    TimerCommon->setObjectName(QStringLiteral("TimerCommon"));
    TimerCheckDrive = new QTimer(this);
    TimerCheckDrive->setObjectName(QStringLiteral("TimerCheckDrive"));
    TimerCheckDrive->setInterval(kCheckDriveIntervalMs);

    ImageList1 = MakePreviewImageList();

    // The titles and the filters' names come with the window's texts.
    OpenDialog1 = {QStringLiteral("OpenDialog1"), QString(), {}, QString(), QString()};
    SaveDialog1 = {QStringLiteral("SaveDialog1"), QString(), {}, QString(), QStringLiteral("cfg")};
    OpenDialogFileTesting = {
        QStringLiteral("OpenDialogFileTesting"), QString(), {}, QString(), QString()};
}

void TSDIAppForm::ConnectHandlers() {
    connect(ButtonScan, &QPushButton::clicked, this, &TSDIAppForm::ButtonScanClick);
    connect(ButtonConvert, &QPushButton::clicked, this, &TSDIAppForm::ButtonConvertClick);
    connect(ButtonDeleting, &QPushButton::clicked, this, &TSDIAppForm::ButtonDeletingClick);
    connect(ButtonSetAll, &QPushButton::clicked, this, &TSDIAppForm::ButtonSetAllClick);
    connect(ButtonClearAll, &QPushButton::clicked, this, &TSDIAppForm::ButtonClearAllClick);
    connect(ButtonFiltering, &QPushButton::clicked, this, &TSDIAppForm::ButtonFilteringClick);
    connect(SpeedButtonInfo, &QToolButton::clicked, this, &TSDIAppForm::SpeedButtonInfoClick);
    connect(ListViewRecord->header(), &QHeaderView::sectionClicked, this,
            &TSDIAppForm::ListViewRecordColumnClick);

    connect(ButtonSetup, &QPushButton::clicked, this, &TSDIAppForm::ButtonSetupClick);
    connect(ButtonFormat, &QPushButton::clicked, this, &TSDIAppForm::ButtonFormatClick);
    connect(ButtonPrepare, &QPushButton::clicked, this, &TSDIAppForm::ButtonPrepareClick);
    connect(ButtonClean, &QPushButton::clicked, this, &TSDIAppForm::ButtonCleanClick);
    connect(ButtonResetSettings, &QPushButton::clicked, this,
            &TSDIAppForm::ButtonResetSettingsClick);
    connect(ButtonCfgRead, &QPushButton::clicked, this, &TSDIAppForm::ButtonCfgReadClick);
    connect(ButtonCfgSave, &QPushButton::clicked, this, &TSDIAppForm::ButtonCfgSaveClick);
    // The settings tab coming to the front, and another recorder page, both refresh the pages.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (PageControl1->widget(index) == TabSheet2) PageRedraw();
    });
    connect(PageControlRecorderSetup, &QTabWidget::currentChanged, this, &TSDIAppForm::PageRedraw);

    connect(TimerCommon, &QTimer::timeout, this, &TSDIAppForm::TimerCommonTimer);
    connect(TimerCheckDrive, &QTimer::timeout, this, &TSDIAppForm::TimerCheckDriveTimer);
    ConnectFirmwareHandlers();
    ConnectUtilitiesHandlers();
    TimerCheckDrive->start();
}

int TSDIAppForm::MsgBox(const QString& text, int flags) {
    const ModalScope scope(&boxDepth_);
    // Each line of a box stands as a sentence of its own, a reason composed to follow a colon
    // ("cannot write ...") too.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (!line.isEmpty()) line[0] = line[0].toUpper();
    }
    return Dialogs().MsgBox(this, lines.join(QLatin1Char('\n')), flags);
}

void TSDIAppForm::MsgBoxWhenFree(const QString& text, int flags) {
    waitingBoxes_.push_back({text, flags});
    ShowWaitingBoxes();
}

void TSDIAppForm::ShowWaitingBoxes() {
    while (!InModal() && !waitingBoxes_.empty()) {
        const WaitingBox box = waitingBoxes_.front();
        waitingBoxes_.erase(waitingBoxes_.begin());
        MsgBox(box.text, box.flags);
    }
}

QString TSDIAppForm::StatusText() const {
    return StatusLabel->text();
}

void TSDIAppForm::SetStatus(std::initializer_list<StatusPiece> pieces) {
    statusPieces_.assign(pieces);
    ShowStatus(ComposedStatus());
}

void TSDIAppForm::SetStatusText(const QString& text) {
    statusPieces_.clear();
    ShowStatus(text);
}

QString TSDIAppForm::ComposedStatus() const {
    QString text;
    for (const StatusPiece& piece : statusPieces_)
        text += piece.id != kNoText ? Local(piece.id) : piece.text;
    return text;
}

void TSDIAppForm::ShowStatus(const QString& text) {
    // A hint shows as a temporary message over the label. A new status is news the user waits
    // for: it takes the hint's place, which comes back when the pointer enters a control again.
    // A hint whose leave was never delivered (a box opened under the pointer) goes with it.
    StatusBar->clearMessage();
    StatusLabel->setText(text);
}

void TSDIAppForm::ApplyLayoutFlags() {
    ApplyLayoutRows(this, LayoutForm::kMain);
}

void TSDIAppForm::UpdateView() {
    Relocalize();
    FillRecorderPage();
}

void TSDIAppForm::PageRedraw() {
    StoreMovedTrackBars();
    UpdateView();
}

}  // namespace zopt
