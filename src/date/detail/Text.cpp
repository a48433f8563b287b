#include "date/detail/Text.h"

#include <charconv>
#include <cstdint>

namespace mw::date::detail {
namespace {

/// At least `width` digits, zero-padded; never follows the locale.
void AppendNumber(std::string& text, std::int64_t value, int width)
{
    char buffer[24];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    for (auto digits = static_cast<int>(end - buffer); digits < width; ++digits) {
        text += '0';
    }
    text.append(buffer, end);
}

void AppendClock(std::string& text, std::int64_t hours, std::int64_t minutes, std::int64_t seconds,
                 std::int64_t microseconds)
{
    AppendNumber(text, hours, 2);
    text += ':';
    AppendNumber(text, minutes, 2);
    text += ':';
    AppendNumber(text, seconds, 2);
    if (microseconds != 0) {
        text += '.';
        AppendNumber(text, microseconds, 6);
    }
}

constexpr const char* kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

std::string FormatFiniteDuration(const boost::posix_time::time_duration& duration)
{
    std::int64_t ticks = duration.ticks();
    std::string text;
    if (ticks < 0) {
        text += '-';
        ticks = -ticks;
    }
    constexpr std::int64_t perSecond = 1'000'000;
    const std::int64_t seconds = ticks / perSecond;
    AppendClock(text, seconds / 3600, seconds / 60 % 60, seconds % 60, ticks % perSecond);
    return text;
}

std::string FormatFiniteTime(const boost::posix_time::ptime& time, TimeFormat format)
{
    const auto ymd = time.date().year_month_day();
    const auto timeOfDay = time.time_of_day();
    std::string text;
    AppendNumber(text, static_cast<int>(ymd.year), 4);
    text += '-';
    if (format == TimeFormat::Iso) {
        AppendNumber(text, ymd.month.as_number(), 2);
    } else {
        text += kMonthNames[ymd.month.as_number() - 1];
    }
    text += '-';
    AppendNumber(text, ymd.day.as_number(), 2);
    text += format == TimeFormat::Iso ? 'T' : ' ';
    const std::int64_t ticks = timeOfDay.ticks();
    const std::int64_t seconds = ticks / 1'000'000;
    AppendClock(text, seconds / 3600, seconds / 60 % 60, seconds % 60, ticks % 1'000'000);
    return text;
}

}  // namespace mw::date::detail
