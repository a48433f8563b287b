/*
 * Checks a dialog that splits tasks at a station: which rows it shows, how their cells answer to
 * edits, and which tasks it would cut on OK. Tests read the dialog through its tree, where task
 * rows hang under location rows, and through GetSplitStations, which maps the tasks to be split to
 * their stations. The first fixture builds dialogs straight from a set of tasks. The second opens
 * them from a time-location view, so the location, the station and the ticks come from a scene
 * position and the view's selection. Free helpers find rows and read cells for both.
 */
#include <optional>
#include <string>
#include <vector>

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "domain/core/Variant.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/ValueText.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/panels/tasks/SplitByStationDialog.h"
#include "gui/panels/tasks/TaskRun.h"
#include "gui/widgets/NumberEdit.h"
#include "gui/widgets/ObjectComboBox.h"
#include "graphics/ModalDialogWatcher.h"
#include "panels/tasks/TaskDialogTest.h"
#include "presentation/charts/LocationLayout.h"
#include "schedule/TimeLocationTestFixture.h"

namespace mw::gui {
namespace {

using Dialog = SplitByStationDialog;

// Serves location rows and task rows alike, since both keep their object under the name column's
// user role. The tests compare the result by address, so two objects of the same name stay apart.
const domain::Object* RowObject(const QTreeWidgetItem& item)
{
    return ToObject(item.data(Dialog::kNameColumn, Qt::UserRole));
}

/// The number of a quantity cell; none for a cell without one.
std::optional<double> Number(const QTreeWidgetItem& item, int column)
{
    // An invalid quantity becomes an empty optional, so a comparison with a number fails cleanly.
    // Callers that dereference the result must know that the cell holds a quantity.
    const domain::Quantity quantity = ToQuantity(item.data(column, Qt::EditRole));
    return quantity.IsValid() ? std::optional<double>(quantity.GetValue()) : std::nullopt;
}

/// The row of the task under its location row; null for none.
QTreeWidgetItem* TaskRowOf(const Dialog& dialog, const domain::Task& task)
{
    // Looks just two levels deep, tasks under locations, and does not ask for visibility. Hidden
    // rows are therefore found too, which lets the tests tell a hidden row from a task that has no
    // row at all.
    const QTreeWidget& tree = dialog.GetTree();
    for (int top = 0; top < tree.topLevelItemCount(); ++top) {
        for (int child = 0; child < tree.topLevelItem(top)->childCount(); ++child) {
            if (RowObject(*tree.topLevelItem(top)->child(child)) == &task) {
                return tree.topLevelItem(top)->child(child);
            }
        }
    }
    return nullptr;
}

// The station cell of the task's row. The row is dereferenced unchecked, so the task must have one
// in the dialog.
std::optional<double> Station(const Dialog& dialog, const domain::Task& task)
{
    return Number(*TaskRowOf(dialog, task), Dialog::kStationColumn);
}

bool IsOkEnabled(const Dialog& dialog)
{
    return dialog.GetButtons().button(QDialogButtonBox::Ok)->isEnabled();
}

// Gives the tests a material in m3 and a location "Road". The base constructor has set the
// project's length unit by the time the members are made, and both stay in the project as
// references for the whole test.
class SplitByStationDialogTest : public test::TaskDialogTest {
protected:
    SplitByStationDialogTest() : m_material(MakeMaterial("m3")), m_road(MakeLocation("Road")) {}

    static QTreeWidgetItem* TaskRow(const Dialog& dialog, const domain::Task& task) { return TaskRowOf(dialog, task); }
    // Sets the text in one go, without Return or a change of focus. The tests read the rows right
    // afterwards, so the dialog has to follow the text itself and not the end of editing.
    static void SetStation(Dialog& dialog, const QString& text) { dialog.GetStationEdit().lineEdit()->setText(text); }

    domain::Material& m_material;
    domain::Location& m_road;
};

// Objects are made in the reverse of the expected order, so creation order cannot pass for name
// order. The names need a comparison that ignores case and reads digits as numbers: as plain text
// "Cut 10" comes before "cut 9", and "road 10" before "Road 2" once case is ignored.
TEST_F(SplitByStationDialogTest, TasksHangUnderTheirLocationsInNameOrderPresetFromOneOfThem)
{
    domain::Location& second = MakeLocation("road 10");
    domain::Location& first = MakeLocation("Road 2");
    // The centres are 50 for "Cut 10" and 200 for "cut 9", neither inside the other's range.
    // "Fill" also has its centre at 200, but on another location, so it does not count for "cut
    // 9".
    domain::Task& late = MakeTask("Cut 10", &m_material, &first, 0, 100, 100);
    domain::Task& early = MakeTask("cut 9", &m_material, &first, 150, 250, 50);
    // No task holds the centre of another: the preset splits its own task alone.
    domain::Task& other = MakeTask("Fill", &m_material, &second, 100, 300, 80);
    const domain::TaskSet tasks{&late, &early, &other};
    Dialog dialog(tasks, nullptr);
    SaveShot(dialog, QStringLiteral("split-by-station-dialog.png"));

    const QTreeWidget& tree = dialog.GetTree();
    // Asserted, because the lines below index into the rows and would dereference null if one were
    // absent.
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    EXPECT_EQ(RowObject(*tree.topLevelItem(0)), &first);
    EXPECT_EQ(RowObject(*tree.topLevelItem(1)), &second);
    ASSERT_EQ(tree.topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(RowObject(*tree.topLevelItem(0)->child(0)), &early);
    EXPECT_EQ(RowObject(*tree.topLevelItem(0)->child(1)), &late);
    EXPECT_EQ(tree.topLevelItem(0)->child(1)->text(0), QStringLiteral("Cut 10"));
    EXPECT_EQ(Number(*tree.topLevelItem(0)->child(1), Dialog::kQuantityColumn), 100.0);
    EXPECT_EQ(ToQuantity(tree.topLevelItem(0)->child(1)->data(Dialog::kQuantityColumn, Qt::EditRole)).GetUnit(), "m3");
    // Location rows have no cells to type in; task rows do, which the cell tests further down
    // depend on.
    EXPECT_FALSE(tree.topLevelItem(0)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(tree.topLevelItem(0)->child(0)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(tree.topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(tree.topLevelItem(0)->child(0)->checkState(0), Qt::Checked);
    EXPECT_TRUE(dialog.GetLocationBox().isEnabled());

    // The preset: one task's location and centre of mass, which its row shows split at.
    const domain::Task& preset = **tasks.begin();
    // The expected task is read from the set and not named, so the checks hold whichever of the
    // three the set yields first.
    EXPECT_EQ(dialog.GetLocationBox().GetCurrentObject(), preset.location());
    const double centre = preset.get_centerOfMass_u().GetValue();
    EXPECT_DOUBLE_EQ(dialog.GetStationEdit().GetQuantity().GetValue(), centre);
    // The map is keyed by non-const pointers, while the set gives the task here as const; the cast
    // just makes the keys comparable.
    EXPECT_EQ(dialog.GetSplitStations(), (std::unordered_map<domain::Task*, double>{{const_cast<domain::Task*>(&preset), centre}}));
    // Rows that do not match the preset are hidden and not removed, so a later change of location
    // or station can bring them back.
    for (const domain::Task* task : tasks) {
        EXPECT_EQ(TaskRow(dialog, *task)->isHidden(), task != &preset) << task->GetName();
    }
    EXPECT_TRUE(IsOkEnabled(dialog));
}

// With one location there is nothing to choose, yet the box must still hold it, since the preset
// and the rows depend on the current location. The station is the middle of 0 to 100.
TEST_F(SplitByStationDialogTest, TasksOfASingleLocationLeaveTheBoxDisabled)
{
    domain::Task& task = MakeTask("a", &m_material, &m_road, 0, 100, 100);
    Dialog dialog({&task}, nullptr);
    EXPECT_FALSE(dialog.GetLocationBox().isEnabled());
    EXPECT_EQ(dialog.GetLocationBox().GetCurrentObject(), &m_road);
    EXPECT_DOUBLE_EQ(dialog.GetStationEdit().GetQuantity().GetValue(), 50.0);
}

TEST_F(SplitByStationDialogTest, RowsShowWhereTheStationLiesOnTheTaskEndsIncluded)
{
    // 100 m3 over 100 m makes 1 m3 per metre, so the left amount is the station less 100: 125
    // gives 25 on the left and 75 on the right.
    domain::Task& task = MakeTask("a", &m_material, &m_road, 100, 200, 100);
    domain::Task& empty = MakeTask("b", &m_material, &m_road, 0, 0, 0);
    Dialog dialog({&task, &empty}, nullptr);
    struct Case {
        QString text;
        bool shown;
        double left;
        double right;
        bool split;
    };
    // At either end the task still counts as split, with 0 on one side. Half a metre beyond, the
    // row is hidden and leaves the split map, while its amounts stop at 0 and 100 instead of
    // running past them. "125 m" shows that a length unit may be typed along.
    const Case cases[] = {
        {QStringLiteral("150"), true, 50, 50, true},      {QStringLiteral("100"), true, 0, 100, true},
        {QStringLiteral("200"), true, 100, 0, true},      {QStringLiteral("99.5"), false, 0, 100, false},
        {QStringLiteral("200.5"), false, 100, 0, false},  {QStringLiteral("125 m"), true, 25, 75, true},
    };
    for (const Case& c : cases) {
        SetStation(dialog, c.text);
        QTreeWidgetItem& row = *TaskRow(dialog, task);
        EXPECT_EQ(!row.isHidden(), c.shown) << c.text.toStdString();
        EXPECT_DOUBLE_EQ(*Number(row, Dialog::kLeftColumn), c.left) << c.text.toStdString();
        EXPECT_DOUBLE_EQ(*Number(row, Dialog::kRightColumn), c.right) << c.text.toStdString();
        EXPECT_EQ(dialog.GetSplitStations().count(&task), c.split ? 1u : 0u) << c.text.toStdString();
        // OK can follow this one task's state because the other task has no stations and can never
        // be split.
        EXPECT_EQ(IsOkEnabled(dialog), c.split) << c.text.toStdString();
        // A task without quantity has no end station, so it never shows.
        EXPECT_TRUE(TaskRow(dialog, empty)->isHidden());
    }
    // No length in the field: nothing shows.
    for (const QString& text : {QString(), QStringLiteral("abc"), QStringLiteral("5 m3")}) {
        // An empty text, a text without a number and a quantity in a unit that is no length all
        // count as no station. The location row goes as well, since no task under it is left to
        // show.
        SetStation(dialog, text);
        EXPECT_TRUE(dialog.GetTree().topLevelItem(0)->isHidden()) << text.toStdString();
        EXPECT_TRUE(TaskRow(dialog, task)->isHidden()) << text.toStdString();
        EXPECT_FALSE(IsOkEnabled(dialog)) << text.toStdString();
    }
}

// The same row runs through the cases one after another, so a case starts from the cells that the
// one before it left. Again 1 m3 lies on a metre, from station 100 to 200.
TEST_F(SplitByStationDialogTest, StationAndQuantityCellsFollowEachOther)
{
    domain::Task& task = MakeTask("a", &m_material, &m_road, 100, 200, 100);
    Dialog dialog({&task}, nullptr);
    SetStation(dialog, QStringLiteral("150"));
    QTreeWidgetItem& row = *TaskRow(dialog, task);
    struct Case {
        int column;
        QVariant typed;
        double station;
        double left;
        double right;
    };
    // Wraps a number as a quantity of the material, the form a cell holds, as opposed to the plain
    // strings in some cases, which the row has to parse.
    const auto amount = [&](double value) { return ToVariant(domain::Variant(domain::Quantity(value, &m_material))); };
    // A left amount counts from the start and a right amount from the end: 25 on the left gives
    // 100 + 25 = 125, 30 on the right gives 200 - 30 = 170. Amounts outside 0 to 100 are brought
    // to the nearer limit, so -5 on the left lands at station 100 and 120 at 200.
    const Case cases[] = {
        {Dialog::kLeftColumn, amount(25), 125, 25, 75},
        {Dialog::kLeftColumn, amount(-5), 100, 0, 100},
        {Dialog::kLeftColumn, amount(120), 200, 100, 0},
        {Dialog::kRightColumn, amount(30), 170, 70, 30},
        {Dialog::kRightColumn, amount(130), 100, 0, 100},
        {Dialog::kLeftColumn, QStringLiteral("40"), 140, 40, 60},
        {Dialog::kStationColumn, QStringLiteral("110"), 110, 10, 90},
        // Outside the task: kept as typed, and nothing to split there.
        {Dialog::kStationColumn, ToVariant(domain::Variant(domain::Quantity(250, "m"))), 250, 100, 0},
    };
    for (const Case& c : cases) {
        // Setting the edit role stands in for a value typed into the cell. The other two cells
        // must have followed by the time the call returns.
        row.setData(c.column, Qt::EditRole, c.typed);
        EXPECT_DOUBLE_EQ(*Number(row, Dialog::kStationColumn), c.station) << c.column << " " << c.station;
        EXPECT_DOUBLE_EQ(*Number(row, Dialog::kLeftColumn), c.left) << c.column << " " << c.station;
        EXPECT_DOUBLE_EQ(*Number(row, Dialog::kRightColumn), c.right) << c.column << " " << c.station;
        // at() throws for a task that is not in the map, so this also requires an entry in the
        // case at 250, beyond the task's end.
        EXPECT_EQ(dialog.GetSplitStations().at(&task), c.station);
    }
    // A text that is no quantity stays as typed, and the task is then not split.
    row.setData(Dialog::kLeftColumn, Qt::EditRole, QStringLiteral("lots"));
    // The unreadable amount does not move the station, which keeps the 250 of the last case.
    EXPECT_EQ(row.data(Dialog::kLeftColumn, Qt::EditRole).toString(), QStringLiteral("lots"));
    EXPECT_DOUBLE_EQ(*Number(row, Dialog::kStationColumn), 250.0);
    // Once the station cell itself holds no number there is no place to cut, and the task drops
    // out of the map.
    row.setData(Dialog::kStationColumn, Qt::EditRole, QStringLiteral("far"));
    EXPECT_EQ(dialog.GetSplitStations().count(&task), 0u);
    // Ok follows the ticks, not the cells: it stays on and passes that task over.
    EXPECT_TRUE(IsOkEnabled(dialog));
    // A change of the station field rewrites the row.
    SetStation(dialog, QStringLiteral("160"));
    // 160 - 100 = 60, written over the text "lots": the field wins over whatever the cells hold.
    EXPECT_DOUBLE_EQ(*Number(row, Dialog::kLeftColumn), 60.0);
}

// A task is split when it lies on the current location, holds the station, is ticked, and hangs
// under a ticked location. The test takes these conditions away and gives them back in turn.
TEST_F(SplitByStationDialogTest, TicksOfLocationsAndTasksDecideWhatIsSplit)
{
    domain::Location& side = MakeLocation("Side");
    domain::Task& a = MakeTask("a", &m_material, &m_road, 0, 100, 100);
    domain::Task& b = MakeTask("b", &m_material, &m_road, 0, 100, 100);
    domain::Task& hidden = MakeTask("c", &m_material, &side, 0, 100, 100);
    Dialog dialog({&a, &b, &hidden}, nullptr);
    // Chosen explicitly, because the preset location comes from one task of the set and might be
    // "Side". On "Road" the row of "c" is hidden, so that task stays out even while ticked.
    dialog.GetLocationBox().SetCurrentObject(&m_road);
    SetStation(dialog, QStringLiteral("40"));
    const std::unordered_map<domain::Task*, double> both{{&a, 40.0}, {&b, 40.0}};
    EXPECT_EQ(dialog.GetSplitStations(), both);

    TaskRow(dialog, b)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(dialog.GetSplitStations(), (std::unordered_map<domain::Task*, double>{{&a, 40.0}}));

    // An unticked location disables its rows and keeps their tasks whole, whatever their ticks.
    QTreeWidgetItem& roadRow = *TaskRow(dialog, a)->parent();
    roadRow.setCheckState(0, Qt::Unchecked);
    EXPECT_TRUE(TaskRow(dialog, a)->isDisabled());
    // The tick of a disabled row is kept, so ticking the location again restores the earlier
    // choice: "a" returns and "b" stays unticked.
    EXPECT_EQ(TaskRow(dialog, a)->checkState(0), Qt::Checked);
    EXPECT_TRUE(dialog.GetSplitStations().empty());
    EXPECT_FALSE(IsOkEnabled(dialog));
    roadRow.setCheckState(0, Qt::Checked);
    EXPECT_FALSE(TaskRow(dialog, a)->isDisabled());
    EXPECT_TRUE(IsOkEnabled(dialog));

    // Clears both levels, and the task rows become disabled because their locations are now
    // unticked. Hidden rows are included.
    dialog.ClearSelection();
    for (const domain::Task* task : {&a, &b, &hidden}) {
        EXPECT_EQ(TaskRow(dialog, *task)->checkState(0), Qt::Unchecked);
        EXPECT_TRUE(TaskRow(dialog, *task)->isDisabled());
        EXPECT_EQ(TaskRow(dialog, *task)->parent()->checkState(0), Qt::Unchecked);
    }
    EXPECT_FALSE(IsOkEnabled(dialog));
    // Ticks the hidden row of "c" too, but the map still holds just the two tasks on the current
    // location: ticks never override location and station.
    dialog.SelectAll();
    EXPECT_EQ(TaskRow(dialog, hidden)->checkState(0), Qt::Checked);
    EXPECT_FALSE(TaskRow(dialog, hidden)->isDisabled());
    EXPECT_EQ(dialog.GetSplitStations(), both);
    EXPECT_TRUE(IsOkEnabled(dialog));
}

// Runs the same dialog twice: first cancelled midway, which must leave tasks, history and input as
// they were, then to its end as one undoable step.
TEST_F(SplitByStationDialogTest, OkSplitsInOneStepAndACancelledRunChangesNothing)
{
    domain::TaskSet tasks;
    // AcceptCancelled fails unless its cancellation is really pressed during the run, so the run
    // must have enough tasks to report progress. Taking the constant keeps the test in line with
    // it.
    const std::size_t count = kProgressStepThreshold;
    // All tasks are made in one transaction; MakeTask would open one for each.
    InTransaction([&] {
        for (std::size_t i = 0; i < count; ++i) {
            auto* task = domain::AnnounceCreated(
                new domain::Task(*Project().rootTask(), &m_material, &m_road, 0.0, 100.0, 100.0));
            task->name.Set("Task " + std::to_string(i));
            tasks.insert(task);
        }
    });
    // One task ends before the station: it shows no row to split.
    domain::Task& shorter = MakeTask("short", &m_material, &m_road, 0, 20, 10);
    tasks.insert(&shorter);
    Dialog dialog(tasks, nullptr);
    dialog.GetLocationBox().SetCurrentObject(&m_road);
    SetStation(dialog, QStringLiteral("30"));
    // "short" runs from 0 to 20 and does not hold station 30, so it is in the dialog but not in
    // the map.
    ASSERT_EQ(dialog.GetSplitStations().size(), count);
    const std::string head = Head();

    AcceptCancelled(dialog);
    EXPECT_EQ(TaskCount(), count + 1);
    EXPECT_EQ(Head(), head);
    // The dialog keeps its location, station and ticks after the cancelled run, so the accept
    // below needs no new input.
    EXPECT_EQ(dialog.GetSplitStations().size(), count);

    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // A split adds one task, so the cut tasks count twice and "short" once.
    EXPECT_EQ(TaskCount(), 2 * count + 1);
    EXPECT_EQ(Head(), "Split tasks by station");
    // The original task objects survive as the parts before the cut, now ending at 30, while
    // "short" keeps its end at 20.
    for (const domain::Task* task : tasks) {
        EXPECT_EQ(task->GetEndStation(), task == &shorter ? 20.0 : 30.0);
    }
    // A single undo brings back the former count and head, so the whole run was one step.
    Doc().Undo();
    EXPECT_EQ(TaskCount(), count + 1);
    EXPECT_EQ(Head(), head);
}

/// A time-location view over a main road, 0 to 1000, and a side road, 200 to 400, stacked
/// beside it at its station 200: both lie under scene x 0.3.
class SplitByStationFromViewTest : public test::TimeLocationTest {
    /// The dialogs that the views and their items open, as in the program.
    test::ScopedDialogHooks m_dialogHooks;

protected:
    SplitByStationFromViewTest()
    {
        // Builds the layout tree from the top, in one transaction: a root, the main road under it,
        // and the side road under the main road. Hanging the side road there, tied to it at
        // station 200, is what gives one scene x a station on both roads.
        InTransaction([&] {
            side = &domain::test::CreateStraightLocation(Project(), "Side", {200.0, 0.0, 0.0}, {400.0, 200.0, 0.0});
            auto* root = domain::AnnounceCreated(new presentation::LocationLayout(*presentation::FindSettings(Project())));
            auto* main = domain::AnnounceCreated(new presentation::LocationLayout(*root, *road));
            auto* stacked = domain::AnnounceCreated(new presentation::LocationLayout(*main, *side));
            stacked->stackStation.Set(200.0);
            stacked->stationParent.Set(200.0);
            Settings().activeLocation.Set(root);
        });
    }
    // Makes a task on the side road in a transaction of its own, handing it out through the
    // captured pointer.
    domain::Task& NewSideTask(const char* name, double from, double to)
    {
        domain::Task* task = nullptr;
        InTransaction([&] {
            task = &test::NewRoadTask(*Project().rootTask(), *side, name, from, to, 2, 8, domain::TaskOrder::LOW);
        });
        return *task;
    }
    // The scene x of a station on a location, as the view's axis has it. The result is
    // dereferenced unchecked, so the station must have a place on the axis; the tests show the
    // view before they call this.
    double SceneX(const domain::Location& location, double station) const
    {
        return *m_view->GetLocationAxis()->GetCoordinate(location, station, false, nullptr, false);
    }

    // Set by the constructor within its transaction, so it is never null in a test body.
    domain::Location* side = nullptr;
};

TEST_F(SplitByStationFromViewTest, TheViewGivesTasksTicksAndAStationForEveryLocationAtThePlace)
{
    domain::Task& main = NewTask("Main", 0, 1000, 1, 10);
    domain::Task& beyond = NewTask("Beyond", 500, 900, 1, 10);
    domain::Task& stacked = NewSideTask("Stacked", 200, 400);
    domain::Task& notHauled = NewTask("Not hauled", 0, 1000, 1, 10);
    InTransaction([&] { notHauled.mustHaul.Set(false); });
    TimeLocationView& view = ShowView();
    // Makes sure that both roads really lie at this x; with one of them alone, the rows below
    // would show nothing about stacked locations.
    ASSERT_EQ(m_view->GetLocationAxis()->GetStationsAtCoordinate(SceneX(*road, 300)).size(), 2u);
    // The selection decides the ticks: "Main" and its location start ticked, the other tasks and
    // the side road do not.
    view.SetSelection({&main});

    Dialog dialog(view, QPointF(SceneX(*road, 300.4), 0.0));
    EXPECT_EQ(dialog.parentWidget(), &view);
    // The first location there, and its station rounded to the project's decimals (0).
    EXPECT_EQ(dialog.GetLocationBox().GetCurrentObject(), road);
    EXPECT_EQ(dialog.GetStationEdit().GetQuantity().GetValue(), 300.0);

    // A task with mustHaul off gets no row at all, unlike "Beyond", whose row exists but is
    // hidden.
    EXPECT_EQ(TaskRowOf(dialog, notHauled), nullptr);
    // "Beyond" covers 500 to 900, so it is hidden at 300, but it is enabled because its road is
    // ticked. "Stacked" covers 200 to 400, so it shows, but it is disabled under its unticked
    // location.
    for (const auto& [task, shown, ticked, enabled] :
         std::vector<std::tuple<domain::Task*, bool, bool, bool>>{{&main, true, true, true},
                                                                  {&beyond, false, false, true},
                                                                  {&stacked, true, false, false}}) {
        QTreeWidgetItem* row = TaskRowOf(dialog, *task);
        ASSERT_NE(row, nullptr) << task->GetName();
        EXPECT_EQ(!row->isHidden(), shown) << task->GetName();
        EXPECT_EQ(row->checkState(0) == Qt::Checked, ticked) << task->GetName();
        EXPECT_EQ(!row->isDisabled(), enabled) << task->GetName();
    }
    // The row gets its station from the side road at that x. It is 300 there too, as both roads
    // meet at their stations 200.
    EXPECT_EQ(Station(dialog, stacked), 300.0);
    EXPECT_EQ(dialog.GetSplitStations(), (std::unordered_map<domain::Task*, double>{{&main, 300.0}}));
    // With the side road's location ticked its task joins in at the same place.
    TaskRowOf(dialog, stacked)->parent()->setCheckState(0, Qt::Checked);
    // Both ticks are needed: ticking the location only enables the row, which began unticked.
    TaskRowOf(dialog, stacked)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(dialog.GetSplitStations(),
              (std::unordered_map<domain::Task*, double>{{&main, 300.0}, {&stacked, 300.0}}));
}

TEST_F(SplitByStationFromViewTest, TheStationPresetTakesTheProjectsDecimalsAndNothingOffTheAxis)
{
    domain::Task& main = NewTask("Main", 0, 1000, 1, 10);
    TimeLocationView& view = ShowView();
    view.SetSelection({&main});
    // Set before the dialogs are built, since the preset is rounded while they are constructed.
    SetProjectSetting("decimalPlaces", 2);
    {
        Dialog dialog(view, QPointF(SceneX(*road, 612.3456), 0.0));
        EXPECT_DOUBLE_EQ(dialog.GetStationEdit().GetQuantity().GetValue(), 612.35);
        EXPECT_DOUBLE_EQ(dialog.GetSplitStations().at(&main), 612.35);
    }
    {
        // This x lies left of the axis, so no location has a station there and the field stays
        // empty. The row of "Main" exists but is hidden, and OK is off.
        Dialog dialog(view, QPointF(-0.005, 0.0));
        EXPECT_TRUE(dialog.GetStationEdit().GetText().isEmpty());
        EXPECT_TRUE(TaskRowOf(dialog, main)->isHidden());
        EXPECT_FALSE(IsOkEnabled(dialog));
    }
}

TEST_F(SplitByStationFromViewTest, AReleaseInSplitModeOpensTheDialogAtTheStationUnderIt)
{
    domain::Task& main = NewTask("Main", 0, 1000, 1, 10);
    TimeLocationView& view = ShowView();
    view.SetMode(GraphicalView::InputMode::Split);
    // If the view did not take the mode, the clicks below would open no dialog and the failure
    // would be harder to place.
    ASSERT_EQ(view.GetMode(), GraphicalView::InputMode::Split);
    std::vector<double> stations;
    // The dialog is open only while the click is being handled, so its values are collected in
    // this callback and compared after the loop.
    test::ModalDialogWatcher<Dialog> watcher(
        [&](Dialog& dialog) {
            stations.push_back(dialog.GetStationEdit().GetQuantity().GetValue());
            // The side road has no tasks here, so it gets no row although the axis shows it.
            EXPECT_EQ(dialog.GetTree().topLevelItemCount(), 1);
            EXPECT_EQ(RowObject(*dialog.GetTree().topLevelItem(0)->child(0)), &main);
        },
        QStringLiteral("split-by-station-release.png"));
    // The mode is set once and used for two clicks, so it must outlast the first dialog.
    for (double station : {250.0, 700.0}) {
        QTest::mouseClick(&view.GetSceneWidget(), Qt::LeftButton, Qt::NoModifier,
                          Pixel(station, date::Date(2024, 1, 5)));
    }
    // Asserted before the vector is indexed, in case a click opened no dialog.
    ASSERT_EQ(stations.size(), 2u);
    // Within a pixel's stations of the click.
    EXPECT_NEAR(stations[0], 250.0, 3.0);
    EXPECT_NEAR(stations[1], 700.0, 3.0);
}

}  // namespace
}  // namespace mw::gui
