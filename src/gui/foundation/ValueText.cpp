#include "gui/foundation/ValueText.h"

#include <any>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <ostream>
#include <stdexcept>
#include <unordered_map>

#include <QCoreApplication>
#include <QFont>
#include <QPageSize>
#include <QRegularExpression>
#include <QTimeZone>

#include <boost/numeric/conversion/cast.hpp>
#include <boost/uuid/string_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include "domain/core/Object.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ObjectValues.h"
#include "presentation/reports/PrintSettings.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"
#include "serialization/ValuePrinter.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"

namespace mw::gui {

namespace {

// The seconds in 1, 7, 30 and 365 days of 24 hours. They match the defaults of WorkHours times
// 3600 (720 * 3600 = 2,592,000) and replace a period for which a calendar yields no work time.
constexpr long long kFixedSecondsPerDay = 86'400;
constexpr long long kFixedSecondsPerWeek = 604'800;
constexpr long long kFixedSecondsPerMonth = 2'592'000;
constexpr long long kFixedSecondsPerYear = 31'536'000;

// Reads an integer property of the project by its name. A project must exist, so callers test
// GetProject first; any_cast throws std::bad_any_cast if the property holds another type than int.
int GetProjectSetting(const char* name)
{
    const domain::Project* project = GetProject();
    return std::any_cast<int>(GetPropertyValue(*project, QString::fromLatin1(name)));
}

int GetProjectDecimals()
{
    return GetProject() ? GetProjectSetting("decimalPlaces") : 0;
}

/// The calendar whose work hours scale durations: the given one, else the project's default.
const domain::Calendar* GetWorkCalendar(const domain::Calendar* calendar)
{
    if (calendar) {
        return calendar;
    }
    const domain::Project* project = GetProject();
    return project ? project->defaultCalendar() : nullptr;
}

/// Work hours per day, week, month and year.
struct WorkHours {
    // The defaults are uninterrupted time: a month of 30 days (30 * 24 = 720) and a year of 365
    // days. They stay in force when there is neither a given calendar nor a project default.
    double day = 24;
    double week = 168;
    double month = 720;
    double year = 8'760;
};

WorkHours GetWorkHours(const domain::Calendar* calendar)
{
    WorkHours hours;
    if (const domain::Calendar* work = GetWorkCalendar(calendar)) {
        hours.day = work->hoursPerWorkDay();
        hours.week = work->hoursPerWorkWeek();
        hours.month = work->hoursPerWorkMonth();
        hours.year = work->hoursPerWorkYear();
    }
    return hours;
}

/// Whole seconds of a period; a calendar without work hours falls back to the fixed
/// length, so that the compound form never divides by zero.
long long ToPeriodSeconds(double hours, long long fixed)
{
    // A tiny positive length can round to 0 as well: 0.0001 hours are 0.36 seconds, so the fixed
    // length is used.
    const long long seconds = utils::RoundToInt(hours * 3600.0);
    return seconds > 0 ? seconds : fixed;
}

// The context string is part of the lookup key of every text passed in; changing it detaches the
// existing translations.
QString TrString(const char* text)
{
    return QCoreApplication::translate("mw::gui::ToString", text);
}

// Accepts 0 to 9 only, whereas QChar::isDigit would also take the digits of other scripts.
bool IsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool IsSeparator(QChar c)
{
    return c == QLatin1Char('.') || c == QLatin1Char(',');
}

const QRegularExpression& GetWhiteSpaceExpression()
{
    // Without Unicode properties \s does not cover the no-break space, so it is listed separately.
    static const QRegularExpression expression(QStringLiteral("[\\s\\x{00a0}]"));
    return expression;
}

/// The blanks that group digits: spaces and the no-break spaces locales group with. Tabs and
/// line breaks separate values, as in a pasted block of cells, and stay.
const QRegularExpression& GetDigitGroupExpression()
{
    static const QRegularExpression expression(QStringLiteral("[ \\x{00a0}\\x{202f}]"));
    return expression;
}

const QRegularExpression& GetDurationTermExpression()
{
    // A number part without letters or blanks, optional spaces, then a word without digits or
    // blanks. "1d12h" splits into "1" + "d" and "12" + "h" because the digit ends the first word.
    // A number with no word behind it does not match at all.
    static const QRegularExpression expression(QStringLiteral("([^A-Za-z ]+) *([^0-9 ]+)"));
    return expression;
}

/// The index of the unit that a duration term's word starts with: seconds, minutes, hours,
/// days, weeks, months, years, then "m" for minutes (after "mi" and "mo", which it
/// prefixes); -1 for none.
int FindDurationUnit(const QString& word)
{
    // The first match wins, so "mi" and "mo" have to stand before "m": "min" gives 1, "months"
    // gives 5 and "m" alone gives 7. The position is also the index into the seconds table of
    // ReadDuration.
    static const char* const words[] = {"s", "mi", "h", "d", "w", "mo", "y", "m"};
    for (int i = 0; i < static_cast<int>(std::size(words)); ++i) {
        if (word.startsWith(QCoreApplication::translate("mw::gui::ToDuration", words[i]))) {
            return i;
        }
    }
    return -1;
}

struct ColorTables {
    std::unordered_map<QRgb, QString> names;
    std::map<QString, QColor> colors;
};

// Built once on first use. One table leads from an RGBA value to a single name for ToString, the
// other from each name to its colour for ToQColor.
const ColorTables& GetColorTables()
{
    static const ColorTables tables = [] {
        ColorTables built;
        for (const QString& name : QColor::colorNames()) {
            const QColor color = QColor::fromString(name);
            // Later names win where several denote one colour ("cyan" after "aqua").
            built.names[color.rgba()] = name;
            built.colors[name] = color;
        }
        return built;
    }();
    return tables;
}

}  // namespace

// Works in two passes: the first cuts trailing zeros of the decimals, the second drops a separator
// that is left bare. "2.50 K" becomes "2.5 K" in the first; "3.00 K" becomes "3. K" and then "3
// K".
QString detail::TrimNumberZeros(QString text)
{
    // Zeros at the end of the digits after a separator, up to a non-digit or the end.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!IsSeparator(text[i])) {
            continue;
        }
        qsizetype end = i + 1;
        while (end < text.size() && IsAsciiDigit(text[end])) {
            ++end;
        }
        // Stops right behind the separator, so that "1.000" keeps its point here and the second
        // pass can recognize it.
        qsizetype zeros = end;
        while (zeros > i + 1 && text[zeros - 1] == QLatin1Char('0')) {
            --zeros;
        }
        if (zeros == end) {
            continue;
        }
        text.remove(zeros, end - zeros);
        // A match takes the character that ends the digits with it: the search goes on
        // behind that character.
        i = zeros;
    }
    // A separator behind digits with nothing but one optional 0 before a non-digit or the end.
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (!IsSeparator(text[i]) || !IsAsciiDigit(text[i - 1])) {
            continue;
        }
        // In "0.05" the optional 0 is followed by the digit 5, so the separator stays.
        qsizetype end = i + 1;
        if (end < text.size() && text[end] == QLatin1Char('0')) {
            ++end;
        }
        // The character behind the removed part is taken by the match, as above.
        if (end == text.size() || !IsAsciiDigit(text[end])) {
            text.remove(i, end - i);
        }
    }
    return text;
}

// Writes a number in the locale's style without digit grouping; decimals of -1 stand for the
// project's setting. The abbreviated form shortens by magnitude and trims zeros, the other keeps
// the fixed number of decimals.
QString ToString(double value, const QLocale& locale, int decimals, bool abbreviate)
{
    if (decimals == -1) {
        decimals = GetProjectDecimals();
    }
    // Grouping has to be off because TrimNumberZeros takes comma and point alike for a decimal
    // separator: 999.9 without decimals, written as "1,000", would shrink to "1".
    QLocale plain(locale);
    plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
    if (!abbreviate) {
        return plain.toString(value, 'f', decimals);
    }
    const double magnitude = std::fabs(value);
    QString text;
    // Zero is exempt from the lower limit and is written plainly; 0.0000005 takes the exponent
    // form.
    if ((value != 0.0 && magnitude < 1e-6) || magnitude >= 1e9) {
        text = plain.toString(value, 'e', decimals);
    } else if (magnitude < 1000.0) {
        text = plain.toString(value, 'f', decimals);
    } else if (magnitude < 1e6) {
        // With two decimals 1500 gives "1.50 K", trimmed below to "1.5 K". The range is chosen
        // before rounding, so 999,999 without decimals is "1000 K".
        text = QStringLiteral("%1 %2").arg(plain.toString(value / 1000.0, 'f', decimals), TrString("K"));
    } else if (magnitude < 1e9) {
        text = QStringLiteral("%1 %2").arg(plain.toString(value / 1e6, 'f', decimals), TrString("M"));
    } else {
        // Only NaN gets here, since it fails every comparison above.
        ASSERT(false);
    }
    return detail::TrimNumberZeros(std::move(text));
}

QString ToString(const std::optional<double>& value, const QLocale& locale, int decimals, bool abbreviate)
{
    return value ? ToString(*value, locale, decimals, abbreviate) : QString();
}

QString ToString(int value, const QLocale& locale)
{
    // A double holds every 32-bit int exactly, and 0 decimals keeps the project's setting out of
    // it.
    return ToString(static_cast<double>(value), locale, 0, false);
}

QString ToString(const std::optional<int>& value, const QLocale& locale)
{
    return value ? ToString(*value, locale) : QString();
}

// Reads the number by the locale's rules first and by the C locale's second. A failure, including
// empty text, returns 0 and clears the flag, so a caller that must tell a typed 0 from nonsense
// has to pass `ok`.
double ToDouble(const QString& text, const QLocale& locale, bool* ok)
{
    bool success = false;
    QString compact = text.trimmed();
    compact.remove(GetDigitGroupExpression());
    double value = locale.toDouble(compact, &success);
    if (!success) {
        // The second attempt accepts either decimal sign whatever the locale: "1.5" typed under a
        // decimal-comma locale, or "1,5" under a decimal-point one, both give 1.5.
        compact.replace(QLatin1Char(','), QLatin1Char('.'));
        value = QLocale::c().toDouble(compact, &success);
    }
    if (!success) {
        value = 0.0;
    }
    if (ok) {
        *ok = success;
    }
    return value;
}

namespace {

/// The duration's text with days, weeks, months and years of the given hours.
QString ToDurationString(const date::TimeDuration& duration, const WorkHours& hours)
{
    if (!duration.IsValid()) {
        return {};
    }
    const long long perYear = ToPeriodSeconds(hours.year, kFixedSecondsPerYear);
    const long long perMonth = ToPeriodSeconds(hours.month, kFixedSecondsPerMonth);
    const long long perWeek = ToPeriodSeconds(hours.week, kFixedSecondsPerWeek);
    const long long perDay = ToPeriodSeconds(hours.day, kFixedSecondsPerDay);
    const long long total = duration.GetTotalSeconds();
    // The decimals of -1 take the project's number, which is 0 without a project.
    const auto number = [](double value) { return ToString(value, QLocale(), -1, false); };
    const auto t = static_cast<double>(total);

    if (!GetProject()) {
        return TrString("%1 days").arg(number(t / static_cast<double>(perDay)));
    }
    // The settings 0 to 9 write the whole duration in a single unit. ReadDuration applies the same
    // numbering to a bare number, so the two switches have to change together.
    switch (GetProjectSetting("durationResolution")) {
    case 0: return TrString("%1 seconds").arg(number(t));
    case 1: return TrString("%1 minutes").arg(number(t / 60.0));
    case 2: return TrString("%1 hours").arg(number(t / 3600.0));
    case 3: return TrString("%1 days").arg(number(t / static_cast<double>(perDay)));
    case 4: return TrString("%1 weeks").arg(number(t / static_cast<double>(perWeek)));
    case 5: return TrString("%1 months").arg(number(t / static_cast<double>(perMonth)));
    // Quarters, half-years and decades have no length of their own but are fractions or multiples
    // of the year: a year of 8,760 hours gives a quarter of 2,190.
    case 6: return TrString("%1 quarters").arg(number(t / (static_cast<double>(perYear) * 0.25)));
    case 7: return TrString("%1 half-years").arg(number(t / (static_cast<double>(perYear) * 0.5)));
    case 8: return TrString("%1 years").arg(number(t / static_cast<double>(perYear)));
    case 9: return TrString("%1 decades").arg(number(t / (static_cast<double>(perYear) * 10.0)));
    case 10: ASSERT(false);
    default: break;
    }

    QStringList parts;
    long long rest = total;
    // Splits off the largest unit first and passes the remainder on. With 8-hour days and 40-hour
    // weeks, 100,000 seconds give "3d 3h 46m 40s". Division truncates towards zero, so for a
    // negative duration each part carries its own minus sign.
    const auto take = [&](long long per, const char* source) {
        const long long count = rest / per;
        rest %= per;
        if (count != 0) {
            parts << TrString(source).arg(count);
        }
    };
    take(perYear, "%1y");
    take(perMonth, "%1mo");
    take(perWeek, "%1w");
    take(perDay, "%1d");
    // Hours and smaller units do not depend on the calendar. llabs lets negative remainders
    // through as well.
    if (std::llabs(rest) >= 3600) {
        parts << TrString("%1h").arg(rest / 3600);
    }
    rest %= 3600;
    if (std::llabs(rest) >= 60) {
        parts << TrString("%1m").arg(rest / 60);
    }
    // The second condition makes a duration of zero read "0s" instead of an empty text.
    if (rest % 60 != 0 || parts.isEmpty()) {
        parts << TrString("%1s").arg(rest % 60);
    }
    return parts.join(QLatin1Char(' '));
}

}  // namespace

QString ToString(const date::TimeDuration& duration, const domain::Calendar* calendar)
{
    return ToDurationString(duration, GetWorkHours(calendar));
}

// Ignores every calendar: a day is 24 hours here, even when the project's work day is shorter.
QString ToElapsedString(const date::TimeDuration& duration)
{
    return ToDurationString(duration, WorkHours());
}

// Reads either a bare number in the project's duration unit or a series of terms such as "1d 4h".
// The result carries a flag beside the duration, because a partly understood text still yields the
// sum of its valid terms.
DurationReading ReadDuration(const QString& text, const domain::Calendar* calendar)
{
    if (text.isEmpty()) {
        return {date::TimeDuration(), false};
    }
    const domain::Calendar* work = GetWorkCalendar(calendar);
    const WorkHours hours = GetWorkHours(calendar);
    bool isNumber = false;
    // Tried before the terms because a number without a unit word matches no term. Blanks may
    // group its digits, so "1 500" is one number.
    const double number = ToDouble(text, QLocale(), &isNumber);
    if (isNumber) {
        if (!GetProject()) {
            return {date::Hours(number * (calendar ? calendar->hoursPerWorkDay() : 24.0)), true};
        }
        // Without a calendar the quarter, half-year and decade are the fixed products.
        const double year = work ? hours.year : 8'760.0;
        // A bare number counts in the unit that ToString writes: with setting 3 and 8-hour days,
        // "2" means 16 hours.
        switch (GetProjectSetting("durationResolution")) {
        case 0: return {date::Seconds(number), true};
        case 1: return {date::Minutes(number), true};
        case 2: return {date::Hours(number), true};
        case 3: return {date::Hours(number * hours.day), true};
        case 4: return {date::Hours(number * hours.week), true};
        case 5: return {date::Hours(number * hours.month), true};
        case 6: return {date::Hours(number * year * 0.25), true};
        case 7: return {date::Hours(number * year * 0.5), true};
        case 8: return {date::Hours(number * year), true};
        case 9: return {date::Hours(number * year * 10.0), true};
        case 10: ASSERT(false);
        // Automatic: a bare number counts work days, as the unit of the compound form's
        // largest everyday term.
        default: return {date::Hours(number * hours.day), true};
        }
    }

    // Seconds per unit, in the order of the words in FindDurationUnit; the last entry repeats the
    // minute for the bare "m".
    const double seconds[] = {1.0,
                              60.0,
                              3600.0,
                              hours.day * 3600.0,
                              hours.week * 3600.0,
                              hours.month * 3600.0,
                              hours.year * 3600.0,
                              60.0};
    // A term without a number or a unit word is passed over, and makes the text unreadable,
    // as does anything between the terms.
    long long total = 0;
    bool readable = true;
    bool any = false;
    QString rest = text;
    auto matches = GetDurationTermExpression().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // Blanks out the term with as many spaces, so that the positions of later matches, which
        // refer to `text`, still fit `rest`.
        rest.replace(match.capturedStart(), match.capturedLength(), QString(match.capturedLength(), QLatin1Char(' ')));
        bool ok = false;
        const double value = ToDouble(match.captured(1), QLocale(), &ok);
        const int unit = ok ? FindDurationUnit(match.captured(2)) : -1;
        if (unit < 0) {
            readable = false;
            continue;
        }
        any = true;
        // Each term is cut to whole seconds on its own: "1.5m" adds 90, and "0.5s" adds 0.
        const double termSeconds = std::trunc(value * seconds[unit]);
        // 2^63 is exactly representable; anything from there on does not fit.
        if (!(std::fabs(termSeconds) < 9.2233720368547758e18)) {
            return {date::TimeDuration(), false};
        }
        // Terms that fit one by one can still exceed the range in their sum.
        if (__builtin_add_overflow(total, static_cast<long long>(termSeconds), &total)) {
            return {date::TimeDuration(), false};
        }
    }
    // "2h foo" returns 7,200 seconds but is not readable, because "foo" is left over in `rest`.
    return {date::Seconds(total), readable && any && rest.trimmed().isEmpty()};
}

// Drops the flag, so a partly readable text gives the sum of the terms understood. Test with
// IsDurationText where that matters.
date::TimeDuration ToDuration(const QString& text, const domain::Calendar* calendar)
{
    return ReadDuration(text, calendar).duration;
}

bool IsDurationText(const QString& text)
{
    // With no calendar given, the project's default one scales the terms; that affects the answer
    // only through overflow.
    return ReadDuration(text, nullptr).readable;
}

QString ToPercentage(double fraction)
{
    const QString sign = QLocale().percent();
    const double rounded = std::round(fraction * 100.0);
    // The negated range test also catches NaN. It has to come before the cast, since converting a
    // double outside the range of int is undefined.
    if (!(rounded >= std::numeric_limits<int>::min() && rounded <= std::numeric_limits<int>::max())) {
        return QCoreApplication::translate("mw::gui::ToPercentage", "N/A %1").arg(sign);
    }
    // The fraction is rounded to a whole percentage, halves away from zero: 0.125 gives 13.
    return QCoreApplication::translate("mw::gui::ToPercentage", "%1%2")
        .arg(QString::number(static_cast<int>(rounded)), sign);
}

// Removes both the percent sign of the default locale and the plain one, then reads what remains:
// "45 %" gives 0.45. Unreadable text gives 0 with `ok` cleared.
double FromPercentage(const QString& text, const QLocale& locale, bool* ok)
{
    QString number = text;
    number.remove(QLocale().percent());
    number.remove(QLatin1Char('%'));
    return ToDouble(number, locale, ok) / 100.0;
}

QString ToDataSizeString(std::uint64_t bytes)
{
    // numeric_cast throws for sizes above the largest qint64 instead of turning them negative. The
    // traditional format counts in steps of 1024.
    return QLocale().formattedDataSize(boost::numeric_cast<qint64>(bytes), 0, QLocale::DataSizeTraditionalFormat);
}

// Dates are held as UTC seconds; the flag converts to the machine's zone for display only. An
// invalid date gives an invalid QDateTime.
QDateTime ToQDateTime(const date::Date& date, bool localTime)
{
    if (!date.IsValid()) {
        return {};
    }
    QDateTime result = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(date.ToTimeT()), Qt::UTC);
    return localTime ? result.toLocalTime() : result;
}

date::Date ToDate(const QDateTime& dateTime)
{
    if (!dateTime.isValid()) {
        return {};
    }
    // Seconds since the epoch denote the same instant whatever time spec the QDateTime has;
    // milliseconds are dropped.
    return date::Date(static_cast<std::time_t>(dateTime.toSecsSinceEpoch()));
}

// Gives midnight UTC of the day, or of the following day with `nextDay`. That suits a period that
// ends with a whole day: 5 March becomes 6 March 00:00, and ToQDate with `previousDay` turns it
// back.
date::Date ToDate(const QDate& day, bool nextDay)
{
    if (!day.isValid()) {
        return {};
    }
    date::Date result = ToDate(QDateTime(day, QTime(0, 0), Qt::UTC));
    if (nextDay) {
        result.AddDays(1);
    }
    return result;
}

QDate ToQDate(const date::Date& date, bool previousDay)
{
    if (!date.IsValid()) {
        return {};
    }
    // Works on a copy, as the caller's date is const; 6 March 00:00 shows as 5 March.
    date::Date day = date;
    if (previousDay) {
        day.SubtractDays(1);
    }
    // Taken in UTC, since a conversion to local time could move midnight to a neighbouring day.
    return ToQDateTime(day, false).date();
}

QString ToString(const QDate& value, const QString& format)
{
    // An empty format selects the locale's short form; the overloads for times and date-times do
    // the same.
    return format.isEmpty() ? QLocale().toString(value, QLocale::ShortFormat) : QLocale().toString(value, format);
}

QString ToString(const QTime& value, const QString& format)
{
    return format.isEmpty() ? QLocale().toString(value, QLocale::ShortFormat) : QLocale().toString(value, format);
}

QString ToString(const QDateTime& value, const QString& format)
{
    return format.isEmpty() ? QLocale().toString(value, QLocale::ShortFormat) : QLocale().toString(value, format);
}

QString ToString(const date::Date& date, const QString& format, bool localTime)
{
    if (!date.IsValid()) {
        return {};
    }
    return ToString(ToQDateTime(date, localTime), format);
}

QString ToString(const boost::posix_time::ptime& time)
{
    // Shown in UTC, without conversion to the local zone.
    return ToString(date::Date(time), QString(), false);
}

namespace {

/// The format writes the year with two digits ("yy" not within "yyyy").
bool HasTwoDigitYear(const QString& format)
{
    // The look-arounds are needed because a plain search for "yy" would also hit "yyyy".
    static const QRegularExpression twoDigits(QStringLiteral("(?<!y)yy(?!y)"));
    return twoDigits.match(format).hasMatch();
}

}  // namespace

// Tries the given format first, then the locale's date-time formats, its date-only formats and
// last ISO. The first success ends the search. Text that no attempt can read gives a default date.
date::Date ToDate(const QString& text, WorkDateMode mode, const domain::Calendar* calendar, const QString& format)
{
    const QLocale locale;
    QDateTime read;
    bool hasTime = false;
    // The format that read the text, for the width of its year.
    QString readFormat;
    if (!format.isEmpty()) {
        read = QDateTime::fromString(text, format);
        readFormat = format;
        // The test is case-sensitive on purpose of the format letters: "m" is minutes, while "M"
        // is the month and says nothing about a time.
        hasTime = format.contains(QLatin1Char('h')) || format.contains(QLatin1Char('H')) ||
                  format.contains(QLatin1Char('m')) || format.contains(QLatin1Char('s'));
    }
    for (const QLocale::FormatType type : {QLocale::LongFormat, QLocale::ShortFormat, QLocale::NarrowFormat}) {
        // Leaves before the assignments below, so that readFormat and hasTime keep describing the
        // attempt that succeeded.
        if (read.isValid()) {
            break;
        }
        read = locale.toDateTime(text, type);
        readFormat = locale.dateTimeFormat(type);
        hasTime = true;
    }
    for (const QLocale::FormatType type : {QLocale::LongFormat, QLocale::ShortFormat, QLocale::NarrowFormat}) {
        if (read.isValid()) {
            break;
        }
        read = QDateTime(locale.toDate(text, type), QTime(0, 0));
        readFormat = locale.dateFormat(type);
        hasTime = false;
    }
    // Ten characters is the length of "2024-03-05"; longer text is tried as an ISO date-time next.
    // ISO years have four digits, so the format is cleared and no century is shifted.
    if (!read.isValid() && text.size() == 10) {
        read = QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
        readFormat.clear();
        hasTime = false;
    }
    if (!read.isValid() && text.size() > 10) {
        read = QDateTime::fromString(text, Qt::ISODate);
        readFormat.clear();
        hasTime = true;
    }
    if (!read.isValid()) {
        return {};
    }
    // The clock time read is UTC; rebuilding from the fields keeps it whatever the local zone.
    QDate day = read.date();
    // Qt reads a two-digit year as 19xx; only such a year moves into our century, while a
    // year typed with four digits keeps its value and its range error.
    if (day.year() >= 1900 && day.year() <= 1999 && HasTwoDigitYear(readFormat)) {
        day = day.addYears(100);
    }
    const date::Date result = ToDate(QDateTime(day, read.time(), Qt::UTC));
    // A clock time that was typed is kept. A date alone came out as midnight and is passed to the
    // work date mode with the calendar.
    return hasTime ? result : ApplyWorkDateMode(result, mode, calendar);
}

QTime ToQTime(const date::TimeDuration& timeOfDay)
{
    if (!timeOfDay.IsValid()) {
        return {};
    }
    // QTime is invalid for hours outside 0 to 23.
    return QTime(timeOfDay.GetHours(), timeOfDay.GetMinutes(), timeOfDay.GetSeconds());
}

// Tries the locale's time formats, then reads up to hours, minutes and seconds from the fields
// between points or colons. Text with no leading number gives an invalid time.
QTime ToQTime(const QString& text)
{
    if (text.isEmpty()) {
        return {};
    }
    const QLocale locale;
    for (const QLocale::FormatType type : {QLocale::LongFormat, QLocale::ShortFormat, QLocale::NarrowFormat}) {
        const QTime time = locale.toTime(text, type);
        if (time.isValid()) {
            return time;
        }
    }
    static const QRegularExpression separators(QStringLiteral("[.:]"));
    QTime time;
    // The power of 60 for the current field: 3600 for the first, then 60, then 1. "7.30" adds
    // 25,200 and 1,800 seconds, which is 07:30.
    int exponent = 2;
    for (const QString& part : text.split(separators)) {
        bool ok = false;
        const long long integer = part.toLongLong(&ok, 10);
        if (!ok) {
            // Fields read so far count: "7:xx" is 07:00.
            break;
        }
        const double scaled = std::pow(60.0, exponent) * static_cast<double>(integer);
        const int seconds = boost::numeric_cast<int>(std::trunc(scaled));
        --exponent;
        if (seconds < 0) {
            continue;
        }
        // Adding seconds to an invalid QTime has no effect, so midnight is set once the first
        // usable field arrives.
        if (!time.isValid()) {
            time = QTime(0, 0);
        }
        time = time.addSecs(seconds);
    }
    return time;
}

date::TimeDuration ToTimeOfDay(const QTime& time)
{
    if (!time.isValid()) {
        return {};
    }
    // Milliseconds of the QTime are left out.
    date::TimeDuration result = date::Hours(time.hour());
    result += date::Minutes(time.minute());
    result += date::Seconds(time.second());
    return result;
}

date::TimeDuration ToTimeOfDay(const QString& text)
{
    return ToTimeOfDay(ToQTime(text));
}

Qt::DayOfWeek ToQtDayOfWeek(date::WeekDay day)
{
    if (day == date::SUN) {
        return Qt::Sunday;
    }
    if (day >= date::MON && day <= date::SAT) {
        // Qt numbers Monday to Saturday 1 to 6 and Sunday 7. The cast relies on date::WeekDay
        // using the same numbers from MON to SAT; only Sunday is mapped by name, here and in
        // ToWeekDay.
        return static_cast<Qt::DayOfWeek>(day);
    }
    ASSERT(false);
}

date::WeekDay ToWeekDay(Qt::DayOfWeek day)
{
    if (day == Qt::Sunday) {
        return date::SUN;
    }
    if (day >= Qt::Monday && day <= Qt::Saturday) {
        return static_cast<date::WeekDay>(day);
    }
    ASSERT(false);
}

QString MakeTimestamp()
{
    // Local time, with fields from year to second, so that the texts sort by time; there is no
    // colon, which Windows forbids in file names.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
}

// Chooses by position in the variant, so the cases depend on the order of the alternatives in
// domain::Variant.
QVariant ToVariant(const domain::Variant& value)
{
    switch (value.index()) {
    case 0: return {};
    case 1: return std::get<bool>(value);
    case 2: return std::get<double>(value);
    case 3: return QString::fromStdString(std::get<std::string>(value));
    case 4: return ToQDateTime(std::get<date::Date>(value), false);
    case 5: return ToString(std::get<date::TimeDuration>(value), nullptr);
    case 6: return MakeObjectItemVariant(std::get<domain::Object*>(value), -1);
    case 7: return QColor::fromRgba(std::get<serialization::Color>(value).GetValue());
    default: {
        const domain::Quantity& quantity = std::get<domain::Quantity>(value);
        NumberItem item;
        item.type = 6;
        if (quantity.IsValid()) {
            item.value = quantity.GetValue();
            item.unit = QString::fromStdString(quantity.GetUnit());
        }
        return QVariant::fromValue(item);
    }
    }
}

// Tests the exact types before the general conversion to double, because QVariant would also
// convert true to 1 and the text "12" to 12. A value that fits nothing gives the empty variant.
domain::Variant ToDomainVariant(const QVariant& value)
{
    if (!value.isValid()) {
        return {};
    }
    const int type = value.userType();
    if (type == QMetaType::Bool) {
        return value.toBool();
    }
    if (type == QMetaType::QString) {
        return value.toString().toStdString();
    }
    if (type == qMetaTypeId<WorkDateItem>()) {
        return value.value<WorkDateItem>().date;
    }
    if (type == qMetaTypeId<WorkTimeDurationItem>()) {
        return value.value<WorkTimeDurationItem>().duration;
    }
    if (type == qMetaTypeId<ObjectItem>()) {
        return ToObject(value, nullptr);
    }
    // Dates and quantities come back as what ToVariant made them from, not as numbers.
    if (type == QMetaType::QDateTime) {
        return ToDate(value.toDateTime());
    }
    if (type == qMetaTypeId<NumberItem>()) {
        const NumberItem item = value.value<NumberItem>();
        if (item.type == 6 || item.type == 7) {
            return ToQuantity(value);
        }
    }
    if (type == QMetaType::QColor) {
        return serialization::Color(ToRgb(value.value<QColor>()));
    }
    if (type == QMetaType::QFont) {
        return value.value<QFont>().family().toStdString();
    }
    // Takes the remaining numeric types, such as int.
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (ok) {
        return number;
    }
    return {};
}

domain::Object* ToObject(const QVariant& value, const domain::Project* project)
{
    // A QVariant of another type yields a default ObjectItem, whose id is then looked up.
    return FindObject(value.value<ObjectItem>().objectId, project);
}

QColor ToQColor(QRgb value, bool withAlpha)
{
    // Without alpha the top byte is ignored and the colour is opaque.
    return withAlpha ? QColor::fromRgba(value) : QColor::fromRgb(value);
}

QRgb ToRgb(const QColor& color)
{
    // An invalid QColor would report opaque black, so it is mapped to 0 to stay distinct from real
    // black.
    return color.isValid() ? color.rgba() : 0;
}

QString ToString(const QColor& color)
{
    const ColorTables& tables = GetColorTables();
    // The validity test keeps an invalid colour from being named as black. Colours without a name
    // are written as "#rrggbb", which carries no alpha.
    if (const auto it = tables.names.find(color.rgba()); color.isValid() && it != tables.names.end()) {
        return it->second;
    }
    return color.name(QColor::HexRgb);
}

QColor ToQColor(const QString& text)
{
    const ColorTables& tables = GetColorTables();
    // The table matches the exact spelling of a name; other text, such as "#ff0000", goes to Qt's
    // parser, which returns an invalid colour on failure.
    if (const auto it = tables.colors.find(text); it != tables.colors.end()) {
        return it->second;
    }
    return QColor::fromString(text);
}

QUuid ToQUuid(const serialization::ObjectIdType& id)
{
    // Both libraries use the RFC 4122 byte order here, so the 16 bytes pass unchanged. The view
    // borrows them only for the call.
    return QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(id.data), static_cast<qsizetype>(id.size())));
}

serialization::ObjectIdType ToUuid(const QUuid& id)
{
    serialization::ObjectIdType result{};
    const QByteArray bytes = id.toRfc4122();
    // toRfc4122 yields 16 bytes, exactly the size of the result.
    std::copy(bytes.begin(), bytes.end(), result.begin());
    return result;
}

serialization::ObjectIdType ToUuid(const QString& text)
{
    try {
        return boost::uuids::string_generator()(text.toStdString());
    } catch (const std::runtime_error&) {
        // Boost rejects a malformed text by throwing; the text names no object.
        return {};
    }
}

QString ToString(const serialization::ObjectIdType& id)
{
    return QString::fromStdString(boost::uuids::to_string(id));
}

QString ToString(const domain::Quantity& quantity, const QLocale& locale, int decimals, bool abbreviate)
{
    if (!quantity.IsValid()) {
        return {};
    }
    // An abbreviation goes between number and unit: 1500 kg with one decimal reads "1.5 K kg".
    QString text = ToString(quantity.GetValue(), locale, decimals, abbreviate);
    if (!quantity.GetUnit().empty()) {
        text += QLatin1Char(' ') + QString::fromStdString(quantity.GetUnit());
    }
    return text;
}

domain::Quantity ToQuantity(const QString& text)
{
    // A number with at most one separator, then an optional unit with an optional second unit
    // behind a slash. \p{No} admits superscripts, so "12 kg / m³" is read as 12 with the unit
    // "kg/m³". "1.234,5" has two separators and does not match.
    static const QRegularExpression expression(
        QStringLiteral("^([+-]?[\\d\\s\\x{00a0}]*(?:[.,]\\d*)?)\\s*([[:alpha:]](?:\\p{No}|\\w)*"
                       "(?:\\s*\\/\\s*[[:alpha:]](?:\\p{No}|\\w)*)?)?$"),
        QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = expression.match(text.trimmed());
    if (!match.hasMatch()) {
        return {};
    }
    bool ok = false;
    const double value = ToDouble(match.captured(1), QLocale(), &ok);
    // The number part may match as empty, as for "kg" alone; the conversion then fails and no
    // quantity results.
    if (!ok) {
        return {};
    }
    QString unit = match.captured(2);
    unit.remove(GetWhiteSpaceExpression());
    return domain::Quantity(value, unit.toStdString());
}

// A number item keeps its unit and any other numeric value becomes a quantity without one. The
// text parser comes last, for values such as "5 kg" that do not convert to a double.
domain::Quantity ToQuantity(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<NumberItem>()) {
        const NumberItem item = value.value<NumberItem>();
        if (!item.value) {
            return {};
        }
        QString unit = item.unit;
        unit.remove(GetWhiteSpaceExpression());
        return domain::Quantity(*item.value, unit.toStdString());
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (ok) {
        return domain::Quantity(number);
    }
    return ToQuantity(value.toString());
}

QPointF ToQPointF(const geometry::Point& point)
{
    return {point.x, point.y};
}

geometry::Point ToPoint(const QPointF& point)
{
    return {point.x(), point.y()};
}

QPolygonF ToQPolygonF(const std::vector<geometry::Point>& points)
{
    QPolygonF polygon;
    polygon.reserve(static_cast<qsizetype>(points.size()));
    for (const geometry::Point& point : points) {
        polygon << ToQPointF(point);
    }
    return polygon;
}

std::vector<geometry::Point> ToPointVector(const QPolygonF& polygon)
{
    std::vector<geometry::Point> points;
    points.reserve(static_cast<std::size_t>(polygon.size()));
    for (const QPointF& point : polygon) {
        points.push_back(ToPoint(point));
    }
    return points;
}

geometry::Box ToBox(const QRectF& rect)
{
    // QRectF's bottom right corner is exactly left plus width and top plus height, unlike QRect's,
    // so no correction is needed.
    return geometry::Box(ToPoint(rect.topLeft()), ToPoint(rect.bottomRight()), true);
}

QRectF ToQRectF(const geometry::Box& box)
{
    return QRectF(ToQPointF(box.GetMin()), ToQPointF(box.GetMax()));
}

std::unordered_set<std::string> ToStdStringSet(const QStringList& list)
{
    // Duplicates collapse and the order is lost; ToStdStringVector keeps both.
    std::unordered_set<std::string> set;
    for (const QString& text : list) {
        set.insert(text.toStdString());
    }
    return set;
}

std::vector<std::string> ToStdStringVector(const QStringList& list)
{
    std::vector<std::string> vector;
    vector.reserve(static_cast<std::size_t>(list.size()));
    for (const QString& text : list) {
        vector.push_back(text.toStdString());
    }
    return vector;
}

// Splits typed lists at semicolons and commas, and trims each item. Empty items stay, so an empty
// text gives one empty item.
QStringList SplitList(const QString& text)
{
    // Under a decimal-comma locale a comma separates only next to a space: "1,5, 2,5" gives "1,5"
    // and "2,5", while the commas inside the numbers stay.
    static const QRegularExpression commaSeparators(QStringLiteral(";|, | ,"));
    static const QRegularExpression pointSeparators(QStringLiteral(";|,"));
    static const QRegularExpression edges(QStringLiteral("^\\s+|\\s+$"));
    const bool decimalComma = QLocale().decimalPoint() == QLatin1String(",");
    QStringList items = text.split(decimalComma ? commaSeparators : pointSeparators);
    for (QString& item : items) {
        item.remove(edges);
    }
    return items;
}

QPageLayout ToQPageLayout(const presentation::PrintSettings& settings)
{
    // QPageSize takes a QSize as points; the fuzzy match picks a standard paper size close to it.
    const QPageSize size(QSize(settings.layoutPageSizeWidth(), settings.layoutPageSizeHeight()), QString(),
                         QPageSize::FuzzyMatch);
    const QMarginsF margins(settings.layoutPageMarginsLeft(), settings.layoutPageMarginsTop(),
                            settings.layoutPageMarginsRight(), settings.layoutPageMarginsBottom());
    // The empty minimum margins let the stored margins pass as they are. Orientation 1 is
    // landscape and any other value portrait.
    QPageLayout layout(size, settings.layoutPageOrientation() == 1 ? QPageLayout::Landscape : QPageLayout::Portrait,
                       margins, QPageLayout::Point, QMarginsF());
    // Paper units are a property of the machine, not of the language the program speaks.
    layout.setUnits(QLocale::system().measurementSystem() == QLocale::MetricSystem ? QPageLayout::Millimeter
                                                                                     : QPageLayout::Inch);
    return layout;
}

}  // namespace mw::gui

// Stands outside the namespace because argument-dependent lookup for a QString searches the global
// one. The text is written as UTF-8.
std::ostream& operator<<(std::ostream& stream, const QString& text)
{
    return stream << text.toStdString();
}

std::ostream& operator<<(std::ostream& stream, const QStringList& list)
{
    // Goes through the same writer as a vector of standard strings, so both print alike.
    mw::serialization::detail::WriteValue(stream, mw::gui::ToStdStringVector(list));
    return stream;
}
