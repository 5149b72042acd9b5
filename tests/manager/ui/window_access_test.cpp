// The main window as a screen reader and a keyboard meet it: what its controls are called, in
// which language, and the language of Qt's own buttons in its message boxes.
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>

#include "layout_codec/string_code.h"
#include "manager/ui/control_names.h"
#include "manager/ui/local_text.h"
#include "manager/ui/window_pages.h"
#include "manager_window_fixture.h"
#include "texts/text_names.h"

namespace zopt::test {
namespace {

QString ReaderNameOf(QWidget* control) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    return face != nullptr ? face->text(QAccessible::Name) : QString();
}

QString ReaderDescriptionOf(QWidget* control) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    return face != nullptr ? face->text(QAccessible::Description) : QString();
}

using WindowAccessTest = ManagerWindowTest;

// Brings to the front every page, of every page control, that holds `control`.
void BringPagesOf(QWidget* control) {
    for (QWidget* page = control; page != nullptr; page = page->parentWidget()) {
        QWidget* stack = page->parentWidget();
        auto* pages = stack != nullptr ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        if (pages != nullptr && pages->indexOf(page) >= 0) pages->setCurrentWidget(page);
    }
}

// A control without a caption is read out by its hint, in the language the window shows, and
// described by nothing more, since its name says the hint already.
TEST_F(WindowAccessTest, ControlsWithoutACaptionAreCalledByTheirHintInTheCurrentLanguage) {
    struct Case {
        const char* name;
        TextId hint;
    };
    const Case cases[] = {
        {"SpeedButtonInfo", Text::kAbout},
        {"TrackBarMDROI1", Text::kSensitivityForBrightnessChange},
        {"TrackBarMDROI2", Text::kSensitivityForObjectSize},
    };
    for (int flag = 0; flag < kCfgFlagCount; ++flag) CfgBitSet(flag, true);
    CreateForms();
    Find<QTabWidget>("PageControlRecorderSetup")->setCurrentIndex(kPageAutostart);
    QString english;
    for (const int language : {0, 1}) {
        Ini->Language = language;
        SDIAppForm->UpdateView();
        for (const Case& c : cases) {
            auto* control = Find<QWidget>(c.name);
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(ReaderNameOf(control), Local(c.hint)) << c.name << ", language " << language;
            EXPECT_EQ(ReaderDescriptionOf(control), QString()) << c.name;
        }
        if (language == 0) english = ReaderNameOf(Find<QWidget>("SpeedButtonInfo"));
    }
    EXPECT_EQ(english, QStringLiteral("About"));
    EXPECT_NE(ReaderNameOf(Find<QWidget>("SpeedButtonInfo")), english) << "not re-applied";
}

// Tab goes from the page's tab onto the record list, its first control, and Shift+Tab back: the
// list is reached without a mouse.
TEST_F(WindowAccessTest, TabReachesTheRecordListInItsPlace) {
    for (int flag = 0; flag < kCfgFlagCount; ++flag) CfgBitSet(flag, true);
    CreateShownForms();
    SDIAppForm->activateWindow();
    auto* pages = Find<QTabWidget>("PageControl1");
    pages->setCurrentIndex(kPageConversion);
    QTabBar* bar = pages->tabBar();
    bar->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(bar->hasFocus());
    QTest::keyClick(bar, Qt::Key_Tab);
    auto* list = Find<QTreeWidget>("ListViewRecord");
    EXPECT_EQ(QApplication::focusWidget(), list);
    QTest::keyClick(list, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), bar);
}

// With the keyboard on a tab bar, a reader is told that its current tab has it, and no other.
TEST_F(WindowAccessTest, OnlyTheCurrentTabOfAFocusedBarSaysItHasTheKeyboard) {
    CreateShownForms();
    SDIAppForm->activateWindow();
    auto* pages = Find<QTabWidget>("PageControl1");
    QTabBar* bar = pages->tabBar();
    bar->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(bar->hasFocus());
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(bar);
    ASSERT_NE(face, nullptr);
    for (const int current : {kPageConversion, kPageSettings}) {
        pages->setCurrentIndex(current);
        for (int i = 0; i < bar->count(); ++i) {
            const QAccessible::State state = face->child(i)->state();
            EXPECT_EQ(state.focused, i == current) << "tab " << i << ", current " << current;
        }
        EXPECT_EQ(face->focusChild(), face->child(current));
    }
}

// A hint comes up as the control's tool tip and is what a screen reader reads after the caption,
// in the window's language, unless the caption says it already.
TEST_F(WindowAccessTest, AHintIsTheToolTipAndIsReadAfterTheCaptionItDoesNotRepeat) {
    struct Case {
        const char* name;
        TextId hint;
        bool read;  // after the caption
    };
    const Case cases[] = {
        {"ButtonDeleting", Text::kDeleteSelectedRecords, true},
        {"ButtonFileTesting", Text::kVideoFileTest, true},
        {"ButtonScan", Text::kScanHint, false},          // "Scan", "Scan"
        {"ButtonFwRefresh", Text::kRefreshHint, false},  // "Refresh", "Refresh"
    };
    CreateShownForms();
    for (const int language : {0, 1}) {
        Ini->Language = language;
        SDIAppForm->UpdateView();
        for (const Case& c : cases) {
            auto* control = Find<QWidget>(c.name);
            ASSERT_NE(control, nullptr);
            const QString hint = Local(c.hint);
            EXPECT_EQ(ReaderDescriptionOf(control), c.read ? hint : QString())
                << c.name << ", language " << language;
            QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), control->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(control, &help);
            EXPECT_TRUE(QToolTip::isVisible()) << c.name;
            EXPECT_EQ(QToolTip::text(), hint) << c.name << ", language " << language;
            EXPECT_EQ(control->statusTip(), hint) << c.name;
        }
    }
    QToolTip::hideText();
}

// A real file dialog is titled, and so called by a screen reader, by the button or group that
// opens it, in the window's language; a test still finds it by its internal name. None of Qt's
// own parts of it is described by its name again.
TEST_F(WindowAccessTest, FileDialogsAreTitledAndNamedByWhatOpensThem) {
    struct Case {
        const char* button;
        const char* dialog;
        TextId title;
    };
    const Case cases[] = {
        {"ButtonCfgRead", "OpenDialog1", Text::kOpenConfigurationFile},
        {"ButtonCfgSave", "SaveDialog1", Text::kSaveConfigurationFile},
        {"ButtonFileName", "OpenDialogFileTesting", Text::kVideoFileIntegrityTest},
    };
    CreateShownForms();
    SetDialogSeam(nullptr);
    for (const int language : {0, 1}) {
        Ini->Language = language;
        SDIAppForm->UpdateView();
        for (const Case& c : cases) {
            QString objectName;
            QString title;
            QString spoken;
            QTimer::singleShot(0, [&] {
                QWidget* dialog = QApplication::activeModalWidget();
                ASSERT_NE(dialog, nullptr);
                objectName = dialog->objectName();
                title = dialog->windowTitle();
                spoken = ReaderNameOf(dialog);
                for (QWidget* part : dialog->findChildren<QWidget*>()) {
                    const QString name = ReaderNameOf(part);
                    if (name.isEmpty()) continue;
                    EXPECT_NE(ReaderDescriptionOf(part), name)
                        << c.button << ", language " << language << ": "
                        << part->objectName().toStdString();
                }
                dialog->close();
            });
            auto* button = Find<QPushButton>(c.button);
            button->setEnabled(true);
            button->click();
            EXPECT_EQ(objectName, QString::fromLatin1(c.dialog)) << c.button;
            EXPECT_EQ(title, Local(c.title)) << c.button << ", language " << language;
            EXPECT_EQ(spoken, title) << c.button << ", language " << language;
        }
    }
    SetDialogSeam(&dialogs_);
}

// Yes and No of a real message box follow the language chosen for the manager's texts.
TEST_F(WindowAccessTest, MessageBoxButtonsSpeakTheChosenLanguage) {
    struct Case {
        int language;
        const char* yes;
        const char* no;
    };
    const Case cases[] = {{1, "Да", "Нет"}, {0, "Yes", "No"}};
    CreateShownForms();
    SetDialogSeam(nullptr);
    for (const Case& c : cases) {
        Ini->Language = c.language;
        SDIAppForm->UpdateView();
        QString yes;
        QString no;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            yes = box->button(QMessageBox::Yes)->text().remove(QLatin1Char('&'));
            no = box->button(QMessageBox::No)->text().remove(QLatin1Char('&'));
            box->button(QMessageBox::No)->click();
        });
        SDIAppForm->MsgBox(QStringLiteral("?"), kMbQuestion);
        EXPECT_EQ(yes.toStdString(), c.yes) << "language " << c.language;
        EXPECT_EQ(no.toStdString(), c.no) << "language " << c.language;
    }
    SetDialogSeam(&dialogs_);
}

// A language picked in the program settings reaches Qt's own texts at once, for the dialog's own
// questions, and a cancel takes it back with the manager's texts.
TEST_F(WindowAccessTest, QtsTextsFollowALanguagePickedInTheProgramSettings) {
    CreateForms();
    auto qtYes = [] {
        return QCoreApplication::translate("QPlatformTheme", "&Yes").remove('&').toStdString();
    };
    std::string inside;
    QTimer::singleShot(0, [&] {
        auto* combo = QApplication::activeModalWidget()->findChild<QComboBox*>("ComboBoxLanguage");
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(1);
        emit combo->activated(1);
        inside = qtYes();
        QApplication::activeModalWidget()->close();
    });
    Find<QPushButton>("ButtonSetup")->click();
    EXPECT_EQ(inside, "Да");
    EXPECT_EQ(qtYes(), "Yes");
}

// Enter and the keypad's Enter press the button that has the focus, on every page, as Space
// does: a main window's buttons take only Space of themselves.
TEST_F(WindowAccessTest, EnterPressesTheFocusedButtonOnEveryPage) {
    for (int flag = 0; flag < kCfgFlagCount; ++flag) CfgBitSet(flag, true);
    CreateShownForms();
    SDIAppForm->activateWindow();
    QList<QAbstractButton*> buttons;
    for (QPushButton* button : SDIAppForm->findChildren<QPushButton*>()) {
        if (button->window() == SDIAppForm) buttons << button;  // not a dialog's
    }
    buttons << Find<QToolButton>("SpeedButtonInfo");
    for (QAbstractButton* button : buttons) {
        const std::string name = button->objectName().toStdString();
        // Only the press is counted here: what each button does is tested with its job.
        QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
        int clicks = 0;
        const QMetaObject::Connection counted =
            QObject::connect(button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
        BringPagesOf(button);
        button->setEnabled(true);
        ASSERT_TRUE(button->isVisible()) << name;
        button->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(button->hasFocus()) << name;
        QTest::keyClick(button, Qt::Key_Return);
        EXPECT_EQ(clicks, 1) << name << ": Enter";
        QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(clicks, 2) << name << ": the keypad's Enter";
        QObject::disconnect(counted);
    }
}

}  // namespace
}  // namespace zopt::test
