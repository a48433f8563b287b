/*
 * Converts text between UTF-8 and UTF-16 through ICU, turns numbers into letter labels, reads the
 * root tag name of an XML document through expat, and compares texts in natural order. The
 * comparison is one template over char and char16_t: it skips white space, hands digit runs to one
 * of two run comparers and orders the remaining units by NaturalRank. The XML reader feeds blocks
 * to the parser until the start-tag callback stops it.
 */
#include "utils/StringConversion.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <istream>
#include <limits>
#include <memory>

#include <boost/numeric/conversion/converter_policies.hpp>
#include <expat.h>
#include <unicode/putil.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace mw::utils {
namespace {

template <class Char>
bool IsAsciiSpace(Char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

template <class Char>
bool IsAsciiDigit(Char c)
{
    return c >= '0' && c <= '9';
}

/// Runs that start with a zero compare as decimal fractions: digit by digit from the left.
template <class Char>
int CompareLeftAligned(const Char* a, const Char* b)
{
    for (;; ++a, ++b) {
        const bool aDigit = IsAsciiDigit(*a);
        const bool bDigit = IsAsciiDigit(*b);
        if (!aDigit && !bDigit) {
            return 0;
        }
        if (!aDigit) {
            return -1;
        }
        if (!bDigit) {
            return 1;
        }
        // This puts 01 after 002, because the second digits, 1 and 0, decide.
        if (*a != *b) {
            return *a < *b ? -1 : 1;
        }
    }
}

/// Other runs compare as whole numbers: the longer is greater, else the first difference.
template <class Char>
int CompareRightAligned(const Char* a, const Char* b)
{
    // Holds the verdict of the first differing digit, which counts when both runs end together.
    // For 12 against 9 it becomes -1, but the run of 9 ends first and the result is 1.
    int bias = 0;
    for (;; ++a, ++b) {
        const bool aDigit = IsAsciiDigit(*a);
        const bool bDigit = IsAsciiDigit(*b);
        if (!aDigit && !bDigit) {
            return bias;
        }
        if (!aDigit) {
            return -1;
        }
        if (!bDigit) {
            return 1;
        }
        if (bias == 0 && *a != *b) {
            bias = *a < *b ? -1 : 1;
        }
    }
}

template <class Char>
Char ToUpperAscii(Char c)
{
    // Accented letters pass through unchanged, so their two cases stay different even when
    // folding.
    return c >= 'a' && c <= 'z' ? static_cast<Char>(c - 32) : c;
}

/// The rank of a code unit in natural order: text beyond ASCII sorts before every ASCII
/// character, as UTF-8 bytes do when read as signed.
int NaturalRank(char c)
{
    return static_cast<signed char>(c);
}

int NaturalRank(char16_t c)
{
    // U+00E9 ranks as -65303 and U+FFFF as -1, so units beyond ASCII keep their own order below
    // zero.
    return c < 0x80 ? static_cast<int>(c) : static_cast<int>(c) - 0x10000;
}

template <class Char>
int NaturalCompareUnits(const Char* a, const Char* b, bool foldCase)
{
    for (;; ++a, ++b) {
        while (IsAsciiSpace(*a)) {
            ++a;
        }
        while (IsAsciiSpace(*b)) {
            ++b;
        }
        Char ca = *a;
        Char cb = *b;
        if (IsAsciiDigit(ca) && IsAsciiDigit(cb)) {
            // An equal result falls through: the first digits match, so the loop advances one unit
            // and compares the rest of the run, again as equal.
            const int result = (ca == '0' || cb == '0') ? CompareLeftAligned(a, b) : CompareRightAligned(a, b);
            if (result != 0) {
                return result;
            }
        }
        // NUL ranks 0 and no other unit does. When one text ends first, the ranks below therefore
        // differ and neither pointer moves past its terminator.
        if (ca == 0 && cb == 0) {
            return 0;
        }
        if (foldCase) {
            ca = ToUpperAscii(ca);
            cb = ToUpperAscii(cb);
        }
        const int ra = NaturalRank(ca);
        const int rb = NaturalRank(cb);
        if (ra != rb) {
            return ra < rb ? -1 : 1;
        }
    }
}

// Shared by the read loop and the callback. The parser pointer is borrowed, and name stays empty
// until a start tag arrives.
struct RootElementReader {
    XML_Parser parser = nullptr;
    std::string name;
};

void XMLCALL OnStartElement(void* userData, const XML_Char* name, const XML_Char** /*attributes*/)
{
    auto* reader = static_cast<RootElementReader*>(userData);
    reader->name = name;
    // The root is all we need; stopping makes the next status an error and ends the loop.
    XML_StopParser(reader->parser, XML_FALSE);
}

struct ParserDeleter {
    void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

}  // namespace

std::string MakeLetterNumber(int number, bool upperCase)
{
    const char first = upperCase ? 'A' : 'a';
    std::string result;
    while (number > 0) {
        // Subtracting 1 maps 1 to 26 onto A to Z, as there is no zero digit. For 28, c is 1 (B)
        // and number becomes 1; then c is 0 (A) and number becomes 0, giving AB.
        const int c = (number - 1) % 26;
        result.insert(result.begin(), static_cast<char>(first + c));
        number = (number - 1 - c) / 26;
    }
    return result;
}

std::string ConvertToUtf8(std::u16string_view text)
{
    if (text.empty()) {
        return {};
    }
    // ICU takes lengths as 32-bit signed integers, so a larger size has to be refused before the
    // cast below.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw boost::numeric::positive_overflow();
    }
    const icu::UnicodeString unicode(text.data(), static_cast<std::int32_t>(text.size()));
    std::string result;
    unicode.toUTF8String(result);
    return result;
}

std::u16string ConvertToWide(std::string_view text)
{
    if (text.empty()) {
        return {};
    }
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw boost::numeric::positive_overflow();
    }
    const icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    // The text is copied out because the buffer belongs to the local ICU string.
    std::u16string result(unicode.getBuffer(), static_cast<std::size_t>(unicode.length()));
    if (const auto nul = result.find(u'\0'); nul != std::u16string::npos) {
        result.resize(nul);
    }
    return result;
}

void SetIcuDataDirectory(const std::string& path)
{
    u_setDataDirectory(path.c_str());
}

std::string GetCharacterName(int codePoint)
{
    std::array<char, 1024> buffer{};
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t length =
        u_charName(codePoint, U_UNICODE_CHAR_NAME, buffer.data(), static_cast<std::int32_t>(buffer.size()), &status);
    // Warnings (such as a name that just fills the buffer without its NUL) count as failure too.
    if (status != U_ZERO_ERROR || length <= 0) {
        return {};
    }
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

std::string ReadXMLRootElement(std::istream& stream)
{
    // A null encoding leaves the choice to the document. This parser does no namespace processing,
    // so a prefixed name such as svg:svg comes back with its prefix.
    const std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate(nullptr));
    if (!parser) {
        return {};
    }
    RootElementReader reader{parser.get(), {}};
    XML_SetUserData(parser.get(), &reader);
    XML_SetStartElementHandler(parser.get(), OnStartElement);

    std::array<char, 1024> block{};
    for (;;) {
        stream.read(block.data(), static_cast<std::streamsize>(block.size()));
        const auto count = static_cast<int>(stream.gcount());
        // expat has to be told which block is the last; peek finds that out even when the input
        // ends exactly on a block boundary.
        const bool atEnd = stream.peek() == std::istream::traits_type::eof();
        if (XML_Parse(parser.get(), block.data(), count, atEnd ? XML_TRUE : XML_FALSE) != XML_STATUS_OK || atEnd) {
            break;
        }
    }
    return reader.name;
}

std::string ReadXMLRootElement(const std::string& path)
{
    // A path built from char8_t is read as UTF-8 on every platform, whereas plain char would mean
    // the native narrow encoding, which on Windows may differ.
    const std::u8string utf8(path.begin(), path.end());
    std::ifstream file(std::filesystem::path(utf8), std::ios::binary);
    if (!file) {
        return {};
    }
    return ReadXMLRootElement(file);
}

int NaturalCompare(const char* a, const char* b, bool foldCase)
{
    return NaturalCompareUnits(a, b, foldCase);
}

int NaturalCompare(const char16_t* a, const char16_t* b, bool foldCase)
{
    return NaturalCompareUnits(a, b, foldCase);
}

}  // namespace mw::utils
