/*
 * Sets up, copies and observes the options of the time-location view. The layer list, active
 * location and filters are left to the ViewSettings base, while the options here are plain values
 * apart from the calendar, which is a reference to an object owned elsewhere.
 */
#include "presentation/views/TimeLocationViewSettings.h"

#include "domain/scheduling/Calendar.h"
#include "presentation/filters/Criterion.h"
#include "presentation/filters/Filter.h"
#include "presentation/filters/ObjectFilter.h"

namespace mw::presentation {

TimeLocationViewSettings::TimeLocationViewSettings(StateManager& manager, const ObjectIdType& objectId)
    : ViewSettings(manager, objectId),
      calendar{this, nullptr},
      calendarAxisTopInterval{this, CalendarAxisInterval::Automatic},
      calendarAxisMidInterval{this, CalendarAxisInterval::Automatic},
      calendarAxisBottomInterval{this, CalendarAxisInterval::None},
      displayMode{this, PLAN},
      showTaskLabels{this, true},
      showSumTaskRectangles{this, false},
      showCriticalPath{this, false},
      showMaterialDependencies{this, false}
{
}

// Starts with the same defaults as the restoring constructor above, so a change to one belongs in
// both. The base differs: it picks a default location and filter here, which requires the project
// to have its Settings already.
TimeLocationViewSettings::TimeLocationViewSettings(domain::Object& parent)
    : ViewSettings(parent),
      calendar{this, nullptr},
      calendarAxisTopInterval{this, CalendarAxisInterval::Automatic},
      calendarAxisMidInterval{this, CalendarAxisInterval::Automatic},
      calendarAxisBottomInterval{this, CalendarAxisInterval::None},
      displayMode{this, PLAN},
      showTaskLabels{this, true},
      showSumTaskRectangles{this, false},
      showCriticalPath{this, false},
      showMaterialDependencies{this, false}
{
}

// The copy refers to the same calendar as `other`; no calendar is cloned. The base starts the copy
// with a fresh layer list that holds only the null entry.
TimeLocationViewSettings::TimeLocationViewSettings(const TimeLocationViewSettings& other)
    : ViewSettings(other),
      calendar{this, other.calendar()},
      calendarAxisTopInterval{this, other.calendarAxisTopInterval()},
      calendarAxisMidInterval{this, other.calendarAxisMidInterval()},
      calendarAxisBottomInterval{this, other.calendarAxisBottomInterval()},
      displayMode{this, other.displayMode()},
      showTaskLabels{this, other.showTaskLabels()},
      showSumTaskRectangles{this, other.showSumTaskRectangles()},
      showCriticalPath{this, other.showCriticalPath()},
      showMaterialDependencies{this, other.showMaterialDependencies()}
{
}

TimeLocationViewSettings::~TimeLocationViewSettings() = default;

void TimeLocationViewSettings::RestoreSubjects()
{
    ViewSettings::RestoreSubjects();
    // Clears the reference when the calendar is destroyed, so the view falls back to having none
    // and does not keep a dangling pointer.
    WhenDestroyedNullify(calendar);
}

}  // namespace mw::presentation
