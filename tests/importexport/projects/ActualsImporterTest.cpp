/*
 * Imports actual quantities for one pair of location and material and checks which task receives
 * them and at what times; the widening of task ranges is also tested by itself. The fixture
 * creates the pair, MakeTask plans quantities for it, and Import runs the importer for the same
 * pair in a transaction, so existing tasks and imported ranges can meet.
 */
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "ProjectsTestFixture.h"
#include "date/Date.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "importexport/projects/ActualsImporter.h"

namespace mw::importexport::test {
namespace {

using domain::Task;

domain::QuantityIntervalMap MakeActualsMap(const std::vector<std::tuple<double, double, double>>& segments)
{
    domain::QuantityIntervalMap map;
    for (const auto& [from, to, amount] : segments) {
        map += Task::MakeMapValue(from, to, amount);
    }
    return map;
}

date::Date At(int hour)
{
    return date::Date(2024, 5, 6, hour, 0, 0);
}

class ActualsImporterTest : public ::testing::Test {
protected:
    ActualsImporterTest()
    {
        m_document.InTransaction([&] {
            m_road = MakeNamed<domain::Location>(m_document.Project(), "Road");
            m_rock = MakeNamed<domain::Material>(m_document.Project(), "Rock");
        });
    }

    // The plan is a single range with an amount of 10, a figure the first test relies on to show
    // that an import leaves it alone.
    Task* MakeTask(double from, double to)
    {
        return m_document.InTransaction([&] {
            return domain::AnnounceCreated(new Task(m_document.RootTask(), m_rock, m_road, MakeActualsMap({{from, to, 10}})));
        });
    }

    void Import(const domain::QuantityIntervalMap& quantities, const date::Date& start, const date::Date& finish)
    {
        m_document.InTransaction([&] {
            ImportActuals(m_document.Project(), {{{m_road, m_rock}, quantities}}, start, finish);
        });
    }

    std::vector<Task*> Tasks() { return m_document.RootTask().GetTasks(true); }

    TestDocument m_document;
    domain::Location* m_road = nullptr;
    domain::Material* m_rock = nullptr;
};

// The task ends at 1200. The first range lies 50 to 100 beyond it and is taken over; the second
// lies 150 to 200 beyond, outside the margin, and goes to a new task.
TEST_F(ActualsImporterTest, ATaskTakesTheQuantitiesWithinItsMarginAndANewTaskTheRest)
{
    Task* task = MakeTask(1000, 1200);
    Import(MakeActualsMap({{1250, 1300, 50}, {1350, 1400, 70}}), At(8), At(9));
    ASSERT_EQ(task->GetActuals().size(), 1u);
    // The actual keeps its imported position, outside the planned range.
    EXPECT_EQ(std::get<0>(task->GetActuals()[0]), 1250.0);
    EXPECT_EQ(std::get<2>(task->GetActuals()[0]), 50.0);
    const std::vector<Task*> tasks = Tasks();
    ASSERT_EQ(tasks.size(), 2u);
    Task* created = tasks[1];
    EXPECT_EQ(created->location(), m_road);
    EXPECT_EQ(created->GetMaterial(), m_rock);
    EXPECT_FALSE(domain::HasIntervals(*created));
    ASSERT_EQ(created->GetActuals().size(), 1u);
    EXPECT_EQ(std::get<2>(created->GetActuals()[0]), 70.0);
    // Planned quantities stay as they were.
    EXPECT_DOUBLE_EQ(*task->GetQuantity(), 10.0);
}

// The second range is far from the task but has an amount of 0, so no new task is made for it; the
// first falls within the existing task.
TEST_F(ActualsImporterTest, QuantitiesThatAmountToNothingMakeNoTask)
{
    MakeTask(0, 100);
    Import(MakeActualsMap({{50, 60, 5}, {500, 600, 0}}), At(8), At(9));
    EXPECT_EQ(Tasks().size(), 1u);
}

// With a margin of 100, the outer ends move by the full margin, to -100 and 500. The gap between a
// and b is just 50 wide, too narrow for both margins, so they meet at its middle, (100 + 150) / 2
// = 125. The ranges of b and c already touch at 300 and stay there.
TEST(WidenCoverageTest, RangesWidenByTheMarginAndNeighboursMeetInTheMiddle)
{
    TestDocument document;
    Task* a = nullptr;
    Task* b = nullptr;
    Task* c = nullptr;
    document.InTransaction([&] {
        a = domain::AnnounceCreated(new Task(document.RootTask()));
        b = domain::AnnounceCreated(new Task(document.RootTask()));
        c = domain::AnnounceCreated(new Task(document.RootTask()));
    });
    TaskCoverageMap coverage;
    const auto add = [&](double lo, double hi, Task* task) {
        // Right-open ranges let b and c share the bound 300 without overlapping.
        coverage += std::make_pair(boost::icl::interval<double>::right_open(lo, hi), TaskSet{task});
    };
    add(0, 100, a);
    add(150, 300, b);
    add(300, 400, c);
    WidenCoverage(coverage, 100);
    std::vector<std::tuple<double, double, Task*>> ranges;
    for (const auto& [range, tasks] : coverage) {
        ASSERT_EQ(tasks.size(), 1u);
        ranges.emplace_back(boost::icl::lower(range), boost::icl::upper(range), *tasks.begin());
    }
    const std::vector<std::tuple<double, double, Task*>> expected = {{-100, 125, a}, {125, 300, b}, {300, 500, c}};
    EXPECT_EQ(ranges, expected);
}

struct TimingCase {
    const char* name;
    Task::Order order;
    int startHour;
    int finishHour;
    /// (first station, second station, start hour, finish hour) per actual.
    std::vector<std::tuple<double, double, int, int>> expected;
};

class ActualsTimingTest : public ActualsImporterTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(ActualsTimingTest, ActualsShareTheWindowByAmountInTheTasksOrder)
{
    const TimingCase& row = GetParam();
    Task* task = MakeTask(0, 300);
    m_document.InTransaction([&] {
        // Non-linear order isn't set directly but follows from mustHaul being false; the assertion
        // on GetOrder confirms it.
        task->mustHaul.Set(row.order != Task::Order::NON_LINEAR);
        if (row.order != Task::Order::NON_LINEAR) {
            task->order.Set(row.order);
        }
        // An earlier actual, before the window, shows that the import appends instead of
        // replacing; hence the offset of one in the indexes below.
        task->actuals.Set({{0.0, 10.0, 1.0, At(6), At(7)}});
    });
    ASSERT_EQ(task->GetOrder(), row.order);
    Import(MakeActualsMap({{0, 100, 100}, {100, 200, 100}, {200, 300, 100}}), At(row.startHour), At(row.finishHour));
    const Task::ActualList actuals = task->GetActuals();
    ASSERT_EQ(actuals.size(), row.expected.size() + 1);
    // Existing actuals stay in front.
    EXPECT_EQ(std::get<3>(actuals[0]), At(6));
    for (std::size_t i = 0; i < row.expected.size(); ++i) {
        const auto& [first, second, startHour, finishHour] = row.expected[i];
        EXPECT_EQ(std::get<0>(actuals[i + 1]), first) << i;
        EXPECT_EQ(std::get<1>(actuals[i + 1]), second) << i;
        EXPECT_DOUBLE_EQ(std::get<2>(actuals[i + 1]), 100.0) << i;
        EXPECT_EQ(std::get<3>(actuals[i + 1]), At(startHour)) << i;
        EXPECT_EQ(std::get<4>(actuals[i + 1]), At(finishHour)) << i;
    }
}

// Three equal amounts of 100 share the window from 8 to 11, one hour each. LOW runs up the
// stations, HIGH runs down with each pair of stations reversed, and NON_LINEAR gives each actual
// the whole window. With start and finish both at 8, the new actuals have no length in time.
INSTANTIATE_TEST_SUITE_P(
    Orders, ActualsTimingTest,
    ::testing::Values(
        TimingCase{"Low", Task::Order::LOW, 8, 11, {{0, 100, 8, 9}, {100, 200, 9, 10}, {200, 300, 10, 11}}},
        TimingCase{"High", Task::Order::HIGH, 8, 11, {{300, 200, 8, 9}, {200, 100, 9, 10}, {100, 0, 10, 11}}},
        TimingCase{
            "NonLinear", Task::Order::NON_LINEAR, 8, 11, {{0, 100, 8, 11}, {100, 200, 8, 11}, {200, 300, 8, 11}}},
        TimingCase{"Instant", Task::Order::LOW, 8, 8, {{0, 100, 8, 8}, {100, 200, 8, 8}, {200, 300, 8, 8}}}),
    [](const ::testing::TestParamInfo<TimingCase>& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
}  // namespace mw::importexport::test
