/*
 * Verifies how a task's quantity distribution reacts to edits and which values are derived from
 * it: stations, centre of mass, completion, hauled amounts and automatic duration. A distribution
 * is a map of station intervals to densities, so an element's amount is its density times its
 * length. Edits run in transactions through the fixture, and the results are compared element by
 * element. Failing edits are expected to raise a domain exception, after which the rollback has to
 * bring the old distribution back. Sum tasks form a separate case, since they hide their stored
 * distribution and take their completion from their children.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "DomainTestUtils.h"
#include "QuantityTestUtils.h"
#include "date/Date.h"
#include "date/TimeDuration.h"
#include "domain/core/Exception.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/Resource.h"
#include "domain/tasks/Baseline.h"
#include "domain/tasks/QuantityIntervalMap.h"
#include "domain/tasks/Task.h"
#include "serialization/HistoryManager.h"
#include "serialization/Transaction.h"

namespace mw::domain::test {
namespace {

// Fixture with builders for tasks, locations and materials, plus CodeOf for edits that have to
// fail. The builders run a transaction of their own, so tests call them outside any other one, and
// an Undo later reverts the test's edit and not the setup.
class TaskQuantityTest : public DomainTest {
protected:
    Task& NewTask(const QuantityIntervalMap& map = {}, Location* location = nullptr, Task* parent = nullptr)
    {
        return *InTransaction([&] {
            // With a parent the new task becomes its child, which makes the parent a sum task;
            // without one it is created directly from the project.
            Task* task = parent != nullptr ? new Task(*parent) : new Task(GetProject());
            task->NotifyCreated();
            if (location != nullptr) {
                task->location.Set(location);
            }
            task->intervals.Set(map);
            return task;
        });
    }

    /// A location whose centerline runs from `start` to `end` (one point when they are equal).
    Location& NewLocation(double start, double end)
    {
        return *InTransaction([&] {
            auto* location = new Location(GetProject());
            location->NotifyCreated();
            // With equal arguments both points have the same station and the same coordinates,
            // which gives a location without length.
            Location::Centerline centerline{{start, geometry::Point(0, 0)}, {end, geometry::Point(end - start, 0)}};
            location->centerline.Set(centerline);
            return location;
        });
    }

    Material& NewMaterial()
    {
        return *InTransaction([&] {
            auto* material = new Material(GetProject());
            material->NotifyCreated();
            return material;
        });
    }

    /// The domain exception code that `action` raises inside a transaction (rolled back).
    ExceptionCode CodeOf(const std::function<void()>& action)
    {
        // The exception must leave InTransaction before it is caught, as that is what rolls the
        // edit back. Catching it inside the action would let the transaction commit.
        try {
            InTransaction(action);
        } catch (const Exception& error) {
            return error.GetCode();
        }
        // Reaching this line means that the action succeeded, so the test is marked as failed. The
        // code returned afterwards merely satisfies the return type.
        ADD_FAILURE() << "no domain exception";
        return ExceptionCode::IS_NULL;
    }
};

TEST_F(TaskQuantityTest, SetQuantityScalesTheShapeOrSpreadsOverTheElements)
{
    struct Case {
        const char* what;
        QuantityIntervalMap initial;
        double quantity;
        std::vector<Element> expected;
    };
    // The first map holds 10 x 1 + 10 x 3 = 40, so 50 scales both densities by 1.25 to 1.25 and
    // 3.75. With zero densities there is no shape to scale, and 30 is spread over the total length
    // of 20, giving 1.5 while the gap from 10 to 20 stays empty. An empty map receives a single
    // element from 0 to 1.
    const Case cases[] = {
        {"shape kept", MakeMap({{0, 10, 1}, {10, 20, 3}}), 50, {{0, 10, 1.25}, {10, 20, 3.75}}},
        {"zero densities spread evenly", MakeMap({{0, 10, 0}, {20, 30, 0}}), 30, {{0, 10, 1.5}, {20, 30, 1.5}}},
        {"zero keeps the elements", MakeMap({{0, 2, 10}, {2, 8, 5}}), 0, {{0, 2, 0}, {2, 8, 0}}},
        {"doubling", MakeMap({{0, 2, 10}, {2, 8, 5}}), 100, {{0, 2, 20}, {2, 8, 10}}},
        {"empty distribution at the root location", MakeMap({}), 5, {{0, 1, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Task& task = NewTask(c.initial);
        InTransaction([&] { task.quantity.Set(c.quantity); });
        EXPECT_TRUE(HasElements(task.GetIntervals(), c.expected));
        ASSERT_TRUE(task.GetQuantity().has_value());
        EXPECT_NEAR(*task.GetQuantity(), c.quantity, 1e-9);
    }
}

TEST_F(TaskQuantityTest, ZeroQuantityKeepsStationsAndCentre)
{
    // The filled map has its centre at (20 x 1 + 30 x 5) / 50 = 3.4. With quantity 0 there is no
    // mass to weigh by, and the centre becomes 4, the middle of 0 to 8.
    Task& task = NewTask(MakeMap({{0, 2, 10}, {2, 8, 5}}));
    InTransaction([&] { task.quantity.Set(0.0); });
    EXPECT_EQ(task.GetQuantity(), std::optional<double>(0.0));
    EXPECT_EQ(task.GetStartStation(), std::optional<double>(0.0));
    EXPECT_EQ(task.GetEndStation(), std::optional<double>(8.0));
    EXPECT_EQ(task.GetCenterOfMass(), std::optional<double>(4.0));
    EXPECT_TRUE(task.HasNoQuantity());
}

TEST_F(TaskQuantityTest, QuantityOnAnEmptyDistributionTakesTheRangeOfTheLocation)
{
    Location& road = NewLocation(100, 200);
    Task& task = NewTask({}, &road);
    // The location is 100 long, so a quantity of 5 gives the density 0.05.
    InTransaction([&] { task.quantity.Set(5.0); });
    EXPECT_TRUE(HasElements(task.GetIntervals(), {{100, 200, 0.05}}));

    // Other distributions on the location decide before the location's own stations.
    Location& busy = NewLocation(0, 1000);
    // The two neighbours reach from 120 to 640 together, gap included. The 520 units of the third
    // task spread over that length of 520 give density 1.
    NewTask(MakeMap({{120, 300, 1}}), &busy);
    NewTask(MakeMap({{500, 640, 2}}), &busy);
    Task& third = NewTask({}, &busy);
    InTransaction([&] { third.quantity.Set(520.0); });
    EXPECT_TRUE(HasElements(third.GetIntervals(), {{120, 640, 1}}));

    // A location without length offers no range to spread over, so the element from 0 to 1 is
    // used, as at the root location.
    Location& point = NewLocation(300, 300);
    Task& fourth = NewTask({}, &point);
    InTransaction([&] { fourth.quantity.Set(7.0); });
    EXPECT_TRUE(HasElements(fourth.GetIntervals(), {{0, 1, 7}}));
}

TEST_F(TaskQuantityTest, UnsetQuantityClearsAndNegativeQuantityFails)
{
    Task& task = NewTask(MakeMap({{0, 10, 4}}));
    // The negative value is refused as a whole; the next line confirms that the old density of 4
    // is still there.
    EXPECT_EQ(CodeOf([&] { task.quantity.Set(-1.0); }), ExceptionCode::NEGATIVE);
    EXPECT_TRUE(HasElements(task.GetIntervals(), {{0, 10, 4}}));

    // Unsetting differs from setting 0: the elements disappear, and with them the stations and the
    // centre. The remaining quantity still answers 0 and not an empty optional.
    InTransaction([&] { task.quantity.Set(std::nullopt); });
    EXPECT_TRUE(task.intervals.GetStored().empty());
    EXPECT_FALSE(task.GetQuantity().has_value());
    EXPECT_FALSE(task.GetStartStation().has_value());
    EXPECT_FALSE(task.GetEndStation().has_value());
    EXPECT_FALSE(task.GetCenterOfMass().has_value());
    EXPECT_EQ(task.GetRemainingQuantity(), std::optional<double>(0.0));
}

TEST_F(TaskQuantityTest, SumTaskHasNoQuantityAndIgnoresSettingIt)
{
    // The parent gets its map while it is still a leaf. The child added next turns it into a sum
    // task, which hides the map without erasing it.
    Task& parent = NewTask(MakeMap({{0, 10, 1}}));
    NewTask(MakeMap({{0, 5, 1}}), nullptr, &parent);
    ASSERT_TRUE(parent.IsSumTask());
    EXPECT_FALSE(parent.GetQuantity().has_value());
    EXPECT_FALSE(parent.GetRemainingQuantity().has_value());
    EXPECT_TRUE(parent.GetIntervals().empty());
    // The call succeeds silently, and the stored map proves that nothing was written.
    InTransaction([&] { parent.SetQuantity(30.0); });
    EXPECT_TRUE(HasElements(parent.intervals.GetStored(), {{0, 10, 1}}));
}

TEST_F(TaskQuantityTest, StationSettersMoveOrStretchTheDistribution)
{
    enum Which { START, END, CENTER };
    struct Case {
        const char* what;
        QuantityIntervalMap initial;
        Which which;
        double value;
        std::vector<Element> expected;
    };
    const QuantityIntervalMap thirty = MakeMap({{0, 10, 3}});
    // A station on the near side of the opposite end stretches and keeps the amounts: 30 units on
    // 4 to 10 give density 5. A station at or beyond that end would leave no length, so the whole
    // distribution moves unchanged, and 1e-10 before the end already counts as at it. The weighted
    // centre of the two-element map is (10 x 5 + 30 x 15) / 40 = 12.5, so moving it to 22.5 shifts
    // by 10. An empty map gets a length of 10 with density 0.
    const Case cases[] = {
        {"start stretches", thirty, START, 4, {{4, 10, 5}}},
        {"start beyond the end moves", thirty, START, 15, {{15, 25, 3}}},
        {"start at the end within the tolerance moves", thirty, START, 10 - 1e-10, {{10, 20, 3}}},
        {"end before the start moves", thirty, END, -2, {{-12, -2, 3}}},
        {"end stretches", thirty, END, 20, {{0, 20, 1.5}}},
        {"centre moves", thirty, CENTER, 8, {{3, 13, 3}}},
        {"stretch keeps every element's amount", MakeMap({{0, 10, 1}, {10, 20, 3}}), START, 10,
         {{10, 15, 2}, {15, 20, 6}}},
        {"centre moves by the weighted centre", MakeMap({{0, 10, 1}, {10, 20, 3}}), CENTER, 22.5,
         {{10, 20, 1}, {20, 30, 3}}},
        {"start of an empty distribution", MakeMap({}), START, 7, {{7, 17, 0}}},
        {"end of an empty distribution", MakeMap({}), END, 7, {{-3, 7, 0}}},
        {"centre of an empty distribution", MakeMap({}), CENTER, 7, {{2, 12, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Task& task = NewTask(c.initial);
        InTransaction([&] {
            switch (c.which) {
            case START:
                task.startStation.Set(c.value);
                break;
            case END:
                task.endStation.Set(c.value);
                break;
            case CENTER:
                task.centerOfMass.Set(c.value);
                break;
            }
        });
        EXPECT_TRUE(HasElements(task.GetIntervals(), c.expected));
    }
}

TEST_F(TaskQuantityTest, StationChangeIsUndoneAsAnIntervalsChange)
{
    Task& task = NewTask(MakeMap({{0, 10, 1}, {10, 20, 3}}));
    // The length shrinks from 20 to 15, a factor of 0.75. The inner border moves from 10 to 5 +
    // 7.5 = 12.5, and the densities grow by 4/3 so that the amounts 10 and 30 stay.
    InTransaction([&] { task.startStation.Set(5.0); });
    EXPECT_TRUE(HasElements(task.GetIntervals(), {{5, 12.5, 4.0 / 3.0}, {12.5, 20, 4}}));
    // One undo restores both elements, so the station setter leaves a single step behind.
    Undo();
    EXPECT_TRUE(HasElements(task.GetIntervals(), {{0, 10, 1}, {10, 20, 3}}));
    InTransaction([&] { task.startStation.Set(std::nullopt); });
    EXPECT_TRUE(task.GetIntervals().empty());
}

TEST_F(TaskQuantityTest, AddReplaceAndRemove)
{
    Task& task = NewTask(MakeMap({{5, 15, 1}}));
    // The third argument is an amount, not a density, and the last one permits overlap. The new
    // range shares 5 to 10 with the existing element, so it is refused.
    EXPECT_EQ(CodeOf([&] { task.Add(0, 10, 5, false); }), ExceptionCode::QUANTITIES_INTERSECT);
    EXPECT_EQ(CodeOf([&] { task.Add(20, 30, -1, false); }), ExceptionCode::NEGATIVE);
    EXPECT_EQ(CodeOf([&] { task.Add(30, 20, 1, true); }),
              ExceptionCode::BEGIN_STATION_GREATER_THAN_OR_EQUAL_TO_END_STATION);
    InTransaction([&] { task.Add(15, 20, 5, false); });  // touching is no overlap
    EXPECT_TRUE(HasElements(task.GetIntervals(), {{5, 15, 1}, {15, 20, 1}}));
    // An amount of 20 over a length of 10 adds density 2. Where the ranges overlap the densities
    // sum up, 1 + 2 = 3 from 5 to 10, and the old element is split at the new borders.
    InTransaction([&] { task.Add(0, 10, 20, true); });
    EXPECT_TRUE(HasElements(task.GetIntervals(), {{0, 5, 2}, {5, 10, 3}, {10, 15, 1}, {15, 20, 1}}));

    Task& moved = NewTask(MakeMap({{0, 10, 1}, {40, 50, 1}}));
    // The first two stations name the range to clear, the next two the range to fill: 40 units
    // over 20 to 30 give density 4.
    InTransaction([&] { moved.Replace(0, 10, 20, 30, 40, false); });
    EXPECT_TRUE(HasElements(moved.GetIntervals(), {{20, 30, 4}, {40, 50, 1}}));
    // The failed overlap test comes after the old range is erased; the rollback restores it.
    EXPECT_EQ(CodeOf([&] { moved.Replace(20, 30, 45, 60, 1, false); }), ExceptionCode::QUANTITIES_INTERSECT);
    EXPECT_TRUE(HasElements(moved.GetIntervals(), {{20, 30, 4}, {40, 50, 1}}));
    // With overlap permitted, Replace overwrites where Add sums. From 45 to 50 the result is the
    // new density 30 / 15 = 2 and not 3, and the old element is left with 40 to 45.
    InTransaction([&] { moved.Replace(20, 30, 45, 60, 30, true); });
    EXPECT_TRUE(HasElements(moved.GetIntervals(), {{40, 45, 1}, {45, 60, 2}}));
    // Equal begin and end are refused as well as reversed ones, since a range without length could
    // hold no amount.
    EXPECT_EQ(CodeOf([&] { moved.Replace(0, 10, 5, 5, 1, true); }),
              ExceptionCode::BEGIN_STATION_GREATER_THAN_OR_EQUAL_TO_END_STATION);

    Task& cut = NewTask(MakeMap({{0, 10, 1}}));
    // Removing from the middle splits the element in two and keeps the density, so the quantity
    // drops from 10 to 8.
    InTransaction([&] { cut.Remove(2, 4); });
    EXPECT_TRUE(HasElements(cut.GetIntervals(), {{0, 2, 1}, {4, 10, 1}}));
    EXPECT_NEAR(*cut.GetQuantity(), 8, 1e-12);
    EXPECT_EQ(CodeOf([&] { cut.Remove(4, 2); }), ExceptionCode::BEGIN_STATION_GREATER_THAN_OR_EQUAL_TO_END_STATION);
}

TEST_F(TaskQuantityTest, NegativeDensitiesAreRefused)
{
    Task& task = NewTask(MakeMap({{0, 10, 1}}));
    // One negative element is enough to refuse the map, even when the others are valid.
    EXPECT_EQ(CodeOf([&] { task.CheckIntervals(MakeMap({{0, 10, 1}, {10, 20, -0.5}})); }), ExceptionCode::NEGATIVE);
    // Negative zero compares equal to zero and passes, so a result such as -0.0 from a calculation
    // causes no exception.
    EXPECT_NO_THROW(task.CheckIntervals(MakeMap({{0, 10, -0.0}})));
    EXPECT_EQ(CodeOf([&] { task.intervals.Set(MakeMap({{0, 10, 2}, {10, 20, -1}})); }), ExceptionCode::NEGATIVE);
    EXPECT_TRUE(HasElements(task.GetIntervals(), {{0, 10, 1}}));
}

TEST_F(TaskQuantityTest, LeafCompletionFollowsTheActuals)
{
    struct Case {
        std::vector<double> amounts;
        double stored;
        double expected;
    };
    // The task holds 10 x 4 = 40. Actual amounts of 10 and 20 make 30 / 40 = 0.75, overriding the
    // stored 0.1. Amounts of 50 in total are capped at 1. Without actuals the stored value is
    // used, and that is also the condition for editing it.
    const Case cases[] = {{{10, 20}, 0.1, 0.75}, {{30, 20}, 0.1, 1.0}, {{}, 0.1, 0.1}};
    for (const Case& c : cases) {
        Task& task = NewTask(MakeMap({{0, 10, 4}}));
        InTransaction([&] {
            task.completion.Set(c.stored);
            Task::ActualList list;
            for (double amount : c.amounts) {
                list.emplace_back(0.0, 10.0, amount, date::Date(), date::Date());
            }
            task.actuals.Set(list);
        });
        EXPECT_DOUBLE_EQ(task.GetCompletion(), c.expected);
        EXPECT_EQ(task.IsCompletionEditable(), c.amounts.empty());
    }
}

TEST_F(TaskQuantityTest, SumCompletionWeighsLeavesByDuration)
{
    struct Leaf {
        double completion;
        date::TimeDuration duration;
    };
    struct Case {
        const char* what;
        std::vector<Leaf> leaves;
        double expected;
    };
    // Completion is the mean of the leaves weighted by duration, as in (0 x 3 + 1 x 1) / 4 = 0.25.
    // When no leaf has a duration they count equally, so 0.5 and 1 give 0.75.
    const Case cases[] = {
        // The leaf without duration weighs the mean 3 h: (0.2 x 2 + 1 x 3 + 0.5 x 4) / 9.
        {"zero weight becomes the mean", {{0.2, date::Hours(2)}, {1.0, date::Seconds(0)}, {0.5, date::Hours(4)}},
         0.6},
        {"no durations weigh alike", {{0.5, date::TimeDuration()}, {1.0, date::TimeDuration()}}, 0.75},
        {"durations weigh", {{0.0, date::Hours(3)}, {1.0, date::Hours(1)}}, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Task& parent = NewTask();
        for (const Leaf& leaf : c.leaves) {
            Task& child = NewTask({}, nullptr, &parent);
            InTransaction([&] {
                child.completion.Set(leaf.completion);
                child.duration.Set(leaf.duration);
            });
        }
        EXPECT_NEAR(parent.GetCompletion(), c.expected, 1e-12);
        EXPECT_FALSE(parent.IsCompletionEditable());
    }
}

TEST_F(TaskQuantityTest, SetCompletionStoresNoNegativeValue)
{
    Task& task = NewTask();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double value;
        double stored;
    };
    // Negative values and NaN are stored as 0, while 1.5 is stored uncapped. The order matters:
    // NaN follows 1.5 on the same task, which proves that it writes 0 and does not just leave the
    // old value.
    const Case cases[] = {{-0.2, 0}, {1.5, 1.5}, {nan, 0}, {0.4, 0.4}};
    for (const Case& c : cases) {
        InTransaction([&] { task.SetCompletion(c.value); });
        EXPECT_EQ(task.completion.GetStored(), c.stored);
    }
}

TEST_F(TaskQuantityTest, AmountsAroundAStationAndStationAtAnAmount)
{
    Task& task = NewTask(MakeMap({{0, 10, 1}, {10, 20, 3}}));
    struct Around {
        double station, before, after;
    };
    // The total is 10 + 30 = 40, and both sides add up to it. Up to station 15 lie 10 units of the
    // first element and 5 x 3 of the second, 25 in all. A station before the distribution has
    // nothing before it.
    const Around around[] = {{0, 0, 40}, {-5, 0, 40}, {20 - 1e-10, 40, 0}, {15, 25, 15}, {5, 5, 35}};
    for (const Around& c : around) {
        SCOPED_TRACE(c.station);
        const auto [before, after] = GetAmountsAroundStation(task, c.station);
        EXPECT_NEAR(before, c.before, 1e-9);
        EXPECT_NEAR(after, c.after, 1e-9);
    }
    struct At {
        double amount, after, before, station;
    };
    // This is the inverse lookup. For 25, the first element supplies 10 and the remaining 15 at
    // density 3 reach 5 further, to station 15. An amount beyond the total of 40 stops at the end,
    // station 20.
    const At at[] = {{0, 40, 0, 0}, {25, 15, 25, 15}, {40, 0, 40, 20}, {50, 0, 40, 20}};
    for (const At& c : at) {
        SCOPED_TRACE(c.amount);
        const StationAtAmount result = GetStationAtAmount(task, c.amount);
        EXPECT_NEAR(result.after, c.after, 1e-9);
        EXPECT_NEAR(result.before, c.before, 1e-9);
        EXPECT_NEAR(result.station, c.station, 1e-9);
    }
    // A task without elements yields zero on both sides and needs no check by the caller.
    Task& empty = NewTask();
    const auto [before, after] = GetAmountsAroundStation(empty, 3);
    EXPECT_EQ(before, 0);
    EXPECT_EQ(after, 0);
}

TEST_F(TaskQuantityTest, AutomaticDurationFollowsEveryDistributionEdit)
{
    Location& road = NewLocation(0, 1000);
    Material& material = NewMaterial();
    Task& task = NewTask(MakeMap({{0, 10, 1}}), &road);
    InTransaction([&] {
        auto* crew = new Resource(GetProject());
        crew->NotifyCreated();
        crew->SetProductionRate(&material, 2.0);
        task.material.Set(&material);
        task.resourceUnits.Set({{crew, 1.0}});
    });
    // The steps below are meaningless unless the duration is derived, so the test stops here if it
    // is not.
    ASSERT_TRUE(task.IsAutomaticDuration());
    struct Step {
        const char* what;
        std::function<void()> edit;
        long long seconds;  // quantity / 2 per second, rounded up
    };
    // The steps build on one another. The quantity goes 100, 141, 120 and 70, where removing 0 to
    // 5 takes half of the 100 units lying on 0 to 10. Rounding up shows at 141 / 2 = 70.5, which
    // gives 71, and at 3 / 2, which gives 2.
    const Step steps[] = {
        {"quantity", [&] { task.quantity.Set(100.0); }, 50},
        {"add", [&] { task.Add(10, 20, 41, false); }, 71},
        {"replace", [&] { task.Replace(10, 20, 10, 20, 20, false); }, 60},
        {"remove", [&] { task.Remove(0, 5); }, 35},
        {"intervals", [&] { task.intervals.Set(MakeMap({{0, 3, 1}})); }, 2},
        {"end station keeps the amount", [&] { task.endStation.Set(30.0); }, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        InTransaction(step.edit);
        ASSERT_TRUE(task.duration().IsValid());
        EXPECT_EQ(task.duration().GetTotalSeconds(), step.seconds);
    }
}

TEST_F(TaskQuantityTest, DistributionEditsAskForTimingsOnlyWithMaterialDependencies)
{
    Material& first = NewMaterial();
    Material& second = NewMaterial();
    Material& plain = NewMaterial();
    InTransaction([&] { second.SetPredecessor(first, date::Seconds(0)); });
    Task& dependent = NewTask(MakeMap({{0, 10, 1}}));
    Task& independent = NewTask(MakeMap({{0, 10, 1}}));
    InTransaction([&] {
        dependent.material.Set(&second);
        independent.material.Set(&plain);
        // Automatic duration is switched off for both tasks, so that the material dependency
        // remains the difference under test.
        dependent.autoDuration.Set(false);
        independent.autoDuration.Set(false);
    });
    ASSERT_TRUE(dependent.HasMaterialDependencies());
    ASSERT_FALSE(independent.HasMaterialDependencies());
    // The flag belongs to the project, not to the task. The independent task goes first, so a
    // request made for the dependent one cannot already have set it.
    for (Task* task : {&independent, &dependent}) {
        // The transaction is opened by hand because the flag has to be read between the edit and
        // the commit.
        serialization::Transaction transaction(Manager().GetTransactionManager());
        task->Add(20, 30, 5, false);
        // Inside a transaction the request only marks the timings dirty, for the commit.
        EXPECT_EQ(GetProject().timingsDirty(), task == &dependent);
        transaction.Commit("add");
    }
}

TEST_F(TaskQuantityTest, HauledQuantitiesCountTheHaulsOfTheMassUsage)
{
    Material& cutMaterial = NewMaterial();
    Material& fillMaterial = NewMaterial();
    // The fill material names the cut material as its source before any haul between the two tasks
    // is created.
    InTransaction([&] { fillMaterial.AddOrUpdateSource(cutMaterial, 1.0); });
    Location& road = NewLocation(0, 1000);
    Task& cut = NewTask(MakeMap({{0, 100, 2}}), &road);
    Task& fill = NewTask(MakeMap({{500, 600, 1}}), &road);
    Task& none = NewTask(MakeMap({{0, 10, 1}}), &road);
    InTransaction([&] {
        cut.material.Set(&cutMaterial);
        fill.material.Set(&fillMaterial);
        // Two hauls of 100 and 50 make 150. The cut holds 100 x 2 = 200 and keeps 50 unhauled; the
        // fill holds 100 x 1 = 100, less than it receives.
        for (double amount : {100.0, 50.0}) {
            auto* haul = new Haul(cut, 0, 50, 100, fill, 500, 550, 600, amount, cutMaterial, nullptr, 500, Route(),
                                  date::Date(), date::Date(), false);
            haul->NotifyCreated();
        }
    });
    EXPECT_EQ(cut.GetOutgoingHauls().size(), 2u);
    EXPECT_EQ(cut.GetHauledQuantity(), std::optional<double>(150.0));
    EXPECT_EQ(cut.GetUnhauledQuantity(), std::optional<double>(50.0));
    EXPECT_EQ(fill.GetHauledQuantity(), std::optional<double>(150.0));
    EXPECT_EQ(fill.GetUnhauledQuantity(), std::optional<double>(0.0));  // over-hauled, never below 0
    // A task that has neither material nor hauls answers with an empty optional, which is distinct
    // from a hauled quantity of 0.
    EXPECT_FALSE(none.GetHauledQuantity().has_value());
    EXPECT_FALSE(none.GetUnhauledQuantity().has_value());

    // Once the task need not be hauled, nothing counts as unhauled, although 50 of its 200 units
    // have no haul.
    InTransaction([&] { cut.mustHaul.Set(false); });
    EXPECT_EQ(cut.GetUnhauledQuantity(), std::optional<double>(0.0));
}

}  // namespace
}  // namespace mw::domain::test
