// The main window as built: every named control of the four tabs with its kind, its names for
// screen readers, its place on the fixed client area and its state at start.
#include <QAccessible>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "manager/ui/control_names.h"
#include "manager/ui/form_about.h"
#include "manager/ui/form_deleting.h"
#include "manager/ui/form_file_testing.h"
#include "manager/ui/form_filtering.h"
#include "manager/ui/form_setup_cam.h"
#include "manager/ui/form_setup_vin.h"
#include "manager/ui/local_text.h"
#include "manager/ui/setup_form.h"
#include "manager_window_fixture.h"

namespace zopt::test {
namespace {

// What a screen reader reads for a control: its caption; the text of the label beside it; or a
// text of its own, where the caption says nothing ("> > >") or there is none.
enum class Spoken { kCaption, kLabel, kText };

// One row of the expected window. Spoken decides which later field is read: label for kLabel rows,
// text for kText rows, neither for kCaption rows. Because text comes last, kText rows pass nullptr
// for label just to reach it.
struct ControlCase {
    // The Qt object name that findChild looks up, not the words on screen, so renaming a control
    // in the form means changing its row here.
    const char* name;
    const char* kind;  // Qt class the control is or derives from
    Spoken spoken;
    // The object name of the label control, not its words. The expected words are read from that
    // label when the test runs.
    const char* label = nullptr;  // kLabel
    TextId text = kNoText;        // kText
};

// Two tests walk this table, one for kinds and spoken names and one for geometry, so a new row is
// covered by both. The geometry test also compares rows with each other, which means a control
// without a row is not seen as a possible overlap either.
const ControlCase kControls[] = {
    {"StatusBar", "QStatusBar", Spoken::kText, nullptr, Text::kStatus},
    {"PageControl1", "QTabWidget", Spoken::kText, nullptr, Text::kSections},
    {"TabSheet1", "QWidget", Spoken::kCaption},
    {"ListViewRecord", "QTreeWidget", Spoken::kText, nullptr, Text::kRecordList},
    {"ProgressBar", "QProgressBar", Spoken::kText, nullptr, Text::kProgress},
    {"ButtonScan", "QPushButton", Spoken::kCaption},
    {"ButtonConvert", "QPushButton", Spoken::kCaption},
    {"ButtonDeleting", "QPushButton", Spoken::kCaption},
    {"ButtonSetAll", "QPushButton", Spoken::kCaption},
    {"ButtonClearAll", "QPushButton", Spoken::kCaption},
    {"ButtonFiltering", "QPushButton", Spoken::kCaption},
    // A picture without a hint: only its spoken name says what it opens.
    {"SpeedButtonInfo", "QToolButton", Spoken::kText, nullptr, Text::kAbout},
    {"TabSheet2", "QWidget", Spoken::kCaption},
    {"GroupBoxProgramSettings", "QGroupBox", Spoken::kCaption},
    {"ButtonSetup", "QPushButton", Spoken::kCaption},
    {"GroupBoxPrepare", "QGroupBox", Spoken::kCaption},
    {"ButtonFormat", "QPushButton", Spoken::kCaption},
    {"ButtonPrepare", "QPushButton", Spoken::kCaption},
    {"ButtonClean", "QPushButton", Spoken::kCaption},
    {"GroupBoxRecorderSetup", "QGroupBox", Spoken::kCaption},
    {"PageControlRecorderSetup", "QTabWidget", Spoken::kText, nullptr, Text::kRecorderSettings},
    {"TabSheetRecord", "QWidget", Spoken::kCaption},
    {"TabSheetAutostart", "QWidget", Spoken::kCaption},
    {"TabSheetVideo", "QWidget", Spoken::kCaption},
    {"TabSheetAudio", "QWidget", Spoken::kCaption},
    {"TabSheetTime", "QWidget", Spoken::kCaption},
    {"TabSheetAdapter", "QWidget", Spoken::kCaption},
    {"TabSheetMisc", "QWidget", Spoken::kCaption},
    {"PanelCfg", "QFrame", Spoken::kText, nullptr, Text::kPreview},
    {"ImageCfg", "QWidget", Spoken::kText, nullptr, Text::kPictureOfTheRecorder},
    {"ButtonResetSettings", "QPushButton", Spoken::kCaption},
    {"ButtonCfgRead", "QPushButton", Spoken::kCaption},
    {"ButtonCfgSave", "QPushButton", Spoken::kCaption},
    {"TabSheet5", "QWidget", Spoken::kCaption},
    {"LabelDataOnDisk", "QLabel", Spoken::kCaption},
    {"ListBoxFirmwareOnDisk", "QListWidget", Spoken::kLabel, "LabelDataOnDisk"},
    {"LabelDataOnCard", "QLabel", Spoken::kCaption},
    {"ListBoxFirmwareOnCard", "QListWidget", Spoken::kLabel, "LabelDataOnCard"},
    {"ButtonFwRefresh", "QPushButton", Spoken::kCaption},
    {"ButtonFwCopyToCard", "QPushButton", Spoken::kText, nullptr, Text::kCopyFirmwareToCard},
    {"ButtonFwCopyFromCard", "QPushButton", Spoken::kText, nullptr, Text::kCopyFirmwareFromCard},
    {"TabSheet6", "QWidget", Spoken::kCaption},
    {"GroupBoxFileTesting", "QGroupBox", Spoken::kCaption},
    {"LabelFileName", "QLabel", Spoken::kCaption},
    {"EditFileName", "QLineEdit", Spoken::kLabel, "LabelFileName"},
    {"ButtonFileName", "QPushButton", Spoken::kCaption},
    {"ButtonFileTesting", "QPushButton", Spoken::kCaption},
};

// Returns the visible caption, going by the kind of control; push buttons and tool buttons share
// the first case through QAbstractButton. Whatever is left is treated as a tab page, so the
// control must have a parent widget. A control that is not a page gives an empty string, which the
// caller reports as a missing caption.
QString CaptionOf(QWidget* control) {
    if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
    if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
    if (auto* box = qobject_cast<QGroupBox*>(control)) return box->title();
    // A page's caption is its tab's text.
    auto* pages = qobject_cast<QTabWidget*>(control->parentWidget()->parentWidget());
    // QTabWidget keeps its pages in an inner stacked widget, so the tab widget is the page's
    // grandparent, not its parent.
    return pages != nullptr ? pages->tabText(pages->indexOf(control)) : QString();
}

// Asks the accessibility interface rather than the widget's accessibleName property, because that
// property stays empty when Qt takes the name from a caption or a buddy label. Qt owns the
// returned interface, so it must not be deleted here.
QString AccessibleName(QWidget* control) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    return face != nullptr ? face->text(QAccessible::Name) : QString();
}

using FrameTest = ManagerWindowTest;

TEST_F(FrameTest, EveryControlHasItsKindAndItsNamesForScreenReaders) {
    CreateForms();
    for (const ControlCase& c : kControls) {
        auto* control = SDIAppForm->findChild<QWidget*>(QString::fromLatin1(c.name));
        // A missing control ends the whole test at this row, since the checks below dereference
        // the pointer.
        ASSERT_NE(control, nullptr) << c.name;
        // inherits compares class names up the whole chain, so a subclass of the listed kind
        // passes too.
        EXPECT_TRUE(control->inherits(c.kind)) << c.name;
        QString want;
        switch (c.spoken) {
            case Spoken::kCaption:
                want = CaptionOf(control);
                // Without this check an empty caption and an empty spoken name would compare equal
                // and pass.
                EXPECT_FALSE(want.isEmpty()) << c.name << " has no caption";
                break;
            case Spoken::kLabel:
                want = CaptionOf(Find<QWidget>(c.label));
                EXPECT_FALSE(want.isEmpty()) << c.label << " has no caption";
                break;
            case Spoken::kText:
                want = Local(c.text);
                break;
        }
        // The ampersand marks a shortcut letter in captions, and Qt may already have dropped it
        // from the spoken name. Removing it from both sides makes a caption like "&Scan" match
        // "Scan".
        EXPECT_EQ(AccessibleName(control).remove(QLatin1Char('&')), QString(want).remove('&'))
            << c.name;
    }
}

TEST_F(FrameTest, WindowHasItsTitleFixedSizeAndPages) {
    TSDIAppForm* form = CreateForms();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("zOPT-H.264 V1.16"));
    EXPECT_EQ(form->objectName(), QStringLiteral("SDIAppForm"));
    EXPECT_EQ(form->size(), QSize(892, 522));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(form->minimumSize(), form->maximumSize());

    auto* mainPages = Find<QTabWidget>("PageControl1");
    const char* mainNames[] = {"TabSheet1", "TabSheet2", "TabSheet5", "TabSheet6"};
    // The count is asserted first because widget(i) returns null past the last page, and the loop
    // dereferences it. The names stand in tab order.
    ASSERT_EQ(mainPages->count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(mainPages->widget(i)->objectName(), QString::fromLatin1(mainNames[i]));
    }
    auto* setupPages = Find<QTabWidget>("PageControlRecorderSetup");
    const char* setupNames[] = {"TabSheetRecord", "TabSheetAutostart", "TabSheetVideo",
                                "TabSheetAudio",  "TabSheetTime",      "TabSheetAdapter",
                                "TabSheetMisc"};
    ASSERT_EQ(setupPages->count(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(setupPages->widget(i)->objectName(), QString::fromLatin1(setupNames[i]));
        // Each setup page carries its own position in the Tag property, 0 for TabSheetRecord up to
        // 6 for TabSheetMisc, so moving a page means changing the tags with it.
        EXPECT_EQ(setupPages->widget(i)->property("Tag").toInt(), i) << setupNames[i];
    }

    EXPECT_EQ(Find<QWidget>("ImageCfg")->size(), QSize(429, 277));
    EXPECT_EQ(Find<QToolButton>("SpeedButtonInfo")->size(), QSize(17, 17));
    auto* list = Find<QTreeWidget>("ListViewRecord");
    EXPECT_EQ(list->columnCount(), 9);
    EXPECT_EQ(list->columnWidth(0), 22);
}

TEST_F(FrameTest, ControlsLieInsideTheirParentsAndDoNotOverlapTheirSiblings) {
    // The flags are turned on before the forms are built, so anything read from them while
    // building or showing the window finds them set.
    for (int flag = 0; flag < kCfgFlagCount; ++flag) CfgBitSet(flag, true);
    CreateShownForms();
    // A page is laid out when it first comes to the front.
    for (const char* name : {"PageControl1", "PageControlRecorderSetup"}) {
        auto* pages = Find<QTabWidget>(name);
        // Counting down leaves the first page of each tab widget in front at the end.
        for (int i = pages->count() - 1; i >= 0; --i) {
            // A setup page can only become visible while the main page around it is in front. When
            // pages is PageControl1 itself, the next line simply moves on from TabSheet2 to page
            // i.
            Find<QTabWidget>("PageControl1")->setCurrentWidget(Find<QWidget>("TabSheet2"));
            pages->setCurrentIndex(i);
            // Runs the pending show and layout events before the next switch; otherwise the
            // geometry read below could be from before the layout.
            QApplication::processEvents();
        }
    }
    for (const ControlCase& c : kControls) {
        auto* control = SDIAppForm->findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_NE(control, nullptr) << c.name;
        if (control->isWindow() || control->parentWidget() == nullptr) continue;
        // rect() starts at 0,0 in the parent's own coordinates, the same system geometry() uses,
        // so the two compare directly. A control that touches the parent's edge still counts as
        // inside.
        const QRect area = control->parentWidget()->rect();
        // Pages and bars are laid out by their owners; hand-placed controls must fit.
        if (area.isEmpty()) continue;
        EXPECT_TRUE(area.contains(control->geometry()))
            << c.name << " " << control->geometry().x() << "," << control->geometry().y() << " "
            << control->geometry().width() << "x" << control->geometry().height() << " in "
            << area.width() << "x" << area.height();
        for (const ControlCase& other : kControls) {
            auto* sibling = SDIAppForm->findChild<QWidget*>(QString::fromLatin1(other.name));
            if (sibling == control || sibling->parentWidget() != control->parentWidget()) continue;
            // Pages of one tab widget share the stack's area and would overlap by design.
            if (control->parentWidget()->inherits("QStackedWidget")) continue;
            // Controls that merely touch pass: one at x 0 with width 10 covers 0 to 9, and a
            // neighbour starting at 10 shares no pixel with it.
            EXPECT_FALSE(control->geometry().intersects(sibling->geometry()))
                << c.name << " overlaps " << other.name;
        }
    }
}

TEST_F(FrameTest, StartStateOfButtonsTimersAndProgress) {
    CreateForms();
    const char* disabled[] = {"ButtonScan",          "ButtonConvert",      "ButtonDeleting",
                              "ButtonSetAll",        "ButtonClearAll",     "ButtonFiltering",
                              "ButtonFormat",        "ButtonPrepare",      "ButtonClean",
                              "ButtonResetSettings", "ButtonCfgRead",      "ButtonCfgSave",
                              "ButtonFwRefresh",     "ButtonFwCopyToCard", "ButtonFwCopyFromCard"};
    // isEnabled is also false when a parent is disabled, so this tests the state the user meets,
    // whichever widget causes it.
    for (const char* name : disabled) EXPECT_FALSE(Find<QWidget>(name)->isEnabled()) << name;
    EXPECT_TRUE(Find<QWidget>("ButtonSetup")->isEnabled());
    // isHidden reads the bar's own state. isVisible would be false for any child of a window not
    // yet on screen and so would prove nothing.
    EXPECT_TRUE(Find<QProgressBar>("ProgressBar")->isHidden());

    auto* common = Find<QTimer>("TimerCommon");
    auto* checkDrive = Find<QTimer>("TimerCheckDrive");
    EXPECT_FALSE(common->isActive());
    EXPECT_TRUE(checkDrive->isActive());
    // In milliseconds, so the timer fires twice a second.
    EXPECT_EQ(checkDrive->interval(), 500);
}

TEST_F(FrameTest, EightFormsExistWithTheirNamesAndTheMainWindowFirst) {
    CreateForms();
    // The array copies the global pointers, so it has to be filled after CreateForms has set them.
    // Its order must match names below, and the main window must stay at index 0.
    const QWidget* forms[] = {SDIAppForm,   SetupForm,       FormAbout,    FormFiltering,
                              FormDeleting, FormFileTesting, FormSetupCam, FormSetupVin};
    const char* names[] = {"SDIAppForm",   "SetupForm",       "FormAbout",    "FormFiltering",
                           "FormDeleting", "FormFileTesting", "FormSetupCam", "FormSetupVin"};
    for (int i = 0; i < 8; ++i) {
        ASSERT_NE(forms[i], nullptr) << names[i];
        EXPECT_EQ(forms[i]->objectName(), QString::fromLatin1(names[i]));
        // The main window is left out, as it is the parent the other seven are checked against. As
        // its children, they are destroyed along with it.
        if (i > 0) {
            EXPECT_EQ(forms[i]->parentWidget(), SDIAppForm) << names[i];
            EXPECT_TRUE(forms[i]->isHidden()) << names[i];
        }
    }
    EXPECT_EQ(FormAbout->size(), QSize(316, 86));
}

}  // namespace
}  // namespace zopt::test
