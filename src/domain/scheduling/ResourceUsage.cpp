/*
 * Sums the units of each resource in use over time and searches those sums for the first date at
 * which a task fits. Add and AddHauls write step functions into one shared table, where every new
 * key first gets a zero segment over the whole date range; FindEarliestStart only reads it. Usage
 * has to be added before a search can see it, and a task that was already added has its own usage
 * counted like any other.
 */
#include "domain/scheduling/ResourceUsage.h"

#include <algorithm>

#include "domain/locations/Haul.h"
#include "domain/locations/Material.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/HaulResource.h"
#include "domain/scheduling/Resource.h"
#include "domain/tasks/Task.h"
#include "utils/Numeric.h"

namespace mw::domain {

namespace {

// An equal start and finish is turned away, because the half-open interval made from them would be
// empty.
bool HasSpan(const date::Date& start, const date::Date& finish)
{
    return start.IsValid() && finish.IsValid() && start != finish;
}

ResourceUsage::Interval MakeSpan(const date::Date& start, const date::Date& finish)
{
    return ResourceUsage::Interval::right_open(start, finish);
}

}  // namespace

ResourceUsage::ResourceUsage(bool levelledOnly) : m_levelledOnly(levelledOnly) {}

void ResourceUsage::Clear()
{
    m_table.clear();
}

ResourceUsage::UsageMap& ResourceUsage::GetMap(const Object& resource)
{
    // Creates the entry on first use. FindEarliestStart uses find instead, so asking about a
    // resource adds no key.
    UsageMap& map = m_table[&resource];
    if (map.empty()) {
        // From the first addition on every time of the range lies in exactly one segment.
        map += std::make_pair(Interval::closed(date::Date::GetMinimum(), date::Date::GetMaximum()), 0.0);
    }
    return map;
}

void ResourceUsage::AddResource(const Resource& resource, double units, const SpanSet& spans)
{
    if (m_levelledOnly && !resource.canLevel()) {
        return;
    }
    UsageMap& map = GetMap(resource);
    for (const auto& span : spans) {
        map += std::make_pair(span, units);
    }
    // Units multiply down the levels: 2 units of a group that holds 3 of a member book 6 of that
    // member. The recursion relies on no group containing itself.
    for (const auto& [member, memberUnits] : resource.resourceUnits()) {
        AddResource(*member, memberUnits * units, spans);
    }
}

void ResourceUsage::Add(const Task& task)
{
    const date::Date& start = task.startTime();
    const date::Date& finish = task.finishTime();
    if (!HasSpan(start, finish)) {
        return;
    }
    SpanSet spans;
    if (task.IsMustHaul()) {
        spans += MakeSpan(start, finish);
    } else if (const Material* material = task.GetMaterial()) {
        // A task that is not hauled as a whole works only while its hauls run.
        const auto addHauls = [&spans](const Task::HaulList& hauls) {
            // The set merges overlapping spans, so hauls at 8-10 and 9-11 book the task's units
            // once over 8-11 instead of twice over 9-10.
            for (const Haul* haul : hauls) {
                if (haul->startTime().IsValid() && haul->finishTime().IsValid()) {
                    spans += MakeSpan(haul->startTime(), haul->finishTime());
                }
            }
        };
        if (CanBeHaulSource(*material)) {
            addHauls(task.GetOutgoingHauls());
        }
        if (CanBeHaulDestination(*material)) {
            addHauls(task.incomingHauls());
        }
    }
    if (spans.empty()) {
        return;
    }
    for (const auto& [resource, units] : task.resourceUnits()) {
        if (resource != nullptr) {
            AddResource(*resource, units, spans);
        }
    }
}

void ResourceUsage::AddHauls(const Haul& haul)
{
    const date::Date& start = haul.startTime();
    const date::Date& finish = haul.finishTime();
    const Task* source = haul.GetSource();
    if (!start.IsValid() || !finish.IsValid() || source == nullptr) {
        return;
    }
    for (const HaulResource* haulResource : source->GetHaulResources(true)) {
        if (haulResource == nullptr) {
            continue;
        }
        const double units = haul.GetHaulResourceUnits(*haulResource);
        // Units of about zero are skipped before GetMap, which would otherwise create a key for a
        // haul resource that this haul does not use. The levelledOnly setting does not filter haul
        // resources.
        if (utils::AreEqual(units, 0, 1e-9, 1e-9)) {
            continue;
        }
        GetMap(*haulResource) += std::make_pair(MakeSpan(start, finish), units);
    }
}

date::Date ResourceUsage::FindEarliestStart(const Task& task) const
{
    const date::Date& start = task.startTime();
    if (!HasSpan(start, task.finishTime()) || !task.IsMustHaul()) {
        return date::Date();
    }
    const date::TimeDuration& duration = task.duration();
    const Calendar* calendar = task.calendar();
    // Without a valid, non-zero duration and a calendar no resource is searched, and the result is
    // the task's own start.
    const bool hasWork = duration.IsValid() && duration != date::Seconds(0) && calendar != nullptr;
    const auto& entries = task.resourceUnits();

    date::Date result = start;
    auto entry = entries.begin();
    while (entry != entries.end()) {
        const auto& [resource, units] = *entry;
        date::Date candidate = result;
        const auto table = resource != nullptr ? m_table.find(resource) : m_table.end();
        if (hasWork && resource->canLevel() && resource->maxUnits() && table != m_table.end()) {
            const double room = *resource->maxUnits();
            const UsageMap& map = table->second;
            date::Date runStart = result;
            date::TimeDuration accumulated = date::Seconds(0);
            bool found = false;
            // The run of fitting segments starts at the segment that holds the candidate.
            for (auto segment = map.find(result); segment != map.end(); ++segment) {
                const date::Date& lower = segment->first.lower();
                const date::Date& upper = segment->first.upper();
                // With maxUnits 3 and 2 in use, 1 unit fits and 2 do not. A segment without room
                // discards the work gathered so far, since the run has to be unbroken.
                if (!utils::IsLessOrEqual(units, room - segment->second)) {
                    runStart = date::Date();
                    accumulated = date::Seconds(0);
                    continue;
                }
                if (!runStart.IsValid()) {
                    runStart = lower;
                }
                // The first segment may begin before the candidate, so only its part from runStart
                // counts. For 8 hours of work, neighbouring segments with 3 and 5 working hours
                // add up even if their usage differs.
                const date::TimeDuration work = calendar->GetWorkDuration(std::max(runStart, lower), upper);
                if (work.IsValid()) {
                    accumulated += work;
                }
                if (!(accumulated < duration)) {
                    candidate = runStart;
                    found = true;
                    break;
                }
            }
            // No run is long enough, for example when 5 units are wanted of a resource limited to
            // 3. Such a resource leaves the date as it is instead of blocking the task.
            if (!found) {
                candidate = result;
            }
        }
        // A resource checked earlier may be full at the new date. The loop still ends, because the
        // date only moves later, to the start of one of finitely many segments.
        if (candidate != result) {
            // A later start: every resource is asked again from the first one.
            result = candidate;
            entry = entries.begin();
        } else {
            ++entry;
        }
    }
    return result;
}

}  // namespace mw::domain
