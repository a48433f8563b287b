// Time and memory of the model on generated plans: building a plan of tasks in summary
// tasks of 50 with about two hard finish-to-start links per task, one work calendar with
// holidays and one location shared by all tasks; its first commit (which runs the first
// schedule), single edits, levelling, and a road project with cuts, fills and hauls that
// is saved, opened again and closed.
//
// Every row runs once (Iterations(1)) on a plan of its own, made before the timed part.
// Memory counters come from /proc/self/status:
//   rss_MB    VmRSS after the timed part;
//   delta_MB  the change of VmRSS over the timed part (what the row's work holds on to);
//   peak_MB   VmHWM. The peak is reset at the start of each row (clear_refs), so it is the
//             row's own peak, set-up included; where the kernel refuses the reset
//             (peak_reset = 0) it is the process's peak so far.
// Freed memory is given back to the system before each row (malloc_trim), so that a row's
// delta is not hidden by what the rows before it left in the allocator.
//
// For figures free of earlier rows, run each row in a process of its own:
//   for row in $(bench_model --benchmark_list_tests); do
//       bench_model --benchmark_filter="^${row}\$"
//   done
//
// Some rows grow quadratically today and run at smaller sizes only; the comments at their
// registrations say why. The whole program takes about three minutes.

#include <malloc.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/iostreams/device/array.hpp>
#include <boost/iostreams/device/back_inserter.hpp>
#include <boost/iostreams/filter/counter.hpp>
#include <boost/iostreams/filter/gzip.hpp>
#include <boost/iostreams/filtering_stream.hpp>

#include "common/ProcessMemory.h"
#include "common/RoadProject.h"
#include "common/WorkCalendar.h"
#include "date/Date.h"
#include "date/ExceptionGenerator.h"
#include "date/WorkWeekGenerator.h"
#include "domain/RegisterClasses.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/Resource.h"
#include "domain/scheduling/Scheduler.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "domain/tasks/TaskSplit.h"
#include "serialization/HistoryManager.h"
#include "serialization/ObjectManager.h"
#include "serialization/Snapshot.h"
#include "serialization/StateManager.h"
#include "serialization/Transaction.h"
#include "serialization/XmlInputArchive.h"
#include "serialization/XmlOutputArchive.h"
#include "serialization/XmlReadLimits.h"
#include "utils/Log.h"

namespace {

using namespace mw;
using domain::Task;
using Clock = std::chrono::steady_clock;
namespace io = boost::iostreams;

constexpr int kTasksPerSummary = 50;
constexpr double kMiB = 1024.0 * 1024.0;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// ---- memory ----

using Memory = bench::ProcessMemory;

Memory ReadMemory()
{
    return bench::ReadProcessMemory();
}

/// The memory figures of one row: freed memory is returned and the peak reset when the row
/// starts; Start() marks the beginning of the timed part, Report() its end.
class RowMemory {
public:
    RowMemory()
    {
        malloc_trim(0);
        m_peakReset = bench::ResetPeakMemory();
    }

    void Start() { m_start = ReadMemory().rss; }

    /// Returns the change of VmRSS since Start().
    double Report(benchmark::State& state)
    {
        const Memory now = ReadMemory();
        state.counters["rss_MB"] = now.rss / kMiB;
        state.counters["peak_MB"] = now.peak / kMiB;
        state.counters["delta_MB"] = (now.rss - m_start) / kMiB;
        state.counters["peak_reset"] = m_peakReset ? 1.0 : 0.0;
        return now.rss - m_start;
    }

private:
    double m_start = 0.0;
    bool m_peakReset = false;
};

// ---- the plan ----


/// One document: its state manager, the transaction that is open on it, and the objects the
/// rows refer to. Destroying it closes the document.
struct Plan {
    std::unique_ptr<serialization::StateManager> manager;
    std::optional<serialization::Transaction> transaction;
    domain::Project* project = nullptr;
    domain::Calendar* calendar = nullptr;
    domain::Location* location = nullptr;
    std::vector<Task*> summaries;
    std::vector<Task*> tasks;
    int links = 0;

    void Begin() { transaction.emplace(manager->GetTransactionManager()); }
    void Commit(const std::string& message)
    {
        transaction->Commit(message);
        transaction.reset();
    }
};

/// A new document with a project, its work calendar and (with `site`) the location that
/// all tasks share, in an open transaction.
std::unique_ptr<Plan> OpenPlan(bool site = true)
{
    domain::RegisterClasses();
    auto plan = std::make_unique<Plan>();
    plan->manager = std::make_unique<serialization::StateManager>(domain::Project::GetStaticClassId(), 0);
    plan->manager->SetTransactionRequired(true);
    plan->manager->SetCurrentTime(
        boost::posix_time::ptime(boost::gregorian::date(2024, 1, 8), boost::posix_time::hours(7)));
    plan->Begin();
    auto* project = new domain::Project(*plan->manager);
    project->NotifyCreated();
    plan->project = project;
    project->startTime.Set(date::Date(2024, 1, 8, 7, 0, 0));
    plan->calendar = bench::MakeWorkCalendar(*project);
    project->defaultCalendar.Set(plan->calendar);
    if (site) {
        plan->location = new domain::Location(*project);
        plan->location->NotifyCreated();
        plan->location->name.Set("Site");
    }
    return plan;
}

/// `count` leaf tasks in summary tasks of kTasksPerSummary, all on the plan's location.
/// `batched` defers the roll-ups and status updates to the end, as the scheduler does.
void BuildTree(Plan& plan, int count, bool batched)
{
    std::optional<domain::RollUpBatch> batch;
    if (batched) {
        batch.emplace(*plan.project);
    }
    Task* summary = nullptr;
    for (int i = 0; i < count; ++i) {
        if (i % kTasksPerSummary == 0) {
            summary = new Task(*plan.project);
            summary->NotifyCreated();
            plan.summaries.push_back(summary);
        }
        auto* task = new Task(*summary);
        task->NotifyCreated();
        task->location.Set(plan.location);
        task->calendar.Set(plan.calendar);
        task->startTime.Set(date::Date(2024, 1, 8, 7, 0, 0));
        task->duration.Set(date::Hours(4 + i % 13));
        task->constraintType.Set(domain::Task::ConstraintType::AS_SOON_AS_POSSIBLE);
        plan.tasks.push_back(task);
    }
}

/// Finish-to-start links: each task follows the one before it in its summary task and the
/// one at the same place in the summary task before (so task 1 pushes nearly the whole
/// plan). `checked` makes them hard through the public constructor, which checks each one
/// for a cycle; unchecked they are made soft and then hard by hand, which gives the same
/// links without the checks (for set-ups, where the checks would dominate).
void Link(Plan& plan, bool checked)
{
    const auto link = [&](Task& predecessor, Task& successor, int lagHours) {
        auto* dependency = new domain::Dependency(predecessor, successor, domain::DependencyType::FinishStart,
                                                  date::Hours(lagHours), true, checked);
        dependency->NotifyCreated();
        if (!checked) {
            dependency->hard.Assign(true);
        }
        ++plan.links;
    };
    const auto count = static_cast<int>(plan.tasks.size());
    for (int i = 0; i < count; ++i) {
        Task& task = *plan.tasks[i];
        if (i % kTasksPerSummary != 0) {
            link(*plan.tasks[i - 1], task, 0);
        }
        if (i >= kTasksPerSummary) {
            link(*plan.tasks[i - kTasksPerSummary], task, i % 3);
        }
    }
}

/// One crew that every task needs, with room for `maxUnits` tasks at once.
void AddCrew(Plan& plan, int maxUnits)
{
    auto* crew = new domain::Resource(*plan.project);
    crew->NotifyCreated();
    crew->name.Set("Crew");
    crew->maxUnits.Set(maxUnits);
    crew->canLevel.Set(true);
    for (Task* task : plan.tasks) {
        task->SetResourceUnits(crew, 1.0);
    }
}

/// A built, linked and committed plan of `count` tasks.
std::unique_ptr<Plan> MakeCommittedPlan(int count, std::optional<int> crewUnits = std::nullopt, bool levelled = true)
{
    auto plan = OpenPlan();
    BuildTree(*plan, count, true);
    Link(*plan, false);
    if (crewUnits) {
        AddCrew(*plan, *crewUnits);
    }
    plan->project->autoLevelResources.Set(levelled);
    plan->Commit("generate");
    return plan;
}

void SetCounts(benchmark::State& state, const Plan& plan)
{
    state.counters["tasks"] = static_cast<double>(plan.tasks.size());
    state.counters["links"] = static_cast<double>(plan.links);
}

// ---- the plan's rows ----

/// The tree in the open transaction of a new document, without links; `state.range(1)` 1
/// builds inside a roll-up batch. Without one every task's change updates the status of the
/// shared location, its summary task and the project at once (from counts kept per status).
void BM_BuildTree(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    RowMemory memory;
    std::unique_ptr<Plan> plan;
    for (auto _ : state) {
        state.PauseTiming();
        memory.Start();
        plan = OpenPlan();
        state.ResumeTiming();
        BuildTree(*plan, count, state.range(1) != 0);
        state.PauseTiming();
        const double delta = memory.Report(state);
        state.counters["B_per_task"] = delta / count;
        state.ResumeTiming();
    }
    SetCounts(state, *plan);
}
BENCHMARK(BM_BuildTree)
    ->Args({500, 0})
    ->Args({5000, 0})
    ->Args({20000, 0})
    ->Args({500, 1})
    ->Args({2000, 1})
    ->Args({5000, 1})
    ->Args({20000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_CreateLinks(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    RowMemory memory;
    auto plan = OpenPlan();
    BuildTree(*plan, count, true);
    for (auto _ : state) {
        memory.Start();
        Link(*plan, true);
        state.PauseTiming();
        const double delta = memory.Report(state);
        state.counters["B_per_link"] = delta / plan->links;
        state.ResumeTiming();
    }
    SetCounts(state, *plan);
}
// Each link's loop check searches from the link's successor; 20,000 tasks make about 40,000
// links.
BENCHMARK(BM_CreateLinks)->Arg(500)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FirstCommit(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    RowMemory memory;
    auto plan = OpenPlan();
    BuildTree(*plan, count, true);
    Link(*plan, false);
    for (auto _ : state) {
        memory.Start();
        plan->Commit("generate");
        state.PauseTiming();
        const double delta = memory.Report(state);
        state.counters["B_per_task"] = delta / count;
        state.ResumeTiming();
    }
    SetCounts(state, *plan);
    state.counters["finish_days"] =
        static_cast<double>((plan->project->GetFinishTime() - plan->project->startTime()).GetTotalSeconds()) / 86400.0;
}
BENCHMARK(BM_FirstCommit)->Arg(500)->Arg(2000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

/// One committed duration edit: `state.range(1)` 0 edits the last task, which moves no other
/// task; 1 edits task 1, which pushes nearly every chain.
void BM_EditCommit(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    RowMemory memory;
    auto plan = MakeCommittedPlan(count);
    Task& task = state.range(1) == 0 ? *plan->tasks.back() : *plan->tasks[1];
    for (auto _ : state) {
        memory.Start();
        plan->Begin();
        task.duration.Set(date::Hours(40));
        plan->Commit("edit");
        state.PauseTiming();
        memory.Report(state);
        state.ResumeTiming();
    }
    SetCounts(state, *plan);
}
BENCHMARK(BM_EditCommit)
    ->ArgsProduct({{2000, 5000, 20000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

/// A transaction rolled back on a committed plan: `state.range(1)` 0 changes nothing,
/// 1 edits the duration of the last task first. The rollback puts back what the transaction
/// changed, so its cost should follow that, not the size of the plan.
void BM_Rollback(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    RowMemory memory;
    auto plan = MakeCommittedPlan(count);
    Task& task = *plan->tasks.back();
    const date::TimeDuration duration = task.duration();
    for (auto _ : state) {
        memory.Start();
        plan->Begin();
        if (state.range(1) != 0) {
            task.duration.Set(date::Hours(40));
        }
        plan->transaction->Rollback();
        plan->transaction.reset();
        state.PauseTiming();
        memory.Report(state);
        state.ResumeTiming();
    }
    SetCounts(state, *plan);
    state.counters["restored"] = task.duration() == duration ? 1.0 : 0.0;
}
BENCHMARK(BM_Rollback)
    ->ArgsProduct({{5000, 20000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

/// The tasks that a selection of every task stands for (select all in a view).
void BM_PresentTasks(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    auto plan = MakeCommittedPlan(count);
    const std::unordered_set<domain::Object*> selection(plan->tasks.begin(), plan->tasks.end());
    std::size_t present = 0;
    for (auto _ : state) {
        present = domain::GetPresentTasks(selection).size();
    }
    SetCounts(state, *plan);
    state.counters["present"] = static_cast<double>(present);
}
BENCHMARK(BM_PresentTasks)->Arg(2000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

/// A levelled plan (one crew for every task, room for 10 at once) and a committed edit that
/// moves no date: a comment. A comment alone leaves the timings be; `state.range(1)` 1 also
/// marks them, as every edit of a timing value does (a duration entered again, say), so that
/// the commit runs the levelled schedule and finds nothing to move.
void BM_LevelledCommentCommit(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    RowMemory memory;
    auto plan = MakeCommittedPlan(count, 10);
    Task& task = *plan->tasks[count / 2];
    const date::Date finish = plan->project->GetFinishTime();
    for (auto _ : state) {
        memory.Start();
        plan->Begin();
        task.comment.Set("checked on site");
        if (state.range(1) != 0) {
            plan->project->UpdateTimings(false);
        }
        plan->Commit("comment");
        state.PauseTiming();
        memory.Report(state);
        state.ResumeTiming();
    }
    SetCounts(state, *plan);
    state.counters["finish_moved"] = plan->project->GetFinishTime() != finish ? 1.0 : 0.0;
}
BENCHMARK(BM_LevelledCommentCommit)
    ->ArgsProduct({{2000, 5000, 20000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

/// The schedule of a plan whose tasks all need one crew (room for 10 at once), calculated
/// once without levelling (the committed dates: nothing moves) and once with it. The row's
/// time is the levelled calculation; `levelling_us_per_task` the difference per task. The
/// commits after each calculation are not timed (a rollback would cost more than both).
void BM_Levelling(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    RowMemory memory;
    auto plan = MakeCommittedPlan(count, 10, false);
    const date::Date plainFinish = plan->project->GetFinishTime();
    for (auto _ : state) {
        memory.Start();
        plan->Begin();
        Clock::time_point start = Clock::now();
        domain::Scheduler::CalculateTimings(*plan->project);
        const double plain = Seconds(start);
        plan->Commit("plain");

        plan->Begin();
        plan->project->autoLevelResources.Set(true);
        start = Clock::now();
        domain::Scheduler::CalculateTimings(*plan->project);
        const double levelled = Seconds(start);
        memory.Report(state);
        plan->Commit("levelled");

        state.SetIterationTime(levelled);
        state.counters["plain_s"] = plain;
        state.counters["levelled_s"] = levelled;
        state.counters["levelled_us_per_task"] = levelled / count * 1e6;
        state.counters["levelling_us_per_task"] = (levelled - plain) / count * 1e6;
    }
    SetCounts(state, *plan);
    const auto days = [&](const date::Date& finish) {
        return static_cast<double>((finish - plan->project->startTime()).GetTotalSeconds()) / 86400.0;
    };
    state.counters["plain_finish_days"] = days(plainFinish);
    state.counters["levelled_finish_days"] = days(plan->project->GetFinishTime());
}
BENCHMARK(BM_Levelling)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

// ---- the road project ----

/// The generated road project, on the plan that holds its state manager.
struct Road : bench::RoadProject {
    std::unique_ptr<Plan> plan;
};

/// Builds, commits, saves (XML through gzip), opens again in a fresh state manager, checks
/// and closes a road project; each phase is a counter in seconds, the row's time is the
/// whole. Memory per location, task and haul comes from the growth of VmRSS while each kind
/// is built (with the transaction's records of it).
void BM_RoadProject(benchmark::State& state)
{
    const auto tasks = static_cast<int>(state.range(0));
    const auto locations = static_cast<int>(state.range(1));
    const auto hauls = static_cast<int>(state.range(2));
    RowMemory memory;
    for (auto _ : state) {
        memory.Start();
        Road road;
        Clock::time_point start = Clock::now();
        road.plan = OpenPlan(false);
        domain::Project& project = *road.plan->project;
        auto* earth = new domain::Material(static_cast<domain::Object&>(project));
        earth->NotifyCreated();
        earth->name.Set("Earth");
        earth->unit.Set("m3");
        auto* fill = new domain::Material(static_cast<domain::Object&>(project));
        fill->NotifyCreated();
        fill->name.Set("Fill");
        fill->unit.Set("m3");
        fill->AddOrUpdateSource(*earth, 1.0);

        double rss = ReadMemory().rss;
        const auto grew = [&rss] {
            const double now = ReadMemory().rss;
            const double delta = now - rss;
            rss = now;
            return delta;
        };
        Clock::time_point phase = Clock::now();
        bench::BuildRoadLocations(project, road, locations);
        state.counters["locations_s"] = Seconds(phase);
        state.counters["B_per_location"] = grew() / locations;
        phase = Clock::now();
        bench::BuildRoadTasks(project, road, tasks, kTasksPerSummary, *earth, *fill, road.plan->calendar);
        state.counters["tasks_s"] = Seconds(phase);
        state.counters["B_per_task"] = grew() / tasks;
        phase = Clock::now();
        bench::BuildRoadHauls(road, hauls);
        state.counters["hauls_s"] = Seconds(phase);
        state.counters["B_per_haul"] = grew() / road.hauls;
        state.counters["build_s"] = Seconds(start);

        start = Clock::now();
        road.plan->Commit("generate");
        state.counters["commit_s"] = Seconds(start);
        state.counters["commit_delta_MB"] = grew() / kMiB;
        state.counters["built_rss_MB"] = rss / kMiB;

        start = Clock::now();
        std::string file;
        io::counter* xmlBytes = nullptr;
        {
            io::filtering_ostream stream;
            stream.push(io::counter());
            stream.push(io::gzip_compressor());
            stream.push(io::back_inserter(file));
            xmlBytes = stream.component<io::counter>(0);
            serialization::XmlOutputArchive(stream, "Marlowen", "0.1.0")
                .WriteSnapshot(road.plan->manager->GetHistoryManager().GetFullSnapshot());
            state.counters["xml_MB"] = static_cast<double>(xmlBytes->characters()) / kMiB;
        }
        state.counters["save_s"] = Seconds(start);
        state.counters["gz_MB"] = static_cast<double>(file.size()) / kMiB;

        start = Clock::now();
        road.plan.reset();
        state.counters["close_built_s"] = Seconds(start);
        malloc_trim(0);
        grew();
        const double closedRss = rss;

        start = Clock::now();
        std::unique_ptr<serialization::Snapshot> snapshot;
        {
            io::filtering_istream stream;
            stream.push(io::gzip_decompressor());
            stream.push(io::array_source(file.data(), file.size()));
            serialization::XmlInputArchive reader(stream, serialization::XmlReadLimits::ForFile(file.size(), true));
            snapshot = reader.ReadSnapshot(file.size());
        }
        state.counters["read_s"] = Seconds(start);
        state.counters["snapshot_MB"] = grew() / kMiB;

        start = Clock::now();
        auto reopened = std::make_unique<serialization::StateManager>(domain::Project::GetStaticClassId(), 0);
        reopened->GetHistoryManager().LoadSnapshot(*snapshot);
        state.counters["restore_s"] = Seconds(start);
        start = Clock::now();
        reopened->GetObjectManager().CheckObjects();
        state.counters["check_s"] = Seconds(start);
        state.counters["repairs"] = static_cast<double>(reopened->GetObjectManager().GetRepairs().size());
        state.counters["objects"] = static_cast<double>(reopened->GetObjectManager().GetObjects().size());
        state.counters["restore_delta_MB"] = grew() / kMiB;
        snapshot.reset();
        malloc_trim(0);
        state.counters["opened_MB"] = (ReadMemory().rss - closedRss) / kMiB;

        start = Clock::now();
        reopened.reset();
        state.counters["close_s"] = Seconds(start);
        // What is left once both documents are closed and the allocator has given back
        // what it keeps.
        malloc_trim(0);
        memory.Report(state);
        state.counters["hauls"] = road.hauls;
        state.counters["intersections"] = static_cast<double>(road.intersections.size());
    }
    state.counters["tasks"] = tasks;
    state.counters["locations"] = locations;
}
BENCHMARK(BM_RoadProject)
    ->Args({2000, 300, 5000})
    ->Args({20000, 3000, 50000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

/// The commit of the road project of `state.range(0)` tasks (with locations and hauls in the
/// proportions of BM_RoadProject), built in one transaction: `state.range(1)` 0 on a fresh
/// state manager, whose first commit holds the project too; 1 into a document that is open
/// already (its project and calendar committed, the history reset as a document's is on
/// opening), the way large imports, haul calculations and pastes commit. Only the commit is
/// timed; both should grow linearly with the road.
void BM_CommitRoad(benchmark::State& state)
{
    const auto tasks = static_cast<int>(state.range(0));
    const bool open = state.range(1) != 0;
    RowMemory memory;
    for (auto _ : state) {
        auto plan = OpenPlan(false);
        if (open) {
            plan->Commit("New project");
            serialization::HistoryManager& history = plan->manager->GetHistoryManager();
            history.MergeInto(history.GetRoot(), history.GetHead());
            history.Commit("New project", serialization::HistoryManager::AllowEmpty |
                                              serialization::HistoryManager::Amend);
            plan->Begin();
        }
        bench::RoadProject road;
        bench::BuildRoadProject(*plan->project, road, tasks, tasks * 3 / 20, tasks * 5 / 2, kTasksPerSummary,
                                plan->calendar);
        memory.Start();
        const Clock::time_point start = Clock::now();
        plan->Commit("generate");
        state.SetIterationTime(Seconds(start));
        memory.Report(state);
        state.counters["objects"] = static_cast<double>(plan->manager->GetObjectManager().GetObjects().size());
    }
    state.counters["tasks"] = tasks;
}
BENCHMARK(BM_CommitRoad)
    ->ArgNames({"tasks", "open"})
    ->ArgsProduct({{5000, 10000, 20000, 40000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

// ---- opening at scale ----

/// The gzip bytes of a saved plan, as a document file holds them.
std::string SaveCompressed(serialization::StateManager& manager)
{
    std::string file;
    io::filtering_ostream stream;
    stream.push(io::gzip_compressor());
    stream.push(io::back_inserter(file));
    serialization::XmlOutputArchive(stream, "Marlowen", "0.1.0")
        .WriteSnapshot(manager.GetHistoryManager().GetFullSnapshot());
    stream.reset();
    return file;
}

std::unique_ptr<serialization::Snapshot> ReadCompressed(const std::string& file)
{
    io::filtering_istream stream;
    stream.push(io::gzip_decompressor());
    stream.push(io::array_source(file.data(), file.size()));
    serialization::XmlInputArchive reader(stream, serialization::XmlReadLimits::ForFile(file.size(), true));
    return reader.ReadSnapshot(file.size());
}

/// The object check of a plan opened from its snapshot whose `state.range(0)` tasks all sit
/// under the project's root task: a check per child must not look through its siblings. The
/// restore before it (not in the row's time) is the counter restore_s.
void BM_CheckOneParent(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    auto plan = OpenPlan();
    for (int i = 0; i < count; ++i) {
        auto* task = new Task(*plan->project);
        task->NotifyCreated();
        task->duration.Set(date::Hours(4 + i % 13));
    }
    plan->Commit("generate");
    const serialization::Snapshot snapshot = plan->manager->GetHistoryManager().GetFullSnapshot();
    plan.reset();
    for (auto _ : state) {
        state.PauseTiming();
        const Clock::time_point start = Clock::now();
        auto opened = std::make_unique<serialization::StateManager>(domain::Project::GetStaticClassId(), 0);
        opened->GetHistoryManager().LoadSnapshot(snapshot);
        state.counters["restore_s"] = Seconds(start);
        state.ResumeTiming();
        opened->GetObjectManager().CheckObjects();
        state.PauseTiming();
        opened.reset();
        state.ResumeTiming();
    }
    state.counters["tasks"] = count;
}
BENCHMARK(BM_CheckOneParent)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(1);

/// Opening the road project of `state.range(0)` tasks (with locations and hauls in the
/// proportions of BM_RoadProject) from its gzip bytes, by phase: reading the archive into a
/// snapshot, restoring the objects from it, and checking them. The row's time is the sum;
/// each phase per task should stay the same from 20k to 80k tasks.
void BM_OpenRoadPhases(benchmark::State& state)
{
    const auto tasks = static_cast<int>(state.range(0));
    std::string file;
    {
        auto plan = OpenPlan(false);
        bench::RoadProject road;
        bench::BuildRoadProject(*plan->project, road, tasks, tasks * 3 / 20, tasks * 5 / 2, kTasksPerSummary,
                                plan->calendar);
        plan->Commit("generate");
        file = SaveCompressed(*plan->manager);
    }
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        std::unique_ptr<serialization::Snapshot> snapshot = ReadCompressed(file);
        const double read = Seconds(start);
        start = Clock::now();
        auto opened = std::make_unique<serialization::StateManager>(domain::Project::GetStaticClassId(), 0);
        opened->GetHistoryManager().LoadSnapshot(*snapshot);
        const double restore = Seconds(start);
        start = Clock::now();
        opened->GetObjectManager().CheckObjects();
        const double check = Seconds(start);
        state.SetIterationTime(read + restore + check);
        state.counters["read_s"] = read;
        state.counters["restore_s"] = restore;
        state.counters["check_s"] = check;
        state.counters["read_us_per_task"] = read * 1e6 / tasks;
        state.counters["restore_us_per_task"] = restore * 1e6 / tasks;
        state.counters["check_us_per_task"] = check * 1e6 / tasks;
        state.counters["objects"] = static_cast<double>(opened->GetObjectManager().GetObjects().size());
        state.counters["repairs"] = static_cast<double>(opened->GetObjectManager().GetRepairs().size());
        snapshot.reset();
        opened.reset();
    }
    state.counters["tasks"] = tasks;
}
BENCHMARK(BM_OpenRoadPhases)
    ->Arg(20000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    // Restores log their repairs as warnings; the generated projects should have none, and
    // the `repairs` counter shows it.
    utils::SetLogLevel(int(utils::Severity::Fatal));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
