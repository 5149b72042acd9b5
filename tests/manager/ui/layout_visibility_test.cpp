// The show/hide step over all 65 flags: with only flag i set, exactly the objects of row i (and
// of a shared row that names i) are shown, on the main window and on the two advanced dialogs.
#include <QTabWidget>
#include <QWidget>
#include <set>
#include <string>

#include "manager/ui/layout_visibility.h"
#include "manager_window_fixture.h"
#include "sdi_app_form_access.h"

namespace zopt::test {
namespace {

// A page of a page control stands for its tab.
bool Shown(QWidget* object) {
    auto* pages = qobject_cast<QTabWidget*>(object->parentWidget()->parentWidget());
    if (pages != nullptr && pages->indexOf(object) >= 0) {
        return pages->isTabVisible(pages->indexOf(object));
    }
    return !object->isHidden();
}

bool RowShowsFor(const LayoutRow& row, int flag) {
    return row.flag == flag || row.secondFlag == flag;
}

void SetOnly(int flag) {
    CfgBitsInit();
    CfgBitSet(flag, true);
}

// The objects of `form`'s rows below `root`; objects that the recorder pages or the dialogs do
// not hold yet get a bare stand-in of their name, so the table is checked in full.
std::vector<std::pair<const LayoutRow*, QWidget*>> RowObjects(QWidget* root, LayoutForm form,
                                                              QWidget* holder) {
    std::vector<std::pair<const LayoutRow*, QWidget*>> objects;
    for (const LayoutRow& row : LayoutRows()) {
        if (row.form != form) continue;
        for (const char* name : row.objects) {
            if (name == nullptr) break;
            auto* object = root->findChild<QWidget*>(QString::fromLatin1(name));
            if (object == nullptr) {
                object = new QWidget(holder);
                object->setObjectName(QString::fromLatin1(name));
            }
            objects.emplace_back(&row, object);
        }
    }
    return objects;
}

using LayoutVisibilityTest = ManagerWindowTest;

TEST_F(LayoutVisibilityTest, TableHasEveryFlagOnceAndTheTwoSharedRows) {
    std::multiset<int> flags;
    int shared = 0;
    for (const LayoutRow& row : LayoutRows()) {
        flags.insert(row.flag);
        if (row.secondFlag != kNoFlag) ++shared;
    }
    for (int i = 0; i < kCfgFlagCount; ++i) {
        EXPECT_EQ(flags.count(i), i == 19 || i == 32 ? 2u : 1u) << "flag " << i;
    }
    EXPECT_EQ(shared, 2);
}

TEST_F(LayoutVisibilityTest, OnlyFlagIShowsExactlyRowIOnTheMainWindow) {
    TSDIAppForm* form = CreateForms();
    auto* holder = Find<QWidget>("TabSheetRecord");
    const auto objects = RowObjects(form, LayoutForm::kMain, holder);
    for (int flag = 0; flag < kCfgFlagCount; ++flag) {
        SetOnly(flag);
        SdiAppFormTestAccess::ApplyLayoutFlags(form);
        for (const auto& [row, object] : objects) {
            EXPECT_EQ(Shown(object), RowShowsFor(*row, flag))
                << "flag " << flag << ": " << object->objectName().toStdString();
        }
    }
}

TEST_F(LayoutVisibilityTest, OnlyFlagIShowsExactlyRowIOnTheAdvancedDialogs) {
    for (LayoutForm form : {LayoutForm::kSetupCam, LayoutForm::kSetupVin}) {
        QWidget dialog;
        const auto objects = RowObjects(&dialog, form, &dialog);
        ASSERT_FALSE(objects.empty());
        for (int flag = 0; flag < kCfgFlagCount; ++flag) {
            SetOnly(flag);
            ApplyLayoutRows(&dialog, form);
            for (const auto& [row, object] : objects) {
                EXPECT_EQ(Shown(object), RowShowsFor(*row, flag))
                    << "flag " << flag << ": " << object->objectName().toStdString();
            }
        }
    }
}

TEST_F(LayoutVisibilityTest, WithoutFlagsOnlyTheUnlistedControlsStay) {
    CfgBitsInit();
    CreateForms();
    auto* pages = Find<QTabWidget>("PageControl1");
    EXPECT_TRUE(pages->isTabVisible(0));
    EXPECT_TRUE(pages->isTabVisible(1));
    EXPECT_FALSE(pages->isTabVisible(2));
    EXPECT_FALSE(pages->isTabVisible(3));
    for (const char* name : {"ButtonScan", "ButtonConvert", "GroupBoxProgramSettings",
                             "ButtonSetup", "ButtonFormat", "ButtonPrepare"}) {
        EXPECT_FALSE(Find<QWidget>(name)->isHidden()) << name;
    }
    for (const char* name : {"ButtonDeleting", "ButtonSetAll", "ButtonClearAll", "ButtonFiltering",
                             "ButtonClean", "GroupBoxRecorderSetup"}) {
        EXPECT_TRUE(Find<QWidget>(name)->isHidden()) << name;
    }
}

TEST_F(LayoutVisibilityTest, EitherOfTwoFlagsShowsTheSharedLabels) {
    TSDIAppForm* form = CreateForms();
    auto* holder = Find<QWidget>("TabSheetAutostart");
    RowObjects(form, LayoutForm::kMain, holder);
    struct Case {
        bool flag19, flag20;
        bool roi1, roi2, sens;
    };
    const Case cases[] = {
        {false, false, false, false, false},
        {true, false, true, false, true},
        {false, true, false, true, true},
        {true, true, true, true, true},
    };
    for (const Case& c : cases) {
        CfgBitsInit();
        CfgBitSet(19, c.flag19);
        CfgBitSet(20, c.flag20);
        SdiAppFormTestAccess::ApplyLayoutFlags(form);
        const std::string label = std::to_string(c.flag19) + std::to_string(c.flag20);
        EXPECT_EQ(!Find<QWidget>("TrackBarMDROI1")->isHidden(), c.roi1) << label;
        EXPECT_EQ(!Find<QWidget>("TrackBarMDROI2")->isHidden(), c.roi2) << label;
        EXPECT_EQ(!Find<QWidget>("LabelMDSens")->isHidden(), c.sens) << label;
    }
}

}  // namespace
}  // namespace zopt::test
