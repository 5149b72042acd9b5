// The record list's rows, sort and marking, on a list view of its own over a hand-filled record
// table.
#include "manager/ui/record_list.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <string>
#include <vector>

#include "recordings/card_format.h"
#include "recordings/record_table.h"
#include "support/temp_dir.h"
#include "texts/languages.h"
#include "texts/text_names.h"

namespace zopt {
namespace {

// Time runs seconds, minutes, hours, so {0, 0, 12, 0} is noon; Date runs day, month and a
// two-digit year. The expectations below lean on these defaults: a FramePeriod of 3600 shows as 25
// frames a second.
RecordInfo Record(uint8_t day, uint8_t month, uint8_t year) {
    RecordInfo r;
    r.Date = {day, month, year, 0};
    r.Time = {0, 0, 12, 0};
    r.LengthMs = 60000;
    r.Width = 1280;
    r.Height = 720;
    r.VideoBitrate = 4000000;
    r.AudioBitrate = 64000;
    r.FramePeriod = 3600;
    return r;
}

// The record table and the language are process-wide, while googletest builds a new fixture, and
// so a new empty list_, for each test. SetTable puts records in, Fill turns them into rows, and
// then Order reads the rows and Selected the table's own states.
class RecordListTest : public testing::Test {
  protected:
    // TearDown puts back only the table, so a language chosen by one test lasts until this reset;
    // without it the header texts would depend on the order of the run.
    void SetUp() override {
        LangResetForTests();
        ResetRecordTable();
        SetupRecordListView(&list_);
    }
    void TearDown() override { ResetRecordTable(); }

    // Overwrites the front of the table and then sets Count; entries past the new count keep their
    // old contents. The caller keeps the number of records within the Records array. The list
    // shows its former rows until Fill runs.
    void SetTable(const std::vector<RecordInfo>& records) {
        RecordTable& table = TheRecordTable();
        for (size_t i = 0; i < records.size(); ++i) table.Records[i] = records[i];
        table.Count = static_cast<uint32_t>(records.size());
    }
    void Fill(const RecordFilter& matches = {}) {
        FillRecordRows(&list_, GetRecordCount(), matches);
    }
    // The record indexes of the rows, top to bottom.
    std::vector<int32_t> Order() const {
        std::vector<int32_t> order;
        order.reserve(list_.topLevelItemCount());
        for (int i = 0; i < list_.topLevelItemCount(); ++i)
            order.push_back(RowRecordIndex(list_.topLevelItem(i)));
        return order;
    }
    // Finds the row by record index because rows and records part ways once a filter or a sort has
    // run: with record 2 filtered out, record 3 stands in row 2. The check state is set on the
    // item itself, without a key or mouse event, and a record without a row is passed over
    // silently.
    void Tick(int32_t record) {
        for (int i = 0; i < list_.topLevelItemCount(); ++i) {
            if (RowRecordIndex(list_.topLevelItem(i)) == record)
                list_.topLevelItem(i)->setCheckState(kCheckColumn, Qt::Checked);
        }
    }
    std::vector<bool> Selected() const {
        std::vector<bool> selected;
        selected.reserve(GetRecordCount());
        for (uint32_t i = 0; i < GetRecordCount(); ++i)
            selected.push_back(GetRecordTable()[i].State == kRecordSelected);
        return selected;
    }

    QTreeWidget list_;
};

TEST_F(RecordListTest, FillListsTheRecordsTheFilterPassesUntickedWithTheirTexts) {
    RecordInfo gps = Record(5, 3, 9);
    gps.Flags = kFlagGps | 1;  // Loop 1
    gps.Time = {2, 7, 14, 0};
    // 3723000 ms is 3723 s, that is 3600 + 120 + 3, hence 01:02:03 in the length column.
    gps.LengthMs = 3723000;
    SetTable({Record(1, 1, 10), gps, Record(2, 1, 10), Record(3, 1, 10)});
    Fill([](uint32_t i) { return i != 2; });

    EXPECT_EQ(Order(), (std::vector<int32_t>{0, 1, 3}));
    ASSERT_EQ(list_.columnCount(), kRecordColumnCount);
    for (int i = 0; i < list_.topLevelItemCount(); ++i)
        EXPECT_FALSE(RowTicked(list_.topLevelItem(i))) << "row " << i;
    const QTreeWidgetItem* row = list_.topLevelItem(1);
    const char* want[] = {"",         "05/03/09", "14:07:02",          "01:02:03", "Loop 1",
                          "1280x720", "25",       "4000kbps / 64kbps", "Y"};
    for (int column = 0; column < kRecordColumnCount; ++column)
        EXPECT_EQ(row->text(column).toStdString(), want[column]) << "column " << column;
    EXPECT_EQ(list_.headerItem()->text(1).toStdString(), "Date");
    EXPECT_EQ(list_.headerItem()->text(0).toStdString(), "");
    EXPECT_TRUE(list_.topLevelItem(0)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(list_.topLevelItem(0)->flags() & Qt::ItemIsEditable);

    // A refill drops every tick.
    Tick(1);
    Fill();
    EXPECT_EQ(Order(), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(TickedRowCount(&list_), 0);
}

// Key numbers run one below the column numbers, so key 0 is the Date column. Ties matter as much
// as the order: records with equal keys have to stay as the fill placed them, which is why several
// cases contain equal ones.
TEST_F(RecordListTest, SortKeysAndOrders) {
    struct Case {
        const char* what;
        std::vector<RecordInfo> records;
        int32_t key;
        bool ascending;
        std::vector<int32_t> want;  // record indexes top to bottom
    };
    auto date = [](uint8_t d, uint8_t m, uint8_t y) { return Record(d, m, y); };
    auto length = [](uint64_t ms) {
        RecordInfo r = Record(1, 1, 10);
        r.LengthMs = ms;
        return r;
    };
    auto bitrate = [](uint32_t video, uint32_t audio) {
        RecordInfo r = Record(1, 1, 10);
        r.VideoBitrate = video;
        r.AudioBitrate = audio;
        return r;
    };
    auto size = [](uint16_t w, uint16_t h) {
        RecordInfo r = Record(1, 1, 10);
        r.Width = w;
        r.Height = h;
        return r;
    };
    auto time = [](uint8_t h, uint8_t m, uint8_t s) {
        RecordInfo r = Record(1, 1, 10);
        r.Time = {s, m, h, 0};
        return r;
    };
    auto flags = [](uint8_t f) {
        RecordInfo r = Record(1, 1, 10);
        r.Flags = f;
        return r;
    };
    // Ascending gives 1 March 09, 2 March 09, 30 January 10, 9 February 10, thus {1, 3, 2, 0}; a
    // key led by the day would give {1, 3, 0, 2}.
    const std::vector<RecordInfo> dates = {date(9, 2, 10), date(1, 3, 9), date(30, 1, 10),
                                           date(2, 3, 9)};
    // In the cases 2^31 apart the long record has the key 2^31 + 5 against 0 and 10: its signed
    // 32-bit difference to 0 would come out negative and misplace it, so the keys must be compared
    // unsigned. In the record mode case neither 0x10 nor 0x80 may count, since the raw flags 2, 16
    // and 129 would sort as {0, 1, 2} and not {1, 2, 0}.
    const Case cases[] = {
        {"date ascending: year, month, day", dates, 0, true, {1, 3, 2, 0}},
        {"date descending", dates, 0, false, {0, 2, 3, 1}},
        {"time: hours, minutes, seconds",
         {time(14, 0, 0), time(9, 59, 59), time(10, 0, 0), time(13, 1, 2)},
         1,
         true,
         {1, 2, 3, 0}},
        {"length in whole seconds: 5000 and 5999 ms are equal and keep their order",
         {length(5999), length(4000), length(5000), length(6000)},
         2,
         true,
         {1, 0, 2, 3}},
        {"length keys 2^31 apart",
         {length((1ull << 31) * 1000 + 5000), length(0), length(10000)},
         2,
         true,
         {1, 2, 0}},
        {"length keys 2^31 apart, descending",
         {length(10000), length((1ull << 31) * 1000 + 5000), length(0)},
         2,
         false,
         {1, 0, 2}},
        {"record mode", {flags(2), flags(0x10), flags(1 | 0x80)}, 3, true, {1, 2, 0}},
        {"resolution: width, then height",
         {size(1280, 720), size(640, 1080), size(1280, 480)},
         4,
         true,
         {1, 2, 0}},
        {"bitrate: video, then audio",
         {bitrate(4000000, 32000), bitrate(2000000, 128000), bitrate(4000000, 16000)},
         6,
         true,
         {1, 2, 0}},
        {"gps", {flags(kFlagGps), flags(0), flags(kFlagGps | 2), flags(1)}, 7, true, {1, 3, 0, 2}},
        {"unsorted keeps the table order", dates, kUnsorted, true, {0, 1, 2, 3}},
        {"unknown key index: all equal", dates, 8, true, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SetTable(c.records);
        // The refill puts the rows back into table order, dropping the last case's sort, so that
        // equal keys start from a known order.
        Fill();
        SortRecordRows(&list_, c.key, c.ascending);
        EXPECT_EQ(Order(), c.want) << c.what;
    }
}

TEST_F(RecordListTest, FpsKeyFollowsTheShownFrameRate) {
    RecordInfo fast = Record(1, 1, 10);
    fast.FramePeriod = 3000;  // 30 fps
    RecordInfo audioOnly = Record(1, 1, 10);
    // This record keeps the FramePeriod of 3600 yet must sort below the 25 fps one, so the key has
    // to take Content into account and not the period alone.
    audioOnly.Content = 2;
    SetTable({fast, Record(1, 1, 10), audioOnly});
    Fill();
    SortRecordRows(&list_, 5, true);
    EXPECT_EQ(Order(), (std::vector<int32_t>{2, 1, 0}));
    EXPECT_EQ(RecordSortKey(0, 5), 30u);
}

TEST_F(RecordListTest, KeyOfAnIndexOutsideTheTableIsZero) {
    SetTable({Record(9, 9, 9)});
    EXPECT_NE(RecordSortKey(0, 0), 0u);
    EXPECT_EQ(RecordSortKey(1, 0), 0u);
    EXPECT_EQ(RecordSortKey(-1, 0), 0u);
    EXPECT_EQ(RecordSortKey(0, -1), 0u);
}

TEST_F(RecordListTest, CompareIsThreeWayAndTurnsWithTheDirection) {
    struct Case {
        uint32_t a, b;
        bool ascending;
        int32_t want;
    };
    // The large values are pairs that a signed subtraction gets wrong: 0 - 0x80000001 wraps to
    // 0x7FFFFFFF, positive although 0 is the smaller, and 0xFFFFFFFF - 0 reads as -1. In the last
    // row a < b gives -1, turned to 1 by the descending direction.
    const Case cases[] = {
        {1, 2, true, -1},
        {2, 1, true, 1},
        {7, 7, true, 0},
        {1, 2, false, 1},
        {0, 0x80000001u, true, -1},
        {0x80000001u, 0, true, 1},
        {0xFFFFFFFFu, 0, true, 1},
        {0, 0xFFFFFFFFu, false, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareSortKeys(c.a, c.b, c.ascending), c.want) << c.a << " " << c.b;
}

TEST_F(RecordListTest, HeadingClicksChooseKeyAndDirection) {
    struct Step {
        int column;
        int32_t key;
        bool ascending;
    };
    // From the initial state: unsorted, ascending.
    const Step steps[] = {
        {1, 0, true},         {1, 0, false},         {2, 1, true},
        {0, kUnsorted, true}, {0, kUnsorted, false}, {8, 7, true},
    };
    // Both live outside the loop because each step starts from the state the one before left. A
    // click on the column already chosen flips the direction; another column brings its own key,
    // column - 1, in ascending order, so column 2 after a descending column 1 is ascending again.
    int32_t key = kUnsorted;
    bool ascending = true;
    for (const Step& s : steps) {
        SortStateAfterClick(s.column, &key, &ascending);
        EXPECT_EQ(key, s.key) << "column " << s.column;
        EXPECT_EQ(ascending, s.ascending) << "column " << s.column;
    }
}

// The job makes exactly these the selected records; the table itself is left alone here.
TEST_F(RecordListTest, TheTickedRecordsAreExactlyTheTickedVisibleRows) {
    SetTable(
        {Record(1, 1, 10), Record(2, 1, 10), Record(3, 1, 10), Record(4, 1, 10), Record(5, 1, 10)});
    Fill([](uint32_t i) { return i != 2; });
    Tick(1);
    Tick(3);
    // Set after the fill and on a record without a row: TickedRecords must neither report record 2
    // because of its State nor clear that State, which the check of Selected confirms.
    SetRecordSelected(2, true);  // hidden by the filter, selected by an earlier job
    EXPECT_EQ(TickedRecords(&list_, GetRecordCount()), (std::vector<uint32_t>{1, 3}));
    EXPECT_EQ(Selected(), (std::vector<bool>{false, false, true, false, false}));
    EXPECT_EQ(TickedRowCount(&list_), 2);
    // The second argument bounds the record indexes, not the rows: with a count of 2 the row
    // ticked for record 3 is left out although it is still in the list.
    EXPECT_EQ(TickedRecords(&list_, 2), (std::vector<uint32_t>{1})) << "rows beyond the table";
}

TEST_F(RecordListTest, AnEmptyListHasNoTickedRecords) {
    SetTable({Record(1, 1, 10), Record(2, 1, 10), Record(3, 1, 10)});
    Fill([](uint32_t) { return false; });
    EXPECT_TRUE(TickedRecords(&list_, GetRecordCount()).empty());
}

TEST_F(RecordListTest, SetAllAndClearAll) {
    SetTable({Record(1, 1, 10), Record(2, 1, 10), Record(3, 1, 10)});
    Fill();
    SetAllRowChecks(&list_, true);
    EXPECT_EQ(TickedRowCount(&list_), 3);
    SetAllRowChecks(&list_, false);
    EXPECT_EQ(TickedRowCount(&list_), 0);
}

TEST_F(RecordListTest, ColumnWidthsAndTheFixedCheckColumn) {
    for (int column = 0; column < kRecordColumnCount; ++column)
        EXPECT_EQ(list_.columnWidth(column), kRecordColumns[column].width) << column;
    EXPECT_EQ(list_.header()->sectionResizeMode(kCheckColumn), QHeaderView::Fixed);
    // With Qt's own sorting on, a QTreeWidget reorders its items as they are inserted or changed,
    // which would fight the order made by SortRecordRows.
    EXPECT_FALSE(list_.isSortingEnabled());
}

// Tab and a click both give the list the keyboard; the arrows then walk the rows and Space ticks
// and unticks the current one. Whichever column a click hit, the current cell is the row's tick
// box, the cell a reader hears.
TEST_F(RecordListTest, TheKeyboardWalksTheRowsAndSpaceTicksTheCurrentOne) {
    SetTable({Record(1, 1, 9), Record(2, 1, 9), Record(3, 1, 9)});
    // Uses a list of its own instead of list_, inside a page with a button before it, because Tab
    // needs a neighbour to come from and to go back to. The page owns both children and deletes
    // them when it leaves the scope.
    QWidget page;
    auto* before = new QPushButton(QStringLiteral("before"), &page);
    auto* list = new QTreeWidget(&page);
    SetupRecordListView(list);
    FillRecordRows(list, GetRecordCount(), {});
    page.resize(700, 300);
    list->setGeometry(0, 40, 600, 200);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    page.activateWindow();
    before->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(list->hasFocus()) << "Tab passed the list by";
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_EQ(list->currentIndex().row(), 0);

    QTreeWidgetItem* row = list->topLevelItem(1);
    const QRect cell = list->visualItemRect(row);
    // Aims 5 pixels into column 3 at the height of row 1, away from the tick box, so a current
    // cell in the check column cannot come from the place of the click itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(list->header()->sectionViewportPosition(3) + 5, cell.center().y()));
    ASSERT_EQ(list->currentItem(), row);
    EXPECT_EQ(list->currentIndex().column(), kCheckColumn);
    QTest::keyClick(list, Qt::Key_Down);
    row = list->topLevelItem(2);
    ASSERT_EQ(list->currentItem(), row);
    EXPECT_EQ(list->currentIndex().column(), kCheckColumn);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_TRUE(RowTicked(row));
    EXPECT_EQ(TickedRowCount(list), 1);
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_TRUE(RowTicked(list->topLevelItem(0)));
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_FALSE(RowTicked(list->topLevelItem(0)));
    EXPECT_EQ(TickedRowCount(list), 1);
    QTest::keyClick(list, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(before->hasFocus()) << "Shift+Tab goes back";
}

// A reader hears each row's tick box as its record (date, time, length) and whether it is
// ticked, in the current language, and what ticking does after it; the name follows a tick
// however it comes.
TEST_F(RecordListTest, EveryTickBoxSaysItsRecordAndWhetherItIsTicked) {
    RecordInfo second = Record(5, 3, 9);
    second.Time = {2, 7, 14, 0};
    second.LengthMs = 3723000;
    SetTable({Record(1, 1, 9), second});
    test::TempDir noLanguageFiles;
    LangScan(noLanguageFiles.Path());
    list_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list_));
    struct Case {
        int language;
        const char* unticked;
        const char* ticked;
    };
    const Case cases[] = {
        {0, "05/03/09, 14:07:02, 01:02:03: not ticked", "05/03/09, 14:07:02, 01:02:03: ticked"},
        {1, "05/03/09, 14:07:02, 01:02:03: не отмечена", "05/03/09, 14:07:02, 01:02:03: отмечена"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "language " << c.language);
        // The language is chosen before the refill, so the names read below have to be in it; the
        // refill also clears the tick that the previous round left on row 1.
        LangSelect(c.language);
        Fill();
        QCoreApplication::processEvents();  // the view lays its rows out
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&list_);
        ASSERT_NE(face, nullptr);
        ASSERT_NE(face->tableInterface(), nullptr);
        const auto cell = [&](int row) {
            return face->tableInterface()->cellAt(row, kCheckColumn);
        };
        ASSERT_NE(cell(1), nullptr);
        EXPECT_EQ(cell(1)->text(QAccessible::Name).toStdString(), c.unticked);
        EXPECT_FALSE(cell(1)->state().checked);
        for (int row = 0; row < list_.topLevelItemCount(); ++row) {
            EXPECT_EQ(cell(row)->text(QAccessible::Description).toStdString(),
                      LangText(Text::kTickToConvertOrDelete))
                << "row " << row;
            EXPECT_TRUE(cell(row)->state().checkable) << "row " << row;
        }
        // Space acts on the current item, so row 1 is made current first. The tick then changes in
        // three ways, by key, by SetAllRowChecks and by setCheckState inside Tick, and the name is
        // read after each.
        list_.setCurrentItem(list_.topLevelItem(1));
        QTest::keyClick(&list_, Qt::Key_Space);
        EXPECT_EQ(cell(1)->text(QAccessible::Name).toStdString(), c.ticked) << "Space";
        EXPECT_TRUE(cell(1)->state().checked);
        SetAllRowChecks(&list_, false);
        EXPECT_EQ(cell(1)->text(QAccessible::Name).toStdString(), c.unticked) << "Deselect all";
        Tick(1);
        EXPECT_EQ(cell(1)->text(QAccessible::Name).toStdString(), c.ticked) << "a click's tick";
    }
}

}  // namespace
}  // namespace zopt
