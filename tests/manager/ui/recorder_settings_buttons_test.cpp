// Reset, read and save of the recorder configuration from the settings tab, with the questions
// and file dialogs answered by the test.
#include <QFile>
#include <QPushButton>

#include "manager_window_fixture.h"
#include "recorder_config/cfg_names.h"
#include "sdi_app_form_access.h"

namespace zopt::test {
namespace {

// Clicks the settings tab's Reset, Read and Save buttons and compares the configuration store, the
// window's own video source and the record kept by the scripted dialogs. The video source stands
// in for the whole configuration: kVideoInput differs from kSourceCamera, the value a reset
// restores, so a reset or a read shows up as a change. Each test queues its answers before the
// click, because boxes and file dialogs are answered while the click is handled.
constexpr int kVideoInput = kSourcePal;

class RecorderSettingsButtonsTest : public ManagerWindowTest {
  protected:
    void SetUp() override {
        ManagerWindowTest::SetUp();
        CreateForms();
        // The card's arrival enables them; these tests need no card.
        for (const char* name : {"ButtonResetSettings", "ButtonCfgRead", "ButtonCfgSave"}) {
            Find<QPushButton>(name)->setEnabled(true);
        }
    }
    // Qt delivers no click to a disabled button, so a button has to be enabled before this is
    // called.
    void Click(const char* name) { QTest::mouseClick(Find<QPushButton>(name), Qt::LeftButton); }
    static void SetVideoSource(int source) {
        int32_t value = source;
        CfgSetItem(Item::kVsource, value);
    }
    // A configuration file whose video source is `source`; the store is back at its defaults.
    std::string ConfigFile(int source) {
        SetVideoSource(source);
        std::string path = dir_.Join("read.cfg");
        EXPECT_TRUE(CfgSaveToFile(path));
        // Without this reset the store would still hold `source`, and a read that did nothing
        // would look like a success.
        CfgResetDefaults();
        return path;
    }
};

TEST_F(RecorderSettingsButtonsTest, ResetAsksFirstAndProceedsOnYesOnly) {
    SetVideoSource(kVideoInput);
    dialogs_.answers = {kIdNo};
    Click("ButtonResetSettings");
    ASSERT_EQ(dialogs_.boxes.size(), 1u);
    EXPECT_EQ(dialogs_.boxes[0].text, QStringLiteral("Restore default settings, continue?"));
    // 52 is 0x34; its low four bits are 4, the Yes/No kind, so the scripted dialogs take the
    // queued answer instead of returning OK.
    EXPECT_EQ(dialogs_.boxes[0].flags, 52);
    EXPECT_EQ(dialogs_.boxes[0].title, QStringLiteral("zOPT-H.264 V1.16"));
    EXPECT_EQ(CfgGetItem(Item::kVsource), kVideoInput);

    dialogs_.answers = {kIdYes};
    Click("ButtonResetSettings");
    EXPECT_EQ(CfgGetItem(Item::kVsource), kSourceCamera);
    // The window holds a video source of its own beside the store's, and a reset has to bring both
    // back.
    EXPECT_EQ(SdiAppFormTestAccess::VideoSource(SDIAppForm), kSourceCamera);
}

TEST_F(RecorderSettingsButtonsTest, ReadTakesTheFileAndItsVideoSource) {
    const std::string path = ConfigFile(kVideoInput);
    dialogs_.files = {QString::fromStdString(path)};
    Click("ButtonCfgRead");
    EXPECT_TRUE(dialogs_.boxes.empty());
    EXPECT_EQ(CfgGetItem(Item::kVsource), kVideoInput);
    EXPECT_EQ(SdiAppFormTestAccess::VideoSource(SDIAppForm), kVideoInput);
    ASSERT_EQ(dialogs_.fileDialogs.size(), 1u);
    // Refers into a vector that the next file dialog appends to, so it must not be used after the
    // second click below.
    const FileDialogSpec& spec = dialogs_.fileDialogs[0];
    EXPECT_EQ(spec.name, QStringLiteral("OpenDialog1"));
    EXPECT_EQ(spec.filters, QStringList({"Configuration data (*.cfg)", "Any file (*)"}));

    // The filters' names follow the window's language.
    Ini->Language = 1;
    SDIAppForm->UpdateView();
    Find<QPushButton>("ButtonCfgRead")->setEnabled(true);
    // The first read used up the only queued name, so this dialog counts as cancelled. Its spec is
    // recorded before the answer is looked up, which is enough to check the filters.
    Click("ButtonCfgRead");
    ASSERT_EQ(dialogs_.fileDialogs.size(), 2u);
    EXPECT_EQ(dialogs_.fileDialogs[1].filters,
              QStringList({"Данные конфигурации (*.cfg)", "Любой файл (*)"}));
}

TEST_F(RecorderSettingsButtonsTest, AFailedReadSaysSoWithTheFileName) {
    const QString missing = QString::fromStdString(dir_.Join("gone.cfg"));
    dialogs_.files = {missing};
    Click("ButtonCfgRead");
    ASSERT_EQ(dialogs_.boxes.size(), 1u);
    // 16 has its low four bits clear: a plain message, answered OK without using a queued answer.
    EXPECT_EQ(dialogs_.boxes[0].flags, 16);
    EXPECT_TRUE(dialogs_.boxes[0].text.startsWith(QStringLiteral("File read error")));
    EXPECT_TRUE(dialogs_.boxes[0].text.contains(missing));
}

TEST_F(RecorderSettingsButtonsTest, ACancelledDialogChangesNothing) {
    SetVideoSource(kVideoInput);
    dialogs_.files = {QString()};
    Click("ButtonCfgRead");
    dialogs_.files = {QString()};
    Click("ButtonCfgSave");
    EXPECT_TRUE(dialogs_.boxes.empty());
    EXPECT_EQ(CfgGetItem(Item::kVsource), kVideoInput);
    // Shows that both dialogs really opened; otherwise buttons that did nothing would pass as
    // well.
    EXPECT_EQ(dialogs_.fileDialogs.size(), 2u);
}

TEST_F(RecorderSettingsButtonsTest, SaveWritesTheFileOrSaysWhyNot) {
    SetVideoSource(kVideoInput);
    const std::string path = dir_.Join("saved.cfg");
    dialogs_.files = {QString::fromStdString(path)};
    Click("ButtonCfgSave");
    EXPECT_TRUE(dialogs_.boxes.empty());
    ASSERT_TRUE(QFile::exists(QString::fromStdString(path)));
    EXPECT_EQ(dialogs_.fileDialogs.back().name, QStringLiteral("SaveDialog1"));
    EXPECT_EQ(dialogs_.fileDialogs.back().defaultSuffix, QStringLiteral("cfg"));
    // Puts the default back so that the value checked below can only come from the saved file.
    CfgResetDefaults();
    ASSERT_TRUE(CfgLoadFromFile(path));
    EXPECT_EQ(CfgGetItem(Item::kVsource), kVideoInput);

    // The parent folders do not exist, so the file cannot be created.
    const QString unwritable = QString::fromStdString(dir_.Join("no/such/folder/x.cfg"));
    dialogs_.files = {unwritable};
    Click("ButtonCfgSave");
    ASSERT_EQ(dialogs_.boxes.size(), 1u);
    EXPECT_EQ(dialogs_.boxes[0].flags, 16);
    EXPECT_TRUE(dialogs_.boxes[0].text.startsWith(QStringLiteral("Write error")));
    EXPECT_TRUE(dialogs_.boxes[0].text.contains(unwritable));
}

}  // namespace
}  // namespace zopt::test
