#include "presentation/views/ResourceGraphViewSettings.h"

#include "domain/scheduling/Calendar.h"
#include "presentation/filters/Criterion.h"
#include "presentation/filters/Filter.h"
#include "presentation/filters/ObjectFilter.h"

namespace mw::presentation {

ResourceGraphViewSettings::ResourceGraphViewSettings(StateManager& manager, const ObjectIdType& objectId)
    : ViewSettings(manager, objectId),
      resources{this},
      showLegend{this, true},
      showViolations{this, true},
      calendar{this, nullptr},
      calendarAxisTopInterval{this, CalendarAxisInterval::Automatic},
      calendarAxisMidInterval{this, CalendarAxisInterval::Automatic},
      calendarAxisBottomInterval{this, CalendarAxisInterval::None}
{
}

ResourceGraphViewSettings::ResourceGraphViewSettings(domain::Object& parent)
    : ViewSettings(parent),
      resources{this},
      showLegend{this, true},
      showViolations{this, true},
      calendar{this, nullptr},
      calendarAxisTopInterval{this, CalendarAxisInterval::Automatic},
      calendarAxisMidInterval{this, CalendarAxisInterval::Automatic},
      calendarAxisBottomInterval{this, CalendarAxisInterval::None}
{
}

ResourceGraphViewSettings::ResourceGraphViewSettings(const ResourceGraphViewSettings& other)
    : ViewSettings(other),
      resources{this, other.resources()},
      showLegend{this, other.showLegend()},
      showViolations{this, other.showViolations()},
      calendar{this, other.calendar()},
      calendarAxisTopInterval{this, other.calendarAxisTopInterval()},
      calendarAxisMidInterval{this, other.calendarAxisMidInterval()},
      calendarAxisBottomInterval{this, other.calendarAxisBottomInterval()}
{
}

ResourceGraphViewSettings::~ResourceGraphViewSettings() = default;

bool ResourceGraphViewSettings::HasResource(const domain::Object* resource) const
{
    return resources().count(resource) != 0;
}

void ResourceGraphViewSettings::AddResource(const domain::Object* resource)
{
    NotifyChange();
    resources.GetMutable().insert(resource);
    RestoreSubjects();
}

void ResourceGraphViewSettings::RemoveResource(const domain::Object* resource)
{
    NotifyChange();
    resources.GetMutable().erase(resource);
    RestoreSubjects();
}

void ResourceGraphViewSettings::RestoreSubjects()
{
    ViewSettings::RestoreSubjects();
    WhenDestroyedRemoveFromContainer(resources.GetMutable());
    WhenDestroyedNullify(calendar);
}

}  // namespace mw::presentation
