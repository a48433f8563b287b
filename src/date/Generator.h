#pragma once

#include <memory>
#include <string>

#include <boost/icl/interval_set.hpp>
#include <boost/icl/right_open_interval.hpp>

#include "date/DateTypes.h"

namespace mw::date {

class Date;

/// One entry of a work-time calendar's generator list. Each generator writes the work of
/// the days it defines into one shared set of absolute seconds; a later generator in the list
/// replaces what earlier ones wrote for those days.
class Generator {
public:
    /// Half-open intervals of absolute seconds; overlapping and touching intervals merge.
    using ASIntervals =
        boost::icl::interval_set<TimeType, std::less, boost::icl::right_open_interval<TimeType, std::less>>;

    virtual ~Generator() = default;

    virtual std::unique_ptr<Generator> Clone() const = 0;
    /// For each day the generator defines within its own range and [from, to): erases the day
    /// from `set` and adds the day's work spans. Spans are not clipped to [from, to).
    virtual void GenerateIntervals(ASIntervals& set, TimeType from, TimeType to) const = 0;
    virtual void SetName(const std::string& name) = 0;
    virtual std::string GetName() const = 0;
    /// Throws Exception(INVALID_DATE) for an invalid Date; keeps begin < end by moving the end
    /// one day after the new begin.
    virtual void SetBegin(const Date& date) = 0;
    /// Throws Exception(INVALID_DATE) for an invalid Date; keeps begin < end by moving the
    /// begin one day before the new end.
    virtual void SetEnd(const Date& date) = 0;
    virtual Date GetBegin() const = 0;
    virtual Date GetEnd() const = 0;
    /// Same class and the same data.
    virtual bool IsEqual(const Generator& other) const = 0;

protected:
    Generator() = default;
    Generator(const Generator&) = default;
    Generator& operator=(const Generator&) = default;

    /// The range rules that SetBegin and SetEnd of every generator follow. When moving the other
    /// end leaves the supported range, the set end stays set and the other keeps its value.
    static void AssignBegin(Date& begin, Date& end, const Date& date);
    static void AssignEnd(Date& begin, Date& end, const Date& date);
};

inline bool operator==(const Generator& a, const Generator& b)
{
    return a.IsEqual(b);
}

}  // namespace mw::date
