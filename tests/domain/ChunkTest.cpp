/*
 * Checks how tasks are cut into chunks, the pieces of work between two stations, and how hauled
 * amounts and times are laid on them. Apart from one test that fills plain chunks by hand, the
 * tests build tasks with the fixture's helpers, call a chunk function and compare the result with
 * figures worked out beforehand. HasCells compares the six station and amount figures; hauled
 * amounts, times and flags are checked separately. The tests follow the path of the data: cutting
 * first, then hauls, then planned times and at last the actuals.
 */
#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DomainTestUtils.h"
#include "QuantityTestUtils.h"
#include "date/Date.h"
#include "date/TimeDuration.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/tasks/Baseline.h"
#include "domain/tasks/Chunk.h"
#include "domain/tasks/Task.h"

namespace mw::domain::test {
namespace {

/// The station and amount figures of a chunk as a test writes them.
struct Cell {
    double cellStart, cellEnd, amountStart, amountEnd, amountCenter, amount;
};

::testing::AssertionResult HasCells(const ChunkVector& chunks, const std::vector<Cell>& expected)
{
    // The text of the whole vector is put together before the comparison, so a wrong count and a
    // wrong figure are reported the same way. With 17 digits two different doubles also print
    // differently, which a deviation near 1e-9 needs.
    std::ostringstream text;
    text.precision(17);
    for (const Chunk& chunk : chunks) {
        text << "{" << chunk.cellStart << ", " << chunk.cellEnd << ", " << chunk.amountStart << ", "
             << chunk.amountEnd << ", " << chunk.amountCenter << ", " << chunk.amount << "} ";
    }
    // The counts must agree before the loop, which uses one index for both vectors.
    if (chunks.size() != expected.size()) {
        return ::testing::AssertionFailure() << "chunks are " << text.str();
    }
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        const Chunk& chunk = chunks[i];
        const Cell& cell = expected[i];
        const double actual[] = {chunk.cellStart, chunk.cellEnd, chunk.amountStart,
                                 chunk.amountEnd, chunk.amountCenter, chunk.amount};
        const double wanted[] = {cell.cellStart, cell.cellEnd, cell.amountStart,
                                 cell.amountEnd, cell.amountCenter, cell.amount};
        for (int k = 0; k < 6; ++k) {
            // The tolerance is absolute. It lets rounding pass, as in a cell border computed as 3
            // * 0.1, while a stray cell of width 1e-12 still shows because it changes the count of
            // chunks.
            if (std::abs(actual[k] - wanted[k]) > 1e-9) {
                return ::testing::AssertionFailure() << "chunks are " << text.str();
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Each helper makes one object under the project in a transaction of its own and returns a
// reference to it, so a test can go on to change the object in later transactions.
class ChunkTest : public DomainTest {
protected:
    // The flag decides which way GetChunks goes: a task that must be hauled is cut on the grid of
    // the resolution, another one becomes a single chunk. The map gives the quantity per station,
    // so {0, 250, 2} is a task with an amount of 500.
    Task& NewTask(const QuantityIntervalMap& map, bool mustHaul = true)
    {
        return *InTransaction([&] {
            auto* task = new Task(GetProject());
            task->NotifyCreated();
            task->intervals.Set(map);
            task->mustHaul.Set(mustHaul);
            return task;
        });
    }

    Location& NewLocation()
    {
        return *InTransaction([&] {
            auto* location = new Location(GetProject());
            location->NotifyCreated();
            // The centerline is straight and one unit long per station. It reaches from 0 to 1000
            // and so covers the stations of the cuts (0 to 300) and fills (500 to 1000) placed on
            // it.
            location->centerline.Set({{0.0, geometry::Point(0, 0)}, {1000.0, geometry::Point(1000, 0)}});
            return location;
        });
    }

    // The material has no sources yet; the haul tests link a fill material to a cut material with
    // AddOrUpdateSource.
    Material& NewMaterial()
    {
        return *InTransaction([&] {
            auto* material = new Material(GetProject());
            material->NotifyCreated();
            return material;
        });
    }
};

TEST_F(ChunkTest, MustHaulTaskIsCutOnTheGrid)
{
    struct Case {
        const char* what;
        QuantityIntervalMap map;
        // Width of the grid cells in stations; 0 means no grid, and then the elements of the map
        // are the cells.
        double resolution;
        // Leaves out cells with amount 0, which are otherwise kept as chunks with that amount.
        bool skipZero;
        std::vector<Cell> expected;
    };
    const Case cases[] = {
        {"whole cells and a last short one", MakeMap({{0, 250, 2}}), 100, true,
         {{0, 100, 0, 100, 50, 200}, {100, 200, 100, 200, 150, 200}, {200, 250, 200, 250, 225, 100}}},
        {"the amount part of a cell", MakeMap({{0, 50, 0}, {50, 250, 2}}), 100, false,
         {{0, 100, 50, 100, 75, 100}, {100, 200, 100, 200, 150, 200}, {200, 250, 200, 250, 225, 100}}},
        {"an empty cell is a chunk without skipZero", MakeMap({{0, 100, 0}, {100, 150, 1}}), 100, false,
         {{0, 100, 0, 100, 50, 0}, {100, 150, 100, 150, 125, 50}}},
        {"an empty cell is no chunk with skipZero", MakeMap({{0, 100, 0}, {100, 150, 1}}), 100, true,
         {{100, 150, 100, 150, 125, 50}}},
        {"a start off the grid", MakeMap({{30, 130, 1}}), 100, true,
         {{30, 100, 30, 100, 65, 70}, {100, 130, 100, 130, 115, 30}}},
        {"fractional resolution", MakeMap({{0, 1.2, 1}}), 0.5, true,
         {{0, 0.5, 0, 0.5, 0.25, 0.5}, {0.5, 1.0, 0.5, 1.0, 0.75, 0.5}, {1.0, 1.2, 1.0, 1.2, 1.1, 0.2}}},
        {"fractional resolution over many cells", MakeMap({{0.25, 0.55, 10}}), 0.1, true,
         {{0.25, 0.3, 0.25, 0.3, 0.275, 0.5},
          {0.3, 0.4, 0.3, 0.4, 0.35, 1},
          {0.4, 0.5, 0.4, 0.5, 0.45, 1},
          {0.5, 0.55, 0.5, 0.55, 0.525, 0.5}}},
        {"a start a rounding error below a grid line makes no sliver cell", MakeMap({{0.5 - 1e-12, 1.2, 1}}), 0.5,
         false, {{0.5 - 1e-12, 1.0, 0.5 - 1e-12, 1.0, 0.75, 0.5}, {1.0, 1.2, 1.0, 1.2, 1.1, 0.2}}},
        {"resolution 0 gives one chunk per element", MakeMap({{0, 10, 1}, {10, 30, 3}, {30, 40, 0}}), 0, true,
         {{0, 10, 0, 10, 5, 10}, {10, 30, 10, 30, 20, 60}}},
        {"resolution 0 keeps empty elements without skipZero", MakeMap({{0, 10, 1}, {30, 40, 0}}), 0, false,
         {{0, 10, 0, 10, 5, 10}, {30, 40, 30, 40, 35, 0}}},
        {"a task without amount gives nothing with skipZero", MakeMap({{0, 10, 0}}), 5, true, {}},
        {"an empty distribution gives nothing", MakeMap({}), 5, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Task& task = NewTask(c.map);
        const ChunkVector chunks = GetChunks(task, c.resolution, c.skipZero);
        EXPECT_TRUE(HasCells(chunks, c.expected));
        // Cutting alone knows neither hauls nor a schedule. The chunk points back to its task, the
        // hauled amount is 0 and the dates stand at the minimum date, so hasTimes must be asked
        // before a date is used.
        for (const Chunk& chunk : chunks) {
            EXPECT_EQ(chunk.task, &task);
            EXPECT_EQ(chunk.hauledAmount, 0);
            EXPECT_EQ(chunk.workStart, date::Date::GetMinimum());
            EXPECT_EQ(chunk.latestHaulTime, date::Date::GetMinimum());
            EXPECT_FALSE(chunk.ignored);
            EXPECT_FALSE(chunk.hasTimes);
        }
    }
}

TEST_F(ChunkTest, OtherTasksAreOneChunk)
{
    Task& task = NewTask(MakeMap({{0, 10, 1}, {10, 20, 3}}), false);
    const ChunkVector chunks = GetChunks(task, 5, true);
    // The resolution of 5 has no effect here. The amount is 10 x 1 + 10 x 3 = 40, and the centre
    // is weighted by amount: (5 x 10 + 15 x 30) / 40 = 12.5, not the middle at 10.
    EXPECT_TRUE(HasCells(chunks, {{0, 20, 0, 20, 12.5, 40}}));
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_FALSE(chunks[0].workStart.IsValid());

    // Without an amount there is no weighted centre, and the chunk kept without skipZero has the
    // middle of its range, 5. A task with no elements has no range either and gives no chunk in
    // any case.
    Task& empty = NewTask(MakeMap({{0, 10, 0}}), false);
    EXPECT_TRUE(GetChunks(empty, 5, true).empty());
    EXPECT_TRUE(HasCells(GetChunks(empty, 5, false), {{0, 10, 0, 10, 5, 0}}));
    Task& none = NewTask(MakeMap({}), false);
    EXPECT_TRUE(GetChunks(none, 5, false).empty());
}

TEST_F(ChunkTest, GetChunkRefusesAnEmptyCell)
{
    Task& task = NewTask(MakeMap({{0, 10, 1}}));
    // Stations 20 to 30 lie beyond the distribution, which ends at 10: that is a normal answer, an
    // empty optional. A range of no width is a caller's mistake instead and throws.
    EXPECT_FALSE(GetChunk(task.GetIntervals(), 20, 30, task, false).has_value());
    try {
        GetChunk(task.GetIntervals(), 5, 5, task, false);
        ADD_FAILURE() << "no internal check";
    } catch (const std::runtime_error& error) {
        // The message is the text of the checked condition, so rewording the condition in GetChunk
        // fails this test.
        EXPECT_EQ(std::string(error.what()), "station2 > station1");
    }
}

TEST_F(ChunkTest, UnhauledChunks)
{
    ChunkVector chunks(4);
    // Pairs of amount and hauled amount. A rest of 1e-10 counts as hauled, and 50 of 100 does not.
    // The pair of zeros counts as unhauled although nothing is left to haul, so a plain test for a
    // positive rest would lose it.
    const double amounts[][2] = {{100, 99.9999999999}, {0, 0}, {100, 50}, {100, 100}};
    for (int i = 0; i < 4; ++i) {
        chunks[i].amount = amounts[i][0];
        chunks[i].hauledAmount = amounts[i][1];
        // The index serves as a mark by which the result shows which chunks were kept, and that
        // they keep their order.
        chunks[i].cellStart = i;
    }
    const ChunkVector unhauled = GetUnhauledChunks(chunks);
    ASSERT_EQ(unhauled.size(), 2u);
    EXPECT_EQ(unhauled[0].cellStart, 1);
    EXPECT_EQ(unhauled[1].cellStart, 2);
}

TEST_F(ChunkTest, HauledAmountsFillTheCellsThenFollowTheOrder)
{
    Material& cutMaterial = NewMaterial();
    Material& fillMaterial = NewMaterial();
    // With the factor 1.0 the fill receives the same quantity as the cut gives, so one haul amount
    // serves for the checks on both tasks.
    InTransaction([&] { fillMaterial.AddOrUpdateSource(cutMaterial, 1.0); });
    Location& road = NewLocation();
    struct Case {
        const char* what;
        Task::Order order;
        double haulAmount;
        // Hauled amount of each 100-station cell of the cut, in station order. A haul of 150 fills
        // the first cell with 100; the other 50 go to cell 100 to 200 in low order and to cell 200
        // to 300 in high order. Of 350 the three cells take 300.
        std::vector<double> hauled;
    };
    // A haul taken from the first cell only; what the cell cannot hold moves on.
    const Case cases[] = {
        {"low order", Task::Order::LOW, 150, {100, 50, 0}},
        {"high order gives the rest from the last chunk", Task::Order::HIGH, 150, {100, 0, 50}},
        {"beyond every chunk is dropped", Task::Order::LOW, 350, {100, 100, 100}},
        {"a haul within its cell", Task::Order::LOW, 60, {60, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both tasks are new for each case, so the hauls of an earlier case do not count towards
        // these cells.
        Task& cut = NewTask(MakeMap({{0, 300, 1}}));
        Task& fill = NewTask(MakeMap({{500, 1000, 1}}));
        InTransaction([&] {
            cut.location.Set(&road);
            fill.location.Set(&road);
            cut.material.Set(&cutMaterial);
            fill.material.Set(&fillMaterial);
            cut.order.Set(c.order);
            // The source range 0 to 100 is exactly the first cell, so what spills into other cells
            // comes from the amount and not from a range across a grid line.
            auto* haul = new Haul(cut, 0, 50, 100, fill, 500, 550, 600, c.haulAmount, cutMaterial, nullptr, 500,
                                  Route(), date::Date(), date::Date(), false);
            haul->NotifyCreated();
        });
        const ChunkVector chunks = GetChunks(cut, 100, true);
        ASSERT_EQ(chunks.size(), c.hauled.size());
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            EXPECT_NEAR(chunks[i].hauledAmount, c.hauled[i], 1e-9) << i;
        }
        // The fill receives the haul over its destination range [500, 600).
        const ChunkVector filled = GetChunks(fill, 100, true);
        ASSERT_EQ(filled.size(), 5u);
        // The case's order is set on the cut alone, so the fill passes its surplus to the next
        // cell in each case: 150 gives 100 and 50, 60 gives 60 and 0, and 350 fills both. The
        // clamp turns the -40 of the small haul into 0.
        EXPECT_NEAR(filled[0].hauledAmount, std::min(c.haulAmount, 100.0), 1e-9);
        EXPECT_NEAR(filled[1].hauledAmount, std::clamp(c.haulAmount - 100.0, 0.0, 100.0), 1e-9);
    }
}

TEST_F(ChunkTest, HauledIntervalsSpreadTheHauls)
{
    Material& cutMaterial = NewMaterial();
    Material& fillMaterial = NewMaterial();
    InTransaction([&] { fillMaterial.AddOrUpdateSource(cutMaterial, 2.0); });
    Location& road = NewLocation();
    Task& cut = NewTask(MakeMap({{0, 300, 1}}));
    Task& fill = NewTask(MakeMap({{500, 1000, 1}}));
    InTransaction([&] {
        cut.location.Set(&road);
        fill.location.Set(&road);
        cut.material.Set(&cutMaterial);
        fill.material.Set(&fillMaterial);
        // The hauls take 100 each from 0 to 100 and from 50 to 150, which is 1 per station. Where
        // they overlap, from 50 to 100, the rates add up to 2. Both give to the same 100 stations
        // of the fill, hence 2 x 200 / 100 = 4 there.
        for (double from : {0.0, 50.0}) {
            auto* haul = new Haul(cut, from, from + 50, from + 100, fill, 500, 550, 600, 100, cutMaterial, nullptr,
                                  500, Route(), date::Date(), date::Date(), false);
            haul->NotifyCreated();
        }
    });
    EXPECT_TRUE(HasElements(GetHauledIntervals(cut), {{0, 50, 1}, {50, 100, 2}, {100, 150, 1}}));
    // The fill counts the destination quantities: 2 x 100 per haul over [500, 600).
    EXPECT_TRUE(HasElements(GetHauledIntervals(fill), {{500, 600, 4}}));
}

TEST_F(ChunkTest, ChunkTimesShareTheWorkByAmount)
{
    Task& task = NewTask(MakeMap({{0, 100, 1}}));
    const date::Date start(2021, 1, 4, 8, 0, 0);
    const date::Date finish(2021, 1, 4, 18, 0, 0);
    struct Case {
        const char* what;
        Task::Order order;
        double quantity;
        std::vector<double> amounts;  // in vector order after the call
        std::vector<int> hours;       // work start and finish, hours after 08:00
    };
    // Ten hours are shared by amount: 30 of 100 gets 3 hours and 70 gets 7. In high order the
    // vector itself is turned round, so the chunk of 70 comes first and works from hour 0 to 7.
    // With no amount at all there is no share to compute, and each chunk gets 5 hours.
    const Case cases[] = {
        {"low", Task::Order::LOW, 100, {30, 70}, {0, 3, 3, 10}},
        {"high runs from the high stations", Task::Order::HIGH, 100, {70, 30}, {0, 7, 7, 10}},
        {"no quantity shares equally", Task::Order::LOW, 0, {0, 0}, {0, 5, 5, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InTransaction([&] {
            task.quantity.Set(c.quantity);
            task.order.Set(c.order);
        });
        ChunkVector chunks(2);
        // The chunks are handed over in low order in each case, and their amounts add up to the
        // task's quantity.
        chunks[0].amount = c.quantity * 0.3;
        chunks[1].amount = c.quantity * 0.7;
        AssignChunkTimes(task, chunks, start, finish);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_NEAR(chunks[i].amount, c.amounts[i], 1e-9);
            // Dates are compared exactly, so a share that is a second off through rounding fails.
            EXPECT_EQ(chunks[i].workStart, start + date::Hours(c.hours[2 * i]));
            EXPECT_EQ(chunks[i].workFinish, start + date::Hours(c.hours[2 * i + 1]));
        }
    }
    // A window of no length is refused before any sharing; callers with a zero duration must
    // handle it themselves.
    try {
        ChunkVector chunks(1);
        AssignChunkTimes(task, chunks, start, start);
        ADD_FAILURE() << "no internal check";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "secs > 0");
    }
}

TEST_F(ChunkTest, TimedChunksOfAScheduledTask)
{
    Material& cutMaterial = NewMaterial();
    Material& fillMaterial = NewMaterial();
    InTransaction([&] { fillMaterial.AddOrUpdateSource(cutMaterial, 1.0); });
    Task& fill = NewTask(MakeMap({{0, 200, 1}}));
    const date::Date start(2021, 1, 4, 0, 0, 0);
    // The timing is written directly, so that no scheduler run moves it.
    const auto setTiming = [&](const date::TimeDuration& duration) {
        InTransaction([&] {
            fill.NotifyChange();
            // Finish must be start plus duration, since nothing else brings the three fields into
            // line.
            fill.startTime.Assign(start);
            fill.duration.Assign(duration);
            fill.finishTime.Assign(start + duration);
        });
    };
    // The material is set first, so the timing is the last change made to the task.
    InTransaction([&] { fill.material.Set(&fillMaterial); });
    setTiming(date::Hours(10));
    // Two cells of 100 share the ten hours equally: 0 to 5 and 5 to 10.
    const ChunkVector chunks = GetTimedChunks(fill, 100, true);
    ASSERT_EQ(chunks.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(chunks[i].hasTimes);
        EXPECT_EQ(chunks[i].workStart, start + date::Hours(5 * static_cast<int>(i)));
        EXPECT_EQ(chunks[i].workFinish, start + date::Hours(5 * static_cast<int>(i) + 5));
        // A fill cannot send: its window opens at the task's start and closes with its own work.
        EXPECT_EQ(chunks[i].earliestHaulTime, start);
        EXPECT_EQ(chunks[i].latestHaulTime, chunks[i].workFinish);
    }
    EXPECT_EQ(GetScheduledChunks(fill, 100, true).size(), 2u);
    // The views take the timed chunks of the elements.
    const ChunkVector planned = GetTaskChunks(fill, false);
    ASSERT_EQ(planned.size(), 1u);
    EXPECT_EQ(planned[0].workStart, start);
    EXPECT_EQ(planned[0].workFinish, start + date::Hours(10));

    // A zero duration leaves start and finish together: no production rate, one-second window.
    setTiming(date::Seconds(0));
    const ChunkVector still = GetTimedChunks(fill, 100, true);
    ASSERT_EQ(still.size(), 2u);
    for (const Chunk& chunk : still) {
        // AssignChunkTimes would refuse this window, so the chunks get the task's start for both
        // times. The haul window still has a length, one second.
        EXPECT_EQ(chunk.workStart, start);
        EXPECT_EQ(chunk.workFinish, start);
        EXPECT_EQ(chunk.latestHaulTime, chunk.earliestHaulTime + date::Seconds(1));
    }

    // A task that has no timing gives no timed chunks, but the view still gets its chunk, marked
    // by hasTimes being false.
    Task& unscheduled = NewTask(MakeMap({{0, 200, 1}}));
    EXPECT_TRUE(GetTimedChunks(unscheduled, 100, true).empty());
    const ChunkVector untimed = GetTaskChunks(unscheduled, false);
    ASSERT_EQ(untimed.size(), 1u);
    EXPECT_FALSE(untimed[0].hasTimes);
}

TEST_F(ChunkTest, ActualChunks)
{
    Task& task = NewTask(MakeMap({{0, 100, 1}}));
    const date::Date start(2021, 1, 4, 0, 0, 0);
    const date::Date finish(2021, 1, 5, 0, 0, 0);
    InTransaction([&] {
        // The entries are start, end, total amount and two dates. The first has dates but no
        // amount and gives no chunk. The second has an amount but no valid dates and gives a chunk
        // without times.
        task.actuals.Set({{0.0, 10.0, 0.0, start, finish},
                          {10.0, 30.0, 20.0, date::Date(), date::Date()},
                          {30.0, 50.0, 15.0, start, finish}});
    });
    const ChunkVector chunks = GetTaskChunks(task, true);
    EXPECT_TRUE(HasCells(chunks, {{10, 30, 10, 30, 20, 20}, {30, 50, 30, 50, 40, 15}}));
    ASSERT_EQ(chunks.size(), 2u);
    // An actual without dates has no task either, so code that follows the task pointer of a chunk
    // must allow for null.
    EXPECT_EQ(chunks[0].task, nullptr);
    EXPECT_FALSE(chunks[0].hasTimes);
    EXPECT_FALSE(chunks[0].workStart.IsValid());
    EXPECT_EQ(chunks[1].task, &task);
    EXPECT_TRUE(chunks[1].hasTimes);
    EXPECT_EQ(chunks[1].workStart, start);
    EXPECT_EQ(chunks[1].workFinish, finish);
}

}  // namespace
}  // namespace mw::domain::test
