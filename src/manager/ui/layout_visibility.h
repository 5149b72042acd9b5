#pragma once
// Which of the manager's controls, groups and pages each layout flag shows. The configuration
// utility lets the user tick these 65 objects; the flags decoded at start-up decide them here.
#include <array>
#include <span>

class QWidget;

namespace zopt {

// The form that holds a row's objects.
enum class LayoutForm { kMain, kSetupCam, kSetupVin };

inline constexpr int kNoFlag = -1;
inline constexpr int kLayoutRowObjects = 5;

// One row: its objects are shown when its flag, or its second flag, is set, and hidden when
// neither is. A name that is a page of a page control stands for that page's tab. Unused object
// places are nullptr.
struct LayoutRow {
    LayoutForm form;
    int flag;
    int secondFlag;
    std::array<const char*, kLayoutRowObjects> objects;
};

// Rows 0..64 in flag order, then the two rows that follow either of two flags.
std::span<const LayoutRow> LayoutRows();

// Applies the rows of `form` to the objects below `root` (found by objectName); a row's object
// that `root` does not hold is passed over.
void ApplyLayoutRows(QWidget* root, LayoutForm form);

}  // namespace zopt
