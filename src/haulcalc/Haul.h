#pragma once

#include <cfloat>
#include <memory>
#include <utility>
#include <vector>

#include "domain/locations/Route.h"

namespace mw::domain {
class Material;
}

namespace mw::haulcalc {

class Task;

/// One candidate haul of the model: a column of the linear programme whose solved value
/// is the amount moved from a row of its source to a row of its destination in one time
/// slot. Owned by its source task.
class Haul {
public:
    using Route = domain::Route;

    /// Checks the rows and the slot against both ends ("Invalid row", "Invalid timeslot").
    Haul(Task& source, int sourceRow, int timeSlot, Task& destination, int destinationRow,
         const domain::Material& sourceMaterial, const domain::Material* destinationMaterial, double costCoefficient,
         double distance, const Route& route);
    Haul(const Haul&) = delete;
    Haul& operator=(const Haul&) = delete;

    Task& GetSource() const { return m_source; }
    Task& GetDestination() const { return m_destination; }
    int GetSourceRow() const { return m_sourceRow; }
    int GetDestinationRow() const { return m_destinationRow; }
    int GetTimeSlot() const { return m_timeSlot; }
    const domain::Material& GetSourceMaterial() const { return m_sourceMaterial; }
    /// The material a destination facility refines the load into; null towards a fill.
    const domain::Material* GetDestinationMaterial() const { return m_destinationMaterial; }
    double GetCostCoefficient() const { return m_costCoefficient; }
    int GetColumn() const { return m_column; }
    double GetSimplexMaximum() const { return m_simplexMaximum; }
    double GetSimplexMinimum() const { return m_simplexMinimum; }
    double GetAmount() const { return m_amount; }
    double GetDistance() const { return m_distance; }
    Route GetRoute() const { return m_route ? *m_route : Route(); }

    void SetColumn(int column) { m_column = column; }
    void SetAmount(double amount) { m_amount = amount; }
    /// Keeps the smaller of the current and the given upper bound.
    void UpdateSimplexMaximum(double value);
    /// Keeps the larger of the current and the given lower bound.
    void UpdateSimplexMinimum(double value);

private:
    // Millions of candidates are held at once: the members are packed without padding, and
    // the route, almost always empty, is held only when it has stops.
    Task& m_source;
    Task& m_destination;
    const domain::Material& m_sourceMaterial;
    const domain::Material* m_destinationMaterial;
    int m_sourceRow;
    int m_destinationRow;
    int m_timeSlot;
    int m_column = -1;
    double m_costCoefficient;
    double m_simplexMaximum = DBL_MAX;
    double m_simplexMinimum = 0;
    double m_amount = 0;
    double m_distance;
    std::unique_ptr<const Route> m_route;
};

/// One row of the linear programme: minimum <= sum of coefficient x amount (+ slack when
/// soft) <= maximum.
class Constraint {
public:
    using Term = std::pair<Haul*, double>;

    Constraint(double minimum, double maximum, bool soft);
    Constraint(const Constraint&) = delete;
    Constraint& operator=(const Constraint&) = delete;

    /// A coefficient that is 0 within tolerance fails the internal check.
    void AddHaul(Haul& haul, double coefficient);

    double GetMinimum() const { return m_minimum; }
    double GetMaximum() const { return m_maximum; }
    const std::vector<Term>& GetHauls() const { return m_hauls; }
    bool IsSoft() const { return m_soft; }
    int GetSlackColumn() const { return m_slackColumn; }
    void SetSlackColumn(int column) { m_slackColumn = column; }

    /// A hard row of one term: the solver never sees it, its bounds go to the haul.
    bool IsColumnBound() const { return m_hauls.size() == 1 && !m_soft; }
    /// Narrows the bounds of the one haul to what this row allows.
    void ApplyColumnBound() const;

private:
    double m_minimum;
    double m_maximum;
    std::vector<Term> m_hauls;
    bool m_soft;
    int m_slackColumn = -1;
};

}  // namespace mw::haulcalc
