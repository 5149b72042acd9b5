// The real message box behind the dialog seam, the picture control of the recorder settings,
// and the settings written back at the end of the run.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "manager/ui/preview_image.h"
#include "manager/ui/settings_write.h"
#include "manager_window_fixture.h"
#include "recorder_config/preview_pictures.h"

namespace zopt::test {
namespace {

using DialogsAndShutdownTest = ManagerWindowTest;

// What the box showed, copied while it is still open, since the checks run only after MsgBox has
// returned. The defaults match no case: a box that was never read leaves 0 buttons and no icon,
// and the checks fail.
struct BoxSeen {
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
};

TEST_F(DialogsAndShutdownTest, RealBoxesShowPlainTextUnderTheWindowsTitle) {
    CreateShownForms();
    // With no seam set, MsgBox opens a real QMessageBox instead of recording the call in dialogs_.
    SetDialogSeam(nullptr);
    struct Case {
        int flags;
        QMessageBox::StandardButton press;
        int want;
        QMessageBox::Icon icon;
        int buttons;
    };
    // The question appears twice with the same look, so that only the button pressed can account
    // for kIdYes or kIdNo.
    const Case cases[] = {
        {kMbError, QMessageBox::Ok, kIdOk, QMessageBox::Critical, 1},
        {kMbInformation, QMessageBox::Ok, kIdOk, QMessageBox::Information, 1},
        {kMbQuestion, QMessageBox::Yes, kIdYes, QMessageBox::Warning, 2},
        {kMbQuestion, QMessageBox::No, kIdNo, QMessageBox::Warning, 2},
    };
    // Markup, an ampersand and printf-like signs: each must come through unchanged.
    const QString text = QStringLiteral("<b>%s</b> & %n");
    for (const Case& c : cases) {
        BoxSeen seen;
        // Queued before MsgBox, which blocks until the box is answered: the box's own event loop
        // runs this, reads the box and presses the button.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seen = {box->windowTitle(), box->text(), box->textFormat(), box->icon(),
                    static_cast<int>(box->buttons().size())};
            box->button(c.press)->click();
        });
        EXPECT_EQ(SDIAppForm->MsgBox(text, c.flags), c.want) << c.flags;
        EXPECT_EQ(seen.title, QStringLiteral("zOPT-H.264 V1.16"));
        EXPECT_EQ(seen.text, text);
        // The text alone proves little, as text() gives back the same string for rich text too;
        // the format decides whether the tags are shown or applied.
        EXPECT_EQ(seen.format, Qt::PlainText);
        EXPECT_EQ(seen.icon, c.icon) << c.flags;
        EXPECT_EQ(seen.buttons, c.buttons) << c.flags;
    }
    SetDialogSeam(&dialogs_);
}

TEST_F(DialogsAndShutdownTest, ThePictureShowsTheRecorderAndDrawsLines) {
    CreateForms();
    auto* image = Find<PreviewImage>("ImageCfg");
    const std::vector<PreviewPicture> pictures = MakePreviewImageList();
    const PreviewPicture& recorder = pictures[0];
    for (const QPoint at : {QPoint(0, 0), QPoint(214, 138), QPoint(428, 276), QPoint(100, 200)}) {
        // Three bytes a pixel, row after row: the point (100, 200) starts at byte (200 * width +
        // 100) * 3.
        const size_t i = (static_cast<size_t>(at.y()) * recorder.width + at.x()) * 3;
        EXPECT_EQ(image->Picture().pixelColor(at),
                  QColor(recorder.rgb[i], recorder.rgb[i + 1], recorder.rgb[i + 2]))
            << at.x() << "," << at.y();
    }
    PreviewCanvas* canvas = image;
    canvas->SetPen(0x000080FF, 1);  // orange, as 0x00BBGGRR
    canvas->MoveTo(10, 20);
    canvas->LineTo(60, 20);
    // The point lies on the line, which runs from x 10 to 60 at y 20. The low byte FF is red, 80
    // green and 00 blue.
    EXPECT_EQ(image->Picture().pixelColor(30, 20), QColor(0xFF, 0x80, 0x00));
    canvas->SetPicture(nullptr);
    // Without a picture the same point is white: the line drawn over it is gone too.
    EXPECT_EQ(image->Picture().pixelColor(30, 20), QColor(Qt::white));
}

TEST_F(DialogsAndShutdownTest, SettingsThatCannotBeWrittenAreReported) {
    CreateForms();
    Ini->Language = 1;
    EXPECT_TRUE(SaveProgramSettings(*Ini, *SDIAppForm));
    EXPECT_TRUE(dialogs_.boxes.empty());
    // A second TIni reads the value back from the file, so it must have reached the disk.
    EXPECT_EQ(TIni(dir_.Join("settings.ini")).Language.load(), 1);

    // A file where the settings' folder would have to be.
    WriteFile(dir_.Join("blocked"), "a file");
    // A regular file in the folder's place makes the write fail whatever rights the user running
    // the test has.
    TIni unwritable(dir_.Join("blocked/settings.ini"));
    EXPECT_FALSE(SaveProgramSettings(unwritable, *SDIAppForm));
    ASSERT_EQ(dialogs_.boxes.size(), 1u);
    EXPECT_EQ(dialogs_.boxes[0].flags, kMbError);
    // The file, then why.
    EXPECT_TRUE(dialogs_.boxes[0].text.startsWith(
        QString::fromStdString("Write error\n" + dir_.Join("blocked/settings.ini") + "\n")))
        << dialogs_.boxes[0].text.toStdString();
    EXPECT_TRUE(
        dialogs_.boxes[0].text.endsWith(QStringLiteral("a part of the path is not a folder")))
        << dialogs_.boxes[0].text.toStdString();
}

}  // namespace
}  // namespace zopt::test
