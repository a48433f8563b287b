#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>
#include <omp.h>

#include "CalculatorTestUtils.h"
#include "TaskTimingTestUtils.h"
#include "date/DateTypes.h"
#include "domain/scheduling/Calendar.h"
#include "haulcalc/Exception.h"
#include "haulcalc/HaulCalculator.h"
#include "haulcalc/Model.h"
#include "haulcalc/ModelTask.h"
#include "serialization/ObjectManager.h"
#include "utils/Exception.h"
#include "utils/Memory.h"
#include "utils/Progress.h"

namespace mw::haulcalc::test {
namespace {

using domain::Task;

class HaulCalculatorTest : public CalculatorTest {
protected:
    /// A must-haul cut of 100 sand at [0, 100), must-haul fills of 60 at [300, 400) and 80
    /// at [900, 1000), and a borrow pit (a cut that need not go) of 500 at [1100, 1200),
    /// all on one road: distances are the gaps between the centres.
    void MakeRoad()
    {
        InTransaction([this] {
            domain::Material* borrow = MakeMaterial("borrow");
            embankment->AddOrUpdateSource(*borrow, 1.0);
            road = &NewLocation("road");
            cut = &NewTask(*sand, *road, 0, 100, 100);
            fill1 = &NewTask(*embankment, *road, 300, 400, 60);
            fill2 = &NewTask(*embankment, *road, 900, 1000, 80);
            pit = &NewTask(*borrow, *road, 1100, 1200, 500);
            pit->SetMustHaul(false);
        });
    }

    /// The solved hauls as (source, destination, quantity), sorted, for comparing runs.
    static std::vector<std::tuple<const Task*, const Task*, double>> Key(const std::vector<SolvedHaul>& hauls)
    {
        std::vector<std::tuple<const Task*, const Task*, double>> key;
        for (const SolvedHaul& haul : hauls) {
            key.emplace_back(haul.source, haul.destination, haul.quantity);
        }
        std::sort(key.begin(), key.end());
        return key;
    }

    struct Expected {
        Task* HaulCalculatorTest::*source;
        Task* HaulCalculatorTest::*destination;
        double quantity;
        double destinationQuantity;
        double distance;
    };

    /// The calculated hauls of the project are exactly the expected ones.
    void ExpectCalculatedHauls(const std::vector<Expected>& expected)
    {
        std::vector<const domain::Haul*> calculated;
        for (const domain::Haul* haul : GetAllHauls()) {
            if (haul->calculated()) {
                calculated.push_back(haul);
            }
        }
        ASSERT_EQ(calculated.size(), expected.size());
        for (const Expected& e : expected) {
            auto it = std::find_if(calculated.begin(), calculated.end(), [&](const domain::Haul* haul) {
                return haul->GetSource() == this->*e.source && haul->destination() == this->*e.destination;
            });
            ASSERT_NE(it, calculated.end()) << (this->*e.source)->name() << " -> " << (this->*e.destination)->name();
            EXPECT_NEAR((*it)->quantity(), e.quantity, 1e-6);
            EXPECT_NEAR((*it)->destinationQuantity(), e.destinationQuantity, 1e-6);
            EXPECT_NEAR((*it)->distance(), e.distance, 1e-9);
            EXPECT_FALSE((*it)->startTime().IsValid());
            EXPECT_FALSE((*it)->finishTime().IsValid());
        }
    }

public:
    domain::Location* road = nullptr;
    Task* cut = nullptr;
    Task* fill1 = nullptr;
    Task* fill2 = nullptr;
    Task* pit = nullptr;
    Task* crusherTask = nullptr;
    Task* gravelTask = nullptr;
};

TEST_F(HaulCalculatorTest, PlanModeFindsTheCheapestBalance)
{
    // The cut must go: x1 to fill 1, x2 to fill 2 (x1 + x2 = 100); the pit makes up the
    // rest. Cost 300 x1 + 900 x2 + 800 (60 - x1) + 200 (80 - x2) = 64000 - 500 x1 + 700 x2,
    // least at x1 = 60, x2 = 40: 62000, the pit sending 40 to fill 2.
    MakeRoad();
    const auto [objective, count] = Calculate();
    EXPECT_NEAR(objective, 62000, 1e-6);
    EXPECT_EQ(count, 3);
    ExpectCalculatedHauls({{&HaulCalculatorTest::cut, &HaulCalculatorTest::fill1, 60, 60, 300},
                           {&HaulCalculatorTest::cut, &HaulCalculatorTest::fill2, 40, 40, 900},
                           {&HaulCalculatorTest::pit, &HaulCalculatorTest::fill2, 40, 40, 200}});
}

TEST_F(HaulCalculatorTest, FacilityBalanceAndConversions)
{
    // A cut of 100 sand at [0, 100); a crusher at [500, 510) turning sand 1:1 into gravel,
    // able to take 1000; a gravel fill of 50 at [1000, 1100) and a sand fill of 40 at
    // [200, 300) (1 m3 of sand fills 0.8 m3). The gravel fill needs 50 through the
    // crusher, the sand fill 50 sand: 50 x 455 + 50 x 545 + 50 x 200 = 60000.
    InTransaction([this] {
        road = &NewLocation("road");
        cut = &NewTask(*sand, *road, 0, 100, 100);
        crusherTask = &NewTask(*crusher, *road, 500, 510, 1000);
        gravelTask = &NewTask(*gravelFill, *road, 1000, 1100, 50);
        fill1 = &NewTask(*sandFill, *road, 200, 300, 40);
    });
    const auto [objective, count] = Calculate();
    EXPECT_NEAR(objective, 60000, 1e-6);
    EXPECT_EQ(count, 3);
    ExpectCalculatedHauls({{&HaulCalculatorTest::cut, &HaulCalculatorTest::crusherTask, 50, 50, 455},
                           {&HaulCalculatorTest::crusherTask, &HaulCalculatorTest::gravelTask, 50, 50, 545},
                           {&HaulCalculatorTest::cut, &HaulCalculatorTest::fill1, 50, 40, 200}});
    for (const domain::Haul* haul : cut->GetOutgoingHauls()) {
        EXPECT_EQ(haul->refined(), haul->destination() == crusherTask ? gravel : nullptr);
    }
}

TEST_F(HaulCalculatorTest, RowMaximaAreTheChunksLessTheManualHauls)
{
    // A cut of 60 over [10, 70) cut at every 20 stations: 10, 20, 20, 10. A manual haul of
    // 15 over the whole stretch takes a quarter of each; an earlier calculated haul of 30
    // counts as gone.
    InTransaction([this] {
        GetProject().stationResolution.Set(20.0);
        road = &NewLocation("road");
        cut = &NewTask(*sand, *road, 10, 70, 60);
        fill1 = &NewTask(*embankment, *road, 300, 400, 100);
        NewHaul(*cut, *fill1, 15, false);
        NewHaul(*cut, *fill1, 30, true);
    });
    HaulCalculator calculator(GetProject(), *GetProject().rootTask.Get());
    std::atomic<bool> cancel{false};
    calculator.Prepare(cancel);
    const std::vector<haulcalc::Task*> tasks = calculator.GetModel().GetTasks();
    ASSERT_EQ(tasks.size(), 2u);
    const haulcalc::Task& modelCut = *tasks[0];
    const haulcalc::Task& modelFill = *tasks[1];
    ASSERT_EQ(modelCut.GetRows(), 4);
    const double expected[] = {7.5, 15, 15, 7.5};
    for (int row = 0; row < 4; ++row) {
        EXPECT_NEAR(*modelCut.GetRowMaximum(row), expected[row], 1e-9) << row;
        EXPECT_EQ(calculator.GetChunk(modelCut, row).task, cut);
    }
    EXPECT_NEAR(calculator.GetChunk(modelCut, 0).amountStart, 10, 1e-9);
    EXPECT_NEAR(calculator.GetChunk(modelCut, 3).amountEnd, 70, 1e-9);
    // The fill (100 over [300, 400)) is cut into five rows of 20, less 3 each.
    ASSERT_EQ(modelFill.GetRows(), 5);
    for (int row = 0; row < 5; ++row) {
        EXPECT_NEAR(*modelFill.GetRowMaximum(row), 17, 1e-9) << row;
    }
    EXPECT_THROW(calculator.GetChunk(modelCut, 4), std::runtime_error);
}

TEST_F(HaulCalculatorTest, ManualHaulsSurviveAndACalculationReplacesTheLast)
{
    // A manual 20 from the cut to fill 2 leaves cut 80, fill 1 60, fill 2 60:
    // 60000 - 500 x1 + 700 x2 with x1 + x2 = 80 is least at x1 = 60, x2 = 20: 44000.
    MakeRoad();
    const serialization::ObjectIdType manualId =
        InTransaction([this] { return NewHaul(*cut, *fill2, 20, false).GetObjectId(); });
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const auto [objective, count] = Calculate();
        EXPECT_NEAR(objective, 44000, 1e-6);
        EXPECT_EQ(count, 3);
        EXPECT_EQ(GetAllHauls().size(), 4u);
        EXPECT_NE(Manager().GetObjectManager().GetObject(manualId), nullptr);
        ExpectCalculatedHauls({{&HaulCalculatorTest::cut, &HaulCalculatorTest::fill1, 60, 60, 300},
                               {&HaulCalculatorTest::cut, &HaulCalculatorTest::fill2, 20, 20, 900},
                               {&HaulCalculatorTest::pit, &HaulCalculatorTest::fill2, 40, 40, 200}});
    }
}

TEST_F(HaulCalculatorTest, IndependentGroupsGiveTheSameHaulsTogetherOrApart)
{
    // Two subtrees on two roads without a link, each balanced within itself first: solved
    // in one calculation or one subtree at a time, the hauls are the same.
    Task* left = nullptr;
    Task* right = nullptr;
    InTransaction([&] {
        for (Task** group : {&left, &right}) {
            *group = &NewGroup();
            (*group)->haulConstraint.Set(domain::TaskHaulConstraint::PreferInternal);
            domain::Location& location = NewLocation("road");
            NewTask(*sand, location, 0, 100, 100, *group);
            NewTask(*sand, location, 2000, 2100, 50, *group);
            NewTask(*embankment, location, 500, 600, 70, *group);
            NewTask(*embankment, location, 1500, 1600, 90, *group);
        }
    });
    std::atomic<bool> cancel{false};
    HaulCalculator together(GetProject(), *GetProject().rootTask.Get());
    together.Prepare(cancel);
    together.Solve(cancel);
    std::vector<SolvedHaul> apart;
    double apartObjective = 0;
    for (Task* group : {left, right}) {
        HaulCalculator calculator(GetProject(), *group);
        calculator.Prepare(cancel);
        calculator.Solve(cancel);
        apart.insert(apart.end(), calculator.GetSolvedHauls().begin(), calculator.GetSolvedHauls().end());
        apartObjective += calculator.GetObjective();
    }
    // Each road: 150 cut, 160 fill; the near cut fills the near fill (70 at 500) and 30 of
    // the far one (1500), the far cut sends its 50 to 1500: 70 x 500 + 30 x 1500 + 50 x 500.
    EXPECT_NEAR(together.GetObjective(), 2 * 105000, 1e-6);
    EXPECT_NEAR(apartObjective, together.GetObjective(), 1e-6);
    EXPECT_EQ(together.GetSolvedHauls().size(), 6u);
    EXPECT_EQ(Key(apart), Key(together.GetSolvedHauls()));
}

/// What Prepare and Solve gave on a number of threads.
struct SolvedRun {
    std::vector<SolvedHaul> hauls;
    double objective = 0;
};

/// Prepare and Solve of the whole project on a number of threads.
SolvedRun RunOn(domain::Project& project, int threads)
{
    omp_set_num_threads(threads);
    std::atomic<bool> cancel{false};
    HaulCalculator calculator(project, *project.rootTask.Get());
    calculator.Prepare(cancel);
    calculator.Solve(cancel);
    return SolvedRun{calculator.GetSolvedHauls(), calculator.GetObjective()};
}

/// Every solved haul alike, field by field, in the same order.
void ExpectSameRun(const SolvedRun& one, const SolvedRun& many)
{
    EXPECT_EQ(many.objective, one.objective);
    ASSERT_EQ(many.hauls.size(), one.hauls.size());
    for (std::size_t i = 0; i < one.hauls.size(); ++i) {
        SCOPED_TRACE(i);
        const SolvedHaul& a = one.hauls[i];
        const SolvedHaul& b = many.hauls[i];
        EXPECT_EQ(std::tie(a.source, a.destination, a.sourceMaterial, a.refined, a.route),
                  std::tie(b.source, b.destination, b.sourceMaterial, b.refined, b.route));
        EXPECT_EQ(std::tie(a.sourceStartStation, a.sourceCenterStation, a.sourceEndStation,
                           a.destinationStartStation, a.destinationCenterStation, a.destinationEndStation),
                  std::tie(b.sourceStartStation, b.sourceCenterStation, b.sourceEndStation,
                           b.destinationStartStation, b.destinationCenterStation, b.destinationEndStation));
        EXPECT_EQ(a.quantity, b.quantity);
        EXPECT_EQ(a.distance, b.distance);
        EXPECT_EQ(std::tie(a.startTime, a.finishTime), std::tie(b.startTime, b.finishTime));
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
}

TEST_F(HaulCalculatorTest, AnyNumberOfThreadsGivesTheSameHaulsInTheSameOrder)
{
    // A generated job on four roads: the first two joined by a ramp, the last two on
    // their own, so the model falls into several closures solved side by side; a
    // PreferInternal group on the first road adds a scope that is solved first. Each road
    // has cuts, sand and gravel fills and a crusher, cut into rows by the resolution.
    InTransaction([this] {
        GetProject().stationResolution.Set(50.0);
        std::mt19937 random(20261226);
        std::uniform_real_distribution<double> station(0.0, 1800.0);
        std::uniform_real_distribution<double> amount(100.0, 400.0);
        std::vector<domain::Location*> roads;
        for (int r = 0; r < 4; ++r) {
            roads.push_back(&NewLocation("road " + std::to_string(r)));
        }
        NewIntersection(*roads[0], 1000, *roads[1], 0, 150);
        Task& group = NewGroup();
        group.haulConstraint.Set(domain::TaskHaulConstraint::PreferInternal);
        for (domain::Location* location : roads) {
            Task* parent = location == roads[0] ? &group : nullptr;
            for (int i = 0; i < 6; ++i) {
                const double from = station(random);
                NewTask(*sand, *location, from, from + 200, amount(random), parent);
            }
            for (int i = 0; i < 4; ++i) {
                const double from = station(random);
                NewTask(*sandFill, *location, from, from + 200, amount(random), parent);
            }
            for (int i = 0; i < 2; ++i) {
                const double from = station(random);
                NewTask(*gravelFill, *location, from, from + 150, amount(random), parent);
            }
            const double at = station(random);
            NewTask(*crusher, *location, at, at + 10, 2000, parent);
        }
    });
    const RestoreThreadCount restore;
    const SolvedRun one = RunOn(GetProject(), 1);
    ASSERT_GT(one.hauls.size(), 20u);
    ASSERT_GT(one.objective, 0);
    ASSERT_TRUE(std::any_of(one.hauls.begin(), one.hauls.end(), [](const SolvedHaul& h) { return !h.route.empty(); }));
    for (int count : {2, 3, 8}) {
        SCOPED_TRACE(count);
        ExpectSameRun(one, RunOn(GetProject(), count));
        if (HasFailure()) {
            return;
        }
    }
}

TEST_F(HaulCalculatorTest, AnyNumberOfThreadsGivesTheSameScheduledHauls)
{
    // Day slots on a weekday calendar: cuts and fills on one road working over different,
    // overlapping days of two weeks, so that a cut offers hauls in several slots and the
    // slots of one source are searched apart.
    InTransaction([this] {
        GetProject().useSchedule.Set(true);
        GetProject().stationResolution.Set(50.0);
        GetProject().timeResolution.Set(date::Interval::Day);
        domain::Calendar& weekdays = domain::test::CreateWeekdayCalendar(GetProject());
        road = &NewLocation("road");
        struct Planned {
            domain::Material* material;
            double from;
            double amount;
            int firstDay;
            int lastDay;
        };
        const Planned planned[] = {
            {sand, 0, 300, 4, 8},
            {sand, 400, 200, 5, 7},
            {sand, 900, 250, 11, 13},
            {sand, 1500, 150, 6, 12},
            {embankment, 200, 250, 5, 6},
            {embankment, 700, 300, 7, 12},
            {embankment, 1200, 200, 4, 13},
        };
        for (const Planned& p : planned) {
            Task& task = NewTask(*p.material, *road, p.from, p.from + 200, p.amount);
            const date::Date start = domain::test::At(2024, 3, p.firstDay, 8);
            task.calendar.Set(&weekdays);
            task.constraintType.Set(domain::Task::ConstraintType::MUST_START_ON);
            task.constraintDate.Set(start);
            task.startTime.Set(start);
            task.finishTime.Set(domain::test::At(2024, 3, p.lastDay, 16));
        }
    });
    const RestoreThreadCount restore;
    const SolvedRun one = RunOn(GetProject(), 1);
    ASSERT_GT(one.hauls.size(), 10u);
    // Some source ships in more than one slot.
    std::set<std::pair<const domain::Task*, date::Date>> slots;
    std::set<const domain::Task*> sources;
    for (const SolvedHaul& haul : one.hauls) {
        slots.emplace(haul.source, haul.startTime);
        sources.insert(haul.source);
    }
    ASSERT_GT(slots.size(), sources.size());
    for (int count : {3, 8}) {
        SCOPED_TRACE(count);
        ExpectSameRun(one, RunOn(GetProject(), count));
    }
}

TEST_F(HaulCalculatorTest, PrepareAndSolveOnlyReadTheProject)
{
    // Outside a transaction every change of the project throws; the worker's part runs on
    // its own thread, Apply on this one inside the transaction.
    MakeRoad();
    InTransaction([this] { NewHaul(*cut, *fill1, 10, true); });
    HaulCalculator calculator(GetProject(), *GetProject().rootTask.Get());
    std::atomic<bool> cancel{false};
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            calculator.Prepare(cancel);
            calculator.Solve(cancel);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    worker.join();
    ASSERT_FALSE(failure);
    EXPECT_EQ(GetAllHauls().size(), 1u);
    const auto [objective, count] = InTransaction([&] { return calculator.Apply(); });
    EXPECT_NEAR(objective, 62000, 1e-6);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(GetAllHauls().size(), 3u);
}

TEST_F(HaulCalculatorTest, ACancelledRunChangesNothing)
{
    MakeRoad();
    const serialization::ObjectIdType oldId =
        InTransaction([this] { return NewHaul(*cut, *fill1, 10, true).GetObjectId(); });
    // Cancelled before the model is built, and between building it and the solve.
    const std::function<void(HaulCalculator&, std::atomic<bool>&)> runs[] = {
        [](HaulCalculator& c, std::atomic<bool>& cancel) {
            cancel = true;
            c.Calculate(cancel);
        },
        [](HaulCalculator& c, std::atomic<bool>& cancel) {
            c.Prepare(cancel);
            cancel = true;
            c.Solve(cancel);
        },
    };
    for (const auto& run : runs) {
        serialization::Transaction transaction(Manager().GetTransactionManager());
        HaulCalculator calculator(GetProject(), *GetProject().rootTask.Get());
        std::atomic<bool> cancel{false};
        EXPECT_THROW(run(calculator, cancel), utils::UserCancelledException);
        EXPECT_EQ(GetAllHauls().size(), 1u);
        EXPECT_NE(Manager().GetObjectManager().GetObject(oldId), nullptr);
    }
}

TEST_F(HaulCalculatorTest, ScheduleModeHaulsInTheSlotsBothEndsShare)
{
    // Weekday calendar 08-16. The cut of 100 works Mon 4 and Tue 5 March 2024 (16 hours,
    // 50 a day), the fill of 100 Tue 5 and Wed 6. By day, a cut ships up to its finish and
    // a fill takes from its start, so they share Tuesday alone, where each can do one
    // day's 50. By week both fall into the week from Sunday 3 March and all 100 go.
    struct Case {
        date::Interval resolution;
        int slots;
        double quantity;
        date::Date start;
        date::Date finish;
    };
    const Case cases[] = {
        {date::Interval::Day, 5, 50, domain::test::At(2024, 3, 5), domain::test::At(2024, 3, 6)},
        {date::Interval::Week, 3, 100, domain::test::At(2024, 3, 3), domain::test::At(2024, 3, 10)},
    };
    InTransaction([this] {
        GetProject().useSchedule.Set(true);
        domain::Calendar& weekdays = domain::test::CreateWeekdayCalendar(GetProject());
        road = &NewLocation("road");
        cut = &NewTask(*sand, *road, 0, 100, 100);
        fill1 = &NewTask(*embankment, *road, 300, 400, 100);
        for (auto [task, start, finish] : {std::tuple(cut, domain::test::At(2024, 3, 4, 8), domain::test::At(2024, 3, 5, 16)),
                                           std::tuple(fill1, domain::test::At(2024, 3, 5, 8), domain::test::At(2024, 3, 6, 16))}) {
            task->calendar.Set(&weekdays);
            task->constraintType.Set(domain::Task::ConstraintType::MUST_START_ON);
            task->constraintDate.Set(start);
            task->startTime.Set(start);
            task->finishTime.Set(finish);
        }
    });
    ASSERT_EQ(cut->startTime(), domain::test::At(2024, 3, 4, 8));
    ASSERT_EQ(fill1->finishTime(), domain::test::At(2024, 3, 6, 16));
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.resolution));
        InTransaction([&] { GetProject().timeResolution.Set(c.resolution); });
        HaulCalculator calculator(GetProject(), *GetProject().rootTask.Get());
        std::atomic<bool> cancel{false};
        calculator.Prepare(cancel);
        calculator.Solve(cancel);
        EXPECT_EQ(calculator.GetTimeSlotCount(), c.slots);
        ASSERT_EQ(calculator.GetSolvedHauls().size(), 1u);
        const SolvedHaul& haul = calculator.GetSolvedHauls().front();
        EXPECT_NEAR(haul.quantity, c.quantity, 1e-6);
        EXPECT_EQ(haul.startTime, c.start);
        EXPECT_EQ(haul.finishTime, c.finish);
        EXPECT_NEAR(calculator.GetObjective(), 300 * c.quantity, 1e-6);
        InTransaction([&] { calculator.Apply(); });
        const std::vector<const domain::Haul*> hauls = GetAllHauls();
        ASSERT_EQ(hauls.size(), 1u);
        EXPECT_EQ(hauls.front()->startTime(), c.start);
        EXPECT_EQ(hauls.front()->finishTime(), c.finish);
    }
}

TEST_F(HaulCalculatorTest, PreventOnTheScopeCalculatesNothing)
{
    MakeRoad();
    InTransaction([this] {
        NewHaul(*cut, *fill1, 10, true);
        GetProject().rootTask.Get()->haulConstraint.Set(domain::TaskHaulConstraint::Prevent);
    });
    const auto [objective, count] = Calculate();
    EXPECT_EQ(objective, 0.0);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(GetAllHauls().empty());
}

TEST_F(HaulCalculatorTest, NegativeStationResolutionIsRefused)
{
    InTransaction([this] { GetProject().stationResolution.Set(-1.0); });
    try {
        HaulCalculator calculator(GetProject(), *GetProject().rootTask.Get());
        FAIL() << "constructed";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "HaulCalculator: negative precision");
    }
}

/// The fractions that the progress reports of the process carry, in order.
class ProgressRecorder : public utils::ProgressObserver {
public:
    ProgressRecorder() = default;
    /// Also sets `cancel` at the first report of at least `cancelAt`, as the progress
    /// dialog's Cancel would while the run goes on.
    ProgressRecorder(std::atomic<bool>& cancel, double cancelAt) : m_cancel(&cancel), m_cancelAt(cancelAt) {}

    void OnReport(double fraction) override
    {
        std::lock_guard lock(m_mutex);
        fractions.push_back(fraction);
        if (m_cancel != nullptr && fraction >= m_cancelAt) {
            *m_cancel = true;
        }
    }
    std::vector<double> fractions;

private:
    std::mutex m_mutex;
    std::atomic<bool>* m_cancel = nullptr;
    double m_cancelAt = 1.0;
};

TEST_F(HaulCalculatorTest, ARunReportsItsProgressUpToTheEnd)
{
    MakeRoad();
    // The history's own commits report as well: only the run's reports are kept.
    const std::vector<double> fractions = InTransaction([this] {
        ProgressRecorder recorder;
        std::atomic<bool> cancel{false};
        HaulCalculator calculator(GetProject(), *GetProject().rootTask.Get());
        calculator.Calculate(cancel);
        return recorder.fractions;
    });
    ASSERT_FALSE(fractions.empty());
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    EXPECT_DOUBLE_EQ(fractions.back(), 1.0);
    // Between its start and its end the run says how far it got: the candidates, the
    // closures and the writing of the hauls.
    const auto between = std::count_if(fractions.begin(), fractions.end(), [](double f) { return f > 0 && f < 1; });
    EXPECT_GE(between, 3);
}

TEST_F(HaulCalculatorTest, BuildingTheModelReportsItsProgress)
{
    // Twelve cuts and twelve fills along one road, each cut into chunks of 10: the model
    // tasks and the candidate search each report as they go, not only at their end. On one
    // thread, so that the thread that reports is the one that searches every source.
    const RestoreThreadCount restore;
    omp_set_num_threads(1);
    InTransaction([this] {
        GetProject().stationResolution.Set(10.0);
        road = &NewLocation("road");
        for (int i = 0; i < 12; ++i) {
            NewTask(*sand, *road, 200.0 * i, 200.0 * i + 50, 100);
            NewTask(*embankment, *road, 200.0 * i + 100, 200.0 * i + 150, 100);
        }
    });
    struct Case {
        const char* phase;
        std::function<void(HaulCalculator&, std::atomic<bool>&)> prepare;
        std::function<void(HaulCalculator&, std::atomic<bool>&)> run;
        /// Reports strictly between 0 and 1 at least: one per task, one per cut but the last.
        long reports;
    };
    const auto prepare = [](HaulCalculator& c, std::atomic<bool>& cancel) { c.Prepare(cancel); };
    const Case cases[] = {
        {"model tasks", [](HaulCalculator&, std::atomic<bool>&) {}, prepare, 23},
        {"candidate hauls", prepare,
         [this](HaulCalculator& c, std::atomic<bool>&) { c.CreateCandidateHauls(*GetProject().rootTask.Get()); },
         11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        HaulCalculator calculator(GetProject(), *GetProject().rootTask.Get());
        std::atomic<bool> cancel{false};
        c.prepare(calculator, cancel);
        ProgressRecorder recorder;
        c.run(calculator, cancel);
        std::vector<double> fractions = recorder.fractions;
        EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
        fractions.erase(std::unique(fractions.begin(), fractions.end()), fractions.end());
        const auto between = std::count_if(fractions.begin(), fractions.end(), [](double f) { return f > 0 && f < 1; });
        EXPECT_GE(between, c.reports);
    }
}

TEST_F(HaulCalculatorTest, ARunKeepsNoModelOnceItEndsOrIsCancelled)
{
    // Cancelled once the candidate hauls are in the model (half way through the run's
    // progress), and run to its end: either way the calculator holds no model task, haul or
    // result afterwards, only the hauls written into the project.
    MakeRoad();
    for (const bool cancelled : {true, false}) {
        SCOPED_TRACE(cancelled);
        serialization::Transaction transaction(Manager().GetTransactionManager());
        HaulCalculator calculator(GetProject(), *GetProject().rootTask.Get());
        std::atomic<bool> cancel{false};
        if (cancelled) {
            ProgressRecorder canceller(cancel, 0.5);
            EXPECT_THROW(calculator.Calculate(cancel), utils::UserCancelledException);
        } else {
            EXPECT_EQ(calculator.Calculate(cancel).second, 3);
            EXPECT_EQ(GetAllHauls().size(), 3u);
        }
        EXPECT_TRUE(calculator.GetModel().GetTasks().empty());
        EXPECT_TRUE(calculator.GetSolvedHauls().empty());
    }
}

/// The process's resident bytes.
std::size_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0;
    std::size_t resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

/// The largest resident size at any progress report of a run.
class ResidentPeakRecorder : public utils::ProgressObserver {
public:
    void OnReport(double) override
    {
        std::size_t held = ResidentBytes();
        std::size_t seen = peak.load();
        while (held > seen && !peak.compare_exchange_weak(seen, held)) {
        }
    }
    std::atomic<std::size_t> peak{0};
};

TEST_F(HaulCalculatorTest, ARunGivesTheHeapItFreedBackToTheSystem)
{
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer's allocator holds freed blocks in its quarantine and never hands them
    // back to the system: what this measures is the C library's heap.
    GTEST_SKIP() << "the heap under AddressSanitizer is not the C library's";
#endif
    // A cut and a fill of 600 rows each: some 360,000 candidate hauls made on the team's
    // threads, tens of megabytes in their arenas while the closure is solved.
    InTransaction([this] {
        GetProject().stationResolution.Set(5.0);
        road = &NewLocation("road");
        NewTask(*sand, *road, 0, 3000, 30000);
        NewTask(*embankment, *road, 3000, 6000, 30000);
    });
    for (const bool cancelled : {true, false}) {
        SCOPED_TRACE(cancelled);
        utils::ReleaseFreeMemory();
        const std::size_t before = ResidentBytes();
        ResidentPeakRecorder recorder;
        {
            // The hauls written go again with the transaction, as by an undo.
            serialization::Transaction transaction(Manager().GetTransactionManager());
            HaulCalculator calculator(GetProject(), *GetProject().rootTask.Get());
            std::atomic<bool> cancel{false};
            // Cancelled once the candidate hauls are in the model.
            ProgressRecorder canceller(cancel, cancelled ? 0.5 : 2.0);
            if (cancelled) {
                EXPECT_THROW(calculator.Calculate(cancel), utils::UserCancelledException);
            } else {
                EXPECT_GT(calculator.Calculate(cancel).second, 0);
            }
        }
        const std::size_t rise = recorder.peak - std::min(before, recorder.peak.load());
        ASSERT_GT(rise, std::size_t{20} << 20);
        // The arenas keep their pads and the history its records, not the model's memory.
        EXPECT_LT(ResidentBytes(), before + rise / 4) << "rose by " << (rise >> 20) << " MiB";
    }
}

TEST_F(HaulCalculatorTest, ARunPastTheMemoryBudgetIsRefusedWithAResolutionThatFits)
{
    // A cut and a fill of 100 m each, cut into 10 rows at a station resolution of 10: 100
    // candidate hauls, 25 at 20, 16 at 25. An earlier run's hauls stay as they are.
    InTransaction([this] {
        road = &NewLocation("road");
        cut = &NewTask(*sand, *road, 0, 100, 100);
        fill1 = &NewTask(*embankment, *road, 300, 400, 100);
        std::atomic<bool> cancel{false};
        HaulCalculator(GetProject(), *GetProject().rootTask.Get()).Calculate(cancel);
        GetProject().stationResolution.Set(10.0);
    });
    // The hauls as (source, destination, quantity): a rolled back run brings them back as
    // objects of their own.
    auto hauls = [this] {
        std::vector<std::tuple<const Task*, const Task*, double>> key;
        for (const domain::Haul* haul : GetAllHauls()) {
            key.emplace_back(haul->GetSource(), haul->destination(), haul->quantity());
        }
        return key;
    };
    const auto earlier = hauls();
    ASSERT_EQ(earlier.size(), 1u);
    struct Case {
        std::size_t budget;
        std::optional<double> fitting;  // none: the run goes ahead
    };
    const Case cases[] = {{100, std::nullopt}, {99, 20.0}, {24, 25.0}, {15, 50.0}, {0, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.budget);
        serialization::Transaction transaction(Manager().GetTransactionManager());
        HaulCalculator calculator(GetProject(), *GetProject().rootTask.Get());
        if (c.budget != 0) {
            calculator.SetMemoryBudget(c.budget * HaulCalculator::kCandidateBytes);
        }
        EXPECT_EQ(calculator.GetCandidateBudget(), c.budget);
        std::atomic<bool> cancel{false};
        if (!c.fitting) {
            EXPECT_GT(calculator.Calculate(cancel).second, 0);
            continue;
        }
        try {
            calculator.Calculate(cancel);
            ADD_FAILURE() << "not refused";
        } catch (const Exception& e) {
            EXPECT_EQ(e.GetCode(), ExceptionCode::CANDIDATE_BUDGET);
            EXPECT_DOUBLE_EQ(e.GetCandidates(), 100.0);
            EXPECT_EQ(e.GetBudget(), c.budget);
            EXPECT_EQ(e.GetFittingResolution(), c.fitting);
        }
        EXPECT_EQ(hauls(), earlier);
        EXPECT_TRUE(calculator.GetModel().GetTasks().empty());
    }
}

/// The progress of a run in order: fractions, and 'b' busy or 'r' reporting again.
class ProgressEventRecorder : public utils::ProgressObserver {
public:
    void OnReport(double fraction) override
    {
        const std::lock_guard lock(m_mutex);
        events.emplace_back('f', fraction);
    }
    void OnBusy(bool busy) override
    {
        const std::lock_guard lock(m_mutex);
        events.emplace_back(busy ? 'b' : 'r', 0.0);
    }
    std::vector<std::pair<char, double>> events;

private:
    std::mutex m_mutex;
};

TEST_F(HaulCalculatorTest, TheSolveReportsEveryClosureAndIsBusyWhileOneClosureSolves)
{
    // Six cut and fill pairs on roads of their own, six closures of 900 candidate hauls each,
    // solved on four threads.
    const RestoreThreadCount restore;
    omp_set_num_threads(4);
    InTransaction([this] {
        GetProject().stationResolution.Set(10.0);
        for (int i = 0; i < 6; ++i) {
            domain::Location& location = NewLocation("road " + std::to_string(i));
            NewTask(*sand, location, 0, 300, 300);
            NewTask(*embankment, location, 300, 600, 300);
        }
    });
    const auto events = InTransaction([this] {
        ProgressEventRecorder recorder;
        std::atomic<bool> cancel{false};
        HaulCalculator calculator(GetProject(), *GetProject().rootTask.Get());
        EXPECT_GT(calculator.Calculate(cancel).second, 0);
        return recorder.events;
    });
    // The closures are the second half of the solve, the middle third of the run: each of the
    // first five moves the bar by a step of its own, the sixth ends the half.
    std::set<double> steps;
    for (const auto& [kind, fraction] : events) {
        if (kind == 'f' && fraction > 0.5 + 1e-9 && fraction < 2.0 / 3.0 - 1e-9) {
            steps.insert(fraction);
        }
    }
    EXPECT_EQ(steps.size(), 5u);
    // Busy when one closure is left, reporting again once it is solved, before the hauls are
    // written.
    using Event = std::pair<char, double>;
    const auto busy = std::find(events.begin(), events.end(), Event('b', 0.0));
    ASSERT_NE(busy, events.end());
    EXPECT_NE(std::find(busy, events.end(), Event('r', 0.0)), events.end());
    EXPECT_EQ(std::count(events.begin(), events.end(), Event('b', 0.0)),
              std::count(events.begin(), events.end(), Event('r', 0.0)));
    EXPECT_EQ(events.back(), Event('f', 1.0));
}

}  // namespace
}  // namespace mw::haulcalc::test
