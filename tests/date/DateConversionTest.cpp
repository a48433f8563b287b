/*
 * Checks the conversions between Boost's ptime and time_duration values and their two written
 * forms, a 64-bit microsecond count and a text. Tables pair values with their expected form, and
 * what the readers return is largely compared through ToTickCount, so the infinities and
 * not_a_date_time follow the same path as finite values. Random and hand-picked texts then go both
 * to the readers and to Boost's own parsers through ExpectSameAs. The last test covers
 * ToClampedDate, which forces a time into the range of Date instead of failing.
 */
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/date_time/posix_time/time_parsers.hpp>
#include <gtest/gtest.h>

#include "date/Date.h"
#include "date/DateConversion.h"

namespace mw::date {
namespace {

namespace pt = boost::posix_time;
namespace greg = boost::gregorian;

// A finite count is a day number times 86'400'000'000 us plus the time of day: 2000-01-01 is day
// 2'451'545, which gives 211'813'488'000'000'000. The special values sit at the ends of the 64-bit
// range, with not_a_date_time one below the maximum. Changing these numbers would change how
// stored counts read back.
TEST(DateConversionTest, TickCountsAreTheStoredForm)
{
    struct Case {
        pt::ptime time;
        std::int64_t ticks;
    };
    const Case cases[] = {
        {pt::ptime(greg::date(2000, 1, 1)), 211'813'488'000'000'000},
        {pt::ptime(greg::date(2000, 1, 1), pt::microseconds(1)), 211'813'488'000'000'001},
        {pt::ptime(pt::neg_infin), std::numeric_limits<std::int64_t>::min()},
        {pt::ptime(pt::pos_infin), std::numeric_limits<std::int64_t>::max()},
        {pt::ptime(pt::not_a_date_time), 0x7FFF'FFFF'FFFF'FFFE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToTickCount(c.time), c.ticks);
        EXPECT_EQ(ToTickCount(TimeFromTickCount(c.ticks)), c.ticks);
    }
    EXPECT_EQ(TimeFromTickCount(211'813'488'000'000'000), Date::GetMinimum().GetTime());

    EXPECT_EQ(ToTickCount(pt::time_duration(pt::minutes(-1))), -60'000'000);
    EXPECT_EQ(ToTickCount(pt::time_duration(pt::not_a_date_time)), 0x7FFF'FFFF'FFFF'FFFE);
    EXPECT_EQ(DurationFromTickCount(1'500'000), pt::milliseconds(1500));
    EXPECT_TRUE(DurationFromTickCount(std::numeric_limits<std::int64_t>::min()).is_neg_infinity());
}

TEST(DateConversionTest, IsoTextRoundTrips)
{
    const pt::ptime base(greg::date(2024, 3, 5), pt::hours(7) + pt::minutes(30));
    struct Case {
        pt::ptime time;
        const char* text;
    };
    const Case cases[] = {
        {base, "2024-03-05T07:30:00"},
        {base + pt::milliseconds(250), "2024-03-05T07:30:00.250000"},
        {base + pt::microseconds(1), "2024-03-05T07:30:00.000001"},
        {pt::ptime(greg::date(2099, 12, 31), pt::seconds(86'399)), "2099-12-31T23:59:59"},
        {pt::ptime(greg::date(1999, 1, 9)), "1999-01-09T00:00:00"},
        {pt::ptime(pt::not_a_date_time), ""},
        {pt::ptime(pt::pos_infin), "+inf"},
        {pt::ptime(pt::neg_infin), "-inf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToIsoString(c.time), c.text);
        const pt::ptime parsed = ParseIsoString(c.text);
        EXPECT_EQ(ToTickCount(parsed), ToTickCount(c.time)) << c.text;
    }
    EXPECT_ANY_THROW(ParseIsoString("yesterday"));
}

// One sign in front covers the whole duration, so -1500 ms is -00:00:01.500000. Hours are not
// folded into days: 100 h stays 100:00:00.
TEST(DateConversionTest, DurationTextRoundTrips)
{
    struct Case {
        pt::time_duration duration;
        const char* text;
    };
    const Case cases[] = {
        {pt::minutes(90), "01:30:00"},
        {pt::minutes(-30), "-00:30:00"},
        {pt::hours(100), "100:00:00"},
        {pt::milliseconds(1500), "00:00:01.500000"},
        {pt::milliseconds(-1500), "-00:00:01.500000"},
        {pt::seconds(0), "00:00:00"},
        {pt::time_duration(pt::not_a_date_time), ""},
        {pt::time_duration(pt::pos_infin), "+inf"},
        {pt::time_duration(pt::neg_infin), "-inf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToDurationString(c.duration), c.text);
        EXPECT_EQ(ToTickCount(ParseDurationString(c.text)), ToTickCount(c.duration)) << c.text;
    }
    EXPECT_ANY_THROW(ParseDurationString("long"));
}

// Appending not_a_date_time adds no characters, so the semicolon directly follows the first time.
// The writers add no separator, which is why -inf and +inf run together.
TEST(DateConversionTest, AppendWritersAddToWhatIsThere)
{
    const pt::ptime time(greg::date(2024, 3, 5), pt::hours(7) + pt::minutes(30));
    std::string text = "a=";
    AppendIsoString(text, time);
    AppendIsoString(text, pt::ptime(pt::not_a_date_time));
    text += ';';
    AppendDurationString(text, -pt::milliseconds(1500));
    AppendIsoString(text, pt::ptime(pt::neg_infin));
    AppendDurationString(text, pt::time_duration(pt::pos_infin));
    EXPECT_EQ(text, "a=2024-03-05T07:30:00;-00:00:01.500000-inf+inf");
}

TEST(DateConversionTest, LongestFiniteDurationsKeepTheirMagnitude)
{
    // The finite extremes are one tick inside the infinities: 9223372036854775807 us is
    // 2562047788 h (9223372036800000000 us) and 54.775807 s.
    const std::int64_t largest = std::numeric_limits<std::int64_t>::max() - 2;
    const std::int64_t smallest = std::numeric_limits<std::int64_t>::min() + 1;
    // The positive side ends one tick earlier than the negative one because max() - 1 already
    // means not_a_date_time, hence .775805 against .775807. Negating the smallest count gives
    // exactly max(), so its magnitude still fits in 64 bits.
    EXPECT_EQ(ToDurationString(DurationFromTickCount(largest)), "2562047788:00:54.775805");
    EXPECT_EQ(ToDurationString(DurationFromTickCount(smallest)), "-2562047788:00:54.775807");
}

TEST(DateConversionTest, DateAndDurationTextsOutsideTheWrittenForm)
{
    // Fewer fraction digits and a comma are the parser's own; the written form is fixed.
    EXPECT_EQ(ParseIsoString("2024-03-05T07:30:00.25"),
              pt::ptime(greg::date(2024, 3, 5), pt::hours(7) + pt::minutes(30) + pt::milliseconds(250)));
    EXPECT_EQ(ParseDurationString("00:00:01.5"), pt::milliseconds(1500));
    // Only the view's characters reach Boost's parsers, not what follows them in memory.
    const std::string longer = "2024-03-05T07:30:00.25 01:30:00.5x";
    // The first 22 characters end after .25, and the ten from offset 23 are 01:30:00.5 without the
    // x. A reader that ran past its view would meet the space or the x.
    EXPECT_EQ(ParseIsoString(std::string_view(longer).substr(0, 22)),
              pt::ptime(greg::date(2024, 3, 5), pt::hours(7) + pt::minutes(30) + pt::milliseconds(250)));
    EXPECT_EQ(ParseDurationString(std::string_view(longer).substr(23, 10)), pt::minutes(90) + pt::milliseconds(500));
    // Empty text is a value here and not an error, because the writers produce it for
    // not_a_date_time.
    EXPECT_TRUE(ParseIsoString("").is_not_a_date_time());
    EXPECT_TRUE(ParseDurationString("").is_not_a_date_time());
    for (const char* text : {"not-a-date-time", "garbage", "2024-02-30T00:00:00", "inf"}) {
        EXPECT_THROW(ParseIsoString(text), std::exception) << text;
    }
    for (const char* text : {"not-a-date-time", "abc", "inf"}) {
        EXPECT_THROW(ParseDurationString(text), std::exception) << text;
    }
}

/// `read` must agree with the oracle on the text: the same value, or both fail.
template <class T, class Read, class Oracle>
void ExpectSameAs(const std::string& text, Read&& read, Oracle&& oracle)
{
    SCOPED_TRACE(text);
    std::optional<T> expected;
    try {
        expected = oracle(text);
    } catch (const std::exception&) {
    }
    try {
        const T actual = read(text);
        // ASSERT_TRUE leaves the helper on failure, so an empty optional is not dereferenced on
        // the next line.
        ASSERT_TRUE(expected.has_value()) << "the oracle refuses it";
        EXPECT_EQ(ToTickCount(actual), ToTickCount(*expected));
    } catch (const std::exception& e) {
        // A throw from `read` is right when the oracle threw too. The exception types and messages
        // are not compared.
        EXPECT_FALSE(expected.has_value()) << e.what();
    }
}

TEST(DateConversionTest, DateAndDurationReadingAgreesWithBoostsParsers)
{
    const auto boostDate = [](const std::string& text) { return pt::from_iso_extended_string(text); };
    const auto boostDuration = [](const std::string& text) { return pt::duration_from_string(text); };
    std::mt19937_64 random(99);
    const std::int64_t first = ToTickCount(pt::ptime(greg::date(1400, 1, 1)));
    const std::int64_t last = ToTickCount(pt::ptime(greg::date(9999, 12, 31), pt::hours(24) - pt::microseconds(1)));
    for (int i = 0; i < 5000; ++i) {
        // The + 1 makes both ends reachable. Cutting to whole seconds below cannot fall under
        // `first`, which is itself a whole second.
        std::int64_t ticks = first + std::int64_t(random() % std::uint64_t(last - first + 1));
        if (i % 2 == 0) {
            ticks -= ticks % 1000000;  // whole seconds, written without a fraction
        }
        const pt::ptime time = TimeFromTickCount(ticks);
        ExpectSameAs<pt::ptime>(ToIsoString(time), ParseIsoString, boostDate);
        // Agreement with the oracle would also hold if both refused the text, so the value itself
        // is checked as well.
        EXPECT_EQ(ParseIsoString(ToIsoString(time)), time);

        // 7'200'000'000'000 us is 2000 h, shifted down by half, so spans run from -1000 h to just
        // under 1000 h. The remainder taken below keeps the sign, which cuts toward zero:
        // -1'500'000 becomes -1'000'000.
        const std::int64_t span = std::int64_t(random() % 7200000000000ULL) - 3600000000000LL;
        const pt::time_duration duration = DurationFromTickCount(i % 2 == 0 ? span - span % 1000000 : span);
        ExpectSameAs<pt::time_duration>(ToDurationString(duration), ParseDurationString, boostDuration);
        EXPECT_EQ(ParseDurationString(ToDurationString(duration)), duration);
    }
    // Boost's parser alone decides which of these texts are accepted, so a new one needs no
    // expected value.
    for (const char* text :
         {"2024-02-29T00:00:00", "2023-02-29T00:00:00", "2024-13-01T00:00:00", "2024-00-01T00:00:00",
          "1399-12-31T23:59:59", "2024-03-05T24:00:00", "2024-03-05T07:60:00", "2024-03-05T07:30:60",
          "2024-03-05T07:30:00.5", "2024-03-05T07:30:00.1234567", "2024-03-05T07:30:00.", "2024-03-05T7:30:00",
          "2024-03-05T07:30", "2024-03-05t07:30:00", "2024-03-05T07:30:00Z", "2024-04-31T00:00:00"}) {
        ExpectSameAs<pt::ptime>(text, ParseIsoString, boostDate);
    }
    // 123456789012 h would need about 4.4e20 us, more than 64 bits hold, while 1234567890 h is
    // about 4.4e18 us and fits. Whatever Boost makes of either, the reader must do the same.
    for (const char* text : {"00:60:00", "00:00:60", "-00:00:00", "1:02:03", "001:02:03", "123456789012:00:00",
                             "-1234567890:00:00", "01:02:03.5", "01:02:03.1234567", "01:02", "01:02:03:04",
                             "+01:02:03", "01:-2:03", "-26:00:00.000007", "99:59:59.999999"}) {
        ExpectSameAs<pt::time_duration>(text, ParseDurationString, boostDuration);
    }
}

TEST(DateConversionTest, ClampedDatesNeverLeaveTheRange)
{
    struct Case {
        pt::ptime time;
        Date expected;
    };
    // Infinities go to the end on their side. not_a_date_time has no nearer end, so it gives an
    // invalid Date, and two invalid dates compare equal in the check below.
    const Case cases[] = {
        {pt::ptime(greg::date(1999, 12, 31), pt::seconds(86'399)), Date::GetMinimum()},
        {pt::ptime(greg::date(1400, 1, 1)), Date::GetMinimum()},
        {pt::ptime(pt::neg_infin), Date::GetMinimum()},
        {pt::ptime(greg::date(2100, 1, 1)), Date::GetMaximum()},
        {pt::ptime(greg::date(9999, 12, 31)), Date::GetMaximum()},
        {pt::ptime(pt::pos_infin), Date::GetMaximum()},
        {pt::ptime(pt::not_a_date_time), Date()},
        {pt::ptime(greg::date(2050, 6, 1), pt::hours(5)), Date(2050, 6, 1, 5, 0, 0)},
        {pt::ptime(greg::date(2000, 1, 1)), Date::GetMinimum()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToClampedDate(c.time), c.expected) << ToIsoString(c.time);
    }
}

}  // namespace
}  // namespace mw::date
