#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "date/Date.h"
#include "date/DateTypes.h"
#include "domain/tasks/Chunk.h"
#include "haulcalc/Haul.h"

namespace mw::domain {
class Material;
class Project;
class Task;
}  // namespace mw::domain

namespace mw::haulcalc {

class Model;
class RouterCache;
class Task;

/// A solved haul as plain data, ready to become a calculated domain haul.
struct SolvedHaul {
    domain::Task* source = nullptr;
    double sourceStartStation = 0.0;
    double sourceCenterStation = 0.0;
    double sourceEndStation = 0.0;
    domain::Task* destination = nullptr;
    double destinationStartStation = 0.0;
    double destinationCenterStation = 0.0;
    double destinationEndStation = 0.0;
    double quantity = 0.0;
    const domain::Material* sourceMaterial = nullptr;
    /// The material a destination facility refines the load into; null towards a fill.
    const domain::Material* refined = nullptr;
    double distance = 0.0;
    Haul::Route route;
    /// Invalid in plan mode, the bounds of the haul's time slot in schedule mode.
    date::Date startTime;
    date::Date finishTime;
};

/// Computes the hauls of a task tree: cut, fill and facility tasks become model tasks
/// with one row per chunk, the candidate hauls between them are offered group by group,
/// each group is solved and what it leaves goes to the next, and the solved hauls
/// replace the calculated hauls of the tree.
///
/// The work is split by thread: Prepare and Solve only read the domain (a worker thread
/// may run them while the GUI thread waits); Apply deletes and creates the domain hauls
/// and belongs on the thread that owns the objects, inside the caller's transaction.
/// Calculate runs all three on one thread. One calculator serves one calculation.
class HaulCalculator {
public:
    /// Reads the project's station resolution, useSchedule and timeResolution and builds
    /// the route cache; a negative station resolution throws.
    HaulCalculator(domain::Project& project, domain::Task& task);
    ~HaulCalculator();
    HaulCalculator(const HaulCalculator&) = delete;
    HaulCalculator& operator=(const HaulCalculator&) = delete;

    /// Builds the time slots and the model tasks. The calculated hauls of the tree are
    /// counted as already deleted. Read-only on the domain.
    void Prepare(const std::atomic<bool>& cancel);
    /// Solves the groups one after another and keeps the results. Read-only on the domain.
    /// Afterwards, and when it fails or is cancelled, the model, its chunks and the route
    /// caches are gone: only the results are kept.
    void Solve(const std::atomic<bool>& cancel);
    /// Deletes the calculated hauls of the tree and creates the solved ones; returns the
    /// total objective and the number of hauls created, and lets go of the results. Needs an
    /// open transaction.
    std::pair<double, int> Apply();
    /// Prepare, Solve and Apply on the calling thread. A set cancel flag raises
    /// UserCancelledException before anything in the project has changed.
    std::pair<double, int> Calculate(const std::atomic<bool>& cancel);

    /// A candidate haul's share of memory at the height of a run: some 130 bytes in the
    /// model (the haul, its places in its tasks' lists, the heap's own) and some 250 in the
    /// solver problem of its closure.
    static constexpr std::size_t kCandidateBytes = 384;
    /// Bounds the memory of Solve: past `bytes` at kCandidateBytes a candidate haul, Solve
    /// raises Exception (CANDIDATE_BUDGET) before its search, from the estimate of the
    /// candidates, or during it, from their count. Unbounded unless set.
    void SetMemoryBudget(std::uint64_t bytes);
    /// The candidate hauls that one group may have; 0 when unbounded.
    std::size_t GetCandidateBudget() const { return m_candidateBudget; }

    /// The results of Solve, in the order in which the groups produced them.
    const std::vector<SolvedHaul>& GetSolvedHauls() const { return m_solvedHauls; }
    double GetObjective() const { return m_objective; }
    int GetTimeSlotCount() const { return m_timeSlots; }
    const std::vector<date::Date>& GetTimeSlotDates() const { return m_timeSlotDates; }
    const Model& GetModel() const { return *m_model; }
    Model& GetModel() { return *m_model; }

    void CheckCancel() const;
    void CreatePlanModelTasks();
    void CreateScheduleModelTasks();
    /// Offers the model the candidate hauls between the chunks of the group's subtree. The
    /// search runs on the OpenMP team, one source and slot at a time; the model receives
    /// the hauls in the same order for any number of threads.
    void CreateCandidateHauls(const domain::Task& group);

    date::Date GetTimeSlotBegin(int slot) const;
    date::Date GetTimeSlotEnd(int slot) const;
    const domain::Task& GetDomainTask(const Task& task) const;
    const domain::Chunk& GetChunk(const Task& task, int row) const;

private:
    struct SearchPlan;
    /// The model tasks, slots and sources of the candidate search of a group.
    std::unique_ptr<SearchPlan> MakeSearchPlan(const domain::Task& group) const;
    /// The most candidate hauls the search of `plan` can make, with each node's rows
    /// multiplied by its `rowScale`.
    double EstimateCandidateHauls(const SearchPlan& plan, const std::vector<double>& rowScale) const;
    /// The finest usual station resolution coarser than the run's at which every group's
    /// estimate fits the budget.
    std::optional<double> FindFittingResolution(const std::vector<std::unique_ptr<SearchPlan>>& plans) const;
    /// Raises Exception (CANDIDATE_BUDGET) when a group's estimate passes the budget.
    void CheckCandidateBudget(const std::vector<domain::Task*>& groups) const;
    /// The loop of Solve over the groups.
    void SolveGroups();
    /// Frees what the model building made (the model's tasks, the chunks, the route caches).
    void Release() noexcept;
    /// Where solved hauls go and at what times.
    SolvedHaul MakeSolvedHaul(const Haul& haul) const;
    /// Creates one calculated domain haul and announces it.
    void CreateDomainHaul(const SolvedHaul& haul);
    /// The route cache of one thread of the OpenMP team, made on first use.
    RouterCache& GetRouterCache(int thread);
    /// The model task of one domain task with its chunks, listed under its slots.
    Task& AddModelTask(domain::Task& task, domain::ChunkVector chunks, int firstSlot, int slotCount);

    enum class Stage { Constructed, Prepared, Solved, Applied };

    domain::Project& m_project;
    domain::Task& m_task;
    bool m_useSchedule;
    int m_precision;
    date::Interval m_interval;
    std::unique_ptr<Model> m_model;
    std::map<int, std::vector<Task*>> m_timeSlotTasks;
    std::unordered_map<const Task*, domain::ChunkVector> m_chunks;
    /// The domain task of each model task, writable for Apply (chunks hold const pointers).
    std::unordered_map<const Task*, domain::Task*> m_domainTasks;
    /// One route cache per thread of the candidate search, the calling thread's first;
    /// made on first use and kept for the later groups.
    std::vector<std::unique_ptr<RouterCache>> m_routerCaches;
    std::vector<date::Date> m_timeSlotDates;
    int m_timeSlots = 0;
    const std::atomic<bool>* m_cancel = nullptr;
    Stage m_stage = Stage::Constructed;
    std::vector<SolvedHaul> m_solvedHauls;
    double m_objective = 0.0;
    std::size_t m_candidateBudget = 0;
};

/// The outputs of a facility material that a destination material takes, in the order
/// of the facility's outputs.
std::vector<const domain::Material*> GetSuitableFacilityOutputs(const domain::Material& facility,
                                                                const domain::Material& destination);

/// Sets the chunks' hauled amounts from the task's hauls that the user entered, as if
/// the calculated ones were gone.
void SetManualHauledAmounts(const domain::Task& task, domain::ChunkVector& chunks);

}  // namespace mw::haulcalc
