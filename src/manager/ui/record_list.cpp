#include "manager/ui/record_list.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

#include <algorithm>
#include <string>
#include <vector>

#include "manager/records/record_texts.h"
#include "manager/ui/local_text.h"
#include "recordings/card_format.h"
#include "recordings/record_table.h"
#include "texts/languages.h"

namespace zopt {
namespace {

constexpr int kRecordIndexRole = Qt::UserRole;
// Each text column keeps its record's sort key beside the text: a heading click while a job runs
// sorts by what the rows show, without reading the table that the worker owns then.
constexpr int kSortKeyRole = Qt::UserRole + 1;

enum SortKeyIndex : int32_t {
    kKeyDate = 0,
    kKeyTime,
    kKeyLength,
    kKeyRecordMode,
    kKeyResolution,
    kKeyFps,
    kKeyBitrate,
    kKeyGps,
};

constexpr uint32_t kMsPerSecond = 1000;
constexpr uint32_t kBitsPerKilobit = 1000;

QString ToQt(const std::string& text) {
    return QString::fromStdString(text);
}

// What a reader hears of a row, whose tick box is the cell that takes the keyboard: the record
// and whether it is ticked. Qt 6.4's bridge to the accessibility bus passes on "checked" but never
// "checkable", so an unticked box would say nothing of itself; what ticking does is its
// description.
QString SpokenRow(const QTreeWidgetItem* row) {
    const QString date = row->text(kKeyDate + 1);
    const QString time = row->text(kKeyTime + 1);
    const QString length = row->text(kKeyLength + 1);
    const TextId pattern = RowTicked(row) ? Text::kRecordRowTicked : Text::kRecordRowNotTicked;
    const QString words = Local(pattern);
    // A language file's pattern without its marks still gets the record.
    if (!words.contains(QLatin1String("%1")))
        return date + QLatin1Char(' ') + time + QLatin1String(", ") + length + QLatin1String(": ") +
               words;
    return QString::fromStdString(
        LangFill(pattern, {date.toStdString(), time.toStdString(), length.toStdString()}));
}

// A tick, however it came (a click, Space, Select all), changes what the row says.
void SpeakTheTick(QTreeWidgetItem* row, int column) {
    if (column != kCheckColumn) return;
    const QString spoken = SpokenRow(row);
    // The new name is itself a change of the row: only a tick goes on to set it.
    if (row->data(kCheckColumn, Qt::AccessibleTextRole).toString() != spoken)
        row->setData(kCheckColumn, Qt::AccessibleTextRole, spoken);
}

QTreeWidgetItem* MakeRow(uint32_t index) {
    const RecordInfo& record = GetRecordTable()[index];
    auto* row = new QTreeWidgetItem(QStringList{
        QString(),
        ToQt(RecordDateText(record)),
        ToQt(RecordTimeText(record)),
        ToQt(RecordLengthText(record)),
        ToQt(RecordModeText(record)),
        ToQt(RecordSizeText(record)),
        ToQt(RecordFpsText(record)),
        ToQt(RecordBitrateText(record)),
        ToQt(RecordGpsText(record)),
    });
    row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    row->setData(kCheckColumn, kRecordIndexRole, static_cast<int>(index));
    for (int32_t key = kKeyDate; key <= kKeyGps; ++key)
        row->setData(key + 1, kSortKeyRole, RecordSortKey(static_cast<int32_t>(index), key));
    row->setCheckState(kCheckColumn, Qt::Unchecked);
    row->setData(kCheckColumn, Qt::AccessibleTextRole, SpokenRow(row));
    row->setData(kCheckColumn, Qt::AccessibleDescriptionRole, Local(Text::kTickToConvertOrDelete));
    return row;
}

// Space ticks or unticks the current row, whichever column holds the focus: the view itself
// would toggle only when the focus is on the check-box column.
class RecordListSpaceTicks final : public QObject {
  public:
    explicit RecordListSpaceTicks(QTreeWidget* list) : QObject(list), list_(list) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != list_ || event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Space || key->modifiers() != Qt::NoModifier) return false;
        QTreeWidgetItem* row = list_->currentItem();
        if (row == nullptr) return false;
        row->setCheckState(kCheckColumn, RowTicked(row) ? Qt::Unchecked : Qt::Checked);
        return true;
    }

  private:
    QTreeWidget* list_;
};

}  // namespace

void SetupRecordListView(QTreeWidget* list) {
    list->setColumnCount(kRecordColumnCount);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setSortingEnabled(false);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab reaches it in its place among the page's controls, as a click does; the arrows move
    // through the rows, Space ticks.
    list->setFocusPolicy(Qt::StrongFocus);
    list->installEventFilter(new RecordListSpaceTicks(list));
    QObject::connect(list, &QTreeWidget::itemChanged, list, &SpeakTheTick);
    // The current cell is the one a reader hears: it stays the row's tick box, which says the
    // record, whichever column a click hit.
    QItemSelectionModel* selection = list->selectionModel();
    QObject::connect(selection, &QItemSelectionModel::currentChanged, list,
                     [selection](const QModelIndex& current) {
                         if (current.isValid() && current.column() != kCheckColumn)
                             selection->setCurrentIndex(current.siblingAtColumn(kCheckColumn),
                                                        QItemSelectionModel::NoUpdate);
                     });
    list->setAllColumnsShowFocus(true);
    QHeaderView* header = list->header();
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    header->setSectionsClickable(true);
    // The style's minimum is wider than the check-box column.
    header->setMinimumSectionSize(kRecordColumns[kCheckColumn].width);
    for (int column = 0; column < kRecordColumnCount; ++column)
        list->setColumnWidth(column, kRecordColumns[column].width);
    header->setSectionResizeMode(kCheckColumn, QHeaderView::Fixed);
    LocalizeRecordColumns(list);
}

void LocalizeRecordColumns(QTreeWidget* list) {
    QStringList headings;
    for (const RecordColumn& column : kRecordColumns) headings << ToQt(LangText(column.heading));
    list->setHeaderLabels(headings);
}

void FillRecordRows(QTreeWidget* list, uint32_t count, const RecordFilter& matches) {
    list->clear();
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(count));
    for (uint32_t i = 0; i < count; ++i) {
        if (!matches || matches(i)) rows.push_back(MakeRow(i));
    }
    list->addTopLevelItems(rows);
}

int32_t RowRecordIndex(const QTreeWidgetItem* row) {
    return row->data(kCheckColumn, kRecordIndexRole).toInt();
}

bool RowTicked(const QTreeWidgetItem* row) {
    return row->checkState(kCheckColumn) == Qt::Checked;
}

uint32_t RecordSortKey(int32_t index, int32_t key) {
    if (index < 0 || index >= static_cast<int64_t>(GetRecordCount())) return 0;
    const RecordInfo& r = GetRecordTable()[index];
    switch (key) {
        case kKeyDate:
            return r.Date.Day | uint32_t{r.Date.Month} << 8 | uint32_t{r.Date.Year} << 16;
        case kKeyTime:
            return r.Time.Seconds | uint32_t{r.Time.Minutes} << 8 | uint32_t{r.Time.Hours} << 16;
        case kKeyLength:
            return static_cast<uint32_t>(r.LengthMs / kMsPerSecond);
        case kKeyRecordMode:
            return r.Flags & kRecordModeMask;
        case kKeyResolution:
            return r.Height | uint32_t{r.Width} << 16;
        case kKeyFps:
            return RecordFps(r);
        case kKeyBitrate:
            return r.AudioBitrate / kBitsPerKilobit | (r.VideoBitrate / kBitsPerKilobit) << 16;
        case kKeyGps:
            return (r.Flags & kFlagGps) ? 1 : 0;
        default:
            return 0;
    }
}

int32_t CompareSortKeys(uint32_t a, uint32_t b, bool ascending) {
    const int32_t order = (a > b) - (a < b);
    return ascending ? order : -order;
}

void SortRecordRows(QTreeWidget* list, int32_t key, bool ascending) {
    if (key < 0) return;
    struct Keyed {
        uint32_t key;
        QTreeWidgetItem* row;
    };
    QList<QTreeWidgetItem*> rows = list->invisibleRootItem()->takeChildren();
    std::vector<Keyed> keyed;
    keyed.reserve(rows.size());
    for (QTreeWidgetItem* row : rows)
        keyed.push_back({row->data(key + 1, kSortKeyRole).toUInt(), row});
    std::stable_sort(keyed.begin(), keyed.end(), [ascending](const Keyed& a, const Keyed& b) {
        return CompareSortKeys(a.key, b.key, ascending) < 0;
    });
    for (qsizetype i = 0; i < rows.size(); ++i) rows[i] = keyed[static_cast<size_t>(i)].row;
    list->addTopLevelItems(rows);
}

void SortStateAfterClick(int column, int32_t* key, bool* ascending) {
    const int32_t clicked = column - 1;
    if (clicked == *key) {
        *ascending = !*ascending;
    } else {
        *key = clicked;
        *ascending = true;
    }
}

std::vector<uint32_t> TickedRecords(const QTreeWidget* list, uint32_t count) {
    std::vector<uint32_t> ticked;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = list->topLevelItem(i);
        const int32_t index = RowRecordIndex(row);
        if (index >= 0 && static_cast<uint32_t>(index) < count && RowTicked(row))
            ticked.push_back(static_cast<uint32_t>(index));
    }
    return ticked;
}

void SetAllRowChecks(QTreeWidget* list, bool ticked) {
    const Qt::CheckState state = ticked ? Qt::Checked : Qt::Unchecked;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        list->topLevelItem(i)->setCheckState(kCheckColumn, state);
}

int TickedRowCount(const QTreeWidget* list) {
    int ticked = 0;
    for (int i = 0; i < list->topLevelItemCount(); ++i) ticked += RowTicked(list->topLevelItem(i));
    return ticked;
}

}  // namespace zopt
