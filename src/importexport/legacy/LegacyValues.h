#pragma once

#include <cstdint>
#include <string>

#include "date/Date.h"
#include "importexport/legacy/MarlowenInputArchive.h"
#include "serialization/Color.h"

namespace mw::importexport {

/// A legacy colour word 0x00BBGGRR as an opaque colour.
serialization::Color MakeLegacyColor(std::uint32_t word);

/// Seconds since 1970 as a date, clamped into the supported range.
date::Date MakeLegacyDate(std::int64_t seconds);

/// The date field of a record (seconds since 1970), clamped as ToDate does.
date::Date GetLegacyDate(const serialization::Memento& record, const std::string& fieldId);

/// A reference whose target is needed: the nil id fails as MakeMemento does for it.
MarlowenInputArchive::UuidType GetRequiredReference(const serialization::Memento& record, const std::string& fieldId);

}  // namespace mw::importexport
