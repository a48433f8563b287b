#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include <QColor>
#include <QDateTime>
#include <QLocale>
#include <QPageLayout>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include <boost/date_time/posix_time/ptime.hpp>

#include "date/Date.h"
#include "date/DateTypes.h"
#include "date/TimeDuration.h"
#include "domain/core/Quantity.h"
#include "domain/core/Variant.h"
#include "geometry/Box.h"
#include "geometry/Point.h"
#include "gui/foundation/ItemTypes.h"
#include "serialization/Types.h"

namespace mw::domain {
class Calendar;
class Object;
class Project;
}
namespace mw::presentation {
class PrintSettings;
}

// Moving values between the system's types and Qt's, and the texts that users see and
// type. Numbers take the current project's "decimalPlaces" for decimals -1, durations are
// shown and read in the work time of a calendar (else the project's default calendar,
// else 24-hour days) by its "durationResolution". GUI thread only.

namespace mw::gui {

/// The number without group separators; decimals -1 are the project's (0 without one).
/// Abbreviated: K and M above a thousand and a million, exponent form below 1e-6 and from
/// 1e9, trailing zeros dropped. A value that is no number fails "false" when abbreviated.
QString ToString(double value, const QLocale& locale, int decimals, bool abbreviate);
QString ToString(const std::optional<double>& value, const QLocale& locale, int decimals, bool abbreviate);
QString ToString(int value, const QLocale& locale);
QString ToString(const std::optional<int>& value, const QLocale& locale);
/// Reads a number, spaces between its digits ignored (a tab or a line break between them
/// makes it no number); failing the locale, with '.' for ',' in the C locale; else 0 with
/// `ok` false.
double ToDouble(const QString& text, const QLocale& locale, bool* ok = nullptr);

/// The duration in work time, in the unit of the project's resolution or compound
/// ("2w 2d 4h"); empty for an invalid duration.
QString ToString(const date::TimeDuration& duration, const domain::Calendar* calendar);
/// The duration as calendar time (24-hour days, 7-day weeks, 30-day months, 365-day
/// years) in the same units: a span between two dates, such as a variance, whatever the
/// work hours of the task it belongs to.
QString ToElapsedString(const date::TimeDuration& duration);
/// A duration read from typed text, and whether the text reads as one: a number, or nothing
/// but terms of a number and a unit word it knows, none beyond 64-bit seconds. Where it does
/// not, the duration is what the terms it knows add up to (invalid for empty text or an
/// overflow).
struct DurationReading {
    date::TimeDuration duration;
    bool readable = false;
};
/// Reads a duration: a bare number in the unit of the resolution (work days under
/// Automatic), else terms such as "1d 4h", "90min" or "5m" (minutes).
DurationReading ReadDuration(const QString& text, const domain::Calendar* calendar);
/// The duration of ReadDuration, whether the text reads or not.
date::TimeDuration ToDuration(const QString& text, const domain::Calendar* calendar);
/// Whether ReadDuration reads the text.
bool IsDurationText(const QString& text);

/// "26%" for 0.256, rounded half away from zero; "N/A %" beyond 32 bits.
QString ToPercentage(double fraction);
double FromPercentage(const QString& text, const QLocale& locale, bool* ok = nullptr);
/// The locale's data size in powers of 1024; 2^63 bytes or more overflow.
QString ToDataSizeString(std::uint64_t bytes);

QDateTime ToQDateTime(const date::Date& date, bool localTime);
date::Date ToDate(const QDateTime& dateTime);
/// Midnight UTC of the day, one day later with `nextDay` (inclusive end days).
date::Date ToDate(const QDate& day, bool nextDay);
QDate ToQDate(const date::Date& date, bool previousDay);
/// The default locale's text, in its short format when `format` is empty.
QString ToString(const QDate& value, const QString& format);
QString ToString(const QTime& value, const QString& format);
QString ToString(const QDateTime& value, const QString& format);
QString ToString(const date::Date& date, const QString& format, bool localTime);
QString ToString(const boost::posix_time::ptime& time);
/// Reads a typed date (format, locale forms, ISO 8601) as UTC clock time; two-digit years
/// land in 20xx. A day without a time of day is placed by `mode`.
date::Date ToDate(const QString& text, WorkDateMode mode, const domain::Calendar* calendar, const QString& format);
QTime ToQTime(const date::TimeDuration& timeOfDay);
/// Reads a time of day: the locale's forms, else "h[:m[:s]]" with '.' or ':'.
QTime ToQTime(const QString& text);
date::TimeDuration ToTimeOfDay(const QTime& time);
date::TimeDuration ToTimeOfDay(const QString& text);
Qt::DayOfWeek ToQtDayOfWeek(date::WeekDay day);
date::WeekDay ToWeekDay(Qt::DayOfWeek day);
/// The current local time as "yyyy-MM-dd_HH-mm-ss".
QString MakeTimestamp();

QVariant ToVariant(const domain::Variant& value);
domain::Variant ToDomainVariant(const QVariant& value);
/// The object of an ObjectItem cell in the project (null: the current one), or null.
domain::Object* ToObject(const QVariant& value, const domain::Project* project = nullptr);

QColor ToQColor(QRgb value, bool withAlpha);
QRgb ToRgb(const QColor& color);
/// The colour's name when it is a named colour (alpha included), else "#rrggbb".
QString ToString(const QColor& color);
QColor ToQColor(const QString& text);

QUuid ToQUuid(const serialization::ObjectIdType& id);
serialization::ObjectIdType ToUuid(const QUuid& id);
/// The nil UUID for a text that is no UUID.
serialization::ObjectIdType ToUuid(const QString& text);
QString ToString(const serialization::ObjectIdType& id);

/// The number, then a space and the unit when there is one; empty for an invalid quantity.
QString ToString(const domain::Quantity& quantity, const QLocale& locale, int decimals, bool abbreviate);
/// Reads "12,5 m³" or "3 t/m3"; anything else is an invalid quantity.
domain::Quantity ToQuantity(const QString& text);
domain::Quantity ToQuantity(const QVariant& value);

QPointF ToQPointF(const geometry::Point& point);
geometry::Point ToPoint(const QPointF& point);
QPolygonF ToQPolygonF(const std::vector<geometry::Point>& points);
std::vector<geometry::Point> ToPointVector(const QPolygonF& polygon);
geometry::Box ToBox(const QRectF& rect);
QRectF ToQRectF(const geometry::Box& box);
std::unordered_set<std::string> ToStdStringSet(const QStringList& list);
std::vector<std::string> ToStdStringVector(const QStringList& list);

/// Splits at ";" or ","; under a decimal comma at ";", ", " or " ,". Items trimmed.
QStringList SplitList(const QString& text);
QPageLayout ToQPageLayout(const presentation::PrintSettings& settings);

namespace detail {
/// The two trims of abbreviated number texts: zeros after a decimal separator, then a
/// separator left without digits (with a single 0 behind it).
QString TrimNumberZeros(QString text);
}

}  // namespace mw::gui

/// The text's UTF-8 bytes.
std::ostream& operator<<(std::ostream& stream, const QString& text);
/// The list as the value printer writes a vector of strings.
std::ostream& operator<<(std::ostream& stream, const QStringList& list);
