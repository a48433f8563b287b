#pragma once

#include <locale>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "date/Date.h"
#include "date/TimeDuration.h"
#include "date/Exception.h"
#include "date/WorkWeekGenerator.h"

namespace mw::date::test {

/// The code of the date exception that `action` throws, or nothing when it throws none.
template <class Action>
std::optional<ExceptionCode> GetDateErrorCode(Action&& action)
{
    try {
        action();
    } catch (const Exception& e) {
        return e.GetCode();
    }
    return std::nullopt;
}

/// `date` moved on by a number of microseconds, below the resolution of the date's text.
inline Date WithMicroseconds(Date date, long long microseconds)
{
    return date += TimeDuration(boost::posix_time::microseconds(microseconds));
}

/// Numbers with "." grouping and "," decimals, so that text following the stream's locale
/// shows (the test machine need not have such a locale installed).
class GermanNumbers : public std::numpunct<char> {
protected:
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

/// Writes the value to a stream with the German number punctuation.
template <class T>
std::string WriteWithGermanNumbers(const T& value)
{
    std::ostringstream stream;
    stream.imbue(std::locale(std::locale::classic(), new GermanNumbers));
    stream << value;
    return stream.str();
}

/// Monday to Friday 08:00-16:00, Saturday and Sunday non-work days.
inline std::unique_ptr<WorkWeekGenerator> MakeEightToSixteenWeek()
{
    auto week = std::make_unique<WorkWeekGenerator>();
    for (WeekDay day : {MON, TUE, WED, THU, FRI}) {
        week->AddWorkTimeSpan(day, 8 * 3600, 16 * 3600);
    }
    week->SetNonWorkDay(SAT);
    week->SetNonWorkDay(SUN);
    return week;
}

}  // namespace mw::date::test
