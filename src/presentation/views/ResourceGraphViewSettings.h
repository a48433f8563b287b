#pragma once

#include <unordered_set>

#include "presentation/views/TimeLocationViewSettings.h"

namespace mw::presentation {

/// The options of the resource graph view: which resources and haul resources it shows,
/// its legend and violations, and its calendar axis.
class ResourceGraphViewSettings : public ViewSettings {
public:
    /// Resources and haul resources; not owned.
    using ResourceSet = std::unordered_set<const domain::Object*>;

    ResourceGraphViewSettings(StateManager& manager, const ObjectIdType& objectId);
    explicit ResourceGraphViewSettings(domain::Object& parent);
    ResourceGraphViewSettings(const ResourceGraphViewSettings& other);
    ~ResourceGraphViewSettings() override;

    MW_OBJECT_CLASS(ResourceGraphViewSettings, ViewSettings, "mw::presentation::ResourceGraphViewSettings",
                    "b8f4ddae-4fba-4905-ba67-78cd6a8d982a", 1)

    bool HasResource(const domain::Object* resource) const;
    /// Marks the object changed and inserts; no log line, no changed signal.
    void AddResource(const domain::Object* resource);
    /// Marks the object changed and removes; no log line, no changed signal.
    void RemoveResource(const domain::Object* resource);

protected:
    void RestoreSubjects() override;

public:
    domain::ValueProperty<ResourceSet, "resources"> resources;
    domain::ValueProperty<bool, "showLegend"> showLegend;
    domain::ValueProperty<bool, "showViolations"> showViolations;
    domain::ValueProperty<const domain::Calendar*, "calendar"> calendar;
    domain::ValueProperty<CalendarAxisInterval, "calendarAxisTopInterval"> calendarAxisTopInterval;
    domain::ValueProperty<CalendarAxisInterval, "calendarAxisMidInterval"> calendarAxisMidInterval;
    domain::ValueProperty<CalendarAxisInterval, "calendarAxisBottomInterval"> calendarAxisBottomInterval;
};

}  // namespace mw::presentation
