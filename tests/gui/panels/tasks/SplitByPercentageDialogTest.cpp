/*
 * Tests a dialog that splits the quantities of several tasks by a share chosen for each row. The
 * tests build tasks with known quantities, open the dialog on them, write into its table and
 * accept it, then compare the number of tasks, the remaining quantity and the history message.
 * Split quantity and percentage are two views of one value, so a write to either must update the
 * other. Accepting adds one task for each row that is really split.
 */
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/ValueText.h"
#include "gui/panels/tasks/SplitByPercentageDialog.h"
#include "gui/tables/TableWidget.h"
#include "panels/PanelTableTest.h"
#include "panels/tasks/TaskDialogTest.h"
#include "utils/Exception.h"

namespace mw::gui {
namespace {

// Shares are stored as fractions, so 0.5 is half. The type matters as well as the value, because
// one test compares the whole item with the cell's content.
NumberItem Percentage(double fraction)
{
    NumberItem item;
    item.value = fraction;
    item.type = 2;
    return item;
}

class SplitByPercentageDialogTest : public test::TaskDialogTest {
protected:
    SplitByPercentageDialogTest() : m_material(MakeMaterial("m3")) {}

    // A cell without a number yields -1.0, which no test here expects, so a missing value fails
    // the comparison instead of passing as zero.
    static double Number(const TableWidget& table, int row, int column)
    {
        return table.GetValue<NumberItem>(row, column, NumberItem()).value.value_or(-1.0);
    }
    static QString Unit(const TableWidget& table, int row, int column)
    {
        return table.GetValue<NumberItem>(row, column, NumberItem()).unit;
    }
    // Column 0 shows the task's name and carries the task itself under Qt::UserRole, which lets a
    // test identify a row independently of its text.
    static const domain::Object* RowTask(const TableWidget& table, int row)
    {
        return ToObject(table.GetData(row, 0, Qt::UserRole));
    }

    domain::Material& m_material;
};

// The names are chosen so that a character by character sort fails, with or without regard to
// case: it puts "Task 10" before "task 2". The expected order compares 2 and 10 as numbers. Each
// row opens at one half, so 400 shows a split of 200.
TEST_F(SplitByPercentageDialogTest, RowsInNameOrderOpenAtHalf)
{
    domain::Task& second = MakeTask("Task 10", &m_material, nullptr, 0, 100, 400);
    domain::Task& first = MakeTask("task 2", &m_material, nullptr, 0, 100, 30);
    SplitByPercentageDialog dialog({&second, &first}, nullptr);
    TableWidget& table = dialog.GetTable();
    ASSERT_EQ(table.GetRowCount(), 2);
    EXPECT_EQ(RowTask(table, 0), &first);
    EXPECT_EQ(RowTask(table, 1), &second);
    EXPECT_EQ(table.GetData(1, 0).toString(), QStringLiteral("Task 10"));
    EXPECT_DOUBLE_EQ(Number(table, 1, 1), 400.0);
    EXPECT_EQ(Unit(table, 1, 1), QStringLiteral("m3"));
    EXPECT_DOUBLE_EQ(Number(table, 1, 2), 200.0);
    EXPECT_EQ(Unit(table, 1, 2), QStringLiteral("m3"));
    EXPECT_EQ(table.GetValue<NumberItem>(1, 3, NumberItem()), Percentage(0.5));
    EXPECT_FALSE(table.IsEditable(1, 0));
    EXPECT_FALSE(table.IsEditable(1, 1));
    EXPECT_TRUE(table.IsEditable(1, 2));
    EXPECT_TRUE(table.IsEditable(1, 3));
    EXPECT_EQ(table.GetModel().headerData(3, Qt::Horizontal).toString(), QStringLiteral("Split percentage"));
}

// With a quantity of 400, a share of 0.25 gives 100, and entering 300 gives back 300 / 400 = 0.75.
TEST_F(SplitByPercentageDialogTest, TheTwoEditableColumnsFollowEachOther)
{
    domain::Task& task = MakeTask("a", &m_material, nullptr, 0, 100, 400);
    SplitByPercentageDialog dialog({&task}, nullptr);
    TableWidget& table = dialog.GetTable();
    test::Edit(table, 0, 3, QVariant::fromValue(Percentage(0.25)));
    EXPECT_DOUBLE_EQ(Number(table, 0, 2), 100.0);
    EXPECT_EQ(Unit(table, 0, 2), QStringLiteral("m3"));
    test::Edit(table, 0, 2, ToVariant(domain::Variant(domain::Quantity(300.0, &m_material))));
    EXPECT_DOUBLE_EQ(Number(table, 0, 3), 0.75);
}

// A quantity of zero has no meaningful share, so the cell shows N/A and both columns are locked.
// The test still writes to them directly, since each column's change handler updates the other.
TEST_F(SplitByPercentageDialogTest, ATaskWithoutQuantityShowsNoShareAndSplitsNothing)
{
    domain::Task& empty = MakeTask("empty", &m_material, nullptr, 0, 0, 0);
    domain::Task& full = MakeTask("full", &m_material, nullptr, 0, 100, 100);
    SplitByPercentageDialog dialog({&empty, &full}, nullptr);
    TableWidget& table = dialog.GetTable();
    ASSERT_EQ(RowTask(table, 0), &empty);
    EXPECT_EQ(table.GetData(0, 3).toString(), QStringLiteral("N/A"));
    EXPECT_FALSE(table.IsEditable(0, 2));
    EXPECT_FALSE(table.IsEditable(0, 3));
    // A write into either column of that row is not answered back and forth without end.
    test::Edit(table, 0, 2, ToVariant(domain::Variant(domain::Quantity(5.0, &m_material))));
    test::Edit(table, 0, 3, QVariant::fromValue(Percentage(0.5)));
    SaveShot(dialog, QStringLiteral("split-by-percentage-rows.png"));
    // The full task still has its opening share of one half and is split, so the two tasks become
    // three.
    dialog.accept();
    EXPECT_EQ(TaskCount(), 3u) << "only the task with a quantity is split";
    EXPECT_EQ(empty.GetTasks().size(), 0u);
}

// Only shares strictly between 0 and 1 split a task; at 0 or 1 one part would be empty. The
// original task keeps the rest: a share of 0.25 leaves 400 * 0.75 = 300, and 0.999 leaves about
// 0.4.
TEST_F(SplitByPercentageDialogTest, SharesOutsideTheOpenRangeLeaveTheirTaskWhole)
{
    const struct {
        double share;
        bool split;
    } cases[] = {{0.0, false}, {1.0, false}, {-0.5, false}, {1.5, false}, {0.25, true}, {0.999, true}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.share);
        domain::Task& task = MakeTask("a", &m_material, nullptr, 0, 100, 400);
        // Counted on every pass because tasks from earlier passes stay in the project.
        const std::size_t before = TaskCount();
        SplitByPercentageDialog dialog({&task}, nullptr);
        // The loop variable does not hide the namespace here: a name before :: is looked up only
        // among namespaces and types.
        test::Edit(dialog.GetTable(), 0, 3, QVariant::fromValue(Percentage(test.share)));
        // Queued before exec(), which blocks until the dialog closes. The click then arrives
        // inside the dialog's own event loop.
        QTimer::singleShot(0, &dialog, [&] {
            dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        EXPECT_EQ(TaskCount(), before + (test.split ? 1 : 0));
        if (test.split) {
            EXPECT_EQ(Head(), "Split quantities by percentage");
            EXPECT_NEAR(task.get_quantity_u().GetValue(), 400.0 * (1.0 - test.share), 1e-9);
        }
    }
}

// Cancelling must undo the splits already made and leave no history step. The same dialog can then
// be accepted again, and this time all 250 tasks are split at the opening half, giving 500.
TEST_F(SplitByPercentageDialogTest, ACancelledProgressTakesEverySplitBack)
{
    domain::TaskSet tasks;
    InTransaction([&] {
        for (int i = 0; i < 250; ++i) {
            tasks.insert(
                domain::AnnounceCreated(new domain::Task(*Project().rootTask(), &m_material, nullptr, 0, 100, 40)));
        }
    });
    const std::string before = Head();
    SplitByPercentageDialog dialog(tasks, nullptr);
    AcceptCancelled(dialog);
    EXPECT_EQ(TaskCount(), 250u);
    EXPECT_EQ(Head(), before);
    dialog.accept();
    EXPECT_EQ(TaskCount(), 500u);
    EXPECT_EQ(Head(), "Split quantities by percentage");
}

}  // namespace
}  // namespace mw::gui
