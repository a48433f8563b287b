/*
 * Checks a quantity table in its two forms: an editable list of one task's station intervals, and
 * a read-only overview of quantities by location and material. The fixture builds one project with
 * two locations, two materials and a task of three intervals, all through InTransaction. A test
 * then constructs the widget or hands it objects, runs Spin() before reading the table, and
 * compares cells with the domain objects. The editing tests also look at the newest history entry,
 * which tells a stored edit from a refused one.
 */
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "domain/TaskTestUtils.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/QuantityIntervalMap.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/Preferences.h"
#include "gui/foundation/ValueText.h"
#include "gui/panels/panes/QuantityWidget.h"
#include "gui/shell/MainWindow.h"
#include "panels/PanelTableTest.h"
#include "shell/ModalAnswerer.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"

namespace mw::gui {
namespace {

using domain::QuantityInterval;
using domain::QuantityIntervalMap;
using test::Edit;
using test::Spin;

/// The intervals of a map as (start, end, amount).
using Intervals = std::vector<std::tuple<double, double, double>>;

// The map stores an amount per length unit, while GetAmount gives the total of the whole interval.
// The fixture's 2.0 over 0 to 100 therefore comes out as (0, 100, 200). The tests compare totals,
// so expected values have to be written as totals too.
Intervals ToIntervals(const QuantityIntervalMap& map)
{
    Intervals intervals;
    for (const auto& element : map) {
        intervals.emplace_back(element.first.lower(), element.first.upper(), domain::GetAmount(element));
    }
    return intervals;
}

// The three intervals leave gaps at 100 to 200 and 500 to 600, which gives the station edits room
// to move. A change to these numbers shifts the expected values in nearly all the tests below.
class QuantityWidgetTest : public test::GuiTest {
protected:
    QuantityWidgetTest()
    {
        InTransaction([this] {
            Project().lengthUnit.Set("m");
            // "Road 10" is created before "Road 9", and plain text order would also put it first.
            // Only a natural sort of the numbers gives the order the overview test expects.
            m_road = &domain::test::Create<domain::Location>(Project());
            m_road->SetName("Road 10");
            m_ramp = &domain::test::Create<domain::Location>(Project());
            m_ramp->SetName("Road 9");
            m_earth = &domain::test::Create<domain::Material>(static_cast<domain::Object&>(Project()));
            m_earth->SetName("Earth");
            m_earth->SetUnit("m3");
            m_rock = &domain::test::Create<domain::Material>(static_cast<domain::Object&>(Project()));
            m_rock->SetName("rock");
            m_rock->SetUnit("t");
            QuantityIntervalMap intervals;
            // The last number is a rate per metre: the totals are 2.0 * 100 = 200, 1.0 * 300 = 300
            // and 0.5 * 400 = 200.
            intervals.add({QuantityInterval::right_open(0.0, 100.0), 2.0});
            intervals.add({QuantityInterval::right_open(200.0, 500.0), 1.0});
            intervals.add({QuantityInterval::right_open(600.0, 1000.0), 0.5});
            m_task = &domain::test::Create<domain::Task>(*Project().rootTask(), m_earth, m_road, intervals);
        });
    }

    // Here the amount is the total for stations 0 to 100, unlike the rates in the fixture's map.
    // It opens its own transaction, so call it outside InTransaction blocks.
    domain::Task& AddTask(domain::Task& parent, domain::Material* material, domain::Location* location, double amount)
    {
        domain::Task* task = nullptr;
        InTransaction([&] { task = &domain::test::Create<domain::Task>(parent, material, location, 0.0, 100.0, amount); });
        return *task;
    }
    // The message of the newest history entry. A refused edit must leave it as it was.
    std::string Head() const { return History().GetHead().GetMessage(); }
    // Reads the model rather than the header view, so the result does not depend on whether the
    // header is shown.
    static QStringList Headers(const QuantityWidget& table)
    {
        QStringList headers;
        for (int column = 0; column < table.GetColumnCount(); ++column) {
            headers.append(table.GetModel().headerData(column, Qt::Horizontal).toString());
        }
        return headers;
    }

    domain::Location* m_road = nullptr;
    domain::Location* m_ramp = nullptr;
    domain::Material* m_earth = nullptr;
    domain::Material* m_rock = nullptr;
    domain::Task* m_task = nullptr;
};

TEST_F(QuantityWidgetTest, OneTaskShowsItsIntervalsInTheirUnitsAndAnEntryRow)
{
    QuantityWidget table(m_task, true, nullptr);
    Spin();
    EXPECT_EQ(Headers(table), (QStringList{"Start station", "End station", "Quantity"}));
    // Three intervals plus the entry row, which is the last one.
    ASSERT_EQ(table.GetRowCount(), 4);
    EXPECT_FALSE(table.isSortingEnabled());
    // Taken from the task as totals, so the third column has to show 200, 300 and 200 and not the
    // stored rates.
    const Intervals expected = ToIntervals(m_task->GetIntervals());
    for (int row = 0; row < 3; ++row) {
        const auto [start, end, amount] = expected[static_cast<std::size_t>(row)];
        // Both stations carry the project's length unit and the quantity carries the unit of the
        // task's material, as the fixture set them.
        const std::tuple<int, double, const char*> cells[] = {{0, start, "m"}, {1, end, "m"}, {2, amount, "m3"}};
        for (const auto& [column, value, unit] : cells) {
            const auto item = table.GetData(row, column).value<NumberItem>();
            EXPECT_EQ(item.value, value) << row << ", " << column;
            EXPECT_EQ(item.unit, QLatin1String(unit)) << row << ", " << column;
            EXPECT_TRUE(table.IsEditable(row, column));
        }
    }
    EXPECT_FALSE(table.GetData(3, 0).isValid());
    EXPECT_TRUE(table.isEnabled());
}

// Changing a station keeps the interval's total quantity, so the stored rate changes instead.
// Changing the quantity keeps both stations.
TEST_F(QuantityWidgetTest, AnEditRewritesTheRowsIntervalInOneStep)
{
    struct Case {
        const char* name;
        int row;
        int column;
        double value;
        Intervals expected;
    };
    // Row 3 is the entry row. A quantity of 250 typed there starts at the last end, 1000, and gets
    // one metre, hence 1000 to 1001. A start of 2000 gives 2000 to 2001 with quantity 0. An end of
    // 150 lies below the start of 200, so the end becomes 201 while the total stays 300.
    const Case cases[] = {
        {"a quantity typed into the entry row starts at the last end",
         3, 2, 250.0, {{0, 100, 200}, {200, 500, 300}, {600, 1000, 200}, {1000, 1001, 250}}},
        {"a start typed into the entry row", 3, 0, 2000.0, {{0, 100, 200}, {200, 500, 300}, {600, 1000, 200}, {2000, 2001, 0}}},
        {"an end below the start leaves one length unit", 1, 1, 150.0, {{0, 100, 200}, {200, 201, 300}, {600, 1000, 200}}},
        {"another quantity", 0, 2, 50.0, {{0, 100, 50}, {200, 500, 300}, {600, 1000, 200}}},
        {"another start", 2, 0, 700.0, {{0, 100, 200}, {200, 500, 300}, {700, 1000, 200}}},
    };
    const QuantityIntervalMap original = m_task->GetIntervals();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Edits stay in the task, so each case has to start from the original map. Without this
        // the second case would find four intervals, and row 3 would be a real one instead of the
        // entry row.
        InTransaction([&] { m_task->intervals.Set(original); });
        QuantityWidget table(m_task, true, nullptr);
        Spin();
        Edit(table, c.row, c.column, c.value);
        EXPECT_EQ(ToIntervals(m_task->GetIntervals()), c.expected);
        EXPECT_EQ(Head(), "Edit quantity");
        // The entry row comes on top of the intervals. After an insertion there are four of them
        // and five rows, so a fresh entry row has followed the used one.
        EXPECT_EQ(table.GetRowCount(), static_cast<int>(c.expected.size()) + 1);
    }
}

TEST_F(QuantityWidgetTest, ARefusedEditIsReportedAndTheRowsComeBack)
{
    const Intervals before = ToIntervals(m_task->GetIntervals());
    struct Case {
        const char* name;
        int row;
        int column;
        double value;
        const char* message;
    };
    // An end of 250 would make the first interval cover 200 to 250 of the second. The negative
    // quantity is aimed at the second interval, whose total is 300.
    const Case cases[] = {
        {"an overlap with the next interval", 0, 1, 250.0, "Quantities can't intersect"},
        {"a negative quantity", 1, 2, -5.0, "Value can't be negative"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuantityWidget table(m_task, true, nullptr);
        Spin();
        Edit(table, c.row, c.column, c.value);
        // Exactly one box per case: the call hands over the boxes raised since the last call, so
        // the first case's message does not turn up in the second.
        EXPECT_EQ(test::TakeMessageBoxes(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(ToIntervals(m_task->GetIntervals()), before);
        // "test" is the message already at the head when the loop starts. Anything else would mean
        // that the refused edit had left a step in the history.
        EXPECT_EQ(Head(), "test");
        // The table has to show the old value again, not just the task: 100 in the first case and
        // 300 in the second.
        EXPECT_EQ(table.GetData(c.row, c.column).value<NumberItem>().value,
                  c.column == 1 ? std::get<1>(before[static_cast<std::size_t>(c.row)])
                                : std::get<2>(before[static_cast<std::size_t>(c.row)]));
    }
}

TEST_F(QuantityWidgetTest, DeleteRemovesEachSelectedIntervalOnce)
{
    QuantityWidget table(m_task, true, nullptr);
    Spin();
    // Two cells of the first row and the entry row; the question that comes first is answered Yes.
    QStringList asked;
    // Only a message box with a Yes button is answered, and its text is recorded before the click.
    // The lambda holds a reference to the list, so the list is declared first and outlives the
    // answerer.
    test::ModalAnswerer answerer([&asked](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        if (box == nullptr || box->button(QMessageBox::Yes) == nullptr) {
            return false;
        }
        asked.append(box->text());
        box->button(QMessageBox::Yes)->click();
        return true;
    });
    // Cells (0, 0) and (0, 2) belong to the same interval, and the entry row has none to delete.
    // One interval goes, after a single question.
    test::DeleteCells(table, {{0, 0}, {0, 2}, {3, 1}});
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("Delete the quantity of"))) << asked[0].toStdString();
    EXPECT_EQ(ToIntervals(m_task->GetIntervals()), (Intervals{{200, 500, 300}, {600, 1000, 200}}));
    EXPECT_EQ(Head(), "Delete quantity");
    EXPECT_EQ(table.GetRowCount(), 3);
    // One undo step is enough to bring the interval back, so the deletion was stored as one step.
    Window().UndoSteps(1);
    EXPECT_EQ(ToIntervals(m_task->GetIntervals()).size(), 3U);
}

TEST_F(QuantityWidgetTest, ASumTaskOrSeveralTasksShowTheOverviewOfLocationsAndMaterials)
{
    domain::Task* summary = nullptr;
    InTransaction([&] { summary = &domain::test::CreateTopTask(Project()); });
    AddTask(*summary, m_earth, m_road, 30.0);
    AddTask(*summary, m_earth, m_road, 12.0);
    AddTask(*summary, m_rock, m_ramp, 7.0);
    AddTask(*summary, m_rock, m_ramp, 0.0);  // no quantity: not counted

    QuantityWidget pane(nullptr, false, nullptr);
    // A single object is passed, yet the overview appears because it is a summary task with
    // children.
    pane.SetObjects({summary}, nullptr);
    Spin();
    EXPECT_EQ(Headers(pane), (QStringList{"Location", "Earth\n(m3)", "rock\n(t)"}));
    EXPECT_TRUE(pane.isSortingEnabled());
    // Natural order: "Road 9" before "Road 10"; one row each without actuals.
    ASSERT_EQ(pane.GetRowCount(), 2);
    EXPECT_EQ(ToObject(pane.GetData(0, 0)), m_ramp);
    EXPECT_EQ(ToObject(pane.GetData(1, 0)), m_road);
    // No task puts Earth on Road 9, so the cell has no value at all rather than a zero.
    EXPECT_FALSE(pane.GetData(0, 1).isValid());
    EXPECT_DOUBLE_EQ(pane.GetData(0, 2).toDouble(), 7.0);
    // Tasks with the same location and material are added up: 30 + 12 = 42.
    EXPECT_DOUBLE_EQ(pane.GetData(1, 1).toDouble(), 42.0);
    EXPECT_FALSE(pane.IsEditable(1, 1));

    // With an actual quantity every location takes two rows, the second in the actuals colour.
    InTransaction([this] { m_task->actuals.Set({{0.0, 50.0, 9.0, date::Date(), date::Date()}}); });
    pane.SetObjects({summary, m_task}, nullptr);
    Spin();
    // Rows 0 and 1 are now Road 9 and rows 2 and 3 Road 10, planned before actual. Road 10's
    // planned quantities have moved from row 1 to row 2.
    ASSERT_EQ(pane.GetRowCount(), 4);
    // The summary's 42 plus the fixture task's totals of 200, 300 and 200 make 742.
    EXPECT_DOUBLE_EQ(pane.GetData(2, 1).toDouble(), 42.0 + 300.0 + 200.0 + 200.0 + 0.0);
    EXPECT_DOUBLE_EQ(pane.GetData(3, 1).toDouble(), 9.0);
    EXPECT_EQ(pane.GetForeground(3, 1).color(), GetPreferences().actualsColor);
    EXPECT_DOUBLE_EQ(pane.GetData(1, 2).toDouble(), 0.0);
    // The location cell covers both of its rows.
    EXPECT_EQ(pane.rowSpan(2, 0), 2);
    EXPECT_EQ(pane.GetData(2, 0, Qt::TextAlignmentRole).toInt(), 129);
    EXPECT_FALSE(pane.IsEditable(3, 1));
}

// A material whose quantities are all zero gets no column, so only the location header remains.
TEST_F(QuantityWidgetTest, TasksWithoutQuantitiesGiveTheNoQuantitiesRow)
{
    domain::Task& empty = AddTask(*Project().rootTask(), m_rock, m_ramp, 0.0);
    domain::Task& other = AddTask(*Project().rootTask(), m_earth, m_ramp, 0.0);
    QuantityWidget pane(nullptr, false, nullptr);
    pane.SetObjects({&empty, &other}, nullptr);
    Spin();
    EXPECT_EQ(Headers(pane), QStringList{"Location"});
    ASSERT_EQ(pane.GetRowCount(), 1);
    EXPECT_EQ(pane.GetData(0, 0).toString(), QStringLiteral("No quantities available"));
    EXPECT_FALSE(pane.GetData(0, 0, Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_FALSE(pane.IsEditable(0, 0));

    // Nothing selected: an empty, disabled table.
    pane.SetObjects({}, nullptr);
    Spin();
    EXPECT_FALSE(pane.isEnabled());
    EXPECT_EQ(pane.GetRowCount(), 0);
}

TEST_F(QuantityWidgetTest, WithoutAProjectTheTableIsDisabledAndHasNoHeader)
{
    QuantityWidget pane(nullptr, false, nullptr);
    pane.SetObjects({m_task}, nullptr);
    Spin();
    // Makes sure that the disabled state checked below comes from losing the document and was not
    // there from the start.
    ASSERT_TRUE(pane.isEnabled());
    pane.show();
    Window().SetDocument(nullptr);
    pane.SetObjects({}, nullptr);
    Spin();
    EXPECT_FALSE(pane.isEnabled());
    // isHidden() reports an explicit hide. A header that is invisible merely because its parent is
    // not shown would not pass.
    EXPECT_TRUE(pane.horizontalHeader()->isHidden());
}

}  // namespace
}  // namespace mw::gui
