/*
 * Turns raw legacy values into colours, dates and checked references for the record handlers.
 */
#include "importexport/legacy/LegacyValues.h"

#include <ctime>

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "serialization/Memento.h"
#include "utils/Exception.h"

namespace mw::importexport {

serialization::Color MakeLegacyColor(std::uint32_t word)
{
    // Red sits in the lowest byte: 0x00336699 gives red 0x99, green 0x66 and blue 0x33. The top
    // byte is ignored and alpha is fixed at 255.
    return serialization::Color::FromArgb(255, std::uint8_t(word), std::uint8_t(word >> 8), std::uint8_t(word >> 16));
}

date::Date MakeLegacyDate(std::int64_t seconds)
{
    const date::Date& minimum = date::Date::GetMinimum();
    const date::Date& maximum = date::Date::GetMaximum();
    const boost::posix_time::ptime epoch(boost::gregorian::date(1970, 1, 1));
    const auto toSeconds = [&epoch](const date::Date& date) {
        return static_cast<std::int64_t>((date.GetTime() - epoch).total_seconds());
    };
    // The limits are compared as 64-bit seconds before a Date is built from the count, so an
    // extreme value ends up as the nearest limit.
    if (seconds < toSeconds(minimum)) {
        return minimum;
    }
    if (seconds > toSeconds(maximum)) {
        return maximum;
    }
    return date::Date(static_cast<std::time_t>(seconds));
}

date::Date GetLegacyDate(const serialization::Memento& record, const std::string& fieldId)
{
    // Read as a number and clamped here: a count of seconds far outside the calendar must
    // not reach the date arithmetic.
    return MakeLegacyDate(record.Get<std::int64_t>(fieldId));
}

MarlowenInputArchive::UuidType GetRequiredReference(const serialization::Memento& record, const std::string& fieldId)
{
    const auto objectId = record.Get<MarlowenInputArchive::UuidType>(fieldId);
    // GetOrCreateObject would turn a nil id into null, which AddActuals dereferences.
    ASSERT(!objectId.is_nil());
    return objectId;
}

}  // namespace mw::importexport
