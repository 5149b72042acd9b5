// The main window's texts: captions, hints, page titles and column headings outside the recorder
// pages, applied again whenever the language of the program settings is not the one shown.
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include "manager/ui/control_names.h"
#include "manager/ui/sdi_app_form.h"
#include "settings/program_settings.h"
#include "texts/languages.h"

namespace zopt {
namespace {

QString Text(TextId id) {
    return QString::fromStdString(LangText(id));
}

constexpr std::int16_t kMainPageIds[] = {1, 2, 260, 269};
constexpr std::int16_t kSetupPageIds[] = {55, 56, 57, 58, 14, 246, 59};
constexpr std::int16_t kRecordColumnIds[] = {kNoText, 13, 14, 15, 60, 16, 17, 20, 21};

constexpr TextId kTextProgramSetup = 44;
constexpr TextId kTextCardPreparation = 47;
constexpr TextId kTextRecorderSettings = 54;
constexpr TextId kTextFileTestGroup = 270;
constexpr TextId kTextFirmwareOnDisk = 261;
constexpr TextId kTextFirmwareOnCard = 262;
constexpr TextId kTextFileName = 271;

}  // namespace

const TextIdList MainPageTextIds = {static_cast<int>(std::size(kMainPageIds)), kMainPageIds};
const TextIdList SetupPageTextIds = {static_cast<int>(std::size(kSetupPageIds)), kSetupPageIds};
const TextIdList RecordColumnTextIds = {static_cast<int>(std::size(kRecordColumnIds)),
                                        kRecordColumnIds};

const list_type RegionTabNames = {4, {"*R 1", "*R 2", "*R 3", "*R 4"}};

void TSDIAppForm::LocalizePages(QTabWidget* pages, const TextIdList* ids) {
    if (pages == nullptr || ids == nullptr) return;
    for (int i = 0; i < ids->count && i < pages->count(); ++i) {
        const QString caption = Text(ids->id[i]);
        pages->setTabText(i, caption);
        // A page has no caption of its own: its tab's text names it.
        pages->widget(i)->setAccessibleName(caption);
    }
}

void TSDIAppForm::LocalizeGroupBox(QGroupBox* box, std::int16_t id) {
    box->setTitle(Text(id));
}

void TSDIAppForm::LocalizeButton(QPushButton* button, std::int16_t caption, std::int16_t hint) {
    button->setText(Text(caption));
    SetHint(button, Text(hint));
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
    SetHint(tabs, Text(hint));
}

void TSDIAppForm::LocalizeColumns(QTreeWidget* list, const TextIdList* ids) {
    if (list == nullptr || ids == nullptr) return;
    QTreeWidgetItem* header = list->headerItem();
    for (int i = 0; i < ids->count && i < list->columnCount(); ++i) {
        header->setText(i, Text(ids->id[i]));
    }
}

void TSDIAppForm::LocalizeLabel(QLabel* label, std::int16_t id) {
    label->setText(Text(id));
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
    if (language == shown_language_) return false;
    shown_language_ = language;
    LangSelect(language);

    LocalizePages(PageControl1, &MainPageTextIds);
    LocalizePages(PageControlRecorderSetup, &SetupPageTextIds);
    LocalizeColumns(ListViewRecord, &RecordColumnTextIds);
    // While a job winds down the table is the worker's; its end refills the list anyway.
    if (WorkerIdle()) FillRecordList();

    LocalizeGroupBox(GroupBoxProgramSettings, kTextProgramSetup);
    LocalizeGroupBox(GroupBoxPrepare, kTextCardPreparation);
    LocalizeGroupBox(GroupBoxRecorderSetup, kTextRecorderSettings);
    LocalizeGroupBox(GroupBoxFileTesting, kTextFileTestGroup);

    struct ButtonTexts {
        QPushButton* button;
        std::int16_t caption;
        std::int16_t hint;
    };
    const ButtonTexts buttons[] = {
        {ButtonScan, 3, 4},
        {ButtonConvert, 5, 6},
        {ButtonDeleting, 241, 242},
        {ButtonSetAll, 7, 8},
        {ButtonClearAll, 9, 10},
        {ButtonFiltering, 11, 12},
        {ButtonSetup, 45, 46},
        {ButtonFormat, 48, 49},
        {ButtonPrepare, 50, 51},
        {ButtonClean, 52, 53},
        {ButtonResetSettings, 157, 158},
        {ButtonCfgRead, 159, 160},
        {ButtonCfgSave, 161, 162},
        {ButtonFwRefresh, 263, 264},
        {ButtonFwCopyToCard, 265, 266},
        {ButtonFwCopyFromCard, 267, 268},
        {ButtonFileName, 191, kNoText},
        {ButtonFileTesting, 272, 273},
    };
    for (const ButtonTexts& b : buttons) LocalizeButton(b.button, b.caption, b.hint);

    LocalizeLabel(LabelDataOnDisk, kTextFirmwareOnDisk);
    LocalizeLabel(LabelDataOnCard, kTextFirmwareOnCard);
    LocalizeLabel(LabelFileName, kTextFileName);
    return true;
}

}  // namespace zopt
