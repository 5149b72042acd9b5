// The program settings dialog driven through its controls: the size limit, the OK chain with its
// messages and the folder creation, the folder browser, and the live language switch.
#include "manager/ui/setup_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "scripted_dialogs.h"
#include "settings/program_settings.h"
#include "support/temp_dir.h"
#include "texts/languages.h"
#include "window_system_wheel.h"

namespace zopt {
namespace {

// The largest limit used here, 1900 * 1048576 = 1992294400, fits into 32 bits. Products from 4096
// MiB upward would wrap round.
constexpr uint32_t kMiB = 1048576;

// Each test gets its own settings object, published through Ini, and one dialog which it may show
// several times. Message boxes and file dialogs go to dialogs_: a test puts the answers in
// beforehand and reads afterwards what was shown.
class SetupFormTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // No language files in the current folder: English and Russian are offered.
        LangResetForTests();
        LangScan();
        ini_ = std::make_unique<TIni>(dir_.Join("settings.ini"));
        // Ini and the language list are ready before the dialog is created, since the dialog works
        // with both.
        Ini = ini_.get();
        form_ = std::make_unique<TSetupForm>();
    }
    // The dialog goes first, while its settings still exist. The language is shared by the whole
    // program, so it is set back to 0 for the tests that follow.
    void TearDown() override {
        form_.reset();
        Ini = nullptr;
        LangSelect(0);
    }

    // Showing the dialog also loads the stored settings into its controls, so values meant to
    // appear there must be in Ini before this call. The focus tests need the window to be active.
    void Open() {
        form_->show();
        QApplication::setActiveWindow(form_.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    }
    template <class Control>
    Control* Find(const char* name) const {
        auto* control = form_->findChild<Control*>(QString::fromLatin1(name));
        // Reports the name of a control that was not found, which a misspelt name or a wrong
        // control type would cause.
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    QLineEdit* Edit(const char* name) const { return Find<QLineEdit>(name); }
    void Click(const char* name) { QTest::mouseClick(Find<QPushButton>(name), Qt::LeftButton); }
    // Deletes the old text first, so an empty text leaves the field empty.
    void SetText(const char* name, const QString& text) {
        QLineEdit* edit = Edit(name);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    // Types into the limit field from its start and leaves it.
    void TypeLimitAndLeave(const QString& text) {
        QLineEdit* limit = Edit("MaskEditFileLimit");
        limit->setFocus();
        limit->selectAll();
        QTest::keyClick(limit, Qt::Key_Delete);
        // Deleting need not leave the cursor at the start, and the digits go in where the cursor
        // stands.
        limit->home(false);
        QTest::keyClicks(limit, text);
        // Moving the focus away is what stores the limit; the events are then processed so that
        // the result can be checked at once.
        Edit("EditFileMask")->setFocus();
        QApplication::processEvents();
    }
    std::vector<QString> BoxTexts() const {
        std::vector<QString> texts;
        texts.reserve(dialogs_.boxes.size());
        for (const auto& box : dialogs_.boxes) texts.push_back(box.text);
        return texts;
    }

    // Members are destroyed in reverse order: the dialog, the scripted answers, the settings, then
    // the folder. The settings write their file when they go, so the folder has to outlive them.
    test::TempDir dir_;
    std::unique_ptr<TIni> ini_;
    test::ScriptedDialogs dialogs_;
    std::unique_ptr<TSetupForm> form_;
};

TEST_F(SetupFormTest, TheLimitIsClampedAndStoredWhenItsFieldIsLeft) {
    struct Case {
        const char* typed;
        const char* shown;
        uint32_t stored;
    };
    // The first case spells the bytes out, which checks kMiB along with the clamping. 2500 is cut
    // to 1900, 1900 and 1899 stay as typed on either side of the edge, and an empty field counts
    // as 0.
    const Case cases[] = {
        {"2500", "1900", 1992294400u}, {"1900", "1900", 1900 * kMiB},
        {"1899", "1899", 1899 * kMiB}, {"", "0", 0},
        {"7", "7", 7 * kMiB},
    };
    Open();
    for (const Case& c : cases) {
        TypeLimitAndLeave(QString::fromLatin1(c.typed));
        EXPECT_EQ(Edit("MaskEditFileLimit")->text(), c.shown) << c.typed;
        EXPECT_EQ(Ini->MaxFileLen.load(), c.stored) << c.typed;
    }
    // Cancel does not take back what leaving the field stored.
    TypeLimitAndLeave("2500");
    Click("CancelButton");
    EXPECT_FALSE(form_->isVisible());
    // The last case of the loop left 7 MiB, so this value can come only from the text typed before
    // Cancel.
    EXPECT_EQ(Ini->MaxFileLen.load(), 1992294400u);
}

// Enter and the two buttons store a limit typed but not yet left; Escape closes as Cancel does,
// dropping it.
TEST_F(SetupFormTest, EnterAndTheButtonsStoreATypedLimitEscapeDropsIt) {
    // The folder has to exist, or OK would stop to ask whether to create it.
    std::filesystem::create_directory(dir_.Join("out"));
    struct Case {
        const char* how;
        Qt::Key key;  // Qt::Key_unknown: the button is clicked
        const char* button;
        const char* typed;
        uint32_t stored;
    };
    // The same typed 12 ends differently in the last two cases: Escape leaves the 700 MiB set
    // before, a click on Cancel leaves 12 MiB.
    const Case cases[] = {
        {"Enter", Qt::Key_Return, nullptr, "2500", 1900 * kMiB},
        {"OK clicked", Qt::Key_unknown, "OkButton", "2500", 1900 * kMiB},
        {"Escape", Qt::Key_Escape, nullptr, "12", 700 * kMiB},
        {"Cancel clicked", Qt::Key_unknown, "CancelButton", "12", 12 * kMiB},
    };
    for (const Case& c : cases) {
        // Set anew for each case and before the dialog is shown, so that neither the stored value
        // nor the field carries over from the case before.
        Ini->MaxFileLen = 700 * kMiB;
        Open();
        SetText("InFolderEdit", "/media/card");
        SetText("OutFolderEdit", QString::fromStdString(dir_.Join("out")));
        QLineEdit* limit = Edit("MaskEditFileLimit");
        limit->setFocus();
        limit->selectAll();
        QTest::keyClick(limit, Qt::Key_Delete);
        limit->home(false);
        QTest::keyClicks(limit, QString::fromLatin1(c.typed));
        if (c.button != nullptr) {
            Click(c.button);
        } else {
            QTest::keyClick(limit, c.key);
        }
        EXPECT_FALSE(form_->isVisible()) << c.how;
        EXPECT_EQ(Ini->MaxFileLen.load(), c.stored) << c.how;
    }
}

TEST_F(SetupFormTest, TheWheelSwitchesTheLanguageOnlyWhenTheListHasTheFocus) {
    Open();
    QComboBox* languages = Find<QComboBox>("ComboBoxLanguage");
    Edit("EditFileMask")->setFocus();
    bool wentPast = false;
    // -120 is one notch of an ordinary wheel, turned down. wentPast tells whether the list let the
    // event through, so that something around it could still use it.
    ASSERT_TRUE(test::WindowSystemWheel(languages, -120, &wentPast));
    EXPECT_TRUE(wentPast) << "the list kept the wheel";
    EXPECT_EQ(languages->currentIndex(), 0);
    EXPECT_EQ(LangCurrentIndex(), 0);
    EXPECT_EQ(form_->windowTitle(), "Program setup");

    languages->setFocus();
    // With the focus in the list the same notch moves from entry 0 to entry 1, and the language
    // changes at once, without OK.
    ASSERT_TRUE(test::WindowSystemWheel(languages, -120));
    EXPECT_EQ(languages->currentIndex(), 1);
    EXPECT_EQ(LangCurrentIndex(), 1);
}

TEST_F(SetupFormTest, ALimitOfNoWholeMiBIsShownRoundedDownAndStoredSoOnceLeft) {
    // 700 * 1048576 + 12345 = 734015545 bytes. Divided by 1048576 this gives 700 with 12345 left
    // over, and the rest is dropped in the field.
    Ini->MaxFileLen = 700 * kMiB + 12345;
    Open();
    EXPECT_EQ(Edit("MaskEditFileLimit")->text(), "700");
    // The field must have the focus before it can lose it. Nothing is typed in between: leaving
    // the field is enough to store the rounded value.
    Edit("MaskEditFileLimit")->setFocus();
    Edit("EditFileMask")->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(Ini->MaxFileLen.load(), 700 * kMiB);
}

TEST_F(SetupFormTest, OkChecksTheFoldersBeforeStoringAnything) {
    const std::string existing = dir_.Join("out");
    std::filesystem::create_directory(existing);
    // A plain file standing where a parent folder is needed makes creating a-file/sub fail,
    // whatever rights the test runs with.
    test::WriteFile(dir_.Join("a-file"), "x");
    struct Case {
        const char* name;
        std::string in, out;
        std::vector<int> answers;
        std::vector<QString> boxes;
        std::vector<int> flags;
        bool stored;
    };
    const Case cases[] = {
        {"no input folder", "", existing, {}, {"Input folder is not defined"}, {kMbError}, false},
        {"no output folder",
         "/media/card",
         "",
         {},
         {"Output folder is not defined"},
         {kMbError},
         false},
        {"output folder exists", "/media/card", existing, {}, {}, {}, true},
        {"missing folder, answered No",
         "/media/card",
         dir_.Join("new/deeper"),
         {kIdNo},
         {"Output folder does not exist, create?"},
         {kMbQuestion},
         false},
        {"a folder that cannot be made",
         "/media/card",
         dir_.Join("a-file/sub"),
         {kIdYes},
         {"Output folder does not exist, create?", "Folder cannot be created"},
         {kMbQuestion, kMbError},
         false},
        {"blanks are an input folder", "  ", existing, {}, {}, {}, true},
    };
    int run = 0;
    for (const Case& c : cases) {
        // Settings of their own for each case: the last ones are written when they go.
        ini_ = std::make_unique<TIni>(dir_.Join("settings" + std::to_string(++run) + ".ini"));
        // The assignment above has just destroyed the settings Ini pointed to, so the pointer is
        // renewed before the dialog touches it.
        Ini = ini_.get();
        dialogs_.boxes.clear();
        // Only questions need an answer. The folder that cannot be made shows two boxes but has
        // one answer, as the second box merely informs.
        dialogs_.answers.assign(c.answers.begin(), c.answers.end());
        Open();
        SetText("InFolderEdit", QString::fromStdString(c.in));
        SetText("OutFolderEdit", QString::fromStdString(c.out));
        // A setting that has nothing to do with the folders: if it stays off after a refusal, OK
        // stored nothing before its checks were done.
        Find<QCheckBox>("CheckBoxAutoScan")->setChecked(true);
        Click("OkButton");
        EXPECT_EQ(BoxTexts(), c.boxes) << c.name;
        // Bounded by both lists, because a differing number of boxes was reported above without
        // ending the test.
        for (size_t i = 0; i < dialogs_.boxes.size() && i < c.flags.size(); ++i) {
            EXPECT_EQ(dialogs_.boxes[i].flags, c.flags[i]) << c.name;
            EXPECT_EQ(dialogs_.boxes[i].title, "Program setup") << c.name;
        }
        EXPECT_EQ(form_->isVisible(), !c.stored) << c.name;
        EXPECT_EQ(Ini->AutoScan.load(), c.stored) << c.name;
        // Stored folders get a slash at the end: "/media/card" becomes "/media/card/", and the two
        // blanks become "  /". After a refusal the new settings still have empty paths.
        EXPECT_EQ(Ini->InPath(), c.stored ? c.in + "/" : "") << c.name;
        EXPECT_EQ(Ini->OutPath(), c.stored ? c.out + "/" : "") << c.name;
        // What OK took is on disk at once, before any close: a crash keeps it. A refused OK
        // writes nothing.
        const std::string written = test::ReadFile(Ini->FilePath());
        EXPECT_EQ(written.find("AUTOSCAN=1") != std::string::npos, c.stored) << c.name << written;
        if (c.stored) {
            EXPECT_NE(written.find("IN_PATH=" + c.in + "/"), std::string::npos) << c.name;
        }
        // A refused OK leaves the dialog open. It is hidden so that the next Open shows it afresh
        // and loads that case's settings.
        form_->hide();
    }
    // After No, not even the upper folder of new/deeper may have been made.
    EXPECT_FALSE(std::filesystem::exists(dir_.Join("new")));
}

// The settings file cannot be written: the box names it and says why; what OK took holds for the
// run all the same.
TEST_F(SetupFormTest, ASettingsFileThatCannotBeWrittenIsToldAtOk) {
    test::WriteFile(dir_.Join("a-file"), "x");
    // The path leads through a plain file as if it were a folder, so the settings file cannot be
    // created there.
    ini_ = std::make_unique<TIni>(dir_.Join("a-file/settings.ini"));
    Ini = ini_.get();
    const std::string out = dir_.Join("out");
    std::filesystem::create_directory(out);
    Open();
    SetText("InFolderEdit", "/media/card");
    SetText("OutFolderEdit", QString::fromStdString(out));
    Click("OkButton");
    ASSERT_EQ(dialogs_.boxes.size(), 1u);
    const QString box = dialogs_.boxes[0].text;
    EXPECT_EQ(dialogs_.boxes[0].flags, kMbError);
    // The box has three parts on lines of their own: the heading, the settings file's path and the
    // reason.
    EXPECT_TRUE(box.startsWith(QString::fromStdString("Write error\n" + Ini->FilePath() + "\n")))
        << box.toStdString();
    EXPECT_TRUE(box.endsWith("a part of the path is not a folder")) << box.toStdString();
    // A failed write does not count as a refusal: the dialog closes and Ini holds the new folder.
    EXPECT_FALSE(form_->isVisible());
    EXPECT_EQ(Ini->InPath(), "/media/card/");
}

TEST_F(SetupFormTest, AMissingOutputFolderAnsweredYesIsMadeWithItsParents) {
    const std::string out = dir_.Join("new/deeper");
    // One answer is enough for two boxes, since the second only confirms that the folder was
    // created.
    dialogs_.answers = {kIdYes};
    Open();
    SetText("InFolderEdit", "/media/card");
    SetText("OutFolderEdit", QString::fromStdString(out));
    SetText("EditFileMask", "%D-%R");
    Click("OkButton");
    EXPECT_EQ(BoxTexts(), (std::vector<QString>{"Output folder does not exist, create?",
                                                "Folder was created succesfully"}));
    ASSERT_EQ(dialogs_.boxes.size(), 2u);
    EXPECT_EQ(dialogs_.boxes[1].flags, kMbInformation);
    // Neither new nor new/deeper existed, so both levels had to be created.
    EXPECT_TRUE(std::filesystem::is_directory(out));
    EXPECT_FALSE(form_->isVisible());
    EXPECT_EQ(Ini->InPath(), "/media/card/");
    EXPECT_EQ(Ini->OutPath(), out + "/");
    EXPECT_EQ(Ini->FileMask(), "%D-%R");
    // Shown again, the stored folders come back with their separators.
    Open();
    EXPECT_EQ(Edit("OutFolderEdit")->text().toStdString(), out + "/");
}

TEST_F(SetupFormTest, TheBrowserFillsAnEditAndStoresNothingUntilOk) {
    // The first browse picks a folder; the second gets an empty result, which counts as cancelled.
    dialogs_.files = {"/media/card", ""};
    Open();
    Click("InFolderButton");
    EXPECT_EQ(Edit("InFolderEdit")->text(), "/media/card");
    ASSERT_EQ(dialogs_.fileDialogs.size(), 1u);
    EXPECT_EQ(dialogs_.fileDialogs[0].title, "Select folder");
    // The choice is in the field alone. It reaches Ini with OK, which also adds the slash missing
    // here.
    EXPECT_EQ(Ini->InPath(), "");
    SetText("OutFolderEdit", "/kept");
    Click("OutFolderButton");  // cancelled
    EXPECT_EQ(Edit("OutFolderEdit")->text(), "/kept");
}

TEST_F(SetupFormTest, ASecondLanguageAppliesAtOnceAndCancelTakesItBack) {
    Open();
    EXPECT_EQ(form_->windowTitle(), "Program setup");
    QComboBox* languages = Find<QComboBox>("ComboBoxLanguage");
    ASSERT_EQ(languages->count(), 2);
    languages->setFocus();
    QTest::keyClick(languages, Qt::Key_Down);
    EXPECT_EQ(languages->currentIndex(), 1);
    EXPECT_EQ(LangCurrentIndex(), 1);
    // LangText already answers in the new language, so this compares the title with the current
    // texts. The next check makes sure that they are not the English ones.
    EXPECT_EQ(form_->windowTitle().toStdString(), LangText(44));
    EXPECT_NE(form_->windowTitle(), "Program setup");
    EXPECT_EQ(Find<QPushButton>("OkButton")->text().toStdString(), LangText(206));
    Click("CancelButton");
    EXPECT_EQ(LangCurrentIndex(), 0);
    EXPECT_EQ(form_->windowTitle(), "Program setup");
    // The switch was made for the whole program while the dialog was open, but the stored language
    // was not touched.
    EXPECT_EQ(Ini->Language.load(), 0);

    // Escape is a Cancel too.
    Open();
    // The pointer to the list is still good, because closing hides the dialog and does not destroy
    // it.
    QTest::keyClick(languages, Qt::Key_Down);
    EXPECT_EQ(LangCurrentIndex(), 1);
    QTest::keyClick(form_.get(), Qt::Key_Escape);
    EXPECT_FALSE(form_->isVisible());
    EXPECT_EQ(LangCurrentIndex(), 0);

    // OK keeps it.
    std::filesystem::create_directory(dir_.Join("out"));
    Open();
    SetText("InFolderEdit", "/media/card");
    SetText("OutFolderEdit", QString::fromStdString(dir_.Join("out")));
    QTest::keyClick(languages, Qt::Key_Down);
    Click("OkButton");
    EXPECT_EQ(Ini->Language.load(), 1);
    EXPECT_EQ(LangCurrentIndex(), 1);
}

TEST_F(SetupFormTest, AStoredLanguageOutsideTheListIsStoredAsTheLanguageInUse) {
    // Two languages are offered, with indexes 0 and 1, so 7 matches no entry: the list shows no
    // choice while the texts stay in English.
    Ini->Language = 7;
    std::filesystem::create_directory(dir_.Join("out"));
    Open();
    EXPECT_EQ(Find<QComboBox>("ComboBoxLanguage")->currentIndex(), -1);
    EXPECT_EQ(form_->windowTitle(), "Program setup");
    SetText("InFolderEdit", "/media/card");
    SetText("OutFolderEdit", QString::fromStdString(dir_.Join("out")));
    Click("OkButton");
    EXPECT_FALSE(form_->isVisible());
    // With no entry chosen, OK stores the index of the language in use, 0, and not -1 or the old
    // 7.
    EXPECT_EQ(Ini->Language.load(), 0);
}

TEST_F(SetupFormTest, ShowingLoadsTheStoredSettingsAfresh) {
    Ini->SetInPath("/media/card");
    Ini->AutoScan = true;
    Ini->GpsExtract = false;
    Open();
    // Changed and then cancelled, so that the second showing must replace the text left in the
    // field with the stored folder.
    SetText("InFolderEdit", "/elsewhere");
    Click("CancelButton");
    Open();
    EXPECT_EQ(Edit("InFolderEdit")->text(), "/media/card/");
    // No mask was set in this test, so this is the default one.
    EXPECT_EQ(Edit("EditFileMask")->text(), "%D_%T");
    EXPECT_TRUE(Find<QCheckBox>("CheckBoxAutoScan")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>("CheckBoxGPSExtract")->isChecked());
    EXPECT_EQ(form_->size(), QSize(kSetupClientWidth, kSetupClientHeight));
}

}  // namespace
}  // namespace zopt
