/*
 * Runs imports of planned amounts against existing tasks and compares the resulting ranges.
 * Amounts go in as segments, become interval maps for the tasks and the import, and come back out
 * of the tasks as segments. The table of cases covers one pair of location and material; two
 * further tests cover several pairs at once and direct calls of the updater. Tasks are created and
 * updated in transactions, and the results are read afterwards.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "ProjectsTestFixture.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "importexport/projects/AmountUpdater.h"
#include "utils/Exception.h"

namespace mw::importexport::test {
namespace {

// The amount is the total over the whole range, not a rate: cutting the range 0 to 200 with amount
// 200 at 100 leaves 100 in the first half.
struct Segment {
    double from;
    double to;
    double amount;
};

/// Amounts of a task per segment, for comparison.
std::vector<Segment> Segments(const domain::QuantityIntervalMap& map)
{
    std::vector<Segment> segments;
    // The map is ordered by range, so expected lists have to be written in ascending order.
    for (const auto& element : map) {
        segments.push_back(
            {boost::icl::lower(element.first), boost::icl::upper(element.first), domain::GetAmount(element)});
    }
    return segments;
}

domain::QuantityIntervalMap MakeAmountMap(const std::vector<Segment>& segments)
{
    domain::QuantityIntervalMap map;
    for (const Segment& segment : segments) {
        map += domain::Task::MakeMapValue(segment.from, segment.to, segment.amount);
    }
    return map;
}

void ExpectSegments(const std::vector<Segment>& actual, const std::vector<Segment>& expected)
{
    // A fatal failure here leaves this helper and not the calling test, which goes on with its
    // next check; it still keeps the loop from indexing past the shorter list.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_DOUBLE_EQ(actual[i].from, expected[i].from) << i;
        EXPECT_DOUBLE_EQ(actual[i].to, expected[i].to) << i;
        // Amounts pass through divisions when ranges are split or shared, so they get a wider
        // tolerance than the bounds.
        EXPECT_NEAR(actual[i].amount, expected[i].amount, 1e-9) << i;
    }
}

class AmountUpdaterTest : public ::testing::Test {
protected:
    AmountUpdaterTest()
    {
        m_document.InTransaction([&] {
            m_road = MakeNamed<domain::Location>(m_document.Project(), "Road");
            m_ramp = MakeNamed<domain::Location>(m_document.Project(), "Ramp");
            m_rock = MakeNamed<domain::Material>(m_document.Project(), "Rock");
            m_sand = MakeNamed<domain::Material>(m_document.Project(), "Sand");
        });
    }

    domain::Task* MakeTask(domain::Location* location, const domain::Material* material,
                           const std::vector<Segment>& segments)
    {
        return m_document.InTransaction([&] {
            return domain::AnnounceCreated(
                new domain::Task(m_document.RootTask(), material, location, MakeAmountMap(segments)));
        });
    }

    /// The tasks that the update created, in creation order.
    std::vector<domain::Task*> NewTasks(const std::vector<domain::Task*>& before)
    {
        std::vector<domain::Task*> created;
        for (domain::Task* task : m_document.RootTask().GetTasks(true)) {
            // Whatever wasn't passed in counts as new, so a caller has to list each surviving
            // task.
            if (std::find(before.begin(), before.end(), task) == before.end()) {
                created.push_back(task);
            }
        }
        return created;
    }

    TestDocument m_document;
    domain::Location* m_road = nullptr;
    domain::Location* m_ramp = nullptr;
    domain::Material* m_rock = nullptr;
    domain::Material* m_sand = nullptr;
};

// The list expected has one entry per entry of tasks, in the same order, because the test indexes
// both with the same number.
struct UpdateCase {
    const char* name;
    std::vector<std::vector<Segment>> tasks;
    std::vector<Segment> imported;
    /// Per existing task its segments afterwards; empty: the task is deleted.
    std::vector<std::vector<Segment>> expected;
    /// The segments of each new task, in creation order.
    std::vector<std::vector<Segment>> created;
};

class AmountUpdaterCaseTest : public AmountUpdaterTest, public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(AmountUpdaterCaseTest, ImportedRangesTakeTheirAmountsSharedByTheTasksCoveringThem)
{
    const UpdateCase& row = GetParam();
    std::vector<domain::Task*> tasks;
    // Ids are kept because the update may delete tasks: a lookup by id then gives null, whereas
    // the old pointers can't show it.
    std::vector<serialization::ObjectIdType> ids;
    for (const auto& segments : row.tasks) {
        tasks.push_back(MakeTask(m_road, m_rock, segments));
        ids.push_back(tasks.back()->GetObjectId());
    }
    m_document.InTransaction([&] { UpdateAmounts(m_document.Project(), {{{m_road, m_rock}, MakeAmountMap(row.imported)}}); });
    std::vector<domain::Task*> survivors;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        auto* task = m_document.Find<domain::Task>(ids[i]);
        if (row.expected[i].empty()) {
            EXPECT_EQ(task, nullptr) << "task " << i;
            continue;
        }
        ASSERT_NE(task, nullptr) << "task " << i;
        ExpectSegments(Segments(task->GetIntervals()), row.expected[i]);
        survivors.push_back(task);
    }
    const std::vector<domain::Task*> created = NewTasks(survivors);
    ASSERT_EQ(created.size(), row.created.size());
    for (std::size_t i = 0; i < created.size(); ++i) {
        EXPECT_EQ(created[i]->location(), m_road);
        EXPECT_EQ(created[i]->GetMaterial(), m_rock);
        ExpectSegments(Segments(created[i]->GetIntervals()), row.created[i]);
    }
}

// Shares are equal per task, whatever the tasks had before: 600 over tasks with 1000 and 50 gives
// 300 each. In OverlappingTasks, 150 over 150 units is 1 per unit, so each task has 50 where it
// stands alone and 25 where both cover 50 to 100. In GapInsideTheSpan, the task from 40 to 60
// meets nothing but zero and is deleted; the rest of the span, which no task covered, makes two
// new tasks, 0 to 40 and 60 to 100, with zero segments in the gap.
INSTANTIATE_TEST_SUITE_P(
    Cases, AmountUpdaterCaseTest,
    ::testing::Values(
        UpdateCase{"OneTask", {{{0, 100, 1000}}}, {{0, 100, 600}}, {{{0, 100, 600}}}, {}},
        UpdateCase{"TwoTasksShare",
                   {{{0, 100, 1000}}, {{0, 100, 50}}},
                   {{0, 100, 600}},
                   {{{0, 100, 300}}, {{0, 100, 300}}},
                   {}},
        UpdateCase{"OverlappingTasks",
                   {{{0, 100, 100}}, {{50, 150, 100}}},
                   {{0, 150, 150}},
                   {{{0, 50, 50}, {50, 100, 25}}, {{50, 100, 25}, {100, 150, 50}}},
                   {}},
        // A task outside the imported span keeps its quantities; the span gets a task of its own.
        UpdateCase{
            "TaskOutsideTheSpan", {{{0, 100, 1000}}}, {{200, 300, 100}}, {{{0, 100, 1000}}}, {{{200, 300, 100}}}},
        // Only the imported span of a longer task changes.
        UpdateCase{"TaskReachingOutOfTheSpan",
                   {{{0, 200, 200}}},
                   {{100, 150, 100}},
                   {{{0, 100, 100}, {100, 150, 100}, {150, 200, 50}}},
                   {}},
        // Inside the span a gap of the import counts as imported zero.
        UpdateCase{"GapInsideTheSpan",
                   {{{40, 60, 20}}},
                   {{0, 10, 10}, {90, 100, 10}},
                   {{}},
                   {{{0, 10, 10}, {10, 40, 0}}, {{60, 90, 0}, {90, 100, 10}}}},
        UpdateCase{"ZeroImportWithoutTasks", {}, {{0, 100, 0}}, {}, {}}),
    [](const ::testing::TestParamInfo<UpdateCase>& caseInfo) { return std::string(caseInfo.param.name); });

// The two imported pairs differ in both location and material, and each shares one of them with an
// untouched pair. Matching on just one would change roadSand or rampRock from 100.
TEST_F(AmountUpdaterTest, PairsThatWereNotImportedAndSumTasksStayAsTheyAre)
{
    domain::Task* roadRock = MakeTask(m_road, m_rock, {{0, 100, 100}});
    domain::Task* roadSand = MakeTask(m_road, m_sand, {{0, 100, 100}});
    domain::Task* rampRock = MakeTask(m_ramp, m_rock, {{0, 100, 100}});
    domain::Task* rampSand = MakeTask(m_ramp, m_sand, {{0, 100, 100}});
    domain::Task* sum = m_document.InTransaction([&] {
        auto* parent = domain::AnnounceCreated(new domain::Task(m_document.RootTask()));
        // The child covers the same range as roadRock for the same pair, so the import of 40 is
        // halved between them, 20 each, whatever the child's 5.
        domain::AnnounceCreated(new domain::Task(*parent, m_rock, m_road, MakeAmountMap({{0, 100, 5}})));
        return parent;
    });
    m_document.InTransaction([&] {
        UpdateAmounts(m_document.Project(),
                      {{{m_road, m_rock}, MakeAmountMap({{0, 100, 40}})}, {{m_ramp, m_sand}, MakeAmountMap({{0, 100, 60}})}});
    });
    EXPECT_DOUBLE_EQ(*roadRock->GetQuantity(), 20.0);  // shared with the sum task's child
    EXPECT_DOUBLE_EQ(*rampSand->GetQuantity(), 60.0);
    EXPECT_DOUBLE_EQ(*roadSand->GetQuantity(), 100.0);
    EXPECT_DOUBLE_EQ(*rampRock->GetQuantity(), 100.0);
    EXPECT_TRUE(sum->IsSumTask());
    EXPECT_FALSE(sum->GetQuantity());
}

TEST_F(AmountUpdaterTest, SetIntervalsRefusesARangeOutsideTheSpan)
{
    AmountUpdater updater(m_document.Project(), {});
    TaskSet tasks;
    EXPECT_THROW(updater.SetIntervals(m_road, m_rock, tasks, MakeAmountMap({{0, 1, 1}})), std::exception);
    // The second call has no ranges at all but a null task in the set, and must throw as well.
    tasks.insert(nullptr);
    EXPECT_THROW(updater.SetIntervals(m_road, m_rock, tasks, {}), std::exception);
}

}  // namespace
}  // namespace mw::importexport::test
