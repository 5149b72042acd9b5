#include "manager/ui/control_names.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGroupBox>
#include <QHelpEvent>
#include <QTabBar>
#include <QToolTip>
#include <QVariant>

namespace zopt {
namespace {

// Marks a control that shows no caption, so that SetHint makes its hint its name.
constexpr const char* kNoCaptionProperty = "zoptNoCaption";
constexpr const char* kHintProperty = "zoptHint";

// Shows a control's hint as its tool tip. The hint is not the widget's toolTip: Qt reads a
// toolTip as the description of a control whose description is empty, so a hint that the name
// already says would be read twice.
class HintToolTip final : public QObject {
  public:
    explicit HintToolTip(QWidget* control) : QObject(control) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip) return false;
        auto* control = qobject_cast<QWidget*>(watched);
        const QString hint = control != nullptr ? HintOf(control) : QString();
        if (hint.isEmpty()) return false;
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), hint, control, QRect(),
                           control->toolTipDuration());
        return true;
    }
};

// The hint, unless the name already says it. Qt reads no description of a tab bar, only of its
// tabs, each the tab's own tool tip: the bar's hint, which the bar shows over every tab anyway.
void UpdateDescription(QWidget* control) {
    const QString hint = HintOf(control);
    const bool repeats = SpokenName(control).contains(hint, Qt::CaseInsensitive);
    control->setAccessibleDescription(repeats ? QString() : hint);
    if (auto* bar = qobject_cast<QTabBar*>(control)) {
        for (int i = 0; i < bar->count(); ++i) bar->setTabToolTip(i, hint);
    }
}

}  // namespace

QString WithoutShortcutMark(const QString& caption) {
    QString spoken;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            if (++i == caption.size()) break;
        }
        spoken += caption[i];
    }
    return spoken;
}

void MarkCaption(QWidget* control, Caption caption) {
    control->setProperty(kNoCaptionProperty, caption == Caption::kNone);
}

void SetHint(QWidget* control, const QString& hint) {
    if (!control->property(kHintProperty).isValid())
        control->installEventFilter(new HintToolTip(control));
    control->setProperty(kHintProperty, hint);
    control->setStatusTip(hint);
    control->setToolTipDuration(kHintDurationMs);
    if (control->property(kNoCaptionProperty).toBool()) control->setAccessibleName(hint);
    UpdateDescription(control);
}

QString HintOf(const QWidget* control) {
    return control->property(kHintProperty).toString();
}

void SetSpokenName(QWidget* control, const QString& name) {
    control->setAccessibleName(name);
    UpdateDescription(control);
}

QString SpokenName(const QWidget* control) {
    if (!control->accessibleName().isEmpty()) return control->accessibleName();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return WithoutShortcutMark(button->text());
    if (const auto* group = qobject_cast<const QGroupBox*>(control))
        return WithoutShortcutMark(group->title());
    if (const auto* label = qobject_cast<const QLabel*>(control)) return label->text();
    if (control->isWindow()) return control->windowTitle();
    return {};
}

void NameByLabel(QLabel* label, QWidget* control) {
    label->setBuddy(control);
    MarkCaption(control, Caption::kShown);
    SetSpokenName(control, label->text());
}

void SetLabelText(QLabel* label, const QString& text) {
    QWidget* named = label->buddy();
    if (named == nullptr) {
        label->setText(text);
        return;
    }
    label->setText(QString(text).replace(QLatin1Char('&'), QLatin1String("&&")));
    SetSpokenName(named, text);
}

}  // namespace zopt
