/*
 * Builds the working-time spans of a day and converts absolute seconds to days and week days.
 * Spans within a day are half-open seconds from 0 to SECONDS_PER_DAY, so the end second itself is
 * not covered.
 */
#include "date/detail/Spans.h"

#include <algorithm>

#include "utils/Exception.h"

namespace mw::date::detail {

void AddDaySpan(WorkWeekGenerator::OptionalWorkTimeSpans& spans, int secondsBegin, int secondsEnd)
{
    const int begin = std::clamp(secondsBegin, 0, SECONDS_PER_DAY);
    // The lower limit is the clamped begin, so a reversed request such as (5000, 3000) becomes the
    // empty [5000, 5000). It covers nothing, yet still turns undefined spans into defined ones.
    const int end = std::clamp(secondsEnd, begin, SECONDS_PER_DAY);
    ASSERT(end >= 0 && end <= SECONDS_PER_DAY);
    ASSERT(begin <= end);
    if (!spans) {
        spans.emplace();
    }
    *spans += boost::icl::interval<int>::right_open(begin, end);
}

void RemoveDaySpan(WorkWeekGenerator::OptionalWorkTimeSpans& spans, int secondsBegin, int secondsEnd)
{
    if (spans) {
        *spans -= boost::icl::interval<int>::right_open(secondsBegin, secondsEnd);
    }
}

int GetCoveredSeconds(const WorkWeekGenerator::OptionalWorkTimeSpans& spans)
{
    return spans ? static_cast<int>(boost::icl::cardinality(*spans)) : 0;
}

void AddSpansOfDay(Generator::ASIntervals& set, TimeType dayStart, const WorkWeekGenerator::WorkTimeSpans& spans)
{
    for (const auto& span : spans) {
        // first/last_next give the half-open bounds whatever bound kind a restored set uses.
        set += Generator::ASIntervals::interval_type(dayStart + boost::icl::first(span),
                                                     dayStart + boost::icl::last_next(span));
    }
}

WeekDay GetWeekDayOfSeconds(TimeType seconds)
{
    // 1970-01-01 was a Thursday.
    const TimeType day = GetDayStartOfSeconds(seconds) / SECONDS_PER_DAY;
    // Days before 1970 are negative and can leave a negative remainder; adding 7 brings it into 0
    // to 6 before the cast.
    return static_cast<WeekDay>(((day + THU) % 7 + 7) % 7);
}

TimeType GetDayStartOfSeconds(TimeType seconds)
{
    TimeType day = seconds / SECONDS_PER_DAY;
    // Division truncates towards zero, so second -1 gives day 0 with remainder -1; the step back
    // makes it day -1, which starts at -86400.
    if (seconds % SECONDS_PER_DAY < 0) {
        --day;
    }
    return day * SECONDS_PER_DAY;
}

}  // namespace mw::date::detail
