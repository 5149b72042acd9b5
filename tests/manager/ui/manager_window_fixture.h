#pragma once
// The manager's forms as the entry creates them, in a fresh current folder (no language files,
// no layout file unless the test writes one) with program settings of their own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>
#include <string>

#include "layout_codec/string_code.h"
#include "manager/ui/manager_forms.h"
#include "manager/ui/sdi_app_form.h"
#include "recorder_config/cfg_items.h"
#include "recorder_config/cfg_params.h"
#include "recorder_config/region_preview.h"
#include "scripted_dialogs.h"
#include "settings/program_settings.h"
#include "support/temp_dir.h"
#include "texts/languages.h"

namespace zopt::test {

class ManagerWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = std::make_unique<ScopedCurrentFolder>(dir_.Path());
        LangResetForTests();
        StringCodeResetForTests();
        CfgResetStoreForTests();
        CfgResetDefaults();
        ini_ = std::make_unique<TIni>(dir_.Join("settings.ini"));
        Ini = ini_.get();
    }
    void TearDown() override {
        DestroyManagerForms();
        RoiViewReset();
        Ini = nullptr;
        ini_.reset();
        folder_.reset();
    }
    // Creates the eight forms; `flags` set beforehand decide the layout.
    TSDIAppForm* CreateForms() {
        CreateManagerForms();
        return SDIAppForm;
    }
    // Shows the main window, so that its page controls have laid out their pages.
    TSDIAppForm* CreateShownForms() {
        CreateManagerForms();
        SDIAppForm->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(SDIAppForm));
        return SDIAppForm;
    }
    template <class Control>
    Control* Find(const char* name) const {
        auto* control = SDIAppForm->findChild<Control*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    TempDir dir_;
    std::unique_ptr<ScopedCurrentFolder> folder_;
    std::unique_ptr<TIni> ini_;
    ScriptedDialogs dialogs_;
};

}  // namespace zopt::test
