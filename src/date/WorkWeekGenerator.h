#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include <boost/icl/interval_set.hpp>

#include "date/Date.h"
#include "date/Generator.h"

namespace mw::date {

/// A work week: for each day of the week nothing (left to earlier generators), a non-work
/// day, or the spans of the day in which work happens, over the range [begin, end).
class WorkWeekGenerator : public Generator {
public:
    /// Half-open intervals of seconds of the day within 0..SECONDS_PER_DAY.
    using WorkTimeSpans = boost::icl::interval_set<int>;
    /// Empty: the day is undefined; engaged without interval: a non-work day.
    using OptionalWorkTimeSpans = std::optional<WorkTimeSpans>;
    /// Indexed by WeekDay, Sunday first.
    using Week = std::array<OptionalWorkTimeSpans, 7>;

    /// Empty name, the whole supported range, every day undefined.
    WorkWeekGenerator();
    WorkWeekGenerator(const WorkWeekGenerator& other) = default;
    WorkWeekGenerator& operator=(const WorkWeekGenerator& other) = default;
    ~WorkWeekGenerator() override;

    /// Work round the clock on every day: the generator of a new calendar.
    static std::unique_ptr<WorkWeekGenerator> MakeDefault();
    static std::unique_ptr<WorkWeekGenerator> Make24HourWorkWeek() { return MakeDefault(); }
    /// Monday to Friday 08:00-12:00 and 13:00-17:00; Saturday and Sunday non-work days.
    static std::unique_ptr<WorkWeekGenerator> MakeOfficeWeek();

    /// Clamps the span into the day (a reversed pair becomes empty), defines an undefined day
    /// and adds the span, merging with overlapping and touching spans.
    void AddWorkTimeSpan(WeekDay day, int secondsBegin, int secondsEnd);
    /// Removes the span (unclamped) from a defined day; an undefined day stays undefined.
    void RemoveWorkTimeSpan(WeekDay day, int secondsBegin, int secondsEnd);
    void SetNonWorkDay(WeekDay day);
    void SetFullWorkDay(WeekDay day);
    /// Makes the day undefined.
    void ClearWorkTimeSpans(WeekDay day);

    const OptionalWorkTimeSpans& GetWorkTimeSpans(WeekDay day) const;
    const Week& GetAllWorkTimeSpans() const { return m_week; }
    bool IsNonWorkDay(WeekDay day) const;
    bool IsUndefinedDay(WeekDay day) const;
    bool IsFullWorkDay(WeekDay day) const;

    std::unique_ptr<Generator> Clone() const override;
    void GenerateIntervals(ASIntervals& set, TimeType from, TimeType to) const override;
    void SetName(const std::string& name) override { m_name = name; }
    std::string GetName() const override { return m_name; }
    void SetBegin(const Date& date) override;
    void SetEnd(const Date& date) override;
    Date GetBegin() const override { return m_begin; }
    Date GetEnd() const override { return m_end; }
    bool IsEqual(const Generator& other) const override;

private:
    OptionalWorkTimeSpans& GetDay(WeekDay day);

    std::string m_name;
    Date m_begin;
    Date m_end;
    Week m_week;
};

}  // namespace mw::date
