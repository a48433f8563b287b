#pragma once

#include <memory>
#include <vector>

class ClpSimplex;

namespace mw::haulcalc {

class Constraint;
class Haul;
class Task;

/// Turns one closure of the haul model into one linear programme for Clp, solves it with
/// the primal simplex method and writes the solved amounts into the hauls. Built, run and
/// destroyed by one thread; several runners may run at once on different closures.
class SimplexRunner {
public:
    /// Builds the whole problem: the hauls of the tasks as columns (tasks in the given
    /// order, each task's outgoing hauls in order), one slack column per soft row, single
    /// term rows folded into column bounds. The tasks' rows are not needed afterwards.
    explicit SimplexRunner(const std::vector<Task*>& tasks);
    ~SimplexRunner();
    SimplexRunner(const SimplexRunner&) = delete;
    SimplexRunner& operator=(const SimplexRunner&) = delete;

    /// Solves and returns the hauls whose amount exceeds 1e-6, in column order.
    std::vector<const Haul*> Run();

    int GetRowCount() const { return m_rows; }
    int GetHaulColumnCount() const { return m_haulColumns; }
    int GetSlackColumnCount() const { return m_slackColumns; }
    /// The objective value of the solved programme, slack costs included.
    double GetSolverObjective() const;

    void SetCostCoefficientsAndBounds(double slackCost);
    void AddConstraints();

private:
    double CollectHaulsAndConstraints(const std::vector<Task*>& tasks);
    void ApplyColumnBounds();

    int m_rows = 0;
    int m_haulColumns = 0;
    int m_slackColumns = 0;
    std::vector<Haul*> m_hauls;
    std::vector<Constraint*> m_constraints;
    std::unique_ptr<ClpSimplex> m_model;
};

}  // namespace mw::haulcalc
