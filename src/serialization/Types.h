#pragma once

#include <cstdint>
#include <cstring>
#include <unordered_set>

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/uuid/uuid.hpp>

#include "serialization/Color.h"

namespace mw::serialization {

/// Object and class ids are UUIDs; the nil UUID means no object or class. UUIDs order by
/// their bytes as unsigned numbers (boost's operator<), the order of their lower-case texts.
using ObjectIdType = boost::uuids::uuid;
using ClassIdType = boost::uuids::uuid;
using VersionType = std::int32_t;
using LibraryVersionType = std::int32_t;
using DateType = boost::posix_time::ptime;
using DurationType = boost::posix_time::time_duration;

/// Hash of object and class ids. Version-4 and name-based ids are uniformly random, so
/// folding the two halves is enough; ids that differ only in one half still differ.
struct ObjectIdHash {
    std::size_t operator()(const boost::uuids::uuid& id) const noexcept
    {
        std::uint64_t high = 0;
        std::uint64_t low = 0;
        std::memcpy(&high, id.data, 8);
        std::memcpy(&low, id.data + 8, 8);
        return std::size_t(high ^ (low * 0x9e3779b97f4a7c15ULL));
    }
};

using ObjectIdSet = std::unordered_set<ObjectIdType, ObjectIdHash>;

// Byte form of dates and durations: the signed 64-bit microsecond count of Boost's
// representation. Dates count from the start of the Julian day number 0, so
// 2000-01-01 00:00:00 is 211813488000000000. The smallest value is minus infinity, the
// largest plus infinity and the largest minus one not-a-date-time.

std::int64_t ToTicks(const DateType& time) noexcept;
DateType DateFromTicks(std::int64_t ticks) noexcept;
std::int64_t ToTicks(const DurationType& duration) noexcept;
DurationType DurationFromTicks(std::int64_t ticks) noexcept;

}  // namespace mw::serialization
