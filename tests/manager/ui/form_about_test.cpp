// The About window opened from the conversion tab: its texts in the language of the moment, and
// a click anywhere in it closes it.
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include "manager/ui/form_about.h"
#include "manager_window_fixture.h"

namespace zopt::test {
namespace {

struct AboutSeen {
    QString title;
    QStringList lines;
    bool closedByClick = false;
};

class FormAboutTest : public ManagerWindowTest {
  protected:
    // Opens the window with the info button and, once it is up, reads it and clicks `target`
    // (an empty name: the window itself, away from the labels).
    AboutSeen OpenAndClick(const char* target) {
        AboutSeen seen;
        QTimer::singleShot(0, [&] {
            seen.title = FormAbout->windowTitle();
            for (const char* name : {"Label1", "Label2", "Label3", "Label4"}) {
                seen.lines << FormAbout->findChild<QLabel*>(QString::fromLatin1(name))->text();
            }
            QWidget* widget = FormAbout;
            QPoint at(2, FormAbout->height() - 2);
            if (*target != '\0') {
                widget = FormAbout->findChild<QLabel*>(QString::fromLatin1(target));
                at = widget->rect().center();
            }
            QTest::mouseClick(widget, Qt::LeftButton, {}, at);
            seen.closedByClick = !FormAbout->isVisible();
            if (!seen.closedByClick) FormAbout->reject();
        });
        QTest::mouseClick(Find<QToolButton>("SpeedButtonInfo"), Qt::LeftButton);
        return seen;
    }
};

TEST_F(FormAboutTest, ShowsTitleAndMakerLinesInTheCurrentLanguage) {
    CreateShownForms();
    const AboutSeen english = OpenAndClick("Label1");
    EXPECT_EQ(english.title, QStringLiteral("About"));
    EXPECT_EQ(english.lines,
              (QStringList{QStringLiteral("zOPT-H.264 V1.16"), QStringLiteral("ZOPT Recorder Team"),
                           QStringLiteral("https://zopt-recorder.example"),
                           QStringLiteral("All rights reserved")}));

    Ini->Language = 1;
    SDIAppForm->UpdateView();
    const AboutSeen russian = OpenAndClick("Label4");
    EXPECT_EQ(russian.title, QStringLiteral("О программе"));
    EXPECT_EQ(russian.lines.front(), QStringLiteral("zOPT-H.264 V1.16"));
    EXPECT_EQ(russian.lines.back(), QStringLiteral("Все права защищены"));
}

TEST_F(FormAboutTest, AClickOnAnyLabelOrAnEmptySpotCloses) {
    CreateShownForms();
    EXPECT_EQ(FormAbout->size(), QSize(316, 86));
    for (const char* target : {"", "Label1", "Label2", "Label3", "Label4"}) {
        EXPECT_TRUE(OpenAndClick(target).closedByClick) << "click on '" << target << "'";
    }
}

// The button is a picture alone: no tool tip and no status hint, only a screen reader hears what
// it opens, in the window's language.
TEST_F(FormAboutTest, TheButtonShowsNoHintAndIsNamedAboutForAScreenReader) {
    CreateShownForms();
    auto* button = Find<QToolButton>("SpeedButtonInfo");
    auto* bar = Find<QStatusBar>("StatusBar");
    for (const auto& [language, name] : {std::pair{0, "About"}, std::pair{1, "О программе"}}) {
        Ini->Language = language;
        SDIAppForm->UpdateView();
        EXPECT_EQ(button->toolTip(), QString()) << language;
        EXPECT_EQ(button->statusTip(), QString()) << language;
        EXPECT_EQ(button->accessibleName(), QString::fromUtf8(name)) << language;
        QTest::mouseMove(button);
        QTest::qWait(20);
        EXPECT_NE(bar->currentMessage(), QString::fromUtf8(name)) << language;
    }
}

}  // namespace
}  // namespace zopt::test
