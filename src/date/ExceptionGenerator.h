#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <boost/describe/enum.hpp>

#include "date/Date.h"
#include "date/Generator.h"
#include "date/WorkWeekGenerator.h"

namespace mw::date {

/// A recurring exception to the work weeks before it in a calendar's list (holidays,
/// shutdowns, special working days): on each day of its rule it replaces the work with its own
/// spans. By default a daily holiday over the whole supported range.
class ExceptionGenerator : public Generator {
public:
    enum RepeatType : std::int32_t {
        Daily = 0,             ///< every step days from begin
        Weekly = 1,            ///< the flagged week days, every step weeks
        MonthlyByDay = 2,      ///< day number `day` of every step months
        MonthlyByWeekDay = 3,  ///< the ordinal-th week day of every step months
        YearlyByDay = 4,       ///< day number `day` of `month`, every year
        YearlyByWeekDay = 5,   ///< the ordinal-th week day of `month`, every year
    };
    BOOST_DESCRIBE_NESTED_ENUM(RepeatType, Daily, Weekly, MonthlyByDay, MonthlyByWeekDay, YearlyByDay,
                               YearlyByWeekDay)

    using WeekDayFlags = date::WeekDayFlags;
    using OptionalWorkTimeSpans = WorkWeekGenerator::OptionalWorkTimeSpans;

    /// The ordinal that stands for the last such week day of a month. Larger ordinals are
    /// taken as this one, since no month has a sixth week day of a kind.
    static constexpr int LAST_ORDINAL = 5;
    static int ClampOrdinal(int ordinal);

    ExceptionGenerator();
    ExceptionGenerator(const ExceptionGenerator& other) = default;
    ExceptionGenerator& operator=(const ExceptionGenerator& other) = default;
    ~ExceptionGenerator() override;

    /// The rule setters fail their internal checks (changing nothing) for a step below 1, a day
    /// outside 1..31, an ordinal below 1 or a month outside 1..12; ordinals above
    /// LAST_ORDINAL are stored as LAST_ORDINAL. The yearly rules keep the step.
    void SetDaily(int step);
    void SetWeekly(int step, const WeekDayFlags& flags);
    void SetMonthly(int step, int day);
    void SetMonthly(int step, int ordinal, WeekDay weekDay);
    void SetYearly(Month month, int day);
    void SetYearly(Month month, int ordinal, WeekDay weekDay);

    RepeatType GetRepeatType() const { return m_repeatType; }
    int GetStep() const { return m_step; }
    const WeekDayFlags& GetWeekDayFlags() const { return m_weekDayFlags; }
    Month GetMonth() const { return m_month; }
    int GetDay() const { return m_day; }
    int GetOrdinal() const { return m_ordinal; }
    WeekDay GetWeekDay() const { return m_weekDay; }

    /// As the work week's spans of one day: clamped into the day, defining undefined spans.
    void AddWorkTimeSpan(int secondsBegin, int secondsEnd);
    void RemoveWorkTimeSpan(int secondsBegin, int secondsEnd);
    /// The exception days become holidays.
    void SetNonWorking();
    void SetFullWorkDay();
    /// The exception changes nothing: its days keep the work of the generators before it.
    void ResetWorkTimeSpans();
    const OptionalWorkTimeSpans& GetWorkTimeSpans() const { return m_spans; }
    bool IsNonWorking() const;
    bool IsWorkingDefault() const { return !m_spans; }
    bool IsFullDay() const;

    /// Sets end to the day after the count-th occurrence from begin (GetMaximum() when there is
    /// none), without the range adjustment of SetEnd. A negative count changes nothing.
    void SetOccurrences(int count);
    /// The occurrences from begin up to, not including, end.
    int GetOccurrences() const;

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
    std::string m_name;
    Date m_begin;
    Date m_end;
    OptionalWorkTimeSpans m_spans;
    RepeatType m_repeatType = Daily;
    int m_step = 1;
    WeekDayFlags m_weekDayFlags{};
    Month m_month = January;
    int m_day = 1;
    int m_ordinal = 1;
    WeekDay m_weekDay = MON;
};

/// The n-th `weekDay` of the month that starts at `first` (day 1, 00:00); ordinals from
/// LAST_ORDINAL on give the last such day of the month.
Date GetNthWeekDay(const Date& first, int n, WeekDay weekDay);

}  // namespace mw::date
