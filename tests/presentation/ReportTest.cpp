/*
 * Exercises live reports: their defaults, the link between column lists and per-column settings,
 * change signals, the hold on their view settings, cloning, time intervals and the exception type.
 * Changes go through InTransaction and are checked after it returns; a change that must be refused
 * throws out of it. Sort orders, aggregates, group intervals and weight columns are maps keyed by
 * column name, and much of what is tested is which change to a list removes an entry from which
 * map.
 */
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/exception/all.hpp>
#include <gtest/gtest.h>

#include "PresentationTestUtils.h"
#include "ReportTestUtils.h"
#include "domain/core/Exception.h"
#include "domain/tasks/Task.h"
#include "presentation/Exception.h"
#include "presentation/reports/PrintSettings.h"
#include "presentation/views/Settings.h"
#include "presentation/views/ViewSettings.h"
#include "serialization/Exception.h"
#include "serialization/ObjectFactory.h"
#include "signals/Signal.h"

namespace mw::presentation::test {
namespace {

using domain::Variant;

class ReportTest : public PresentationTest {
protected:
    // Each call makes and announces a separate report in a transaction of its own, so a test that
    // needs a second, untouched one just calls it again.
    Report& NewReport()
    {
        return InTransaction([this]() -> Report& {
            auto* report = new Report(GetSettings());
            report->NotifyCreated();
            return *report;
        });
    }
};

TEST_F(ReportTest, ConstructorsSetTheirDefaults)
{
    // The factory's prototype is bare: nil row class, both flags off and no view settings. Code
    // that may meet a prototype can't rely on viewSettings() being set, whereas a report made with
    // settings has it from the start.
    const auto* prototype =
        dynamic_cast<const Report*>(serialization::ObjectFactory::Instance().GetPrototype(Report::GetStaticClassId()));
    ASSERT_NE(prototype, nullptr);
    EXPECT_TRUE(prototype->classId().is_nil());
    EXPECT_FALSE(prototype->useHierarchy());
    EXPECT_FALSE(prototype->onlySummaries());
    EXPECT_EQ(prototype->viewSettings(), nullptr);

    const Report& report = NewReport();
    EXPECT_EQ(report.classId(), domain::Task::GetStaticClassId());
    EXPECT_TRUE(report.useHierarchy());
    EXPECT_TRUE(report.onlySummaries());
    EXPECT_FALSE(report.crosstab());
    EXPECT_FALSE(report.grandTotals());
    ASSERT_EQ(report.children().size(), 1u);
    ViewSettings* settings = report.viewSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(report.children().front(), settings);
    EXPECT_EQ(settings->GetClassId(), ViewSettings::GetStaticClassId());
    EXPECT_EQ(settings->parent(), &report);
    // The filter is referred to and not owned: it is the default filter of the settings, and the
    // view settings remain the report's single child.
    EXPECT_EQ(report.filter(), GetSettings().defaultFilter());
    EXPECT_NO_THROW(report.CheckObject());

    EXPECT_TRUE(report.IsKindOf(Report::GetStaticClassId()));
    EXPECT_TRUE(report.IsKindOf(domain::Object::GetStaticClassId()));
    EXPECT_FALSE(report.IsKindOf(ViewSettings::GetStaticClassId()));
}

// Taking "B" out of the columns must clear it wherever it is named. In the weight columns that
// means on either side: A to B goes because of its value, B to C because of its key, and C to A
// stays.
TEST_F(ReportTest, RemovingColumnsClearsTheirSettings)
{
    Report& report = NewReport();
    InTransaction([&] {
        report.columns.Set({"A", "B", "C"});
        report.sortBy.Set({"B", "C"});
        report.groupBy.Set({"B", "A"});
        for (const char* column : {"A", "B", "C"}) {
            report.SetSortOrder(column, Report::DESCENDING);
            report.SetGroupInterval(column, {10.0});
            report.SetAggregate(column, Report::SUM);
        }
        // Replaces the SUM set in the loop, so the later checks for AVERAGE tell this entry from
        // the others.
        report.SetAggregate("A", Report::AVERAGE);
        report.SetAggregateWeightColumn("A", "B");
        report.SetAggregateWeightColumn("B", "C");
        report.SetAggregateWeightColumn("C", "A");
    });
    InTransaction([&] { report.columns.Set({"A", "C"}); });
    // The sort and group lists were not touched by the second transaction; they shrink because a
    // column left the report.
    EXPECT_EQ(report.sortBy(), (Report::ColumnList{"C"}));
    EXPECT_EQ(report.groupBy(), (Report::ColumnList{"A"}));
    EXPECT_EQ(report.sortOrders().count("B"), 0u);
    EXPECT_EQ(report.aggregates().count("B"), 0u);
    EXPECT_TRUE(report.GetGroupInterval("B").empty());
    EXPECT_EQ(report.GetAggregateWeightColumn("A"), "");
    EXPECT_EQ(report.GetAggregateWeightColumn("B"), "");
    EXPECT_EQ(report.GetAggregateWeightColumn("C"), "A");
    EXPECT_EQ(report.GetAggregate("A"), Report::AVERAGE);
    EXPECT_EQ(report.GetSortOrder("C"), Report::DESCENDING);
    EXPECT_EQ(report.GetGroupInterval("A").size(), 1u);

    // Reordering drops nothing; the sort and group lists drop only their own entries.
    InTransaction([&] {
        report.columns.Set({"C", "A"});
        // "A" enters the sort list and then leaves it, and leaving takes its sort order away. The
        // group list holds just "A" at this point, so emptying it clears that interval, while "C",
        // which was never in the list, keeps its own.
        report.sortBy.Set({"A", "C"});
        report.sortBy.Set({"C"});
        report.groupBy.Set({});
    });
    // The aggregate depends on the columns alone, so it outlives the changes to the sort and group
    // lists.
    EXPECT_EQ(report.GetAggregate("A"), Report::AVERAGE);
    EXPECT_EQ(report.sortOrders().count("A"), 0u);
    EXPECT_EQ(report.sortOrders().count("C"), 1u);
    EXPECT_TRUE(report.GetGroupInterval("A").empty());
    EXPECT_EQ(report.GetGroupInterval("C").size(), 1u);

    // Clearing the columns must also remove what is left for names in neither list, such as the
    // interval of "C".
    InTransaction([&] { report.ClearColumns(); });
    EXPECT_TRUE(report.aggregates().empty());
    EXPECT_TRUE(report.sortOrders().empty());
    EXPECT_TRUE(report.groupIntervals().empty());
    EXPECT_TRUE(report.aggregateWeightColumns().empty());
}

TEST_F(ReportTest, EntrySettersSignalOnlyChanges)
{
    Report& report = NewReport();
    signals::Observer observer;
    // One counter serves all four properties, so a setter that wrongly signals a neighbouring map
    // is counted too.
    int signalled = 0;
    // The element type is spelled out because the four properties are handled through pointers to
    // their common base.
    for (const serialization::Property* property :
         std::initializer_list<const serialization::Property*>{&report.aggregates, &report.sortOrders,
                                                               &report.groupIntervals,
                                                               &report.aggregateWeightColumns}) {
        property->GetChangedSignal().Connect(observer, [&signalled] { ++signalled; });
    }
    struct Step {
        std::function<void()> action;
        int signals;
    };
    // The steps build on each other, so their order matters: a repeated call expects 0 only
    // because the step before it stored the same value. Changing 2.0 to the text "2" counts as a
    // change, as the type differs. An empty weight column signals nothing while there is no entry,
    // and once when it takes one away.
    const Step steps[] = {
        {[&] { report.SetAggregate("a", Report::NONE); }, 0},
        {[&] { report.SetAggregate("a", Report::SUM); }, 1},
        {[&] { report.SetAggregate("a", Report::SUM); }, 0},
        {[&] { report.SetSortOrder("a", Report::ASCENDING); }, 1},  // an entry of its own
        {[&] { report.SetSortOrder("a", Report::ASCENDING); }, 0},
        {[&] { report.SetGroupInterval("a", {2.0, std::string("...")}); }, 1},
        {[&] { report.SetGroupInterval("a", {2.0, std::string("...")}); }, 0},
        {[&] { report.SetGroupInterval("a", {std::string("2"), std::string("...")}); }, 1},
        {[&] { report.SetAggregateWeightColumn("a", ""); }, 0},
        {[&] { report.SetAggregateWeightColumn("a", "b"); }, 1},
        {[&] { report.SetAggregateWeightColumn("a", ""); }, 1},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        // Reset before the transaction and compare after it, so each step is judged by its own
        // signals.
        signalled = 0;
        InTransaction(steps[i].action);
        EXPECT_EQ(signalled, steps[i].signals) << "step " << i;
    }
    EXPECT_EQ(report.sortOrders().count("a"), 1u);
    EXPECT_TRUE(std::holds_alternative<std::string>(report.GetGroupInterval("a").front()));
    // Even a request that changes nothing needs a transaction.
    EXPECT_THROW(report.SetAggregate("b", Report::NONE), std::exception);
}

// A report always needs view settings that belong to it. Three ways to break this are tried first,
// and each must fail with its own code and leave the report unchanged; then comes the permitted
// way, replacing them with a new object.
TEST_F(ReportTest, ViewSettingsStayWithTheReport)
{
    Report& report = NewReport();
    Report& other = NewReport();
    ViewSettings* own = report.viewSettings();

    try {
        InTransaction([&] { report.viewSettings.Set(nullptr); });
        ADD_FAILURE() << "null accepted";
    } catch (const domain::Exception& error) {
        EXPECT_EQ(error.GetCode(), domain::ExceptionCode::IS_NULL);
    }
    try {
        // The object already belongs to `other`, and such a parent can't be changed by assigning
        // it elsewhere.
        InTransaction([&] { report.viewSettings.Set(other.viewSettings()); });
        ADD_FAILURE() << "another report's view settings moved";
    } catch (const domain::Exception& error) {
        EXPECT_EQ(error.GetCode(), domain::ExceptionCode::FIXED_PARENT);
    }
    try {
        // While the report refers to these view settings they can't be destroyed on their own,
        // which CanRemoveChild reports below without throwing.
        InTransaction([&] { own->Destroy(); });
        ADD_FAILURE() << "view settings destroyed alone";
    } catch (const serialization::Exception& error) {
        EXPECT_EQ(error.GetCode(), serialization::ExceptionCode::Indestructible);
    }
    EXPECT_EQ(report.viewSettings(), own);
    EXPECT_FALSE(report.CanRemoveChild(own->GetIterator()));

    ViewSettings* fresh = InTransaction([&] {
        // Unlike the view settings of another report, a newly made object may be assigned, and the
        // assignment makes the report its parent.
        auto* made = new ViewSettings(GetSettings());
        made->NotifyCreated();
        report.viewSettings.Set(made);
        return made;
    });
    EXPECT_EQ(fresh->parent(), &report);
    // Replacing does not destroy the former object. It stays a child, but as the report no longer
    // refers to it, it can now be removed.
    EXPECT_EQ(own->parent(), &report);
    EXPECT_TRUE(report.CanRemoveChild(own->GetIterator()));
    EXPECT_NO_THROW(InTransaction([&] { own->Destroy(); }));
    EXPECT_NO_THROW(report.CheckObject());
    // Destroying the whole report has to work even though its current view settings could not be
    // destroyed alone.
    EXPECT_NO_THROW(InTransaction([&] { report.Destroy(); }));
}

TEST_F(ReportTest, CloneCopiesTheDefinition)
{
    Report& report = NewReport();
    // The row class and the four flags are set to the opposite of, or something other than, a new
    // report's defaults. A clone that forgot to copy one of them would show the default and fail.
    auto* filter = InTransaction([&] {
        report.classId.Set(test::ReportRecord::GetStaticClassId());
        report.columns.Set({"a", "b", "c"});
        report.useHierarchy.Set(false);
        report.onlySummaries.Set(false);
        report.sortBy.Set({"b"});
        report.groupBy.Set({"a", "b"});
        report.crosstab.Set(true);
        report.grandTotals.Set(true);
        report.SetAggregate("c", Report::COUNT);
        report.SetSortOrder("b", Report::DESCENDING);
        report.SetGroupInterval("a", {1.0, 2.0});
        report.SetAggregateWeightColumn("c", "a");
        auto* made = new Filter(GetSettings());
        made->NotifyCreated();
        report.filter.Set(made);
        return made;
    });
    Report* copy = InTransaction([&] { return report.Clone(); });
    EXPECT_EQ(copy->parent(), &GetSettings());
    EXPECT_EQ(copy->classId(), report.classId());
    EXPECT_EQ(copy->columns(), report.columns());
    EXPECT_EQ(copy->sortBy(), report.sortBy());
    EXPECT_EQ(copy->groupBy(), report.groupBy());
    EXPECT_FALSE(copy->useHierarchy());
    EXPECT_FALSE(copy->onlySummaries());
    EXPECT_TRUE(copy->crosstab());
    EXPECT_TRUE(copy->grandTotals());
    EXPECT_EQ(copy->aggregates(), report.aggregates());
    EXPECT_EQ(copy->sortOrders(), report.sortOrders());
    EXPECT_EQ(copy->aggregateWeightColumns(), report.aggregateWeightColumns());
    EXPECT_EQ(copy->GetGroupInterval("a").size(), 2u);
    ASSERT_NE(copy->viewSettings(), nullptr);
    // The clone gets view settings of its own, with itself as parent, because two reports can't
    // share them. The filter, by contrast, is shared: both reports point to the same object and it
    // adds no child.
    EXPECT_NE(copy->viewSettings(), report.viewSettings());
    EXPECT_EQ(copy->viewSettings()->parent(), copy);
    EXPECT_EQ(copy->filter(), filter);
    EXPECT_EQ(copy->children().size(), 1u);
}

// Names must match exactly, including case: "MONTH" is known, "Month" is not. Unknown and empty
// names give Invalid and do not throw.
TEST_F(ReportTest, IntervalNames)
{
    const std::pair<const char*, date::Interval> cases[] = {
        {"HOUR", date::Interval::Hour},       {"DAY", date::Interval::Day},        {"WEEK", date::Interval::Week},
        {"MONTH", date::Interval::Month},     {"QUARTER", date::Interval::Quarter}, {"HALFYEAR", date::Interval::HalfYear},
        {"YEAR", date::Interval::Year},       {"DECADE", date::Interval::Decade},  {"Month", date::Interval::Invalid},
        {"", date::Interval::Invalid},        {"SECOND", date::Interval::Invalid},
    };
    for (const auto& [name, interval] : cases) {
        EXPECT_EQ(Report::GetIntervalFromName(name), interval) << name;
    }
}

TEST_F(ReportTest, TimeIntervalOfTheReport)
{
    Report& report = NewReport();
    EXPECT_EQ(report.GetTimeInterval(), date::Interval::Invalid);
    InTransaction([&] { report.SetGroupInterval("actualStartTime", {std::string("WEEK")}); });
    // Only a name ending in the exact "startTime" counts.
    EXPECT_EQ(report.GetTimeInterval(), date::Interval::Invalid);
    InTransaction([&] {
        report.SetGroupInterval("actualStartTime", {});
        report.SetGroupInterval("parent.startTime", {0.0, 10.0});
    });
    // The column name qualifies this time, but its interval holds numbers and not an interval
    // name, so there is still no time interval.
    EXPECT_EQ(report.GetTimeInterval(), date::Interval::Invalid);
    // The related columns are derived from the name even without a valid interval: "startTime" is
    // exchanged and the prefix "parent." kept.
    EXPECT_EQ(report.GetFinishTimeColumn(), "parent.finishTime");
    EXPECT_EQ(report.GetCalendarColumn(), "parent.calendar");
    // A second report keeps the entries made above out of the result. Without a prefix the derived
    // names are plain too.
    Report& monthly = NewReport();
    InTransaction([&] { monthly.SetGroupInterval("startTime", {std::string("MONTH")}); });
    EXPECT_EQ(monthly.GetTimeInterval(), date::Interval::Month);
    EXPECT_EQ(monthly.GetStartTimeColumn(), "startTime");
    EXPECT_EQ(monthly.GetFinishTimeColumn(), "finishTime");
    EXPECT_EQ(monthly.GetCalendarColumn(), "calendar");
}

TEST_F(ReportTest, ExceptionNamesItsCode)
{
    const std::pair<ExceptionCode, const char*> cases[] = {
        {ExceptionCode::INVALID_CROSSTAB, "INVALID_CROSSTAB"},
        {ExceptionCode::INVALID_WEIGHT_COLUMN, "INVALID_WEIGHT_COLUMN"},
    };
    for (const auto& [code, text] : cases) {
        try {
            // Thrown through the macro and caught as std::exception, to show that the text, the
            // code and the throw line all survive a handler that knows nothing of the concrete
            // type.
            MW_THROW(Exception(code));
        } catch (const std::exception& error) {
            EXPECT_STREQ(error.what(), text);
            const auto* typed = dynamic_cast<const Exception*>(&error);
            // Fatal, since the pointer is dereferenced below.
            ASSERT_NE(typed, nullptr);
            EXPECT_EQ(typed->GetCode(), code);
            EXPECT_NE(boost::get_error_info<boost::throw_line>(*typed), nullptr);
        }
    }
    // A number without a name is refused by the constructor itself, so no exception object with an
    // unknown code can come into being.
    EXPECT_THROW(Exception(static_cast<ExceptionCode>(2)), std::runtime_error);
}

}  // namespace
}  // namespace mw::presentation::test
