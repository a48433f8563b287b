#pragma once

#include <cstdint>
#include <cstring>
#include <unordered_set>

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/uuid/uuid.hpp>

#include "serialization/Color.h"
#include "serialization/ObjectIdMap.h"

namespace mw::serialization {

/// Object and class ids are UUIDs; the nil UUID means no object or class. UUIDs order by
/// their bytes as unsigned numbers (boost's operator<), the order of their lower-case texts.
using ObjectIdType = boost::uuids::uuid;
using ClassIdType = boost::uuids::uuid;
using VersionType = std::int32_t;
using LibraryVersionType = std::int32_t;
using DateType = boost::posix_time::ptime;
using DurationType = boost::posix_time::time_duration;

namespace detail {
/// Two random keys drawn once per process for the id hash.
const std::uint64_t* GetIdHashKeys() noexcept;
}  // namespace detail

/// Hash of object and class ids. Ids come from files of other people, so the hash is keyed
/// per process: a file cannot be made of ids that all land in one bucket. Nothing stored
/// depends on it (the archive writes objects in id order).
struct ObjectIdHash {
    std::size_t operator()(const boost::uuids::uuid& id) const noexcept
    {
        static const std::uint64_t* const keys = detail::GetIdHashKeys();
        std::uint64_t high = 0;
        std::uint64_t low = 0;
        std::memcpy(&high, id.data, 8);
        std::memcpy(&low, id.data + 8, 8);
        return std::size_t(detail::MixBits(high ^ keys[0]) ^ detail::MixBits(low + keys[1]));
    }
};

/// Ids and values by id in flat tables: entries move on insert and erase (see FlatIdTable).
using ObjectIdSet = FlatIdTable<ObjectIdType, void, ObjectIdHash>;
template <class T>
using ObjectIdMap = FlatIdTable<ObjectIdType, T, ObjectIdHash>;

// Byte form of dates and durations: the signed 64-bit microsecond count of Boost's
// representation. Dates count from the start of the Julian day number 0, so
// 2000-01-01 00:00:00 is 211813488000000000. The smallest value is minus infinity, the
// largest plus infinity and the largest minus one not-a-date-time.

std::int64_t ToTicks(const DateType& time) noexcept;
DateType DateFromTicks(std::int64_t ticks) noexcept;
std::int64_t ToTicks(const DurationType& duration) noexcept;
DurationType DurationFromTicks(std::int64_t ticks) noexcept;

}  // namespace mw::serialization
