/*
 * Checks the tree in which a baseline shows its tasks and lets their timings be changed. The
 * fixture builds a small task tree and an empty baseline; a test puts tasks into the baseline,
 * builds the widget and compares rows, cells, actions and the stored timings. An edit writes to
 * the baseline and the rows are rebuilt later from the event loop, so a row pointer must be looked
 * up again after each change. Tasks that are in the tree only as ancestors of a held task are
 * greyed, and much of the file checks that they take no edits and count for nothing in a
 * selection.
 */
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QPalette>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "date/Date.h"
#include "domain/tasks/Baseline.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/ValueText.h"
#include "gui/panels/ObjectDialog.h"
#include "gui/panels/ObjectSelectionDialog.h"
#include "gui/panels/tasks/BaselineTasksWidget.h"
#include "panels/tasks/TaskDialogTest.h"
#include "schedule/PlannedTask.h"
#include "shell/ModalAnswerer.h"

namespace mw::gui {
namespace {

using Widget = BaselineTasksWidget;

// The edit role of the name cell holds the task itself, not its name, so rows are compared by
// object identity.
const domain::Object* RowTask(const QTreeWidgetItem& item)
{
    return ToObject(item.data(Widget::kNameColumn, Qt::EditRole));
}

/// The tasks of the tree's rows depth-first, each with its depth.
std::vector<std::pair<const domain::Object*, int>> Outline(const QTreeWidget& tree)
{
    std::vector<std::pair<const domain::Object*, int>> rows;
    // The type is spelled out as std::function because the lambda calls itself by name, which a
    // variable declared with auto would not allow. Top rows have depth 0, so Trench under Cut
    // under Earthworks comes out with depth 2.
    const std::function<void(const QTreeWidgetItem&, int)> walk = [&](const QTreeWidgetItem& item, int depth) {
        rows.emplace_back(RowTask(item), depth);
        for (int child = 0; child < item.childCount(); ++child) {
            walk(*item.child(child), depth + 1);
        }
    };
    for (int top = 0; top < tree.topLevelItemCount(); ++top) {
        walk(*tree.topLevelItem(top), 0);
    }
    return rows;
}

// Gives null when the task has no row. Many callers dereference the result at once, so they may
// ask only for tasks that the tree shows.
QTreeWidgetItem* FindRow(const QTreeWidget& tree, const domain::Task& task)
{
    // The iterator takes a tree that is not const, though the search itself only reads.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree)); *it != nullptr; ++it) {
        if (RowTask(**it) == &task) {
            return *it;
        }
    }
    return nullptr;
}

// Greyed means that the name cell has exactly the brush that this widget's palette uses for
// disabled text. The comparison therefore needs the palette of the widget that made the rows.
bool IsGreyed(const QTreeWidgetItem& item, const QWidget& widget)
{
    return item.data(Widget::kNameColumn, Qt::ForegroundRole).value<QBrush>() ==
           widget.palette().brush(QPalette::Disabled, QPalette::Text);
}

date::Date March(int day, int hour = 0)
{
    return date::Date(2024, 3, day, hour, 0, 0);
}

/// Earthworks holds Cut, which holds Trench; Paving stands beside them. A baseline starts
/// empty.
class BaselineTasksWidgetTest : public test::TaskDialogTest {
protected:
    BaselineTasksWidgetTest()
    {
        // Sends the standard paths to test locations, before anything is built, so that a run does
        // not touch the user's own settings.
        QStandardPaths::setTestModeEnabled(true);
        InTransaction([&] {
            // Earthworks and Cut get no dates of their own because they end up as sum tasks.
            // Trench and Paving are the leaves, and their dates are what a baseline takes over.
            earthworks = test::NewPlannedTask(*Project().rootTask(), "Earthworks", {}, {});
            cut = test::NewPlannedTask(*earthworks, "Cut", {}, {});
            trench = test::NewPlannedTask(*cut, "Trench", March(4), March(8));
            paving = test::NewPlannedTask(*Project().rootTask(), "Paving", March(11), March(15));
            baseline = domain::AnnounceCreated(new domain::Baseline(Project()));
            baseline->Clear();
        });
    }
    // SetTimings adds the tasks with their present dates and leaves other entries alone: a timing
    // given to Cut beforehand is still there after Hold({trench, paving}).
    void Hold(const domain::TaskSet& tasks)
    {
        InTransaction([&] { baseline->SetTimings(tasks); });
    }
    /// Writes a cell as the editor would, then lets the panel's deferred rebuild run.
    static void Edit(QTreeWidgetItem& item, int column, const QVariant& value)
    {
        item.setData(column, Qt::EditRole, value);
        // The rebuild may delete the row that was passed in, so a caller must not use the item
        // after this call.
        QApplication::processEvents();
    }
    // Replaces the selection instead of adding to it. Each task must have a row, since the result
    // of FindRow is not checked.
    static void Select(Widget& widget, std::initializer_list<const domain::Task*> tasks)
    {
        widget.GetTree()->clearSelection();
        for (const domain::Task* task : tasks) {
            FindRow(*widget.GetTree(), *task)->setSelected(true);
        }
    }

    domain::Task* earthworks = nullptr;
    domain::Task* cut = nullptr;
    domain::Task* trench = nullptr;
    domain::Task* paving = nullptr;
    domain::Baseline* baseline = nullptr;
};

TEST_F(BaselineTasksWidgetTest, AnEmptyBaselineShowsNothingToRemoveOrUpdate)
{
    Widget widget(*baseline, nullptr);
    EXPECT_EQ(widget.GetTree()->topLevelItemCount(), 0);
    // Without a selected baseline row only Add has something to do.
    EXPECT_FALSE(widget.GetRemoveAction()->isEnabled());
    EXPECT_FALSE(widget.GetUpdateAction()->isEnabled());
    EXPECT_TRUE(widget.GetAddAction()->isEnabled());
    EXPECT_EQ(widget.GetTree()->headerItem()->text(3), QStringLiteral("Baseline duration"));
}

TEST_F(BaselineTasksWidgetTest, ADeepTaskShowsUnderGreyedSumTasksWithoutARootRow)
{
    Hold({trench});
    Widget widget(*baseline, nullptr);
    SaveShot(widget, QStringLiteral("baseline-tasks.png"));
    using Rows = std::vector<std::pair<const domain::Object*, int>>;
    // The baseline holds Trench alone. Earthworks and Cut are shown to give it its place, and the
    // project's root task gets no row.
    EXPECT_EQ(Outline(*widget.GetTree()), (Rows{{earthworks, 0}, {cut, 1}, {trench, 2}}));
    for (const domain::Task* sum : {earthworks, cut}) {
        QTreeWidgetItem& row = *FindRow(*widget.GetTree(), *sum);
        EXPECT_TRUE(IsGreyed(row, widget)) << sum->GetName();
        EXPECT_FALSE(row.flags() & Qt::ItemIsEditable) << sum->GetName();
        // A greyed task has no timing in the baseline, so its cell holds an invalid value and not
        // some default date.
        EXPECT_FALSE(row.data(Widget::kStartColumn, Qt::EditRole).isValid()) << sum->GetName();
        EXPECT_TRUE(row.isExpanded()) << sum->GetName();
    }
    QTreeWidgetItem& row = *FindRow(*widget.GetTree(), *trench);
    EXPECT_FALSE(IsGreyed(row, widget));
    EXPECT_TRUE(row.flags() & Qt::ItemIsEditable);
    // The start cell carries the stored date, the mode for the beginning of work and the task's
    // own start as default date. The finish cell differs in its mode, which is the end of work.
    const auto start = row.data(Widget::kStartColumn, Qt::EditRole).value<WorkDateItem>();
    EXPECT_EQ(start.date, March(4));
    EXPECT_EQ(start.mode, BeginOfWork);
    EXPECT_EQ(start.defaultDate, trench->startTime());
    const auto finish = row.data(Widget::kFinishColumn, Qt::EditRole).value<WorkDateItem>();
    EXPECT_EQ(finish.date, March(8));
    EXPECT_EQ(finish.mode, EndOfWork);
    EXPECT_EQ(row.data(Widget::kDurationColumn, Qt::EditRole).value<WorkTimeDurationItem>().duration,
              baseline->GetDuration(*trench));

    // Only greyed rows selected: nothing to remove or update.
    Select(widget, {earthworks, cut});
    EXPECT_FALSE(widget.GetRemoveAction()->isEnabled());
    EXPECT_FALSE(widget.GetUpdateAction()->isEnabled());
    // One baseline row in the selection is enough to enable both actions, whatever greyed rows are
    // selected with it.
    Select(widget, {earthworks, trench});
    EXPECT_TRUE(widget.GetRemoveAction()->isEnabled());
    EXPECT_TRUE(widget.GetUpdateAction()->isEnabled());
}

TEST_F(BaselineTasksWidgetTest, TheBaselinesObjectDialogShowsThePanelAsItsTasksTab)
{
    Hold({trench, paving});
    ObjectDialog dialog(*baseline, nullptr);
    auto* widget = dialog.findChild<Widget*>();
    ASSERT_NE(widget, nullptr);
    using Rows = std::vector<std::pair<const domain::Object*, int>>;
    EXPECT_EQ(Outline(*widget->GetTree()), (Rows{{earthworks, 0}, {cut, 1}, {trench, 2}, {paving, 0}}));
    // The tab is brought forward for the screenshot only, so a dialog without tabs is no failure
    // here.
    if (auto* tabs = dialog.findChild<QTabWidget*>()) {
        tabs->setCurrentWidget(widget);
    }
    SaveShot(dialog, QStringLiteral("baseline-object-dialog.png"));
}

TEST_F(BaselineTasksWidgetTest, ASumTaskInTheBaselineIsNormalAndItsAncestorsGreyed)
{
    // The range from 1 to 9 March is wider than Trench's 4 to 8, so the date checked below must
    // come from Cut's own entry and not from its child.
    InTransaction([&] { baseline->SetTiming(*cut, March(1), March(9)); });
    Hold({trench, paving});
    Widget widget(*baseline, nullptr);
    using Rows = std::vector<std::pair<const domain::Object*, int>>;
    EXPECT_EQ(Outline(*widget.GetTree()), (Rows{{earthworks, 0}, {cut, 1}, {trench, 2}, {paving, 0}}));
    EXPECT_TRUE(IsGreyed(*FindRow(*widget.GetTree(), *earthworks), widget));
    QTreeWidgetItem& sum = *FindRow(*widget.GetTree(), *cut);
    EXPECT_FALSE(IsGreyed(sum, widget));
    EXPECT_TRUE(sum.flags() & Qt::ItemIsEditable);
    EXPECT_EQ(sum.data(Widget::kStartColumn, Qt::EditRole).value<WorkDateItem>().date, March(1));
}

TEST_F(BaselineTasksWidgetTest, EachCellEditIsAStepOfItsOwn)
{
    Hold({trench});
    Widget widget(*baseline, nullptr);
    // Only the date is filled in, and the other fields of the item keep their defaults.
    const auto date = [&](const date::Date& value) {
        WorkDateItem item;
        item.date = value;
        return QVariant::fromValue(item);
    };
    struct Case {
        int column;
        QVariant value;
        date::Date start;
        date::Date finish;
    };
    // The cases build on each other and must stay in this order. Trench starts as 4 to 8 March,
    // then becomes 2 to 8, 2 to 10 and at last 2 to 2.
    const Case cases[] = {
        {Widget::kStartColumn, date(March(2)), March(2), March(8)},
        {Widget::kFinishColumn, date(March(10)), March(2), March(10)},
        // A finish before the start becomes the start.
        {Widget::kFinishColumn, date(March(1)), March(2), March(2)},
    };
    for (const Case& c : cases) {
        Edit(*FindRow(*widget.GetTree(), *trench), c.column, c.value);
        EXPECT_EQ(baseline->GetTiming(*trench), std::pair(c.start, c.finish)) << c.column;
        EXPECT_EQ(Head(), "Edit task baseline timing");
        // The rebuilt row shows the stored timing.
        QTreeWidgetItem& row = *FindRow(*widget.GetTree(), *trench);
        EXPECT_EQ(row.data(Widget::kFinishColumn, Qt::EditRole).value<WorkDateItem>().date, c.finish);
    }
    // The last case left start and finish equal, which makes a duration of zero.
    EXPECT_EQ(baseline->GetDuration(*trench), date::Seconds(0));

    // Two days in seconds, 172800. A new duration keeps the start and moves the finish; the test
    // asks only that the finish lies after the start and that the duration reads back unchanged.
    const date::TimeDuration duration = date::Seconds(2 * 86400);
    Edit(*FindRow(*widget.GetTree(), *trench), Widget::kDurationColumn,
         QVariant::fromValue(WorkTimeDurationItem{duration, nullptr}));
    EXPECT_EQ(baseline->GetStart(*trench), March(2));
    EXPECT_EQ(baseline->GetDuration(*trench), duration);
    EXPECT_GT(baseline->GetFinish(*trench), March(2));
    EXPECT_EQ(FindRow(*widget.GetTree(), *trench)->data(Widget::kDurationColumn, Qt::EditRole)
                  .value<WorkTimeDurationItem>()
                  .duration,
              duration);
    // One undo takes back the duration alone and brings back the timing that the third case left.
    // This is what makes each edit a step of its own.
    Doc().Undo();
    EXPECT_EQ(baseline->GetTiming(*trench), std::pair(March(2), March(2)));
}

TEST_F(BaselineTasksWidgetTest, OnlyTimingCellsOfBaselineRowsOpenAnEditor)
{
    Hold({trench});
    Widget widget(*baseline, nullptr);
    widget.show();
    QTreeWidget& tree = *widget.GetTree();
    // An open editor is a child widget of the tree's viewport, so a larger number of children
    // tells that one was opened.
    const auto editors = [&] { return tree.viewport()->findChildren<QWidget*>().size(); };
    const auto before = editors();
    // A name cell, even in a baseline row, and a timing cell in a greyed row must both leave the
    // number as it was.
    Q_EMIT tree.itemDoubleClicked(FindRow(tree, *trench), Widget::kNameColumn);
    Q_EMIT tree.itemDoubleClicked(FindRow(tree, *cut), Widget::kStartColumn);
    EXPECT_EQ(editors(), before);
    Q_EMIT tree.itemDoubleClicked(FindRow(tree, *trench), Widget::kFinishColumn);
    EXPECT_GT(editors(), before);
}

TEST_F(BaselineTasksWidgetTest, RemoveAndUpdateTakeTheSelectedBaselineRows)
{
    Hold({trench, paving});
    Widget widget(*baseline, nullptr);
    // The task moves after the baseline has taken its dates. The baseline keeps 11 to 15 March
    // until Update copies the new 18 to 22.
    InTransaction([&] {
        paving->startTime.Set(March(18));
        paving->finishTime.Set(March(22));
    });
    Select(widget, {earthworks, paving});
    widget.GetUpdateAction()->trigger();
    EXPECT_EQ(baseline->GetTiming(*paving), std::pair(March(18), March(22)));
    // Trench was not selected, so Update leaves its timing alone.
    EXPECT_EQ(baseline->GetTiming(*trench), std::pair(March(4), March(8)));
    EXPECT_EQ(Head(), "Edit baseline");
    EXPECT_EQ(FindRow(*widget.GetTree(), *paving)->data(Widget::kStartColumn, Qt::EditRole).value<WorkDateItem>().date,
              March(18));

    // A greyed row in the selection is passed over.
    Select(widget, {cut, trench});
    widget.GetRemoveAction()->trigger();
    EXPECT_EQ(baseline->GetTasks(), (domain::TaskSet{paving}));
    EXPECT_EQ(Head(), "Edit baseline");
    using Rows = std::vector<std::pair<const domain::Object*, int>>;
    // With Trench gone nothing is left below Earthworks and Cut, so their greyed rows go as well.
    EXPECT_EQ(Outline(*widget.GetTree()), (Rows{{paving, 0}}));
    // The rebuilt tree has no selected row, which disables Remove again.
    EXPECT_FALSE(widget.GetRemoveAction()->isEnabled());
}

TEST_F(BaselineTasksWidgetTest, AddTakesTheTasksChosenInTheSelectionDialog)
{
    Widget widget(*baseline, nullptr);
    int opened = 0;
    // The answerer must be there before the action is triggered, because trigger() returns only
    // after the modal dialog has closed. For a window of another kind it gives false and does
    // nothing.
    test::ModalAnswerer answerer([&](QWidget& modal) {
        auto* dialog = qobject_cast<ObjectSelectionDialog*>(&modal);
        if (dialog == nullptr) {
            return false;
        }
        ++opened;
        QTreeWidget& tree = *dialog->GetTree();
        // Sets the state of every row, so a row that was selected when the dialog opened is
        // deselected unless it is Paving.
        for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it) {
            (*it)->setSelected(ToObject((*it)->data(0, Qt::UserRole)) == paving);
        }
        dialog->accept();
        return true;
    });
    widget.GetAddAction()->trigger();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(baseline->GetTasks(), (domain::TaskSet{paving}));
    // An added task enters the baseline with its own present dates.
    EXPECT_EQ(baseline->GetTiming(*paving), std::pair(March(11), March(15)));
    EXPECT_EQ(Head(), "Edit baseline");
    using Rows = std::vector<std::pair<const domain::Object*, int>>;
    EXPECT_EQ(Outline(*widget.GetTree()), (Rows{{paving, 0}}));
}

}  // namespace
}  // namespace mw::gui
