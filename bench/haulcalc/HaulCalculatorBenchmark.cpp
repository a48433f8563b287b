// The haul calculation of a generated road: 50 km of main line with a haul road beside
// it, 2000 cut and fill tasks in 20 material families (each with its crusher and its
// aggregate fills), so that the plan-mode model falls into 20 independent closures.
// Reported in one run: Clp alone on the same programmes, the whole calculation on 1, 2, 4
// and 8 threads (x_clp: its time over Clp's), and the model's solve on 1, 2, 4 and 8
// threads (speedup: the one-thread time over the time on that many threads), and the steps
// of the solve on 1 and 8 threads, each with its own speedup, to show which step holds the
// whole run back. Last, the memory of the whole calculation at finer station resolutions,
// finished and cancelled, and the peak and held memory of the 60 km road of one cut and one
// fill, cancelled at station resolution 1 and finished at 20.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <malloc.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <omp.h>

#include "common/HaulRoad.h"
#include "common/ProcessMemory.h"
#include "domain/RegisterClasses.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "haulcalc/Exception.h"
#include "haulcalc/HaulCalculator.h"
#include "haulcalc/Model.h"
#include "haulcalc/ModelTask.h"
#include "haulcalc/SimplexRunner.h"
#include "serialization/StateManager.h"
#include "serialization/Transaction.h"
#include "utils/Exception.h"
#include "utils/Progress.h"

namespace {

using namespace mw;

/// Mean seconds per iteration of the runs before, for the ratios of the later ones.
double g_clpSeconds = 0.0;
double g_wholeOneThreadSeconds = 0.0;
double g_solveOneThreadSeconds = 0.0;
/// Seconds of the candidate search, the closures, and the rows and programmes on one thread.
double g_stepOneThreadSeconds[3] = {0.0, 0.0, 0.0};

double MeanSeconds(const std::chrono::steady_clock::duration& total, const benchmark::State& state)
{
    return std::chrono::duration<double>(total).count() / static_cast<double>(state.iterations());
}

struct Document {
    std::unique_ptr<serialization::StateManager> manager;
    domain::Project* project = nullptr;
};

void MakeDocument(Document& document, void (*build)(domain::Project&))
{
    static const bool registered = [] {
        domain::RegisterClasses();
        return true;
    }();
    (void)registered;
    document.manager = std::make_unique<serialization::StateManager>(domain::Project::GetStaticClassId(), 0);
    document.manager->SetTransactionRequired(true);
    serialization::Transaction transaction(document.manager->GetTransactionManager());
    auto* project = new domain::Project(*document.manager);
    project->NotifyCreated();
    document.project = project;
    build(*project);
    transaction.Commit("generated road");
}

Document& GetDocument()
{
    static Document document;
    if (document.project == nullptr) {
        MakeDocument(document, &bench::BuildHaulRoad);
    }
    return document;
}

/// The 60 km road of one cut and one fill.
Document& GetLongRoadDocument()
{
    static Document document;
    if (document.project == nullptr) {
        MakeDocument(document, &bench::BuildLongCutFillRoad);
    }
    return document;
}

std::unique_ptr<haulcalc::HaulCalculator> MakeCalculator(Document& document)
{
    return std::make_unique<haulcalc::HaulCalculator>(*document.project, *document.project->rootTask.Get());
}

/// Construction, model, candidates, solve and the domain hauls written; the transaction
/// is rolled back outside the timing.
void BM_WholeCalculation(benchmark::State& state)
{
    Document& document = GetDocument();
    omp_set_num_threads(static_cast<int>(state.range(0)));
    int hauls = 0;
    // Seconds per phase, summed over the iterations.
    double phases[4] = {0, 0, 0, 0};
    for (auto _ : state) {
        auto transaction = std::make_unique<serialization::Transaction>(document.manager->GetTransactionManager());
        std::atomic<bool> cancel{false};
        auto t0 = std::chrono::steady_clock::now();
        auto calculator = MakeCalculator(document);
        auto t1 = std::chrono::steady_clock::now();
        calculator->Prepare(cancel);
        auto t2 = std::chrono::steady_clock::now();
        calculator->Solve(cancel);
        auto t3 = std::chrono::steady_clock::now();
        hauls = calculator->Apply().second;
        auto t4 = std::chrono::steady_clock::now();
        const std::chrono::steady_clock::time_point marks[] = {t0, t1, t2, t3, t4};
        for (int i = 0; i < 4; ++i) {
            phases[i] += std::chrono::duration<double>(marks[i + 1] - marks[i]).count();
        }
        state.PauseTiming();
        calculator.reset();
        transaction.reset();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    const double whole = (phases[0] + phases[1] + phases[2] + phases[3]) / n;
    if (state.range(0) == 1) {
        g_wholeOneThreadSeconds = whole;
    } else if (g_wholeOneThreadSeconds > 0) {
        state.counters["speedup"] = g_wholeOneThreadSeconds / whole;
    }
    if (g_clpSeconds > 0) {
        state.counters["x_clp"] = whole / g_clpSeconds;
    }
    state.counters["hauls"] = hauls;
    state.counters["construct_s"] = phases[0] / n;
    state.counters["prepare_s"] = phases[1] / n;
    state.counters["solve_s"] = phases[2] / n;
    state.counters["apply_s"] = phases[3] / n;
}

/// The solver part alone: each closure's programme built and solved one after another.
void BM_ClpAlone(benchmark::State& state)
{
    Document& document = GetDocument();
    int closures = 0;
    int columns = 0;
    std::chrono::steady_clock::duration total{};
    for (auto _ : state) {
        state.PauseTiming();
        std::atomic<bool> cancel{false};
        auto calculator = MakeCalculator(document);
        calculator->Prepare(cancel);
        calculator->CreateCandidateHauls(*document.project->rootTask.Get());
        haulcalc::Model& model = calculator->GetModel();
        model.MakeConstraints();
        model.FindClosures();
        closures = model.GetClosureCount();
        columns = 0;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (int closure = 0; closure < closures; ++closure) {
            haulcalc::SimplexRunner runner(model.GetTasks(closure));
            columns += runner.GetHaulColumnCount();
            benchmark::DoNotOptimize(runner.Run());
        }
        total += std::chrono::steady_clock::now() - start;
        state.PauseTiming();
        calculator.reset();
        state.ResumeTiming();
    }
    g_clpSeconds = MeanSeconds(total, state);
    state.counters["closures"] = closures;
    state.counters["columns"] = columns;
}

/// Model::Solve (rows, closures and the parallel solve) on the given number of threads.
void BM_ModelSolve(benchmark::State& state)
{
    Document& document = GetDocument();
    omp_set_num_threads(static_cast<int>(state.range(0)));
    std::chrono::steady_clock::duration total{};
    for (auto _ : state) {
        state.PauseTiming();
        std::atomic<bool> cancel{false};
        auto calculator = MakeCalculator(document);
        calculator->Prepare(cancel);
        calculator->CreateCandidateHauls(*document.project->rootTask.Get());
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(calculator->GetModel().Solve(&cancel));
        total += std::chrono::steady_clock::now() - start;
        state.PauseTiming();
        calculator.reset();
        state.ResumeTiming();
    }
    const double mean = MeanSeconds(total, state);
    if (state.range(0) == 1) {
        g_solveOneThreadSeconds = mean;
    } else if (g_solveOneThreadSeconds > 0) {
        state.counters["speedup"] = g_solveOneThreadSeconds / mean;
    }
}

/// The steps of Solve, group by group: the candidate hauls, the closures, and the rows and
/// programmes built, solved and reset (their hauls handed to a callback that only counts them).
void BM_SolveSteps(benchmark::State& state)
{
    Document& document = GetDocument();
    omp_set_num_threads(static_cast<int>(state.range(0)));
    // Seconds per step, summed over the iterations.
    double steps[3] = {0, 0, 0};
    std::size_t solved = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::atomic<bool> cancel{false};
        auto calculator = MakeCalculator(document);
        calculator->Prepare(cancel);
        haulcalc::Model& model = calculator->GetModel();
        solved = 0;
        state.ResumeTiming();
        for (const domain::Task* group : domain::Task::GetHaulCalculationScopes(*document.project->rootTask.Get())) {
            const auto t0 = std::chrono::steady_clock::now();
            calculator->CreateCandidateHauls(*group);
            const auto t1 = std::chrono::steady_clock::now();
            model.MakeClosures(&cancel);
            const auto t2 = std::chrono::steady_clock::now();
            std::atomic<std::size_t> count{0};
            model.SolveAndReset(
                [&count](int, const std::vector<const haulcalc::Haul*>& hauls) { count += hauls.size(); });
            const auto t3 = std::chrono::steady_clock::now();
            solved += count.load();
            const std::chrono::steady_clock::time_point marks[] = {t0, t1, t2, t3};
            for (int i = 0; i < 3; ++i) {
                steps[i] += std::chrono::duration<double>(marks[i + 1] - marks[i]).count();
            }
        }
        state.PauseTiming();
        calculator.reset();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    const char* names[] = {"candidates", "closures", "programmes"};
    for (int i = 0; i < 3; ++i) {
        const double seconds = steps[i] / n;
        state.counters[std::string(names[i]) + "_s"] = seconds;
        if (state.range(0) == 1) {
            g_stepOneThreadSeconds[i] = seconds;
        } else if (g_stepOneThreadSeconds[i] > 0) {
            state.counters[std::string(names[i]) + "_speedup"] = g_stepOneThreadSeconds[i] / seconds;
        }
    }
    state.counters["hauls"] = static_cast<double>(solved);
}

/// Sets the cancel flag once the reported fraction reaches `at`, as a user's Cancel would.
class CancelAt : public utils::ProgressObserver {
public:
    CancelAt(std::atomic<bool>& cancel, double at) : m_cancel(cancel), m_at(at) {}
    ~CancelAt() override { Unregister(); }
    void OnReport(double fraction) override
    {
        if (fraction >= m_at) {
            m_cancel = true;
        }
    }

private:
    std::atomic<bool>& m_cancel;
    double m_at;
};

/// The whole calculation at the station resolution `state.range(0)` (m), which cuts every
/// task into that many more chunks and multiplies the candidate hauls; `state.range(1)` above
/// 0 cancels it once its progress reaches that percentage (the candidate hauls are all in the
/// model at 50 %, at 25 % before the model building reported its progress). Counters, in MB over the memory before the
/// calculator was made: peak_MB the peak of the run, kept_MB what the calculator still holds
/// when it has finished or been cancelled, left_MB what remains once it is gone.
void BM_CalculationMemory(benchmark::State& state)
{
    Document& document = GetDocument();
    const double cancelAt = static_cast<double>(state.range(1)) / 100.0;
    std::pair<double, int> result{0.0, 0};
    bool sawCancel = false;
    for (auto _ : state) {
        auto transaction = std::make_unique<serialization::Transaction>(document.manager->GetTransactionManager());
        document.project->stationResolution.Set(static_cast<double>(state.range(0)));
        malloc_trim(0);
        const double base = bench::ReadProcessMemory().rss;
        state.counters["peak_reset"] = bench::ResetPeakMemory() ? 1.0 : 0.0;
        std::atomic<bool> cancel{false};
        auto calculator = MakeCalculator(document);
        try {
            std::unique_ptr<CancelAt> observer;
            if (cancelAt > 0) {
                observer = std::make_unique<CancelAt>(cancel, cancelAt);
            }
            result = calculator->Calculate(cancel);
        } catch (const utils::UserCancelledException&) {
            sawCancel = true;
        }
        malloc_trim(0);
        const bench::ProcessMemory finished = bench::ReadProcessMemory();
        calculator.reset();
        transaction.reset();
        malloc_trim(0);
        const double left = bench::ReadProcessMemory().rss;
        constexpr double kMiB = 1024.0 * 1024.0;
        state.counters["peak_MB"] = (finished.peak - base) / kMiB;
        state.counters["kept_MB"] = (finished.rss - base) / kMiB;
        state.counters["left_MB"] = (left - base) / kMiB;
    }
    state.counters["hauls"] = result.second;
    state.counters["objective"] = result.first;
    state.counters["cancelled"] = sawCancel ? 1.0 : 0.0;
}

/// The 60 km road of one cut and one fill, as the calculation dialog runs it, at the station
/// resolution `state.range(0)` (m); `state.range(1)` above 0 cancels the run after that many
/// milliseconds, as a user's Cancel would; `state.range(2)` 1 bounds it by the dialog's default
/// memory budget, half the machine's memory (refused: 1 when the run was refused for it, with
/// the candidate hauls estimated and the station resolution that fits).
/// Nothing here trims the heap: the figures are what the process itself holds. Counters in
/// MB: base_MB the resident size before the run, peak_MB the peak over it, held_MB the resident
/// size over it once the calculator is gone and its changes rolled back.
void BM_LongRoadMemory(benchmark::State& state)
{
    Document& document = GetLongRoadDocument();
    constexpr double kMiB = 1024.0 * 1024.0;
    std::pair<double, int> result{0.0, 0};
    bool sawCancel = false;
    bool refused = false;
    for (auto _ : state) {
        auto transaction = std::make_unique<serialization::Transaction>(document.manager->GetTransactionManager());
        document.project->stationResolution.Set(static_cast<double>(state.range(0)));
        malloc_trim(0);
        const double base = bench::ReadProcessMemory().rss;
        state.counters["peak_reset"] = bench::ResetPeakMemory() ? 1.0 : 0.0;
        std::atomic<bool> cancel{false};
        std::thread canceller;
        if (state.range(1) > 0) {
            canceller = std::thread([&cancel, ms = state.range(1)] {
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                cancel = true;
            });
        }
        try {
            auto calculator = MakeCalculator(document);
            if (state.range(2) != 0) {
                calculator->SetMemoryBudget(static_cast<std::uint64_t>(sysconf(_SC_PHYS_PAGES)) *
                                            static_cast<std::uint64_t>(sysconf(_SC_PAGE_SIZE)) / 2);
            }
            result = calculator->Calculate(cancel);
        } catch (const utils::UserCancelledException&) {
            sawCancel = true;
        } catch (const haulcalc::Exception& refusal) {
            refused = true;
            state.counters["estimate"] = refusal.GetCandidates();
            state.counters["fitting_m"] = refusal.GetFittingResolution().value_or(0.0);
        }
        if (canceller.joinable()) {
            canceller.join();
        }
        transaction.reset();
        const bench::ProcessMemory after = bench::ReadProcessMemory();
        state.counters["base_MB"] = base / kMiB;
        state.counters["peak_MB"] = (after.peak - base) / kMiB;
        state.counters["held_MB"] = (after.rss - base) / kMiB;
    }
    state.counters["hauls"] = result.second;
    state.counters["cancelled"] = sawCancel ? 1.0 : 0.0;
    state.counters["refused"] = refused ? 1.0 : 0.0;
}

// Clp first: the later runs report their ratios to it and to their one-thread run.
BENCHMARK(BM_ClpAlone)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
// Threads 1, 2, 4 and 8.
BENCHMARK(BM_WholeCalculation)
    ->RangeMultiplier(2)
    ->Range(1, 8)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_ModelSolve)->RangeMultiplier(2)->Range(1, 8)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SolveSteps)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_CalculationMemory)
    ->ArgNames({"resolution", "cancel"})
    ->ArgsProduct({{50, 25}, {0, 25, 50}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
// Resolution 1 cancelled after 3 s, and refused for the budget at once; resolution 20 run to
// its end.
BENCHMARK(BM_LongRoadMemory)
    ->ArgNames({"resolution", "cancel_ms", "budget"})
    ->Args({1, 3000, 0})
    ->Args({1, 0, 1})
    ->Args({20, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
