/*
 * Carries values between the recorder's setting items and the Qt controls that edit them. Binding
 * writes the tag and the value into a control, and storing finds its item through that tag, so a
 * control has to be bound before it is stored. Number, time, date and combo controls are refilled
 * from the item after a store, because the item may keep something other than what was entered.
 * Sliders also carry a moved mark that decides whether they are stored at all. CommitOnLeave
 * reports when the user leaves a watched control, so that its owner can store it.
 */
#include "manager/ui/settings_binding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QValidator>

#include "manager/ui/local_text.h"
#include "recorder_config/cfg_items.h"
#include "recorder_config/settings_input.h"
#include "texts/languages.h"

namespace zopt {
namespace {

constexpr int kNumEditTypedMax = 3;
constexpr char kTimeSep = ':';
constexpr char kDateSep = '.';
// Every digit required: a Qt mask cannot put an optional digit before a required one.
constexpr char kTimeFieldMask[] = "99:99:99;_";
constexpr char kDateFieldMask[] = "99.99.99;_";
// Kept on the control, not in the filter, so that one CommitOnLeave can watch controls that differ
// in what Enter does.
constexpr char kWatchEnterProperty[] = "zoptEnterMovesOn";
// Set by NoteMoves; cleared when the bar is bound or stored.
constexpr char kMovedProperty[] = "zoptMoved";

// Refuses typing beyond a number of characters and nothing else; a program text of any length
// stays as it is set.
class TypedLengthLimit : public QValidator {
  public:
    TypedLengthLimit(int max, QObject* parent) : QValidator(parent), max_(max) {}
    // Invalid makes the line edit refuse the keystroke, where Intermediate would let it in. With a
    // limit of 3, "123" is accepted and a fourth character is not.
    State validate(QString& input, int&) const override {
        return input.size() <= max_ ? Acceptable : Invalid;
    }

  private:
    int max_;
};

// The caller's flag is only one input: CfgItemActive decides from it and the item together.
void SetEnabledByItem(QWidget* control, int item, bool flag) {
    control->setEnabled(CfgItemActive(item, flag));
}

// The three values sit in consecutive items, so first = 40 reads items 40, 41 and 42. Signals are
// blocked here because the store functions also call this to redisplay.
void ShowTriple(QLineEdit* edit, int first, char sep) {
    const Triple values{CfgGetItem(first), CfgGetItem(first + 1), CfgGetItem(first + 2)};
    const QSignalBlocker block(edit);
    edit->setText(QString::fromStdString(FormatTriple(values, sep)));
}

// A value without an entry selects nothing: in a box of four entries 3 picks the last one, while 4
// or a negative value gives -1.
void ShowComboValue(QComboBox* box, int item) {
    const int v = CfgGetItem(item);
    const QSignalBlocker block(box);
    box->setCurrentIndex(v >= 0 && v < box->count() ? v : -1);
}

// All three items are set, in order, even when an earlier one changed nothing.
bool StoreTriple(int first, const Triple& fields) {
    bool changed = false;
    for (int k = 0; k < 3; ++k) {
        std::int32_t v = fields[k];
        // The |= always evaluates the call; with || the items after the first change would never
        // be set.
        changed |= CfgSetItem(first + k, v);
    }
    return changed;
}

}  // namespace

// An unset property converts to 0, so a control that was never bound looks like one bound to item
// 0.
int TagOf(const QObject* control) {
    return control->property(kTagProperty).toInt();
}

void SetTag(QObject* control, int tag) {
    control->setProperty(kTagProperty, tag);
}

void SetHint(QWidget* control, TextId hint) {
    SetHint(control, Local(hint));
}

void BindLabel(QLabel* label, TextId caption, bool flag) {
    label->setEnabled(flag);
    SetLabelText(label, Local(caption));
}

// The entries go in before the value is shown, because ShowComboValue checks the value against the
// box's count. The block also covers clear() and the first addItem, which change the current
// index.
void BindComboBox(QComboBox* box, const OptionList& list, bool flag, TextId hint, int item) {
    const QSignalBlocker block(box);
    box->clear();
    for (const std::string& entry : ExpandOptionList(list))
        box->addItem(QString::fromStdString(entry));
    SetTag(box, item);
    ShowComboValue(box, item);
    SetEnabledByItem(box, item, flag);
    SetHint(box, hint);
}

void BindNumEdit(QLineEdit* edit, int item, bool flag, TextId hint) {
    const QSignalBlocker block(edit);
    SetTag(edit, item);
    edit->setText(QString::number(CfgGetItem(item)));
    SetEnabledByItem(edit, item, flag);
    SetHint(edit, hint);
}

void BindTimeEdit(QLineEdit* edit, int firstItem, bool flag, TextId hint) {
    SetTag(edit, firstItem);
    ShowTriple(edit, firstItem, kTimeSep);
    SetEnabledByItem(edit, firstItem, flag);
    SetHint(edit, hint);
}

void BindDateEdit(QLineEdit* edit, int firstItem, bool flag, TextId hint) {
    SetTag(edit, firstItem);
    ShowTriple(edit, firstItem, kDateSep);
    SetEnabledByItem(edit, firstItem, flag);
    SetHint(edit, hint);
}

// A slot is not a setting item, so the flag alone enables the edit and CfgItemActive is not asked.
// A null text shows as an empty field.
void BindTextEdit(QLineEdit* edit, int slot, bool flag, TextId hint) {
    {
        const QSignalBlocker block(edit);
        SetTag(edit, slot);
        const char* text = CfgGetOsdText(slot);
        edit->setText(QString::fromLatin1(text != nullptr ? text : ""));
    }
    // The filter also judges program texts; the stored one passes it unchanged.
    FilterOsdEdit(edit);
    edit->setEnabled(flag);
    SetHint(edit, hint);
}

// The range is set before the value, since a slider forces its value into the range it has: with
// an old range of 0 to 10, a value of 40 would become 10. The blocked signals keep NoteMoves from
// marking the bar, and the mark of an earlier move is cleared.
void BindTrackBar(QSlider* bar, int item, bool flag, TextId hint) {
    const QSignalBlocker block(bar);
    bar->setMinimum(CfgItemMin(item));
    bar->setMaximum(CfgItemMax(item));
    bar->setValue(CfgGetItem(item));
    bar->setProperty(kMovedProperty, false);
    SetTag(bar, item);
    SetEnabledByItem(bar, item, flag);
    SetHint(bar, hint);
}

// The tag holds item and bit together, which lets StoreCheckBit find both later: bit 2 of item 5
// is 2 << 24 | 5 = 33554437.
void BindCheckBit(QCheckBox* box, int item, bool flag, TextId hint, TextId caption, int bit) {
    const QSignalBlocker block(box);
    SetTag(box, CheckBitTag(item, bit));
    box->setChecked(BitOf(CfgGetItem(item), bit));
    SetEnabledByItem(box, item, flag);
    box->setText(Local(caption));
    SetHint(box, hint);
}

// The index of the entry is the item's value, so the order of the option list matters.
bool StoreComboBox(QComboBox* box) {
    const int item = TagOf(box);
    std::int32_t v = box->currentIndex();
    const bool changed = CfgSetItem(item, v);
    // The item may clamp the choice; the box must not show an entry that a save would not write.
    ShowComboValue(box, item);
    return changed;
}

// The field is rewritten from the item, so text after the leading number disappears and a value
// the item changed becomes visible.
bool StoreNumEdit(QLineEdit* edit) {
    const int item = TagOf(edit);
    std::int32_t v = ParseLeadingInt(edit->text().toStdString());
    const bool changed = CfgSetItem(item, v);
    const QSignalBlocker block(edit);
    edit->setText(QString::number(CfgGetItem(item)));
    return changed;
}

bool StoreTimeEdit(QLineEdit* edit) {
    const int first = TagOf(edit);
    const bool changed = StoreTriple(first, ParseTriple(edit->text().toStdString(), kTimeSep));
    ShowTriple(edit, first, kTimeSep);
    return changed;
}

// The date is clamped as a whole before it is split over its three items, where CfgSetItem sees
// one field at a time. A time goes to its items without such a step.
bool StoreDateEdit(QLineEdit* edit) {
    const int first = TagOf(edit);
    const Triple date = ClampDate(ParseTriple(edit->text().toStdString(), kDateSep));
    const bool changed = StoreTriple(first, date);
    ShowTriple(edit, first, kDateSep);
    return changed;
}

// Clearing the mark first makes a second call do nothing until the user moves the bar again. True
// means that the item changed, not merely that the bar had been moved.
bool StoreMovedTrackBar(QSlider* bar) {
    if (!WasMoved(bar)) return false;
    bar->setProperty(kMovedProperty, false);
    std::int32_t v = bar->value();
    return CfgSetItem(TagOf(bar), v);
}

// The item is read afresh at each store, so check boxes that share one item build on the bits
// stored by the others instead of on the value they were bound with.
bool StoreCheckBit(QCheckBox* box) {
    const int tag = TagOf(box);
    const int item = ItemOfTag(tag);
    std::int32_t v = WithBit(CfgGetItem(item), BitOfTag(tag), box->isChecked());
    return CfgSetItem(item, v);
}

void StoreTextEdit(QLineEdit* edit) {
    CfgSetOsdText(TagOf(edit), edit->text().toStdString());
}

// Unchanged text returns early, which leaves caret and selection alone. Otherwise the caret is
// saved first, because setText moves it to the end: a caret at 5 in a text filtered down to 4
// characters lands at 4.
void FilterOsdEdit(QLineEdit* edit) {
    const QString now = edit->text();
    const QString kept = QString::fromStdU16String(FilterOsdText(now.toStdU16String()));
    if (kept == now) return;
    const int caret = std::min<int>(edit->cursorPosition(), kept.size());
    const QSignalBlocker block(edit);
    edit->setText(kept);
    edit->setCursorPosition(caret);
}

// The edit owns the validator and deletes it with itself.
void PrepareNumEdit(QLineEdit* edit) {
    edit->setValidator(new TypedLengthLimit(kNumEditTypedMax, edit));
}

void PrepareTimeEdit(QLineEdit* edit) {
    edit->setInputMask(QString::fromLatin1(kTimeFieldMask));
}

void PrepareDateEdit(QLineEdit* edit) {
    edit->setInputMask(QString::fromLatin1(kDateFieldMask));
}

void PrepareTextEdit(QLineEdit* edit) {
    edit->setValidator(new TypedLengthLimit(kOsdEditTypedMax, edit));
}

// Qt draws a vertical slider with its minimum at the bottom. Inverting the appearance flips the
// drawing; inverting the controls makes the keys and the wheel follow it.
void PrepareVerticalTrackBar(QSlider* bar) {
    bar->setOrientation(Qt::Vertical);
    bar->setInvertedAppearance(true);
    bar->setInvertedControls(true);
}

// The bar is also the context object, so the connection ends with it. A setValue made elsewhere
// without blocking signals would count as a move too.
void NoteMoves(QSlider* bar) {
    // The binders block the bar's signals, so only the user's moves get here.
    QObject::connect(bar, &QSlider::valueChanged, bar,
                     [bar] { bar->setProperty(kMovedProperty, true); });
}

bool WasMoved(const QSlider* bar) {
    return bar->property(kMovedProperty).toBool();
}

void CommitOnLeave::Watch(QWidget* control, bool enterMovesOn) {
    control->setProperty(kWatchEnterProperty, enterMovesOn);
    control->installEventFilter(this);
}

// Returns false on every path, so the control still handles the event itself; a swallowed FocusOut
// would leave it looking focused.
bool CommitOnLeave::eventFilter(QObject* watched, QEvent* event) {
    auto* control = qobject_cast<QWidget*>(watched);
    if (control == nullptr) return false;
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus that goes to another window or a popup comes back to the same control.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            emit Left(control);
        return false;
    }
    if (event->type() == QEvent::KeyPress && control->property(kWatchEnterProperty).toBool()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The focus chain is a ring: the walk skips what Tab could not reach and stops when it
            // is back at the control, so it ends even if nothing else can take the focus. setFocus
            // then causes a FocusOut with the Tab reason, and that emits Left.
            QWidget* next = control->nextInFocusChain();
            while (next != control && (!(next->focusPolicy() & Qt::TabFocus) ||
                                       !next->isEnabled() || !next->isVisible())) {
                next = next->nextInFocusChain();
            }
            if (next != control) next->setFocus(Qt::TabFocusReason);
        }
    }
    return false;
}

}  // namespace zopt
