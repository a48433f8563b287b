// Hard links entered into a plan of leaf tasks under sum tasks of 50: each task follows the
// one before it in its sum task (finish to start) and the one 50 before it (start to
// start). Every link passes the loop check; the links are made in an open transaction,
// which is rolled back outside the timing. Further rows link thousands of tasks to a single
// one.

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <benchmark/benchmark.h>

#include "date/Date.h"
#include "domain/RegisterClasses.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "serialization/StateManager.h"
#include "serialization/Transaction.h"

namespace {

using namespace mw;
using domain::Task;

constexpr int kTasksPerSumTask = 50;

struct PlannedLink {
    Task* predecessor;
    Task* successor;
    domain::DependencyType type;
    int lagHours;
};

struct Plan {
    std::unique_ptr<serialization::StateManager> manager;
    domain::Project* project = nullptr;
    std::vector<PlannedLink> links;
};

/// A new document in `manager` and its project, made in `transaction`, which is left open.
domain::Project* OpenDocument(std::unique_ptr<serialization::StateManager>& manager,
                              std::optional<serialization::Transaction>& transaction)
{
    domain::RegisterClasses();
    manager = std::make_unique<serialization::StateManager>(domain::Project::GetStaticClassId(), 0);
    manager->SetTransactionRequired(true);
    transaction.emplace(manager->GetTransactionManager());
    auto* project = new domain::Project(*manager);
    project->NotifyCreated();
    project->startTime.Set(date::Date(2024, 1, 8, 7, 0, 0));
    return project;
}

/// Task `i` of a plan, in a new sum task every kTasksPerSumTask tasks (`sum` is the current).
Task* AddTask(domain::Project& project, Task*& sum, int i)
{
    if (i % kTasksPerSumTask == 0) {
        sum = new Task(project);
        sum->NotifyCreated();
    }
    auto* task = new Task(*sum);
    task->NotifyCreated();
    task->startTime.Set(date::Date(2024, 1, 8, 7, 0, 0));
    task->duration.Set(date::Hours(4 + i % 13));
    return task;
}

/// A committed plan with just enough tasks for `count` links, and the links to enter.
Plan& GetPlan(int count)
{
    static std::map<int, Plan> plans;
    Plan& plan = plans[count];
    if (plan.project != nullptr) {
        return plan;
    }
    std::optional<serialization::Transaction> transaction;
    domain::Project* project = OpenDocument(plan.manager, transaction);
    plan.project = project;
    std::vector<Task*> tasks;
    Task* sum = nullptr;
    domain::Location* location = nullptr;
    for (int i = 0; static_cast<int>(plan.links.size()) < count; ++i) {
        // A location per sum task, as in a road plan: the location's roll-ups stay small.
        if (i % kTasksPerSumTask == 0) {
            location = new domain::Location(*project);
            location->NotifyCreated();
        }
        Task* task = AddTask(*project, sum, i);
        task->location.Set(location);
        if (i % kTasksPerSumTask != 0) {
            plan.links.push_back({tasks.back(), task, domain::DependencyType::FinishStart, i % 5 - 2});
        }
        if (i >= kTasksPerSumTask) {
            plan.links.push_back({tasks[i - kTasksPerSumTask], task, domain::DependencyType::StartStart, 8});
        }
        tasks.push_back(task);
    }
    plan.links.resize(count);
    transaction->Commit("generate");
    return plan;
}

/// The links in plan order, or from the last to the first with `reversed`: then each
/// successor already leads on to the rest of the plan.
std::vector<PlannedLink> GetLinks(const Plan& plan, bool reversed)
{
    std::vector<PlannedLink> links = plan.links;
    if (reversed) {
        std::reverse(links.begin(), links.end());
    }
    return links;
}

/// Each link through the public constructor, as a loop of single edits would make them;
/// `state.range(1)` 1 enters them in reverse.
void BM_HardLinksOneByOne(benchmark::State& state)
{
    Plan& plan = GetPlan(static_cast<int>(state.range(0)));
    const std::vector<PlannedLink> links = GetLinks(plan, state.range(1) != 0);
    for (auto _ : state) {
        serialization::Transaction transaction(plan.manager->GetTransactionManager());
        for (const PlannedLink& link : links) {
            auto* dependency = new domain::Dependency(*link.predecessor, *link.successor, link.type,
                                                      date::Hours(link.lagHours), true, true);
            dependency->NotifyCreated();
        }
        state.PauseTiming();
        transaction.Rollback();
        state.ResumeTiming();
    }
    state.counters["links"] = static_cast<double>(links.size());
}
BENCHMARK(BM_HardLinksOneByOne)
    ->Args({500, 0})
    ->Args({2000, 0})
    ->Args({40000, 0})
    ->Args({2000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

/// The same links through CreateHardDependencies: one loop check for the batch.
void BM_HardLinksInOneBatch(benchmark::State& state)
{
    Plan& plan = GetPlan(static_cast<int>(state.range(0)));
    std::vector<domain::HardLink> links;
    for (const PlannedLink& link : GetLinks(plan, state.range(1) != 0)) {
        links.push_back({link.predecessor, link.successor, link.type, date::Hours(link.lagHours)});
    }
    for (auto _ : state) {
        serialization::Transaction transaction(plan.manager->GetTransactionManager());
        benchmark::DoNotOptimize(domain::CreateHardDependencies(links));
        state.PauseTiming();
        transaction.Rollback();
        state.ResumeTiming();
    }
    state.counters["links"] = static_cast<double>(links.size());
}
BENCHMARK(BM_HardLinksInOneBatch)
    ->Args({500, 0})
    ->Args({2000, 0})
    ->Args({40000, 0})
    ->Args({2000, 1})
    ->Args({40000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

/// A committed plan of `count` tasks and one more task that the rows link them all to.
struct Star {
    std::unique_ptr<serialization::StateManager> manager;
    Task* hub = nullptr;
    std::vector<Task*> spokes;
};

Star& GetStar(int count)
{
    static std::map<int, Star> stars;
    Star& star = stars[count];
    if (star.hub != nullptr) {
        return star;
    }
    std::optional<serialization::Transaction> transaction;
    domain::Project* project = OpenDocument(star.manager, transaction);
    Task* sum = nullptr;
    for (int i = 0; i < count; ++i) {
        star.spokes.push_back(AddTask(*project, sum, i));
    }
    star.hub = new Task(*project);
    star.hub->NotifyCreated();
    star.hub->duration.Set(date::Hours(8));
    transaction->Commit("generate");
    return star;
}

/// `state.range(0)` links made one by one on a single task, as a file import makes a
/// milestone with thousands of predecessors: `state.range(1)` 0 makes them predecessors of
/// the task, 1 its successors (then the links are also its children). The cost of a link
/// must not grow with the links the task has already.
void BM_LinksOnOneTask(benchmark::State& state)
{
    Star& star = GetStar(static_cast<int>(state.range(0)));
    const bool successors = state.range(1) != 0;
    for (auto _ : state) {
        serialization::Transaction transaction(star.manager->GetTransactionManager());
        for (Task* spoke : star.spokes) {
            Task& predecessor = successors ? *star.hub : *spoke;
            Task& successor = successors ? *spoke : *star.hub;
            auto* dependency = new domain::Dependency(predecessor, successor, domain::DependencyType::FinishStart,
                                                      date::Hours(0), true, true);
            dependency->NotifyCreated();
        }
        state.PauseTiming();
        transaction.Rollback();
        state.ResumeTiming();
    }
    state.counters["links"] = static_cast<double>(star.spokes.size());
}
BENCHMARK(BM_LinksOnOneTask)
    ->Args({1000, 0})
    ->Args({2000, 0})
    ->Args({4000, 0})
    ->Args({8000, 0})
    ->Args({1000, 1})
    ->Args({2000, 1})
    ->Args({4000, 1})
    ->Args({8000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
