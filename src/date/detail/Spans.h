#pragma once

#include "date/Generator.h"
#include "date/WorkWeekGenerator.h"

namespace mw::date::detail {

/// Clamps [secondsBegin, secondsEnd) into the day, defines undefined spans and adds the span.
void AddDaySpan(WorkWeekGenerator::OptionalWorkTimeSpans& spans, int secondsBegin, int secondsEnd);
/// Removes the span (unclamped) from defined spans; undefined spans stay undefined.
void RemoveDaySpan(WorkWeekGenerator::OptionalWorkTimeSpans& spans, int secondsBegin, int secondsEnd);
/// The number of seconds the spans cover; 0 for undefined spans.
int GetCoveredSeconds(const WorkWeekGenerator::OptionalWorkTimeSpans& spans);
/// Adds each span, placed from `dayStart`, to the set.
void AddSpansOfDay(Generator::ASIntervals& set, TimeType dayStart, const WorkWeekGenerator::WorkTimeSpans& spans);
/// The week day of an absolute second.
WeekDay GetWeekDayOfSeconds(TimeType seconds);
/// Start of the day that contains the absolute second.
TimeType GetDayStartOfSeconds(TimeType seconds);

}  // namespace mw::date::detail
