#include "haulcalc/Model.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <unordered_map>

#include "haulcalc/ModelTask.h"
#include "haulcalc/ParallelFor.h"
#include "haulcalc/SimplexRunner.h"
#include "utils/Exception.h"

namespace mw::haulcalc {

namespace {

/// Lets closures into the solve while the candidate hauls of those in flight stay within
/// a budget. One closure is always let in, so that one over the budget is solved alone.
class ColumnBudget {
public:
    explicit ColumnBudget(std::size_t budget) : m_budget(budget) {}

    void Acquire(std::size_t columns)
    {
        std::unique_lock lock(m_mutex);
        m_released.wait(lock, [&] { return m_inFlight == 0 || m_inFlight + columns <= m_budget; });
        m_inFlight += columns;
        m_peak = std::max(m_peak, m_inFlight);
    }

    void Release(std::size_t columns)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_inFlight -= columns;
        }
        m_released.notify_all();
    }

    std::size_t GetPeak() const
    {
        const std::lock_guard lock(m_mutex);
        return m_peak;
    }

private:
    const std::size_t m_budget;
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    std::size_t m_inFlight = 0;
    std::size_t m_peak = 0;
};

/// One closure's share of the budget, given back however its solve ends.
class ColumnBudgetShare {
public:
    ColumnBudgetShare(ColumnBudget& budget, std::size_t columns) : m_budget(budget), m_columns(columns)
    {
        m_budget.Acquire(m_columns);
    }
    ~ColumnBudgetShare() { m_budget.Release(m_columns); }
    ColumnBudgetShare(const ColumnBudgetShare&) = delete;
    ColumnBudgetShare& operator=(const ColumnBudgetShare&) = delete;

private:
    ColumnBudget& m_budget;
    const std::size_t m_columns;
};

}  // namespace

Model::Model() = default;

Model::~Model()
{
    Clear();
}

void Model::Clear() noexcept
{
    // Facilities and fills first: the hauls go with their sources.
    m_facilities.clear();
    m_fills.clear();
    m_cuts.clear();
    m_closureCount = 0;
}

Cut& Model::AddCut(const domain::Material& material, int rows, int firstTimeSlot, int timeSlotCount)
{
    return *m_cuts.emplace_back(std::make_unique<Cut>(material, rows, firstTimeSlot, timeSlotCount));
}

Fill& Model::AddFill(const domain::Material& material, int rows, int firstTimeSlot, int timeSlotCount)
{
    return *m_fills.emplace_back(std::make_unique<Fill>(material, rows, firstTimeSlot, timeSlotCount));
}

Facility& Model::AddFacility(const domain::Material& material, int firstTimeSlot, int timeSlotCount)
{
    return *m_facilities.emplace_back(std::make_unique<Facility>(material, firstTimeSlot, timeSlotCount));
}

std::vector<Task*> Model::GetTasks(std::optional<int> closure) const
{
    std::vector<Task*> tasks;
    tasks.reserve(m_cuts.size() + m_fills.size() + m_facilities.size());
    auto add = [&](Task* task) {
        if (!closure || task->GetClosure() == closure) {
            tasks.push_back(task);
        }
    };
    for (const auto& cut : m_cuts) {
        add(cut.get());
    }
    for (const auto& fill : m_fills) {
        add(fill.get());
    }
    for (const auto& facility : m_facilities) {
        add(facility.get());
    }
    return tasks;
}

void Model::CheckCancel() const
{
    if (m_cancel && m_cancel->load()) {
        MW_THROW(utils::UserCancelledException());
    }
}

void Model::MakeConstraints()
{
    // Each task builds only its own rows from the hauls at its ends.
    const std::vector<Task*> tasks = GetTasks();
    ParallelFor(static_cast<int>(tasks.size()),
                [&tasks](int index) { tasks[static_cast<std::size_t>(index)]->MakeConstraints(); });
}

void Model::FindClosures()
{
    m_closureCount = 0;
    const std::vector<Task*> tasks = GetTasks();
    std::unordered_map<const Task*, int> positions;
    positions.reserve(tasks.size());
    for (std::size_t position = 0; position < tasks.size(); ++position) {
        positions.emplace(tasks[position], static_cast<int>(position));
    }
    // The tasks that each task shares a haul with, gathered on the team; the walk below then
    // follows each pair of tasks once instead of each haul. A task without hauls has none.
    std::vector<std::vector<int>> neighbours(tasks.size());
    ParallelFor(static_cast<int>(tasks.size()), [&](int index) {
        const Task& task = *tasks[static_cast<std::size_t>(index)];
        std::vector<int>& list = neighbours[static_cast<std::size_t>(index)];
        const Task* last = nullptr;
        auto add = [&](const Task& other) {
            // The hauls of a source come grouped by destination: most repeats are adjacent.
            if (&other != last) {
                last = &other;
                list.push_back(positions.at(&other));
            }
        };
        for (const auto& haul : task.GetOutgoingHauls()) {
            add(haul->GetDestination());
        }
        for (const Haul* haul : task.GetIncomingHauls()) {
            add(haul->GetSource());
        }
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    });
    // A closure is numbered by its first task in model order, whatever the order of the walk.
    for (std::size_t start = 0; start < tasks.size(); ++start) {
        if (tasks[start]->GetClosure() || neighbours[start].empty()) {
            continue;
        }
        // A task is numbered when it is queued, so the number doubles as the visited mark.
        std::vector<int> work{static_cast<int>(start)};
        tasks[start]->SetClosure(m_closureCount);
        while (!work.empty()) {
            const std::size_t current = static_cast<std::size_t>(work.back());
            work.pop_back();
            for (int other : neighbours[current]) {
                Task& task = *tasks[static_cast<std::size_t>(other)];
                if (!task.GetClosure()) {
                    task.SetClosure(m_closureCount);
                    work.push_back(other);
                }
            }
        }
        ++m_closureCount;
    }
}

int Model::MakeClosures(const std::atomic<bool>* cancel)
{
    m_cancel = cancel;
    CheckCancel();
    FindClosures();
    CheckCancel();
    return m_closureCount;
}

std::vector<std::size_t> Model::GetClosureSizes(const std::vector<Task*>& tasks) const
{
    std::vector<std::size_t> sizes(static_cast<std::size_t>(m_closureCount), 0);
    for (const Task* task : tasks) {
        if (task->GetClosure()) {
            sizes[static_cast<std::size_t>(*task->GetClosure())] += task->GetOutgoingHauls().size();
        }
    }
    return sizes;
}

std::vector<int> Model::GetSolveOrder(const std::vector<std::size_t>& sizes) const
{
    std::vector<int> order(static_cast<std::size_t>(m_closureCount));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&sizes](int a, int b) {
        return sizes[static_cast<std::size_t>(a)] > sizes[static_cast<std::size_t>(b)];
    });
    return order;
}

std::vector<const Haul*> Model::Solve(const std::atomic<bool>* cancel)
{
    m_cancel = cancel;
    CheckCancel();
    MakeConstraints();
    MakeClosures(cancel);
    const std::vector<int> order = GetSolveOrder(GetClosureSizes(GetTasks()));
    std::vector<std::vector<const Haul*>> solved(static_cast<std::size_t>(m_closureCount));
    ParallelFor(m_closureCount, [&](int index) {
        CheckCancel();
        const int closure = order[static_cast<std::size_t>(index)];
        SimplexRunner runner(GetTasks(closure));
        solved[static_cast<std::size_t>(closure)] = runner.Run();
    });
    std::vector<const Haul*> result;
    for (const std::vector<const Haul*>& hauls : solved) {
        result.insert(result.end(), hauls.begin(), hauls.end());
    }
    CheckCancel();
    return result;
}

double Model::SolveAndReset(const SolvedCallback& solved, const std::function<void(int closure)>& started)
{
    const std::vector<Task*> tasks = GetTasks();
    const std::vector<std::size_t> sizes = GetClosureSizes(tasks);
    const std::vector<int> order = GetSolveOrder(sizes);
    ColumnBudget budget(m_columnBudget);
    // The objective's terms of each task (model order), summed at the end in the order in
    // which GetObjective sums them; hauls without an amount add exactly nothing there.
    std::vector<std::vector<double>> terms(tasks.size());
    ParallelFor(m_closureCount, [&](int index) {
        CheckCancel();
        const int closure = order[static_cast<std::size_t>(index)];
        // The solver problems in flight are bounded by their columns, not by the team.
        const ColumnBudgetShare share(budget, sizes[static_cast<std::size_t>(closure)]);
        CheckCancel();
        if (started) {
            started(closure);
        }
        std::vector<Task*> members;
        std::vector<std::size_t> positions;
        for (std::size_t position = 0; position < tasks.size(); ++position) {
            if (tasks[position]->GetClosure() == closure) {
                members.push_back(tasks[position]);
                positions.push_back(position);
            }
        }
        // Each task's rows come from its own hauls alone, whenever they are built.
        for (Task* task : members) {
            task->MakeConstraints();
        }
        SimplexRunner runner(members);
        for (Task* task : members) {
            task->ReleaseConstraints();
        }
        solved(closure, runner.Run());
        for (std::size_t member = 0; member < members.size(); ++member) {
            for (const auto& haul : members[member]->GetOutgoingHauls()) {
                if (haul->GetAmount() != 0) {
                    terms[positions[member]].push_back(haul->GetCostCoefficient() * haul->GetAmount());
                }
            }
        }
        // As Reset, for this closure alone: its tasks own and read only its hauls.
        for (Task* task : members) {
            task->UpdateMaximums();
        }
        for (Task* task : members) {
            task->Reset();
        }
    });
    m_peakColumnsInFlight = budget.GetPeak();
    CheckCancel();
    for (Task* task : tasks) {
        task->Reset();
    }
    m_closureCount = 0;
    double objective = 0;
    for (const std::vector<double>& taskTerms : terms) {
        for (double term : taskTerms) {
            objective += term;
        }
    }
    return objective;
}

double Model::GetObjective() const
{
    double objective = 0;
    for (Task* task : GetTasks()) {
        for (const auto& haul : task->GetOutgoingHauls()) {
            objective += haul->GetCostCoefficient() * haul->GetAmount();
        }
    }
    return objective;
}

void Model::Reset()
{
    const std::vector<Task*> tasks = GetTasks();
    // Every maximum first: fills and facilities read hauls that their sources own. Each
    // task changes only its own maxima and frees only its own hauls.
    const int count = static_cast<int>(tasks.size());
    ParallelFor(count, [&tasks](int index) { tasks[static_cast<std::size_t>(index)]->UpdateMaximums(); });
    ParallelFor(count, [&tasks](int index) { tasks[static_cast<std::size_t>(index)]->Reset(); });
    m_closureCount = 0;
}

}  // namespace mw::haulcalc
