/*
 * Condenses an ordered list of generators into one sorted table of boundary points and answers
 * work-time questions by binary search in it. Points come in pairs, a span's begin and its end, so
 * from one point to the next the work count either grows second by second or stands still, which
 * marks a gap. A change of the list drops the table and emits `changed`; the next query builds it
 * again. GetHolidays() walks the gaps with a WorkIterator, rounds them inward and clips them, and
 * GetWorkSpans() returns what is left between them.
 */
#include "date/Calendar.h"

#include <algorithm>
#include <limits>

#include "date/Exception.h"
#include "date/Generator.h"
#include "date/WorkIterator.h"
#include "date/WorkWeekGenerator.h"
#include "utils/Exception.h"

namespace mw::date {
namespace {

using SecondPair = Calendar::SecondPair;

// The negated maximum rather than the type's minimum: the first span runs from here to 0, and its
// length, 0 - kLowest, would overflow with the minimum.
constexpr TimeType kLowest = -std::numeric_limits<TimeType>::max();
constexpr TimeType kHighest = std::numeric_limits<TimeType>::max();

/// Appends the work span [start, finish); the gap since the previous span adds no work.
void AddWorkTimeSpan(std::vector<SecondPair>& seconds, TimeType start, TimeType finish)
{
    // Empty spans arrive here when an interval outside the supported range is clamped to one of
    // its limits; they must leave no points, since two points at one second would break the
    // table's order.
    if (start == finish) {
        return;
    }
    ASSERT(start < finish);
    // Strictly less, so each span is preceded by a real gap. Spans that touch must be joined
    // before they get here.
    ASSERT(seconds.empty() || seconds.back().absolute < start);
    // The first span starts its count at its own absolute second, so work equals absolute time up
    // to SMALL_TIME and the count stands at 0 there. Later spans continue from the previous end:
    // after (200, 100), a span [300, 400) adds (300, 100) and (400, 200).
    const TimeType work = seconds.empty() ? start : seconds.back().work;
    seconds.push_back({start, work});
    seconds.push_back({finish, work + (finish - start)});
}

/// The Date of an absolute second, invalid outside the supported range. Checked here rather
/// than caught, since a thrown exception records a stack trace.
Date MakeDate(TimeType seconds)
{
    if (seconds < Date::GetMinimum().ToTimeT() || seconds > Date::GetMaximum().ToTimeT()) {
        return Date();
    }
    return Date(static_cast<std::time_t>(seconds));
}

}  // namespace

// The list is still empty here, so ResetGenerators() cannot take its early return, and the signal
// it emits has no observers yet.
Calendar::Calendar()
{
    ResetGenerators(WorkWeekGenerator::MakeDefault());
}

Calendar::Calendar(const Calendar& other)
{
    m_generators.reserve(other.m_generators.size());
    for (const auto& generator : other.m_generators) {
        m_generators.push_back(generator->Clone());
    }
    // A built table is shared state that no longer changes, so it can be taken over.
    if (other.m_built.load(std::memory_order_acquire)) {
        m_seconds = other.m_seconds;
        m_built.store(true, std::memory_order_release);
    }
}

Calendar::~Calendar() = default;

void Calendar::ResetGenerators(std::unique_ptr<Generator> generator)
{
    ASSERT(generator != nullptr);
    // Returning early keeps the built table and spares the observers a signal for a list that
    // would mean the same.
    if (m_generators.size() == 1 && generator->IsEqual(*m_generators.front())) {
        return;
    }
    m_generators.clear();
    m_generators.push_back(std::move(generator));
    OnGeneratorsChanged();
}

void Calendar::CopyGenerators(const Calendar& other)
{
    if (&other == this) {
        return;
    }
    // The clones are collected in a local list first, so an exception from Clone() leaves this
    // calendar with its old generators and a matching table.
    Generators generators;
    generators.reserve(other.m_generators.size());
    for (const auto& generator : other.m_generators) {
        generators.push_back(generator->Clone());
    }
    m_generators = std::move(generators);
    OnGeneratorsChanged();
}

void Calendar::SetGenerator(std::unique_ptr<Generator> generator, int index)
{
    ASSERT(generator != nullptr);
    // The position decides precedence, because later generators override earlier ones. Nothing is
    // replaced: in a list of two, index 0 puts the new one first, while -1 or 2 puts it last,
    // where it has the final say.
    if (index < 0 || static_cast<std::size_t>(index) >= m_generators.size()) {
        m_generators.push_back(std::move(generator));
    } else {
        m_generators.insert(m_generators.begin() + index, std::move(generator));
    }
    OnGeneratorsChanged();
}

void Calendar::ClearGenerators()
{
    if (m_generators.empty()) {
        return;
    }
    m_generators.clear();
    OnGeneratorsChanged();
}

void Calendar::RemoveGenerator(const Generator* generator)
{
    const auto it = std::find_if(m_generators.begin(), m_generators.end(),
                                 [generator](const auto& entry) { return entry.get() == generator; });
    if (it == m_generators.end()) {
        return;
    }
    // The list owns its generators, so this destroys the object and the caller's pointer dangles
    // afterwards, already while observers of `changed` run.
    m_generators.erase(it);
    OnGeneratorsChanged();
}

void Calendar::MoveGenerator(const Generator* generator, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_generators.size()) {
        return;
    }
    const auto it = std::find_if(m_generators.begin(), m_generators.end(),
                                 [generator](const auto& entry) { return entry.get() == generator; });
    if (it == m_generators.end() || it == m_generators.begin() + index) {
        return;
    }
    // The two trade places and the ones between stay put: moving A to index 2 in [A, B, C] gives
    // [C, B, A], not [B, C, A].
    std::swap(*it, m_generators[static_cast<std::size_t>(index)]);
    OnGeneratorsChanged();
}

// Takes the last point at or before the second and adds the distance to it, unless the segment is
// a gap. With points (100, 0), (200, 100), (300, 100), (400, 200), second 150 gives 50, and 250
// gives 100.
Calendar::TimeType Calendar::AS2WS(TimeType absolute) const
{
    const auto& seconds = GetSeconds();
    const std::size_t index = FindSegment(seconds, absolute);
    const SecondPair& point = seconds[index];
    if (point.work == seconds[index + 1].work) {
        return point.work;
    }
    return point.work + (absolute - point.absolute);
}

Calendar::TimeType Calendar::WS2AS(TimeType work, WorkTimeType type) const
{
    const auto& seconds = GetSeconds();
    // Finds the last point whose work is not above the count. A gap's two ends share one count, so
    // this is the begin of the span after the gap, which is the START answer.
    const auto next = std::upper_bound(seconds.begin(), seconds.end(), work,
                                       [](TimeType value, const SecondPair& point) { return value < point.work; });
    ASSERT(next != seconds.begin());
    std::size_t index = static_cast<std::size_t>(next - seconds.begin()) - 1;
    ASSERT(index + 1 < seconds.size());
    ASSERT(index == 0 || seconds[index].work == seconds[index - 1].work);
    // Only a count that falls exactly on a gap is ambiguous. With points (200, 100) and (300,
    // 100), a count of 100 stands on the second one; stepping back one point gives 200 for FINISH,
    // where START gives 300.
    if (type == FINISH && work == seconds[index].work) {
        ASSERT(index >= 1);
        --index;
        ASSERT(index >= 1);
        ASSERT(seconds[index].work != seconds[index - 1].work);
    }
    return work - seconds[index].work + seconds[index].absolute;
}

TimeDuration Calendar::GetWorkTimeBetween(const Date& from, const Date& to) const
{
    if (!from.IsValid() || !to.IsValid()) {
        return TimeDuration();
    }
    try {
        return Seconds(AS2WS(to.ToTimeT()) - AS2WS(from.ToTimeT()));
    } catch (const Exception&) {
        return TimeDuration();
    }
}

Date Calendar::AddWorkTime(const Date& start, const TimeDuration& work, WorkTimeType type) const
{
    if (!start.IsValid() || !work.IsValid() || work.GetTotalSeconds() == 0) {
        return start;
    }
    // A start inside a gap has the count of the gap, so the work begins with the next span. A
    // count reached only beyond the supported range lands on one of the outer spans, and
    // MakeDate() turns that into an invalid Date.
    return MakeDate(WS2AS(AS2WS(start.ToTimeT()) + work.GetTotalSeconds(), type));
}

bool Calendar::IsWorkDay(const Date& date) const
{
    TimeType beginSeconds = 0;
    if (date.IsValid()) {
        // Valid dates lie after 1970, and every day since begins at a whole number of days.
        const TimeType seconds = date.ToTimeT();
        beginSeconds = seconds - seconds % SECONDS_PER_DAY;
    } else {
        beginSeconds = Date(date.GetYear(), date.GetMonth(), date.GetDay()).ToTimeT();
    }
    // The day after 2099-12-31 lies beyond the range: that day ends at GetMaximum().
    const TimeType endSeconds = std::min<TimeType>(beginSeconds + SECONDS_PER_DAY, Date::GetMaximum().ToTimeT());
    return AS2WS(endSeconds) - AS2WS(beginSeconds) > 0;
}

Date Calendar::GetNextBeginOfWorkIfHoliday(const Date& date) const
{
    if (!date.IsValid()) {
        return date;
    }
    const auto& seconds = GetSeconds();
    const std::size_t index = FindSegment(seconds, date.ToTimeT());
    if (seconds[index].work < seconds[index + 1].work) {
        return date;
    }
    // A gap is always followed by a span, since the table ends with the one from BIG_TIME. When
    // that is the next one, its begin lies past GetMaximum() and MakeDate() returns an invalid
    // Date.
    ASSERT(index + 2 < seconds.size());
    ASSERT(seconds[index + 1].work < seconds[index + 2].work);
    return MakeDate(seconds[index + 1].absolute);
}

Date Calendar::GetPreviousEndOfWorkIfHoliday(const Date& date) const
{
    if (!date.IsValid()) {
        return date;
    }
    const auto& seconds = GetSeconds();
    // The last point before the second, so that a span's end counts as its own.
    const auto next = std::lower_bound(seconds.begin(), seconds.end(), date.ToTimeT(),
                                       [](const SecondPair& point, TimeType value) { return point.absolute < value; });
    ASSERT(next != seconds.begin());
    const std::size_t index = static_cast<std::size_t>(next - seconds.begin()) - 1;
    ASSERT(index + 1 < seconds.size());
    if (seconds[index].work < seconds[index + 1].work) {
        return date;
    }
    ASSERT(index >= 1);
    ASSERT(seconds[index - 1].work < seconds[index].work);
    return MakeDate(seconds[index].absolute);
}

std::optional<TimeDuration> Calendar::GetWorkStartOfDay(const Date& date) const
{
    const Date dayStart = GetDayStart(date);
    WorkIterator iterator(dayStart, *this);
    // A day that opens at work has offset 0; otherwise one step leads to the next begin of work,
    // which may lie days ahead.
    if (!iterator.IsAtWork()) {
        iterator.increment();
    }
    const TimeDuration offset = iterator.dereference() - dayStart;
    // An offset of 24 hours or more belongs to a later day. Work next beginning at 08:00 tomorrow
    // is 32 hours away and yields an empty result.
    if (offset.GetHours() <= 23) {
        return offset;
    }
    return std::nullopt;
}

bool Calendar::HasSameWorkTime(const Calendar& other) const
{
    if (&other == this) {
        return true;
    }
    // The tables join adjacent spans, so equal work times give equal tables.
    const std::vector<SecondPair>& mine = GetSeconds();
    const std::vector<SecondPair>& theirs = other.GetSeconds();
    return std::equal(mine.begin(), mine.end(), theirs.begin(), theirs.end(),
                      [](const SecondPair& a, const SecondPair& b) {
                          return a.absolute == b.absolute && a.work == b.work;
                      });
}

const std::vector<Calendar::SecondPair>& Calendar::GetSeconds() const
{
    // Worker threads query shared calendars: the first query builds the table under the
    // lock, later ones only read the flag.
    if (!m_built.load(std::memory_order_acquire)) {
        std::lock_guard lock(m_buildMutex);
        // Another thread may have built the table while this one waited for the lock. Relaxed
        // order is enough here, because the mutex already orders the two threads.
        if (!m_built.load(std::memory_order_relaxed)) {
            m_seconds = GenerateSecondsVector();
            // Set last: a reader that sees true reads m_seconds without the lock. If the build
            // throws, the flag stays false and the next query tries again.
            m_built.store(true, std::memory_order_release);
        }
    }
    return m_seconds;
}

std::vector<Calendar::SecondPair> Calendar::GenerateSecondsVector() const
{
    const TimeType minAS = Date::GetMinimum().ToTimeT();
    const TimeType maxAS = Date::GetMaximum().ToTimeT();
    // Strict on both sides, so a gap always separates the outer spans from the supported range and
    // AddWorkTimeSpan() gets its spans in rising order.
    ASSERT(minAS > SMALL_TIME && maxAS < BIG_TIME);

    Generator::ASIntervals intervals;
    // The generators work on one shared interval set in list order, which is how a later one can
    // override an earlier one.
    for (const auto& generator : m_generators) {
        generator->GenerateIntervals(intervals, minAS, maxAS);
    }

    std::vector<SecondPair> seconds;
    // Two points for each interval and four for the two outer spans.
    seconds.reserve(2 * intervals.iterative_size() + 4);
    // Everything before 1970 and from BIG_TIME on counts as work, so that every look-up
    // lands on a segment.
    AddWorkTimeSpan(seconds, kLowest, SMALL_TIME);
    for (const auto& interval : intervals) {
        AddWorkTimeSpan(seconds, std::clamp(interval.lower(), minAS, maxAS),
                        std::clamp(interval.upper(), minAS, maxAS));
    }
    AddWorkTimeSpan(seconds, BIG_TIME, kHighest);
    return seconds;
}

std::size_t Calendar::FindSegment(const std::vector<SecondPair>& seconds, TimeType absolute) const
{
    const auto next = std::upper_bound(seconds.begin(), seconds.end(), absolute,
                                       [](TimeType value, const SecondPair& point) { return value < point.absolute; });
    ASSERT(next != seconds.begin());
    const std::size_t index = static_cast<std::size_t>(next - seconds.begin()) - 1;
    ASSERT(index + 1 < seconds.size());
    return index;
}

void Calendar::OnGeneratorsChanged()
{
    {
        // The lock ends before the signal goes out: an observer may query the calendar at once,
        // and GetSeconds() would then lock the same non-recursive mutex on the same thread.
        std::lock_guard lock(m_buildMutex);
        std::vector<SecondPair>().swap(m_seconds);
        m_built.store(false, std::memory_order_release);
    }
    changed.Emit();
}

std::vector<std::pair<Date, Date>> GetHolidays(const Calendar& calendar, const Date& from, const Date& to,
                                               Interval interval, WeekDay weekStart)
{
    ASSERT(from.IsValid() && to.IsValid());
    std::vector<std::pair<Date, Date>> holidays;
    WorkIterator iterator(from, calendar);
    // The loop below needs the iterator at the begin of a gap. From work it steps forward to the
    // span's end; from inside a gap it steps back to the gap's begin, which may lie before `from`
    // and is clipped later.
    if (iterator.IsAtWork()) {
        iterator.increment();
    } else if (!iterator.IsOnTheEdge() && !iterator.IsMin()) {
        iterator.decrement();
    }
    const auto clamp = [&from, &to](Date date) {
        if (date > to) {
            date = to;
        }
        if (date < from) {
            date = from;
        }
        return date;
    };
    // A walk that already stands on GetMaximum() has no gap left to read.
    while (*iterator < to && !iterator.IsMax()) {
        ASSERT(!iterator.IsAtWork());
        ASSERT(iterator.IsOnTheEdge() || iterator.IsMin());
        Date begin = *iterator;
        iterator.increment();
        Date end = *iterator;
        // Rounded first and clipped second, so `from` and `to` may cut an interval. By days, a gap
        // from Friday 17:00 to Monday 08:00 becomes Saturday 00:00 to Monday 00:00; one from 17:00
        // to 08:00 the next day shrinks to nothing and is dropped.
        begin = clamp(RoundUp(begin, interval, weekStart, true));
        end = clamp(RoundDown(end, interval, weekStart));
        if (begin < end) {
            holidays.emplace_back(begin, end);
        }
        if (iterator.IsMax()) {
            break;
        }
        // Steps over the work span to the begin of the next gap, as the assertions at the top of
        // the loop require.
        iterator.increment();
    }
    return holidays;
}

namespace {

void AppendSpan(std::vector<std::pair<Date, Date>>& spans, const Date& dateBegin, const Date& dateEnd)
{
    // Happens when `from` or `to` lies on the edge of a holiday. If one holiday fills the whole
    // range, GetWorkSpans() returns an empty list.
    if (dateBegin == dateEnd) {
        return;
    }
    if (spans.empty()) {
        spans.emplace_back(dateBegin, dateEnd);
    } else if (dateBegin == spans.back().second) {
        spans.back().second = dateEnd;
    } else {
        ASSERT(dateBegin > spans.back().second);
        ASSERT(dateEnd > dateBegin);
        spans.emplace_back(dateBegin, dateEnd);
    }
}

}  // namespace

// Returns the complement of the rounded holidays, so work spans grow outward: by days, free nights
// vanish and a week worked from Monday to Friday becomes one span from Monday 00:00 to Saturday
// 00:00.
std::vector<std::pair<Date, Date>> GetWorkSpans(const Calendar& calendar, const Date& from, const Date& to,
                                                Interval interval, WeekDay weekStart)
{
    const auto holidays = GetHolidays(calendar, from, to, interval, weekStart);
    if (holidays.empty()) {
        return {{from, to}};
    }
    std::vector<std::pair<Date, Date>> spans;
    AppendSpan(spans, from, holidays.front().first);
    for (std::size_t i = 1; i < holidays.size(); ++i) {
        AppendSpan(spans, holidays[i - 1].second, holidays[i].first);
    }
    AppendSpan(spans, holidays.back().second, to);
    return spans;
}

}  // namespace mw::date
