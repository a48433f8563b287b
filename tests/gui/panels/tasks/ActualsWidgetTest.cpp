/*
 * Types single values into the table of a task's actuals and compares the records that the task
 * then holds, the name of the history step and what the table shows. Each test stores its records
 * before it builds the table and calls Spin before it reads the rows. The table keeps one empty
 * row below the records, so the row count is one more than the number of records.
 */
#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/panels/tasks/ActualsWidget.h"
#include "panels/PanelTableTest.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"

namespace mw::gui {
namespace {

using domain::TaskActual;
using domain::TaskActualList;
using test::Edit;
using test::Spin;

const date::Date kMonday(2024, 3, 4, 8);
const date::Date kTuesday(2024, 3, 5, 8);
// A default-made date stands for a date cell that was left empty.
const date::Date kNoDate;

/// One cell typed into the first row, and the record that the task then holds.
struct CellEdit {
    const char* name;
    // The columns follow the fields of TaskActual, so std::get<2>(record) is what column 2 must
    // show.
    int column;
    QVariant value;
    TaskActual record;
};

class ActualsWidgetTest : public test::GuiTest {
protected:
    ActualsWidgetTest()
    {
        InTransaction([this] { m_task = domain::AnnounceCreated(new domain::Task(*Project().rootTask())); });
    }

    // Replaces the whole list in a committed step of its own, so a case does not build on what the
    // case before it left.
    void SetActuals(const TaskActualList& actuals)
    {
        InTransaction([&] { m_task->actuals.Set(actuals); });
    }
    std::string Head() const { return History().GetHead().GetMessage(); }

    domain::Task* m_task = nullptr;
};

TEST_F(ActualsWidgetTest, ACellTypedIntoTheEmptyRowMakesARecordWithDefaultsForTheOtherCells)
{
    // A missing start station becomes 0, a missing end station becomes the start plus 1, and a
    // missing amount becomes 0. A start of 100 thus gives 100 to 101, and an amount alone gives 0
    // to 1.
    const CellEdit cases[] = {
        {"start station", 0, 100.0, {100.0, 101.0, 0.0, kNoDate, kNoDate}},
        {"end station", 1, 20.0, {0.0, 20.0, 0.0, kNoDate, kNoDate}},
        {"amount", 2, 5.0, {0.0, 1.0, 5.0, kNoDate, kNoDate}},
    };
    for (const CellEdit& c : cases) {
        SCOPED_TRACE(c.name);
        SetActuals({});
        ActualsWidget table(m_task, nullptr);
        Spin();
        ASSERT_EQ(table.GetRowCount(), 1);
        Edit(table, 0, c.column, c.value);
        EXPECT_EQ(m_task->GetActuals(), TaskActualList{c.record});
        EXPECT_EQ(Head(), "Edit actuals");
        ASSERT_EQ(table.GetRowCount(), 2);
        EXPECT_EQ(table.GetValue<double>(0, 1, -1.0), std::get<1>(c.record));
    }
}

TEST_F(ActualsWidgetTest, TheTableShowsTheRecordsAsTheTaskAdjustedThem)
{
    const CellEdit cases[] = {
        {"a negative amount becomes 0", 2, -5.0, {0.0, 10.0, 0.0, kMonday, kTuesday}},
        {"a finish before the start becomes the start", 4, QVariant::fromValue(date::Date(2024, 3, 1)),
         {0.0, 10.0, 3.0, kMonday, kMonday}},
        {"another start station", 0, 4.0, {4.0, 10.0, 3.0, kMonday, kTuesday}},
    };
    for (const CellEdit& c : cases) {
        SCOPED_TRACE(c.name);
        // The second record must come through each edit of row 0 unchanged and in its place.
        const TaskActual other{20.0, 30.0, 1.0, kTuesday, kTuesday};
        SetActuals({{0.0, 10.0, 3.0, kMonday, kTuesday}, other});
        ActualsWidget table(m_task, nullptr);
        Spin();
        ASSERT_EQ(table.GetRowCount(), 3);
        Edit(table, 0, c.column, c.value);
        EXPECT_EQ(m_task->GetActuals(), (TaskActualList{c.record, other}));
        EXPECT_EQ(Head(), "Edit actuals");
        EXPECT_EQ(table.GetValue<double>(0, 2, -1.0), std::get<2>(c.record));
        EXPECT_EQ(table.GetValue<date::Date>(0, 4, {}), std::get<4>(c.record));
    }
    // The last case leaves records from Monday to Tuesday and from Tuesday to Tuesday, so the task
    // runs from the earliest start to the latest finish.
    EXPECT_EQ(m_task->actualStartTime(), kMonday);
    EXPECT_EQ(m_task->actualFinishTime(), kTuesday);
}

TEST_F(ActualsWidgetTest, DeleteRemovesTheRecordsOfTheSelectedRowsOnly)
{
    const TaskActual first{0.0, 1.0, 1.0, kNoDate, kNoDate};
    const TaskActual second{1.0, 2.0, 2.0, kNoDate, kNoDate};
    const TaskActual third{2.0, 3.0, 3.0, kNoDate, kNoDate};
    SetActuals({first, second, third});
    ActualsWidget table(m_task, nullptr);
    Spin();
    ASSERT_EQ(table.GetRowCount(), 4);
    // Two cells of the first row, the third row and the empty row.
    test::DeleteCells(table, {{0, 0}, {0, 3}, {2, 1}, {3, 0}});
    // Row 0 is named by two cells but goes only once, and row 3 has no record to delete. Only the
    // second record stays, now in row 0 with its start station 1.0.
    EXPECT_EQ(m_task->GetActuals(), TaskActualList{second});
    EXPECT_EQ(Head(), "Delete actual");
    EXPECT_EQ(table.GetRowCount(), 2);
    EXPECT_EQ(table.GetValue<double>(0, 0, -1.0), 1.0);
}

TEST_F(ActualsWidgetTest, ASumTaskShowsNoRecordsAndCannotBeEdited)
{
    // A child turns the task into a sum task. The table is then disabled and keeps just its empty
    // row.
    InTransaction([this] { domain::AnnounceCreated(new domain::Task(*m_task)); });
    ASSERT_TRUE(m_task->IsSumTask());
    ActualsWidget table(m_task, nullptr);
    Spin();
    EXPECT_FALSE(table.isEnabled());
    EXPECT_EQ(table.GetRowCount(), 1);
}

}  // namespace
}  // namespace mw::gui
