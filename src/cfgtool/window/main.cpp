// The configuration utility: one window, no arguments.
#include <QApplication>
#include <QStyle>

#include "cfgtool/window/form_main.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The icon comes from the application's style, so this has to follow the QApplication object;
    // the form picks up the same icon below.
    QApplication::setWindowIcon(app.style()->standardIcon(QStyle::SP_ComputerIcon));
    zopt::TFormMain form;
    QApplication::setApplicationDisplayName(form.windowTitle());
    form.setWindowIcon(QApplication::windowIcon());
    form.show();
    QApplication::exec();
    return 0;
}
