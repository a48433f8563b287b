#pragma once

#include <map>
#include <unordered_map>

#include "importexport/projects/AmountUpdater.h"

namespace mw::date {
class Date;
}

namespace mw::importexport {

/// Records the imported quantities as work done between `start` and `finish`: each station
/// range goes to a task of its pair that covers it (or lies within 100 station units), what
/// no task takes goes to a new task of the pair, and every receiving task gets one actual per
/// range, the ranges sharing the window by amount. Either date may be invalid; the actuals
/// then carry the dates unchanged. Runs inside the caller's transaction.
void ImportActuals(domain::Project& project, const LocationMaterialQuantities& quantities, const date::Date& start,
                   const date::Date& finish);

/// Widens every range of the map by `margin` on each side; neighbours closer than twice the
/// margin meet in the middle of their gap, so that widened ranges never overlap.
void WidenCoverage(TaskCoverageMap& coverage, double margin);

/// The state of one ImportActuals.
class ActualsImporter {
public:
    ActualsImporter(domain::Project& project, const LocationMaterialQuantities& quantities);
    ActualsImporter(const ActualsImporter&) = delete;
    ActualsImporter& operator=(const ActualsImporter&) = delete;

    void CollectTasks();
    void AssignToTasks();
    /// A new task per pair for the quantities that no task took, when they amount to more
    /// than 0.
    void CreateTasks();
    void CreateActuals(const date::Date& start, const date::Date& finish);

private:
    domain::Project& m_project;
    LocationMaterialQuantities m_quantities;
    std::map<LocationMaterialKey, TaskCoverageMap> m_coverage;
    /// Ordered like the coverage sets, so that the actuals are written in a fixed order.
    std::map<domain::Task*, domain::QuantityIntervalMap, TaskSetLess> m_shares;
};

}  // namespace mw::importexport
