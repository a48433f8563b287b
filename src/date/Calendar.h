#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "date/Date.h"
#include "date/DateTypes.h"
#include "date/TimeDuration.h"
#include "signals/Signal.h"

namespace mw::date {

class Generator;

/// A work-time calendar defined by an ordered list of generators (later ones override earlier
/// ones on the days they define). Queries run on a table of boundary points over the whole
/// supported range, pairing absolute seconds with cumulative work seconds; the table is built
/// on the first query after a change. Queries may run on several threads at once (the first
/// builds the table under a lock); changes of the generator list must not run beside queries.
class Calendar {
public:
    using TimeType = date::TimeType;
    using Generators = std::vector<std::unique_ptr<Generator>>;

    /// One boundary point of the table: the work seconds counted up to `absolute`.
    struct SecondPair {
        TimeType absolute;
        TimeType work;
    };

    static constexpr TimeType SMALL_TIME = 0;
    static constexpr TimeType BIG_TIME = 1'000'000'000'000;

    /// Emitted after every change of the generator list.
    mw::signals::Signal<void()> changed;

    /// Work round the clock: one WorkWeekGenerator::MakeDefault().
    Calendar();
    /// Clones of the other calendar's generators; `changed` starts without observers.
    Calendar(const Calendar& other);
    Calendar& operator=(const Calendar& other) = delete;
    virtual ~Calendar();

    const Generators& GetGenerators() const { return m_generators; }
    /// Replaces the list by the one generator, unless the list holds exactly one generator
    /// equal to it (then nothing changes and nothing is emitted).
    void ResetGenerators(std::unique_ptr<Generator> generator);
    /// The list becomes clones of the other calendar's generators.
    void CopyGenerators(const Calendar& other);
    /// Inserts before the generator at `index`; appends for an index outside the list.
    void SetGenerator(std::unique_ptr<Generator> generator, int index);
    /// Emits only when the list was not empty.
    void ClearGenerators();
    /// Emits only when the generator was in the list.
    void RemoveGenerator(const Generator* generator);
    /// Exchanges the generator with the one at `index`; nothing happens (no signal) when either
    /// is missing or the generator is already there.
    void MoveGenerator(const Generator* generator, int index);

    /// The work seconds counted up to that absolute second.
    TimeType AS2WS(TimeType absolute) const;
    /// The absolute second at which that many work seconds are reached; a count on a gap maps
    /// to the next span's begin (START) or the previous span's end (FINISH).
    TimeType WS2AS(TimeType work, WorkTimeType type) const;

    /// Whole work seconds from `from` to `to` (negative when `to` is earlier); invalid when
    /// either Date is invalid.
    TimeDuration GetWorkTimeBetween(const Date& from, const Date& to) const;
    TimeDuration GetWorkDuration(const Date& from, const Date& to) const { return GetWorkTimeBetween(from, to); }
    /// The Date reached after `work` of work time (backward when negative); `start` itself for
    /// an invalid input or less than a second of work; invalid when the result leaves the range.
    Date AddWorkTime(const Date& start, const TimeDuration& work, WorkTimeType type) const;
    /// The calendar day of `date` holds at least one work second.
    bool IsWorkDay(const Date& date) const;
    /// `date` when it lies in work time (a span's first second included), else the begin of the
    /// next work span; invalid when no work follows in range.
    Date GetNextBeginOfWorkIfHoliday(const Date& date) const;
    /// `date` when it lies in work time or on a span's end, else the end of the previous work
    /// span; invalid when no work precedes in range.
    Date GetPreviousEndOfWorkIfHoliday(const Date& date) const;
    /// Time from 00:00 to the first work of the day, empty when the day has none.
    std::optional<TimeDuration> GetWorkStartOfDay(const Date& date) const;
    /// Both calendars work at the same seconds over the whole supported range, whatever
    /// generators they give it with.
    bool HasSameWorkTime(const Calendar& other) const;

private:
    friend class WorkIterator;

    /// The table, built first when it is not.
    const std::vector<SecondPair>& GetSeconds() const;
    std::vector<SecondPair> GenerateSecondsVector() const;
    /// Index of the last point whose absolute second is <= `absolute`.
    std::size_t FindSegment(const std::vector<SecondPair>& seconds, TimeType absolute) const;
    /// Empties the table and emits `changed`.
    void OnGeneratorsChanged();

    /// The table, a cache: written only under m_buildMutex while m_built is false, read
    /// without the lock once m_built is set.
    mutable std::vector<SecondPair> m_seconds;
    Generators m_generators;
    mutable std::atomic<bool> m_built{false};
    mutable std::mutex m_buildMutex;
};

/// The non-work spans between `from` and `to`, each shrunk inward to whole intervals and
/// clipped to [from, to]; spans shorter than one interval disappear.
std::vector<std::pair<Date, Date>> GetHolidays(const Calendar& calendar, const Date& from, const Date& to,
                                               Interval interval, WeekDay weekStart);
/// The spans from `from` to `to` between those holidays; the one pair (from, to) without any.
std::vector<std::pair<Date, Date>> GetWorkSpans(const Calendar& calendar, const Date& from, const Date& to,
                                                Interval interval, WeekDay weekStart);
inline std::vector<std::pair<Date, Date>> GetMergedHolidays(const Calendar& calendar, const Date& from,
                                                            const Date& to, Interval interval, WeekDay weekStart)
{
    return GetWorkSpans(calendar, from, to, interval, weekStart);
}

}  // namespace mw::date
