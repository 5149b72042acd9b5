// The main window's texts: captions, hints, page titles and column headings outside the recorder
// pages, applied again whenever the language of the program settings is not the one shown.
#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>

#include "manager/ui/control_names.h"
#include "manager/ui/local_text.h"
#include "manager/ui/qt_translations.h"
#include "manager/ui/record_list.h"
#include "manager/ui/sdi_app_form.h"
#include "settings/program_settings.h"
#include "texts/languages.h"
#include "texts/text_names.h"

namespace zopt {

const list_type RegionTabNames = {4, {"*R 1", "*R 2", "*R 3", "*R 4"}};

void TSDIAppForm::LocalizePage(QTabWidget* pages, int index, TextId title) {
    if (pages == nullptr || index >= pages->count()) return;
    const QString caption = Local(title);
    pages->setTabText(index, caption);
    // A page has no caption of its own: its tab's text names it.
    SetSpokenName(pages->widget(index), caption);
}

void TSDIAppForm::LocalizeGroupBox(QGroupBox* box, std::int16_t id) {
    box->setTitle(Local(id));
}

void TSDIAppForm::LocalizeButton(QPushButton* button, std::int16_t caption, std::int16_t hint) {
    button->setText(Local(caption));
    SetHint(button, Local(hint));
}

void TSDIAppForm::LocalizeTabs(QWidget* tabs, const list_type* templates, std::int16_t hint) {
    if (tabs == nullptr) return;
    if (templates != nullptr) {
        auto* bar = qobject_cast<QTabBar*>(tabs);
        auto* pages = qobject_cast<QTabWidget*>(tabs);
        const int present = bar != nullptr ? bar->count() : pages != nullptr ? pages->count() : 0;
        for (int i = 0; i < templates->count && i < present; ++i) {
            const QString text = QString::fromStdString(LangExpand(templates->text[i]));
            if (bar != nullptr) bar->setTabText(i, text);
            if (pages != nullptr) pages->setTabText(i, text);
        }
    }
    SetHint(tabs, Local(hint));
}

void TSDIAppForm::LocalizeColumns(QTreeWidget* list) {
    if (list == nullptr) return;
    QTreeWidgetItem* header = list->headerItem();
    for (int i = 0; i < kRecordColumnCount && i < list->columnCount(); ++i) {
        header->setText(i, Local(kRecordColumns[i].heading));
        // A heading longer than its column's width (another language) widens the column rather
        // than being cut; the list's own width stays.
        list->setColumnWidth(i,
                             std::max(kRecordColumns[i].width, list->header()->sectionSizeHint(i)));
    }
}

void TSDIAppForm::LocalizeLabel(QLabel* label, std::int16_t id) {
    SetLabelText(label, Local(id));
    label->setEnabled(true);
}

bool TSDIAppForm::Relocalize() {
    int32_t language = Ini != nullptr ? Ini->Language.load() : 0;
    // A language that is not offered (a settings file from elsewhere, a language file removed)
    // would leave the form's placeholders: the first language is used and kept instead.
    if (language < 0 || language >= LangCount()) {
        language = 0;
        if (Ini != nullptr) Ini->Language = language;
    }
    if (language == shownLanguage_) return false;
    shownLanguage_ = language;
    LangSelect(language);
    // The buttons of the message boxes and the file dialogs speak the same language.
    ApplyQtTranslations(QString::fromStdString(LangName(language)));
    // Qt names the scroll buttons of a tab bar once, as it makes them: in the language of then.
    const std::pair<const char*, const char*> scrollButtons[] = {
        {"ScrollLeftButton", "Scroll Left"}, {"ScrollRightButton", "Scroll Right"}};
    for (const auto& [name, text] : scrollButtons) {
        for (QToolButton* button : findChildren<QToolButton*>(QLatin1String(name)))
            button->setAccessibleName(QCoreApplication::translate("QTabBar", text));
    }
    // The status stays what it said, in the new words; a hint over it is left alone.
    if (!statusPieces_.empty()) StatusLabel->setText(ComposedStatus());
    if (copies_ != nullptr) copies_->Relocalize();

    for (int page = 0; page < kMainPageCount; ++page)
        LocalizePage(PageControl1, page, kMainPageTitles[page]);
    for (int page = 0; page < kRecorderPageCount; ++page)
        LocalizePage(PageControlRecorderSetup, page, kRecorderPages[page].title);
    LocalizeColumns(ListViewRecord);
    // Controls without a caption or a label beside them.
    SetSpokenName(PageControl1, Local(Text::kSections));
    SetSpokenName(PageControlRecorderSetup, Local(Text::kRecorderSettings));
    SetSpokenName(ListViewRecord, Local(Text::kRecordList));
    SetSpokenName(ProgressBar, Local(Text::kProgress));
    SetSpokenName(StatusBar, Local(Text::kStatus));
    SetSpokenName(PanelCfg, Local(Text::kPreview));
    // While a job winds down the table is the worker's; its end refills the list anyway.
    if (WorkerIdle()) FillRecordList();

    LocalizeGroupBox(GroupBoxProgramSettings, Text::kProgramSetup);
    LocalizeGroupBox(GroupBoxPrepare, Text::kCardPreparation);
    LocalizeGroupBox(GroupBoxRecorderSetup, Text::kRecorderSettings);
    LocalizeGroupBox(GroupBoxFileTesting, Text::kVideoFileIntegrityTest);

    struct ButtonTexts {
        QPushButton* button;
        std::int16_t caption;
        std::int16_t hint;
    };
    const ButtonTexts buttons[] = {
        {ButtonScan, Text::kScan, Text::kScanHint},
        {ButtonConvert, Text::kConversion, Text::kConversionHint},
        {ButtonDeleting, Text::kDelete, Text::kDeleteSelectedRecords},
        {ButtonSetAll, Text::kSelectAll, Text::kSelectAllHint},
        {ButtonClearAll, Text::kDeselectAll, Text::kDeselectAllHint},
        {ButtonFiltering, Text::kRecordFilters, Text::kFilterForRecordList},
        {ButtonSetup, Text::kSetup, Text::kProgramSetupHint},
        {ButtonFormat, Text::kFormat, Text::kMemoryCardFormat},
        {ButtonPrepare, Text::kPreparation, Text::kMemoryCardPreparationAndConfiguration},
        {ButtonClean, Text::kRecordsDeleting, Text::kRecordsDeletingHint},
        {ButtonResetSettings, Text::kDefaultSettings, Text::kSetAllSettingsToDefault},
        {ButtonCfgRead, Text::kOpen, Text::kOpenConfigurationFile},
        {ButtonCfgSave, Text::kSave, Text::kSaveConfigurationFile},
        {ButtonFwRefresh, Text::kRefresh, Text::kRefreshHint},
        {ButtonFwCopyToCard, Text::kCopyToCardCaption, Text::kCopyFirmwareToCard},
        {ButtonFwCopyFromCard, Text::kCopyFromCardCaption, Text::kCopyFirmwareFromCard},
        {ButtonFileName, Text::kBrowse, Text::kNone},
        {ButtonFileTesting, Text::kTest, Text::kVideoFileTest},
    };
    for (const ButtonTexts& b : buttons) LocalizeButton(b.button, b.caption, b.hint);
    // Arrows say nothing to a screen reader: it hears which way each copies.
    SetSpokenName(ButtonFwCopyToCard, Local(Text::kCopyFirmwareToCard));
    SetSpokenName(ButtonFwCopyFromCard, Local(Text::kCopyFirmwareFromCard));
    // A picture without a caption or hint: only a screen reader is told what it opens.
    SetSpokenName(SpeedButtonInfo, Local(Text::kAbout));

    LocalizeLabel(LabelDataOnDisk, Text::kAvailableFirmwareVersionsOnDisk);
    LocalizeLabel(LabelDataOnCard, Text::kFirmwareVersionOnCard);
    LocalizeLabel(LabelFileName, Text::kFileName);

    const QString anyFile = Local(Text::kAnyFile) + QStringLiteral(" (*)");
    const QStringList cfgFilters = {Local(Text::kConfigurationData) + QStringLiteral(" (*.cfg)"),
                                    anyFile};
    OpenDialog1.filters = cfgFilters;
    SaveDialog1.filters = cfgFilters;
    OpenDialogFileTesting.filters = {Local(Text::kMP4File) + QStringLiteral(" (*.mp4)"), anyFile};
    // A file dialog is titled, and so named, by the button or group that opens it.
    OpenDialog1.title = Local(Text::kOpenConfigurationFile);
    SaveDialog1.title = Local(Text::kSaveConfigurationFile);
    OpenDialogFileTesting.title = Local(Text::kVideoFileIntegrityTest);
    return true;
}

}  // namespace zopt
