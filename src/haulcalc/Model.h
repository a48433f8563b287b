#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace mw::domain {
class Material;
}

namespace mw::haulcalc {

class Cut;
class Facility;
class Fill;
class Haul;
class Task;

/// The haul model of one calculation: owns the model tasks (which own the candidate
/// hauls), splits them into closures of tasks connected by hauls and solves each closure
/// as its own linear programme, the closures in parallel.
class Model {
public:
    Model();
    ~Model();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    Cut& AddCut(const domain::Material& material, int rows, int firstTimeSlot, int timeSlotCount);
    Fill& AddFill(const domain::Material& material, int rows, int firstTimeSlot, int timeSlotCount);
    Facility& AddFacility(const domain::Material& material, int firstTimeSlot, int timeSlotCount);

    /// Builds the rows, numbers the closures and solves them; the hauls that carry an
    /// amount, valid until Reset, closure by closure and within a closure in column order,
    /// whatever the number of threads. A set cancel flag raises UserCancelledException; an
    /// error of one closure's solve is raised after all workers have joined.
    std::vector<const Haul*> Solve(const std::atomic<bool>* cancel);
    /// Receives the hauls of one closure that carry an amount, in column order.
    using SolvedCallback = std::function<void(int closure, const std::vector<const Haul*>& hauls)>;
    /// Numbers the closures; their number. The rows are left to SolveAndReset.
    int MakeClosures(const std::atomic<bool>* cancel);
    /// After MakeClosures: Solve, GetObjective and Reset in one, each closure reduced and
    /// dropped by the thread that solved it as soon as `solved` has seen its hauls (on that
    /// thread, closures at the same time). A closure's rows are built by that thread too, and
    /// dropped once the solver holds them, so that only the closures being solved hold rows.
    /// The closures solved at once hold together at most the column budget of candidate
    /// hauls; a closure over the budget is solved alone. Returns what GetObjective would
    /// have returned.
    /// `started`, when given, hears of each closure as its solve starts, on the thread that
    /// solves it.
    double SolveAndReset(const SolvedCallback& solved, const std::function<void(int closure)>& started = {});
    /// The candidate hauls that the closures solved at once by SolveAndReset may hold
    /// together: it bounds the solver problems in flight.
    void SetColumnBudget(std::size_t columns) { m_columnBudget = columns; }
    /// The most candidate hauls that closures being solved at once held together during
    /// the last SolveAndReset.
    std::size_t GetPeakColumnsInFlight() const { return m_peakColumnsInFlight; }
    /// Cost coefficient times amount summed over all hauls (slack costs not included).
    double GetObjective() const;
    /// Reduces the maxima by the solved amounts, then drops all hauls, rows and closures.
    void Reset();
    /// Destroys every task with its hauls and rows: the model is empty again.
    void Clear() noexcept;

    /// All tasks in model order (cuts, fills, facilities), or those of one closure.
    std::vector<Task*> GetTasks(std::optional<int> closure = std::nullopt) const;
    void MakeConstraints();
    void FindClosures();
    int GetClosureCount() const { return m_closureCount; }
    void CheckCancel() const;

private:
    /// The closures, the largest first, so that no thread is left with a big one at the end.
    std::vector<int> GetSolveOrder(const std::vector<std::size_t>& sizes) const;
    /// The candidate hauls of each closure.
    std::vector<std::size_t> GetClosureSizes(const std::vector<Task*>& tasks) const;

    std::vector<std::unique_ptr<Cut>> m_cuts;
    std::vector<std::unique_ptr<Fill>> m_fills;
    std::vector<std::unique_ptr<Facility>> m_facilities;
    int m_closureCount = 0;
    // A solver problem with its rows takes some 250 bytes a column: about half a gigabyte
    // in flight, yet several closures of a long road at a fine resolution at once.
    std::size_t m_columnBudget = 2'000'000;
    std::size_t m_peakColumnsInFlight = 0;
    const std::atomic<bool>* m_cancel = nullptr;
};

}  // namespace mw::haulcalc
