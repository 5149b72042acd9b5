// No caption of the record filter, program settings and file-test windows is cut, in either
// built-in language.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QTest>
#include <functional>
#include <memory>

#include "manager/ui/form_file_testing.h"
#include "manager/ui/form_filtering.h"
#include "manager/ui/setup_form.h"
#include "settings/program_settings.h"
#include "support/temp_dir.h"
#include "texts/languages.h"

namespace zopt {
namespace {

// Room a group box needs beside its title's text.
constexpr int kGroupTitleMargin = 16;

// Needs the dialog already shown, so that the widths compared are the ones on screen. The checks
// are EXPECTs, so one run lists every caption that is cut, not just the first.
void ExpectTextsFit(QDialog* dialog) {
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (button->text().isEmpty()) continue;
        EXPECT_LE(button->sizeHint().width(), button->width())
            << button->objectName().toStdString() << " '" << button->text().toStdString() << "'";
    }
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        EXPECT_LE(label->sizeHint().width(), label->width())
            << label->objectName().toStdString() << " '" << label->text().toStdString() << "'";
    }
    for (QGroupBox* box : dialog->findChildren<QGroupBox*>()) {
        // The title is measured by itself, because a group box's size hint also depends on its
        // contents. A title 100 pixels wide needs a box of at least 116.
        const int needed = box->fontMetrics().horizontalAdvance(box->title()) + kGroupTitleMargin;
        EXPECT_LE(needed, box->width()) << box->objectName().toStdString();
    }
}

class ToolDialogsFitTest : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        LangResetForTests();
        LangScan();
        ini_ = std::make_unique<TIni>(dir_.Join("settings.ini"));
        ini_->Language = GetParam();
        Ini = ini_.get();
        LangSelect(GetParam());
    }
    // Ini is a bare pointer into ini_, so it is cleared before the fixture frees the object. The
    // language choice outlives the fixture too and goes back to 0.
    void TearDown() override {
        Ini = nullptr;
        LangSelect(0);
    }
    // Declared before ini_, so it is destroyed after it.
    test::TempDir dir_;
    std::unique_ptr<TIni> ini_;
};

TEST_P(ToolDialogsFitTest, EveryTextFitsItsControl) {
    // Factories rather than finished dialogs: each dialog is built inside the loop, after SetUp
    // has chosen the language, and is destroyed before the next one is made.
    const std::function<std::unique_ptr<QDialog>()> makers[] = {
        [] { return std::make_unique<TFormFiltering>(); },
        [] { return std::make_unique<TSetupForm>(); },
        [] { return std::make_unique<TFormFileTesting>(); },
    };
    for (const auto& make : makers) {
        std::unique_ptr<QDialog> dialog = make();
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        // Adds the dialog's name to failures reported from inside ExpectTextsFit.
        SCOPED_TRACE(dialog->objectName().toStdString());
        ExpectTextsFit(dialog.get());
    }
}

INSTANTIATE_TEST_SUITE_P(EnglishAndRussian, ToolDialogsFitTest, ::testing::Values(0, 1));

}  // namespace
}  // namespace zopt
