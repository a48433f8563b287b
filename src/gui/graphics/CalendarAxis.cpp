/*
 * Draws a date axis of up to three rows beside a graphical view, together with the grid, holiday
 * shading and task bands that continue its dates into the scene. The whole supported date range is
 * mapped onto scene coordinates 0 to 1, and ToPixel turns a date into a pixel through the scene
 * widget. Rebuild copies settings and project dates into members, then UpdateScale measures which
 * row kinds have room for their labels and settles the effective kinds that Paint, DrawGrid and
 * the mouse handlers read. Paint also records the row rectangles that hit testing uses. Mouse
 * moves keep a hovered interval, from which a left drag builds the status span and a double click
 * takes its zoom target.
 */
#include "gui/graphics/CalendarAxis.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>

#include <QDate>
#include <QFontMetrics>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

#include "date/Calendar.h"
#include "date/Exception.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/Drawing.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Icons.h"
#include "gui/foundation/ValueText.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/views/SceneWidget.h"
#include "presentation/views/ViewSettings.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"

namespace mw::gui {

namespace {

using Kind = CalendarAxis::IntervalKind;

// Thickness in pixels that ApplySize reserves per configured row. Paint divides the real size by
// the rows it draws, so a drawn row can be thicker than this.
constexpr int kRowSize = 20;
constexpr int kKindCount = static_cast<int>(Kind::Max);
// Drawable kinds must stay contiguous from Hour to Decade: the range tests, the measuring loop in
// UpdateScale and the table lookup all walk or compare the numeric values between these two.
constexpr int kFirstKind = static_cast<int>(Kind::Hour);
constexpr int kLastKind = static_cast<int>(Kind::Decade);

/// Weeks begin on the project's first day of the week, read at every use.
date::WeekDay GetWeekStart()
{
    const domain::Project* project = GetProject();
    // Without an open project, weeks begin on Sunday.
    return project != nullptr ? project->firstDayOfWeek.Get() : date::SUN;
}

QString Format(const date::Date& date, const QString& format)
{
    return ToString(ToQDateTime(date, false), format);
}

/// One row kind: how the row steps and how it labels each of its intervals.
class TimeInterval {
public:
    explicit TimeInterval(date::Interval interval) : m_interval(interval) {}
    virtual ~TimeInterval() = default;

    /// A date on a boundary stays.
    virtual date::Date RoundUp(const date::Date& date) const
    {
        return date::RoundUp(date, m_interval, GetWeekStart(), true);
    }
    // Gives the boundary at or before the date. In an hour row 10:20 becomes 10:00.
    virtual date::Date RoundDown(const date::Date& date) const
    {
        return date::RoundDown(date, m_interval, GetWeekStart());
    }
    // DrawRow passes the rounded-down start of an interval, so a label names the interval by its
    // first moment.
    virtual QString GetString(const date::Date& date) const = 0;

private:
    // Several kinds share one step and differ just in their label, for example Day and Weekday.
    date::Interval m_interval;
};

class HourInterval : public TimeInterval {
public:
    HourInterval() : TimeInterval(date::Interval::Hour) {}
    QString GetString(const date::Date& date) const override { return Format(date, QStringLiteral("h")); }
};

class WeekdayInterval : public TimeInterval {
public:
    explicit WeekdayInterval(bool narrow) : TimeInterval(date::Interval::Day), m_narrow(narrow) {}
    QString GetString(const date::Date& date) const override
    {
        // The narrow form is a kind of its own, so UpdateScale can fall back to it when the short
        // day names need too much room.
        return m_narrow ? GetNarrowDayName(date.GetWeekDay()) : GetShortDayName(date.GetWeekDay());
    }

private:
    bool m_narrow;
};

class DayInterval : public TimeInterval {
public:
    explicit DayInterval(bool withMonthAndYear) : TimeInterval(date::Interval::Day), m_full(withMonthAndYear) {}
    QString GetString(const date::Date& date) const override
    {
        return m_full ? ToString(ToQDateTime(date, false).date(), QString()) : Format(date, QStringLiteral("d"));
    }

private:
    bool m_full;
};

class WeekInterval : public TimeInterval {
public:
    /// 0 day, 1 month and day, 2 short date, 3 ISO week, 4 ISO year and week.
    explicit WeekInterval(int kind) : TimeInterval(date::Interval::Week), m_kind(kind) {}
    QString GetString(const date::Date& date) const override
    {
        switch (m_kind) {
        case 0:
            return Format(date, QStringLiteral("d"));
        case 1:
            return Format(date, QStringLiteral("MMM d"));
        case 2:
            return ToString(ToQDateTime(date, false).date(), QString());
        case 3:
        case 4: {
            // ISO numbering whatever day the project's weeks begin on.
            int year = 0;
            // weekNumber also returns the year the ISO week belongs to, which can differ from the
            // calendar year. Monday 30 December 2024 lies in week 1 of 2025, so kind 4 prints
            // "2025-1".
            const int week = ToQDateTime(date, false).date().weekNumber(&year);
            return m_kind == 3 ? QStringLiteral("%1").arg(week) : QStringLiteral("%1-%2").arg(year).arg(week);
        }
        default:
            ASSERT_MSG(false, "false");
        }
        return {};
    }

private:
    int m_kind;
};

class MonthInterval : public TimeInterval {
public:
    /// 0 short name, 1 narrow name, 2 name and year.
    explicit MonthInterval(int kind) : TimeInterval(date::Interval::Month), m_kind(kind) {}
    QString GetString(const date::Date& date) const override
    {
        switch (m_kind) {
        case 0:
            return GetShortMonthName(date.GetMonth());
        case 1:
            return GetNarrowMonthName(date.GetMonth());
        case 2:
            return Format(date, QStringLiteral("MMM yyyy"));
        default:
            ASSERT_MSG(false, "false");
        }
        return {};
    }

private:
    int m_kind;
};

class QuarterInterval : public TimeInterval {
public:
    explicit QuarterInterval(bool withYear) : TimeInterval(date::Interval::Quarter), m_withYear(withYear) {}
    QString GetString(const date::Date& date) const override
    {
        // Integer division groups the months by three: May gives (5 - 1) / 3 + 1 = 2, hence "Q2".
        QString text = QStringLiteral("Q") + QLocale().toString((date.GetMonth() - 1) / 3 + 1);
        if (m_withYear) {
            text += QStringLiteral(" ") + Format(date, QStringLiteral("yyyy"));
        }
        return text;
    }

private:
    bool m_withYear;
};

class HalfYearInterval : public TimeInterval {
public:
    explicit HalfYearInterval(bool withYear) : TimeInterval(date::Interval::HalfYear), m_withYear(withYear) {}
    QString GetString(const date::Date& date) const override
    {
        // Months 1 to 6 give 1 and months 7 to 12 give 2: July is (7 - 1) / 6 + 1 = 2, hence "H2".
        QString text = QStringLiteral("H") + QLocale().toString((date.GetMonth() - 1) / 6 + 1);
        if (m_withYear) {
            text += QStringLiteral(" ") + Format(date, QStringLiteral("yyyy"));
        }
        return text;
    }

private:
    bool m_withYear;
};

class YearInterval : public TimeInterval {
public:
    YearInterval() : TimeInterval(date::Interval::Year) {}
    QString GetString(const date::Date& date) const override { return Format(date, QStringLiteral("yyyy")); }
};

class DecadeInterval : public TimeInterval {
public:
    DecadeInterval() : TimeInterval(date::Interval::Decade) {}
    // Prints the year of the date it is given. For a row that is the year in which the decade's
    // interval begins.
    QString GetString(const date::Date& date) const override { return Format(date, QStringLiteral("yyyy")); }
};

/// One object per row kind, indexed by the kind; None and Automatic have none.
using IntervalTable = std::array<std::unique_ptr<TimeInterval>, kKindCount>;

// Fills a slot for every kind from Hour to Decade. GetInterval dereferences the slot without a
// null test, so a new drawable kind needs an entry here as well as a case in FitToInterval.
IntervalTable MakeIntervals()
{
    IntervalTable table;
    auto set = [&table](Kind kind, std::unique_ptr<TimeInterval> interval) {
        table[static_cast<int>(kind)] = std::move(interval);
    };
    set(Kind::Hour, std::make_unique<HourInterval>());
    set(Kind::WeekdayNarrow, std::make_unique<WeekdayInterval>(true));
    set(Kind::Weekday, std::make_unique<WeekdayInterval>(false));
    set(Kind::Day, std::make_unique<DayInterval>(false));
    set(Kind::DayMonthYear, std::make_unique<DayInterval>(true));
    set(Kind::Week, std::make_unique<WeekInterval>(0));
    set(Kind::WeekMonth, std::make_unique<WeekInterval>(1));
    set(Kind::WeekMonthYear, std::make_unique<WeekInterval>(2));
    set(Kind::WeekNumber, std::make_unique<WeekInterval>(3));
    set(Kind::WeekNumberYear, std::make_unique<WeekInterval>(4));
    set(Kind::MonthNarrow, std::make_unique<MonthInterval>(1));
    set(Kind::Month, std::make_unique<MonthInterval>(0));
    set(Kind::MonthYear, std::make_unique<MonthInterval>(2));
    set(Kind::Quarter, std::make_unique<QuarterInterval>(false));
    set(Kind::QuarterYear, std::make_unique<QuarterInterval>(true));
    set(Kind::Half, std::make_unique<HalfYearInterval>(false));
    set(Kind::HalfYear, std::make_unique<HalfYearInterval>(true));
    set(Kind::Year, std::make_unique<YearInterval>());
    set(Kind::Decade, std::make_unique<DecadeInterval>());
    return table;
}

// Built once during static initialization and shared by every axis. That works because the objects
// hold no project data; the week start is looked up at each rounding.
const IntervalTable s_intervals = MakeIntervals();

/// The object of a drawable kind (Hour to Decade); others fail "false".
const TimeInterval& GetInterval(Kind kind)
{
    const int index = static_cast<int>(kind);
    ASSERT_MSG(index >= kFirstKind && index <= kLastKind, "false");
    return *s_intervals[index];
}

bool IsDrawable(Kind kind)
{
    const int index = static_cast<int>(kind);
    return index >= kFirstKind && index <= kLastKind;
}

/// A setting read from a file may hold any number: unknown ones are Automatic.
Kind SanitizeSetting(Kind kind)
{
    // Numbers from 0 to the last drawable kind pass unchanged. A negative or larger one would
    // otherwise reach the table lookup as an invalid index.
    const int index = static_cast<int>(kind);
    return index >= 0 && index <= kLastKind ? kind : Kind::Automatic;
}

date::Date ClampToRange(const date::Date& date)
{
    return std::clamp(date, date::Date::GetMinimum(), date::Date::GetMaximum());
}

/// The date at a scene coordinate clamped to 0..1.
date::Date DateAt(double coordinate)
{
    // The clamp matters when the view is scrolled or zoomed beyond the supported dates: a
    // coordinate of 1.2 yields the maximum date instead of a position outside the range.
    return date::MapRangeToDate(std::clamp(coordinate, 0.0, 1.0), 0.0, 1.0, date::Date::GetMinimum(),
                                date::Date::GetMaximum());
}

}  // namespace

CalendarAxis::CalendarAxis(GraphicalView& view) : Axis(view)
{
    // Reads the view's settings and the scene widget's transform, so the view must be able to
    // supply both by the time the axis is constructed.
    Rebuild();
}

CalendarAxis::~CalendarAxis() = default;

// Reloads everything the axis caches from the settings and the project, and must run again
// whenever either changes, since painting works from these copies.
void CalendarAxis::Rebuild()
{
    const presentation::ViewSettings* settings = GetView().GetViewSettings();
    m_calendar = nullptr;
    // Set before the settings are looked at, so that without settings each row is Automatic and no
    // calendar from an earlier state remains.
    m_topSetting = m_midSetting = m_bottomSetting = Kind::Automatic;
    if (settings != nullptr) {
        // Object properties read by name come as state objects.
        m_calendar = dynamic_cast<const domain::Calendar*>(
            settings->GetPropertyValue<serialization::StateObject*>("calendar", nullptr));
        m_topSetting = SanitizeSetting(settings->GetPropertyValue("calendarAxisTopInterval", Kind::Automatic));
        m_midSetting = SanitizeSetting(settings->GetPropertyValue("calendarAxisMidInterval", Kind::Automatic));
        m_bottomSetting = SanitizeSetting(settings->GetPropertyValue("calendarAxisBottomInterval", Kind::Automatic));
    }
    if (const domain::Project* project = GetProject()) {
        m_projectStart = project->startTime.Get();
        m_projectFinish = project->GetFinishTime();
        m_statusStart = project->statusStartTime.Get();
        m_statusFinish = project->statusFinishTime.Get();
    } else {
        // Invalid dates stand for "not set"; the drawing code tests them and leaves the matching
        // lines and spans out.
        m_projectStart = m_projectFinish = m_statusStart = m_statusFinish = date::Date();
    }
    ClearMovingTaskColors();
    // Forces UpdateScale to measure again even if transform, font and settings are the same. The
    // project's first day of the week affects the measurement but is not among the compared
    // inputs.
    m_scaleInputs.reset();
    ApplySize();
    UpdateScale();
    update();
}

void CalendarAxis::SetOrientation(Qt::Orientation orientation)
{
    // The base class takes the new orientation first, because ApplySize asks IsHorizontal to
    // decide which dimension to fix.
    Axis::SetOrientation(orientation);
    ApplySize();
}

// Counts the settings, not the effective kinds, so the axis keeps its thickness while zooming even
// if an Automatic row ends up empty. Settings of Automatic, None and Day reserve 2 * 20 = 40
// pixels.
void CalendarAxis::ApplySize()
{
    int size = 0;
    for (Kind setting : {m_topSetting, m_midSetting, m_bottomSetting}) {
        if (setting != Kind::None) {
            size += kRowSize;
        }
    }
    // Lifts the limits of an earlier call. A switch from horizontal to vertical would otherwise
    // keep the old fixed height in addition to the new fixed width.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (IsHorizontal()) {
        setFixedHeight(size);
    } else {
        setFixedWidth(size);
    }
}

// Maps the minimum date to 0 and the maximum date to 1. The date must be valid, so callers holding
// optional dates test them first.
double CalendarAxis::MapToScene(const date::Date& date) const
{
    ASSERT(date.IsValid());
    return date::MapDateToRange(date, date::Date::GetMinimum(), date::Date::GetMaximum(), 0.0, 1.0);
}

double CalendarAxis::ToCoordinate(const QVariant& value) const
{
    return MapToScene(ToDate(value.toDateTime()));
}

// Unlike DateAt, this does not clamp. A coordinate for which the mapping throws a date exception
// comes back as an invalid QDateTime.
QVariant CalendarAxis::ToValue(double coordinate) const
{
    try {
        return ToQDateTime(
            date::MapRangeToDate(coordinate, 0.0, 1.0, date::Date::GetMinimum(), date::Date::GetMaximum()), false);
    } catch (const date::Exception&) {
        return QDateTime();
    }
}

int CalendarAxis::GetValueType() const
{
    return QMetaType::QDateTime;
}

// Length of one day in scene units, measured from the project's start; 0 without a project.
double CalendarAxis::GetMinimumViewExtent() const
{
    const domain::Project* project = GetProject();
    if (project == nullptr) {
        return 0.0;
    }
    const date::Date start = project->startTime.Get();
    date::Date next = start;
    next.AddDays(1);
    return MapToScene(next) - MapToScene(start);
}

double CalendarAxis::GetContentsMargin() const
{
    return 0.1;
}

int CalendarAxis::ToPixel(const date::Date& date) const
{
    const double c = MapToScene(date);
    // The same value goes in as x and y, so one mapping serves both orientations and the unused
    // half of the result is dropped.
    const QPoint pixel = GetSceneWidget().MapFromScene(QPointF(c, c));
    return IsHorizontal() ? pixel.x() : pixel.y();
}

// Compares the enumerators themselves, so the answer relies on their order running from fine to
// coarse. If no row is shown the result is Day.
CalendarAxis::IntervalKind CalendarAxis::GetFinestInterval() const
{
    Kind finest = Kind::None;
    for (Kind kind : {m_topInterval, m_midInterval, m_bottomInterval}) {
        if (kind != Kind::None && (finest == Kind::None || kind < finest)) {
            finest = kind;
        }
    }
    return finest == Kind::None ? Kind::Day : finest;
}

// Takes the lowest row that is shown and does not compare the kinds: with Month on top and Year at
// the bottom the result is Year. DrawGrid uses it as the granularity of the holiday shading.
date::Interval CalendarAxis::GetFinestDateInterval() const
{
    for (Kind kind : {m_bottomInterval, m_midInterval, m_topInterval}) {
        if (kind != Kind::None) {
            return FitToInterval(kind);
        }
    }
    return date::Interval::Day;
}

// Derives the three borders used by DrawMovingTaskColors, replacing a missing task date with the
// project's start or finish, or for yellow with the red border. It does not request a repaint
// itself.
void CalendarAxis::SetMovingTaskColors(const domain::Task& task)
{
    const date::Date earliest = task.earliestFreeStart.Get();
    m_allowedBegin = earliest.IsValid() ? earliest : m_projectStart;
    const date::Date lateFinish = task.GetLateFinish();
    m_redBegin = lateFinish.IsValid() ? lateFinish : m_projectFinish;
    const date::Date freeFinish = task.GetLatestFreeFinish();
    m_yellowBegin = freeFinish.IsValid() ? freeFinish : m_redBegin;
    // Keeps the borders in order so the dark band cannot cover the yellow one. With an earliest
    // free start of 10 March and a latest free finish of 8 March, the dark band ends on 8 March.
    if (m_yellowBegin < m_allowedBegin) {
        m_allowedBegin = m_yellowBegin;
    }
}

void CalendarAxis::ClearMovingTaskColors()
{
    // An invalid m_allowedBegin is the sign that no task is being moved. It switches the bands off
    // and lets the status span be drawn again.
    m_allowedBegin = m_yellowBegin = m_redBegin = date::Date();
}

// Works on the rectangles stored by the last Paint, so before the first paint the fallback below
// answers.
CalendarAxis::IntervalKind CalendarAxis::GetIntervalAt(const QPoint& point) const
{
    // Paint numbers its rectangles by drawn row, without gaps for hidden ones. The kinds are
    // packed the same way so that index i means the same row in both arrays; with the middle row
    // hidden, the bottom kind sits at index 1.
    const std::array<Kind, 3> drawn = [this] {
        std::array<Kind, 3> kinds{Kind::None, Kind::None, Kind::None};
        int count = 0;
        for (Kind kind : {m_topInterval, m_midInterval, m_bottomInterval}) {
            if (kind != Kind::None) {
                kinds[count++] = kind;
            }
        }
        return kinds;
    }();
    for (std::size_t i = 0; i < m_rowRects.size(); ++i) {
        if (!m_rowRects[i].isNull() && m_rowRects[i].contains(point) && drawn[i] != Kind::None) {
            return drawn[i];
        }
    }
    // For a point outside the recorded rows, the lowest row that is shown decides. The result is
    // None when no row is shown.
    if (m_bottomInterval != Kind::None) {
        return m_bottomInterval;
    }
    return m_midInterval != Kind::None ? m_midInterval : m_topInterval;
}

// Reduces the label variants to their common step. Kinds outside Hour to Decade have no step and
// fail the assertion, so callers test with IsDrawable or exclude None first.
date::Interval CalendarAxis::FitToInterval(IntervalKind kind)
{
    switch (kind) {
    case Kind::Hour:
        return date::Interval::Hour;
    case Kind::WeekdayNarrow:
    case Kind::Weekday:
    case Kind::Day:
    case Kind::DayMonthYear:
        return date::Interval::Day;
    case Kind::Week:
    case Kind::WeekMonth:
    case Kind::WeekMonthYear:
    case Kind::WeekNumber:
    case Kind::WeekNumberYear:
        return date::Interval::Week;
    case Kind::MonthNarrow:
    case Kind::Month:
    case Kind::MonthYear:
        return date::Interval::Month;
    case Kind::Quarter:
    case Kind::QuarterYear:
        return date::Interval::Quarter;
    case Kind::Half:
    case Kind::HalfYear:
        return date::Interval::HalfYear;
    case Kind::Year:
        return date::Interval::Year;
    case Kind::Decade:
        return date::Interval::Decade;
    default:
        ASSERT_MSG(false, "false");
    }
    return date::Interval::Invalid;
}

QString CalendarAxis::MakeLabel(IntervalKind kind, const date::Date& date)
{
    return GetInterval(kind).GetString(date);
}

// Both dates are written even when the result is false. Callers must then skip their work, because
// the range is empty or lies beyond the supported dates on one side.
bool CalendarAxis::GetVisibleRange(date::Date& first, date::Date& last) const
{
    first = DateAt(GetVisibleStart());
    last = DateAt(GetVisibleEnd());
    return first.IsValid() && last.IsValid() && first < last;
}

// Serves two purposes with one walk. Without a painter it measures and returns false as soon as a
// label does not fit; with a painter it draws the row and returns true. Sharing the walk keeps the
// measured intervals and labels the same as the drawn ones.
bool CalendarAxis::DrawRow(IntervalKind kind, QPainter* painter, const QRect& row, const date::Date& first,
                           const date::Date& last) const
{
    const TimeInterval& interval = GetInterval(kind);
    const bool horizontal = IsHorizontal();
    const int rowBegin = ToPixel(first);
    const int rowEnd = ToPixel(last) - 1;
    const QFontMetrics metrics(font());
    // Free space demanded beside a label grows with the font: 9 points give 2 * 9 / 6 = 3 pixels.
    const int padding = utils::RoundToInt(2.0 * font().pointSizeF() / 6.0);
    const QColor mid = palette().color(QPalette::Current, QPalette::Mid);
    const QColor text = palette().color(QPalette::Current, QPalette::ButtonText);

    // Starts at or before the visible edge, so a partly visible first interval keeps its label
    // centred over its full length and does not recentre while scrolling.
    date::Date cur = interval.RoundDown(first);
    while (cur < last) {
        // RoundUp leaves a boundary where it is, so the added second is what moves the walk on.
        // From 10:00:00 an hour row rounds 10:00:01 up to 11:00; without it next would equal cur
        // and the loop would not end.
        const date::Date next = interval.RoundUp(cur + date::Seconds(1));
        const int e = ToPixel(cur);
        const int f = ToPixel(next);
        if (painter != nullptr && f <= e) {
            // Intervals within one pixel would all land on it (a fixed hour row over years):
            // go on with the interval under the next pixel instead of walking every one.
            const QPointF scene = GetSceneWidget().MapToScene(QPoint(e + 1, e + 1));
            // Rounding down may lead back to the current interval or an earlier one. Then next is
            // used, so cur grows in every pass and the loop terminates.
            const date::Date skip = interval.RoundDown(DateAt(horizontal ? scene.x() : scene.y()));
            cur = skip > cur ? skip : next;
            continue;
        }
        const QString label = interval.GetString(cur);
        if (painter != nullptr) {
            painter->setPen(mid);
            if (horizontal) {
                painter->drawLine(e, row.top(), e, row.bottom());
            } else {
                painter->drawLine(row.left(), e, row.right(), e);
            }
            painter->setPen(text);
            if (horizontal) {
                painter->drawText(QRect(QPoint(e, row.top()), QPoint(f - 1, row.bottom())), Qt::AlignCenter, label);
            } else {
                // Reads from bottom to top.
                painter->save();
                // Moves the origin to the interval's lower end and turns the painter, so local x
                // runs upwards and local y to the right. The text box is therefore f - e long and
                // as high as the row is wide; e = 100 and f = 140 give a length of 40.
                painter->translate(row.left(), f);
                painter->rotate(-90.0);
                painter->drawText(QRect(QPoint(0, 0), QPoint(f - e - 1, row.right() - row.left())), Qt::AlignCenter,
                                  label);
                painter->restore();
            }
        } else if (metrics.boundingRect(label).width() + padding > f - e) {
            // One label that is too wide rejects the kind: 22 pixels of text plus 3 of padding do
            // not fit into 24. Stopping here also keeps measuring cheap, since hours seen over
            // many years fail at the first interval.
            return false;
        }
        cur = next;
    }
    // Closes the row with a line along its far side and one at the last visible date, neither of
    // which the loop draws.
    if (painter != nullptr) {
        painter->setPen(mid);
        const int end = ToPixel(last);
        if (horizontal) {
            painter->drawLine(rowBegin, row.bottom(), rowEnd, row.bottom());
            painter->drawLine(end, row.top(), end, row.bottom());
        } else {
            painter->drawLine(row.right(), rowBegin, row.right(), rowEnd);
            painter->drawLine(row.left(), end, row.right(), end);
        }
    }
    return true;
}

// Collects the values that decide whether labels fit and that can change between two calls of
// Rebuild. Anything new that influences the measurement belongs here, or UpdateScale will keep an
// outdated choice.
CalendarAxis::ScaleInputs CalendarAxis::GetScaleInputs() const
{
    ScaleInputs inputs;
    inputs.horizontal = IsHorizontal();
    const QTransform& transform = GetSceneWidget().GetTransform();
    inputs.scale = inputs.horizontal ? transform.m11() : transform.m22();
    inputs.offset = inputs.horizontal ? transform.dx() : transform.dy();
    inputs.start = GetVisibleStart();
    inputs.end = GetVisibleEnd();
    inputs.font = font();
    // Day and month names change width with the locale, so a locale change has to trigger a new
    // measurement.
    inputs.locale = QLocale();
    inputs.top = m_topSetting;
    inputs.mid = m_midSetting;
    inputs.bottom = m_bottomSetting;
    return inputs;
}

// Chooses the effective kinds. Rows with a fixed setting take it even if its labels do not fit;
// Automatic rows are filled together, by a different rule for one, two or three of them.
void CalendarAxis::UpdateScale()
{
    ScaleInputs inputs = GetScaleInputs();
    // Measuring walks the visible range once per kind, so it is skipped while nothing relevant has
    // changed. An empty m_scaleInputs never equals the new inputs.
    if (m_scaleInputs == inputs) {
        return;
    }
    m_scaleInputs = std::move(inputs);
    date::Date first;
    date::Date last;
    // The inputs are already stored at this point, so an unusable range leaves the previous kinds
    // in place until the inputs change or Rebuild resets them.
    if (!GetVisibleRange(first, last)) {
        return;
    }
    std::array<bool, kKindCount> fits{};
    for (int i = kFirstKind; i <= kLastKind; ++i) {
        // A kind whose walk throws counts as not fitting, so the remaining kinds are still
        // measured and the axis still gets its rows.
        try {
            fits[i] = DrawRow(static_cast<Kind>(i), nullptr, QRect(), first, last);
        } catch (const date::Exception&) {
            fits[i] = false;
        } catch (const std::out_of_range&) {
            fits[i] = false;
        }
    }
    auto f = [&fits](Kind kind) { return fits[static_cast<int>(kind)]; };

    // Points at the effective members of the Automatic rows, from top to bottom. The coarser kind
    // of a combination can then be assigned to the upper row without knowing which rows are fixed.
    std::array<Kind*, 3> automatic{};
    std::size_t n = 0;
    const std::array<std::pair<Kind, Kind*>, 3> rows{
        {{m_topSetting, &m_topInterval}, {m_midSetting, &m_midInterval}, {m_bottomSetting, &m_bottomInterval}}};
    for (const auto& [setting, effective] : rows) {
        if (setting == Kind::Automatic) {
            automatic[n++] = effective;
        } else {
            *effective = setting;
        }
    }

    if (n == 1) {
        *automatic[0] = Kind::None;
        // A single Automatic row takes the first fitting kind in enumeration order, and stays None
        // if no kind fits.
        for (int i = kFirstKind; i <= kLastKind; ++i) {
            if (fits[i]) {
                *automatic[0] = static_cast<Kind>(i);
                break;
            }
        }
    } else if (n == 2) {
        // If if1 and if2 both fit, the upper Automatic row gets a1 and the lower one a2.
        struct Line {
            Kind if1, if2, a1, a2;
        };
        // Order is significant, as the first match wins. If MonthYear, Week, QuarterYear and Month
        // fit but no hour or day kind does, the lines before MonthYear with Week fail and that
        // pair is taken. The last line tests Year before Decade but assigns Decade to the upper
        // row. With no match, the preset Decade over Year remains.
        static constexpr Line kLines[] = {
            {Kind::DayMonthYear, Kind::Hour, Kind::DayMonthYear, Kind::Hour},
            {Kind::WeekMonthYear, Kind::Weekday, Kind::WeekMonthYear, Kind::Weekday},
            {Kind::WeekMonthYear, Kind::WeekdayNarrow, Kind::WeekMonthYear, Kind::WeekdayNarrow},
            {Kind::MonthYear, Kind::Day, Kind::MonthYear, Kind::Day},
            {Kind::MonthYear, Kind::Week, Kind::MonthYear, Kind::Week},
            {Kind::QuarterYear, Kind::Month, Kind::QuarterYear, Kind::Month},
            {Kind::QuarterYear, Kind::MonthNarrow, Kind::QuarterYear, Kind::MonthNarrow},
            {Kind::HalfYear, Kind::Month, Kind::HalfYear, Kind::Month},
            {Kind::HalfYear, Kind::MonthNarrow, Kind::HalfYear, Kind::MonthNarrow},
            {Kind::Year, Kind::Month, Kind::Year, Kind::Month},
            {Kind::Year, Kind::MonthNarrow, Kind::Year, Kind::MonthNarrow},
            {Kind::Year, Kind::Quarter, Kind::Year, Kind::Quarter},
            {Kind::Year, Kind::Half, Kind::Year, Kind::Half},
            {Kind::Year, Kind::Decade, Kind::Decade, Kind::Year},
        };
        *automatic[0] = Kind::Decade;
        *automatic[1] = Kind::Year;
        for (const Line& line : kLines) {
            if (f(line.if1) && f(line.if2)) {
                *automatic[0] = line.a1;
                *automatic[1] = line.a2;
                break;
            }
        }
    } else if (n == 3) {
        // Starts with the result for when no branch chooses. The three kinds are listed from the
        // top row to the bottom row.
        std::array<Kind, 3> chosen{Kind::Decade, Kind::Year, Kind::Half};
        auto choose = [&chosen](Kind a1, Kind a2, Kind a3) { chosen = {a1, a2, a3}; };
        using enum presentation::CalendarAxisInterval;
        // The first three combinations carry the year inside MonthYear and so do not test Year;
        // everything after the Year test relies on it. If Year, Month, MonthYear and Week fit but
        // no hour or day kind does, the chain ends at Year, Month, Week. The empty branches matter
        // too: they stop the chain so that the defaults are kept.
        if (f(MonthYear) && f(Day) && f(Hour)) {
            choose(MonthYear, Day, Hour);
        } else if (f(MonthYear) && f(Week) && f(Weekday)) {
            choose(MonthYear, Week, Weekday);
        } else if (f(MonthYear) && f(Week) && f(WeekdayNarrow)) {
            choose(MonthYear, Week, WeekdayNarrow);
        } else if (!f(Year)) {
            // The defaults stay.
        } else if (f(Month) && f(Day)) {
            choose(Year, Month, Day);
        } else if (f(Month) && f(Week)) {
            choose(Year, Month, Week);
        } else if (f(Month) && f(Quarter)) {
            choose(Year, Quarter, Month);
        } else if (f(Month) && f(Half)) {
            choose(Year, Half, Month);
        } else if (f(Month) && f(Decade)) {
            choose(Decade, Year, Month);
        } else if (f(Month)) {
            // The defaults stay.
        } else if (f(Quarter) && f(MonthNarrow)) {
            choose(Year, Quarter, MonthNarrow);
        } else if (f(Half) && f(MonthNarrow)) {
            choose(Year, Half, MonthNarrow);
        } else if (f(Half) && f(Decade) && f(Quarter)) {
            choose(Decade, Year, Quarter);
        } else if (f(Half) && f(Decade)) {
            choose(Decade, Year, Half);
        } else if (f(Decade) && f(MonthNarrow)) {
            choose(Decade, Year, MonthNarrow);
        } else if (f(Decade) && f(Quarter)) {
            choose(Decade, Year, Quarter);
        }
        for (std::size_t i = 0; i < 3; ++i) {
            *automatic[i] = chosen[i];
        }
    }
    for (Kind* effective : {&m_topInterval, &m_midInterval, &m_bottomInterval}) {
        if (*effective == Kind::Automatic) {
            *effective = Kind::None;
        }
    }
}

// Both ends are inclusive, because a QRect built from two points contains both. Callers with an
// exclusive end pass one pixel less: 100 and 139 give a band 40 pixels long.
QRect CalendarAxis::MakeBand(int begin, int end, int across0, int across1) const
{
    return IsHorizontal() ? QRect(QPoint(begin, across0), QPoint(end, across1))
                          : QRect(QPoint(across0, begin), QPoint(across1, end));
}

// Paints with the kinds UpdateScale last chose and does not measure anything itself.
void CalendarAxis::Paint(QPainter& painter, const QRect& rect)
{
    ASSERT(!IsReversed());
    const bool horizontal = IsHorizontal();
    const int across0 = horizontal ? rect.top() : rect.left();
    const int across1 = horizontal ? rect.bottom() : rect.right();
    // The hover highlight is filled first so that the row lines and labels appear on top of it.
    if (m_hoverBegin.IsValid() && m_hoverEnd.IsValid()) {
        painter.fillRect(MakeBand(ToPixel(m_hoverBegin), ToPixel(m_hoverEnd) - 1, across0, across1),
                         GetHighlightColor(palette(), 0.2));
    }
    date::Date first;
    date::Date last;
    if (!GetVisibleRange(first, last)) {
        return;
    }
    std::array<Kind, 3> drawn{};
    int count = 0;
    for (Kind kind : {m_topInterval, m_midInterval, m_bottomInterval}) {
        if (IsDrawable(kind)) {
            drawn[count++] = kind;
        }
    }
    // Cleared before the row count is tested, so hit testing does not find old rectangles when no
    // row is drawn any more.
    m_rowRects = {};
    if (count == 0) {
        return;
    }
    // The thickness is shared among the drawn rows. If just one of two configured rows is shown,
    // it gets the full 40 pixels; pixels left over by the integer division stay empty at the far
    // side.
    const int size = (across1 - across0 + 1) / count;
    for (int k = 0; k < count; ++k) {
        const int start = across0 + k * size;
        const QRect row = horizontal ? QRect(rect.left(), start, rect.width(), size)
                                     : QRect(start, rect.top(), size, rect.height());
        DrawRow(drawn[k], &painter, row, first, last);
        m_rowRects[k] = row;
    }
}

void CalendarAxis::DrawGridLines(QPainter& painter, const QRect& rect, IntervalKind kind, const date::Date& first,
                                 const date::Date& last) const
{
    painter.setPen(GetGridColor());
    // No boundary is expected at this pixel, so the first line is not mistaken for a repeat.
    int previous = std::numeric_limits<int>::min();
    // Passing the project's week start makes the week lines coincide with the intervals of the
    // axis rows.
    for (const date::Date& boundary :
         date::GetIntervalBoundaries(first, last, FitToInterval(kind), GetWeekStart())) {
        const int p = ToPixel(boundary);
        // Lines denser than the pixels would be drawn over each other.
        if (p == previous) {
            continue;
        }
        previous = p;
        if (IsHorizontal()) {
            painter.drawLine(p, rect.top(), p, rect.bottom());
        } else {
            painter.drawLine(rect.left(), p, rect.right(), p);
        }
    }
}

// Layers are painted from back to front: holidays, grid lines, status span, project limits, then
// the bands of a moved task. The fills are translucent, so what lies beneath stays visible.
void CalendarAxis::DrawGrid(QPainter& painter, const QRect& rect)
{
    if (!IsDrawable(m_topInterval)) {
        return;
    }
    date::Date first;
    date::Date last;
    if (!GetVisibleRange(first, last)) {
        return;
    }
    const bool horizontal = IsHorizontal();
    const int across0 = horizontal ? rect.top() : rect.left();
    const int across1 = horizontal ? rect.bottom() : rect.right();
    auto band = [&](const date::Date& begin, const date::Date& end) {
        // The length excludes the end pixel, so two bands that meet at a date neither overlap nor
        // leave a gap.
        const int b = ToPixel(begin);
        const int length = ToPixel(end) - b;
        return horizontal ? QRect(b, rect.top(), length, rect.height()) : QRect(rect.left(), b, rect.width(), length);
    };

    if (m_calendar != nullptr) {
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 30));
        // The granularity follows the lowest shown row, so the shading asked for matches the
        // intervals the user currently sees.
        for (const auto& [begin, end] :
             date::GetHolidays(*m_calendar, first, last, GetFinestDateInterval(), GetWeekStart())) {
            painter.drawRect(band(begin, end));
        }
        painter.restore();
    }

    DrawGridLines(painter, rect, m_topInterval, first, last);
    // The setting counts as well as the effective kind: a setting numbered below Hour adds no
    // lines, even if UpdateScale chose a drawable kind for that row. The top row has no such
    // condition.
    if (static_cast<int>(m_midSetting) >= kFirstKind && IsDrawable(m_midInterval)) {
        DrawGridLines(painter, rect, m_midInterval, first, last);
    }
    if (static_cast<int>(m_bottomSetting) >= kFirstKind && IsDrawable(m_bottomInterval)) {
        DrawGridLines(painter, rect, m_bottomInterval, first, last);
    }

    // The span is hidden while a task is being moved. If one end is missing, the project's start
    // or finish takes its place: a status finish of 15 May alone shades from the project's start
    // to 15 May.
    if ((m_statusStart.IsValid() || m_statusFinish.IsValid()) && !m_allowedBegin.IsValid()) {
        const domain::Project* project = GetProject();
        date::Date start = m_statusStart;
        date::Date finish = m_statusFinish;
        if (!start.IsValid() && project != nullptr) {
            start = project->startTime.Get();
        }
        if (!finish.IsValid() && project != nullptr) {
            finish = project->GetFinishTime();
        }
        if (start.IsValid() && finish.IsValid()) {
            painter.save();
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 255, 0, 63));
            const int b = ToPixel(start);
            const int length = ToPixel(finish) - b;
            painter.drawRect(horizontal ? QRect(b, across0, length, across1) : QRect(across0, b, across1, length));
            painter.restore();
        }
    }

    painter.setPen(QPen(QBrush(Qt::red, Qt::SolidPattern), 1.0, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin));
    for (const date::Date& date : {m_projectStart, m_projectFinish}) {
        if (date.IsValid()) {
            const int p = ToPixel(date);
            if (horizontal) {
                painter.drawLine(p, rect.top(), p, rect.bottom());
            } else {
                painter.drawLine(rect.left(), p, rect.right(), p);
            }
        }
    }
    DrawMovingTaskColors(painter, rect);
}

// Paints up to three bands and leaves the permitted time clear. With borders at 3, 10 and 14 May,
// the time before the 3rd is dark, the 3rd to the 10th stays clear, the 10th to the 14th is yellow
// and the rest is red.
void CalendarAxis::DrawMovingTaskColors(QPainter& painter, const QRect& rect) const
{
    if (!m_allowedBegin.IsValid()) {
        return;
    }
    ASSERT(m_redBegin.IsValid());
    ASSERT(m_yellowBegin.IsValid());
    const bool horizontal = IsHorizontal();
    auto band = [&](const date::Date& begin, const date::Date& end) {
        const int b = ToPixel(begin);
        const int length = ToPixel(end) - b;
        return horizontal ? QRect(b, rect.top(), length, rect.height()) : QRect(rect.left(), b, rect.width(), length);
    };
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.fillRect(band(date::Date::GetMinimum(), m_allowedBegin), WithAlpha(Qt::black, 0.2));
    // When both borders fall on one pixel, as they do if the free finish was missing, there is no
    // yellow band to paint.
    if (ToPixel(m_yellowBegin) != ToPixel(m_redBegin)) {
        painter.fillRect(band(m_yellowBegin, m_redBegin), WithAlpha(Qt::yellow, 0.2));
    }
    painter.fillRect(band(m_redBegin, date::Date::GetMaximum()), WithAlpha(Qt::red, 0.2));
    painter.restore();
}

// Axis and scene are separate widgets, so a change of the status span, which is drawn with the
// grid, needs an update of both.
void CalendarAxis::RepaintView()
{
    update();
    GetSceneWidget().update();
}

void CalendarAxis::mouseMoveEvent(QMouseEvent* event)
{
    Axis::mouseMoveEvent(event);
    // Date arithmetic can throw, and Qt does not support exceptions leaving an event handler,
    // hence the barrier here and in the other handlers that calculate or commit.
    RunBehindBarrier([&] {
        const Kind kind = GetIntervalAt(event->position().toPoint());
        // Stay invalid when no drawable row applies, which clears the hovered interval below.
        date::Date begin;
        date::Date end;
        if (IsDrawable(kind)) {
            const double along = IsHorizontal() ? event->position().x() : event->position().y();
            const int pixel = utils::RoundToInt(along);
            const QPointF scene = GetSceneWidget().MapToScene(QPoint(pixel, pixel));
            const date::Date date = ClampToRange(DateAt(IsHorizontal() ? scene.x() : scene.y()));
            const TimeInterval& interval = GetInterval(kind);
            // The hover covers the whole interval under the pointer: 10:20 over an hour row gives
            // 10:00 to 11:00.
            begin = interval.RoundDown(date);
            end = interval.RoundUp(date);
        }
        bool changed = false;
        if (begin != m_hoverBegin) {
            m_hoverBegin = begin;
            changed = true;
        }
        if (end != m_hoverEnd) {
            m_hoverEnd = end;
            changed = true;
        }
        // The moving end of the drag follows the end of the hovered interval, while m_statusStart
        // keeps the value from the button press.
        if (m_dragging) {
            m_statusFinish = m_hoverEnd;
        }
        if (changed || m_dragging) {
            RepaintView();
        }
    });
}

void CalendarAxis::leaveEvent(QEvent* event)
{
    Axis::leaveEvent(event);
    m_hoverBegin = m_hoverEnd = date::Date();
    // The hover highlight is painted in the axis alone, so the scene needs no repaint here.
    update();
}

void CalendarAxis::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    // Only the left button sets the status span; others (a context click) leave it alone.
    if (event->button() != Qt::LeftButton) {
        return;
    }
    m_dragging = true;
    // The start comes from the last mouse move, not from the press position. m_statusFinish keeps
    // its old value until the pointer moves: with a span of 1 to 20 May, a click on 5 May without
    // moving yields 5 to 20 May.
    m_statusStart = m_hoverBegin;
}

void CalendarAxis::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // The release that follows a double click arrives without a drag in progress and must not
    // commit anything.
    if (event->button() != Qt::LeftButton || !m_dragging) {
        return;
    }
    // Reset before the commit, so a failure in it does not leave the axis in drag mode.
    m_dragging = false;
    RunBehindBarrier([this] { CommitStatusDrag(); });
}

// Writes the dragged span to the project if both ends are known, then reloads the members from the
// project in either case. A drag with a missing end therefore changes nothing and its preview
// disappears.
void CalendarAxis::CommitStatusDrag()
{
    domain::Project* project = GetProject();
    if (project != nullptr && m_statusStart.IsValid() && m_statusFinish.IsValid()) {
        // A drag back onto its start clears the span.
        if (m_statusStart == m_statusFinish) {
            // Pressing on 10 May in a day row sets the start to 10 May; moving back to 9 May makes
            // the finish the end of that day, again 10 May. Equal ends become two invalid dates,
            // which are stored as "no span".
            m_statusStart = m_statusFinish = date::Date();
        }
        // Both dates change within one transaction, so they form a single step under one name.
        Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
        // A drag may run towards earlier dates, so the ends are sorted before they are stored.
        project->statusStartTime.Set(std::min(m_statusStart, m_statusFinish));
        project->statusFinishTime.Set(std::max(m_statusStart, m_statusFinish));
        transaction.Commit(tr("Change status dates"));
    }
    // The project's span until the refresh rebuilds the axis, not a half-made drag.
    m_statusStart = project != nullptr ? project->statusStartTime.Get() : date::Date();
    m_statusFinish = project != nullptr ? project->statusFinishTime.Get() : date::Date();
    RepaintView();
}

void CalendarAxis::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The first click of the pair has acted as a click already; the double click only
    // zooms, so it neither starts a drag nor commits a second step.
    event->accept();
    // The zoom target is the hovered interval, so there is nothing to do if none is known.
    if (event->button() != Qt::LeftButton || !m_hoverBegin.IsValid() || !m_hoverEnd.IsValid()) {
        return;
    }
    RunBehindBarrier([this] {
        SceneWidget& scene = GetSceneWidget();
        // Starts from the current view rectangle and replaces just the two sides along the axis,
        // leaving the extent in the other direction as it was.
        QRectF rect = scene.GetViewRect();
        const double from = MapToScene(m_hoverBegin);
        const double to = MapToScene(m_hoverEnd);
        if (IsHorizontal()) {
            rect.setLeft(from);
            rect.setRight(to);
        } else {
            rect.setTop(from);
            rect.setBottom(to);
        }
        scene.SetViewRect(rect);
    });
}

}  // namespace mw::gui
