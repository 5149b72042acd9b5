// No caption, title, tab or column heading of the main window is cut, in either built-in
// language: each control is at least as wide as its text needs.
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include "manager_window_fixture.h"

namespace zopt::test {
namespace {

constexpr int kGroupTitleMargin = 16;

class WindowFitTest : public ManagerWindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(WindowFitTest, EveryTextFitsItsControl) {
    for (int flag = 0; flag < kCfgFlagCount; ++flag) CfgBitSet(flag, true);
    Ini->Language = GetParam();
    TSDIAppForm* form = CreateShownForms();
    // The dialogs are children of the window; each is checked with its own tests.
    auto own = [form](const QWidget* control) { return control->window() == form; };
    for (QPushButton* button : form->findChildren<QPushButton*>()) {
        if (button->text().isEmpty() || !own(button)) continue;
        EXPECT_LE(button->sizeHint().width(), button->width())
            << button->objectName().toStdString() << " '" << button->text().toStdString() << "'";
    }
    for (QLabel* label : form->findChildren<QLabel*>()) {
        if (label->text().isEmpty() || !own(label)) continue;
        EXPECT_LE(label->sizeHint().width(), label->width())
            << label->objectName().toStdString() << " '" << label->text().toStdString() << "'";
    }
    for (QGroupBox* box : form->findChildren<QGroupBox*>()) {
        if (!own(box)) continue;
        const int needed = box->fontMetrics().horizontalAdvance(box->title()) + kGroupTitleMargin;
        EXPECT_LE(needed, box->width()) << box->objectName().toStdString();
    }
    for (QTabWidget* pages : form->findChildren<QTabWidget*>()) {
        if (!own(pages)) continue;
        EXPECT_LE(pages->tabBar()->sizeHint().width(), pages->width())
            << pages->objectName().toStdString() << ": its tabs would scroll";
    }
    auto* list = Find<QTreeWidget>("ListViewRecord");
    for (int column = 0; column < list->columnCount(); ++column) {
        EXPECT_LE(list->header()->sectionSizeHint(column), list->header()->sectionSize(column))
            << "column " << column << " '" << list->headerItem()->text(column).toStdString() << "'";
    }
}

INSTANTIATE_TEST_SUITE_P(EnglishAndRussian, WindowFitTest, ::testing::Values(0, 1));

}  // namespace
}  // namespace zopt::test
