/*
 * Drives the configuration utility's real window through its New, Open and Save actions and checks
 * the boxes, the status text and the layout file that results. Tick sets the boxes, Open and Save
 * trigger the actions while ScriptedForm answers the file dialogs, and ManagerFlags decodes the
 * written file to compare it with what was ticked. The layout flags and the string code's clock
 * are shared by the whole process, so init() and cleanup() reset the string code around each test,
 * and ManagerFlags overwrites the flags. Each test gets its own window and temporary folder.
 */
#include <QAction>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>
#include <QtTest/QtTest>
#include <bitset>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cfgtool/window/form_main.h"
#include "cfgtool/window/layout_list_texts.h"
#include "layout_codec/string_code.h"
#include "platform/ini_file.h"
#include "platform/io_fault.h"
#include "support/temp_dir.h"

namespace zopt {
namespace {

using Flags = std::bitset<kCfgFlagCount>;

// The real window with its two file dialogs answered by the test.
class ScriptedForm : public TFormMain {
  public:
    std::optional<QString> openAnswer;  // nullopt: the user cancels
    std::optional<QString> saveAnswer;
    // Recorded before the answer is looked at, so a cancelled save still shows which name the
    // window proposed.
    QString offeredSaveName;

  protected:
    bool ChooseOpenFile(QString* fileName) override {
        if (!openAnswer) return false;
        *fileName = *openAnswer;
        return true;
    }
    bool ChooseSaveFile(const QString& proposed, QString* fileName) override {
        offeredSaveName = proposed;
        if (!saveAnswer) return false;
        *fileName = *saveAnswer;
        return true;
    }
};

// Each save gets a different clock, so two saves always draw different start codes.
uint64_t StepClock() {
    // The counter lives as long as the process and init() does not rewind it, so values never
    // repeat between tests either; the first call returns 1'000'001.
    static uint64_t now = 1'000'000;
    return ++now;
}

// Flags 0, 2, 4 and so on are set; the complement gives the odd ones, so the two patterns together
// try each flag both on and off.
Flags Alternating() {
    Flags flags;
    for (int i = 0; i < kCfgFlagCount; i += 2) flags[i] = true;
    return flags;
}

QString Q(const std::string& path) {
    return QString::fromStdString(path);
}

}  // namespace

// Qt Test runs init() before and cleanup() after every test function, and takes the private slots
// as the tests. The helpers stand in the ordinary private section for that reason: moved under the
// slots, one without parameters would be run as a test.
class FormMainTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<test::TempDir> dir_;
    // Declared after dir_, so the window is destroyed before the folder its files lie in.
    std::unique_ptr<ScriptedForm> form_;

    // Looked up by object name on each call, because init() replaces the window. The helpers use
    // the result unchecked; WindowHasItsFixedLayout is where a missing list is reported.
    QTableWidget* List() const {
        return form_->findChild<QTableWidget*>(QStringLiteral("ListViewControls"));
    }
    QAction* Action(const char* name) const {
        return form_->findChild<QAction*>(QString::fromLatin1(name));
    }
    Flags Boxes() const {
        Flags flags;
        for (int i = 0; i < kCfgFlagCount; ++i) {
            flags[i] = List()->item(i, 0)->checkState() == Qt::Checked;
        }
        return flags;
    }
    // Sets every row, ticked or not, so the boxes match the flags whatever state they were in
    // before.
    void Tick(const Flags& flags) {
        for (int i = 0; i < kCfgFlagCount; ++i) {
            List()->item(i, 0)->setCheckState(flags[i] ? Qt::Checked : Qt::Unchecked);
        }
    }
    // The answer stays in place after the call, so a later trigger of the same action gets it
    // again; a test that wants a cancel has to reset openAnswer first.
    void Open(const std::string& path) {
        form_->openAnswer = Q(path);
        Action("FileOpen1")->trigger();
    }
    void Save(const std::string& path) {
        form_->saveAnswer = Q(path);
        Action("FileSave1")->trigger();
    }
    // Reads the file afresh on each call; a missing file, section or key gives the empty string.
    static std::string CfgStringOf(const std::string& path) {
        return platform::IniFile(path).ReadString("Configuration", "CfgString", "");
    }
    // What the manager sees in the file: the flags after its own decoding.
    static std::optional<Flags> ManagerFlags(const std::string& path) {
        // Starting from fresh flags keeps those of an earlier step from passing for the file's.
        // The window's process shares these flags, so a test that checks what an action left in
        // them must do so before calling this.
        CfgBitsInit();
        if (!CfgBitsDecode(CfgStringOf(path))) return std::nullopt;
        Flags flags;
        for (int i = 0; i < kCfgFlagCount; ++i) flags[i] = CfgBitGet(i);
        return flags;
    }

  private slots:
    void init() {
        // The reset comes before the clock is set so that it cannot undo it, and both come before
        // the window exists.
        StringCodeResetForTests();
        SetStringCodeClock(&StepClock);
        dir_ = std::make_unique<test::TempDir>();
        form_ = std::make_unique<ScriptedForm>();
        // Qt reports a child widget as visible only when its window is shown, which the tool bar
        // check needs.
        form_->show();
    }
    void cleanup() {
        form_.reset();
        dir_.reset();
        // Keeps StepClock and the state drawn from it from reaching whatever runs next.
        StringCodeResetForTests();
    }

    void WindowHasItsFixedLayout() {
        QCOMPARE(form_->windowTitle(),
                 QStringLiteral("ZOPT-H264 V1.16 Manager Configuration Utility"));
        QCOMPARE(form_->size(), QSize(833, 568));
        // Equal minimum and maximum sizes are what stops the user from resizing the window.
        QCOMPARE(form_->minimumSize(), form_->maximumSize());
        // pixelSize() gives -1 for a font sized in points, so this also checks that the size was
        // set in pixels.
        QCOMPARE(form_->font().pixelSize(), 13);
        QCOMPARE(form_->font().family(), QStringLiteral("Arial"));
        for (const char* name : {"ToolBar1", "StatusBar"}) {
            QVERIFY2(form_->findChild<QWidget*>(QString::fromLatin1(name)) != nullptr, name);
        }
        QVERIFY(form_->findChild<QToolBar*>(QStringLiteral("ToolBar1"))->isVisible());

        struct ActionCase {
            const char* name;
            const char* caption;
            const char* hint;
            QKeySequence shortcut;
        };
        const ActionCase actions[] = {
            {"FileNew1", "&New", "New", QKeySequence(QStringLiteral("Ctrl+N"))},
            {"FileOpen1", "&Open", "Open", QKeySequence(QStringLiteral("Ctrl+O"))},
            {"FileSave1", "&Save", "Save", QKeySequence(QStringLiteral("Ctrl+S"))},
        };
        const QList<QAction*> onBar =
            form_->findChild<QToolBar*>(QStringLiteral("ToolBar1"))->actions();
        for (const auto& c : actions) {
            QAction* action = Action(c.name);
            QVERIFY2(action != nullptr, c.name);
            QCOMPARE(action->text(), QString::fromLatin1(c.caption));
            QCOMPARE(action->toolTip(), QString::fromLatin1(c.hint));
            QCOMPARE(action->shortcut(), c.shortcut);
            QVERIFY2(onBar.contains(action), c.name);
        }

        QTableWidget* list = List();
        QVERIFY(list != nullptr);
        QCOMPARE(list->rowCount(), kCfgFlagCount);
        QCOMPARE(list->columnCount(), 2);
        QCOMPARE(list->horizontalHeaderItem(0)->text(), QStringLiteral("Отображать объект"));
        QCOMPARE(list->horizontalHeaderItem(1)->text(),
                 QStringLiteral("Название и расположение объекта"));
        QCOMPARE(list->columnWidth(0), 130);
        QCOMPARE(list->columnWidth(1), 660);
        QVERIFY(list->showGrid());
        QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(!list->horizontalHeader()->sectionsClickable());
        // Widths are measured in the list's own font. The 12 pixels added below leave room around
        // the text in the 660-pixel column: a text of 648 pixels passes, one of 649 fails.
        const QFontMetrics metrics(list->font());
        for (int i = 0; i < kCfgFlagCount; ++i) {
            QVERIFY(list->item(i, 0)->text().isEmpty());
            QVERIFY(list->item(i, 0)->flags() & Qt::ItemIsUserCheckable);
            QCOMPARE(list->item(i, 1)->text(), QString::fromUtf8(kLayoutListTexts[i]));
            // The whole path must be readable without widening the column.
            QVERIFY2(metrics.horizontalAdvance(list->item(i, 1)->text()) + 12 <= 660,
                     kLayoutListTexts[i]);
        }
        // The loop compares the rows with kLayoutListTexts, so a mistake in that table would go
        // unnoticed there; these two literals pin rows 0 and 64 independently.
        QCOMPARE(list->item(0, 1)->text(), QStringLiteral("Конвертирование данных/Удаление"));
        QCOMPARE(list->item(64, 1)->text(),
                 QStringLiteral("Настройка/Настройка рекордера/Видео/Дополнительно..."));

        // The scripted answers bypass these dialogs, so their settings are checked on the objects
        // themselves.
        for (const char* name : {"OpenDialog", "SaveDialog"}) {
            auto* dialog = form_->findChild<QFileDialog*>(QString::fromLatin1(name));
            QVERIFY2(dialog != nullptr, name);
            QCOMPARE(dialog->nameFilters(), QStringList({QStringLiteral("INI Files (*.ini)"),
                                                         QStringLiteral("All Files (*)")}));
        }
        auto* saveDialog = form_->findChild<QFileDialog*>(QStringLiteral("SaveDialog"));
        QCOMPARE(saveDialog->defaultSuffix(), QStringLiteral("ini"));
        // Saving into an existing file updates it and keeps its other entries, so the dialog does
        // not ask about overwriting.
        QVERIFY(saveDialog->testOption(QFileDialog::DontConfirmOverwrite));
        QCOMPARE(form_->findChild<QFileDialog*>(QStringLiteral("OpenDialog"))->fileMode(),
                 QFileDialog::ExistingFile);
    }

    void StartShowsEverythingAndSavesAllFlags() {
        QCOMPARE(Boxes(), Flags().set());
        const std::string path = dir_->Join("layout.ini");
        Save(path);
        QCOMPARE(form_->StatusText(), QStringLiteral("Save result: OK"));
        QCOMPARE(CfgStringOf(path).size(), size_t{18});
        QCOMPARE(ManagerFlags(path), std::optional<Flags>(Flags().set()));
        QCOMPARE(platform::IniFile(path).ReadString("RecSettings", "parameter", ""),
                 std::string("value"));
    }

    void NewTicksEveryBoxAndClearsTheFlags() {
        // Each thing that New must reset is first put out of place: the failed open leaves a
        // status, Tick clears half the boxes, and flag 7 is set.
        Open(dir_->Join("missing.ini"));
        QCOMPARE(form_->StatusText(), QStringLiteral("Open result: error"));
        Tick(Alternating());
        CfgBitSet(7, true);
        Action("FileNew1")->trigger();
        QCOMPARE(Boxes(), Flags().set());
        // The boxes and the shared flags are separate states: after New all boxes are ticked while
        // all flags are clear.
        for (int i = 0; i < kCfgFlagCount; ++i) QVERIFY(!CfgBitGet(i));
        QVERIFY(form_->StatusText().isEmpty());
    }

    void SavedPatternOpensAgain() {
        // None of these equals the all-ticked state that New leaves, so a match after opening can
        // only come from the file. The last one has flag 64 alone, which lies beyond a 64-bit
        // word.
        const Flags patterns[] = {Flags(), Alternating(), ~Alternating(), Flags().set(64)};
        for (const Flags& pattern : patterns) {
            const std::string path = dir_->Join("pattern.ini");
            Tick(pattern);
            Save(path);
            QCOMPARE(form_->StatusText(), QStringLiteral("Save result: OK"));
            Action("FileNew1")->trigger();
            Open(path);
            QCOMPARE(form_->StatusText(), QStringLiteral("Open result: OK"));
            QCOMPARE(Boxes(), pattern);
            QCOMPARE(ManagerFlags(path), std::optional<Flags>(pattern));
        }
    }

    void OpenedFileIsOfferedBySave() {
        const std::string path = dir_->Join("offered.ini");
        Save(path);
        // Saving a second file makes other.ini the latest name, so an offer of offered.ini must
        // come from the opening.
        const std::string other = dir_->Join("other.ini");
        Save(other);
        Open(path);
        form_->saveAnswer.reset();
        Action("FileSave1")->trigger();  // cancelled: only look at what was offered
        QCOMPARE(form_->offeredSaveName, Q(path));
    }

    void BadLayoutFilesAreRefusedAndChangeNoBox() {
        const std::string good = dir_->Join("good.ini");
        // Only flag 64 is set here, so that flag turning up later would show that a refused text
        // had still reached the flags.
        Tick(Flags().set(64));
        Save(good);
        std::string altered = CfgStringOf(good);
        // Picks a letter that differs from the one present, so the text is altered whatever the
        // save drew.
        altered[9] = altered[9] == 'K' ? 'q' : 'K';
        const std::string otherKey = CfgStringOf(good);

        // All but the first three cases derive from a text that is valid as saved. The cut leaves
        // 17 of its 18 characters; the blank replaces the one at index 9 and keeps the length: 9 +
        // 1 + 8 = 18.
        struct Case {
            const char* name;
            std::string content;  // empty: no file at all
        };
        const Case cases[] = {
            {"no file", ""},
            {"no Configuration section", "[RecSettings]\nparameter=value\n"},
            {"empty CfgString", "[Configuration]\nCfgString=\n"},
            {"altered CfgString", "[Configuration]\nCfgString=" + altered + "\n"},
            {"text under another key", "[Configuration]\nCfg=" + otherKey + "\n"},
            {"text cut short", "[Configuration]\nCfgString=" + otherKey.substr(0, 17) + "\n"},
            {"blank inside", "[Configuration]\nCfgString=" + otherKey.substr(0, 9) + " " +
                                 otherKey.substr(10) + "\n"},
        };
        const Flags before = Alternating();
        for (const auto& c : cases) {
            const std::string path = dir_->Join("bad.ini");
            // All cases share one path, so the previous case's file has to go before the one that
            // wants no file.
            std::remove(path.c_str());
            if (!c.content.empty()) test::WriteFile(path, c.content);
            Tick(before);
            // Comes after Tick so that nothing ticking may do to the flags remains. Boxes and
            // flags now disagree on purpose: box 5 is clear and flag 5 set, box 64 is ticked and
            // flag 64 clear, so copying either way would be noticed.
            CfgBitsInit();
            CfgBitSet(5, true);
            Open(path);
            QVERIFY2(form_->StatusText() == QStringLiteral("Open result: error"), c.name);
            QVERIFY2(Boxes() == before, c.name);
            QVERIFY2(CfgBitGet(5) && !CfgBitGet(64), c.name);
        }
    }

    void SaveKeepsTheFilesOtherEntries() {
        const std::string path = dir_->Join("zopt_h264_v1.ini");
        // Holds a comment, a foreign section and foreign keys beside the ones a save writes. The
        // old CfgString must give way to the new text, while Note in the same section stays.
        test::WriteFile(path,
                        "; written by hand\n"
                        "[Other]\nkeep=1\n"
                        "[RecSettings]\nFRAME_RATE=25\n"
                        "[Configuration]\nCfgString=old\nNote=kept too\n");
        Tick(Alternating());
        Save(path);
        QCOMPARE(form_->StatusText(), QStringLiteral("Save result: OK"));
        const platform::IniFile ini(path);
        QCOMPARE(ini.ReadString("Other", "keep", ""), std::string("1"));
        QCOMPARE(ini.ReadString("RecSettings", "FRAME_RATE", ""), std::string("25"));
        QCOMPARE(ini.ReadString("RecSettings", "parameter", ""), std::string("value"));
        QCOMPARE(ini.ReadString("Configuration", "Note", ""), std::string("kept too"));
        QVERIFY(ini.Text().find("; written by hand") != std::string::npos);
        QCOMPARE(ManagerFlags(path), std::optional<Flags>(Alternating()));
    }

    void SameChoiceSavedTwiceGivesTwoValidTexts() {
        const std::string first = dir_->Join("first.ini");
        const std::string second = dir_->Join("second.ini");
        Tick(Alternating());
        Save(first);
        Save(second);
        // The start code makes equal choices differ as text, so layouts can be compared only by
        // their decoded flags.
        QVERIFY(CfgStringOf(first) != CfgStringOf(second));
        QCOMPARE(ManagerFlags(first), std::optional<Flags>(Alternating()));
        QCOMPARE(ManagerFlags(second), std::optional<Flags>(Alternating()));
    }

    void UnwritablePlacesGiveSaveError() {
        const std::string regular = dir_->Join("plain.txt");
        test::WriteFile(regular, "not a folder");
        // These fail by the shape of the path and not by permissions, so they also fail for a root
        // user, whom permission bits do not stop.
        const std::string cases[] = {
            regular + "/layout.ini",           // parent is a regular file
            dir_->Join("missing/layout.ini"),  // parent does not exist
            dir_->Path(),                      // a folder, not a file
        };
        for (const std::string& path : cases) {
            Save(path);
            QVERIFY2(form_->StatusText() == QStringLiteral("Save result: error"), path.c_str());
        }
        QCOMPARE(test::ReadFile(regular), std::string("not a folder"));
    }

    // Every file operation of a save made to fail in turn: told with its reason and path, and the
    // old file stays whole with nothing beside it; only a failed flush of the folder, after the
    // new file is in place, goes unseen.
    void EveryFailedStepOfASaveIsToldAndKeepsTheOldFile() {
        const std::string path = dir_->Join("layout.ini");
        const std::string old = "[Other]\nkeep=1\n";
        // Lists the whole folder, so a temporary file left behind by a failed save shows up. The
        // order of a directory listing is unspecified, but the one expected entry makes that
        // harmless.
        auto names = [&] {
            std::vector<std::string> found;
            for (const auto& e : std::filesystem::directory_iterator(dir_->Path()))
                found.push_back(e.path().filename().string());
            return found;
        };
        Tick(Alternating());
        test::WriteFile(path, old);
        // A save without a fault counts the operations; the loop then fails each by number. With a
        // count of 6, say, n runs from 1 to 6. SaveCfg is called directly because the action does
        // not hand out the IoError.
        platform::ResetIoFault();
        QVERIFY(form_->SaveCfg(Q(path)));
        const uint64_t operations = platform::IoOperationCount();
        QVERIFY(operations > 0);
        for (uint64_t n = 1; n <= operations; ++n) {
            const std::string step = "operation " + std::to_string(n);
            // Each round starts from the same old content, so the operations keep their numbers
            // and an unwanted change can be seen.
            test::WriteFile(path, old);
            platform::ResetIoFault();
            platform::SetIoFault(n, platform::IoFaultMode::kFail);
            platform::IoError error;
            const bool ok = form_->SaveCfg(Q(path), &error);
            // The fault is lifted before the checks, so that reading the file and listing the
            // folder cannot be hit by it.
            platform::ResetIoFault();
            if (ok) {
                // A save may report success despite the fault only when the very last operation
                // failed, and the new content must then be in place.
                QVERIFY2(n == operations, step.c_str());
                QVERIFY2(test::ReadFile(path) != old, step.c_str());
            } else {
                // rfind with position 0 is a prefix test: the error may name the file itself or a
                // neighbour whose name adds a suffix to it.
                QVERIFY2(error.code == EIO && error.path.rfind(path, 0) == 0,
                         (step + ": " + error.Message()).c_str());
                QVERIFY2(test::ReadFile(path) == old, step.c_str());
            }
            QVERIFY2(names() == std::vector<std::string>{"layout.ini"}, step.c_str());
        }
    }

    void CancelledDialogsClearTheStatus() {
        // Both halves first produce a status, an error here and a success below, since an already
        // empty one would prove nothing about the cancel.
        Open(dir_->Join("missing.ini"));
        QVERIFY(!form_->StatusText().isEmpty());
        form_->openAnswer.reset();
        Action("FileOpen1")->trigger();
        QVERIFY(form_->StatusText().isEmpty());

        Save(dir_->Join("cancel.ini"));
        QVERIFY(!form_->StatusText().isEmpty());
        form_->saveAnswer.reset();
        Action("FileSave1")->trigger();
        QVERIFY(form_->StatusText().isEmpty());
    }
};

}  // namespace zopt

// Creates the application object the widgets need and runs the tests. The class with Q_OBJECT is
// defined in a source file, so its moc output has to be included below for the program to link.
QTEST_MAIN(zopt::FormMainTest)
#include "form_main_test.moc"
