/*
 * Measures what changes to persistent objects cost: plain property writes, writes committed as a
 * transaction, undo with redo, and one small commit in a large document. Each benchmark first
 * builds a Project, which registers the class, creates a calendar and a chain of works and commits
 * them, so that the timed loop starts from a committed document. Except for the small commit, the
 * changes come from Schedule, which writes two dates per work. The benchmarks then differ in what
 * surrounds the writes and in how much of it is timed.
 */
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/string_generator.hpp>

#include "date/Date.h"
#include "serialization/HistoryManager.h"
#include "serialization/ObjectFactory.h"
#include "serialization/ObjectManager.h"
#include "serialization/Property.h"
#include "serialization/StateManager.h"
#include "serialization/StateObject.h"
#include "serialization/Transaction.h"

namespace {

using namespace mw::serialization;

/// Shaped like a scheduled task: a dozen values and a reference with a destroyed policy.
class Work : public StateObject {
public:
    static inline const ClassIdType kClassId = boost::uuids::string_generator()("5e4d7e57-0000-4000-8000-0000000000b1");

    Work(StateManager& manager, const ObjectIdType& id) : StateObject(manager, id) {}

    const char* GetClassName() const override { return "bench::Work"; }
    ClassIdType GetClassId() const override { return kClassId; }
    VersionType GetClassVersion() const override { return 1; }
    bool IsKindOf(const ClassIdType& id) const override { return id == kClassId; }

    StaticValueProperty<std::string, "name"> name{this, "work"};
    StaticValueProperty<mw::date::Date, "start"> start{this};
    StaticValueProperty<mw::date::Date, "finish"> finish{this};
    StaticValueProperty<double, "stationFrom"> stationFrom{this};
    StaticValueProperty<double, "stationTo"> stationTo{this};
    StaticValueProperty<double, "quantity"> quantity{this};
    StaticValueProperty<int, "priority"> priority{this};
    StaticValueProperty<int, "status"> status{this};
    StaticValueProperty<bool, "critical"> critical{this};
    StaticValueProperty<std::string, "notes"> notes{this};
    // This and the predecessors are raw pointers, which do not notice by themselves that their
    // target is gone; RestoreSubjects sets up what happens then.
    StaticValueProperty<Work*, "calendar"> calendar{this};
    StaticValueProperty<std::vector<Work*>, "predecessors"> predecessors{this};

protected:
    // Sets a policy for each reference: a destroyed calendar leaves a null pointer, a destroyed
    // predecessor is taken out of the vector. A new reference property needs its own entry here.
    void RestoreSubjects() override
    {
        StateObject::RestoreSubjects();
        WhenDestroyedNullify(calendar);
        WhenDestroyedRemoveFromContainer(predecessors.GetMutable());
    }
};

// Every Project calls this, but the static flag lets only the first call reach the factory.
void Register()
{
    static bool done = false;
    if (!done) {
        ObjectFactory::Instance().Register<Work>(Work::kClassId);
        done = true;
    }
}

/// A document with `count` committed works sharing one calendar.
struct Project {
    explicit Project(std::size_t count) : manager(std::uint8_t(0))
    {
        Register();
        boost::uuids::random_generator generator;
        Transaction transaction(manager.GetTransactionManager());
        calendar = new Work(manager, generator());
        calendar->NotifyCreated();
        for (std::size_t i = 0; i < count; ++i) {
            auto* work = new Work(manager, generator());
            work->calendar.Set(calendar);
            // Works lie end to end: work 3 covers stations 60 to 80 and work 4 begins at 80.
            work->stationFrom.Set(double(i) * 20.0);
            work->stationTo.Set(double(i) * 20.0 + 20.0);
            // The first work has no predecessor; each later one refers to the work created just
            // before it, which makes a single chain.
            if (!works.empty()) {
                work->predecessors.Set({works.back()});
            }
            // Comes after the setters, so that the work is announced with its references and
            // stations in place.
            work->NotifyCreated();
            works.push_back(work);
        }
        transaction.Commit("create");
    }

    /// What a scheduling pass does: start and finish of every work.
    void Schedule(int pass)
    {
        for (std::size_t i = 0; i < works.size(); ++i) {
            // The day stays within 1 to 28 January and changes with each pass, so no pass writes
            // the dates of the one before: pass 1 gives the 2nd, pass 28 the 1st. Work 25 starts
            // at 01:00 and finishes at 09:00.
            const mw::date::Date start(2024, 1, 1 + pass % 28, int(i % 24));
            works[i]->start.Set(start);
            works[i]->finish.Set(mw::date::Date(start.GetTime() + boost::posix_time::hours(8)));
        }
    }

    StateManager manager;
    Work* calendar = nullptr;
    std::vector<Work*> works;
};

void BM_SetPath(benchmark::State& state)
{
    Project project(static_cast<std::size_t>(state.range(0)));
    HistoryManager& history = project.manager.GetHistoryManager();
    int pass = 0;
    for (auto _ : state) {
        project.Schedule(++pass);
        state.PauseTiming();
        // No transaction takes up these writes, so their pending changes are dropped here,
        // untimed, before they pile up over the passes.
        history.ClearPendingChanges();
        state.ResumeTiming();
    }
    // Counts property writes, two per work: 10,000 items a pass for 5000 works.
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_SetPath)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_ScheduleTransaction(benchmark::State& state)
{
    Project project(static_cast<std::size_t>(state.range(0)));
    int pass = 0;
    for (auto _ : state) {
        Transaction transaction(project.manager.GetTransactionManager());
        project.Schedule(++pass);
        transaction.Commit("schedule");
    }
    // Counts works, not writes, so the rate must be doubled before it is set against that of
    // BM_SetPath.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ScheduleTransaction)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_UndoRedo(benchmark::State& state)
{
    Project project(static_cast<std::size_t>(state.range(0)));
    {
        // The inner block ends the transaction before the history is used.
        Transaction transaction(project.manager.GetTransactionManager());
        project.Schedule(1);
        transaction.Commit("schedule");
    }
    HistoryManager& history = project.manager.GetHistoryManager();
    for (auto _ : state) {
        // Undo takes back the schedule step and redo brings it back, so each iteration starts from
        // the same state and the step that created the works stays untouched.
        history.Undo();
        history.Redo();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_UndoRedo)->Arg(5000)->Unit(benchmark::kMillisecond);

/// One small edit in a large document: the cost that does not depend on the edit.
void BM_CommitOneChange(benchmark::State& state)
{
    Project project(static_cast<std::size_t>(state.range(0)));
    int value = 0;
    for (auto _ : state) {
        Transaction transaction(project.manager.GetTransactionManager());
        // The growing value makes every commit carry a real change.
        project.works[0]->priority.Set(++value);
        transaction.Commit("edit");
    }
}
BENCHMARK(BM_CommitOneChange)->Arg(40000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
