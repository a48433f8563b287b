/*
 * Pins the conversions between typed values and the texts or Qt types the GUI shows: numbers,
 * durations, percentages, dates, times, colours, ids, quantities, lists and page layouts. Most
 * tests run a table of cases through one function, and many feed the result back through its
 * inverse. Two fixtures separate the surroundings: one has no project and a fixed English default
 * locale, the other has a project whose settings and calendar change the result. The default
 * locale is process-wide state, so tests that switch it rely on the fixture's destructor to put it
 * back.
 */
#include <cmath>
#include <limits>
#include <sstream>

#include <QFont>
#include <QRegularExpression>

#include <boost/numeric/conversion/bounds.hpp>
#include <boost/numeric/conversion/converter_policies.hpp>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "common/TestUtils.h"
#include "date/Exception.h"
#include "domain/project/Project.h"
#include "gui/document/Document.h"
#include "domain/scheduling/Calendar.h"
#include "gui/foundation/ValueText.h"
#include "presentation/reports/PrintSettings.h"
#include "presentation/views/Settings.h"

namespace mw::gui {
namespace {

// Country and language are both fixed, so expected texts do not depend on the machine's own
// locale.
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);

/// Conversions without a document: the fixed 24-hour scale and 0 decimals.
class ValueTextWithoutProjectTest : public ::testing::Test {
protected:
    ValueTextWithoutProjectTest() { QLocale::setDefault(kEnglish); }
    // Also undoes a switch to German made inside a test, which would otherwise leak into the tests
    // that run after it.
    ~ValueTextWithoutProjectTest() override { QLocale::setDefault(QLocale::system()); }
};

/// Conversions with a project, its settings and a calendar of 8-hour days (7:00 to 15:00).
class ValueTextTest : public test::GuiTest {
protected:
    // The arguments after the two clock hours are the work hours per day, week, month and year; a
    // year of 1920 is 12 months of 160.
    domain::Calendar& EightHourCalendar() { return MakeCalendar(7, 15, 8, 40, 160, 1920); }
};

TEST_F(ValueTextWithoutProjectTest, NumberTextsAtTheAbbreviationLimits)
{
    // Abbreviating does two things: it scales with K or M and drops trailing zeros, so 1234.5
    // gives "1.23 K" with it and "1234.50" without. The suffix is chosen before rounding: 999999.9
    // is below a million, becomes 999.9999 thousands and rounds to "1000 K", not "1 M". Without a
    // project, -1 decimals mean none.
    const struct {
        double value;
        int decimals;
        bool abbreviate;
        const QLocale& locale;
        const char* expected;
    } cases[] = {
        {0.0, 2, true, kEnglish, "0"},
        {999.999, 2, true, kEnglish, "1000"},
        {999999.9, 0, true, kEnglish, "1000 K"},
        {-1500, 1, true, kEnglish, "-1.5 K"},
        {2000, 2, true, kEnglish, "2 K"},
        {1234.5, 2, true, kEnglish, "1.23 K"},
        {1234.5, 2, true, kGerman, "1,23 K"},
        {2500000, 1, true, kEnglish, "2.5 M"},
        {0.5, 3, true, kEnglish, "0.5"},
        {1.05, 2, true, kEnglish, "1.05"},
        {10.0, 2, true, kGerman, "10"},
        {1e-7, 2, true, kEnglish, "1E-07"},
        {1e9, 2, true, kEnglish, "1E+09"},
        {1234.5, 2, false, kEnglish, "1234.50"},
        {1234567.0, 0, false, kGerman, "1234567"},
        {3.14159, -1, false, kEnglish, "3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToString(c.value, c.locale, c.decimals, c.abbreviate), QString::fromUtf8(c.expected))
            << c.value << " decimals " << c.decimals;
    }
    // NaN has no text; it fails a check instead of printing something.
    EXPECT_EQ(mw::test::ErrorOf([] { ToString(std::nan(""), kEnglish, 2, true); }), "false");
}

TEST(TrimNumberZerosTest, AgreesWithTheTwoRegularExpressions)
{
    // Removes the zeros that end a fraction: "1.50 K" becomes "1.5 K" and "2.00 K" becomes "2. K".
    // "1.05" has no match, since its zero is followed by a digit.
    const QRegularExpression zeros(QStringLiteral("([.,]\\d*?)0+([^\\d]|$)"));
    // Removes a separator left without a fraction, so "2. K" ends as "2 K". It needs a digit in
    // front, which is why "x.0" stops at "x.". It must run second, on what the first expression
    // left.
    const QRegularExpression separator(QStringLiteral("(\\d+)[.,]0?([^\\d]|$)"));
    const char* texts[] = {"0.00",    "1.50 K",  "1,20 M",  "2.00 K", "1.05",      "10.0",   "100",  "1.00e-07",
                           "1.23e+09", "-0.50",  "1.000",   "7.",     "x.0",       "1,0 K",  "1.500", "0.0010",
                           "20,00 M", "5.10e+12", "3.0.0",  ".50",    "1.2.30 K",  "",       "1000 K"};
    for (const char* text : texts) {
        QString expected = QString::fromUtf8(text);
        expected.replace(zeros, QStringLiteral("\\1\\2"));
        expected.replace(separator, QStringLiteral("\\1\\2"));
        // The two expressions serve as the reference here; the function has to agree with them on
        // odd input too, such as "3.0.0" or an empty text.
        EXPECT_EQ(detail::TrimNumberZeros(QString::fromUtf8(text)), expected) << text;
    }
}

// Spaces, including the no-break space, are ignored as group marks. "1,5" under the English locale
// gives 1.5 and not 15, although the comma groups digits there.
TEST_F(ValueTextWithoutProjectTest, NumbersAreReadInTheLocaleElseWithAPoint)
{
    const struct {
        const char* text;
        const QLocale& locale;
        double expected;
        bool ok;
    } cases[] = {
        {"1 234,5", kGerman, 1234.5, true},
        {"1\u00a0234,5", kGerman, 1234.5, true},
        {"1,5", kEnglish, 1.5, true},
        {" 2.25 ", kEnglish, 2.25, true},
        {"abc", kEnglish, 0.0, false},
        {"", kEnglish, 0.0, false},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected result, so a call that never writes the flag
        // fails the check.
        bool ok = !c.ok;
        EXPECT_DOUBLE_EQ(ToDouble(QString::fromUtf8(c.text), c.locale, &ok), c.expected) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

TEST_F(ValueTextWithoutProjectTest, DurationsWithoutProjectAreTwentyFourHourDays)
{
    // 36 hours are 1.5 days of 24 hours, rounded to "2 days" with 0 decimals. The text therefore
    // loses precision, while reading "1.5" gives the full 36 hours.
    EXPECT_EQ(ToString(date::Hours(36), nullptr), QStringLiteral("2 days"));
    // A default-constructed duration is invalid, not zero. It maps to the empty text and back.
    EXPECT_EQ(ToString(date::TimeDuration(), nullptr), QString());
    EXPECT_EQ(ToDuration(QStringLiteral("1.5"), nullptr), date::Hours(36));
    EXPECT_EQ(ToDuration(QString(), nullptr), date::TimeDuration());
}

TEST_F(ValueTextTest, DecimalsOfTheProject)
{
    // -1 asks for the project's number of decimals, which gives none until the setting is changed;
    // 2.5 then rounds up to "3".
    EXPECT_EQ(ToString(2.5, kEnglish, -1, false), QStringLiteral("3"));
    SetProjectSetting("decimalPlaces", 3);
    EXPECT_EQ(ToString(2.5, kEnglish, -1, false), QStringLiteral("2.500"));
    // The three decimals still apply, but abbreviating trims "2.500" to "2.5".
    EXPECT_EQ(ToString(2.5, kEnglish, -1, true), QStringLiteral("2.5"));
}

TEST_F(ValueTextTest, CompoundDurationsInWorkTime)
{
    // -1 selects the compound form, which splits a duration into several units instead of one
    // decimal number.
    SetProjectSetting("durationResolution", -1);
    domain::Calendar& calendar = EightHourCalendar();
    // 100 hours split into 2 weeks of 40, 2 days of 8 and 4 hours. Units with a count of zero are
    // left out, and each term of a negative duration carries its own sign. A valid zero is "0s",
    // whereas an invalid duration gives no text.
    const struct {
        date::TimeDuration duration;
        const char* expected;
    } cases[] = {
        {date::Hours(100), "2w 2d 4h"},
        {date::Seconds(0), "0s"},
        {date::Hours(8), "1d"},
        {date::Seconds(59), "59s"},
        {date::Seconds(3600), "1h"},
        {date::Hours(2016) + date::Minutes(3) + date::Seconds(5), "1y 2w 2d 3m 5s"},
        {-(date::Hours(10)), "-1d -2h"},
        {date::TimeDuration(), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToString(c.duration, &calendar), QString::fromUtf8(c.expected)) << c.expected;
        // The row with the invalid duration is checked for its text only.
        if (c.duration.IsValid()) {
            // The compound text reads back to the same duration, minutes included.
            EXPECT_EQ(ToDuration(ToString(c.duration, &calendar), &calendar), c.duration) << c.expected;
        }
    }
}

TEST_F(ValueTextTest, DurationsPerResolution)
{
    SetProjectSetting("decimalPlaces", 1);
    domain::Calendar& calendar = EightHourCalendar();
    // Each duration is 1.5 units of the calendar, except in the seconds row. The larger units
    // build on the 160-hour month: a quarter is 480 hours, so 720 hours are 1.5 quarters, and a
    // decade is 19200 hours, so 28800 are 1.5 decades.
    const struct {
        int resolution;
        date::TimeDuration duration;
        const char* expected;
    } cases[] = {
        {0, date::Seconds(90), "90.0 seconds"},   {1, date::Seconds(90), "1.5 minutes"},
        {2, date::Seconds(5400), "1.5 hours"},    {3, date::Hours(12), "1.5 days"},
        {4, date::Hours(60), "1.5 weeks"},        {5, date::Hours(240), "1.5 months"},
        {6, date::Hours(720), "1.5 quarters"},    {7, date::Hours(1440), "1.5 half-years"},
        {8, date::Hours(2880), "1.5 years"},      {9, date::Hours(28800), "1.5 decades"},
    };
    for (const auto& c : cases) {
        SetProjectSetting("durationResolution", c.resolution);
        EXPECT_EQ(ToString(c.duration, &calendar), QString::fromUtf8(c.expected)) << c.resolution;
        // A bare number is read in the unit of the current resolution. Durations hold whole
        // seconds here, so 1.5 seconds become 2; the other rows return to the duration they
        // started from.
        EXPECT_EQ(ToDuration(QStringLiteral("1.5"), &calendar), c.resolution == 0   ? date::Seconds(2)
                                                                 : c.resolution == 1 ? date::Seconds(90)
                                                                                     : c.duration)
            << c.resolution;
    }
    // One past the last resolution, 9. Both writing and reading refuse it.
    SetProjectSetting("durationResolution", 10);
    EXPECT_EQ(mw::test::ErrorOf([&] { ToString(date::Hours(1), &calendar); }), "false");
    EXPECT_EQ(mw::test::ErrorOf([&] { ToDuration(QStringLiteral("1"), &calendar); }), "false");
}

TEST_F(ValueTextTest, DurationTermsAreReadWithTheirUnits)
{
    SetProjectSetting("durationResolution", -1);
    domain::Calendar& calendar = EightHourCalendar();
    // Units follow the calendar: "2 weeks" are 2 times 40 hours and "3mo" 3 times 160, while "5m"
    // means minutes. Text without any number reads as a valid zero, but a count too large to hold
    // gives the invalid duration.
    const struct {
        const char* text;
        date::TimeDuration expected;
    } cases[] = {
        {"1d 4h", date::Hours(12)},
        {"90min", date::Seconds(5400)},
        {"1.5 h", date::Seconds(5400)},
        {"2 weeks", date::Hours(80)},
        {"-2h", date::Seconds(-7200)},
        {"5m", date::Seconds(300)},
        {"3mo", date::Hours(480)},
        {"2y", date::Hours(3840)},
        {"letters", date::Seconds(0)},
        // A bare number under Automatic counts work days.
        {"1.5", date::Hours(12)},
        {"1000000000000000y", date::TimeDuration()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToDuration(QString::fromUtf8(c.text), &calendar), c.expected) << c.text;
    }
    // Without a calendar the project's default one serves, else the fixed year of 8,760 hours.
    EXPECT_EQ(ToDuration(QStringLiteral("2y"), nullptr), date::Seconds(63'072'000));
}

TEST_F(ValueTextWithoutProjectTest, Percentages)
{
    EXPECT_EQ(ToPercentage(1.0), QStringLiteral("100%"));
    EXPECT_EQ(ToPercentage(0.256), QStringLiteral("26%"));
    // -0.5 percent rounds away from zero, to -1.
    EXPECT_EQ(ToPercentage(-0.005), QStringLiteral("-1%"));
    // 1e12 percent is treated like NaN: the text says so and nothing is thrown.
    EXPECT_EQ(ToPercentage(1e10), QStringLiteral("N/A %"));
    EXPECT_EQ(ToPercentage(std::nan("")), QStringLiteral("N/A %"));
    bool ok = false;
    EXPECT_DOUBLE_EQ(FromPercentage(QStringLiteral("25 %"), kEnglish, &ok), 0.25);
    EXPECT_TRUE(ok);
    EXPECT_DOUBLE_EQ(FromPercentage(QStringLiteral("12,5%"), kGerman, &ok), 0.125);
    // Unreadable text gives 0.0, which is also a legal percentage; only the flag tells them apart.
    EXPECT_DOUBLE_EQ(FromPercentage(QStringLiteral("lots"), kEnglish, &ok), 0.0);
    EXPECT_FALSE(ok);
}

TEST_F(ValueTextWithoutProjectTest, DataSizes)
{
    // The step between sizes is 1024, not 1000.
    EXPECT_EQ(ToDataSizeString(2048), QStringLiteral("2 kB"));
    // 2^63 is one more than a signed 64-bit integer can hold, and the range error reaches the
    // caller.
    EXPECT_THROW(ToDataSizeString(std::uint64_t{1} << 63), boost::numeric::positive_overflow);
}

TEST_F(ValueTextTest, TypedDatesPerWorkDateMode)
{
    // Work runs from 7 to 16 here, so the expected hours 7 and 16 below come from the calendar and
    // show which end the mode picked.
    domain::Calendar& calendar = MakeCalendar(7, 16, 9, 45, 180, 2160);
    const struct {
        const char* text;
        WorkDateMode mode;
        const char* format;
        date::Date expected;
    } cases[] = {
        {"2024-05-03", NoAdjustment, "", date::Date(2024, 5, 3)},
        {"2024-05-03", BeginOfWork, "", date::Date(2024, 5, 3, 7)},
        {"2024-05-03", EndOfWork, "", date::Date(2024, 5, 3, 16)},
        // A Saturday has no work: the day stays at midnight.
        {"2024-05-04", EndOfWork, "", date::Date(2024, 5, 4)},
        // A typed time of day stays and is not adjusted.
        {"2024-05-03 10:30", EndOfWork, "yyyy-MM-dd HH:mm", date::Date(2024, 5, 3, 10, 30)},
        {"03.05.2024", BeginOfWork, "dd.MM.yyyy", date::Date(2024, 5, 3, 7)},
        // Two-digit years land in this century.
        {"5/3/24", NoAdjustment, "", date::Date(2024, 5, 3)},
        {"12/31/99", NoAdjustment, "", date::Date(2099, 12, 31)},
        {"2024-05-03T08:15:00", BeginOfWork, "", date::Date(2024, 5, 3, 8, 15)},
        {"no date", NoAdjustment, "", date::Date()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToDate(QString::fromUtf8(c.text), c.mode, &calendar, QString::fromUtf8(c.format)), c.expected)
            << c.text << " mode " << c.mode;
    }
    // Four typed digits keep their year, and with it the range error.
    EXPECT_THROW(ToDate(QStringLiteral("1999-05-03"), NoAdjustment, nullptr, QString()), date::Exception);
    // With slashes, a year of four digits outside the range gives the invalid date and no
    // exception, unlike the dashed form above.
    EXPECT_EQ(ToDate(QStringLiteral("5/3/1999"), NoAdjustment, nullptr, QString()), date::Date());
    // The width of the year comes from the format that read it, also when digits run together.
    EXPECT_THROW(ToDate(QStringLiteral("19990101"), NoAdjustment, nullptr, QStringLiteral("yyyyMMdd")), date::Exception);
    // "yy" reads 99 as 2099, while "yyyy" above keeps 1999 and throws.
    EXPECT_EQ(ToDate(QStringLiteral("990101"), NoAdjustment, nullptr, QStringLiteral("yyMMdd")), date::Date(2099, 1, 1));
}

TEST_F(ValueTextWithoutProjectTest, DaysAndInstants)
{
    const QDate day(2024, 2, 29);
    EXPECT_EQ(ToDate(day, false), date::Date(2024, 2, 29));
    // The flag marks the day as an end: it maps to the following midnight, so the whole day is
    // included. 29 February 2024 thus becomes 1 March 0:00.
    EXPECT_EQ(ToDate(day, true), date::Date(2024, 3, 1));
    // The same flag must be given in both directions, or the day comes back shifted by one.
    EXPECT_EQ(ToQDate(ToDate(day, true), true), day);
    EXPECT_EQ(ToDate(QDate(), false), date::Date());
    const date::Date instant(2024, 7, 1, 21, 30);
    const QDateTime utc = ToQDateTime(instant, false);
    EXPECT_EQ(utc.timeSpec(), Qt::UTC);
    EXPECT_EQ(utc.time(), QTime(21, 30));
    // Compared in UTC, so the check holds in whatever time zone the machine runs.
    EXPECT_EQ(ToQDateTime(instant, true).toUTC(), utc);
    EXPECT_EQ(ToDate(ToQDateTime(instant, true)), instant);
    EXPECT_EQ(ToString(instant, QStringLiteral("yyyy-MM-dd HH:mm"), false), QStringLiteral("2024-07-01 21:30"));
    EXPECT_EQ(ToString(date::Date(), QString(), false), QString());
}

TEST_F(ValueTextWithoutProjectTest, TimesOfDay)
{
    // Parts are hours, minutes and seconds, with a colon or a point between them, and missing ones
    // count as 0. Hours beyond a day wrap, so 31 becomes 7, but -1:30 gives 0:30 and not an hour
    // of the evening before. Unreadable text gives the invalid QTime.
    const struct {
        const char* text;
        QTime expected;
    } cases[] = {
        {"7:30", QTime(7, 30)},  {"7.30", QTime(7, 30)}, {"7", QTime(7, 0)},
        {"31:00", QTime(7, 0)},  {"-1:30", QTime(0, 30)}, {"", QTime()},
        {"x", QTime()},          {"1:2:3", QTime(1, 2, 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToQTime(QString::fromUtf8(c.text)), c.expected) << c.text;
    }
    // A huge hour is not wrapped like 31; it overflows the conversion and throws.
    EXPECT_THROW(ToQTime(QStringLiteral("1000000")), boost::numeric::positive_overflow);
    // 7 hours of 60 minutes plus 30 are 450 minutes.
    EXPECT_EQ(ToTimeOfDay(QStringLiteral("7:30")), date::Minutes(450));
    EXPECT_EQ(ToQTime(date::Minutes(450)), QTime(7, 30));
}

TEST(WeekDayTest, MapsSundayAndRefusesOtherNumbers)
{
    EXPECT_EQ(ToQtDayOfWeek(date::SUN), Qt::Sunday);
    EXPECT_EQ(ToQtDayOfWeek(date::SAT), Qt::Saturday);
    EXPECT_EQ(ToWeekDay(Qt::Sunday), date::SUN);
    EXPECT_EQ(ToWeekDay(Qt::Monday), date::MON);
    // WEEKDAY_MAX is refused as a day, so it must not be passed on as one.
    EXPECT_EQ(mw::test::ErrorOf([] { ToQtDayOfWeek(date::WEEKDAY_MAX); }), "false");
    // Qt numbers its days from Monday as 1 to Sunday as 7, so 0 is no day.
    EXPECT_EQ(mw::test::ErrorOf([] { ToWeekDay(static_cast<Qt::DayOfWeek>(0)); }), "false");
}

TEST_F(ValueTextTest, EveryVariantAlternativeBecomesACellAndBack)
{
    // Holds the alternatives that survive the way to a cell and back unchanged, the empty variant
    // and the colour's alpha byte included. A duration is missing because it returns as text.
    const domain::Variant values[] = {
        domain::Variant(),
        domain::Variant(true),
        domain::Variant(2.5),
        domain::Variant(std::string("Ääkkönen")),
        domain::Variant(date::Date(2024, 5, 3, 7)),
        domain::Variant(static_cast<domain::Object*>(&Project())),
        domain::Variant(serialization::Color(0x80112233U)),
        domain::Variant(domain::Quantity(12.5, "m3")),
    };
    for (const domain::Variant& value : values) {
        // Names the alternative by its index in failure messages, since all rows share the same
        // checks.
        SCOPED_TRACE(value.index());
        const QVariant cell = ToVariant(value);
        EXPECT_EQ(ToDomainVariant(cell), value);
    }
    // A duration becomes its text; a quantity a NumberItem of kind 6.
    EXPECT_EQ(ToDomainVariant(ToVariant(domain::Variant(date::Hours(48)))), domain::Variant(std::string("2 days")));
    EXPECT_EQ(ToVariant(domain::Variant(date::Hours(48))).toString(), QStringLiteral("2 days"));
    const QVariant quantity = ToVariant(domain::Variant(domain::Quantity(12.5, "m3")));
    const NumberItem item = quantity.value<NumberItem>();
    EXPECT_EQ(item.type, 6);
    EXPECT_EQ(item.value, 12.5);
    EXPECT_EQ(item.unit, QStringLiteral("m3"));
    // An empty quantity still becomes a NumberItem, but one without a value, which differs from a
    // value of 0.
    EXPECT_FALSE(ToVariant(domain::Variant(domain::Quantity())).value<NumberItem>().value.has_value());
    // A font is reduced to its family name; size and style are not part of the result.
    EXPECT_EQ(ToDomainVariant(QVariant(QFont(QStringLiteral("DejaVu Sans")))), domain::Variant(std::string("DejaVu Sans")));
    // Integers come back as floating-point numbers.
    EXPECT_EQ(ToDomainVariant(QVariant(7)), domain::Variant(7.0));
}

TEST_F(ValueTextWithoutProjectTest, ColourNames)
{
    EXPECT_EQ(ToString(QColor(255, 0, 0)), QStringLiteral("red"));
    EXPECT_EQ(ToString(QColor(0, 255, 255)), QStringLiteral("cyan"));
    // 18, 52 and 86 are 0x12, 0x34 and 0x56.
    EXPECT_EQ(ToString(QColor(18, 52, 86)), QStringLiteral("#123456"));
    // Alpha is not written, so this text does not read back to the same colour. The name "red" is
    // kept for the opaque one.
    EXPECT_EQ(ToString(QColor(255, 0, 0, 128)), QStringLiteral("#ff0000"));
    EXPECT_EQ(ToString(QColor(0, 0, 0, 0)), QStringLiteral("transparent"));
    EXPECT_EQ(ToQColor(QStringLiteral("red")), QColor(255, 0, 0));
    EXPECT_EQ(ToQColor(QStringLiteral("RED")), QColor(255, 0, 0));
    // With eight digits the first pair is the alpha: 0x80, then red, green and blue.
    EXPECT_EQ(ToQColor(QStringLiteral("#80123456")), QColor(0x12, 0x34, 0x56, 0x80));
    EXPECT_FALSE(ToQColor(QStringLiteral("not a colour")).isValid());
    EXPECT_EQ(ToRgb(QColor()), 0U);
    // The flag says whether the top byte counts as alpha; without it the colour is opaque.
    EXPECT_EQ(ToQColor(0x80123456U, false).alpha(), 255);
    EXPECT_EQ(ToQColor(0x80123456U, true).alpha(), 0x80);
}

TEST_F(ValueTextWithoutProjectTest, UuidsKeepTheirBytes)
{
    // Braces and capitals are accepted when reading, but the text written is lower case without
    // braces.
    const serialization::ObjectIdType id = ToUuid(QStringLiteral("{0123ABCD-4567-89ab-cdef-0123456789AB}"));
    EXPECT_EQ(ToString(id), QStringLiteral("0123abcd-4567-89ab-cdef-0123456789ab"));
    EXPECT_EQ(ToQUuid(id), QUuid(QStringLiteral("{0123abcd-4567-89ab-cdef-0123456789ab}")));
    EXPECT_EQ(ToUuid(ToQUuid(id)), id);
    // Unreadable text gives the nil id and no exception, so callers must test for nil.
    EXPECT_TRUE(ToUuid(QStringLiteral("no uuid")).is_nil());
}

TEST_F(ValueTextWithoutProjectTest, QuantitiesWithSuperscriptUnits)
{
    // ToQuantity takes no locale and follows the default one, which decides that "12,5" is 12.5.
    QLocale::setDefault(kGerman);
    // Spaces inside a unit are dropped, so "3 t / m³" has the unit "t/m³". A number without a unit
    // is valid, a unit without a number is not, and neither is a second unit after a space.
    const struct {
        const char* text;
        bool valid;
        double value;
        const char* unit;
    } cases[] = {
        {"12,5 m³", true, 12.5, "m³"},
        {"1 234,5 m3", true, 1234.5, "m3"},
        {"3 t / m³", true, 3.0, "t/m³"},
        {"-2µm", true, -2.0, "µm"},
        {"7", true, 7.0, ""},
        {"t / m3", false, 0.0, ""},
        {"12 m3 m3", false, 0.0, ""},
    };
    for (const auto& c : cases) {
        const domain::Quantity quantity = ToQuantity(QString::fromUtf8(c.text));
        EXPECT_EQ(quantity.IsValid(), c.valid) << c.text;
        // Value and unit are read only from a valid quantity; the invalid rows hold placeholders
        // there.
        if (c.valid) {
            EXPECT_DOUBLE_EQ(quantity.GetValue(), c.value) << c.text;
            EXPECT_EQ(quantity.GetUnit(), c.unit) << c.text;
        }
    }
    // 1234.5 is scaled to 1.2345 thousands and cut to one decimal; K stands before the unit.
    EXPECT_EQ(ToString(domain::Quantity(1234.5, "m³"), kGerman, 1, true), QString::fromUtf8("1,2 K m³"));
    EXPECT_EQ(ToString(domain::Quantity(), kGerman, 1, true), QString());
    NumberItem item;
    item.value = 4.0;
    item.unit = QStringLiteral(" t / m3 ");
    // A unit taken from a NumberItem loses its spaces just as a typed one does.
    EXPECT_EQ(ToQuantity(QVariant::fromValue(item)).GetUnit(), "t/m3");
}

TEST_F(ValueTextWithoutProjectTest, ListsSplitByTheDecimalSeparator)
{
    QLocale::setDefault(kGerman);
    // The same text gives two entries here and four under the English locale below, where the
    // comma is no decimal separator and so splits as well.
    EXPECT_EQ(SplitList(QStringLiteral("1,5; 2,5")), (QStringList{"1,5", "2,5"}));
    EXPECT_EQ(SplitList(QStringLiteral("a, b ,c")), (QStringList{"a", "b", "c"}));
    QLocale::setDefault(kEnglish);
    EXPECT_EQ(SplitList(QStringLiteral("1,5; 2,5")), (QStringList{"1", "5", "2", "5"}));
    // An empty entry between two separators is kept, so positions in the list stay meaningful.
    EXPECT_EQ(SplitList(QStringLiteral("a;;b")), (QStringList{"a", "", "b"}));
    std::ostringstream printed;
    // A list prints with brackets and quotes, which keeps "b c" recognisable as one entry; a
    // single string prints bare.
    printed << QStringList{"a", "b c"} << ' ' << QStringLiteral("ä");
    EXPECT_EQ(printed.str(), "[\"a\", \"b c\"] ä");
}

TEST_F(ValueTextTest, PageLayoutOfThePrintSettings)
{
    presentation::PrintSettings& print = *Doc().GetSettings()->printSettings();
    InTransaction([&] {
        print.layoutPageOrientation.Set(1);
        print.layoutPageMarginsLeft.Set(72.0);
    });
    const QPageLayout layout = ToQPageLayout(print);
    EXPECT_EQ(layout.orientation(), QPageLayout::Landscape);
    // The page size stays upright, 612 by 792 points, although the layout is landscape:
    // QPageLayout keeps the orientation apart from the size.
    EXPECT_EQ(layout.pageSize().sizePoints(), QSize(612, 792));
    // The unit is the system's, whatever the default locale (en_US here) measures in.
    EXPECT_EQ(layout.units(), QLocale::system().measurementSystem() == QLocale::MetricSystem ? QPageLayout::Millimeter
                                                                                              : QPageLayout::Inch);
    // Asked for in points whatever the layout's own unit is; 72 points are 1 inch or 25.4 mm, and
    // the tolerance absorbs the conversion.
    EXPECT_NEAR(layout.margins(QPageLayout::Point).left(), 72.0, 1e-9);
}

}  // namespace
}  // namespace mw::gui
