/*
 * Shows one check box per layout flag and moves the flags between the boxes and an INI file. The
 * flags themselves live in the layout codec's shared state, not in the window: loading decodes the
 * file's text into them and then sets the boxes, saving copies the boxes into them and then
 * encodes. Between those moments a click changes only its box. The toolbar actions ask for a file
 * name, call the load or save step and put its outcome in the status bar. Row i stands for flag i
 * throughout.
 */
#include "cfgtool/window/form_main.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFont>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>
#include <string>

#include "cfgtool/window/layout_list_texts.h"
#include "layout_codec/string_code.h"
#include "platform/ini_file.h"

namespace zopt {
namespace {

constexpr int kClientWidth = 833;
constexpr int kClientHeight = 568;
constexpr int kFontPixels = 13;
// The two columns take 790 of the 833 pixels, which leaves 43 for the table's frame and its
// vertical scroll bar.
constexpr int kShowColumnWidth = 130;
constexpr int kNameColumnWidth = 660;

// "*" rather than "*.*": on this system a file name need not contain a dot.
const QStringList kFileFilters = {QStringLiteral("INI Files (*.ini)"),
                                  QStringLiteral("All Files (*)")};

// Gives the bytes that Qt itself would use for this name on disk, so names outside ASCII reach the
// INI code correctly.
std::string ToLocalPath(const QString& fileName) {
    return QFile::encodeName(fileName).toStdString();
}

// The action belongs to owner and is also added to it, so its shortcut works in the whole window
// and not only through the toolbar button.
QAction* MakeAction(QWidget* owner, const char* name, const QString& caption,
                    const QString& shortHint, const QString& longHint, const QKeySequence& shortcut,
                    QStyle::StandardPixmap image) {
    auto* action = new QAction(owner->style()->standardIcon(image), caption, owner);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(shortHint);
    action->setStatusTip(longHint);
    action->setShortcut(shortcut);
    owner->addAction(action);
    return action;
}

}  // namespace

// Builds the window once. Widgets, dialogs and actions have the form as their ancestor, so Qt
// deletes them with it and the destructor has nothing to do.
TFormMain::TFormMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("ZOPT-H264 V1.16 Manager Configuration Utility"));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(kFontPixels);
    setFont(font);

    FileNew1 = MakeAction(this, "FileNew1", QStringLiteral("&New"), QStringLiteral("New"),
                          QStringLiteral("Create a new file"), QKeySequence(Qt::CTRL | Qt::Key_N),
                          QStyle::SP_FileIcon);
    FileOpen1 = MakeAction(this, "FileOpen1", QStringLiteral("&Open"), QStringLiteral("Open"),
                           QStringLiteral("Open a file"), QKeySequence(Qt::CTRL | Qt::Key_O),
                           QStyle::SP_DialogOpenButton);
    FileSave1 = MakeAction(this, "FileSave1", QStringLiteral("&Save"), QStringLiteral("Save"),
                           QStringLiteral("Save current file"), QKeySequence(Qt::CTRL | Qt::Key_S),
                           QStyle::SP_DialogSaveButton);
    connect(FileNew1, &QAction::triggered, this, &TFormMain::FileNew1Execute);
    connect(FileOpen1, &QAction::triggered, this, &TFormMain::FileOpen1Execute);
    connect(FileSave1, &QAction::triggered, this, &TFormMain::FileSave1Execute);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->toggleViewAction()->setEnabled(false);
    ToolBar1->addAction(FileNew1);
    ToolBar1->addAction(FileOpen1);
    ToolBar1->addAction(FileSave1);
    addToolBar(Qt::TopToolBarArea, ToolBar1);
    // The main window's own context menu would offer to hide the toolbar, the only place with
    // buttons for the three actions.
    setContextMenuPolicy(Qt::NoContextMenu);

    ListViewControls = new QTableWidget(kCfgFlagCount, 2, this);
    ListViewControls->setObjectName(QStringLiteral("ListViewControls"));
    ListViewControls->setHorizontalHeaderLabels(
        {QStringLiteral("Отображать объект"), QStringLiteral("Название и расположение объекта")});
    ListViewControls->verticalHeader()->hide();
    ListViewControls->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The height is taken from the table's font once, here, so the window font has to be set
    // before this point; a later font change would not resize the rows.
    ListViewControls->verticalHeader()->setDefaultSectionSize(
        ListViewControls->fontMetrics().height() + 6);
    ListViewControls->horizontalHeader()->setSectionsClickable(false);
    ListViewControls->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ListViewControls->horizontalHeader()->setHighlightSections(false);
    ListViewControls->setColumnWidth(0, kShowColumnWidth);
    ListViewControls->setColumnWidth(1, kNameColumnWidth);
    ListViewControls->setShowGrid(true);
    // The load and save loops use the row number as the flag number, so rows must never change
    // places.
    ListViewControls->setSortingEnabled(false);
    // This stops text editing only; the boxes can still be ticked because their items are
    // user-checkable.
    ListViewControls->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewControls->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewControls->setSelectionMode(QAbstractItemView::SingleSelection);
    ListViewControls->setWordWrap(false);
    for (int i = 0; i < kCfgFlagCount; ++i) {
        auto* showItem = new QTableWidgetItem();
        showItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        showItem->setCheckState(Qt::Checked);
        ListViewControls->setItem(i, 0, showItem);
        auto* nameItem = new QTableWidgetItem(QString::fromUtf8(kLayoutListTexts[i]));
        nameItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        ListViewControls->setItem(i, 1, nameItem);
    }
    setCentralWidget(ListViewControls);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    StatusLabel = new QLabel(StatusBar);
    StatusLabel->setObjectName(QStringLiteral("StatusText"));
    // The hints of the actions appear as temporary messages that cover this label, and the last
    // result shows again once they go.
    StatusBar->addWidget(StatusLabel, 1);
    setStatusBar(StatusBar);

    OpenDialog = new QFileDialog(this);
    OpenDialog->setObjectName(QStringLiteral("OpenDialog"));
    OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog->setFileMode(QFileDialog::ExistingFile);
    OpenDialog->setNameFilters(kFileFilters);

    SaveDialog = new QFileDialog(this);
    SaveDialog->setObjectName(QStringLiteral("SaveDialog"));
    SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog->setFileMode(QFileDialog::AnyFile);
    SaveDialog->setNameFilters(kFileFilters);
    // A name typed without an ending gets one: "layout" becomes "layout.ini".
    SaveDialog->setDefaultSuffix(QStringLiteral("ini"));
    // Choosing an existing file raises no question; SaveCfg changes its own entries there and
    // keeps the rest.
    SaveDialog->setOption(QFileDialog::DontConfirmOverwrite, true);

    setFixedSize(kClientWidth, kClientHeight);
}

TFormMain::~TFormMain() = default;

// Each show made by the program ends in NewCfg, so a layout loaded before show() is lost, as are
// the ticks after a hide and a new show.
void TFormMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A window restored from the task bar is not shown anew: keep the user's ticks.
    if (!event->spontaneous()) FormShow();
}

void TFormMain::FormShow() {
    NewCfg();
}

// Load and save call this before they touch a flag or a box, which lets their loops use the items
// without null checks. Only the first column matters, as the captions are never read back.
bool TFormMain::HasAllItems() const {
    if (ListViewControls->rowCount() != kCfgFlagCount) return false;
    for (int i = 0; i < kCfgFlagCount; ++i) {
        if (ListViewControls->item(i, 0) == nullptr) return false;
    }
    return true;
}

// Afterwards the flags are cleared while the boxes are ticked. The two agree again only when
// SaveCfg copies the boxes or LoadCfg sets them.
void TFormMain::NewCfg() {
    CfgBitsInit();
    for (int i = 0; i < ListViewControls->rowCount(); ++i) {
        if (QTableWidgetItem* item = ListViewControls->item(i, 0)) item->setCheckState(Qt::Checked);
    }
}

bool TFormMain::LoadCfg(const QString& fileName) {
    if (!HasAllItems()) return false;
    const platform::IniFile ini(ToLocalPath(fileName));
    // Decoding fills the shared flags, so it has to succeed before the loop below reads them back
    // into the boxes.
    if (!CfgBitsDecode(ini.ReadString(kLayoutSection, kLayoutKey, ""))) return false;
    for (int i = 0; i < kCfgFlagCount; ++i) {
        ListViewControls->item(i, 0)->setCheckState(CfgBitGet(i) ? Qt::Checked : Qt::Unchecked);
    }
    return true;
}

// A failure before any file operation, from a missing item or the encoder, returns false without
// setting *error, so callers must go by the return value.
bool TFormMain::SaveCfg(const QString& fileName, platform::IoError* error) {
    if (!HasAllItems()) return false;
    // The boxes are the source here, overwriting whatever the flags held. The flags keep these
    // values even if the save then fails.
    for (int i = 0; i < kCfgFlagCount; ++i) {
        CfgBitSet(i, ListViewControls->item(i, 0)->checkState() == Qt::Checked);
    }
    platform::IniFile ini(ToLocalPath(fileName));
    // Writing a file that exists but could not be read would drop its other sections.
    if (!ini.ReadOk()) {
        platform::KeepFirstError(error, ini.ReadError());
        return false;
    }
    std::string text;
    // Encoding comes before the first entry is set, so a failure here leaves the file alone.
    if (!CfgBitsEncode(&text)) return false;
    // Both entries reach the file in one replacement: never the one without the other.
    ini.SetString(kLayoutSection, kLayoutKey, text);
    ini.SetString(kOverridesSection, kPlaceholderKey, kPlaceholderValue);
    return ini.Save(error);
}

QString TFormMain::StatusText() const {
    return StatusLabel->text();
}

void TFormMain::SetStatusText(const QString& text) {
    StatusLabel->setText(text);
}

// On false *fileName is left untouched; an accepted dialog without a selection counts as
// cancelled.
bool TFormMain::ChooseOpenFile(QString* fileName) {
    if (OpenDialog->exec() != QDialog::Accepted) return false;
    const QStringList chosen = OpenDialog->selectedFiles();
    if (chosen.isEmpty()) return false;
    *fileName = chosen.front();
    return true;
}

bool TFormMain::ChooseSaveFile(const QString& proposed, QString* fileName) {
    if (!proposed.isEmpty()) SaveDialog->selectFile(proposed);
    if (SaveDialog->exec() != QDialog::Accepted) return false;
    const QStringList chosen = SaveDialog->selectedFiles();
    if (chosen.isEmpty()) return false;
    *fileName = chosen.front();
    return true;
}

// saveFileName_ is kept, so a save after New still offers the previous file's name.
void TFormMain::FileNew1Execute() {
    NewCfg();
    SetStatusText(QString());
}

void TFormMain::FileOpen1Execute() {
    QString fileName;
    if (!ChooseOpenFile(&fileName)) {
        SetStatusText(QString());
        return;
    }
    // The name is kept before loading, so Save offers it even when the file turns out to hold no
    // valid layout. Cancelling keeps the old name and the boxes and only clears the status.
    saveFileName_ = fileName;
    SetStatusText(LoadCfg(fileName) ? QStringLiteral("Open result: OK")
                                    : QStringLiteral("Open result: error"));
}

void TFormMain::FileSave1Execute() {
    QString fileName;
    if (!ChooseSaveFile(saveFileName_, &fileName)) {
        SetStatusText(QString());
        return;
    }
    saveFileName_ = fileName;
    // No error pointer is passed, so the status bar tells that the save failed but not why.
    SetStatusText(SaveCfg(fileName) ? QStringLiteral("Save result: OK")
                                    : QStringLiteral("Save result: error"));
}

}  // namespace zopt
