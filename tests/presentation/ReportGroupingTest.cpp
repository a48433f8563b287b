/*
 * Checks how a report turns records into a tree of rows: grouping by columns, folding the cells of
 * a group with aggregate functions, splitting work over time intervals and laying groups out as a
 * crosstab. A test makes a report, sets its columns, groups and aggregates in transactions, adds
 * records to the project and calls MakeRows, whose root carries the overall result and whose
 * children are the groups. Rows are built from the state at the time of the call, so MakeRows is
 * called again after a change. Tests that run several cases on one report destroy their records
 * after each case, since leftovers would be folded into the next one.
 */
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "PresentationTestUtils.h"
#include "ReportTestUtils.h"
#include "domain/locations/Material.h"
#include "presentation/Exception.h"
#include "presentation/views/Settings.h"

namespace mw::presentation::test {
namespace {

using date::Date;
using domain::Variant;

class ReportGroupingTest : public PresentationTest {
protected:
    Report& NewReport(const Report::ColumnList& columns)
    {
        return InTransaction([&]() -> Report& { return MakeRecordReport(GetSettings(), columns); });
    }

    // Opens no transaction of its own, unlike NewReport, so it is called from inside one.
    ReportSource& NewSource(double value, const std::string& label, const Date& when, const date::TimeDuration& span)
    {
        auto* source = new ReportSource(GetProject());
        source->NotifyCreated();
        source->value.Set(value);
        source->label.Set(label);
        source->when.Set(when);
        source->span.Set(span);
        return *source;
    }

    // The span matters to interval grouping, because the months it covers get groups even where no
    // record falls into them.
    void SetProjectSpan(const Date& start, const Date& finish)
    {
        InTransaction([&] {
            GetProject().startTime.Set(start);
            GetProject().autoFinishTime.Set(false);
            GetProject().finishTime.Set(finish);
        });
    }
};

// A cell that holds no text becomes its variant index in angle brackets, such as "<0>" for an
// empty cell. Unexpected types then show up as a failed comparison and not as an exception.
std::string Text(const Variant& value)
{
    return std::holds_alternative<std::string>(value) ? std::get<std::string>(value) : "<" + std::to_string(value.index()) + ">";
}

TEST_F(ReportGroupingTest, TwoLevelsWithAggregates)
{
    Report& report = NewReport({"group", "kind", "amount", "weight", "startTime", "source.value", "source.label"});
    InTransaction([&] {
        ReportSource& s10 = NewSource(10, "p", Date(), date::Seconds(0));
        ReportSource& s15 = NewSource(15, "p", Date(), date::Seconds(0));
        ReportSource& s20 = NewSource(20, "q", Date(), date::Seconds(0));
        struct Input {
            const char* group;
            const char* kind;
            double amount;
            double weight;
            Date start;
            ReportSource* source;
        };
        // Group A has two records of each kind and B a single one, so both merged and lone groups
        // occur. The second record has no source and leaves its source cells empty.
        const Input inputs[] = {
            {"A", "x", 1, 5, Date(2024, 1, 3), &s10}, {"A", "x", 2, 3, Date(2024, 1, 1), nullptr},
            {"A", "y", 4, 7, Date(2024, 2, 1), &s20}, {"B", "x", 8, 1, Date(2024, 1, 5), &s20},
            {"A", "y", 0, 9, Date(2024, 1, 2), &s15},
        };
        for (const Input& input : inputs) {
            ReportRecord& record = MakeRecord(GetProject());
            record.group.Set(input.group);
            record.kind.Set(input.kind);
            record.amount.Set(input.amount);
            record.weight.Set(input.weight);
            record.startTime.Set(input.start);
            record.source.Set(input.source);
        }
        report.groupBy.Set({"group", "kind"});
        report.SetAggregate("amount", Report::SUM);
        report.SetAggregate("weight", Report::MINIMUM);
        report.SetAggregate("startTime", Report::MAXIMUM);
        report.SetAggregate("source.value", Report::AVERAGE);
        report.SetAggregate("source.label", Report::SUM);
        report.useHierarchy.Set(true);
    });

    struct Expected {
        std::string group;
        std::string kind;
        double amount;
        double weight;
        Date start;
        double average;
        std::string label;
    };
    const auto check = [](const Report::Row& row, const Expected& expected) {
        // Fatal for this lambda only: with a wrong number of cells it returns before indexing
        // them, and the test goes on with the next row.
        ASSERT_EQ(row.values.size(), 7u);
        EXPECT_EQ(Text(row.values[0]), expected.group);
        EXPECT_EQ(Text(row.values[1]), expected.kind);
        EXPECT_DOUBLE_EQ(std::get<double>(row.values[2]), expected.amount);
        EXPECT_DOUBLE_EQ(std::get<double>(row.values[3]), expected.weight);
        EXPECT_EQ(std::get<Date>(row.values[4]), expected.start);
        EXPECT_DOUBLE_EQ(std::get<double>(row.values[5]), expected.average);
        EXPECT_EQ(Text(row.values[6]), expected.label);
    };
    const std::string none = "<0>";
    auto root = report.MakeRows();
    // The empty source of the second record is no value: the averages count only values.
    check(*root, {none, none, 15, 1, Date(2024, 2, 1), 16.25, none});
    ASSERT_EQ(root->children.size(), 2u);
    const Report::Row& a = *root->children[0];
    // For A the sum is 1 + 2 + 4 + 0 = 7 and the average (10 + 20 + 15) / 3 = 15. The kind stays
    // empty because A contains both x and y.
    check(a, {"A", none, 7, 3, Date(2024, 2, 1), 15, none});
    ASSERT_EQ(a.children.size(), 2u);
    // The missing source doesn't disturb the text either: "p" and an empty cell fold to "p".
    check(*a.children[0], {"A", "x", 3, 3, Date(2024, 1, 3), 10, "p"});
    // Labels q and p: once two texts differ the sum stays empty.
    check(*a.children[1], {"A", "y", 4, 7, Date(2024, 2, 1), 17.5, none});
    ASSERT_EQ(a.children[0]->children.size(), 2u);
    EXPECT_DOUBLE_EQ(std::get<double>(a.children[0]->children[1]->values[2]), 2);
    const Report::Row& b = *root->children[1];
    // B has one record, so its group row can show kind x too. With the hierarchy on, the chain of
    // group, kind and record is kept although the three rows hold the same values.
    check(b, {"B", "x", 8, 1, Date(2024, 1, 5), 20, "q"});
    ASSERT_EQ(b.children.size(), 1u);
    ASSERT_EQ(b.children[0]->children.size(), 1u);

    // Without the hierarchy a group whose single member repeats its values shows no member.
    InTransaction([&] { report.useHierarchy.Set(false); });
    root = report.MakeRows();
    const Report::Row& merged = *root->children[1];
    ASSERT_EQ(merged.children.size(), 1u);
    EXPECT_TRUE(merged.children[0]->children.empty());

    // With summaries only, the kind rows remain but have no record rows below them, and the totals
    // are the same as before.
    InTransaction([&] {
        report.useHierarchy.Set(true);
        report.onlySummaries.Set(true);
    });
    root = report.MakeRows();
    check(*root, {none, none, 15, 1, Date(2024, 2, 1), 16.25, none});
    ASSERT_EQ(root->children[0]->children.size(), 2u);
    EXPECT_TRUE(root->children[0]->children[0]->children.empty());
}

// Runs one aggregate at a time over a single group, to fix what each function does with empty
// cells, the order of rows and texts that differ.
TEST_F(ReportGroupingTest, FoldRules)
{
    Report& report = NewReport({"group", "source.value", "source.label", "source.when", "source.span"});
    InTransaction([&] { report.groupBy.Set({"group"}); });
    struct Source {
        double value;
        const char* label;
        Date when;
        double hours;
    };
    const Source sources[] = {{10, "p", Date(2024, 1, 1), 1}, {20, "q", Date(2024, 1, 3), 3}, {15, "p", Date(2024, 1, 2), 2}};
    struct Case {
        const char* column;
        Report::Function function;
        std::vector<int> rows;  // source index, -1 for a row without source
        Variant expected;
    };
    // Empty cells are left out altogether: 10, empty and 20 average to 15, not 10, and count as 2.
    // Dates average to the moment between them, so January 1 and 3 give January 2.
    const Case cases[] = {
        {"source.value", Report::AVERAGE, {0, -1, 1}, 15.0},
        {"source.value", Report::SUM, {0, -1, 1}, 30.0},
        {"source.value", Report::COUNT, {0, -1, 1}, 2.0},
        {"source.value", Report::MINIMUM, {1, 0, 2}, 10.0},
        {"source.value", Report::MAXIMUM, {0, 1, 2}, 20.0},
        {"source.when", Report::AVERAGE, {0, -1, 1}, Date(2024, 1, 2)},
        {"source.when", Report::MINIMUM, {1, 0}, Date(2024, 1, 1)},
        {"source.when", Report::MAXIMUM, {0, 1}, Date(2024, 1, 3)},
        {"source.span", Report::AVERAGE, {0, -1, 1}, date::Hours(2.0)},
        {"source.span", Report::SUM, {0, 1}, date::Hours(4.0)},
        {"source.label", Report::COUNT, {0, -1, 1}, 2.0},
        {"source.label", Report::COUNT, {-1, -1}, Variant()},
        {"source.label", Report::SUM, {0}, std::string("p")},
        {"source.label", Report::SUM, {0, 2}, std::string("p")},
        {"source.label", Report::SUM, {0, 1}, Variant()},
        {"source.label", Report::SUM, {0, 1, 2}, Variant()},
    };
    const std::vector<std::string> columns = report.columns();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + std::to_string(c.function));
        std::vector<domain::Object*> made;
        InTransaction([&] {
            // The report is shared by the cases, so the aggregate of the previous one has to be
            // cleared first.
            for (const std::string& column : columns) {
                report.SetAggregate(column, Report::NONE);
            }
            report.SetAggregate(c.column, c.function);
            for (const int index : c.rows) {
                ReportRecord& record = MakeRecord(GetProject());
                record.group.Set("G");
                if (index >= 0) {
                    const Source& s = sources[index];
                    record.source.Set(&NewSource(s.value, s.label, s.when, date::Hours(s.hours)));
                    // Sources belong to the project like the records, so both are noted for the
                    // cleanup at the end of the case.
                    made.push_back(record.source());
                }
                made.push_back(&record);
            }
        });
        const auto root = report.MakeRows();
        // The aggregate is addressed by column name but the cells by position, and this finds the
        // one from the other.
        const auto position = static_cast<std::size_t>(
            std::find(columns.begin(), columns.end(), c.column) - columns.begin());
        ASSERT_EQ(root->children.size(), 1u);
        EXPECT_TRUE(Report::AreEqual(Cell(*root->children[0], position), c.expected));
        // The single group holds all the records, so folding at the root must give the same result
        // as folding the group.
        EXPECT_TRUE(Report::AreEqual(Cell(*root, position), c.expected));
        InTransaction([&] {
            for (domain::Object* object : made) {
                object->Destroy();
            }
        });
    }
}

/// A source without a date or duration leaves it invalid; averages pass over such cells as
/// over the empty cells of rows without a source.
TEST_F(ReportGroupingTest, AveragesSkipMissingDatesAndDurations)
{
    Report& report = NewReport({"group", "source.value", "source.when", "source.span"});
    InTransaction([&] { report.groupBy.Set({"group"}); });
    // Three ways of having no value: an empty cell for a row without source, and a date or a
    // duration that is present but invalid. The average has to skip them all alike.
    const Variant none;
    const Variant noDate = Date();
    const Variant noSpan = date::TimeDuration();
    struct Case {
        const char* column;
        std::vector<Variant> cells;  // empty: a row without source
        Variant expected;
    };
    // An invalid cell may come first, in the middle or next to an empty one. January 1 and 4 are
    // three days apart, so their average is January 2 at 12:00. If nothing valid remains, the
    // result is an empty cell and not an invalid date.
    const Case cases[] = {
        {"source.value", {none, none}, none},
        {"source.when", {Date(2024, 1, 1), Date(2024, 1, 3)}, Date(2024, 1, 2)},
        {"source.when", {Date(2024, 1, 1), noDate, Date(2024, 1, 3)}, Date(2024, 1, 2)},
        {"source.when", {noDate, Date(2024, 1, 1), Date(2024, 1, 3)}, Date(2024, 1, 2)},
        {"source.when", {Date(2024, 1, 1), none, noDate, Date(2024, 1, 4)}, Date(2024, 1, 2, 12)},
        {"source.when", {noDate, noDate}, none},
        {"source.when", {none, none}, none},
        {"source.span", {date::Hours(1.0), date::Hours(3.0)}, date::Hours(2.0)},
        {"source.span", {date::Hours(1.0), noSpan, date::Hours(3.0)}, date::Hours(2.0)},
        {"source.span", {noSpan, none, date::Hours(1.0), date::Hours(4.0)}, date::Hours(2.5)},
        {"source.span", {noSpan, noSpan}, none},
    };
    const std::vector<std::string> columns = report.columns();
    for (const Case& c : cases) {
        // Column names repeat in the table, so the case's index, taken from its address, tells the
        // traces apart.
        SCOPED_TRACE(std::string(c.column) + " case " + std::to_string(&c - cases));
        std::vector<domain::Object*> made;
        InTransaction([&] {
            for (const std::string& column : columns) {
                report.SetAggregate(column, Report::NONE);
            }
            report.SetAggregate(c.column, Report::AVERAGE);
            for (const Variant& cell : c.cells) {
                ReportRecord& record = MakeRecord(GetProject());
                record.group.Set("G");
                made.push_back(&record);
                // The record is already in `made`, so it is cleaned up even though it gets no
                // source.
                if (std::holds_alternative<std::monostate>(cell)) {
                    continue;
                }
                const auto* when = std::get_if<Date>(&cell);
                const auto* span = std::get_if<date::TimeDuration>(&cell);
                // At most one of the two pointers is set. The other property gets an ordinary
                // valid value, which has no effect because just the tested column is aggregated.
                ReportSource& source = NewSource(1.0, "p", when != nullptr ? *when : Date(2024, 1, 1),
                                                 span != nullptr ? *span : date::Hours(1.0));
                record.source.Set(&source);
                made.push_back(&source);
            }
        });
        const auto root = report.MakeRows();
        const auto position = static_cast<std::size_t>(
            std::find(columns.begin(), columns.end(), c.column) - columns.begin());
        ASSERT_EQ(root->children.size(), 1u);
        EXPECT_TRUE(Report::AreEqual(Cell(*root->children[0], position), c.expected));
        EXPECT_TRUE(Report::AreEqual(Cell(*root, position), c.expected));
        InTransaction([&] {
            for (domain::Object* object : made) {
                object->Destroy();
            }
        });
    }
}

// An average can take its weights from another column, which has to stand before it and hold
// numbers. The report lists the weight at index 1 and the amount at index 2 for that reason.
TEST_F(ReportGroupingTest, WeightedAverages)
{
    Report& report = NewReport({"group", "weight", "amount", "kind"});
    InTransaction([&] {
        report.groupBy.Set({"group"});
        report.SetAggregate("weight", Report::SUM);
        report.SetAggregate("amount", Report::AVERAGE);
        report.SetAggregateWeightColumn("amount", "weight");
    });
    struct Case {
        std::vector<std::pair<double, double>> rows;  // (amount, weight)
        double average;
        double weight;
    };
    // The first case is (10 * 1 + 20 * 3) / 4 = 17.5. Two rows whose weights add up to 0 give 0
    // and no division by zero, while a lone row keeps its own 12 even at weight 0.
    const Case cases[] = {
        {{{10, 1}, {20, 3}}, 17.5, 4},
        {{{10, 0}, {20, 0}}, 0, 0},
        {{{12, 5}}, 12, 5},
        {{{12, 0}}, 12, 0},
    };
    for (const Case& c : cases) {
        std::vector<ReportRecord*> made;
        InTransaction([&] {
            for (const auto& [amount, weight] : c.rows) {
                ReportRecord& record = MakeRecord(GetProject());
                record.group.Set("G");
                record.amount.Set(amount);
                record.weight.Set(weight);
                made.push_back(&record);
            }
        });
        const auto root = report.MakeRows();
        ASSERT_EQ(root->children.size(), 1u);
        EXPECT_DOUBLE_EQ(std::get<double>(root->children[0]->values[2]), c.average);
        EXPECT_DOUBLE_EQ(std::get<double>(root->children[0]->values[1]), c.weight);
        InTransaction([&] {
            for (ReportRecord* record : made) {
                record->Destroy();
            }
        });
    }

    // The records of the cases above are destroyed, so this one gives the failing reports
    // something to group.
    InTransaction([&] {
        ReportRecord& record = MakeRecord(GetProject());
        record.group.Set("G");
        record.kind.Set("heavy");
    });
    struct Failure {
        Report::ColumnList columns;
        std::string weightColumn;
    };
    // The weight column is refused if it follows the average, is the averaged column itself, isn't
    // in the report, or holds text.
    const Failure failures[] = {
        {{"group", "amount", "weight"}, "weight"},  // the weight comes after the average
        {{"group", "weight", "amount"}, "amount"},
        {{"group", "weight", "amount"}, "missing"},
        {{"group", "kind", "amount"}, "kind"},
    };
    for (const Failure& f : failures) {
        InTransaction([&] {
            report.columns.Set(f.columns);
            report.SetAggregate("weight", Report::SUM);
            report.SetAggregate("amount", Report::AVERAGE);
            report.SetAggregateWeightColumn("amount", f.weightColumn);
        });
        try {
            // The setters accept the bad column, and it is MakeRows that throws. The setters stand
            // outside the try block, so an exception from them would fail the test.
            report.MakeRows();
            ADD_FAILURE() << "no exception for " << f.weightColumn;
        } catch (const Exception& error) {
            EXPECT_EQ(error.GetCode(), ExceptionCode::INVALID_WEIGHT_COLUMN);
        }
    }
}

// Lays materials out as rows and months as columns. A record's amount is divided over the months
// in proportion to the time it spends in each.
TEST_F(ReportGroupingTest, CrosstabOfMaterialsByMonth)
{
    SetProjectSpan(Date(2024, 1, 1), Date(2024, 3, 15));
    Report& report = NewReport({"material", "startTime", "amount"});
    InTransaction([&] {
        auto* sand = new domain::Material(GetProject());
        sand->NotifyCreated();
        sand->name.Set("Sand");
        auto* clay = new domain::Material(GetProject());
        clay->NotifyCreated();
        clay->name.Set("Clay");
        struct Input {
            domain::Material* material;
            Date start;
            Date finish;
            double amount;
        };
        // The clay runs for 30 days at one unit a day, which makes 16 and 14. The second record
        // ends as March begins and gives March nothing. The third has no length to divide, so its
        // 2 go to January whole.
        const Input inputs[] = {
            {clay, Date(2024, 1, 16), Date(2024, 2, 15), 30},  // 16 days in January, 14 in February
            {sand, Date(2024, 2, 1), Date(2024, 3, 1), 5},
            {sand, Date(2024, 1, 10, 12), Date(2024, 1, 10, 12), 2},  // a milestone
        };
        for (const Input& input : inputs) {
            ReportRecord& record = MakeRecord(GetProject());
            record.material.Set(input.material);
            record.startTime.Set(input.start);
            record.finishTime.Set(input.finish);
            record.amount.Set(input.amount);
        }
        report.groupBy.Set({"material", "startTime"});
        report.SetGroupInterval("startTime", {std::string("MONTH")});
        report.SetAggregate("amount", Report::SUM);
        report.crosstab.Set(true);
        report.grandTotals.Set(true);
    });
    const auto root = report.MakeRows();
    // Months of the project span without data still give a column.
    ASSERT_EQ(root->values.size(), 5u);
    EXPECT_TRUE(Report::AreEqual(root->values[0], Variant()));
    EXPECT_EQ(std::get<Date>(root->values[1]), Date(2024, 1, 1));
    EXPECT_EQ(std::get<Date>(root->values[2]), Date(2024, 2, 1));
    EXPECT_EQ(std::get<Date>(root->values[3]), Date(2024, 3, 1));
    EXPECT_TRUE(Report::AreEqual(root->values[4], Variant()));
    ASSERT_EQ(root->children.size(), 3u);
    struct Line {
        std::string name;
        std::vector<Variant> cells;
    };
    // The row totals are 16 + 14 = 30 and 2 + 5 = 7, and the column totals 16 + 2 = 18 and 14 + 5
    // = 19. March stays empty rather than 0 because nothing was added there.
    const Line lines[] = {
        {"Clay", {16.0, 14.0, Variant(), 30.0}},
        {"Sand", {2.0, 5.0, Variant(), 7.0}},
        {"", {18.0, 19.0, Variant()}},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Report::Row& row = *root->children[i];
        // An empty name marks the totals row, whose first cell is empty. The other rows start with
        // the material object itself, so the name is read from that object.
        if (lines[i].name.empty()) {
            EXPECT_TRUE(Report::AreEqual(Cell(row, 0), Variant()));
        } else {
            ASSERT_TRUE(std::holds_alternative<domain::Object*>(Cell(row, 0)));
            EXPECT_EQ(std::get<domain::Object*>(row.values[0])->GetName(), lines[i].name);
        }
        for (std::size_t j = 0; j < lines[i].cells.size(); ++j) {
            const Variant cell = Cell(row, j + 1);
            if (std::holds_alternative<double>(lines[i].cells[j])) {
                ASSERT_TRUE(std::holds_alternative<double>(cell)) << j;
                EXPECT_NEAR(std::get<double>(cell), std::get<double>(lines[i].cells[j]), 1e-9) << j;
            } else {
                EXPECT_TRUE(Report::AreEqual(cell, Variant())) << j;
            }
        }
    }
    // The totals row has no overall total in its last column: it ends at March or sooner.
    EXPECT_LE(root->children[2]->values.size(), 4u);
}

TEST_F(ReportGroupingTest, CrosstabWithoutTotalsLeavesTrailingCellsOut)
{
    Report& report = NewReport({"group", "kind", "amount"});
    InTransaction([&] {
        const std::tuple<const char*, const char*, double> inputs[] = {{"A", "X", 1}, {"A", "Y", 2}, {"B", "X", 4}};
        for (const auto& [group, kind, amount] : inputs) {
            ReportRecord& record = MakeRecord(GetProject());
            record.group.Set(group);
            record.kind.Set(kind);
            record.amount.Set(amount);
        }
        report.groupBy.Set({"group", "kind"});
        report.SetAggregate("amount", Report::AVERAGE);
        report.crosstab.Set(true);
    });
    const auto root = report.MakeRows();
    // Without grand totals the header is the corner and the two kinds, with no heading for a
    // total.
    ASSERT_EQ(root->values.size(), 3u);
    EXPECT_EQ(Text(root->values[1]), "X");
    EXPECT_EQ(Text(root->values[2]), "Y");
    ASSERT_EQ(root->children.size(), 2u);
    ASSERT_EQ(root->children[0]->values.size(), 3u);
    EXPECT_EQ(Text(root->children[0]->values[0]), "A");
    EXPECT_DOUBLE_EQ(std::get<double>(root->children[0]->values[2]), 2);
    // B has no Y, so its row stops after X with two cells. Code that reads such rows has to look
    // at the size before it indexes a column.
    ASSERT_EQ(root->children[1]->values.size(), 2u);
    EXPECT_DOUBLE_EQ(std::get<double>(root->children[1]->values[1]), 4);
}

// The span touches January, February and March while both records lie in February, so two of the
// three months are groups without members.
TEST_F(ReportGroupingTest, EmptyTimeGroupsJoinTheIntervalLevel)
{
    SetProjectSpan(Date(2024, 1, 15), Date(2024, 3, 10));
    Report& report = NewReport({"group", "startTime", "amount"});
    InTransaction([&] {
        for (const char* group : {"A", "B"}) {
            ReportRecord& record = MakeRecord(GetProject());
            record.group.Set(group);
            record.startTime.Set(Date(2024, 2, 5));
            record.finishTime.Set(Date(2024, 2, 6));
            record.amount.Set(1);
        }
        report.SetGroupInterval("startTime", {std::string("MONTH")});
        report.SetAggregate("amount", Report::SUM);
        report.useHierarchy.Set(true);
    });
    struct Case {
        Report::ColumnList groupBy;
        std::vector<std::string> topLevel;  // first cells of the root's children
        std::size_t childrenOfFirst;
    };
    // Grouped by month alone, the first child is the empty January with no records. Grouped by
    // group and month, A has all three months below it. Grouped by group alone, A has just its one
    // record.
    const Case cases[] = {
        {{"startTime"}, {"2024-01", "2024-02", "2024-03"}, 0},
        {{"group", "startTime"}, {"A", "B"}, 3},
        // The interval column is not grouped: no date keys among the group texts.
        {{"group"}, {"A", "B"}, 1},
    };
    for (const Case& c : cases) {
        // Only the grouping changes from case to case; the month interval stays set, and must have
        // no effect when startTime isn't among the groups.
        InTransaction([&] { report.groupBy.Set(c.groupBy); });
        // A top-level row has its key in the column it is grouped by, which is 0 for "group" and 1
        // for "startTime".
        const std::size_t groupColumn = c.groupBy.front() == "group" ? 0 : 1;
        const auto root = report.MakeRows();
        ASSERT_EQ(root->children.size(), c.topLevel.size());
        for (std::size_t i = 0; i < c.topLevel.size(); ++i) {
            const Variant& cell = root->children[i]->values[groupColumn];
            if (const auto* date = std::get_if<Date>(&cell)) {
                // The fixed "-0" fits months of one digit, which is enough for January to March.
                const std::string month = std::to_string(date->GetYear()) + "-0" + std::to_string(date->GetMonth());
                EXPECT_EQ(month, c.topLevel[i]);
            } else {
                EXPECT_EQ(Text(cell), c.topLevel[i]);
            }
        }
        // Group by month: January and March have no members; February has both records.
        EXPECT_EQ(root->children[0]->children.size(), c.childrenOfFirst);
    }
}

}  // namespace
}  // namespace mw::presentation::test
