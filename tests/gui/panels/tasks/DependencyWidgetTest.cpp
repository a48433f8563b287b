/*
 * Tests a table that lists the dependencies of one task, either its predecessors or its
 * successors, with an empty row at the end for adding another. The fixture stores tasks and links
 * through transactions; a test then builds the widget on one of those tasks, lets it settle with
 * Spin, and edits, toggles or deletes cells. The outcome is read in up to three places: the task's
 * dependency list, the newest history message and the table's cells. An edit replaces a dependency
 * instead of changing it, so references taken before an edit may dangle, and identity across an
 * edit is checked by object id.
 */
#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "domain/core/Exception.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/ExceptionCodeTranslator.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/ValueText.h"
#include "gui/panels/tasks/DependencyWidget.h"
#include "panels/PanelTableTest.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"

namespace mw::gui {
namespace {

using domain::DependencyType;
using test::Edit;
using test::Spin;

// Role under which column 0 hands out the dependency behind a row. The default role of the same
// cell gives the task at the other end, and an invalid value under this role marks a row with no
// stored dependency.
constexpr int kDependencyRole = Qt::UserRole + 100;

// Columns are addressed by number throughout: 0 is the other task, 1 the type, 2 the delay, 3 the
// minimum flag and 4 the hard flag.
class DependencyWidgetTest : public test::GuiTest {
protected:
    DependencyWidgetTest()
        : m_task(MakeTask("Task")), m_other(MakeTask("Other")), m_third(MakeTask("Third"))
    {
    }
    // Taking the message boxes also empties the record, so a box left by one test does not show up
    // in the next.
    ~DependencyWidgetTest() override { test::TakeMessageBoxes(); }

    // The pointer is filled inside the transaction and dereferenced right after it, which relies
    // on InTransaction running the lambda before it returns.
    domain::Task& MakeTask(const std::string& name)
    {
        domain::Task* task = nullptr;
        InTransaction([&] {
            task = domain::AnnounceCreated(new domain::Task(*Project().rootTask()));
            task->name.Set(name);
        });
        return *task;
    }
    // The argument order sets the direction: the first task precedes the second. The returned
    // reference is good only until the dependency is replaced, deleted or rolled back, so callers
    // that need it afterwards copy its id first.
    domain::Dependency& Link(domain::Task& predecessor, domain::Task& successor, DependencyType type,
                             const date::TimeDuration& delay, bool min, bool hard)
    {
        domain::Dependency* dependency = nullptr;
        InTransaction([&] {
            dependency =
                domain::AnnounceCreated(new domain::Dependency(predecessor, successor, type, delay, min, hard));
        });
        return *dependency;
    }
    // Gives null for an empty list as well as for two or more entries, so one null check in a test
    // covers both a missing and a surplus dependency.
    static domain::Dependency* Only(const domain::Task::DependencyList& list)
    {
        return list.size() == 1 ? list.front() : nullptr;
    }
    // Message of the newest history step. Tests compare it before and after an action to show that
    // the action left no step behind.
    std::string Head() const { return History().GetHead().GetMessage(); }

    domain::Task& m_task;
    domain::Task& m_other;
    domain::Task& m_third;
};

TEST_F(DependencyWidgetTest, PickingATaskInTheEmptyRowLinksItWithTheDefaults)
{
    // Runs the same scenario from both ends; only the direction of the resulting link differs.
    for (const bool predecessors : {true, false}) {
        SCOPED_TRACE(predecessors);
        DependencyWidget table(m_task, predecessors, nullptr);
        Spin();
        ASSERT_EQ(table.GetRowCount(), 1);
        EXPECT_EQ(table.GetModel().headerData(0, Qt::Horizontal).toString(),
                  predecessors ? QStringLiteral("Predecessor") : QStringLiteral("Successor"));
        Edit(table, 0, 0, MakeObjectItemVariant(&m_other));
        const domain::Task::DependencyList& list = predecessors ? m_task.predecessors() : m_task.successors();
        domain::Dependency* made = Only(list);
        // An ASSERT leaves the test body on failure, so the lines below never dereference null.
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetPredecessor(), predecessors ? &m_other : &m_task);
        EXPECT_EQ(made->successor(), predecessors ? &m_task : &m_other);
        EXPECT_EQ(made->type(), DependencyType::FinishStart);
        EXPECT_EQ(made->delay(), date::Seconds(0));
        EXPECT_TRUE(made->min());
        EXPECT_TRUE(made->hard());
        EXPECT_EQ(Head(), "Create dependency");
        // The row is the dependency now, and a new empty row follows.
        ASSERT_EQ(table.GetRowCount(), 2);
        EXPECT_EQ(ToObject(table.GetData(0, 0, kDependencyRole)), made);
        EXPECT_EQ(ToObject(table.GetData(0, 0)), &m_other);
        EXPECT_FALSE(table.GetData(1, 0).isValid());
        // Without this the second pass would fail: m_other would still precede m_task, and linking
        // m_task before m_other would close a cycle.
        InTransaction([&] { made->Destroy(); });
    }
}

// The other task is what turns the empty row into a dependency. Values entered without one are not
// kept either: the cells read back as invalid and no second row appears.
TEST_F(DependencyWidgetTest, ValuesSetInTheEmptyRowBeforeATaskMakeNothing)
{
    DependencyWidget table(m_task, true, nullptr);
    Spin();
    const std::string head = Head();
    Edit(table, 0, 1, 3);
    Edit(table, 0, 3, false);
    EXPECT_TRUE(m_task.predecessors().empty());
    EXPECT_EQ(Head(), head);
    ASSERT_EQ(table.GetRowCount(), 1);
    EXPECT_FALSE(table.GetData(0, 1).isValid());
    EXPECT_FALSE(table.GetData(0, 3).isValid());
}

// One edit of a single cell, followed by the complete dependency expected from it. The fields
// after the value include those the edit did not touch, which must carry over from the old
// dependency.
struct RowEdit {
    const char* name;
    int column;
    QVariant value;
    DependencyType type;
    date::TimeDuration delay;
    bool min;
    bool hard;
};

TEST_F(DependencyWidgetTest, EditingARowReplacesItsDependencyByOneBuiltFromTheWholeRow)
{
    const date::TimeDuration twoDays = date::Seconds(2 * 86400);
    // The starting dependency is FinishFinish, two days (172800 seconds), minimum and hard. The
    // type cell takes the enum's number, so 3 gives StartStart. Clearing the minimum also clears
    // hard although column 4 is not edited, whereas clearing hard leaves the minimum set.
    const RowEdit edits[] = {
        {"type keeps the delay", 1, 3, DependencyType::StartStart, twoDays, true, true},
        {"delay", 2, QVariant::fromValue(WorkTimeDurationItem{date::Seconds(3600), nullptr}),
         DependencyType::FinishFinish, date::Seconds(3600), true, true},
        {"no minimum makes it soft", 3, false, DependencyType::FinishFinish, twoDays, false, false},
        {"soft", 4, false, DependencyType::FinishFinish, twoDays, true, false},
    };
    for (const RowEdit& edit : edits) {
        SCOPED_TRACE(edit.name);
        domain::Dependency& old = Link(m_other, m_task, DependencyType::FinishFinish, twoDays, true, true);
        // A later dependency shows that the replacement goes to the end of the list.
        domain::Dependency& later = Link(m_third, m_task, DependencyType::FinishStart, date::Seconds(0), true, true);
        // Copied now because the edit below destroys the old object, after which the reference
        // must not be read.
        const serialization::ObjectIdType oldId = old.GetObjectId();
        DependencyWidget table(m_task, true, nullptr);
        Spin();
        // Two dependencies and the empty row.
        ASSERT_EQ(table.GetRowCount(), 3);
        ASSERT_EQ(ToObject(table.GetData(0, 0, kDependencyRole)), &old);
        Edit(table, 0, edit.column, edit.value);
        EXPECT_EQ(Head(), "Create dependency");
        // The list goes from old, later to later, made. The size stays at two because the old
        // entry is removed as the new one is added.
        ASSERT_EQ(m_task.predecessors().size(), 2u);
        EXPECT_EQ(m_task.predecessors().front(), &later);
        domain::Dependency* made = m_task.predecessors().back();
        EXPECT_NE(made->GetObjectId(), oldId);
        EXPECT_EQ(made->GetPredecessor(), &m_other);
        EXPECT_EQ(made->type(), edit.type);
        EXPECT_EQ(made->delay(), edit.delay);
        EXPECT_EQ(made->min(), edit.min);
        EXPECT_EQ(made->hard(), edit.hard);
        // The rebuilt rows show what was stored.
        ASSERT_EQ(ToObject(table.GetData(1, 0, kDependencyRole)), made);
        EXPECT_EQ(table.GetData(1, 3).toBool(), edit.min);
        EXPECT_EQ(table.GetData(1, 4).toBool(), edit.hard);
        // Empties the predecessor list so that the next pass again starts from its own two links
        // and finds three rows.
        InTransaction([&] { m_task.DeleteDependencies(true, false); });
    }
}

// Both flag cells of row 0 are selected, but the toggle is sent for column 3 alone. Only would
// return null if handling the two cells left two dependencies behind.
TEST_F(DependencyWidgetTest, TogglingBothBoxesOfARowReplacesItsDependencyOnce)
{
    Link(m_other, m_task, DependencyType::FinishStart, date::Seconds(0), true, true);
    DependencyWidget table(m_task, true, nullptr);
    Spin();
    table.SelectRange(0, 3, 0, 4, true);
    table.OnToggled(table.GetModel().index(0, 3), false);
    Spin();
    domain::Dependency* made = Only(m_task.predecessors());
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(made->min());
    EXPECT_FALSE(made->hard());
    EXPECT_EQ(table.GetRowCount(), 2);
}

// Two tables are open on one link, m_task showing it as a predecessor and m_other as a successor.
// The dependency, type and delay must agree in both; just column 0 differs, since it names the
// opposite end.
TEST_F(DependencyWidgetTest, TheSameDependencyIsListedAtBothOfItsEnds)
{
    domain::Dependency& link = Link(m_other, m_task, DependencyType::StartStart, date::Seconds(60), true, false);
    DependencyWidget predecessors(m_task, true, nullptr);
    DependencyWidget successors(m_other, false, nullptr);
    Spin();
    for (DependencyWidget* table : {&predecessors, &successors}) {
        ASSERT_EQ(table->GetRowCount(), 2);
        EXPECT_EQ(ToObject(table->GetData(0, 0, kDependencyRole)), &link);
        EXPECT_EQ(table->GetData(0, 1).toInt(), static_cast<int>(DependencyType::StartStart));
        EXPECT_EQ(table->GetValue<WorkTimeDurationItem>(0, 2, {}).duration, date::Seconds(60));
        EXPECT_TRUE(table->IsEditable(0, 2));
    }
    EXPECT_EQ(ToObject(predecessors.GetData(0, 0)), &m_other);
    EXPECT_EQ(ToObject(successors.GetData(0, 0)), &m_task);
}

TEST_F(DependencyWidgetTest, ARefusedEditKeepsTheRowsDependency)
{
    struct Case {
        const char* name;
        domain::Task* pick;
    };
    domain::Dependency& old = Link(m_other, m_task, DependencyType::FinishStart, date::Seconds(0), true, true);
    // m_task already precedes m_third: m_third as a hard predecessor of m_task closes a cycle.
    Link(m_task, m_third, DependencyType::FinishStart, date::Seconds(0), true, true);
    const serialization::ObjectIdType oldId = old.GetObjectId();
    // The expected text comes from the same translator the application uses, so the test does not
    // depend on the wording. Linking a task to itself is reported with the same code as a longer
    // cycle.
    const QString refusal =
        ExceptionCodeTranslator::GetString(domain::Exception(domain::ExceptionCode::CIRCULAR_DEPENDENCY));
    for (const Case& c : {Case{"the task itself", &m_task}, Case{"a cycle", &m_third}}) {
        SCOPED_TRACE(c.name);
        DependencyWidget table(m_task, true, nullptr);
        Spin();
        const std::string head = Head();
        Edit(table, 0, 0, MakeObjectItemVariant(c.pick));
        // Exactly one box per attempt. Taking it clears the record, so the second case does not
        // see the first one's message.
        EXPECT_EQ(test::TakeMessageBoxes(), QStringList{refusal});
        EXPECT_EQ(Head(), head);
        // Looked up again instead of going through the earlier reference, because only the id is
        // expected to survive the refused edit, not the address.
        domain::Dependency* kept = Only(m_task.predecessors());
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->GetObjectId(), oldId);
        EXPECT_EQ(kept->GetPredecessor(), &m_other);
        ASSERT_EQ(table.GetRowCount(), 2);
        EXPECT_EQ(ToObject(table.GetData(0, 0)), &m_other);
    }
}

TEST_F(DependencyWidgetTest, ClearingTheTaskOfARowChangesNothing)
{
    // Only the id is kept, as the object itself does not outlive the edit.
    const auto oldId =
        Link(m_other, m_task, DependencyType::FinishStart, date::Seconds(0), true, true).GetObjectId();
    DependencyWidget table(m_task, true, nullptr);
    Spin();
    const std::string head = Head();
    // The cast gives the null pointer a type, so the cell receives an object value that holds no
    // object.
    Edit(table, 0, 0, MakeObjectItemVariant(static_cast<const domain::Object*>(nullptr)));
    // The edit's step is rolled back, which restores the dependency as an object of its own:
    // the same id, not the same address.
    const domain::Dependency* kept = Only(m_task.predecessors());
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetObjectId(), oldId);
    EXPECT_EQ(Head(), head);
    EXPECT_EQ(ToObject(table.GetData(0, 0)), &m_other);
}

TEST_F(DependencyWidgetTest, DeleteRemovesTheDependenciesOfTheSelectedRowsInOneStep)
{
    domain::Task& fourth = MakeTask("Fourth");
    Link(m_other, m_task, DependencyType::FinishStart, date::Seconds(0), true, true);
    domain::Dependency& kept = Link(m_third, m_task, DependencyType::FinishStart, date::Seconds(0), true, true);
    Link(fourth, m_task, DependencyType::FinishStart, date::Seconds(0), true, true);
    DependencyWidget table(m_task, true, nullptr);
    Spin();
    ASSERT_EQ(table.GetRowCount(), 4);
    // Two cells of the first row, the last dependency and the empty row.
    test::DeleteCells(table, {{0, 0}, {0, 2}, {2, 1}, {3, 0}});
    EXPECT_EQ(Only(m_task.predecessors()), &kept);
    EXPECT_EQ(Head(), "Remove");
    EXPECT_EQ(table.GetRowCount(), 2);
    // A single undo brings back both deleted dependencies, which shows that they were removed in
    // one step.
    Doc().Undo();
    EXPECT_EQ(m_task.predecessors().size(), 3u);
}

// Some rows come from the order of materials instead of a stored dependency. Earth precedes base
// by 7200 seconds, so the task with earth precedes the task with base at the same location, and
// neither table may edit or delete that relation.
TEST_F(DependencyWidgetTest, MaterialDependenciesAreListedReadOnly)
{
    domain::Task* cut = nullptr;
    domain::Task* fill = nullptr;
    InTransaction([&] {
        auto* location = domain::AnnounceCreated(new domain::Location(Project()));
        auto* earth = domain::AnnounceCreated(new domain::Material(Project()));
        auto* base = domain::AnnounceCreated(new domain::Material(Project()));
        base->SetPredecessor(*earth, date::Seconds(7200));
        cut = domain::AnnounceCreated(new domain::Task(*Project().rootTask(), earth, location, 0.0, 100.0, 10.0));
        fill = domain::AnnounceCreated(new domain::Task(*Project().rootTask(), base, location, 50.0, 150.0, 10.0));
    });
    Link(m_other, *fill, DependencyType::FinishStart, date::Seconds(0), true, true);
    DependencyWidget predecessors(*fill, true, nullptr);
    DependencyWidget successors(*cut, false, nullptr);
    Spin();
    // The predecessors of fill are the stored link, the material row after it and the empty row.
    // The successors of cut are the material row and the empty row.
    ASSERT_EQ(predecessors.GetRowCount(), 3);
    ASSERT_EQ(successors.GetRowCount(), 2);
    struct Row {
        DependencyWidget* table;
        int row;
        domain::Task* other;
    };
    for (const Row& r : {Row{&predecessors, 1, cut}, Row{&successors, 0, fill}}) {
        EXPECT_EQ(ToObject(r.table->GetData(r.row, 0)), r.other);
        EXPECT_FALSE(r.table->GetData(r.row, 0, kDependencyRole).isValid());
        EXPECT_EQ(r.table->GetData(r.row, 1).toString(), QStringLiteral("Material"));
        EXPECT_EQ(r.table->GetValue<WorkTimeDurationItem>(r.row, 2, {}).duration, date::Seconds(7200));
        EXPECT_FALSE(r.table->GetData(r.row, 3).isValid());
        for (int column = 0; column < 5; ++column) {
            EXPECT_FALSE(r.table->IsEditable(r.row, column)) << column;
        }
    }
    // Deleting just material rows must not even record an empty step. The list size of 1 counts
    // the stored link alone, as the material relation is not part of predecessors().
    const std::string head = Head();
    test::DeleteCells(predecessors, {{1, 0}});
    test::DeleteCells(successors, {{0, 0}, {0, 1}});
    EXPECT_EQ(Head(), head);
    EXPECT_EQ(fill->predecessors().size(), 1u);
    EXPECT_EQ(predecessors.GetRowCount(), 3);
}

}  // namespace
}  // namespace mw::gui
