#include "manager/ui/form_about.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

#include "manager/ui/control_names.h"
#include "texts/languages.h"

namespace zopt {
namespace {

constexpr int kClientWidth = 316;
constexpr int kClientHeight = 86;
constexpr int kLabelWidth = 299;
constexpr int kLabelHeight = 17;
constexpr int kLabelLeft = (kClientWidth - kLabelWidth) / 2;
constexpr int kFirstLabelTop = 6;
constexpr int kLabelStep = 19;

constexpr TextId kTextAbout = 216;
constexpr TextId kTextMakerName = 217;
constexpr TextId kTextMakerAddress = 218;
constexpr TextId kTextRights = 219;

QString Text(TextId id) {
    return QString::fromStdString(LangText(id));
}

}  // namespace

TFormAbout::TFormAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FormAbout"));
    setAccessibleDescription(objectName());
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
    setWindowTitle(Text(kTextAbout));
    setAccessibleName(windowTitle());
    Label1->setText(title);
    Label2->setText(Text(kTextMakerName));
    Label3->setText(Text(kTextMakerAddress));
    Label4->setText(Text(kTextRights));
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
