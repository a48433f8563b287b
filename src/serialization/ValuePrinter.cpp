/*
 * Holds the non-template writers that the generic WriteValue in the header ends in. Numbers pass
 * through one helper that formats into a local buffer, so the stream's locale, width and precision
 * do not touch them. The other writers insert text or delegate to the type's own conversion.
 */
#include "serialization/ValuePrinter.h"

#include <array>
#include <charconv>

#include <boost/core/demangle.hpp>
#include <boost/format.hpp>

#include "date/Date.h"
#include "date/TimeDuration.h"
#include "serialization/StateObject.h"
#include "serialization/StringConversion.h"

namespace mw::serialization::detail {

namespace {

template <class T, class... Format>
void WriteChars(std::ostream& stream, T value, Format... format)
{
    // 64 characters hold the longest output used here: 20 for a 64-bit integer, and fewer for a
    // double with six digits. That is why the error code of to_chars is not looked at.
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format...);
    stream.write(buffer.data(), result.ptr - buffer.data());
}

}  // namespace

std::string GetTypeName(const std::type_info& type)
{
    return boost::core::demangle(type.name());
}

void WriteNumber(std::ostream& stream, long long value)
{
    WriteChars(stream, value);
}

void WriteNumber(std::ostream& stream, unsigned long long value)
{
    WriteChars(stream, value);
}

void WriteNumber(std::ostream& stream, double value)
{
    // 1234567.0 becomes 1.23457e+06, and 0.5 stays 0.5.
    WriteChars(stream, value, std::chars_format::general, 6);
}

void WriteValue(std::ostream& stream, bool value)
{
    stream << (value ? "true" : "false");
}

void WriteValue(std::ostream& stream, const std::string& value)
{
    stream << '"' << value << '"';
}

void WriteValue(std::ostream& stream, const char* value)
{
    // A null pointer prints as an empty quoted text, because streaming a null char pointer is
    // undefined.
    stream << '"' << (value != nullptr ? value : "") << '"';
}

void WriteValue(std::ostream& stream, const StateObject* object)
{
    stream << object;
}

void WriteValue(std::ostream& stream, const date::Date& value)
{
    stream << value;
}

void WriteValue(std::ostream& stream, const date::TimeDuration& value)
{
    stream << value;
}

void WriteValue(std::ostream& stream, const Color& value)
{
    stream << ColorToString(value);
}

void WriteValue(std::ostream& stream, const DateType& value)
{
    stream << DateToString(value);
}

void WriteValue(std::ostream& stream, const DurationType& value)
{
    stream << DurationToString(value);
}

void WriteValue(std::ostream& stream, const boost::uuids::uuid& value)
{
    stream << UuidToString(value);
}

void WriteValue(std::ostream& stream, const std::any&)
{
    // typeid names std::any itself, not the type of the value it holds.
    stream << boost::format("<Object %1%>") % GetTypeName(typeid(std::any));
}

}  // namespace mw::serialization::detail
