// The main window's texts: every caption, hint, page title and column heading of the window
// follows the language of the program settings, applied once per change of language.
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "manager/ui/control_names.h"
#include "manager_window_fixture.h"
#include "sdi_app_form_access.h"
#include "texts/text_names.h"

namespace zopt::test {
namespace {

// The tests store these values in Ini->Language and compare them with LangCurrentIndex(), so they
// are positions in the list of languages and must keep its order.
constexpr int kEnglish = 0;
constexpr int kRussian = 1;

// Looks the text up anew on each call, so the tables below can hold ids and serve every language:
// the same entry gives "Scan" under kEnglish and "Поиск" under kRussian.
QString TextOf(TextId id) {
    return QString::fromStdString(LangText(id));
}

struct ButtonCase {
    const char* name;
    TextId caption;
    TextId hint;
};
// ButtonFileName has kNone for its hint and is still compared like the others, so a hint that
// differs from that text fails the test.
const ButtonCase kButtons[] = {
    {"ButtonScan", Text::kScan, Text::kScanHint},
    {"ButtonConvert", Text::kConversion, Text::kConversionHint},
    {"ButtonDeleting", Text::kDelete, Text::kDeleteSelectedRecords},
    {"ButtonSetAll", Text::kSelectAll, Text::kSelectAllHint},
    {"ButtonClearAll", Text::kDeselectAll, Text::kDeselectAllHint},
    {"ButtonFiltering", Text::kRecordFilters, Text::kFilterForRecordList},
    {"ButtonSetup", Text::kSetup, Text::kProgramSetupHint},
    {"ButtonFormat", Text::kFormat, Text::kMemoryCardFormat},
    {"ButtonPrepare", Text::kPreparation, Text::kMemoryCardPreparationAndConfiguration},
    {"ButtonClean", Text::kRecordsDeleting, Text::kRecordsDeletingHint},
    {"ButtonResetSettings", Text::kDefaultSettings, Text::kSetAllSettingsToDefault},
    {"ButtonCfgRead", Text::kOpen, Text::kOpenConfigurationFile},
    {"ButtonCfgSave", Text::kSave, Text::kSaveConfigurationFile},
    {"ButtonFwRefresh", Text::kRefresh, Text::kRefreshHint},
    {"ButtonFwCopyToCard", Text::kCopyToCardCaption, Text::kCopyFirmwareToCard},
    {"ButtonFwCopyFromCard", Text::kCopyFromCardCaption, Text::kCopyFirmwareFromCard},
    {"ButtonFileName", Text::kBrowse, Text::kNone},
    {"ButtonFileTesting", Text::kTest, Text::kVideoFileTest},
};

struct CaptionCase {
    const char* name;
    TextId text;
};
const CaptionCase kGroupBoxes[] = {
    {"GroupBoxProgramSettings", Text::kProgramSetup},
    {"GroupBoxPrepare", Text::kCardPreparation},
    {"GroupBoxRecorderSetup", Text::kRecorderSettings},
    {"GroupBoxFileTesting", Text::kVideoFileIntegrityTest},
};
const CaptionCase kLabels[] = {
    {"LabelDataOnDisk", Text::kAvailableFirmwareVersionsOnDisk},
    {"LabelDataOnCard", Text::kFirmwareVersionOnCard},
    {"LabelFileName", Text::kFileName},
};
// The position is the tab index, hidden tabs included. The loop in ExpectCurrentLanguage has its
// own bound of 4, so a page added here is not checked until that bound grows too.
const TextId kMainPages[] = {Text::kDataConversion, Text::kSettings, Text::kFirmware,
                             Text::kUtilities};
const TextId kSetupPages[] = {Text::kRecord, Text::kAutostart, Text::kVideo, Text::kAudio,
                              Text::kTime,   Text::kAdapter,   Text::kMisc};
// In column order from 0; the loop that reads it stops at a fixed 9.
const TextId kColumns[] = {
    Text::kNone,       Text::kDate,       Text::kTime, Text::kLength,
    Text::kRecordMode, Text::kResolution, Text::kFPS,  Text::kBitrateVideoAudio,
    Text::kGPS};

class WindowTextsTest : public ManagerWindowTest {
  protected:
    // Every text of the window in the language that LangText gives now.
    void ExpectCurrentLanguage(const char* when) {
        // The expected side comes from LangText as well, so these comparisons show that the window
        // agrees with the current language, not which language that is. The tests settle that
        // separately, with LangCurrentIndex() or a literal caption.
        for (const ButtonCase& c : kButtons) {
            auto* button = Find<QPushButton>(c.name);
            EXPECT_EQ(button->text(), TextOf(c.caption)) << when << " " << c.name;
            EXPECT_EQ(HintOf(button), TextOf(c.hint)) << when << " " << c.name;
            EXPECT_EQ(button->statusTip(), TextOf(c.hint)) << when << " " << c.name;
            // In milliseconds. Qt's default of -1 would make the time depend on the length of the
            // hint.
            EXPECT_EQ(button->toolTipDuration(), 30000) << c.name;
        }
        for (const CaptionCase& c : kGroupBoxes) {
            EXPECT_EQ(Find<QGroupBox>(c.name)->title(), TextOf(c.text)) << when << " " << c.name;
        }
        for (const CaptionCase& c : kLabels) {
            EXPECT_EQ(Find<QLabel>(c.name)->text(), TextOf(c.text)) << when << " " << c.name;
            EXPECT_TRUE(Find<QLabel>(c.name)->isEnabled()) << c.name;
        }
        auto* mainPages = Find<QTabWidget>("PageControl1");
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(mainPages->tabText(i), TextOf(kMainPages[i])) << when << " page " << i;
        }
        auto* setupPages = Find<QTabWidget>("PageControlRecorderSetup");
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(setupPages->tabText(i), TextOf(kSetupPages[i])) << when << " page " << i;
        }
        // The settings pages' hints stay up as long as the window's own.
        for (const QWidget* control : setupPages->findChildren<QWidget*>()) {
            // findChildren returns all descendants, containers and Qt's own inner widgets among
            // them; those without a hint have no duration to keep.
            if (HintOf(control).isEmpty()) continue;
            EXPECT_EQ(control->toolTipDuration(), 30000) << control->objectName().toStdString();
        }
        const QTreeWidgetItem* header = Find<QTreeWidget>("ListViewRecord")->headerItem();
        for (int i = 0; i < 9; ++i) {
            EXPECT_EQ(header->text(i), TextOf(kColumns[i])) << when << " column " << i;
        }
    }
};

TEST_F(WindowTextsTest, StartUpShowsTheStoredLanguageEverywhereAndNoPlaceholder) {
    for (int language : {kEnglish, kRussian}) {
        // Stored before CreateForms(), so that the window has to come up in this language without
        // a switch.
        Ini->Language = language;
        TSDIAppForm* form = CreateForms();
        EXPECT_EQ(LangCurrentIndex(), language);
        ExpectCurrentLanguage(language == kEnglish ? "English" : "Russian");
        // The title bar is never localised.
        EXPECT_EQ(form->windowTitle(), QStringLiteral("zOPT-H.264 V1.16"));
        // The next pass must build a new window; otherwise it would test a switch of language, not
        // a start.
        DestroyManagerForms();
    }
}

TEST_F(WindowTextsTest, ALanguageNotOfferedGivesTheFirstAndStoresIt) {
    // One value below the range, the first one past kRussian, and two far beyond it.
    for (int stored : {-1, 2, 15, 1000}) {
        Ini->Language = stored;
        CreateForms();
        EXPECT_EQ(Ini->Language.load(), kEnglish) << stored;
        EXPECT_EQ(Find<QPushButton>("ButtonScan")->text(), QStringLiteral("Scan")) << stored;
        DestroyManagerForms();
    }
}

TEST_F(WindowTextsTest, ASwitchReappliesEverythingOnceAndTheSameLanguageNothing) {
    TSDIAppForm* form = CreateForms();
    auto* scan = Find<QPushButton>("ButtonScan");
    auto* list = Find<QTreeWidget>("ListViewRecord");
    const QString marker = QStringLiteral("marker");

    // The same language again: nothing is applied, the list is not refilled.
    scan->setText(marker);
    // The list owns the added row. It stands for no record, so a refill drops it: a count of 1
    // means the list was left alone, 0 that it was refilled.
    list->addTopLevelItem(new QTreeWidgetItem(QStringList{QString(), marker}));
    form->UpdateView();
    EXPECT_EQ(scan->text(), marker);
    EXPECT_EQ(list->topLevelItemCount(), 1);

    Ini->Language = kRussian;
    form->UpdateView();
    ExpectCurrentLanguage("after the switch");
    EXPECT_EQ(scan->text(), QStringLiteral("Поиск"));
    EXPECT_EQ(list->topLevelItemCount(), 0) << "the list follows the language";

    scan->setText(marker);
    // UpdateView() has already applied Russian, so there is nothing left to do: the result is
    // false and the marker survives.
    EXPECT_FALSE(SdiAppFormTestAccess::Relocalize(form));
    EXPECT_EQ(scan->text(), marker);

    Ini->Language = kEnglish;
    // True reports that the texts were applied. The marker still on ButtonScan must give way to
    // the English caption, which the next check covers.
    EXPECT_TRUE(SdiAppFormTestAccess::Relocalize(form));
    ExpectCurrentLanguage("back");
}

TEST_F(WindowTextsTest, HiddenPagesGetTheirCaptionsInPageOrder) {
    CfgBitsInit();  // no layout file: firmware and utilities tabs hidden
    CreateForms();
    auto* pages = Find<QTabWidget>("PageControl1");
    // Stops the test here if the page is visible, since the captions below would then prove
    // nothing about hidden ones.
    ASSERT_FALSE(pages->isTabVisible(2));
    // Literals at fixed indexes catch a shift: if hidden pages were passed over, "Firmware" would
    // not be found at 2.
    EXPECT_EQ(pages->tabText(2), QStringLiteral("Firmware"));
    EXPECT_EQ(pages->tabText(3), QStringLiteral("Utilities"));
    EXPECT_EQ(Find<QTabWidget>("PageControlRecorderSetup")->tabText(5), QStringLiteral("Adapter"));
}

TEST_F(WindowTextsTest, LanguageFilesTextsStayPlainText) {
    // A language file whose texts look like markup and like a format.
    WriteFile(dir_.Join("markup.lng"),
              "[LANGUAGE]\nNAME=Markup\n[STRINGS]\nSTR261=<b>bold</b> %s %n\nSTR3=<i>Scan</i>\n");
    // Here index 0 yields the texts of the file just written, not the English ones, as the checks
    // below show.
    Ini->Language = 0;
    CreateForms();
    auto* label = Find<QLabel>("LabelDataOnDisk");
    EXPECT_EQ(label->text(), QStringLiteral("<b>bold</b> %s %n"));
    // The text comparison alone is not enough: under QLabel's default AutoText, text() would
    // return the same string while the label drew it in bold.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(Find<QPushButton>("ButtonScan")->text(), QStringLiteral("<i>Scan</i>"));
}

}  // namespace
}  // namespace zopt::test
