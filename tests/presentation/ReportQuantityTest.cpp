/*
 * Builds tasks with quantities in m3 and t, runs them through Report::MakeRows() and compares
 * group rows, grand totals, order and colours with the expected ones. The fixture makes the
 * materials and one flat report; the tests then set grouping, sorting and aggregates inside a
 * transaction before they ask for rows. Describe() and Cell() turn a cell into short text, so that
 * amount, unit and kind of value are compared in one string. Report settings last until they are
 * overwritten, and tasks until RemoveTasks(), which matters where one test loops over several
 * cases.
 */
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "PresentationTestUtils.h"
#include "domain/core/Quantity.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "presentation/reports/Report.h"
#include "presentation/views/Settings.h"

namespace mw::presentation::test {
namespace {

using domain::Variant;

/// Task reports over quantities of several materials: earth and rock in m3, asphalt in t.
class ReportQuantityTest : public PresentationTest {
protected:
    ReportQuantityTest()
    {
        InTransaction([&] {
            m_earth = NewMaterial("Earth", "m3");
            m_rock = NewMaterial("Rock", "m3");
            m_asphalt = NewMaterial("Asphalt", "t");
            m_report = Create<Report>(GetSettings());
            m_report->useHierarchy.Set(false);
            m_report->onlySummaries.Set(false);
            // The order fixes the cell indexes used below: 0 name, 1 material, 2 quantity_u, 3
            // milestone.
            m_report->columns.Set({"name", "material", "quantity_u", "milestone"});
        });
    }

    domain::Material* NewMaterial(const char* name, const char* unit)
    {
        auto* material = Create<domain::Material>(GetProject());
        material->name.Set(name);
        material->unit.Set(unit);
        return material;
    }
    /// A task of the material with the quantity, or without quantity when none is given.
    domain::Task& NewTask(const std::string& name, domain::Material* material, std::optional<double> quantity)
    {
        // A null material is allowed and makes a task whose quantity has no unit.
        auto* task = Create<domain::Task>(*GetProject().rootTask(), material, nullptr);
        task->SetName(name);
        // No quantity is not the same as 0: an unset one is skipped by COUNT, while a 0 is
        // counted.
        if (quantity) {
            task->quantity.Set(*quantity);
        }
        m_tasks.push_back(task);
        return *task;
    }
    // Opens its own transaction, so the caller invokes it after its own has ended.
    void RemoveTasks()
    {
        InTransaction([&] {
            for (domain::Task* task : m_tasks) {
                task->Destroy();
            }
        });
        // The destroyed tasks must not be reached again, or the next call would destroy them
        // twice.
        m_tasks.clear();
    }

    domain::Material* m_earth = nullptr;
    domain::Material* m_rock = nullptr;
    domain::Material* m_asphalt = nullptr;
    Report* m_report = nullptr;
    // Tasks made by NewTask() since the last RemoveTasks().
    std::vector<domain::Task*> m_tasks;
};

/// "3000 m3", "<empty>", or the index of another alternative.
std::string Describe(const Variant& value)
{
    if (const auto* quantity = std::get_if<domain::Quantity>(&value)) {
        // The cast drops decimals, so the tests use whole amounts. The blank stays even when the
        // unit is empty: 5 without unit reads "5 ".
        return quantity->IsValid() ? std::to_string(static_cast<long long>(quantity->GetValue())) + " " + quantity->GetUnit()
                                   : "<invalid>";
    }
    // A COUNT result arrives here as a plain number without unit, such as "2".
    if (const auto* number = std::get_if<double>(&value)) {
        return std::to_string(static_cast<long long>(*number));
    }
    if (std::holds_alternative<std::monostate>(value)) {
        return "<empty>";
    }
    return "<" + std::to_string(value.index()) + ">";
}

std::string Cell(const Report::Row& row, std::size_t column)
{
    // A row may hold fewer cells than the report has columns; a cell past its end reads like an
    // empty one instead of being accessed out of range.
    return column < row.values.size() ? Describe(row.values[column]) : "<empty>";
}

// Runs each case twice, first as one group with grand totals and then without groups, and expects
// the same text from the group row and from both totals.
TEST_F(ReportQuantityTest, QuantitiesInOneUnitAggregateWhateverTheirMaterials)
{
    struct Input {
        domain::Material* material;
        // std::nullopt leaves the quantity of the task unset.
        std::optional<double> quantity;
    };
    struct Case {
        const char* what;
        Report::Function function;
        std::vector<Input> tasks;
        const char* expected;
    };
    // Units decide, not materials: 1000 + 2000 + 500 m3 of earth and rock give 3500 m3, while m3
    // with t has no common unit and gives an empty cell. COUNT needs no common unit, so it still
    // yields 2 for m3 and t. The unitless 0 must not enter the average: (1000 + 3000) / 2 is 2000,
    // whereas three values would give 1333. Tasks without unit add up only among themselves, 2 + 3
    // = 5.
    const Case cases[] = {
        {"one material", Report::SUM, {{m_earth, 1000}, {m_earth, 2000}}, "3000 m3"},
        {"two materials in m3", Report::SUM, {{m_earth, 1000}, {m_rock, 2000}, {m_earth, 500}}, "3500 m3"},
        {"a task without quantity", Report::SUM, {{m_earth, 1000}, {m_earth, std::nullopt}, {m_rock, 500}}, "1500 m3"},
        {"m3 and t", Report::SUM, {{m_earth, 1000}, {m_asphalt, 5}}, "<empty>"},
        {"average", Report::AVERAGE, {{m_earth, 1000}, {m_rock, 3000}}, "2000 m3"},
        {"minimum", Report::MINIMUM, {{m_earth, 1000}, {m_rock, 500}, {m_earth, 700}}, "500 m3"},
        {"maximum", Report::MAXIMUM, {{m_rock, 500}, {m_earth, 1000}, {m_earth, 700}}, "1000 m3"},
        {"minimum of m3 and t", Report::MINIMUM, {{m_earth, 1000}, {m_asphalt, 5}}, "<empty>"},
        {"count", Report::COUNT, {{m_earth, 1000}, {m_earth, std::nullopt}, {m_asphalt, 5}}, "2"},
        // A task without material has a quantity without unit, left out beside the others.
        {"sum beside a task without material", Report::SUM, {{m_earth, 1000}, {nullptr, 0}, {m_rock, 500}}, "1500 m3"},
        {"average after a task without material", Report::AVERAGE, {{nullptr, 0}, {m_earth, 1000}, {m_rock, 3000}},
         "2000 m3"},
        {"minimum beside a task without material", Report::MINIMUM, {{m_earth, 1000}, {nullptr, 0}, {m_rock, 500}},
         "500 m3"},
        {"only tasks without material", Report::SUM, {{nullptr, 2}, {nullptr, 3}}, "5 "},
        {"a task without material is counted", Report::COUNT, {{m_earth, 1000}, {nullptr, 0}}, "2"},
        {"m3 and t beside a task without material", Report::SUM, {{nullptr, 0}, {m_earth, 1000}, {m_asphalt, 5}},
         "<empty>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InTransaction([&] {
            for (const Input& input : c.tasks) {
                NewTask("Task", input.material, input.quantity);
            }
            // Every task is no milestone: one group over them all.
            m_report->groupBy.Set({"milestone"});
            m_report->grandTotals.Set(true);
            // Replaces the function that the previous case set for this column.
            m_report->SetAggregate("quantity_u", c.function);
        });
        std::unique_ptr<Report::Row> root;
        // Declared outside the macro, because a variable declared within ASSERT_NO_THROW would end
        // with the macro's own block.
        ASSERT_NO_THROW(root = m_report->MakeRows());
        // Fatal on failure, since the next line dereferences the first child.
        ASSERT_EQ(root->children.size(), 1u);
        EXPECT_EQ(Cell(*root->children[0], 2), c.expected);
        EXPECT_EQ(Cell(*root, 2), c.expected);
        // Without groups the grand totals fold the same rows.
        InTransaction([&] { m_report->groupBy.Set({}); });
        ASSERT_NO_THROW(root = m_report->MakeRows());
        // Ungrouped, each task is a direct child of the root, including those without quantity or
        // material.
        EXPECT_EQ(root->children.size(), c.tasks.size());
        EXPECT_EQ(Cell(*root, 2), c.expected);
        // Tasks left behind would be folded into the next case: the 3000 m3 of the first would
        // raise the 3500 m3 of the second.
        RemoveTasks();
    }
}

TEST_F(ReportQuantityTest, TheGrandTotalCountsAndCarriesNoGroupValue)
{
    InTransaction([&] {
        NewTask("Cut 1", m_earth, 1000);
        NewTask("Cut 2", m_earth, 2500);
        NewTask("Cut 3", m_earth, std::nullopt);
        m_report->groupBy.Set({"material"});
        m_report->grandTotals.Set(true);
        // Counting names includes the task without quantity, hence 3, while the sum takes only
        // 1000 + 2500 = 3500 m3.
        m_report->SetAggregate("name", Report::COUNT);
        m_report->SetAggregate("quantity_u", Report::SUM);
    });
    auto root = m_report->MakeRows();
    ASSERT_EQ(root->children.size(), 1u);
    // Refers into the tree of this MakeRows() call, so it is read only before root is replaced
    // below.
    const Report::Row& earth = *root->children[0];
    EXPECT_TRUE(earth.aggregated);
    EXPECT_EQ(Cell(earth, 0), "3");
    // The group row carries the material itself in the grouped column. The cast makes the variant
    // hold an Object pointer, the alternative that AreEqual() has to match.
    EXPECT_EQ(Report::AreEqual(earth.values[1], Variant(static_cast<domain::Object*>(m_earth))), true);
    EXPECT_EQ(Cell(earth, 2), "3500 m3");
    // Every task is of earth, yet the total is not the earth group.
    EXPECT_TRUE(root->aggregated);
    EXPECT_EQ(Cell(*root, 0), "3");
    EXPECT_EQ(Cell(*root, 1), "<empty>");
    EXPECT_EQ(Cell(*root, 2), "3500 m3");
    // The tasks' own rows hold their own values.
    ASSERT_EQ(earth.children.size(), 3u);
    EXPECT_FALSE(earth.children[0]->aggregated);

    // Without groups and without totals the root holds nothing.
    InTransaction([&] {
        m_report->groupBy.Set({});
        m_report->grandTotals.Set(false);
    });
    // The aggregates are still set, but without a group or a total there is no row to hold their
    // results.
    root = m_report->MakeRows();
    EXPECT_TRUE(root->values.empty());
    EXPECT_FALSE(root->aggregated);
}

// Groups come out in the order of their quantities, so one comparison of units and then amounts is
// seen both in grouping and in sorting.
TEST_F(ReportQuantityTest, GroupingAndSortingByAQuantityTakeUnitThenAmount)
{
    InTransaction([&] {
        NewTask("Earth 1000", m_earth, 1000);
        NewTask("Asphalt 1000", m_asphalt, 1000);
        NewTask("Rock 1000", m_rock, 1000);
        NewTask("Earth 2000", m_earth, 2000);
        NewTask("Rock 500", m_rock, 500);
        NewTask("None", m_earth, std::nullopt);
        // The count shows how many tasks fell into a group, the "x2" of "1000 m3 x2".
        m_report->SetAggregate("name", Report::COUNT);
        m_report->groupBy.Set({"quantity_u"});
    });
    std::unique_ptr<Report::Row> root;
    ASSERT_NO_THROW(root = m_report->MakeRows());
    std::vector<std::string> groups;
    for (const Report::Row* group : root->children) {
        groups.push_back(Cell(*group, 2) + " x" + Cell(*group, 0));
    }
    // The task without quantity first; one unit text groups earth and rock alike.
    EXPECT_EQ(groups, (std::vector<std::string>{"<invalid> x1", "500 m3 x1", "1000 m3 x2", "2000 m3 x1", "1000 t x1"}));

    InTransaction([&] {
        m_report->groupBy.Set({});
        m_report->sortBy.Set({"quantity_u"});
        m_report->SetSortOrder("quantity_u", Report::DESCENDING);
    });
    ASSERT_NO_THROW(root = m_report->MakeRows());
    std::vector<std::string> names;
    for (const Report::Row* row : root->children) {
        names.push_back(std::get<std::string>(row->values[0]));
    }
    // Reversed as a whole, units included, so t leads and the task without quantity ends. Earth
    // 1000 and Rock 1000 are equal and keep the order in which they were made.
    EXPECT_EQ(names, (std::vector<std::string>{"Asphalt 1000", "Earth 2000", "Earth 1000", "Rock 1000", "Rock 500",
                                               "None"}));
}

TEST_F(ReportQuantityTest, AGroupsColourIsTheOneItsTasksAreShownIn)
{
    using serialization::Color;
    const Color tan(0xffd2b48c), navy(0xff000080), darkMagenta(0xff8b008b);
    const Color lightCoral(0xfff08080), oliveDrab(0xff6b8e23), lightPink(0xffffb6c1);
    InTransaction([&] {
        // These are the colours expected in the rows; the tasks' own differ from them, so showing
        // a wrong one would be noticed.
        m_earth->SetProperty("color", lightCoral);
        m_rock->SetProperty("color", oliveDrab);
        // Each task has a colour of its own, which a task of a real material does not show.
        const struct {
            const char* name;
            domain::Material* material;
            double quantity;
            Color own;
        } tasks[] = {
            {"Earth 1000", m_earth, 1000, tan},  {"Earth 1000 too", m_earth, 1000, navy},
            {"Rock 2000", m_rock, 2000, darkMagenta}, {"Earth 3000", m_earth, 3000, tan},
            {"Rock 3000", m_rock, 3000, navy},    {"Clear site", nullptr, 0, lightPink},
        };
        for (const auto& task : tasks) {
            NewTask(task.name, task.material, task.quantity).SetProperty("color", task.own);
        }
        // The colour takes the place of the milestone at index 3; the first three cells keep their
        // indexes.
        m_report->columns.Set({"name", "material", "quantity_u", "color"});
        m_report->groupBy.Set({"quantity_u"});
        m_report->SetAggregate("name", Report::COUNT);
    });
    // Unlike Cell(), at() throws when the row has no fourth cell, so a missing colour column
    // cannot pass as an empty colour.
    const auto colour = [](const Report::Row& row) -> std::string {
        if (const auto* held = std::get_if<Color>(&row.values.at(3))) {
            return std::to_string(held->GetValue());
        }
        return Describe(row.values.at(3));
    };
    const auto text = [](Color c) { return std::to_string(c.GetValue()); };
    std::unique_ptr<Report::Row> root;
    ASSERT_NO_THROW(root = m_report->MakeRows());
    std::vector<std::string> groups;
    for (const Report::Row* group : root->children) {
        groups.push_back(Cell(*group, 2) + " x" + Cell(*group, 0) + " " + colour(*group));
        // A group of one colour: the colour of each of its task rows.
        for (const Report::Row* task : group->children) {
            // A group of mixed colours has an empty cell, which its task rows need not match.
            if (colour(*group) != "<empty>") {
                EXPECT_EQ(colour(*task), colour(*group)) << std::get<std::string>(task->values[0]);
            }
        }
    }
    // Both 1000 m3 tasks show the earth colour despite different own ones. The 3000 m3 group mixes
    // earth and rock and so has no colour. "0  x1" has two blanks, one from Describe() with an
    // empty unit and one from the join.
    EXPECT_EQ(groups, (std::vector<std::string>{"0  x1 " + text(lightPink), "1000 m3 x2 " + text(lightCoral),
                                                "2000 m3 x1 " + text(oliveDrab), "3000 m3 x2 <empty>"}));
}

}  // namespace
}  // namespace mw::presentation::test
