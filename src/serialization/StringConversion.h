#pragma once

#include <charconv>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "serialization/SnapshotField.h"
#include "serialization/Types.h"

namespace mw::serialization {

/// Appends the integer's decimal digits to `out`, in no locale.
template <class T>
void AppendInteger(std::string& out, T value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof(digits), value).ptr;
    out.append(digits, end);
}

// Text forms of field values, as the archive writes and reads them. Nothing here follows
// the user's locale: numbers are written with std::to_chars and read in the classic locale.

/// Reads the text form of a value of `type` into `buffer` (replacing its contents) and
/// returns the buffer's data and the number of bytes. Container and codes that are no
/// type fail the internal check; unreadable text throws the conversion's own error.
std::pair<SnapshotField::DataType*, SnapshotField::SizeType> CopyParsedBuffer(
    std::vector<SnapshotField::DataType>& buffer, std::string_view text, const SnapshotField::Type type);

/// Appends the text form of the field's value: nothing for null and container, the bytes
/// of a string as they are (unescaped), base64 for binary. A field that breaks the
/// validity rule throws InvalidFieldFormat. Allocates only when `out` has to grow.
void AppendText(std::string& out, const SnapshotField& field);
std::string ToText(const SnapshotField& field);

/// Base64 of RFC 4648 with "=" padding, no line breaks.
std::string ToBase64(std::string_view bytes);
void AppendBase64(std::string& out, std::string_view bytes);
/// Decodes up to the end, the first "=" or the first character outside the alphabet,
/// ignoring the rest; a missing padding is no error.
std::string FromBase64(std::string_view text);

/// "-inf", "+inf", "" for not-a-date-time, else 2024-03-05T07:30:00 with ".250000" only
/// when the microseconds are not 0.
void AppendDate(std::string& out, const DateType& time);
std::string DateToString(const DateType& time);
/// The three special texts, else Boost's ISO extended parser.
DateType DateFromString(std::string_view text);

/// "-inf", "+inf", "" for not-a-date-time, else [-]HH:MM:SS with at least two hour digits
/// and ".ffffff" only when the microseconds are not 0.
void AppendDuration(std::string& out, const DurationType& duration);
std::string DurationToString(const DurationType& duration);
/// The three special texts, else Boost's duration parser.
DurationType DurationFromString(std::string_view text);

/// 36 characters, lower case, 8-4-4-4-12.
void AppendUuid(std::string& out, const boost::uuids::uuid& id);
std::string UuidToString(const boost::uuids::uuid& id);
/// Either case, all four dashes or none, optional braces; else "invalid uuid string".
boost::uuids::uuid UuidFromString(std::string_view text);

/// "#" and 8 lower-case hexadecimal digits.
void AppendColor(std::string& out, const Color& color);
std::string ColorToString(const Color& color);
/// FromHexString for Color: "#", "0x" or "0X" skipped, trailing characters ignored.
Color ColorFromString(std::string_view text);

/// "true" or "false" in any letter case, otherwise a double that is not 0 (not-a-number
/// included); the empty text and no number fail as the double conversion does.
bool BoolFromString(std::string_view text);

/// A number from text by the field-reading rules, which are those of Boost.Lexical_Cast in
/// the classic locale whatever the global locale: integers an optional sign and decimal
/// digits (unsigned types wrap a leading "-"), 8-bit types read as int and range-checked
/// (Boost's overflow errors), floating types in the stream forms plus nan, inf and
/// infinity, bool by BoolFromString. Unreadable text throws boost::bad_lexical_cast.
/// Defined for bool, the char, short, int, long and long long types, float and double.
template <class T>
T NumberFromString(std::string_view text);

/// The double as "%.17g" (float: "%.9g" of its double value) in the C locale; "nan",
/// "-nan", "inf" and "-inf" for the special values.
void AppendDouble(std::string& out, double value);
void AppendFloat(std::string& out, float value);

}  // namespace mw::serialization
