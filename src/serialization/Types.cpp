#include "serialization/Types.h"

#include "date/DateConversion.h"

namespace mw::serialization {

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
