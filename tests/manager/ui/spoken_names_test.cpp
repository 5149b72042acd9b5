// What a screen reader calls each control of the main window and of every dialog, after every page
// has been shown, in English and in Russian: never nothing, never the control's internal name, and
// never the same for controls that are not the same thing. What it reads after the name is the
// control's hint, or nothing where there is none or the name already says it.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <map>
#include <string>
#include <vector>

#include "layout_codec/string_code.h"
#include "manager/ui/control_names.h"
#include "manager/ui/form_about.h"
#include "manager/ui/form_deleting.h"
#include "manager/ui/form_file_testing.h"
#include "manager/ui/form_filtering.h"
#include "manager/ui/form_setup_cam.h"
#include "manager/ui/form_setup_vin.h"
#include "manager/ui/manager_forms.h"
#include "manager/ui/preview_image.h"
#include "manager/ui/setup_form.h"
#include "manager/ui/window_pages.h"
#include "manager_window_fixture.h"
#include "recorder_config/cfg_names.h"

namespace zopt::test {
namespace {

// Pictures are read out too: the preview and the small pictures beside the video track bars.
bool IsSpokenControl(const QWidget* w) {
    const QString name = w->objectName();
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))) return false;
    const auto* label = qobject_cast<const QLabel*>(w);
    if (label != nullptr) return !label->pixmap().isNull();
    return qobject_cast<const QAbstractButton*>(w) != nullptr ||
           qobject_cast<const QLineEdit*>(w) != nullptr ||
           qobject_cast<const QComboBox*>(w) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(w) != nullptr ||
           qobject_cast<const QAbstractItemView*>(w) != nullptr ||
           qobject_cast<const QAbstractSlider*>(w) != nullptr ||
           qobject_cast<const QProgressBar*>(w) != nullptr ||
           qobject_cast<const QTabBar*>(w) != nullptr ||
           qobject_cast<const QTabWidget*>(w) != nullptr ||
           qobject_cast<const PreviewImage*>(w) != nullptr;
}

// The name as the accessibility layer gives it. On Linux a combo box's name is its current value;
// the labels that name it travel as its label relations (its own label, then its group).
QString SpokenNameOf(QWidget* w) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    if (face == nullptr) return {};
    if (face->role() != QAccessible::ComboBox) return face->text(QAccessible::Name);
    QStringList labels;
    for (const auto& [other, relation] : face->relations(QAccessible::Label))
        labels << other->text(QAccessible::Name);
    return labels.join(QLatin1String(" / "));
}

// The description and the name it follows. A combo box's name on the bus is its value: the name
// its description follows is that of its label. Qt reads no description of a tab bar, only of each
// of its tabs, which are read out one by one: each stands for the bar.
struct Described {
    QString name;
    QString description;
};
std::vector<Described> DescriptionsOf(QWidget* w) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    if (face == nullptr) return {};
    if (qobject_cast<QTabBar*>(w) != nullptr) {
        std::vector<Described> tabs;
        for (int i = 0; i < face->childCount(); ++i) {
            QAccessibleInterface* tab = face->child(i);
            if (tab->role() != QAccessible::PageTab) continue;
            tabs.push_back({tab->text(QAccessible::Name), tab->text(QAccessible::Description)});
        }
        return tabs;
    }
    const QString name =
        face->role() == QAccessible::ComboBox ? w->accessibleName() : face->text(QAccessible::Name);
    return {{name, face->text(QAccessible::Description)}};
}

// objectName -> spoken name, per window title.
using SpokenNames = std::map<std::string, std::map<std::string, std::string>>;

class SpokenNamesTest : public ManagerWindowTest {
  protected:
    void CreateEverything() {
        for (int flag = 0; flag < kCfgFlagCount; ++flag) CfgBitSet(flag, true);
        CreateShownForms();
    }

    void ShowLanguage(int language) {
        Ini->Language = language;
        SDIAppForm->UpdateView();
    }

    // Shows every tab and recorder page of the main window, then every dialog, and notes the
    // names of each window as it stands.
    SpokenNames ShowEverything() {
        SpokenNames names;
        auto* tabs = Find<QTabWidget>("PageControl1");
        auto* recorder = Find<QTabWidget>("PageControlRecorderSetup");
        for (int page = 0; page < tabs->count(); ++page) tabs->setCurrentIndex(page);
        tabs->setCurrentIndex(kPageSettings);
        for (int page = 0; page < recorder->count(); ++page) {
            recorder->setCurrentIndex(page);
            SDIAppForm->UpdateView();
            Note(SDIAppForm, recorder->widget(page), "main", &names);
        }
        Note(SDIAppForm, SDIAppForm, "main", &names);
        QDialog* dialogs[] = {SetupForm, FormFiltering, FormFileTesting, FormDeleting,
                              FormAbout, FormSetupCam,  FormSetupVin};
        for (QDialog* dialog : dialogs) {
            // The advanced dialogs apply their texts as their callers open them.
            if (dialog == FormSetupCam) FormSetupCam->FormShow();
            if (dialog == FormSetupVin) FormSetupVin->FormShow();
            dialog->show();
            QApplication::processEvents();
            Note(dialog, dialog, dialog->objectName().toStdString(), &names);
            dialog->hide();
        }
        return names;
    }

    // Checks the controls of |window| inside |part| (a recorder page is filled only while shown).
    void Note(QWidget* window, QWidget* part, const std::string& key, SpokenNames* names) {
        QList<QWidget*> widgets = part->findChildren<QWidget*>();
        if (part == window) widgets.push_back(window);
        for (QWidget* w : widgets) {
            if (w->window() != window || w->objectName().isEmpty() ||
                w->objectName().startsWith(QLatin1String("qt_")))
                continue;
            ExpectDescribedByItsHint(w, key);
            if (!IsSpokenControl(w)) continue;
            const QString spoken = SpokenNameOf(w);
            const std::string id = w->objectName().toStdString();
            EXPECT_FALSE(spoken.trimmed().isEmpty()) << key << ": " << id << " has no name";
            EXPECT_NE(spoken.toStdString(), id) << key << ": " << id << " is called by its name";
            (*names)[key][id] = spoken.toStdString();
        }
    }

    // The hint, in the window's language; nothing where the control has none, or where its name
    // already says it; never its internal name.
    void ExpectDescribedByItsHint(QWidget* w, const std::string& key) {
        const QString hint = HintOf(w);
        const std::string id = w->objectName().toStdString();
        for (const auto& [name, description] : DescriptionsOf(w)) {
            EXPECT_NE(description, w->objectName())
                << key << ": " << id << " is described by its name";
            if (!name.isEmpty()) {
                EXPECT_NE(description, name)
                    << key << ": " << id << " is described by what it is called";
            }
            const QString want = name.contains(hint, Qt::CaseInsensitive) ? QString() : hint;
            EXPECT_EQ(description.toStdString(), want.toStdString()) << key << ": " << id;
        }
    }
};

// A second window built in Russian from the start must read exactly like the first window after
// its switch to Russian: no name stays behind in English.
TEST_F(SpokenNamesTest, EveryControlIsNamedInTheWindowsLanguageAlsoAfterASwitch) {
    CreateEverything();
    const SpokenNames english = ShowEverything();
    ShowLanguage(1);
    const SpokenNames switched = ShowEverything();
    ASSERT_FALSE(HasFailure());

    DestroyManagerForms();
    RoiViewReset();
    CfgResetStoreForTests();
    CfgResetDefaults();
    CreateEverything();
    const SpokenNames russian = ShowEverything();
    for (const auto& [window, controls] : russian) {
        for (const auto& [id, name] : controls) {
            EXPECT_EQ(switched.at(window).at(id), name) << window << ": " << id;
        }
    }
    // Something did change, or the comparison above proves nothing.
    EXPECT_NE(english.at("main").at("ListBoxFirmwareOnDisk"),
              russian.at("main").at("ListBoxFirmwareOnDisk"));
}

// Controls that the window shows as the same words are told apart by their group, their axis or
// their input.
TEST_F(SpokenNamesTest, ControlsThatLookAlikeAreToldApart) {
    std::vector<std::vector<std::string>> sets = {
        {"CheckBoxMDOn", "CheckBoxVASOn", "CheckBoxMDROIOn", "CheckBoxMDROIRectOn"},
        {"EditWindowX", "EditWindowY"},
        {"ComboBoxSize", "EditSizeH", "EditSizeV"},
        {"ComboBoxReady", "ComboBoxSleep"},
        {"ComboBoxMDHold", "ComboBoxVASHold"},
        {"ComboBoxCPWRMode", "ComboBoxGPSPower"},
        {"EditText1", "EditText2"},
    };
    std::vector<std::string> inputs;
    for (const char* stem : {"CheckBoxUseInput", "CheckBoxHighLevel"}) {
        for (int i = 0; i < kAdapterInputCount; ++i) inputs.push_back(stem + std::to_string(i));
    }
    sets.push_back(inputs);
    std::vector<std::string> bounds;
    std::vector<std::string> boundBoxes;
    const std::pair<const char*, const char*> criteria[] = {{"MaskEditDate", "Date"},
                                                            {"MaskEditTime", "Time"},
                                                            {"MaskEditLength", "Length"},
                                                            {"EditSizeX", "SizeX"},
                                                            {"EditSizeY", "SizeY"},
                                                            {"EditVideoBitrate", "VideoBitrate"},
                                                            {"EditAudioBitrate", "AudioBitrate"},
                                                            {"EditFPS", "FPS"}};
    for (const auto& [edit, what] : criteria) {
        for (const char* side : {"From", "To"}) {
            bounds.push_back(std::string(edit) + side);
            boundBoxes.push_back(std::string("CheckBox") + what + side);
        }
    }

    CreateEverything();
    for (const int language : {0, 1}) {
        ShowLanguage(language);
        const SpokenNames names = ShowEverything();
        auto expectDistinct = [&](const std::string& window, const std::vector<std::string>& ids) {
            std::map<std::string, std::string> seen;
            for (const std::string& id : ids) {
                const std::string& name = names.at(window).at(id);
                const auto [at, fresh] = seen.emplace(name, id);
                EXPECT_TRUE(fresh) << "language " << language << ": " << id << " and " << at->second
                                   << " are both \"" << name << "\"";
            }
        };
        for (const auto& set : sets) expectDistinct("main", set);
        expectDistinct("FormFiltering", bounds);
        expectDistinct("FormFiltering", boundBoxes);
        expectDistinct("SetupForm", {"InFolderButton", "OutFolderButton"});
    }
}

// Tabs that show a number alone are read out as what the number stands for, and the one "On" box
// of the timers as the timer it switches on: no two tabs and no two timers sound alike.
TEST_F(SpokenNamesTest, NumberedTabsAndTheTimersBoxSayWhatTheirNumberIs) {
    CreateEverything();
    Find<QTabWidget>("PageControl1")->setCurrentIndex(kPageSettings);
    auto* recorder = Find<QTabWidget>("PageControlRecorderSetup");
    for (const int language : {0, 1}) {
        ShowLanguage(language);
        std::map<std::string, std::string> tabs;  // name -> tab bar and index
        for (const auto& [page, bar] : {std::pair{kPageRecord, "TabControlTimers"},
                                        std::pair{kPageAutostart, "TabControlROI"},
                                        std::pair{kPageAutostart, "TabControlROIRect"}}) {
            recorder->setCurrentIndex(page);
            SDIAppForm->UpdateView();
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(Find<QTabBar>(bar));
            for (int i = 0; i < face->childCount(); ++i) {
                QAccessibleInterface* tab = face->child(i);
                if (tab->role() != QAccessible::PageTab) continue;
                const QString spoken = tab->text(QAccessible::Name);
                const std::string name = spoken.toStdString();
                const std::string where = std::string(bar) + " " + std::to_string(i);
                bool number = false;
                spoken.trimmed().toInt(&number);
                EXPECT_FALSE(number) << where << " is a number alone: " << name;
                const auto [at, fresh] = tabs.emplace(name, where);
                EXPECT_TRUE(fresh) << "language " << language << ": " << where << " and "
                                   << at->second << " are both \"" << name << "\"";
            }
        }
        recorder->setCurrentIndex(kPageRecord);
        auto* timers = Find<QTabBar>("TabControlTimers");
        std::map<QString, int> boxes;
        for (int t = 0; t < timers->count(); ++t) {
            timers->setCurrentIndex(t);
            const QString name = SpokenNameOf(Find<QWidget>("CheckBoxTimerEnable"));
            EXPECT_TRUE(boxes.emplace(name, t).second)
                << "language " << language << ": timers " << t << " and " << boxes[name]
                << " are both \"" << name.toStdString() << "\"";
        }
    }
}

// A language file's ampersand in a label that names a control is shown, not taken for a shortcut
// mark, and the control is read out with it.
TEST_F(SpokenNamesTest, AnAmpersandInALabelThatNamesAControlStaysVisible) {
    WriteFile(dir_.Join("own.lng"),
              "[LANGUAGE]\r\nNAME=Own\r\n[STRINGS]\r\nSTR271=File & name\r\n");
    CreateEverything();
    auto* label = Find<QLabel>("LabelFileName");
    ASSERT_NE(label->buddy(), nullptr);
    QLabel plain(QStringLiteral("File & name"));
    plain.setFont(label->font());
    plain.setTextFormat(label->textFormat());
    EXPECT_EQ(label->sizeHint().width(), plain.sizeHint().width());
    EXPECT_EQ(SpokenNameOf(Find<QWidget>("EditFileName")), QStringLiteral("File & name"));
}

}  // namespace
}  // namespace zopt::test
