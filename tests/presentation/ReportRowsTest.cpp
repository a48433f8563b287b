/*
 * Checks how a report turns records into rows: splitting over time, choosing buckets, ordering
 * values, nesting, sorting and the conditions for a crosstab. Tests that need a report get it from
 * NewReport(), change it and its records in transactions and, where rows matter, read the tree
 * from MakeRows(). Bucket search, comparison, row tree operations and time edges are also called
 * directly, so their edge cases need no records. Cells are read by index, in the order of the
 * columns given to NewReport().
 */
#include <limits>
#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "PresentationTestUtils.h"
#include "ReportTestUtils.h"
#include "presentation/Exception.h"
#include "presentation/views/Settings.h"

namespace mw::presentation::test {
namespace {

using date::Date;
using domain::Variant;

class ReportRowsTest : public PresentationTest {
protected:
    Report& NewReport(const Report::ColumnList& columns)
    {
        // The explicit return type keeps the reference; a plain lambda would return the report by
        // value.
        return InTransaction([&]() -> Report& { return MakeRecordReport(GetSettings(), columns); });
    }
};

// A record becomes one row per time bucket it touches. Amount and volume are divided by the share
// of time in each bucket, while duration and finish time are repeated unchanged.
TEST_F(ReportRowsTest, TimeSplitFollowsWorkTimeShares)
{
    domain::Calendar* office = InTransaction([this] {
        // The weekly case relies on this: its buckets start on 22 and 29 January 2024, both
        // Mondays.
        GetProject().firstDayOfWeek.Set(date::MON);
        return MakeOfficeCalendar(GetProject());
    });
    Report& report = NewReport({"startTime", "amount", "volume", "duration", "finishTime"});

    struct Bucket {
        Date start;
        double amount;
    };
    struct Case {
        const char* what;
        const char* interval;
        // Without a calendar the shares follow elapsed time, nights and weekends included.
        bool withCalendar;
        Date start;
        Date finish;
        double amount;
        // One entry per expected row, in order; an empty list means that the record yields no row.
        std::vector<Bucket> expected;
    };
    // Two of four working days fall in each month around the holiday, so 40 splits into 20 and 20.
    // From noon to noon two days later, 48 splits into 12, 24 and 12. A span that ends exactly on
    // 1 May opens no bucket for May: 61 splits into 31 for March and 30 for April. A milestone has
    // no length to divide, so its bucket takes the whole 7, but exactly on a boundary it gives no
    // row.
    const Case cases[] = {
        // 29 and 30 January work, 31 January is a holiday, 1 and 2 February work.
        {"months around a holiday", "MONTH", true, Date(2024, 1, 29, 8), Date(2024, 2, 2, 16), 40,
         {{Date(2024, 1, 1), 20}, {Date(2024, 2, 1), 20}}},
        // Wednesday to Friday in the first week (24 h), Monday and Tuesday in the next (16 h).
        {"weeks from Monday", "WEEK", true, Date(2024, 1, 24, 8), Date(2024, 1, 31, 16), 40,
         {{Date(2024, 1, 22), 24}, {Date(2024, 1, 29), 16}}},
        {"days in elapsed time", "DAY", false, Date(2024, 1, 15, 12), Date(2024, 1, 17, 12), 48,
         {{Date(2024, 1, 15), 12}, {Date(2024, 1, 16), 24}, {Date(2024, 1, 17), 12}}},
        {"span on boundaries", "MONTH", false, Date(2024, 3, 1), Date(2024, 5, 1), 61,
         {{Date(2024, 3, 1), 31}, {Date(2024, 4, 1), 30}}},
        {"milestone off a boundary", "MONTH", false, Date(2024, 1, 15, 12), Date(2024, 1, 15, 12), 7,
         {{Date(2024, 1, 1), 7}}},
        // Saturday to Sunday: no work time at all; the bucket of the start takes the whole.
        {"weekend across months", "MONTH", true, Date(2024, 8, 31, 10), Date(2024, 9, 1, 10), 10,
         {{Date(2024, 8, 1), 10}, {Date(2024, 9, 1), 0}}},
        {"milestone on a boundary", "MONTH", false, Date(2024, 2, 1), Date(2024, 2, 1), 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReportRecord& record = InTransaction([&]() -> ReportRecord& {
            // The text is wrapped in std::string so that the variant holds a string and not some
            // conversion of the pointer.
            report.SetGroupInterval("startTime", {Variant(std::string(c.interval))});
            ReportRecord& made = MakeRecord(GetProject());
            made.startTime.Set(c.start);
            made.finishTime.Set(c.finish);
            made.amount.Set(c.amount);
            // Deliberately unrelated to the span of the record, so a duration recomputed or
            // divided per bucket would not equal 3 h.
            made.duration.Set(date::Hours(3.0));
            made.calendar.Set(c.withCalendar ? office : nullptr);
            return made;
        });
        const auto root = report.MakeRows();
        // Fatal on failure, as the loop indexes the children by the expected count.
        ASSERT_EQ(root->children.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            const Report::Row& row = *root->children[i];
            ASSERT_EQ(row.values.size(), 5u);
            // The start column shows the start of the bucket, not of the record: 1 January for a
            // record that begins on 29 January.
            EXPECT_EQ(std::get<Date>(row.values[0]), c.expected[i].start);
            EXPECT_NEAR(std::get<double>(row.values[1]), c.expected[i].amount, 1e-9);
            const auto& volume = std::get<domain::Quantity>(row.values[2]);
            // The volume is twice the amount, so it must be divided alike: a share of 20 goes with
            // 40 m3.
            EXPECT_NEAR(volume.GetValue(), 2 * c.expected[i].amount, 1e-9);
            EXPECT_EQ(volume.GetUnit(), "m3");
            EXPECT_TRUE(volume.IsValid());
            EXPECT_EQ(std::get<date::TimeDuration>(row.values[3]), date::Hours(3.0));
            EXPECT_EQ(std::get<Date>(row.values[4]), c.finish);
        }
        // The report reads all records of the project, so this one has to go before the next case
        // counts rows.
        InTransaction([&] { record.Destroy(); });
    }
}

// The form of the interval list decides the bucket: one number or duration is a step, several
// values are edges, a period name means calendar periods, and an empty list makes the value its
// own bucket.
TEST_F(ReportRowsTest, FindBucketPlacesValues)
{
    InTransaction([this] { GetProject().firstDayOfWeek.Set(date::MON); });
    Report& report = NewReport({"x"});
    using List = Report::IntervalList;
    // Placed after edges, this text continues them with the last step instead of leaving the final
    // bucket open.
    const Variant more(std::string("..."));
    // Upper end of the open bucket after the last edge.
    const double top = std::numeric_limits<double>::max();
    struct Case {
        List intervals;
        Variant value;
        // No value means that the input belongs to no bucket.
        std::optional<std::pair<Variant, Variant>> expected;
    };
    // A lower edge belongs to its bucket, so 10 falls in 10 to 20. After the edges 0, 10, 20 and
    // the marker the step is 10, which puts 47 in 40 to 50. A step of 0 and repeated edges give no
    // bucket, nor does an invalid date or a value below the first edge. Negative input differs by
    // type: -5 with step 10 lands in -10 to 0, but -30 minutes with step 1 h in 0 to 1 h.
    const Case cases[] = {
        {{0.0, 10.0, 20.0}, 5.0, {{0.0, 10.0}}},
        {{0.0, 10.0, 20.0}, 10.0, {{10.0, 20.0}}},
        {{0.0, 10.0, 20.0}, -1.0, std::nullopt},
        {{0.0, 10.0, 20.0}, 25.0, {{20.0, top}}},
        {{0.0, 10.0, 20.0, more}, 25.0, {{20.0, 30.0}}},
        {{0.0, 10.0, 20.0, more}, 47.0, {{40.0, 50.0}}},
        {{10.0}, 25.0, {{20.0, 30.0}}},
        {{10.0}, -5.0, {{-10.0, 0.0}}},
        {{10.0}, domain::Quantity(25.0, "m3"), {{20.0, 30.0}}},
        {{0.0}, 5.0, std::nullopt},
        {{10.0, more, 20.0}, 25.0, {{20.0, 30.0}}},
        {{0.0, 10.0, 10.0}, 5.0, std::nullopt},
        {{std::string("MONTH")}, Date(2024, 3, 15, 10), {{Date(2024, 3, 1), Date(2024, 4, 1)}}},
        {{std::string("MONTH")}, Date(2024, 3, 1), {{Date(2024, 3, 1), Date(2024, 4, 1)}}},
        {{std::string("WEEK")}, Date(2024, 1, 17, 9), {{Date(2024, 1, 15), Date(2024, 1, 22)}}},
        {{std::string("MONTH")}, Date(), std::nullopt},
        {{date::Hours(1.0)}, date::Minutes(90.0), {{date::Hours(1.0), date::Hours(2.0)}}},
        {{date::Hours(1.0)}, date::Minutes(-30.0), {{date::Hours(0.0), date::Hours(1.0)}}},
        {{date::Hours(1.0)}, Date(2024, 1, 1, 5, 30), {{Date(2024, 1, 1, 5), Date(2024, 1, 1, 6)}}},
        {{std::string("A"), std::string("M")}, std::string("B"), {{std::string("A"), std::string("M")}}},
        {{std::string("A"), std::string("M")}, std::string("0"), std::nullopt},
        {{}, std::string("B"), {{std::string("B"), std::string("B")}}},
    };
    for (const Case& c : cases) {
        // Replaces the list of the previous case, as all of them share the column "x".
        InTransaction([&] { report.SetGroupInterval("x", c.intervals); });
        const Report::OptionalVariantPair bucket = report.FindBucket("x", c.value);
        ASSERT_EQ(bucket.has_value(), c.expected.has_value());
        if (bucket) {
            // AreEqual() also compares the kind of value, so the bucket of 25 m3 must have plain
            // numbers as bounds, not quantities.
            EXPECT_TRUE(Report::AreEqual(bucket->first, c.expected->first));
            EXPECT_TRUE(Report::AreEqual(bucket->second, c.expected->second));
        }
    }
    // A column without an entry is its own bucket.
    const auto plain = report.FindBucket("y", std::string("z"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(std::get<std::string>(plain->first), "z");
    EXPECT_EQ(std::get<std::string>(plain->second), "z");

    // Period names are case-sensitive. Setting an unknown one succeeds; the error appears only
    // when a bucket is looked up.
    InTransaction([&] { report.SetGroupInterval("x", {std::string("Month")}); });
    EXPECT_THROW(report.FindBucket("x", Date(2024, 3, 1)), std::runtime_error);
    // After a number, a text other than the marker is read as a number and fails.
    InTransaction([&] { report.SetGroupInterval("x", {10.0, std::string("x")}); });
    EXPECT_THROW(report.FindBucket("x", 5.0), std::bad_variant_access);
    // A month can be found for a date, but not for a bool.
    InTransaction([&] { report.SetGroupInterval("x", {std::string("MONTH")}); });
    EXPECT_THROW(report.FindBucket("x", true), std::runtime_error);
}

// Values of different kinds have a fixed order among themselves, and each kind has its own order
// within.
TEST_F(ReportRowsTest, ValueOrder)
{
    auto [first, second, third] = InTransaction([this] {
        auto* a = new ReportSource(GetProject());
        a->NotifyCreated();
        a->name.Set("Alpha");
        auto* b = new ReportSource(GetProject());
        b->NotifyCreated();
        b->name.Set("Beta");
        // Shares its name with the second object, to show what decides when names are equal.
        auto* twin = new ReportSource(GetProject());
        twin->NotifyCreated();
        twin->name.Set("Beta");
        return std::make_tuple(a, b, twin);
    });
    // Kind comes before content: a date in 2099 precedes a duration of 0 seconds. Text goes by
    // character code, so "B" is before "a". A null object precedes the named ones, which go by
    // name, and an invalid quantity precedes even -5 m3.
    const std::vector<Variant> ascending = {
        Variant(),
        false,
        true,
        -1.0,
        2.0,
        std::string("B"),
        std::string("a"),
        std::string("ab"),
        Date(2099, 1, 1),
        date::Seconds(0),
        static_cast<domain::Object*>(nullptr),
        static_cast<domain::Object*>(first),
        static_cast<domain::Object*>(second),
        serialization::Color(0x01u),
        serialization::Color(0xff000000u),
        domain::Quantity(),
        domain::Quantity(-5.0, "m3"),
    };
    // Neighbours are compared in both directions, so that two values which wrongly count as equal
    // fail as well.
    const Report::Less less;
    for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(less(ascending[i], ascending[i + 1]));
        EXPECT_FALSE(less(ascending[i + 1], ascending[i]));
    }
    // Same names: still two distinct values, ordered one way.
    const Variant b(static_cast<domain::Object*>(second));
    const Variant twin(static_cast<domain::Object*>(third));
    // Exactly one direction must hold; which one is left open, because the names do not decide it.
    EXPECT_NE(less(b, twin), less(twin, b));
    EXPECT_FALSE(Report::AreEqual(b, twin));
    // Sorting and ordered containers need an order in which no value is less than itself.
    EXPECT_FALSE(less(Variant(), Variant()));
    // Equality by alternative: the number 1 and the text 1 differ, NaN equals nothing.
    EXPECT_FALSE(Report::AreEqual(1.0, std::string("1")));
    EXPECT_FALSE(Report::AreEqual(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()));
    EXPECT_TRUE(Report::AreEqual(0.0, -0.0));
}

TEST_F(ReportRowsTest, RowTreeOperations)
{
    Report::Row root;
    // Rows and cells up to the given position are created on the way: rows 0 and 1 stay without
    // cells, and row 2 gets four cells, the first three empty.
    root.SetCell(2, 3, std::string("v"));
    ASSERT_EQ(root.children.size(), 3u);
    EXPECT_TRUE(root.children[0]->values.empty());
    ASSERT_EQ(root.children[2]->values.size(), 4u);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(root.children[2]->values[2]));
    EXPECT_EQ(std::get<std::string>(root.children[2]->values[3]), "v");

    // A row whose only child repeats its cells takes over the grandchildren.
    auto* row = new Report::Row(&root);
    // The constructor has already attached the row to its parent, after the three rows made by
    // SetCell().
    row->values = {std::string("x")};
    auto* child = new Report::Row(row);
    child->values = {std::string("x")};
    auto* d = new Report::Row(child);
    auto* e = new Report::Row(child);
    // Started at the root, the merge reaches the rows below. The variable child is not used after
    // this call, since its row has been taken out of the tree.
    root.MergeEqualChild();
    ASSERT_EQ(row->children.size(), 2u);
    // The grandchildren keep their order, and their parent pointers are moved to the row that took
    // them over.
    EXPECT_EQ(row->children[0], d);
    EXPECT_EQ(row->children[1], e);
    EXPECT_EQ(d->parent, row);
    EXPECT_EQ(e->parent, row);

    // A root is never merged.
    Report::Row single;
    auto* only = new Report::Row(&single);
    // Both rows above it have no cells and so are equal; only the exemption of the root prevents
    // the merge.
    new Report::Row(only);
    single.MergeEqualChild();
    EXPECT_EQ(single.children.front(), only);

    // Moves the row rather than copying it: it leaves the children of its old parent and joins
    // those of the new one.
    d->SetParent(e);
    EXPECT_EQ(row->children.size(), 1u);
    ASSERT_EQ(e->children.size(), 1u);
    EXPECT_EQ(e->children.front(), d);
}

TEST_F(ReportRowsTest, RowsFollowTheObjectTree)
{
    Report& report = NewReport({"group", "kind", "amount"});
    InTransaction([this] {
        ReportRecord& a = MakeRecord(GetProject());
        a.kind.Set("a");
        // The record passed in becomes the parent, so "b" and "c" lie below "a".
        MakeRecord(a).kind.Set("b");
        MakeRecord(a).kind.Set("c");
        // Another class gives no row, but its descendants do, under the nearest row above.
        auto* other = new ReportSource(GetProject());
        other->NotifyCreated();
        MakeRecord(*other).kind.Set("d");
    });
    InTransaction([&] { report.useHierarchy.Set(true); });
    auto root = report.MakeRows();
    // "a" and "d" are at the top: the object above "d" gives no row, and there is no other row
    // above it.
    ASSERT_EQ(root->children.size(), 2u);
    EXPECT_EQ(std::get<std::string>(root->children[0]->values[1]), "a");
    EXPECT_EQ(std::get<std::string>(root->children[1]->values[1]), "d");
    ASSERT_EQ(root->children[0]->children.size(), 2u);
    EXPECT_EQ(std::get<std::string>(root->children[0]->children[1]->values[1]), "c");
    EXPECT_EQ(root->children[0]->children[1]->parent, root->children[0]);

    InTransaction([&] { report.useHierarchy.Set(false); });
    root = report.MakeRows();
    // With the hierarchy off, all four records become direct children of the root, whatever their
    // depth.
    EXPECT_EQ(root->children.size(), 4u);

    // No row class, no rows.
    InTransaction([&] { report.classId.Set(serialization::ClassIdType{}); });
    EXPECT_TRUE(report.MakeRows()->children.empty());
}

TEST_F(ReportRowsTest, SortsByKeysMostSignificantFirst)
{
    Report& report = NewReport({"group", "amount", "kind"});
    struct Input {
        const char* group;
        double amount;
        const char* kind;
    };
    // The kinds are unique digits, so the sorted rows can be read as one string.
    const Input inputs[] = {{"b", 1, "1"}, {"a", 1, "2"}, {"b", 3, "3"}, {"a", 2, "4"}, {"b", 3, "5"}};
    InTransaction([&] {
        for (const Input& input : inputs) {
            ReportRecord& record = MakeRecord(GetProject());
            record.group.Set(input.group);
            record.amount.Set(input.amount);
            record.kind.Set(input.kind);
        }
        // A sort key that names no column is ignored rather than rejected.
        report.sortBy.Set({"group", "amount", "missing"});
        report.SetSortOrder("amount", Report::DESCENDING);
    });
    const auto root = report.MakeRows();
    std::string order;
    for (const Report::Row* row : root->children) {
        order += std::get<std::string>(row->values[2]);
    }
    // a before b; within a group larger amounts first; full ties keep the build order.
    EXPECT_EQ(order, "42351");
    EXPECT_EQ(report.GetSortOrder("group"), Report::ASCENDING);
}

// A crosstab needs exactly three columns, two of them grouped and the third aggregated.
TEST_F(ReportRowsTest, CrosstabPreconditions)
{
    Report& report = NewReport({"a", "b"});
    struct Case {
        Report::ColumnList columns;
        Report::ColumnList groupBy;
        bool aggregateThird;
        bool valid;
    };
    // The first four cases fail in turn for having two columns, no aggregate, one group and four
    // columns.
    const Case cases[] = {
        {{"a", "b"}, {"a", "b"}, false, false},
        {{"a", "b", "c"}, {"a", "b"}, false, false},
        {{"a", "b", "c"}, {"a"}, true, false},
        {{"a", "b", "c", "d"}, {"a", "b"}, true, false},
        {{"a", "b", "c"}, {"a", "b"}, true, true},
    };
    for (const Case& c : cases) {
        InTransaction([&] {
            report.ClearColumns();
            report.columns.Set(c.columns);
            report.groupBy.Set(c.groupBy);
            report.crosstab.Set(true);
            if (c.aggregateThird) {
                // Only cases with a third column set the flag, so the index is in range.
                report.SetAggregate(c.columns[2], Report::COUNT);
            }
        });
        if (c.valid) {
            EXPECT_NO_THROW(report.CheckCrosstab());
        } else {
            // Caught by hand instead of with EXPECT_THROW, because the code and the text of the
            // exception are checked too.
            try {
                report.CheckCrosstab();
                ADD_FAILURE() << "no exception";
            } catch (const Exception& error) {
                EXPECT_EQ(error.GetCode(), ExceptionCode::INVALID_CROSSTAB);
                EXPECT_STREQ(error.what(), "INVALID_CROSSTAB");
            }
        }
    }
    InTransaction([&] { report.crosstab.Set(false); });
    // Columns, groups and aggregate are still those of the valid case, so the switched-off
    // crosstab alone causes this exception.
    EXPECT_THROW(report.CheckCrosstab(), std::runtime_error);
}

TEST_F(ReportRowsTest, TimeBucketsRunFromBoundaryToBoundary)
{
    // The edges reach outwards to whole months: 15 January goes back to 1 January, and 10 March on
    // to 1 April. Four edges bound three buckets.
    const auto edges = Report::MakeTimeBuckets(date::SUN, Date(2024, 1, 15, 12), Date(2024, 3, 10), date::Interval::Month);
    const std::vector<Date> expected = {Date(2024, 1, 1), Date(2024, 2, 1), Date(2024, 3, 1), Date(2024, 4, 1)};
    EXPECT_EQ(edges, expected);
    // Start and finish on the same boundary give a single edge, which bounds no bucket; this
    // agrees with the milestone on a boundary that yields no row.
    EXPECT_EQ(Report::MakeTimeBuckets(date::SUN, Date(2024, 2, 1), Date(2024, 2, 1), date::Interval::Month).size(), 1u);
}

}  // namespace
}  // namespace mw::presentation::test
