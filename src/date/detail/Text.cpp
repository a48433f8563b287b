#include "date/detail/Text.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace mw::date::detail {
namespace {

/// Writes two decimal digits, zero-padded, and returns the position after them.
char* WriteTwoDigits(char* next, unsigned value)
{
    *next++ = char('0' + value / 10 % 10);
    *next++ = char('0' + value % 10);
    return next;
}

/// Writes hours with at least two digits, ":MM:SS" and "." plus six digits when there is a
/// fraction, from a magnitude in microseconds. Unsigned, so that the most negative count
/// has a magnitude too. Needs 31 characters at most.
char* WriteClock(char* next, std::uint64_t microseconds)
{
    constexpr std::uint64_t kPerSecond = 1'000'000;
    const std::uint64_t hours = microseconds / (3600 * kPerSecond);
    microseconds %= 3600 * kPerSecond;
    if (hours < 100) {
        next = WriteTwoDigits(next, unsigned(hours));
    } else {
        next = std::to_chars(next, next + 20, hours).ptr;
    }
    *next++ = ':';
    next = WriteTwoDigits(next, unsigned(microseconds / (60 * kPerSecond)));
    microseconds %= 60 * kPerSecond;
    *next++ = ':';
    next = WriteTwoDigits(next, unsigned(microseconds / kPerSecond));
    std::uint64_t fraction = microseconds % kPerSecond;
    if (fraction != 0) {
        *next = '.';
        for (int i = 6; i > 0; --i) {
            next[i] = char('0' + fraction % 10);
            fraction /= 10;
        }
        next += 7;
    }
    return next;
}

constexpr const char* kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

void AppendFiniteDuration(std::string& out, const boost::posix_time::time_duration& duration)
{
    // Written into a local buffer and appended once, as the archive writes many of them.
    char text[32];
    char* next = text;
    const std::int64_t ticks = duration.ticks();
    if (ticks < 0) {
        *next++ = '-';
    }
    next = WriteClock(next, ticks < 0 ? 0 - std::uint64_t(ticks) : std::uint64_t(ticks));
    out.append(text, next);
}

std::string FormatFiniteDuration(const boost::posix_time::time_duration& duration)
{
    std::string text;
    AppendFiniteDuration(text, duration);
    return text;
}

void AppendFiniteTime(std::string& out, const boost::posix_time::ptime& time, TimeFormat format)
{
    const auto ymd = time.date().year_month_day();
    char text[32];
    // Boost's years are 1400..9999, so always four digits.
    const unsigned year = ymd.year;
    char* next = WriteTwoDigits(text, year / 100);
    next = WriteTwoDigits(next, year % 100);
    *next++ = '-';
    if (format == TimeFormat::Iso) {
        next = WriteTwoDigits(next, ymd.month.as_number());
    } else {
        const char* name = kMonthNames[ymd.month.as_number() - 1];
        next = std::copy(name, name + 3, next);
    }
    *next++ = '-';
    next = WriteTwoDigits(next, ymd.day.as_number());
    *next++ = format == TimeFormat::Iso ? 'T' : ' ';
    next = WriteClock(next, std::uint64_t(time.time_of_day().ticks()));
    out.append(text, next);
}

std::string FormatFiniteTime(const boost::posix_time::ptime& time, TimeFormat format)
{
    std::string text;
    AppendFiniteTime(text, time, format);
    return text;
}

}  // namespace mw::date::detail
