/*
 * Checks that field values turn into the expected text and that text turns back into the expected
 * bytes, for numbers, strings, binary data, ids, dates, durations and colours. Two helpers carry
 * many of the checks: one copies the raw bytes of a C++ value, the other runs CopyParsedBuffer and
 * returns its output as a string, so both sides can be compared byte for byte. Fixed tables hold
 * expected values and error messages. Where a table would not be enough, an independent
 * implementation supplies the answer: printf for writing floating-point numbers, Boost for reading
 * numbers and ids. The last test changes the process-wide locale, which the others leave alone.
 */
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <locale>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/lexical_cast.hpp>
#include <boost/uuid/string_generator.hpp>
#include <gtest/gtest.h>

#include "common/TestUtils.h"
#include <locale.h>

#include "serialization/Exception.h"
#include "serialization/StringConversion.h"
#include "utils/HexString.h"

namespace mw::serialization {
namespace {

using Field = SnapshotField;
namespace pt = boost::posix_time;
namespace gr = boost::gregorian;

// The what() text of boost::bad_lexical_cast. The tables compare whole messages, so a reader that
// fails with another exception or wording does not pass.
constexpr const char* kBadCast = "bad lexical cast: source type value could not be interpreted as target";

// Copies the object representation, in the byte order of the host. The length is sizeof(T), so
// callers cast literals to the exact width they mean: a bare 255 would give four bytes where an
// FT_UINT8 field has one. T has to be trivially copyable for the memcpy to be valid.
template <class T>
std::string Bytes(const T& value)
{
    std::string bytes(sizeof(T), '\0');
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

// Takes the bytes in the order in which they appear in the text form. The loop does not check the
// count, so a list may hold at most 16 values; a shorter one leaves the remaining bytes zero.
boost::uuids::uuid MakeUuid(std::initializer_list<unsigned> bytes)
{
    boost::uuids::uuid id{};
    std::size_t i = 0;
    for (const unsigned b : bytes) {
        id.data[i++] = static_cast<std::uint8_t>(b);
    }
    return id;
}

// Runs the reader and copies its result out, because the buffer dies with this function. An
// exception from the reader passes through to the caller, which is what the error checks rely on.
std::string Parse(std::string_view text, Field::Type type)
{
    std::vector<Field::DataType> buffer;
    const auto [data, size] = CopyParsedBuffer(buffer, text, type);
    // The returned size has to describe the whole buffer, with nothing left over behind it.
    EXPECT_EQ(size, buffer.size());
    // An empty result is built without looking at the data pointer, so the pointer may be null in
    // that case.
    return size == 0 ? std::string() : std::string(data, std::size_t(size));
}

/// The message of what the call throws, or "no exception".
using mw::test::ErrorOf;

/// The same number text printed by the C library in the C locale, an independent writer.
std::string PrintfInCLocale(const char* format, double value)
{
    const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    // uselocale switches the calling thread only, so the decimal point becomes "." for snprintf
    // while the global locale stays untouched.
    const locale_t previous = uselocale(c);
    // The longest text that the two formats in use can give is 24 characters, such as
    // -1.7976931348623157e+308.
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    // The thread must leave the locale before it is freed; freeing a locale still in use is
    // undefined.
    uselocale(previous);
    freelocale(c);
    return text;
}

// One value in both forms: the raw field bytes and their text. The text has to be exactly what the
// writer produces, not just something the reader accepts, because the test uses it in both
// directions.
struct TextCase {
    Field::Type type;
    std::string bytes;
    std::string text;
};

// Lists extreme and special values per type. Alternative spellings of a value do not belong here,
// since they would fail the writing half; they go into the table of lenient reading rules.
std::vector<TextCase> MakeRoundTripCases()
{
    // The time of day defaults to a zero duration, so date(1400, 1, 1) means midnight.
    const auto date = [](int y, int m, int d, pt::time_duration t = {}) {
        return Bytes(ToTicks(pt::ptime(gr::date(y, m, d), t)));
    };
    const auto duration = [](pt::time_duration d) { return Bytes(ToTicks(d)); };
    // The rows fix some less obvious rules. Floats get up to 9 significant digits and doubles up
    // to 17, so 0.1f becomes 0.100000001. Negative zero and negative NaN keep their sign. A
    // fraction of a second has six digits or is left out. Hours do not roll over into days
    // (100:00:00), and a negative duration has one sign in front, even when its hours are zero
    // (-00:30:00). An empty text stands for not_a_date_time. Colours keep leading zeros, up to
    // eight digits.
    return {
        {Field::FT_BOOL, std::string(1, '\1'), "true"},
        {Field::FT_BOOL, std::string(1, '\0'), "false"},
        {Field::FT_UINT8, Bytes(std::uint8_t(255)), "255"},
        {Field::FT_INT8, Bytes(std::int8_t(-128)), "-128"},
        {Field::FT_UINT16, Bytes(std::uint16_t(65535)), "65535"},
        {Field::FT_INT16, Bytes(std::int16_t(-32768)), "-32768"},
        {Field::FT_UINT32, Bytes(std::uint32_t(4294967295U)), "4294967295"},
        {Field::FT_INT32, Bytes(std::int32_t(-2147483647 - 1)), "-2147483648"},
        {Field::FT_UINT64, Bytes(std::uint64_t(18446744073709551615ULL)), "18446744073709551615"},
        {Field::FT_INT64, Bytes(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        {Field::FT_INT64, Bytes(std::int64_t(0)), "0"},
        {Field::FT_FLOAT, Bytes(0.1f), "0.100000001"},
        {Field::FT_FLOAT, Bytes(-2.5f), "-2.5"},
        {Field::FT_FLOAT, Bytes(std::numeric_limits<float>::max()), "3.40282347e+38"},
        {Field::FT_DOUBLE, Bytes(0.1), "0.10000000000000001"},
        {Field::FT_DOUBLE, Bytes(1.0), "1"},
        {Field::FT_DOUBLE, Bytes(1e21), "1e+21"},
        {Field::FT_DOUBLE, Bytes(std::ldexp(1.0, -20)), "9.5367431640625e-07"},
        {Field::FT_DOUBLE, Bytes(0.0001), "0.0001"},
        {Field::FT_DOUBLE, Bytes(-0.0), "-0"},
        {Field::FT_DOUBLE, Bytes(std::numeric_limits<double>::quiet_NaN()), "nan"},
        {Field::FT_DOUBLE, Bytes(-std::numeric_limits<double>::quiet_NaN()), "-nan"},
        {Field::FT_DOUBLE, Bytes(std::numeric_limits<double>::infinity()), "inf"},
        {Field::FT_DOUBLE, Bytes(-std::numeric_limits<double>::infinity()), "-inf"},
        {Field::FT_FLOAT, Bytes(-std::numeric_limits<float>::infinity()), "-inf"},
        {Field::FT_STRING, "a<b & \"c\"\n", "a<b & \"c\"\n"},
        {Field::FT_STRING, "", ""},
        {Field::FT_BINARY, std::string("\0\1\2", 3), "AAEC"},
        {Field::FT_BINARY, std::string("\xff", 1), "/w=="},
        {Field::FT_UUID,
         Bytes(MakeUuid({0x06, 0xc2, 0x05, 0xe9, 0x23, 0x6a, 0x44, 0x05, 0x90, 0x0a, 0x2e, 0x32, 0x13, 0x1e, 0x8b,
                         0x1a})),
         "06c205e9-236a-4405-900a-2e32131e8b1a"},
        {Field::FT_DATE, date(2024, 3, 5, pt::hours(7) + pt::minutes(30)), "2024-03-05T07:30:00"},
        {Field::FT_DATE, date(2024, 3, 5, pt::hours(7) + pt::minutes(30) + pt::milliseconds(250)),
         "2024-03-05T07:30:00.250000"},
        {Field::FT_DATE, date(2000, 1, 1, pt::microseconds(1)), "2000-01-01T00:00:00.000001"},
        {Field::FT_DATE, date(1400, 1, 1), "1400-01-01T00:00:00"},
        {Field::FT_DATE, date(9999, 12, 31, pt::hours(23) + pt::minutes(59) + pt::seconds(59)),
         "9999-12-31T23:59:59"},
        {Field::FT_DATE, Bytes(ToTicks(pt::ptime(pt::not_a_date_time))), ""},
        {Field::FT_DATE, Bytes(ToTicks(pt::ptime(pt::pos_infin))), "+inf"},
        {Field::FT_DATE, Bytes(ToTicks(pt::ptime(pt::neg_infin))), "-inf"},
        {Field::FT_DURATION, duration(pt::minutes(90)), "01:30:00"},
        {Field::FT_DURATION, duration(-pt::minutes(30)), "-00:30:00"},
        {Field::FT_DURATION, duration(pt::hours(100)), "100:00:00"},
        {Field::FT_DURATION, duration(pt::seconds(1) + pt::milliseconds(500)), "00:00:01.500000"},
        {Field::FT_DURATION, duration(-(pt::hours(26) + pt::microseconds(7))), "-26:00:00.000007"},
        {Field::FT_DURATION, duration(pt::seconds(0)), "00:00:00"},
        {Field::FT_DURATION, duration(pt::time_duration(pt::not_a_date_time)), ""},
        {Field::FT_DURATION, duration(pt::time_duration(pt::pos_infin)), "+inf"},
        {Field::FT_DURATION, duration(pt::time_duration(pt::neg_infin)), "-inf"},
        {Field::FT_COLOR, Bytes(std::uint32_t(0xffff0000)), "#ffff0000"},
        {Field::FT_COLOR, Bytes(std::uint32_t(0x0000ff00)), "#0000ff00"},
    };
}

TEST(StringConversionTest, EveryTypeWritesAndReadsItsTextForm)
{
    for (const TextCase& c : MakeRoundTripCases()) {
        SCOPED_TRACE(testing::Message() << Field::ToString(c.type) << " \"" << c.text << "\"");
        // A value without bytes is passed as a null pointer with size 0, so the empty string row
        // also checks that the writer copes with null data.
        const Field field("f", c.type, c.bytes.empty() ? nullptr : c.bytes.data(), c.bytes.size());
        EXPECT_EQ(ToText(field), c.text);
        EXPECT_EQ(Parse(c.text, c.type), c.bytes);
    }
}

TEST(StringConversionTest, AppendTextAddsToWhatIsThere)
{
    const std::string bytes = Bytes(std::int32_t(-7));
    // The existing text must survive, and null and container fields must add nothing. The
    // container has a size of 3 but no data, so an attempt to print its content would read through
    // a null pointer.
    std::string out = "<x>";
    AppendText(out, Field("f", Field::FT_INT32, bytes.data(), 4));
    AppendText(out, Field("n", Field::FT_NULL, nullptr, 0));
    AppendText(out, Field("c", Field::FT_CONTAINER, nullptr, 3));
    EXPECT_EQ(out, "<x>-7");
}

TEST(StringConversionTest, WritingRefusesInvalidFieldsAndCodesThatAreNoType)
{
    const char bytes[8] = {};
    // A try block is used instead of EXPECT_THROW because the error code inside the exception
    // matters too. The field claims 8 bytes for a 4-byte type.
    try {
        ToText(Field("f", Field::FT_UINT32, bytes, 8));
        // Without this line the test would pass if nothing were thrown.
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetCode(), ExceptionCode::InvalidFieldFormat);
    }
    // 14 is a code that belongs to no field type, so the writer has no text form to choose.
    EXPECT_THROW(ToText(Field("f", static_cast<Field::Type>(14), nullptr, 0)), std::runtime_error);
}

TEST(StringConversionTest, DoublesAndFloatsMatchPrintfInTheCLocaleAndRoundTrip)
{
    // The seed is fixed, so a failure shows up again in the next run with the same bits.
    std::mt19937_64 random(20240305);
    for (int i = 0; i < 20000; ++i) {
        // Random bit patterns, rather than random numbers from a range, spread over all exponents
        // and so also reach very small values, infinities and NaNs.
        const std::uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, 8);
        std::string text;
        AppendDouble(text, value);
        ASSERT_EQ(text, PrintfInCLocale("%.17g", value)) << std::hex << bits;
        // The text of a NaN does not carry its payload bits, so the exact bits cannot come back.
        // Its text was still compared above.
        if (!std::isnan(value)) {
            const double back = NumberFromString<double>(text);
            // Comparing memory instead of values tells -0 from 0, which == would treat as equal.
            ASSERT_EQ(std::memcmp(&back, &value, 8), 0) << text;
        }

        // The float reuses the upper half of the same random bits.
        const std::uint32_t floatBits = std::uint32_t(bits >> 32);
        float single;
        std::memcpy(&single, &floatBits, 4);
        // AppendFloat adds to the string, so the text of the double has to go first.
        text.clear();
        AppendFloat(text, single);
        // The float is widened to double for printf. That is exact, so nine digits of the same
        // value are printed.
        ASSERT_EQ(text, PrintfInCLocale("%.9g", single)) << std::hex << floatBits;
        if (!std::isnan(single)) {
            const float back = NumberFromString<float>(text);
            ASSERT_EQ(std::memcmp(&back, &single, 4), 0) << text;
        }
    }
}

/// Reading must give what Boost.Lexical_Cast gives in the classic locale (the C++ global
/// locale of the test), value for value and failure for failure.
template <class T>
void ExpectSameAsLexicalCast(const std::vector<std::string>& texts)
{
    for (const std::string& text : texts) {
        SCOPED_TRACE(testing::Message() << typeid(T).name() << " \"" << text << "\"");
        // Boost goes first and sets the expectation, either a value or a refusal. Only then does
        // the reader under test run, so the two outcomes can be compared in both directions.
        bool expectedOk = true;
        T expected{};
        try {
            expected = boost::lexical_cast<T>(text);
        } catch (const boost::bad_lexical_cast&) {
            expectedOk = false;
        }
        try {
            const T actual = NumberFromString<T>(text);
            // A value where Boost refuses the text is a failure. The assertion leaves the
            // function, so the remaining texts are not tried for this type.
            ASSERT_TRUE(expectedOk) << "read as " << actual;
            if constexpr (std::is_floating_point_v<T>) {
                // NaN payloads may differ between the two readers, so only the sign is compared;
                // the byte comparison below would be too strict.
                if (std::isnan(expected)) {
                    EXPECT_TRUE(std::isnan(actual));
                    EXPECT_EQ(std::signbit(actual), std::signbit(expected));
                    continue;
                }
            }
            EXPECT_EQ(Bytes(actual), Bytes(expected)) << actual << " vs " << expected;
        } catch (const boost::bad_lexical_cast& e) {
            // Reached when the reader refuses the text. Boost must have refused it as well, and
            // the message has to be the same.
            EXPECT_FALSE(expectedOk) << "expected " << expected;
            EXPECT_STREQ(e.what(), kBadCast);
        }
    }
}

TEST(StringConversionTest, NumberReadingAgreesWithLexicalCast)
{
    // The integers sit on both sides of the limits of each width. Negative texts matter for
    // unsigned types too, because lexical_cast negates modulo the width: for 16 bits "-65535"
    // gives 1, while "-65536" fails since its magnitude does not fit. The rest are signs, spaces,
    // separators, incomplete exponents, spellings of nan and inf, and numbers near the
    // floating-point limits.
    const std::vector<std::string> texts = {
        "0", "-0", "+0", "1", "-1", "+1", "007", "-007", "127", "128", "-128", "-129", "255", "256",
        "32767", "32768", "-32768", "-32769", "65535", "65536", "-65535", "-65536", "2147483647",
        "2147483648", "-2147483648", "-2147483649", "4294967295", "4294967296", "-4294967295", "-4294967296",
        "9223372036854775807", "9223372036854775808", "-9223372036854775808", "-9223372036854775809",
        "18446744073709551615", "18446744073709551616", "-18446744073709551615", "-18446744073709551616",
        "123456789012345678901234567890", "", "+", "-", "--1", "+-1", "-+1", "++1", " 7", "7 ", "\t7", "0x10",
        "1e3", "1E3", "1.000", "1,000", "1,5", "1.5", ".5", "5.", ".", "-.5e-3", "+.5E+3", "1e", "1e+", "1E-",
        "1.5+", "1.5-", "1e5e3", "1.2.3", "e5", "-e5", ".e5", "1.e5", "0.1", "0.10000000000000001",
        "nan", "NaN", "-nan", "+NAN", "nan()", "nan(123)", "nan(abc", "nan(", "nanx", "na", "inf", "-Inf",
        "+INFINITY", "infinity", "infinit", "infx", "-infinity", "1e39", "-1e39", "3.4028234663852886e38",
        "3.4028235677973366e38", "3.5e38", "1e308", "1.7976931348623157e308", "1.8e308", "1e309", "-1e309",
        "1e-400", "4.9e-324", "2.2250738585072014e-308", "1e-45", "1.4e-45", "1e-46", "0e0", "00.00e00",
        "1e0000000000000000000005", "1d5", "1f", "\xd9\xa1",
    };
    // The 8-bit types are left out because lexical_cast treats them as characters, so "7" would
    // give the code of the digit. They are covered by the table of lenient reading rules.
    ExpectSameAsLexicalCast<std::uint16_t>(texts);
    ExpectSameAsLexicalCast<std::int16_t>(texts);
    ExpectSameAsLexicalCast<std::uint32_t>(texts);
    ExpectSameAsLexicalCast<std::int32_t>(texts);
    ExpectSameAsLexicalCast<std::uint64_t>(texts);
    ExpectSameAsLexicalCast<std::int64_t>(texts);
    // Depending on the platform, long is the same type as one of the fixed-width integers or a
    // separate one, so it is checked on its own.
    ExpectSameAsLexicalCast<long>(texts);
    ExpectSameAsLexicalCast<unsigned long>(texts);
    ExpectSameAsLexicalCast<float>(texts);
    ExpectSameAsLexicalCast<double>(texts);
}

TEST(StringConversionTest, LenientReadingRules)
{
    // A bool accepts true and false in any letter case, or a number, where anything but zero is
    // true, even nan. Unsigned types of 16 bits and more wrap a negative text, so "-1" gives 65535
    // for FT_UINT16, but FT_UINT8 refuses it as negative overflow. The 8-bit types have two kinds
    // of range failure: 256 reports a numeric overflow, while 5000000000 is already a bad cast.
    const struct {
        Field::Type type;
        const char* text;
        std::string bytes;  // empty when the text fails
        const char* error;
    } cases[] = {
        {Field::FT_BOOL, "TRUE", std::string(1, '\1'), nullptr},
        {Field::FT_BOOL, "False", std::string(1, '\0'), nullptr},
        {Field::FT_BOOL, "tRuE", std::string(1, '\1'), nullptr},
        {Field::FT_BOOL, "2", std::string(1, '\1'), nullptr},
        {Field::FT_BOOL, "2.5", std::string(1, '\1'), nullptr},
        {Field::FT_BOOL, "-1", std::string(1, '\1'), nullptr},
        {Field::FT_BOOL, "0", std::string(1, '\0'), nullptr},
        {Field::FT_BOOL, "0.0", std::string(1, '\0'), nullptr},
        {Field::FT_BOOL, "-0", std::string(1, '\0'), nullptr},
        {Field::FT_BOOL, "nan", std::string(1, '\1'), nullptr},
        {Field::FT_BOOL, "yes", "", kBadCast},
        {Field::FT_BOOL, "", "", kBadCast},
        {Field::FT_BOOL, "true ", "", kBadCast},
        {Field::FT_UINT32, "-1", Bytes(std::uint32_t(4294967295U)), nullptr},
        {Field::FT_UINT16, "-1", Bytes(std::uint16_t(65535)), nullptr},
        {Field::FT_UINT64, "-1", Bytes(std::uint64_t(18446744073709551615ULL)), nullptr},
        {Field::FT_UINT16, "70000", "", kBadCast},
        {Field::FT_INT32, "+5", Bytes(std::int32_t(5)), nullptr},
        {Field::FT_INT32, " 7", "", kBadCast},
        {Field::FT_INT32, "1.5", "", kBadCast},
        {Field::FT_INT32, "0x10", "", kBadCast},
        {Field::FT_INT32, "2147483648", "", kBadCast},
        {Field::FT_UINT8, "255", Bytes(std::uint8_t(255)), nullptr},
        {Field::FT_UINT8, "+0", Bytes(std::uint8_t(0)), nullptr},
        {Field::FT_UINT8, "256", "", "bad numeric conversion: positive overflow"},
        {Field::FT_UINT8, "-1", "", "bad numeric conversion: negative overflow"},
        {Field::FT_INT8, "127", Bytes(std::int8_t(127)), nullptr},
        {Field::FT_INT8, "-128", Bytes(std::int8_t(-128)), nullptr},
        {Field::FT_INT8, "128", "", "bad numeric conversion: positive overflow"},
        {Field::FT_INT8, "-129", "", "bad numeric conversion: negative overflow"},
        {Field::FT_INT8, "a", "", kBadCast},
        {Field::FT_INT8, "5000000000", "", kBadCast},
        {Field::FT_DOUBLE, "1E5", Bytes(1e5), nullptr},
        {Field::FT_DOUBLE, "-Infinity", Bytes(-std::numeric_limits<double>::infinity()), nullptr},
        {Field::FT_DOUBLE, "1,5", "", kBadCast},
        {Field::FT_DOUBLE, "1e", "", kBadCast},
        {Field::FT_DOUBLE, "1e+", "", kBadCast},
        {Field::FT_FLOAT, "1e39", "", kBadCast},
        {Field::FT_NULL, "", "", nullptr},
        {Field::FT_NULL, "x", "x", nullptr},
        {Field::FT_UUID, "", "", "invalid uuid string"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << Field::ToString(c.type) << " \"" << c.text << "\"");
        // The error pointer decides which check runs, not the bytes: an empty FT_NULL text
        // succeeds with empty bytes.
        if (c.error == nullptr) {
            EXPECT_EQ(Parse(c.text, c.type), c.bytes);
        } else {
            EXPECT_EQ(ErrorOf([&] { Parse(c.text, c.type); }), c.error);
        }
    }
}

TEST(StringConversionTest, ContainersAndCodesThatAreNoTypeAreNeverParsed)
{
    // The text is the same empty one each time, so the type code alone causes the refusal. The
    // expected message really is the word "false".
    for (const int code : {20, 8, 14, 30, -1}) {
        EXPECT_EQ(ErrorOf([&] { Parse("", static_cast<Field::Type>(code)); }), "false") << code;
    }
}

TEST(StringConversionTest, Base64EncodesWithPaddingAndDecodesLeniently)
{
    // These pairs hold in both directions. Three bytes become four characters, and a shorter rest
    // is padded with "=". For "M", binary 01001101, the first six bits are 19, "T"; the last two,
    // filled up with zeros, give 16, "Q", and "==" completes the group. Strings with a zero byte
    // need an explicit length, or they would end there.
    const struct {
        std::string bytes;
        const char* text;
    } encodings[] = {
        {"", ""},
        {"M", "TQ=="},
        {"Ma", "TWE="},
        {"Man", "TWFu"},
        {std::string("\0", 1), "AA=="},
        {std::string("\0\1", 2), "AAE="},
        {"\xfb\xff\xbf", "+/+/"},
        {"any carnal pleasure.", "YW55IGNhcm5hbCBwbGVhc3VyZS4="},
    };
    for (const auto& e : encodings) {
        EXPECT_EQ(ToBase64(e.bytes), e.text);
        EXPECT_EQ(FromBase64(e.text), e.bytes) << e.text;
    }
    std::string out = "x";
    AppendBase64(out, "Ma");
    EXPECT_EQ(out, "xTWE=");

    // These texts can only be decoded, as the encoder would not write them. Decoding stops at the
    // first character outside the alphabet and keeps the whole bytes collected so far: "TW" before
    // the space holds 12 bits, which is one byte, "M", and four bits that are dropped.
    const struct {
        const char* text;
        std::string bytes;
    } decodings[] = {
        {"TWE", "Ma"},               // missing padding
        {"TQ", "M"},                 //
        {"T", ""},                   // a single last character gives nothing
        {"TWFuT", "Man"},            //
        {"TW Fu", "M"},              // a space ends the text
        {"TWFu=TWFu", "Man"},        // so does the first "="
        {"TW\nFu", "M"},             // and a line break
        {"TWFu-_", "Man"},           // URL-safe characters are outside the alphabet
        {"", ""},
    };
    for (const auto& d : decodings) {
        EXPECT_EQ(FromBase64(d.text), d.bytes) << d.text;
        // The field reader has to follow the same lenient rules as the direct call.
        EXPECT_EQ(Parse(d.text, Field::FT_BINARY), d.bytes) << d.text;
    }
}

TEST(StringConversionTest, ColoursReadByTheHexReader)
{
    // Digits are read up to the first character that is not one, so "12zz" gives 0x12, but at
    // least one digit is required. The limit is the value, not the length: "#0000000000ff" is
    // fine, while "#100000000" needs 33 bits and fails. An empty text has its own message.
    const struct {
        const char* text;
        std::uint32_t value;
        const char* error;
    } cases[] = {
        {"#ff0000ff", 0xff0000ff, nullptr},  // opaque blue
        {"#FF0000FF", 0xff0000ff, nullptr},
        {"0x12", 0x12, nullptr},
        {"0X1A", 0x1a, nullptr},
        {"ff", 0xff, nullptr},
        {"#ff", 0xff, nullptr},
        {"12zz", 0x12, nullptr},
        {"#00ff00", 0x0000ff00, nullptr},  // six digits: alpha stays 0
        {"0", 0, nullptr},
        {"", 0, "empty string"},
        {"#", 0, "ToColor failed"},
        {"#zz", 0, "ToColor failed"},
        {"0x", 0, "ToColor failed"},
        {"#1ffffffff", 0, "ToColor failed"},
        {"#100000000", 0, "ToColor failed"},
        {"#ffffffff", 0xffffffff, nullptr},
        {"#0000000000ff", 0xff, nullptr},
        {"#fF1", 0xff1, nullptr},
        {"00ff", 0xff, nullptr},
        {"0xg", 0, "ToColor failed"},
        // What the stream's number rules accept besides plain digits.
        {"#0x12", 0x12, nullptr},
        {"0x0x1", 0x1, nullptr},
        {" ff", 0xff, nullptr},
        {"#\tA", 0xa, nullptr},
        {"#+ff", 0xff, nullptr},
        {"#-1", 0xffffffff, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.error == nullptr) {
            // Three ways into the colour reader have to agree on the value: the colour function,
            // the generic hex reader and the field parser.
            EXPECT_EQ(ColorFromString(c.text), Color(c.value));
            EXPECT_EQ(utils::FromHexString<Color>(c.text).GetValue(), c.value);
            EXPECT_EQ(Parse(c.text, Field::FT_COLOR), Bytes(c.value));
        } else {
            EXPECT_EQ(ErrorOf([&] { utils::FromHexString<Color>(c.text); }), c.error);
            EXPECT_EQ(ErrorOf([&] { Parse(c.text, Field::FT_COLOR); }), c.error);
        }
    }
    // The limit follows the target type: ffff just fills 16 bits and 10000 is one too many. The
    // message names ToColor even when the target is a plain integer.
    EXPECT_EQ(utils::FromHexString<std::uint16_t>("#ffff"), 0xffff);
    EXPECT_EQ(ErrorOf([] { utils::FromHexString<std::uint16_t>("#10000"); }), "ToColor failed");
    // Writing gives eight lower-case digits with alpha first, and leading zeros are kept, as in 01
    // and 02.
    EXPECT_EQ(ColorToString(Color::FromArgb(0x80, 0x01, 0x02, 0xab)), "#800102ab");
}

TEST(StringConversionTest, UuidTextsInEveryAcceptedForm)
{
    // Hyphens may be present or absent, braces are optional and letter case does not matter; all
    // five texts give the same id.
    const boost::uuids::uuid expected =
        MakeUuid({0x0e, 0x0c, 0x36, 0x4a, 0x0d, 0x3c, 0x52, 0xb8, 0xab, 0xaf, 0xee, 0xb4, 0x82, 0x31, 0x85, 0x29});
    for (const char* text : {"0e0c364a-0d3c-52b8-abaf-eeb482318529", "0E0C364A-0D3C-52B8-ABAF-EEB482318529",
                             "0e0c364a0d3c52b8abafeeb482318529", "{0e0c364a-0d3c-52b8-abaf-eeb482318529}",
                             "{0E0C364A0D3C52B8ABAFEEB482318529}"}) {
        EXPECT_EQ(UuidFromString(text), expected) << text;
    }
    // Writing has a single form: lower case, with hyphens and without braces.
    EXPECT_EQ(UuidToString(expected), "0e0c364a-0d3c-52b8-abaf-eeb482318529");

    // Boost's string generator is the rule: the same ids, the same refusals.
    for (const char* text : {"{0e0c364a-0d3c-52b8-abaf-eeb482318529}", "(0e0c364a-0d3c-52b8-abaf-eeb482318529)",
                             "{0e0c364a0d3c52b8abafeeb482318529}", "{0e0c364a-0d3c-52b8-abaf-eeb482318529)",
                             "0e0c364a-0d3c-52b8-abaf-eeb482318529}", "0e0c364a-0d3c-52b8-abafeeb482318529-",
                             "0e0c364a--d3c-52b8-abaf-eeb482318529", "0e0c364a-0d3c-52b8-abaf-eeb48231852-",
                             "{}", "{", "}", "-", "0e0c364a-0d3c-52b8-abaf-eeb482318529\n",
                             "0e0c364a:0d3c:52b8:abaf:eeb482318529"}) {
        SCOPED_TRACE(text);
        // Stays empty when Boost refuses the text. The expected outcome is not written down for
        // these odd forms; it is whatever the Boost in use does, so the test follows it if its
        // rules change.
        std::optional<boost::uuids::uuid> oracle;
        try {
            oracle = boost::uuids::string_generator()(std::string(text));
        } catch (const std::runtime_error&) {
        }
        if (oracle) {
            EXPECT_EQ(UuidFromString(text), *oracle);
        } else {
            EXPECT_EQ(ErrorOf([&] { UuidFromString(text); }), "invalid uuid string");
        }
    }
    // These are refused whatever Boost does: hyphens used only in part, a digit too few or too
    // many, an unclosed brace, a letter that is no hex digit, and a leading space.
    for (const char* text : {"", "0e0c364a-0d3c52b8-abaf-eeb482318529", "0e0c364a0d3c-52b8-abaf-eeb482318529",
                             "0e0c364a-0d3c-52b8-abaf-eeb48231852", "0e0c364a-0d3c-52b8-abaf-eeb4823185290",
                             "{0e0c364a-0d3c-52b8-abaf-eeb482318529", "0e0c364a-0d3c-52b8-abaf-eeb48231852g",
                             " 0e0c364a-0d3c-52b8-abaf-eeb482318529"}) {
        EXPECT_EQ(ErrorOf([&] { UuidFromString(text); }), "invalid uuid string") << text;
    }
}

/// Switches the C library and the C++ global locale to German for a scope.
class GermanLocale {
public:
    // Constructing the named locale throws when the system does not have it. That happens before
    // anything is switched, so the object just stays inactive and the test can skip itself.
    GermanLocale()
    {
        try {
            m_previous = std::locale::global(std::locale("de_DE.UTF-8"));
        } catch (const std::runtime_error&) {
            return;
        }
        m_previousC = std::setlocale(LC_ALL, nullptr);
        std::setlocale(LC_ALL, "de_DE.UTF-8");
        m_active = true;
    }
    ~GermanLocale()
    {
        if (m_active) {
            std::locale::global(m_previous);
            std::setlocale(LC_ALL, m_previousC.c_str());
        }
    }
    // Has to be asked before relying on German formatting, because construction does not report
    // failure in any other way.
    bool IsActive() const { return m_active; }

private:
    bool m_active = false;
    std::locale m_previous;
    std::string m_previousC;
};

TEST(StringConversionTest, TextFormsIgnoreEvenTheGlobalCppLocale)
{
    // The object needs a name; an unnamed temporary would be destroyed at the end of this
    // statement, before the checks run.
    const GermanLocale german;
    // Without the German locale the checks below would pass without proving anything, so the test
    // is reported as skipped.
    if (!german.IsActive()) {
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    }
    std::string text;
    AppendDouble(text, 1234.5);
    // A writer that followed the German locale would use a comma as the decimal point.
    EXPECT_EQ(text, "1234.5");
    EXPECT_EQ(NumberFromString<double>("0.5"), 0.5);
    // Both texts are numbers by German rules, one half and one thousand with a group separator, so
    // a reader that followed the locale would accept them.
    EXPECT_EQ(ErrorOf([] { NumberFromString<double>("0,5"); }), kBadCast);
    EXPECT_EQ(ErrorOf([] { NumberFromString<int>("1.000"); }), kBadCast);
    EXPECT_EQ(NumberFromString<std::uint32_t>("1000000"), 1000000U);
    EXPECT_EQ(ColorFromString("#ff"), Color(0xff));
    const std::string bytes = Bytes(0.25f);
    EXPECT_EQ(ToText(Field("f", Field::FT_FLOAT, bytes.data(), 4)), "0.25");
}

}  // namespace
}  // namespace mw::serialization
