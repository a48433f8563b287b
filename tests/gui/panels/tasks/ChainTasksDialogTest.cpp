/*
 * Checks the dialog that links a list of tasks one after the other, from the order of its rows at
 * the start to the dependencies it makes on OK. The tests read the rows through the order widget,
 * rearrange them by button or through Arrange, accept, and then compare the links that leave each
 * task and the name of the history step. A chain is made whole or not at all: a link that would
 * close a circle and a cancelled run both leave the tasks and the history as they were, with the
 * dialog still open. The last fixture adds a shown Gantt view, whose row order then takes the
 * place of the start order.
 */
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>

#include <gtest/gtest.h>

#include "domain/core/Exception.h"
#include "domain/tasks/Dependency.h"
#include "gui/foundation/ValueText.h"
#include "gui/panels/tasks/ChainTasksDialog.h"
#include "gui/panels/tasks/TaskRun.h"
#include "gui/schedule/GanttView.h"
#include "gui/services/ContextManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/DocumentViewManager.h"
#include "gui/widgets/ListOrderWidget.h"
#include "panels/tasks/TaskDialogTest.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/Settings.h"
#include "schedule/PlannedTask.h"

namespace mw::gui {
namespace {

// Reads the order from the list itself, so it also shows what a move by button has done.
std::vector<const domain::Object*> Rows(const ChainTasksDialog& dialog)
{
    std::vector<const domain::Object*> rows;
    for (const ListWidgetAdapterItem& item : dialog.GetOrderWidget().GetItems()) {
        rows.push_back(ToObject(item.data));
    }
    return rows;
}

/// The links leaving the task, as (successor, type, delay in seconds, min, hard).
std::vector<std::tuple<const domain::Task*, domain::DependencyType, long long, bool, bool>> Links(
    const domain::Task& task)
{
    std::vector<std::tuple<const domain::Task*, domain::DependencyType, long long, bool, bool>> links;
    for (const domain::Dependency* dependency : task.successors()) {
        links.emplace_back(dependency->successor(), dependency->type(), dependency->delay().GetTotalSeconds(),
                           dependency->min(), dependency->hard());
    }
    return links;
}

/// Puts the dialog's rows into the order of `tasks`, as the user would with the buttons.
void Arrange(ChainTasksDialog& dialog, const std::vector<const domain::Task*>& tasks)
{
    // The items are copied before SetItems replaces them. A task that is missing from `tasks`
    // loses its row and so drops out of the chain, which is why callers name every task.
    const std::vector<ListWidgetAdapterItem> items = dialog.GetOrderWidget().GetItems();
    std::vector<ListWidgetAdapterItem> arranged;
    for (const domain::Task* task : tasks) {
        for (const ListWidgetAdapterItem& item : items) {
            if (ToObject(item.data) == task) {
                arranged.push_back(item);
            }
        }
    }
    dialog.GetOrderWidget().SetItems(arranged);
}

class ChainTasksDialogTest : public test::TaskDialogTest {
protected:
    // Each task lasts two days, and each call commits a step of its own. The day may be at most
    // 29, so that the finish stays in March.
    domain::Task& MakeStartingTask(const std::string& name, int day)
    {
        domain::Task* task = nullptr;
        InTransaction([&] {
            task = test::NewPlannedTask(*Project().rootTask(), name, date::Date(2024, 3, day),
                                        date::Date(2024, 3, day + 2));
        });
        return *task;
    }
};

TEST_F(ChainTasksDialogTest, WithoutAGanttViewTheTasksStartInStartOrderTiesKeptAndOthersLeftOut)
{
    domain::Task& late = MakeStartingTask("late", 20);
    domain::Task& tie1 = MakeStartingTask("tie 1", 5);
    domain::Task& tie2 = MakeStartingTask("tie 2", 5);
    domain::Task& early = MakeStartingTask("early", 2);
    domain::Location& location = MakeLocation("Road");
    domain::Material& material = MakeMaterial("m3");
    // The location and the material are here to be left out: six objects go in, and four rows come
    // out.
    const ObjectSet selection{&late, &tie1, &tie2, &early, &location, &material};
    // Equal start times stay in the order in which the selection yields them.
    std::vector<const domain::Object*> ties;
    for (const domain::Object* object : selection) {
        if (object == &tie1 || object == &tie2) {
            ties.push_back(object);
        }
    }
    // The last argument is the Gantt view. Without one the rows go by start time: day 2, the two
    // tasks of day 5, then day 20.
    ChainTasksDialog dialog(selection, nullptr, nullptr);
    SaveShot(dialog, QStringLiteral("chain-tasks-dialog.png"));
    EXPECT_EQ(Rows(dialog), (std::vector<const domain::Object*>{&early, ties[0], ties[1], &late}));
    const ListWidgetAdapterItem first = dialog.GetOrderWidget().GetItem(0);
    EXPECT_EQ(first.text, QStringLiteral("early"));
    EXPECT_TRUE(first.toolTip.isEmpty());
    EXPECT_FALSE(first.icon.isNull());
}

TEST_F(ChainTasksDialogTest, OkLinksEachRowToTheNextInTheShownOrderInOneStep)
{
    domain::Task& a = MakeStartingTask("A", 2);
    domain::Task& b = MakeStartingTask("B", 4);
    domain::Task& c = MakeStartingTask("C", 6);
    ChainTasksDialog dialog({&a, &b, &c}, nullptr, nullptr);
    ASSERT_EQ(Rows(dialog), (std::vector<const domain::Object*>{&a, &b, &c}));
    // The user moves C to the top: C, A, B.
    dialog.GetOrderWidget().SetCurrentRow(2);
    dialog.GetOrderWidget().SetRowSelected(2, true);
    dialog.GetOrderWidget().GetMoveToTopButton()->click();
    ASSERT_EQ(Rows(dialog), (std::vector<const domain::Object*>{&c, &a, &b}));

    // Three rows make two links, C to A and A to B. The last row is no predecessor, so nothing
    // leaves B.
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    using Link = std::tuple<const domain::Task*, domain::DependencyType, long long, bool, bool>;
    EXPECT_EQ(Links(c), (std::vector<Link>{{&a, domain::DependencyType::FinishStart, 0, true, true}}));
    EXPECT_EQ(Links(a), (std::vector<Link>{{&b, domain::DependencyType::FinishStart, 0, true, true}}));
    EXPECT_TRUE(Links(b).empty());
    EXPECT_EQ(Head(), "Chain tasks");

    // The same chain again makes every link a second time.
    ChainTasksDialog again({&a, &b, &c}, nullptr, nullptr);
    Arrange(again, {&c, &a, &b});
    again.accept();
    // The dialog does not look for links that are already there, so each pair now has two.
    EXPECT_EQ(Links(c).size(), 2u);
    EXPECT_EQ(Links(a).size(), 2u);
    // The two links of the second run were one step, and this undo leaves the first run's link
    // from C as it was.
    Doc().Undo();
    EXPECT_EQ(Links(c).size(), 1u);
}

TEST_F(ChainTasksDialogTest, AChainThatClosesACycleMakesNothingAndStaysOpen)
{
    domain::Task& a = MakeStartingTask("A", 2);
    domain::Task& b = MakeStartingTask("B", 4);
    domain::Task& c = MakeStartingTask("C", 6);
    // With C before A already, the chain A, B, C would run back to its own start. The link from B
    // to C is the one that closes the circle.
    InTransaction([&] {
        domain::AnnounceCreated(new domain::Dependency(c, a, domain::DependencyType::FinishStart, date::Seconds(0),
                                                       true, true));
    });
    const std::string head = Head();
    ChainTasksDialog dialog({&a, &b, &c}, nullptr, nullptr);
    Arrange(dialog, {&a, &b, &c});
    // The dialog must be shown first, or isVisible() could not tell later that it stayed open.
    dialog.show();
    // Nothing leaves the slot: the dialog says which link closes the circle.
    EXPECT_NO_THROW(dialog.accept());
    QStringList shown;
    // The message is still on screen after accept() has returned, so it is looked for among all
    // widgets of the application. It is closed here so that it does not stay up for the next test.
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box != nullptr && box->isVisible()) {
            shown.append(box->text());
            box->close();
        }
    }
    // This is an assertion because the next check reads shown[0].
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("A link from \"B\" to \"C\" would close a circle")))
        << shown[0].toStdString();
    EXPECT_TRUE(dialog.isVisible());
    // The link from A to B closes no circle, yet it is not kept either. C still has just the link
    // made before the dialog.
    EXPECT_TRUE(a.successors().empty());
    EXPECT_TRUE(b.successors().empty());
    EXPECT_EQ(c.successors().size(), 1u);
    EXPECT_EQ(Head(), head);
}

TEST_F(ChainTasksDialogTest, ALongChainCancelledMakesNothingAndAnOkThenMakesItWhole)
{
    ObjectSet selection;
    std::vector<domain::Task*> tasks;
    InTransaction([&] {
        // The loop runs up to and including the threshold, so there is one task more than that and
        // the chain has exactly kProgressStepThreshold links.
        for (std::size_t i = 0; i <= kProgressStepThreshold; ++i) {
            // Task i starts i hours after 1 January and ends when the next one starts. The start
            // order is thus the order of `tasks`, which the check of neighbours below rests on.
            tasks.push_back(test::NewPlannedTask(*Project().rootTask(), "T" + std::to_string(i),
                                                 date::Date(2024, 1, 1) + date::Seconds(3600 * i),
                                                 date::Date(2024, 1, 1) + date::Seconds(3600 * (i + 1))));
            selection.insert(tasks.back());
        }
    });
    const std::string head = Head();
    ChainTasksDialog dialog(selection, nullptr, nullptr);
    {
        // The progress cancelled part of the way: the dialog stays open, and nothing leaves
        // its slot.
        dialog.show();
        // It lives only in this block, so the second accept() below runs without being cancelled.
        mw::test::CancelAtFirstWorkerReport cancel(10);
        EXPECT_NO_THROW(dialog.accept());
        // Without this check a run that was never cancelled could not be told from a cancel that
        // failed.
        EXPECT_TRUE(cancel.m_pressed);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
    for (const domain::Task* task : tasks) {
        EXPECT_TRUE(task->successors().empty());
    }
    EXPECT_EQ(Head(), head);

    // The same dialog is accepted again, which shows that the cancelled run left its rows usable.
    dialog.accept();
    // Comparing i + 1 with the size leaves out the last task, which has no successor.
    for (std::size_t i = 0; i + 1 < tasks.size(); ++i) {
        ASSERT_EQ(tasks[i]->successors().size(), 1u) << i;
        EXPECT_EQ(tasks[i]->successors()[0]->successor(), tasks[i + 1]) << i;
    }
    EXPECT_TRUE(tasks.back()->successors().empty());
    EXPECT_EQ(Head(), "Chain tasks");
}

/// A real Gantt view over tasks whose rows do not run in start order.
class ChainTasksGanttTest : public test::GuiTest {
protected:
    ChainTasksGanttTest()
    {
        QStandardPaths::setTestModeEnabled(true);
        InTransaction([this] {
            presentation::FindSettings(Project())->ganttViewSettings()->columns.Set({"name"});
            // The start days 14, 3 and 8 put the start order at Q, R, P, unlike the order in which
            // the tasks are made.
            for (const auto& [name, day] : std::vector<std::pair<std::string, int>>{{"P", 14}, {"Q", 3}, {"R", 8}}) {
                tasks.push_back(
                    test::NewPlannedTask(*Project().rootTask(), name, date::Date(2024, 3, day), date::Date(2024, 3, day + 3)));
            }
        });
        m_view = std::make_unique<GanttView>(m_manager);
        m_view->resize(900, 400);
        m_view->show();
        m_view->Refresh();
    }
    // The window lets go of the current view while that view still exists, and the view goes
    // before its "Grid" context is removed. In another order the window could keep a pointer to a
    // deleted view.
    ~ChainTasksGanttTest() override
    {
        Window().SetCurrentView(nullptr);
        m_view.reset();
        ContextManager::Instance().RemoveContext(QStringLiteral("Grid"));
    }

    std::vector<domain::Task*> tasks;

private:
    // Declared before m_view, so the manager is built before the view that uses it and outlives
    // it.
    DocumentViewManager m_manager{nullptr};

protected:
    std::unique_ptr<GanttView> m_view;
};

TEST_F(ChainTasksGanttTest, TheTasksStartInTheGanttRowOrder)
{
    std::vector<const domain::Object*> rowTasks;
    // The view may have rows for other objects, so only the three tasks of the fixture are kept,
    // in row order.
    for (const domain::Object* object : m_view->GetRowObjects()) {
        if (std::find(tasks.begin(), tasks.end(), object) != tasks.end()) {
            rowTasks.push_back(object);
        }
    }
    ASSERT_EQ(rowTasks.size(), 3u);
    // Not the start order, which would be Q, R, P.
    ASSERT_NE(rowTasks, (std::vector<const domain::Object*>{tasks[1], tasks[2], tasks[0]}));
    // The tasks are the same as without a view; only the last argument makes the dialog follow the
    // rows.
    ChainTasksDialog dialog({tasks.begin(), tasks.end()}, nullptr, m_view.get());
    EXPECT_EQ(Rows(dialog), rowTasks);
}

}  // namespace
}  // namespace mw::gui
