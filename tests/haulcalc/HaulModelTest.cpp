/*
 * Drives the haul model end to end: each test adds cuts, fills and facilities to a Model, gives
 * them row maxima, links them with hauls and solves for the amounts. MakeConstraints turns the
 * maxima into rows, FindClosures splits the linked tasks into independent groups, and the solve
 * works group by group; Solve runs these steps in one call. Reset then takes the hauled amounts
 * off the maxima and drops the hauls, so a test must read or copy its hauls before that. The tests
 * that change the OpenMP thread count save it first and put it back at the end, because the
 * setting outlives the test.
 */
#include <atomic>
#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <omp.h>

#include "HaulcalcTestUtils.h"
#include "common/TestUtils.h"
#include "haulcalc/Haul.h"
#include "haulcalc/Model.h"
#include "haulcalc/ModelTask.h"
#include "haulcalc/SimplexRunner.h"
#include "utils/Exception.h"

namespace mw::haulcalc::test {
namespace {

class HaulModelTest : public HaulcalcTest {};

// Looks a haul up by identity and counts one that is not in the list as 0, so a check holds
// whether or not the solve returns hauls it left unused.
double AmountOf(const std::vector<const Haul*>& hauls, const Haul* haul)
{
    for (const Haul* h : hauls) {
        if (h == haul) {
            return h->GetAmount();
        }
    }
    return 0;
}

// The cheap fill takes 60 and the dearer one the other 40 of its 70, which costs 60 * 3 + 40 * 5 =
// 380.
TEST_F(HaulModelTest, MustHaulCutFillsTheCheaperFillFirst)
{
    // A cut of 100 that must go, fills of 60 and 70 (1 m3 of sand fills 1 m3 here: the
    // fill material below takes sand at coefficient 1), hauls costing 3 and 5.
    domain::Material* fillMaterial = InTransaction([this] {
        domain::Material* m = MakeMaterial("embankment");
        m->AddOrUpdateSource(*sand, 1.0);
        return m;
    });
    Model model;
    Cut& cut = model.AddCut(*sand, 1, 0, 1);
    Fill& near = model.AddFill(*fillMaterial, 1, 0, 1);
    Fill& far = model.AddFill(*fillMaterial, 1, 0, 1);
    // A fill that need not be filled gets a hard row from 0 to its maximum. With a single haul in
    // it, such a row can be folded into that haul's upper bound, which a soft must-haul row can't.
    near.SetMustHaul(false);
    far.SetMustHaul(false);
    cut.SetRowMaximum(0, 100);
    near.SetRowMaximum(0, 60);
    far.SetRowMaximum(0, 70);
    // The leading numbers are the source row and the time slot, the one after the fill is the
    // fill's row, and the next is the cost per m3.
    ASSERT_TRUE(cut.AddHaul(0, 0, near, 0, 3, 3, {}));
    ASSERT_TRUE(cut.AddHaul(0, 0, far, 0, 5, 5, {}));

    // The steps of Solve are taken one at a time here so that the runner of the single group can
    // be inspected. The rows must exist before the runner is built from the group's tasks.
    model.MakeConstraints();
    model.FindClosures();
    ASSERT_EQ(model.GetClosureCount(), 1);
    {
        SimplexRunner runner(model.GetTasks(0));
        EXPECT_EQ(runner.GetHaulColumnCount(), 2);
        // The slack belongs to the cut's must-haul row, which is the one row left for the solver.
        EXPECT_EQ(runner.GetSlackColumnCount(), 1);
        EXPECT_EQ(runner.GetRowCount(), 1);  // the fill rows became haul bounds
        const std::vector<const Haul*> solved = runner.Run();
        ASSERT_EQ(solved.size(), 2u);
        // The solved hauls come in the order they were added to the cut: near, then far.
        EXPECT_NEAR(solved[0]->GetAmount(), 60, 1e-7);
        EXPECT_NEAR(solved[1]->GetAmount(), 40, 1e-7);
        EXPECT_NEAR(runner.GetSolverObjective(), 380, 1e-6);  // no slack used
    }
    // Read once the runner is gone, so the objective must have been kept outside it. It has to be
    // read before Reset, which drops the hauls.
    EXPECT_NEAR(model.GetObjective(), 380, 1e-6);

    // The left-over capacity is what the next group may use.
    model.Reset();
    EXPECT_EQ(cut.GetRowMaximum(0), 0.0);
    EXPECT_EQ(near.GetRowMaximum(0), 0.0);
    // 70 of capacity less the 40 hauled leaves 30. The cut and the near fill are used up and stay
    // at a maximum of 0, which is different from having no maximum.
    EXPECT_NEAR(*far.GetRowMaximum(0), 30, 1e-7);
    EXPECT_TRUE(cut.GetOutgoingHauls().empty());
    EXPECT_FALSE(cut.GetClosure());
}

// A must-haul row is soft: the 70 m3 that find no place are taken up by the slack. The model's
// objective leaves that slack out and counts the real hauls alone, 30 * 2 = 60.
TEST_F(HaulModelTest, UnfilledMustHaulPaysTheSlackInsteadOfFailing)
{
    // 100 must go, only 30 fits: the solve stays feasible and hauls the 30.
    Model model;
    Cut& cut = model.AddCut(*sand, 1, 0, 1);
    Fill& fill = model.AddFill(*sandFill, 1, 0, 1);
    fill.SetMustHaul(false);
    cut.SetRowMaximum(0, 100);
    fill.SetRowMaximum(0, 24);  // 24 m3 of fill take 30 m3 of cut at 0.8
    ASSERT_TRUE(cut.AddHaul(0, 0, fill, 0, 2, 2, {}));
    const std::vector<const Haul*> solved = model.Solve(nullptr);
    ASSERT_EQ(solved.size(), 1u);
    EXPECT_NEAR(solved[0]->GetAmount(), 30, 1e-7);
    EXPECT_NEAR(model.GetObjective(), 60, 1e-6);
}

// Groups are numbered by the first of their tasks in model order, not by the order in which hauls
// were added: cut 2 gets its haul first, yet cut 1's group is number 0.
TEST_F(HaulModelTest, ClosuresFollowTheHaulsInModelOrder)
{
    Model model;
    Cut& cut1 = model.AddCut(*sand, 1, 0, 1);
    Cut& cut2 = model.AddCut(*sand, 1, 0, 1);
    Cut& alone = model.AddCut(*sand, 1, 0, 1);
    Fill& fill1 = model.AddFill(*sandFill, 1, 0, 1);
    Fill& fill2 = model.AddFill(*sandFill, 1, 0, 1);
    Facility& crusherTask = model.AddFacility(*crusher, 0, 1);
    Fill& gravelTask = model.AddFill(*gravelFill, 1, 0, 1);
    ASSERT_TRUE(cut2.AddHaul(0, 0, fill2, 0, 1, 1, {}));
    ASSERT_TRUE(cut1.AddHaul(0, 0, fill1, 0, 1, 1, {}));
    // A chain through the crusher joins cut 2's group.
    ASSERT_TRUE(cut2.AddHaul(0, 0, crusherTask, *gravel, 1, 1, {}));
    // The facility passes the group on: the gravel fill has no haul from cut 2 itself and is
    // joined through the crusher's output.
    ASSERT_TRUE(crusherTask.AddHaul(0, gravelTask, 0, *gravel, 1, 1, {}));

    model.MakeConstraints();
    model.FindClosures();
    EXPECT_EQ(model.GetClosureCount(), 2);
    EXPECT_EQ(cut1.GetClosure(), 0);
    EXPECT_EQ(fill1.GetClosure(), 0);
    for (Task* task : std::vector<Task*>{&cut2, &fill2, &crusherTask, &gravelTask}) {
        EXPECT_EQ(task->GetClosure(), 1);
    }
    // A task without hauls belongs to no group and so is not handed to a runner.
    EXPECT_FALSE(alone.GetClosure());
    // Model order: cuts, then fills, then facilities.
    EXPECT_EQ(model.GetTasks(1), (std::vector<Task*>{&cut2, &fill2, &gravelTask, &crusherTask}));
}

TEST_F(HaulModelTest, CrusherDeliversWhatItProducedOverItsSlots)
{
    // Sand dug in slot 3, crushed 1:1 into gravel, gravel delivered in slot 4 or 5. The
    // far gravel fill is cheaper to reach from the crusher but only open in slot 4.
    Model model;
    // The last two arguments are the first slot and the number of slots, so all three tasks span
    // slots 3, 4 and 5.
    Cut& cut = model.AddCut(*sand, 1, 3, 3);
    Facility& crusherTask = model.AddFacility(*crusher, 3, 3);
    Fill& gravelTask = model.AddFill(*gravelFill, 1, 3, 3);
    // The cut is left as must-haul, which is what drives the whole chain: with nothing forced to
    // move, hauling 0 would be the cheapest answer.
    cut.SetRowMaximum(0, 10);
    gravelTask.SetMustHaul(false);
    // 25 is more than the 10 that arrive, so cost rather than capacity decides between the two
    // deliveries.
    gravelTask.SetRowMaximum(0, 25);
    ASSERT_TRUE(cut.AddHaul(0, 3, crusherTask, *gravel, 1, 1, {}));
    ASSERT_TRUE(crusherTask.AddHaul(4, gravelTask, 0, *gravel, 2, 2, {}));
    ASSERT_TRUE(crusherTask.AddHaul(5, gravelTask, 0, *gravel, 3, 3, {}));
    // All that comes in has to go out by the facility's last slot. The 10 m3 therefore leave in
    // slot 4 at 2 rather than in slot 5 at 3.
    const std::vector<const Haul*> solved = model.Solve(nullptr);
    const Haul* in = cut.GetOutgoingHauls()[0].get();
    const Haul* outEarly = crusherTask.GetOutgoingHauls()[0].get();
    const Haul* outLate = crusherTask.GetOutgoingHauls()[1].get();
    EXPECT_NEAR(AmountOf(solved, in), 10, 1e-7);
    EXPECT_NEAR(AmountOf(solved, outEarly), 10, 1e-7);
    EXPECT_NEAR(AmountOf(solved, outLate), 0, 1e-7);
    EXPECT_NEAR(model.GetObjective(), 10 * 1 + 10 * 2, 1e-6);
}

// A row maximum alone gives the solver nothing to do: groups grow from hauls, so there are none,
// and the objective is a plain 0 rather than an error.
TEST_F(HaulModelTest, NoHaulsSolveNothing)
{
    Model model;
    model.AddCut(*sand, 1, 0, 1).SetRowMaximum(0, 5);
    model.AddFill(*sandFill, 1, 0, 1);
    EXPECT_TRUE(model.Solve(nullptr).empty());
    EXPECT_EQ(model.GetClosureCount(), 0);
    EXPECT_EQ(model.GetObjective(), 0);
}

// Both rows are optional, so the cut's maximum of 5 becomes a bound on its one haul and no row is
// left. Nothing forces the haul to move, so it is not returned and keeps its initial amount of 0.
TEST_F(HaulModelTest, SingleHaulRowsAreNotSolved)
{
    Model model;
    Cut& cut = model.AddCut(*sand, 1, 0, 1);
    Fill& fill = model.AddFill(*sandFill, 1, 0, 1);
    cut.SetMustHaul(false);
    fill.SetMustHaul(false);
    cut.SetRowMaximum(0, 5);
    ASSERT_TRUE(cut.AddHaul(0, 0, fill, 0, 1, 1, {}));
    EXPECT_TRUE(model.Solve(nullptr).empty());
    EXPECT_EQ(cut.GetOutgoingHauls().front()->GetAmount(), 0);
}

/// Independent groups: each cut has one near and one far fill of its own.
void BuildGroups(Model& model, domain::Material& sand, domain::Material& fill, int groups)
{
    for (int g = 0; g < groups; ++g) {
        Cut& cut = model.AddCut(sand, 2, 0, 1);
        Fill& a = model.AddFill(fill, 1, 0, 1);
        Fill& b = model.AddFill(fill, 1, 0, 1);
        a.SetMustHaul(false);
        b.SetMustHaul(false);
        // Capacity covers the demand in each group: at 0.8 the fills take 30 / 0.8 = 37.5 and 50 /
        // 0.8 = 62.5 m3 of cut, 100 together, while the cut holds 65 + g, at most 88 for 24
        // groups. The g in the maximum and in the costs makes the groups differ, so mixing up two
        // of them would show.
        cut.SetRowMaximum(0, 40 + g);
        cut.SetRowMaximum(1, 25);
        a.SetRowMaximum(0, 30);
        b.SetRowMaximum(0, 50);
        // Four hauls per group, from both cut rows to both fills. They tie the group into one
        // closure, and the column budget test counts on this number.
        cut.AddHaul(0, 0, a, 0, 1 + g % 3, 1, {});
        cut.AddHaul(0, 0, b, 0, 4, 1, {});
        cut.AddHaul(1, 0, a, 0, 2, 1, {});
        cut.AddHaul(1, 0, b, 0, 1 + g % 2, 1, {});
    }
}

// The groups share no task, so the thread count may change the order in which they are solved but
// not the result. The run with one thread is the reference for the run with eight.
TEST_F(HaulModelTest, ParallelSolveGivesTheSameObjectiveAsOneThread)
{
    const int threads = omp_get_max_threads();
    double objectives[2] = {};
    std::size_t counts[2] = {};
    for (int run = 0; run < 2; ++run) {
        omp_set_num_threads(run == 0 ? 1 : 8);
        Model model;
        BuildGroups(model, *sand, *sandFill, 24);
        counts[run] = model.Solve(nullptr).size();
        EXPECT_EQ(model.GetClosureCount(), 24);
        objectives[run] = model.GetObjective();
    }
    // The checks above are EXPECTs, which carry on after a failure, so this line is still reached
    // and later tests get their thread count back.
    omp_set_num_threads(threads);
    EXPECT_EQ(counts[0], counts[1]);
    EXPECT_NEAR(objectives[0], objectives[1], 1e-6);
    EXPECT_GT(objectives[0], 0);
}

TEST_F(HaulModelTest, SolveAndResetIsSolveObjectiveAndResetInOne)
{
    // The same model solved both ways: the hauls (closure by closure), the objective to the
    // last bit and the reduced maxima agree, and nothing of the solve is left.
    struct Outcome {
        std::vector<std::pair<int, double>> hauls;  // (source row, amount)
        double objective = 0;
        std::vector<std::optional<double>> rowMaxima;
    };
    // Checks that the reset left no haul or closure behind and records the reduced maxima. It must
    // run after the reset; an absent maximum is recorded as an empty optional, distinct from 0.
    auto finish = [](Model& model, Outcome& outcome) {
        for (Task* task : model.GetTasks()) {
            EXPECT_TRUE(task->GetOutgoingHauls().empty());
            EXPECT_TRUE(task->GetIncomingHauls().empty());
            EXPECT_FALSE(task->GetClosure());
            for (int row = 0; row < task->GetRows(); ++row) {
                outcome.rowMaxima.push_back(task->GetRowMaximum(row));
            }
        }
    };
    const int threads = omp_get_max_threads();
    omp_set_num_threads(4);
    Outcome apart;
    {
        Model model;
        BuildGroups(model, *sand, *sandFill, 12);
        // Row and amount are copied out at once because Reset empties the lists that own these
        // hauls.
        for (const Haul* haul : model.Solve(nullptr)) {
            apart.hauls.emplace_back(haul->GetSourceRow(), haul->GetAmount());
        }
        apart.objective = model.GetObjective();
        model.Reset();
        finish(model, apart);
    }
    Outcome together;
    {
        Model model;
        BuildGroups(model, *sand, *sandFill, 12);
        // The closures are made ahead of the solve because the callback needs one list per
        // closure, and their number is not known earlier.
        const int closures = model.MakeClosures(nullptr);
        ASSERT_EQ(closures, 12);
        std::vector<std::vector<std::pair<int, double>>> byClosure(static_cast<std::size_t>(closures));
        // The callback is the one chance to read the hauls, since they are gone when the call
        // returns. Each closure writes to its own list, so calls for different closures need no
        // lock.
        together.objective = model.SolveAndReset([&](int closure, const std::vector<const Haul*>& hauls) {
            for (const Haul* haul : hauls) {
                byClosure[static_cast<std::size_t>(closure)].emplace_back(haul->GetSourceRow(), haul->GetAmount());
            }
        });
        // Joining the lists by closure number removes any effect of the order in which the
        // closures finished and gives the order that Solve returns.
        for (const auto& hauls : byClosure) {
            together.hauls.insert(together.hauls.end(), hauls.begin(), hauls.end());
        }
        finish(model, together);
    }
    omp_set_num_threads(threads);
    EXPECT_GT(apart.objective, 0);
    // Compared exactly, not within a tolerance: the sum must not depend on which thread finished
    // first, as adding doubles in another order can change the last bits.
    EXPECT_EQ(together.objective, apart.objective);
    EXPECT_EQ(together.hauls, apart.hauls);
    EXPECT_EQ(together.rowMaxima, apart.rowMaxima);
}

TEST_F(HaulModelTest, ClosuresSolvedAtOnceStayWithinTheColumnBudget)
{
    // Twelve closures of four candidate hauls each on eight threads: the budget bounds the
    // hauls of the closures in flight, a closure over it is solved alone, and the hauls and
    // the objective are those of an unbounded solve.
    struct Outcome {
        std::vector<std::vector<std::pair<int, double>>> hauls;  // by closure: (source row, amount)
        double objective = 0;
        std::size_t peak = 0;
    };
    auto solve = [this](std::size_t budget) {
        Model model;
        BuildGroups(model, *sand, *sandFill, 12);
        // The budget has to be set before the solve it is meant to limit.
        model.SetColumnBudget(budget);
        Outcome outcome;
        outcome.hauls.resize(static_cast<std::size_t>(model.MakeClosures(nullptr)));
        outcome.objective = model.SolveAndReset([&](int closure, const std::vector<const Haul*>& hauls) {
            for (const Haul* haul : hauls) {
                outcome.hauls[static_cast<std::size_t>(closure)].emplace_back(haul->GetSourceRow(), haul->GetAmount());
            }
        });
        outcome.peak = model.GetPeakColumnsInFlight();
        return outcome;
    };
    const int threads = omp_get_max_threads();
    omp_set_num_threads(8);
    // Twelve closures of four hauls make 48 columns, so a budget of 1000 holds none of them back.
    const Outcome unbounded = solve(1000);
    struct Case {
        std::size_t budget;
        std::size_t lowest;
        std::size_t highest;
    };
    // With 4 columns a closure, a budget of 8 admits two at once, and 11 also two, as a third
    // would make 12. A budget of 4 admits one. A budget of 3 is below a single closure, which must
    // still run, so the peak is 4 and not 0.
    for (const Case& test : {Case{8, 4, 8}, Case{11, 4, 8}, Case{4, 4, 4}, Case{3, 4, 4}}) {
        SCOPED_TRACE(test.budget);
        const Outcome bounded = solve(test.budget);
        // The lower limit is one closure's 4 columns even where two would fit, because whether two
        // overlap depends on thread timing.
        EXPECT_GE(bounded.peak, test.lowest);
        EXPECT_LE(bounded.peak, test.highest);
        EXPECT_EQ(bounded.hauls, unbounded.hauls);
        EXPECT_EQ(bounded.objective, unbounded.objective);
    }
    omp_set_num_threads(threads);
    EXPECT_GT(unbounded.objective, 0);
}

// The flag is set before the call, so Solve has to look at it before its first step: it throws,
// and the cut has neither rows nor a closure afterwards.
TEST_F(HaulModelTest, CancelBeforeSolveBuildsNoRows)
{
    Model model;
    Cut& cut = model.AddCut(*sand, 1, 0, 1);
    Fill& fill = model.AddFill(*sandFill, 1, 0, 1);
    cut.SetRowMaximum(0, 5);
    ASSERT_TRUE(cut.AddHaul(0, 0, fill, 0, 1, 1, {}));
    std::atomic<bool> cancel{true};
    EXPECT_THROW(model.Solve(&cancel), utils::UserCancelledException);
    std::vector<Constraint*> rows;
    cut.GetConstraints(rows);
    EXPECT_TRUE(rows.empty());
    EXPECT_FALSE(cut.GetClosure());
}

}  // namespace
}  // namespace mw::haulcalc::test
