#pragma once

#include <map>
#include <set>
#include <unordered_set>
#include <utility>

#include <boost/icl/interval_map.hpp>
#include <boost/icl/set.hpp>

#include "domain/tasks/QuantityIntervalMap.h"

namespace mw::domain {
class Location;
class Material;
class Project;
class Task;
}  // namespace mw::domain

namespace mw::importexport {

/// Imported quantities per (location, material) of the project being updated.
using LocationMaterialKey = std::pair<domain::Location*, const domain::Material*>;
using LocationMaterialQuantities = std::map<LocationMaterialKey, domain::QuantityIntervalMap>;

/// Orders the tasks of a coverage set by class, number and id, with the null marker first,
/// so that "the first task" of a set does not depend on where the tasks lie in memory.
struct TaskSetLess {
    bool operator()(const domain::Task* a, const domain::Task* b) const;
};
using TaskSet = std::set<domain::Task*, TaskSetLess>;

/// Stations to the tasks that cover them. Sets unite where ranges overlap; a null task in a
/// set marks a range of the span being updated.
using TaskCoverageMap = boost::icl::interval_map<double, TaskSet>;

/// Rewrites the quantities of the project's tasks with the imported ones: for each pair the
/// caller passed, within the span from the lowest to the highest imported station, every
/// station range takes its imported amount, shared equally by the pair's tasks covering it;
/// ranges that no task covers get a new task, and tasks left without quantity are destroyed.
/// Quantities of a task outside that span, and tasks of other pairs, stay as they are. Runs
/// inside the caller's transaction.
void UpdateAmounts(domain::Project& project, const LocationMaterialQuantities& quantities);

/// The state of one UpdateAmounts.
class AmountUpdater {
public:
    AmountUpdater(domain::Project& project, const LocationMaterialQuantities& quantities);
    AmountUpdater(const AmountUpdater&) = delete;
    AmountUpdater& operator=(const AmountUpdater&) = delete;

    void Run();
    /// Gives the tasks of `tasks` (which must hold the null marker) the imported `intervals`
    /// (not empty) of one range, in equal shares; without a task, a new one takes them when
    /// any of them is above 0.
    void SetIntervals(domain::Location* location, const domain::Material* material, TaskSet& tasks,
                      const domain::QuantityIntervalMap& intervals);

private:
    domain::Project& m_project;
    LocationMaterialQuantities m_quantities;
    std::map<LocationMaterialKey, TaskCoverageMap> m_coverage;
    std::unordered_set<domain::Task*> m_touched;
};

/// Adds the range [from, to) with `tasks` for every task with intervals whose (location,
/// material) is a key of `keys`, from its start station to its end station.
void CollectCoverage(const domain::Project& project, const LocationMaterialQuantities& keys,
                     std::map<LocationMaterialKey, TaskCoverageMap>& coverage);

}  // namespace mw::importexport
