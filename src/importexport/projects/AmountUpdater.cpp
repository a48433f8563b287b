/*
 * Replaces task quantities with imported ones, station range by station range. Run lays the
 * imported span of each pair, marked by a null task, over the ranges of the pair's tasks, so that
 * the interval map itself cuts the stations into ranges with one task set each. SetIntervals then
 * splits a range's quantities among its tasks or makes a new task, and notes the tasks it changed
 * in m_touched. Tasks left empty are destroyed last, once the roll-up batch is closed.
 */
#include "importexport/projects/AmountUpdater.h"

#include <optional>

#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "utils/Exception.h"

namespace mw::importexport {

using domain::QuantityIntervalMap;

bool TaskSetLess::operator()(const domain::Task* a, const domain::Task* b) const
{
    // Two nulls count as equal, which keeps this the strict weak ordering that std::set needs.
    if (a == nullptr || b == nullptr) {
        return a == nullptr && b != nullptr;
    }
    return domain::Object::Less::Compare(a, b);
}

void CollectCoverage(const domain::Project& project, const LocationMaterialQuantities& keys,
                     std::map<LocationMaterialKey, TaskCoverageMap>& coverage)
{
    for (domain::Task* task : project.GetTasks(true)) {
        if (!domain::HasIntervals(*task)) {
            continue;
        }
        const LocationMaterialKey key{task->location(), task->GetMaterial()};
        if (keys.find(key) == keys.end()) {
            continue;
        }
        const std::optional<double> start = task->GetStartStation();
        const std::optional<double> end = task->GetEndStation();
        // A task without both stations, or with an empty or reversed range, has no stretch to
        // cover.
        if (!start || !end || !(*start < *end)) {
            continue;
        }
        // Task sets unite on overlaps: A on [0, 100) and B on [50, 150) give [0, 50) with A, [50,
        // 100) with both and [100, 150) with B.
        coverage[key] += std::make_pair(boost::icl::interval<double>::right_open(*start, *end), TaskSet{task});
    }
}

void UpdateAmounts(domain::Project& project, const LocationMaterialQuantities& quantities)
{
    AmountUpdater updater(project, quantities);
    updater.Run();
}

AmountUpdater::AmountUpdater(domain::Project& project, const LocationMaterialQuantities& quantities)
    : m_project(project), m_quantities(quantities)
{
}

void AmountUpdater::Run()
{
    // Only the pairs that were imported are updated, and each only over the span of its own
    // imported stations: a pair the import never named, or a task's part outside that span,
    // has no imported amount to take.
    CollectCoverage(m_project, m_quantities, m_coverage);
    // Each summary task above the changed tasks is rolled up once, not once per change; the
    // batch closes before anything is destroyed.
    std::optional<domain::RollUpBatch> batch(std::in_place, m_project);
    for (auto& [key, quantities] : m_quantities) {
        if (quantities.empty()) {
            continue;
        }
        const double from = boost::icl::lower(quantities);
        const double to = boost::icl::upper(quantities);
        const auto span = boost::icl::interval<double>::right_open(from, to);
        // Creates an empty coverage for a pair without tasks, so that its whole span is met below
        // and can get a new task.
        TaskCoverageMap& coverage = m_coverage[key];
        coverage += std::make_pair(span, TaskSet{nullptr});
        quantities += std::make_pair(QuantityIntervalMap::interval_type::right_open(from, to), 0.0);
    }
    for (auto& [key, coverage] : m_coverage) {
        const QuantityIntervalMap& quantities = m_quantities[key];
        // A task on [0, 100) and an import over [50, 200) give three ranges: [0, 50) lacks the
        // marker and is skipped, [50, 100) rewrites the task and [100, 200) goes to a new one.
        for (const auto& [range, tasks] : coverage) {
            if (tasks.find(nullptr) == tasks.end()) {
                continue;  // a task's range outside the imported span
            }
            const QuantityIntervalMap part =
                domain::Intersect(quantities, boost::icl::lower(range), boost::icl::upper(range));
            if (part.empty()) {
                continue;
            }
            // SetIntervals erases the marker from the set it gets, so it works on a copy.
            TaskSet copy = tasks;
            SetIntervals(key.first, key.second, copy, part);
        }
    }
    batch->Flush();
    batch.reset();
    // Emptiness is judged after the last range, as a task emptied by one range may be filled by
    // another.
    for (domain::Task* task : m_touched) {
        if (task->HasNoQuantity()) {
            task->Destroy();
        }
    }
}

void AmountUpdater::SetIntervals(domain::Location* location, const domain::Material* material, TaskSet& tasks,
                                 const QuantityIntervalMap& intervals)
{
    ASSERT(tasks.find(nullptr) != tasks.end());
    ASSERT(!intervals.empty());
    tasks.erase(nullptr);
    if (tasks.empty()) {
        bool positive = false;
        for (const auto& segment : intervals) {
            positive = positive || segment.second > 0.0;
        }
        if (!positive) {
            return;
        }
        auto* task = domain::AnnounceCreated(new domain::Task(*m_project.rootTask(), material, location, intervals));
        m_touched.insert(task);
        return;
    }
    const double count = static_cast<double>(tasks.size());
    for (const auto& segment : intervals) {
        const double lo = boost::icl::lower(segment.first);
        const double hi = boost::icl::upper(segment.first);
        const double amount = domain::GetAmount(segment);
        for (domain::Task* task : tasks) {
            // The old quantity goes first, so that the share replaces it instead of adding to it.
            // An amount of 90 over three tasks gives each 30.
            task->Remove(lo, hi);
            task->Add(lo, hi, amount / count, true);
            m_touched.insert(task);
        }
    }
}

}  // namespace mw::importexport
