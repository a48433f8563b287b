/*
 * Turns imported quantities per location and material into actuals on tasks. ImportActuals drives
 * one ActualsImporter through four steps whose order matters: coverage is collected from the
 * existing tasks, quantities are cut out of the importer's own copy and given to covering tasks,
 * the rest goes to new tasks, and the shares gathered on the way are written as actuals.
 * m_quantities shrinks during assignment, so that task creation sees what is left over, and
 * m_shares is the input of the last step.
 */
#include "importexport/projects/ActualsImporter.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "date/Date.h"
#include "date/TimeDuration.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"

namespace mw::importexport {

namespace {

using domain::QuantityIntervalMap;

/// How far a task's range reaches out for imported quantities, on each side.
constexpr double kCoverageMargin = 100.0;

bool IsZero(double value)
{
    return std::abs(value) <= 1e-9;
}

}  // namespace

// With a margin of 100, the ranges [0, 100) and [150, 300) become [-100, 125) and [125, 400):
// their gap of 50 is below 200, so both stop at its middle, while the outer sides get the full
// margin.
void WidenCoverage(TaskCoverageMap& coverage, double margin)
{
    // The result goes to a second map because each step reads the unwidened bounds of both
    // neighbours.
    TaskCoverageMap widened;
    for (auto it = coverage.begin(); it != coverage.end(); ++it) {
        const double lo = boost::icl::lower(it->first);
        const double hi = boost::icl::upper(it->first);
        double newLo = lo - margin;
        if (it != coverage.begin()) {
            const double prevHi = boost::icl::upper(std::prev(it)->first);
            if (lo - prevHi < 2.0 * margin) {
                newLo = (lo + prevHi) / 2.0;
            }
        }
        double newHi = hi + margin;
        if (const auto next = std::next(it); next != coverage.end()) {
            const double nextLo = boost::icl::lower(next->first);
            if (nextLo - hi < 2.0 * margin) {
                newHi = (hi + nextLo) / 2.0;
            }
        }
        widened += std::make_pair(boost::icl::interval<double>::right_open(newLo, newHi), it->second);
    }
    coverage = std::move(widened);
}

void ImportActuals(domain::Project& project, const LocationMaterialQuantities& quantities, const date::Date& start,
                   const date::Date& finish)
{
    ActualsImporter importer(project, quantities);
    // Each summary task above the receiving tasks is rolled up once, not once per task.
    domain::RollUpBatch batch(project);
    importer.CollectTasks();
    importer.AssignToTasks();
    importer.CreateTasks();
    importer.CreateActuals(start, finish);
    batch.Flush();
}

ActualsImporter::ActualsImporter(domain::Project& project, const LocationMaterialQuantities& quantities)
    : m_project(project), m_quantities(quantities)
{
}

void ActualsImporter::CollectTasks()
{
    CollectCoverage(m_project, m_quantities, m_coverage);
    for (auto& [key, coverage] : m_coverage) {
        WidenCoverage(coverage, kCoverageMargin);
    }
}

void ActualsImporter::AssignToTasks()
{
    for (const auto& [key, coverage] : m_coverage) {
        // CollectCoverage admits just the keys of m_quantities, so this lookup finds an entry and
        // adds none.
        QuantityIntervalMap& quantities = m_quantities[key];
        for (const auto& [range, tasks] : coverage) {
            if (quantities.empty()) {
                break;
            }
            const double lo = boost::icl::lower(range);
            const double hi = boost::icl::upper(range);
            const QuantityIntervalMap part = domain::Intersect(quantities, lo, hi);
            if (part.empty()) {
                continue;
            }
            // Where several tasks cover the range, the first in TaskSetLess order takes the whole
            // part; it is not split among them.
            m_shares[*tasks.begin()] += part;
            // What a task has taken leaves the map, or CreateTasks would hand it out a second
            // time.
            quantities.erase(QuantityIntervalMap::interval_type::right_open(lo, hi));
        }
    }
}

void ActualsImporter::CreateTasks()
{
    for (const auto& [key, remaining] : m_quantities) {
        // A pair whose remaining quantities amount to nothing would only get an empty task.
        if (remaining.empty() || !(domain::GetAmount(remaining) > 0.0)) {
            continue;
        }
        // The task is made without intervals; its quantities reach it as actuals, through
        // m_shares.
        auto* task = domain::AnnounceCreated(new domain::Task(*m_project.rootTask(), key.second, key.first));
        m_shares[task] = remaining;
    }
}

void ActualsImporter::CreateActuals(const date::Date& start, const date::Date& finish)
{
    const bool valid = start.IsValid() && finish.IsValid();
    const bool instant = valid && start == finish;
    for (const auto& [task, share] : m_shares) {
        const double total = domain::GetAmount(share);
        // A share that sums to nothing would give a rate of 0, so its task is left as it is.
        if (share.empty() || IsZero(total)) {
            continue;
        }
        domain::Task::ActualList actuals = task->GetActuals();
        const domain::Task::Order order = task->GetOrder();
        const bool high = order == domain::Task::Order::HIGH;
        // Without spreading, each segment below carries the start and finish as they were passed.
        const bool spread = valid && !instant && order != domain::Task::Order::NON_LINEAR;
        double rate = 0.0;
        if (valid && !instant) {
            // Quantity per second: a total of 100 over 1000 seconds gives 0.1, so a segment of 30
            // lasts 300 seconds and the next one starts where it ends.
            rate = total / static_cast<double>((finish - start).GetTotalSeconds());
        }
        std::vector<const QuantityIntervalMap::value_type*> segments;
        segments.reserve(share.iterative_size());
        for (const auto& segment : share) {
            segments.push_back(&segment);
        }
        // A HIGH task is worked from the highest station down, so the segments are reversed here
        // and the bounds of each are swapped below: [0, 50) is written as 50 to 0.
        if (high) {
            std::reverse(segments.begin(), segments.end());
        }
        date::Date t = start;
        for (const QuantityIntervalMap::value_type* element : segments) {
            const QuantityIntervalMap::value_type& segment = *element;
            const double lo = boost::icl::lower(segment.first);
            const double hi = boost::icl::upper(segment.first);
            const double amount = domain::GetAmount(segment);
            const double first = high ? hi : lo;
            const double second = high ? lo : hi;
            if (!spread || rate == 0.0) {
                actuals.emplace_back(first, second, amount, start, finish);
                continue;
            }
            const date::Date end = t + date::Seconds(amount / rate);
            actuals.emplace_back(first, second, amount, t, end);
            t = end;
        }
        // The list began with the task's present actuals, so those stay and the new ones follow
        // them.
        task->actuals.Set(actuals);
    }
}

}  // namespace mw::importexport
