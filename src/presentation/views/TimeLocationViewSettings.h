/*
 * Declares the options of the time-location view and the interval type for the rows of a calendar
 * axis, which the resource graph view settings use as well. The three interval properties describe
 * one axis from top to bottom and are independent of each other.
 */
#pragma once

#include <cstdint>

#include <boost/describe/enum.hpp>

#include "presentation/views/ViewSettings.h"

namespace mw::domain {
class Calendar;
}

namespace mw::presentation {

/// The interval of one row of a calendar axis; a `None` row is not drawn.
enum class CalendarAxisInterval : std::int32_t {
    None = 0,
    // The starting value of the top and middle rows; the bottom row starts as `None`, so a new
    // view has two axis rows.
    Automatic = 1,
    Hour = 2,
    WeekdayNarrow = 3,
    Weekday = 4,
    Day = 5,
    DayMonthYear = 6,
    Week = 7,
    WeekMonth = 8,
    WeekMonthYear = 9,
    WeekNumber = 10,
    WeekNumberYear = 11,
    MonthNarrow = 12,
    Month = 13,
    MonthYear = 14,
    Quarter = 15,
    QuarterYear = 16,
    Half = 17,
    HalfYear = 18,
    Year = 19,
    Decade = 20,
    Max = 21,
};
// Boost.Describe knows only the enumerators named here, so a new one has to be added to this list
// as well as to the enum, or code that goes by the description will not see it.
BOOST_DESCRIBE_ENUM(CalendarAxisInterval, None, Automatic, Hour, WeekdayNarrow, Weekday, Day, DayMonthYear, Week,
                    WeekMonth, WeekMonthYear, WeekNumber, WeekNumberYear, MonthNarrow, Month, MonthYear, Quarter,
                    QuarterYear, Half, HalfYear, Year, Decade, Max)

/// The options of the time-location view. The calendar axis reads `calendar` and the
/// three `calendarAxis...Interval` properties by name.
class TimeLocationViewSettings : public ViewSettings {
public:
    TimeLocationViewSettings(StateManager& manager, const ObjectIdType& objectId);
    explicit TimeLocationViewSettings(domain::Object& parent);
    // Every property below must be initialised in this constructor and in the two above; one left
    // out here would not carry its value over to a copy.
    TimeLocationViewSettings(const TimeLocationViewSettings& other);
    ~TimeLocationViewSettings() override;

    MW_OBJECT_CLASS(TimeLocationViewSettings, ViewSettings, "mw::presentation::TimeLocationViewSettings",
                    "f244b883-fa77-4c96-8194-6d9b8e66db48", 1)

protected:
    // Adds the calendar to the objects that the base follows.
    void RestoreSubjects() override;

public:
    /// Null: no non-working periods are shaded.
    domain::ValueProperty<const domain::Calendar*, "calendar"> calendar;
    domain::ValueProperty<CalendarAxisInterval, "calendarAxisTopInterval"> calendarAxisTopInterval;
    domain::ValueProperty<CalendarAxisInterval, "calendarAxisMidInterval"> calendarAxisMidInterval;
    domain::ValueProperty<CalendarAxisInterval, "calendarAxisBottomInterval"> calendarAxisBottomInterval;
    // Starts as `PLAN`.
    domain::ValueProperty<DisplayMode, "displayMode"> displayMode;
    domain::ValueProperty<bool, "showTaskLabels"> showTaskLabels;
    domain::ValueProperty<bool, "showSumTaskRectangles"> showSumTaskRectangles;
    domain::ValueProperty<bool, "showCriticalPath"> showCriticalPath;
    domain::ValueProperty<bool, "showMaterialDependencies"> showMaterialDependencies;
};

}  // namespace mw::presentation
