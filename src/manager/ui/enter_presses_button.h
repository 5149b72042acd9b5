#pragma once
// Enter presses the button that has the focus in the main window, as it does in a dialog: a
// keyboard user who tabs onto Delete or Scan presses Enter, and a main window's push buttons and
// tool buttons take only Space. Main thread only.
class QWidget;

namespace zopt {

// Every push button and tool button below `window` then takes Enter and the keypad's Enter as a
// click. Buttons made after the call are left as they are.
void LetEnterPressButtons(QWidget* window);

}  // namespace zopt
