/*
 * Checks which hauls the calculator proposes between tasks, and that neither the proposals nor the
 * solution depend on the number of OpenMP threads. Each test builds a small road project, and the
 * model hauls are turned into lines of text that can be compared. Prepare has to run before
 * CreateCandidateHauls or Solve, on the same calculator. The table test sorts its lines because
 * only the set of candidates matters there; the thread test keeps them in list order because the
 * order is what it checks.
 */
#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <omp.h>

#include "CalculatorTestUtils.h"
#include "haulcalc/HaulCalculator.h"
#include "haulcalc/Model.h"
#include "haulcalc/ModelTask.h"

namespace mw::haulcalc::test {
namespace {

using domain::Task;

class CandidateHaulsTest : public CalculatorTest {
protected:
    /// The candidates that one group of the root task gets, as (source row, destination
    /// row, source material name, refined material name or "") per model haul.
    std::vector<std::string> GetCandidates()
    {
        // A new calculator for each call, so the model holds only candidates of the project as it
        // stands now.
        HaulCalculator calculator(GetProject(), *GetProject().rootTask.Get());
        std::atomic<bool> cancel{false};
        calculator.Prepare(cancel);
        calculator.CreateCandidateHauls(*GetProject().rootTask.Get());
        std::vector<std::string> candidates;
        for (const haulcalc::Task* task : calculator.GetModel().GetTasks()) {
            for (const auto& haul : task->GetOutgoingHauls()) {
                const domain::Task& source = calculator.GetDomainTask(haul->GetSource());
                const domain::Task& destination = calculator.GetDomainTask(haul->GetDestination());
                // Builds lines such as "C:0>P:0 sand>fines": source task and row, destination task
                // and row, then the hauled material.
                std::string text = source.name() + ":" + std::to_string(haul->GetSourceRow()) + ">" +
                                   destination.name() + ":" + std::to_string(haul->GetDestinationRow()) + " " +
                                   haul->GetSourceMaterial().name();
                // Set only for hauls into a facility that refines the material; for other hauls
                // the line ends after the source material.
                if (haul->GetDestinationMaterial() != nullptr) {
                    text += ">" + haul->GetDestinationMaterial()->name();
                }
                candidates.push_back(text);
            }
        }
        // Sorting makes the expected lists independent of the search order. Duplicates stay in, so
        // a candidate created twice fails the comparison.
        std::sort(candidates.begin(), candidates.end());
        return candidates;
    }

public:
    // Public because the table's lambdas call it on a CandidateHaulsTest reference, through which
    // the derived test class could not reach a protected member. It returns the task so that
    // creating and naming fit in one expression.
    Task& Named(Task& task, const std::string& name)
    {
        task.name.Set(name);
        return task;
    }
};

TEST_F(CandidateHaulsTest, OnlyPairsThatMaterialsRoutesAndRulesAllow)
{
    struct Case {
        const char* label;
        std::function<void(CandidateHaulsTest&, domain::Location&)> build;
        std::vector<std::string> expected;
    };
    // Unless a case sets its own station resolution, it keeps the fixture's 0, which leaves each
    // task in one piece; that is why the rows are 0.
    const Case cases[] = {
        {"cut to a fill that takes its material",
         [](CandidateHaulsTest& t, domain::Location& road) {
             t.Named(t.NewTask(*t.sand, road, 0, 100, 100), "C");
             t.Named(t.NewTask(*t.embankment, road, 500, 600, 100), "F");
         },
         {"C:0>F:0 sand"}},
        {"a fill of another material gets nothing",
         [](CandidateHaulsTest& t, domain::Location& road) {
             t.Named(t.NewTask(*t.sand, road, 0, 100, 100), "C");
             t.Named(t.NewTask(*t.gravelFill, road, 500, 600, 100), "F");
         },
         {}},
        {"a fill in the cut's exceptions gets nothing",
         [](CandidateHaulsTest& t, domain::Location& road) {
             Task& cut = t.Named(t.NewTask(*t.sand, road, 0, 100, 100), "C");
             // The exception is kept at the source and names the destination. The next case sets
             // it the other way round, where it has no effect on this haul.
             cut.SetHaulAllowed(&t.Named(t.NewTask(*t.embankment, road, 500, 600, 100), "F"), false);
         },
         {}},
        {"the cut in the fill's exceptions does not stop it",
         [](CandidateHaulsTest& t, domain::Location& road) {
             Task& cut = t.Named(t.NewTask(*t.sand, road, 0, 100, 100), "C");
             t.Named(t.NewTask(*t.embankment, road, 500, 600, 100), "F").SetHaulAllowed(&cut, false);
         },
         {"C:0>F:0 sand"}},
        {"tasks under different only-internal parents stay apart",
         [](CandidateHaulsTest& t, domain::Location& road) {
             Task& a = t.NewGroup();
             Task& b = t.NewGroup();
             a.haulConstraint.Set(domain::TaskHaulConstraint::OnlyInternal);
             b.haulConstraint.Set(domain::TaskHaulConstraint::OnlyInternal);
             // C and G share parent a, so their haul stays internal. F takes the same material but
             // lies under b, so a haul from C would have to leave a.
             t.Named(t.NewTask(*t.sand, road, 0, 100, 100, &a), "C");
             t.Named(t.NewTask(*t.embankment, road, 500, 600, 100, &b), "F");
             t.Named(t.NewTask(*t.embankment, road, 700, 800, 100, &a), "G");
         },
         {"C:0>G:0 sand"}},
        {"a route beyond the project's maximum haul distance gives nothing",
         [](CandidateHaulsTest& t, domain::Location& road) {
             // The distance counts from centre to centre. C lies at 50 and F at 450, which is
             // exactly 400 and still allowed; G at 550 would need 500.
             t.GetProject().maximumHaulDistance.Set(400.0);
             t.Named(t.NewTask(*t.sand, road, 0, 100, 100), "C");
             t.Named(t.NewTask(*t.embankment, road, 400, 500, 100), "F");
             t.Named(t.NewTask(*t.embankment, road, 500, 600, 100), "G");
         },
         {"C:0>F:0 sand"}},
        {"one candidate per chunk pair",
         [](CandidateHaulsTest& t, domain::Location& road) {
             // At 20 per chunk the cut from 0 to 60 has three rows and the fill from 500 to 520
             // has one, which gives 3 x 1 candidates.
             t.GetProject().stationResolution.Set(20.0);
             t.Named(t.NewTask(*t.sand, road, 0, 60, 60), "C");
             t.Named(t.NewTask(*t.embankment, road, 500, 520, 100), "F");
         },
         {"C:0>F:0 sand", "C:1>F:0 sand", "C:2>F:0 sand"}},
        {"a facility with two outputs: one candidate per refined material each way",
         [](CandidateHaulsTest& t, domain::Location& road) {
             domain::Material* fines = t.MakeMaterial("fines");
             // Adds a second output beside gravel. The fill takes both, so each leg through the
             // facility appears twice; there is no direct haul because the fill does not take
             // sand.
             t.crusher->AddOrUpdateRefining(*t.sand, *fines, 0.5);
             t.gravelFill->AddOrUpdateSource(*fines, 1.0);
             t.Named(t.NewTask(*t.sand, road, 0, 100, 100), "C");
             t.Named(t.NewTask(*t.crusher, road, 300, 310, 1000), "P");
             t.Named(t.NewTask(*t.gravelFill, road, 500, 600, 100), "F");
         },
         {"C:0>P:0 sand>fines", "C:0>P:0 sand>gravel", "P:0>F:0 fines", "P:0>F:0 gravel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Never committed, so the tasks and settings of a case end with its iteration. Later cases
        // rely on this: the chunk case hauls over about 500, which the 400 limit set just before
        // it would forbid.
        serialization::Transaction transaction(Manager().GetTransactionManager());
        domain::Location& road = NewLocation("road");
        c.build(*this, road);
        EXPECT_EQ(GetCandidates(), c.expected);
    }
}

TEST_F(CandidateHaulsTest, SuitableFacilityOutputsAreTheOutputsTheDestinationTakes)
{
    InTransaction([this] {
        domain::Material* fines = MakeMaterial("fines");
        crusher->AddOrUpdateRefining(*sand, *fines, 0.5);
    });
    // The crusher now yields gravel and fines, but this fill takes only gravel.
    EXPECT_EQ(GetSuitableFacilityOutputs(*crusher, *gravelFill), std::vector<const domain::Material*>{gravel});
    EXPECT_TRUE(GetSuitableFacilityOutputs(*crusher, *sandFill).empty());
}

TEST_F(CandidateHaulsTest, TheHaulListsAreTheSameForAnyTeamSize)
{
    // Cuts first, then fills, then the crusher, so that the search visits the sources in
    // model order. The cuts lie symmetric about the fills, so that many routes tie and the
    // order of the hauls decides which of equal solutions the solver returns.
    InTransaction([this] {
        // Splits the long stretches into rows, such as four for C0 and two for C2, so there are
        // many hauls whose order could change.
        GetProject().stationResolution.Set(50.0);
        domain::Location& road = NewLocation("road");
        // C0 is centred at 100 and C1 at 1100, both 500 away from the fills F0 and F1 at 600.
        Named(NewTask(*sand, road, 0, 200, 300), "C0");
        Named(NewTask(*sand, road, 1000, 1200, 300), "C1");
        Named(NewTask(*sand, road, 300, 400, 150), "C2");
        Named(NewTask(*embankment, road, 500, 700, 250), "F0");
        Named(NewTask(*embankment, road, 500, 700, 250), "F1");
        Named(NewTask(*gravelFill, road, 400, 500, 80), "G0");
        Named(NewTask(*gravelFill, road, 700, 800, 80), "G1");
        Named(NewTask(*crusher, road, 595, 605, 1000), "P");
    });
    // The maps are keyed by task name, but the vectors keep the order in which the model lists the
    // hauls, so comparing two Lists also compares order.
    struct Lists {
        std::map<std::string, std::vector<std::string>> outgoing;
        std::map<std::string, std::vector<std::string>> incoming;
        /// Each destination's hauls as the sources list them, sources in model order.
        std::map<std::string, std::vector<std::string>> incomingBySource;
        std::vector<std::string> solved;
    };
    auto run = [this](int threads) {
        // Changes the team size for the whole process and does not put it back; the guard declared
        // before the first run does that.
        omp_set_num_threads(threads);
        Lists lists;
        HaulCalculator calculator(GetProject(), *GetProject().rootTask.Get());
        std::atomic<bool> cancel{false};
        calculator.Prepare(cancel);
        calculator.CreateCandidateHauls(*GetProject().rootTask.Get());
        auto name = [&](const haulcalc::Task& task) { return calculator.GetDomainTask(task).name(); };
        auto text = [&](const Haul& haul) {
            return name(haul.GetSource()) + ":" + std::to_string(haul.GetSourceRow()) + ">" +
                   name(haul.GetDestination()) + ":" + std::to_string(haul.GetDestinationRow()) + " " +
                   haul.GetSourceMaterial().name() +
                   (haul.GetDestinationMaterial() != nullptr ? ">" + haul.GetDestinationMaterial()->name() : "");
        };
        for (const haulcalc::Task* task : calculator.GetModel().GetTasks()) {
            for (const auto& haul : task->GetOutgoingHauls()) {
                lists.outgoing[name(*task)].push_back(text(*haul));
                // Regroups the outgoing lists by destination. This gives the order that each
                // destination's own list, read below, should have.
                lists.incomingBySource[name(haul->GetDestination())].push_back(text(*haul));
            }
            for (const Haul* haul : task->GetIncomingHauls()) {
                lists.incoming[name(*task)].push_back(text(*haul));
            }
        }
        calculator.GetModel().Reset();
        // Solving starts from a calculator that has only been prepared, not from the candidates
        // created by hand above.
        HaulCalculator solving(GetProject(), *GetProject().rootTask.Get());
        solving.Prepare(cancel);
        solving.Solve(cancel);
        for (const SolvedHaul& haul : solving.GetSolvedHauls()) {
            // std::to_string writes six decimals, so stations and quantities are compared to that
            // precision, not bit by bit.
            lists.solved.push_back(haul.source->name() + ">" + haul.destination->name() + " " +
                                   std::to_string(haul.sourceCenterStation) + ">" +
                                   std::to_string(haul.destinationCenterStation) + " " +
                                   std::to_string(haul.quantity));
        }
        return lists;
    };
    // Declared before the first run, so the old team size returns even when one of the assertions
    // below leaves the test early.
    const RestoreThreadCount restore;
    const Lists one = run(1);
    // The sources are C0, C1, C2 and the crusher P; the destinations are F0, F1, G0, G1 and P
    // again, as it both receives and sends.
    ASSERT_EQ(one.outgoing.size(), 4u);
    ASSERT_EQ(one.incoming.size(), 5u);
    // The destinations list their hauls in the order of the search: source by source.
    EXPECT_EQ(one.incoming, one.incomingBySource);
    // Makes sure the solution has enough hauls for a comparison of their order to mean something.
    ASSERT_GT(one.solved.size(), 4u);
    // Includes an uneven split and a team larger than the number of source tasks, each compared
    // with the single-thread run.
    for (int threads : {2, 3, 8}) {
        SCOPED_TRACE(threads);
        const Lists many = run(threads);
        EXPECT_EQ(many.outgoing, one.outgoing);
        EXPECT_EQ(many.incoming, one.incoming);
        EXPECT_EQ(many.solved, one.solved);
    }
}

}  // namespace
}  // namespace mw::haulcalc::test
