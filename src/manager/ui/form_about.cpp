#include "manager/ui/form_about.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

#include "manager/ui/control_names.h"
#include "manager/ui/local_text.h"
#include "texts/languages.h"
#include "texts/text_names.h"

namespace zopt {
namespace {

constexpr int kClientWidth = 316;
constexpr int kClientHeight = 86;
constexpr int kLabelWidth = 299;
constexpr int kLabelHeight = 17;
constexpr int kLabelLeft = (kClientWidth - kLabelWidth) / 2;
constexpr int kFirstLabelTop = 6;
constexpr int kLabelStep = 19;

}  // namespace

TFormAbout::TFormAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FormAbout"));
    setFixedSize(kClientWidth, kClientHeight);
    QLabel** labels[] = {&Label1, &Label2, &Label3, &Label4};
    const char* names[] = {"Label1", "Label2", "Label3", "Label4"};
    for (int i = 0; i < 4; ++i) {
        auto* label = NameControl(new QLabel(this), names[i], Caption::kShown);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        label->setGeometry(kLabelLeft, kFirstLabelTop + i * kLabelStep, kLabelWidth, kLabelHeight);
        label->installEventFilter(this);
        *labels[i] = label;
    }
}

void TFormAbout::ShowAbout(const QString& title) {
    setWindowTitle(Local(Text::kAbout));
    setAccessibleName(windowTitle());
    Label1->setText(title);
    Label2->setText(Local(Text::kZOPTRecorderTeam));
    Label3->setText(Local(Text::kHttpsZoptRecorderExample));
    Label4->setText(Local(Text::kAllRightsReserved));
    exec();
}

void TFormAbout::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) FormClick();
    QDialog::mouseReleaseEvent(event);
}

bool TFormAbout::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        FormClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFormAbout::FormClick() {
    accept();
}

}  // namespace zopt
