/*
 * Draws the process-wide id hash keys on first use, and converts dates and durations to and from
 * 64-bit ticks by forwarding to the date functions.
 */
#include "serialization/Types.h"

#include <random>

#include "date/DateConversion.h"

namespace mw::serialization {

namespace detail {

const std::uint64_t* GetIdHashKeys() noexcept
{
    // The initializer runs once even when threads race here, so callers share the same keys.
    static const std::uint64_t* const keys = [] {
        static std::uint64_t values[2];
        std::random_device device;
        for (auto& value : values) {
            // Two 32-bit draws fill one key.
            value = (std::uint64_t(device()) << 32) | device();
        }
        return values;
    }();
    return keys;
}

}  // namespace detail

std::int64_t ToTicks(const DateType& time) noexcept
{
    return date::ToTickCount(time);
}

DateType DateFromTicks(std::int64_t ticks) noexcept
{
    return date::TimeFromTickCount(ticks);
}

std::int64_t ToTicks(const DurationType& duration) noexcept
{
    return date::ToTickCount(duration);
}

DurationType DurationFromTicks(std::int64_t ticks) noexcept
{
    return date::DurationFromTickCount(ticks);
}

}  // namespace mw::serialization
