#pragma once

#include <unordered_map>

#include <boost/icl/interval_map.hpp>
#include <boost/icl/interval_set.hpp>

#include "date/Date.h"
#include "date/DateIcl.h"

namespace mw::domain {

class Haul;
class Object;
class Resource;
class Task;

/// Units in use per resource over time, summed from the tasks and hauls added to it.
class ResourceUsage {
public:
    using Interval = boost::icl::continuous_interval<date::Date>;
    /// Units in use over time; from the first addition on it covers the whole date range.
    /// Zero segments are kept (partial_enricher), so that the full range stays covered.
    using UsageMap = boost::icl::interval_map<date::Date, double, boost::icl::partial_enricher>;
    using SpanSet = boost::icl::interval_set<date::Date>;
    /// Keyed by Resource for task usage and by HaulResource for haul usage.
    using Table = std::unordered_map<const Object*, UsageMap>;

    /// With `levelledOnly` resources that do not take part in levelling are ignored,
    /// together with their members.
    explicit ResourceUsage(bool levelledOnly);

    void Clear();
    /// The task's resource units over its span ([start, finish)), or over its hauls'
    /// spans when it is not a must-haul task; groups pass units on to their members.
    void Add(const Task& task);
    /// The units of each haul resource of the source task that the haul needs.
    void AddHauls(const Haul& haul);
    /// The earliest start, not before the task's start, at which all its levelled
    /// resources have room for its whole duration; invalid when the task is not levelled.
    date::Date FindEarliestStart(const Task& task) const;

    const Table& GetTable() const { return m_table; }
    bool IsLevelledOnly() const { return m_levelledOnly; }

private:
    void AddResource(const Resource& resource, double units, const SpanSet& spans);
    UsageMap& GetMap(const Object& resource);

    bool m_levelledOnly;
    Table m_table;
};

}  // namespace mw::domain
