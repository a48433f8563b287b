#pragma once

#include <vector>

#include "domain/core/Object.h"

namespace mw::domain {
class Project;
}

namespace mw::presentation {

class ChartViewSettings;
class Filter;
class GanttViewSettings;
class LocationLayout;
class MapViewSettings;
class MassCurveViewSettings;
class MassHaulViewSettings;
class ObjectGridViewSettings;
class PrintSettings;
class ProjectViewSettings;
class ResourceGraphViewSettings;
class TimeLocationViewSettings;

/// The project's one, invisible presentation settings: owner of the default filter, the
/// settings of every view, one grid settings object per object table and the print
/// settings, each held by a read-only property and created by Initialize when missing.
/// Its other children are the user's filters, root location layouts, charts, mass curves
/// and reports.
///
/// Nine of the owned objects are guarded: destroying one while the settings live fails
/// with Indestructible. The resource graph and grid settings are not; when one of them is
/// destroyed a new one with defaults takes its place in the same transaction.
class Settings : public domain::Object {
public:
    Settings(StateManager& manager, const ObjectIdType& objectId);
    /// A new child of `parent` (the project); the owned objects appear when NotifyCreated
    /// runs Initialize.
    explicit Settings(domain::Object& parent);
    /// Clones of the owned objects but the resource graph view settings (Initialize makes
    /// a new one); user filters, layouts, charts and mass curves are not copied.
    Settings(const Settings& other);
    ~Settings() override;

    MW_OBJECT_CLASS(Settings, domain::Object, "mw::presentation::Settings", "72c76a44-6b37-537e-ad7e-60f47a0d1b18", 1)

    void CheckObject() const override;
    /// Creates each owned object that is still null.
    void Initialize() override;
    void ManageState(Memento& memento) override;
    bool IsInvisible() const override;

    /// The grid settings of the task, material, resource, haul resource, location,
    /// intersection or usage break class; any other class id fails the internal check.
    const ObjectGridViewSettings* GetObjectGridViewSettings(const ClassIdType& classId) const;
    ObjectGridViewSettings* GetObjectGridViewSettings(const ClassIdType& classId);
    /// The classes that have a grid view, in the order of the grid properties.
    static std::vector<ClassIdType> GetGridViewClassIds();

    /// The children of one type, in child order: Filter (the default filter included)
    /// and LocationLayout.
    template <class T>
    std::vector<T*> GetChildObjects() const;
    std::vector<Filter*> GetFilters() const;
    std::vector<LocationLayout*> GetLocationLayouts() const;

protected:
    void RestoreSubjects() override;

private:
    void OnObjectCreated(serialization::StateObject* object);
    /// Keeps the map view's layers in step with the project's locations.
    void AddMissingLocations();

public:
    domain::ReadValueProperty<Filter*, "defaultFilter"> defaultFilter;
    domain::ReadValueProperty<ProjectViewSettings*, "projectViewSettings"> projectViewSettings;
    domain::ReadValueProperty<GanttViewSettings*, "ganttViewSettings"> ganttViewSettings;
    domain::ReadValueProperty<MassHaulViewSettings*, "massHaulViewSettings"> massHaulViewSettings;
    domain::ReadValueProperty<TimeLocationViewSettings*, "timeLocationViewSettings"> timeLocationViewSettings;
    domain::ReadValueProperty<MassCurveViewSettings*, "massCurveViewSettings"> massCurveViewSettings;
    domain::ReadValueProperty<ResourceGraphViewSettings*, "resourceGraphViewSettings"> resourceGraphViewSettings;
    domain::ReadValueProperty<MapViewSettings*, "mapViewSettings"> mapViewSettings;
    domain::ReadValueProperty<ChartViewSettings*, "chartViewSettings"> chartViewSettings;
    domain::ReadValueProperty<ObjectGridViewSettings*, "taskGridViewSettings"> taskGridViewSettings;
    domain::ReadValueProperty<ObjectGridViewSettings*, "materialGridViewSettings"> materialGridViewSettings;
    domain::ReadValueProperty<ObjectGridViewSettings*, "resourceGridViewSettings"> resourceGridViewSettings;
    domain::ReadValueProperty<ObjectGridViewSettings*, "haulResourceGridViewSettings"> haulResourceGridViewSettings;
    domain::ReadValueProperty<ObjectGridViewSettings*, "locationGridViewSettings"> locationGridViewSettings;
    domain::ReadValueProperty<ObjectGridViewSettings*, "intersectionGridViewSettings"> intersectionGridViewSettings;
    domain::ReadValueProperty<ObjectGridViewSettings*, "usageBreakGridViewSettings"> usageBreakGridViewSettings;
    domain::ReadValueProperty<PrintSettings*, "printSettings"> printSettings;
};

template <>
std::vector<Filter*> Settings::GetChildObjects<Filter>() const;
template <>
std::vector<LocationLayout*> Settings::GetChildObjects<LocationLayout>() const;

/// The project's presentation settings: its first child that is a Settings; null when
/// there is none.
Settings* FindSettings(const domain::Project& project);

}  // namespace mw::presentation
