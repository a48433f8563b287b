/*
 * Holds the columns and rows of a linear programme. A constraint refers to its hauls by plain
 * pointer, so they must outlive its use of them. A row of one term can pass its limits to its
 * haul, whose bound updates only ever narrow the range.
 */
#include "haulcalc/Haul.h"

#include <algorithm>
#include <stdexcept>

#include "haulcalc/ModelTask.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"

namespace mw::haulcalc {

Haul::Haul(Task& source, int sourceRow, int timeSlot, Task& destination, int destinationRow,
           const domain::Material& sourceMaterial, const domain::Material* destinationMaterial, double costCoefficient,
           double distance, const Route& route)
    : m_source(source),
      m_destination(destination),
      m_sourceMaterial(sourceMaterial),
      m_destinationMaterial(destinationMaterial),
      m_sourceRow(sourceRow),
      m_destinationRow(destinationRow),
      m_timeSlot(timeSlot),
      m_costCoefficient(costCoefficient),
      m_distance(distance),
      m_route(route.empty() ? nullptr : std::make_unique<const Route>(route))
{
    m_source.CheckRow(m_sourceRow);
    m_destination.CheckRow(m_destinationRow);
    m_source.CheckTimeSlot(m_timeSlot);
    m_destination.CheckTimeSlot(m_timeSlot);
}

void Haul::UpdateSimplexMaximum(double value)
{
    m_simplexMaximum = std::min(m_simplexMaximum, value);
    // Fails when the rows applied so far leave no possible amount.
    ASSERT(m_simplexMaximum >= m_simplexMinimum);
}

void Haul::UpdateSimplexMinimum(double value)
{
    m_simplexMinimum = std::max(m_simplexMinimum, value);
    ASSERT(m_simplexMaximum >= m_simplexMinimum);
}

Constraint::Constraint(double minimum, double maximum, bool soft) : m_minimum(minimum), m_maximum(maximum), m_soft(soft)
{
    // Written so that a NaN bound fails too.
    ASSERT(m_maximum >= m_minimum);
}

void Constraint::AddHaul(Haul& haul, double coefficient)
{
    // Also keeps the divisions in ApplyColumnBound away from zero.
    ASSERT_MSG(!utils::AreEqual(coefficient, 0), "false");
    m_hauls.emplace_back(&haul, coefficient);
}

// Divides the row by its coefficient; a negative one swaps the ends. For -2 and a row from -10 to
// 4, a fresh haul keeps its minimum 0, above 4 / -2 = -2, and gets the maximum -10 / -2 = 5.
void Constraint::ApplyColumnBound() const
{
    ASSERT(m_hauls.size() == 1);
    auto [haul, a] = m_hauls.front();
    if (a > 0) {
        haul->UpdateSimplexMaximum(m_maximum / a);
        haul->UpdateSimplexMinimum(m_minimum / a);
    } else {
        haul->UpdateSimplexMinimum(m_maximum / a);
        haul->UpdateSimplexMaximum(m_minimum / a);
    }
}

}  // namespace mw::haulcalc
