#pragma once
// Binding of the recorder settings controls to the setting items. A control carries the number
// of its item in its "Tag" property (a check box: bit << 24 | item; a time or date edit: the first
// of its three items; an on-screen text edit: the text slot); a binder shows the item's value and
// sets range, enabled state, caption and hint; a store function reads the control back into the
// item and shows what the item kept. Binders block the control's signals, so that filling a page
// never runs a change handler.
#include <QObject>
#include <QString>

#include "manager/ui/control_names.h"
#include "recorder_config/option_lists.h"
#include "texts/text_ids.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSlider;
class QWidget;

namespace zopt {

inline constexpr char kTagProperty[] = "Tag";
int TagOf(const QObject* control);
void SetTag(QObject* control, int tag);

// Tool tip and status tip := LangText(hint).
void SetHint(QWidget* control, TextId hint);

void BindLabel(QLabel* label, TextId caption, bool flag);
void BindComboBox(QComboBox* box, const OptionList& list, bool flag, TextId hint, int item);
void BindNumEdit(QLineEdit* edit, int item, bool flag, TextId hint);
void BindTimeEdit(QLineEdit* edit, int firstItem, bool flag, TextId hint);
void BindDateEdit(QLineEdit* edit, int firstItem, bool flag, TextId hint);
void BindTextEdit(QLineEdit* edit, int slot, bool flag, TextId hint);
void BindTrackBar(QSlider* bar, int item, bool flag, TextId hint);
void BindCheckBit(QCheckBox* box, int item, bool flag, TextId hint, TextId caption, int bit);

// Each returns whether the item (or a rule run by it) changed; the control shows the stored value
// afterwards.
bool StoreComboBox(QComboBox* box);
bool StoreNumEdit(QLineEdit* edit);
bool StoreTimeEdit(QLineEdit* edit);
bool StoreDateEdit(QLineEdit* edit);
// Only a bar the user moved since it was bound or last stored: a position shown before the items
// were read again must never overwrite them. False, and nothing stored, for a bar left alone.
bool StoreMovedTrackBar(QSlider* bar);
bool StoreCheckBit(QCheckBox* box);
// The store reports no change for the texts.
void StoreTextEdit(QLineEdit* edit);

// The character filter of the on-screen text edits; keeps the caret no further than the new end.
void FilterOsdEdit(QLineEdit* edit);

// Input forms: at most 3 typed characters in a number edit, hh:mm:ss and DD.MM.YY in the time and
// date edits, at most 46 typed characters in an on-screen text edit. Longer program texts are shown
// whole: the limits act on typing only.
void PrepareNumEdit(QLineEdit* edit);
void PrepareTimeEdit(QLineEdit* edit);
void PrepareDateEdit(QLineEdit* edit);
void PrepareTextEdit(QLineEdit* edit);
// Vertical track bars have their minimum at the top.
void PrepareVerticalTrackBar(QSlider* bar);
// From now on a change of the bar's position that no binder made marks the bar as moved.
void NoteMoves(QSlider* bar);
bool WasMoved(const QSlider* bar);

// Watches edits and track bars: leaving one (not for another window or a popup) emits left();
// Enter in an edit moves the focus to the next control, which leaves it.
class CommitOnLeave : public QObject {
    Q_OBJECT
  public:
    explicit CommitOnLeave(QObject* parent) : QObject(parent) {}
    void Watch(QWidget* control, bool enterMovesOn);

  signals:
    void Left(QWidget* control);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace zopt
