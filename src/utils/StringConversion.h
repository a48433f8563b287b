#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace mw::utils {

/// The number in bijective base 26, most significant letter first: 1 A, 26 Z, 27 AA, 28 AB.
/// Empty for numbers below 1.
std::string MakeLetterNumber(int number, bool upperCase = true);

/// UTF-16 to UTF-8; unpaired surrogates become U+FFFD. Texts of 2^31 code units or more
/// throw boost::numeric::positive_overflow.
std::string ConvertToUtf8(std::u16string_view text);
/// UTF-8 to UTF-16, malformed sequences as U+FFFD; the result ends at the first NUL.
std::u16string ConvertToWide(std::string_view text);

/// The directory ICU loads its data from; set once at start-up before ICU is used.
void SetIcuDataDirectory(const std::string& path);
/// The Unicode name of a code point ("LATIN SMALL LETTER A"), or empty.
std::string GetCharacterName(int codePoint);

/// The name of the first element of an XML document; empty for empty, unreadable or
/// malformed input. Reads no further than the block that holds the first start tag.
std::string ReadXMLRootElement(std::istream& stream);
/// The same for the file at a UTF-8 path; empty when the file cannot be opened.
std::string ReadXMLRootElement(const std::string& path);

/// Natural order of two NUL-terminated texts ("Task 2" before "Task 10"); -1, 0 or 1.
/// White space is ignored; runs of digits compare as numbers, or digit by digit when
/// either starts with 0. Character classes are ASCII only.
int NaturalCompare(const char* a, const char* b, bool foldCase);
/// The same order for NUL-terminated UTF-16 texts, without converting them.
int NaturalCompare(const char16_t* a, const char16_t* b, bool foldCase);

}  // namespace mw::utils
