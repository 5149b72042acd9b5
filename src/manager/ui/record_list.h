#pragma once
// The rows of the record list: one row per record of the record table that the filter lets
// through, a real check box in column 0, the record's index as the row's data, and the eight list
// texts of the record in the other columns. The sort keeps equal rows in their present order.
//
// The fill reads the record table without a lock: callers hold the worker idle.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "texts/text_names.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace zopt {

inline constexpr int kRecordColumnCount = 9;
// The check-box column: it holds no text and keeps its width.
inline constexpr int kCheckColumn = 0;
// The sort key index of no sort column (the key index is the column index minus 1).
inline constexpr int32_t kUnsorted = -1;

struct RecordColumn {
    TextId heading;
    int width;  // pixels
};
inline constexpr std::array<RecordColumn, kRecordColumnCount> kRecordColumns{{
    {Text::kNone, 22},  // check box
    {Text::kDate, 62},
    {Text::kTime, 62},
    {Text::kLength, 62},
    {Text::kRecordMode, 102},
    {Text::kResolution, 94},
    {Text::kFPS, 45},
    {Text::kBitrateVideoAudio, 140},
    {Text::kGPS, 42},
}};

// Whether record |index| passes the record filter.
using RecordFilter = std::function<bool(uint32_t index)>;

// Columns, widths and the list's behaviour (no editing, no sorting of its own, one row height).
void SetupRecordListView(QTreeWidget* list);
// The column headings in the current language.
void LocalizeRecordColumns(QTreeWidget* list);

// Replaces the rows with records 0..count-1 that |matches| accepts, in table order, unticked.
void FillRecordRows(QTreeWidget* list, uint32_t count, const RecordFilter& matches);

// The record index a row stands for.
int32_t RowRecordIndex(const QTreeWidgetItem* row);
bool RowTicked(const QTreeWidgetItem* row);

// Sort key |key| (column index minus 1) of record |index|; 0 for an unknown key index and for a
// record at or beyond the record count.
uint32_t RecordSortKey(int32_t index, int32_t key);
// Three-way comparison of two sort keys: negative when the first row goes first. A plain
// subtraction would wrap for keys 2^31 apart and give an order that is not transitive.
int32_t CompareSortKeys(uint32_t a, uint32_t b, bool ascending);
// Orders the rows by |key| in the given direction, equal keys in their present order. With
// kUnsorted (or any key below 0) the rows stay as they are. The keys are those the rows were
// filled with; the record table is not read, so a sort may run while a job owns it.
void SortRecordRows(QTreeWidget* list, int32_t key, bool ascending);

// The sort state after a click on the heading of |column| (0..8): the same key again turns the
// direction round, another key sorts ascending.
void SortStateAfterClick(int column, int32_t* key, bool* ascending);

// The record indices (below |count|) of the ticked rows, in the list's order.
std::vector<uint32_t> TickedRecords(const QTreeWidget* list, uint32_t count);
// Ticks or unticks every row.
void SetAllRowChecks(QTreeWidget* list, bool ticked);
int TickedRowCount(const QTreeWidget* list);

}  // namespace zopt
