#pragma once
// What a screen reader meets of a tab bar. Qt 6.4 puts every tab on the accessibility bus as
// showing and focusable, and lets a reader's press open it, hidden or not; a page that the layout
// hides would be reachable by a reader alone. Here a hidden tab is on the bus as hidden, like any
// hidden control, and a press does nothing to it; a shown tab is as Qt makes it.

namespace zopt {

// Makes every tab bar of the program, created from now on, speak in this way. Once is enough;
// call it on the main thread after the QApplication exists and before the first tab bar is
// asked for its accessible side.
void InstallTabBarAccess();

}  // namespace zopt
