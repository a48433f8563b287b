/*
 * Builds and solves one linear programme in which each haul is a column and each remaining
 * constraint a row. The constructor numbers the haul columns, then the slack columns behind them,
 * and sizes the model before it fills in costs, bounds and rows, because each step uses the
 * numbers of the one before. Run solves the model and carries the values back through m_hauls,
 * where a haul's index equals its column. The hauls are held by plain pointer and have to stay
 * alive until Run has returned.
 */
#include "haulcalc/SimplexRunner.h"

#include <algorithm>
#include <cfloat>
#include <stdexcept>

#include <boost/numeric/conversion/cast.hpp>
#include <coin/ClpPrimalColumnSteepest.hpp>
#include <coin/ClpSimplex.hpp>

#include "haulcalc/Haul.h"
#include "haulcalc/ModelTask.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"

namespace mw::haulcalc {

SimplexRunner::SimplexRunner(const std::vector<Task*>& tasks) : m_model(std::make_unique<ClpSimplex>())
{
    m_model->setLogLevel(0);
    // Direction 1 makes Clp minimise, so the cheapest set of hauls wins.
    m_model->setOptimizationDirection(1);
    const double largestCost = CollectHaulsAndConstraints(tasks);
    ApplyColumnBounds();
    // The columns are created empty and without rows, since the bounds and the rows set below
    // refer to them by index.
    m_model->resize(0, m_haulColumns + m_slackColumns);
    // Leaving a unit of a must-haul amount unhauled costs more than any haul of it.
    SetCostCoefficientsAndBounds(5 * largestCost + 1);
    AddConstraints();
    // The rows are the solver's now: the tasks may drop theirs.
    std::vector<Constraint*>().swap(m_constraints);
}

SimplexRunner::~SimplexRunner() = default;

// Numbers the hauls from 0 in task order and gathers the tasks' constraints. The largest cost
// starts at 0, so without hauls the slack cost becomes 5 * 0 + 1 = 1 and stays positive; with haul
// costs of 2 and 7 it is 36.
double SimplexRunner::CollectHaulsAndConstraints(const std::vector<Task*>& tasks)
{
    double largest = 0;
    for (Task* task : tasks) {
        for (const auto& haul : task->GetOutgoingHauls()) {
            m_hauls.push_back(haul.get());
            haul->SetColumn(m_haulColumns++);
            largest = std::max(largest, haul->GetCostCoefficient());
        }
        task->GetConstraints(m_constraints);
    }
    return largest;
}

// Splits the constraints into column bounds and counted rows. It runs after all hauls are
// numbered, because slack columns continue where those end: with 4 hauls in columns 0 to 3, the
// first soft constraint gets column 4 and the next one 5.
void SimplexRunner::ApplyColumnBounds()
{
    for (Constraint* constraint : m_constraints) {
        if (constraint->IsColumnBound()) {
            constraint->ApplyColumnBound();
        } else {
            ++m_rows;
        }
        if (constraint->IsSoft()) {
            constraint->SetSlackColumn(m_haulColumns + m_slackColumns);
            ++m_slackColumns;
        }
    }
}

void SimplexRunner::SetCostCoefficientsAndBounds(double slackCost)
{
    for (Haul* haul : m_hauls) {
        m_model->setObjectiveCoefficient(haul->GetColumn(), haul->GetCostCoefficient());
        m_model->setColumnBounds(haul->GetColumn(), haul->GetSimplexMinimum(), haul->GetSimplexMaximum());
        ASSERT(haul->GetSimplexMaximum() >= haul->GetSimplexMinimum());
    }
    for (int column = m_haulColumns; column < m_haulColumns + m_slackColumns; ++column) {
        m_model->setObjectiveCoefficient(column, slackCost);
        // A slack has no upper limit, so it can cover a shortfall of any size at its price.
        m_model->setColumnBounds(column, 0, DBL_MAX);
    }
}

void SimplexRunner::AddConstraints()
{
    // All rows go to the solver in one call, gathered row-wise. (Clp's CoinBuild path
    // aborts on an internal assertion in the packaged Clp 1.17.6, so the plain arrays of
    // the same call are used.)
    std::vector<CoinBigIndex> starts{0};
    std::vector<int> columns;
    std::vector<double> coefficients;
    std::vector<double> lower;
    std::vector<double> upper;
    for (const Constraint* constraint : m_constraints) {
        if (constraint->IsColumnBound()) {
            continue;
        }
        const auto& hauls = constraint->GetHauls();
        ASSERT(hauls.size() > 0);
        for (const auto& [haul, coefficient] : hauls) {
            columns.push_back(haul->GetColumn());
            coefficients.push_back(coefficient);
        }
        if (constraint->IsSoft()) {
            columns.push_back(constraint->GetSlackColumn());
            // The slack counts towards the row's sum, so it can lift a row to its minimum but
            // never relieve its maximum. With a minimum of 100 and hauls of 80, a slack of 20
            // satisfies the row.
            coefficients.push_back(1.0);
        }
        // Each row's terms run from its own start to the next one, so there is one start more than
        // rows: rows of 2 and 3 terms give 0, 2, 5. The cast throws on a count that does not fit
        // instead of wrapping.
        starts.push_back(boost::numeric_cast<CoinBigIndex>(columns.size()));
        lower.push_back(constraint->GetMinimum());
        upper.push_back(constraint->GetMaximum());
    }
    const int rows = boost::numeric_cast<int>(lower.size());
    if (rows == 0) {
        return;
    }
    m_model->addRows(rows, lower.data(), upper.data(), starts.data(), columns.data(), coefficients.data());
    if (m_model->numberRows() != rows) {
        MW_THROW(std::runtime_error("Call to 'addRows' failed."));
    }
}

std::vector<const Haul*> SimplexRunner::Run()
{
    std::vector<const Haul*> result;
    // Without hauls or rows the solver is not called and no haul's amount is touched.
    if (m_haulColumns == 0 || m_rows == 0) {
        return result;
    }
    m_model->setFactorizationFrequency(m_rows / 50 + 100);
    m_model->setPerturbation(50);
    // Clp keeps its own clone of the pivot rule, so a local object is enough.
    ClpPrimalColumnSteepest pivot(0);
    m_model->setPrimalColumnPivotAlgorithm(pivot);
    m_model->primal(0, 0);
    // Tested before the status, so that an infeasible model gets its own message; the status test
    // then catches any other end short of a proven optimum.
    if (m_model->numberPrimalInfeasibilities() != 0) {
        MW_THROW(std::runtime_error("Linear programming model was not feasible."));
    }
    if (m_model->status() != 0) {
        MW_THROW(std::runtime_error("Calculation could not be proven optimal."));
    }
    const double* solution = m_model->primalColumnSolution();
    // Stops before the slack columns, which belong to no haul. A haul with a value too small to
    // count is left out of the result, and its amount is not written.
    for (int column = 0; column < m_haulColumns; ++column) {
        const double x = solution[column];
        if (!utils::IsLessOrEqual(x, 1e-6)) {
            m_hauls[column]->SetAmount(x);
            result.push_back(m_hauls[column]);
        }
    }
    return result;
}

double SimplexRunner::GetSolverObjective() const
{
    return m_model->objectiveValue();
}

}  // namespace mw::haulcalc
