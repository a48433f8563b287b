/*
 * Builds the set of view, grid, filter and print settings that a project owns, and keeps it
 * complete while the project is edited. Initialize is the one place that makes missing objects: it
 * fills null properties and leaves set ones alone, so creation, validation and the replacement of
 * a destroyed child can all go through it. RestoreSubjects then connects the reactions that guard
 * or replace these objects and listens for newly created ones. Locations reach the map view one at
 * a time through OnObjectCreated or in bulk through AddMissingLocations. CheckObject states the
 * resulting rules, above all that project and map view name the same locations.
 */
#include "presentation/views/Settings.h"

#include <unordered_set>
#include <vector>

#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/HaulResource.h"
#include "domain/scheduling/Resource.h"
#include "domain/scheduling/UsageBreak.h"
#include "domain/tasks/Task.h"
#include "presentation/charts/LocationLayout.h"
#include "presentation/filters/Criterion.h"
#include "presentation/filters/Filter.h"
#include "presentation/filters/ObjectFilter.h"
#include "presentation/reports/PrintSettings.h"
#include "presentation/views/ChartViewSettings.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/MapViewSettings.h"
#include "presentation/views/MassCurveViewSettings.h"
#include "presentation/views/MassHaulViewSettings.h"
#include "presentation/views/ObjectGridViewSettings.h"
#include "presentation/views/ResourceGraphViewSettings.h"
#include "presentation/views/TimeLocationViewSettings.h"
#include "presentation/views/ViewSettings.h"
#include "serialization/Memento.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"
#include "utils/Exception.h"

namespace mw::presentation {

namespace {

/// A new owned object under `settings`, announced; deleted again when the announcement fails.
template <class T, class... A>
T* MakeChild(Settings& settings, A&&... arguments)
{
    // Passing `settings` as the parent makes the new object its child, and that is what gives it
    // an owner; the property that later receives the pointer does not own it. Further arguments go
    // to the constructor after the parent, such as the class id of a grid.
    auto* child = new T(settings, std::forward<A>(arguments)...);
    // The announcement comes before the caller has stored the pointer, so whoever reacts to it
    // still finds the property null.
    domain::AnnounceCreated(child);
    return child;
}

/// A clone of the owned object of `source`, moved under `target`; null for null.
template <class T>
T* CloneChild(const T* source, Settings& target)
{
    if (source == nullptr) {
        return nullptr;
    }
    // The cast relies on Clone returning an object of the source's own class.
    auto* clone = static_cast<T*>(source->Clone());
    // The clone has to hang under the new settings, so that it is destroyed with them and not with
    // the settings it was copied from.
    clone->parent.Set(&target);
    return clone;
}

// Walks up the parent chain, starting with the object itself, and returns the nearest project. An
// object that is not attached to a project gives null, which OnObjectCreated counts on for
// locations made elsewhere.
const domain::Project* FindProjectOf(const domain::Object& object)
{
    for (const domain::Object* current = &object; current != nullptr; current = current->parent()) {
        if (const auto* project = dynamic_cast<const domain::Project*>(current)) {
            return project;
        }
    }
    return nullptr;
}

}  // namespace

// Only direct children are searched. A view settings object made under a parent looks up its
// default filter through this function and asserts that it finds settings, so these must already
// be attached to the project by then.
Settings* FindSettings(const domain::Project& project)
{
    for (domain::Object* child : project.children()) {
        if (auto* settings = dynamic_cast<Settings*>(child)) {
            return settings;
        }
    }
    return nullptr;
}

// ---- identity ----

bool Settings::IsInvisible() const
{
    return true;
}

// ---- construction ----

Settings::Settings(StateManager& manager, const ObjectIdType& objectId)
    : Object(manager, objectId),
      defaultFilter{this, nullptr},
      projectViewSettings{this, nullptr},
      ganttViewSettings{this, nullptr},
      massHaulViewSettings{this, nullptr},
      timeLocationViewSettings{this, nullptr},
      massCurveViewSettings{this, nullptr},
      resourceGraphViewSettings{this, nullptr},
      mapViewSettings{this, nullptr},
      chartViewSettings{this, nullptr},
      taskGridViewSettings{this, nullptr},
      materialGridViewSettings{this, nullptr},
      resourceGridViewSettings{this, nullptr},
      haulResourceGridViewSettings{this, nullptr},
      locationGridViewSettings{this, nullptr},
      intersectionGridViewSettings{this, nullptr},
      usageBreakGridViewSettings{this, nullptr},
      printSettings{this, nullptr}
{
}

Settings::Settings(domain::Object& parent)
    : Object(parent),
      defaultFilter{this, nullptr},
      projectViewSettings{this, nullptr},
      ganttViewSettings{this, nullptr},
      massHaulViewSettings{this, nullptr},
      timeLocationViewSettings{this, nullptr},
      massCurveViewSettings{this, nullptr},
      resourceGraphViewSettings{this, nullptr},
      mapViewSettings{this, nullptr},
      chartViewSettings{this, nullptr},
      taskGridViewSettings{this, nullptr},
      materialGridViewSettings{this, nullptr},
      resourceGridViewSettings{this, nullptr},
      haulResourceGridViewSettings{this, nullptr},
      locationGridViewSettings{this, nullptr},
      intersectionGridViewSettings{this, nullptr},
      usageBreakGridViewSettings{this, nullptr},
      printSettings{this, nullptr}
{
}

// CloneChild hangs each clone under `*this` while the members are still being initialised; this
// works because the Object base is complete before the first property is built. A property that is
// null in `other` stays null here until Initialize fills it.
Settings::Settings(const Settings& other)
    : Object(other),
      defaultFilter{this, CloneChild(other.defaultFilter(), *this)},
      projectViewSettings{this, CloneChild(other.projectViewSettings(), *this)},
      ganttViewSettings{this, CloneChild(other.ganttViewSettings(), *this)},
      massHaulViewSettings{this, CloneChild(other.massHaulViewSettings(), *this)},
      timeLocationViewSettings{this, CloneChild(other.timeLocationViewSettings(), *this)},
      massCurveViewSettings{this, CloneChild(other.massCurveViewSettings(), *this)},
      resourceGraphViewSettings{this, CloneChild(other.resourceGraphViewSettings(), *this)},
      mapViewSettings{this, CloneChild(other.mapViewSettings(), *this)},
      chartViewSettings{this, CloneChild(other.chartViewSettings(), *this)},
      taskGridViewSettings{this, CloneChild(other.taskGridViewSettings(), *this)},
      materialGridViewSettings{this, CloneChild(other.materialGridViewSettings(), *this)},
      resourceGridViewSettings{this, CloneChild(other.resourceGridViewSettings(), *this)},
      haulResourceGridViewSettings{this, CloneChild(other.haulResourceGridViewSettings(), *this)},
      locationGridViewSettings{this, CloneChild(other.locationGridViewSettings(), *this)},
      intersectionGridViewSettings{this, CloneChild(other.intersectionGridViewSettings(), *this)},
      usageBreakGridViewSettings{this, CloneChild(other.usageBreakGridViewSettings(), *this)},
      printSettings{this, CloneChild(other.printSettings(), *this)}
{
}

// The children go with the base object; the guards see that this object is being destroyed.
Settings::~Settings() = default;

// ---- owned objects ----

void Settings::Initialize()
{
    Object::Initialize();
    // Fills one property if it is null. NotifyChange is called only when something was made, so
    // running Initialize on complete settings marks nothing changed through this step. The child
    // is made first: if that throws, the property is still null and a later run tries again.
    const auto create = [this](auto& property, auto make) {
        if (property() == nullptr) {
            auto* child = make();
            NotifyChange();
            property.Assign(child);
        }
    };
    // The default filter has to come first. The ViewSettings constructor reads it through
    // FindSettings to set its active filter, so a view made earlier would start with a null one.
    create(defaultFilter, [this] { return MakeChild<Filter>(*this); });
    create(projectViewSettings, [this] { return MakeChild<ProjectViewSettings>(*this); });
    create(ganttViewSettings, [this] { return MakeChild<GanttViewSettings>(*this); });
    create(massHaulViewSettings, [this] { return MakeChild<MassHaulViewSettings>(*this); });
    create(timeLocationViewSettings, [this] { return MakeChild<TimeLocationViewSettings>(*this); });
    create(massCurveViewSettings, [this] { return MakeChild<MassCurveViewSettings>(*this); });
    // Remembered before the next call, which sets the property and would make a new map view look
    // like an old one.
    const bool newMap = mapViewSettings() == nullptr;
    create(mapViewSettings, [this] { return MakeChild<MapViewSettings>(*this); });
    create(resourceGraphViewSettings, [this] { return MakeChild<ResourceGraphViewSettings>(*this); });
    // The seven grids share one class and differ by the class id given here. Each id must match
    // the property that GetObjectGridViewSettings returns for it, or a table would get the
    // settings of another.
    create(taskGridViewSettings,
           [this] { return MakeChild<ObjectGridViewSettings>(*this, domain::Task::GetStaticClassId()); });
    create(materialGridViewSettings,
           [this] { return MakeChild<ObjectGridViewSettings>(*this, domain::Material::GetStaticClassId()); });
    create(resourceGridViewSettings,
           [this] { return MakeChild<ObjectGridViewSettings>(*this, domain::Resource::GetStaticClassId()); });
    create(haulResourceGridViewSettings,
           [this] { return MakeChild<ObjectGridViewSettings>(*this, domain::HaulResource::GetStaticClassId()); });
    create(locationGridViewSettings,
           [this] { return MakeChild<ObjectGridViewSettings>(*this, domain::Location::GetStaticClassId()); });
    create(intersectionGridViewSettings,
           [this] { return MakeChild<ObjectGridViewSettings>(*this, domain::Intersection::GetStaticClassId()); });
    create(usageBreakGridViewSettings,
           [this] { return MakeChild<ObjectGridViewSettings>(*this, domain::UsageBreak::GetStaticClassId()); });
    create(printSettings, [this] { return MakeChild<PrintSettings>(*this); });
    create(chartViewSettings, [this] { return MakeChild<ChartViewSettings>(*this); });
    // A map view made for a project that has locations already (settings made for a file
    // that had none) shows them, as the restored one does after its validation.
    if (newMap && FindProject() != nullptr) {
        AddMissingLocations();
    }
}

// The list is built once and handed out as a copy, so callers may change theirs. CheckObject asks
// GetObjectGridViewSettings for each id in it; a class added here therefore also needs a property,
// a line in Initialize and a branch in that lookup.
std::vector<serialization::ClassIdType> Settings::GetGridViewClassIds()
{
    static const std::vector<ClassIdType> ids = {
        domain::Task::GetStaticClassId(),         domain::Material::GetStaticClassId(),
        domain::Resource::GetStaticClassId(),     domain::HaulResource::GetStaticClassId(),
        domain::Location::GetStaticClassId(),     domain::Intersection::GetStaticClassId(),
        domain::UsageBreak::GetStaticClassId(),
    };
    return ids;
}

// The cast only reuses the lookup below, which changes nothing in this object.
const ObjectGridViewSettings* Settings::GetObjectGridViewSettings(const ClassIdType& classId) const
{
    return const_cast<Settings*>(this)->GetObjectGridViewSettings(classId);
}

// Returns what the property holds, which is null for a known class as long as Initialize has not
// run.
ObjectGridViewSettings* Settings::GetObjectGridViewSettings(const ClassIdType& classId)
{
    if (classId == domain::Task::GetStaticClassId()) {
        return taskGridViewSettings();
    }
    if (classId == domain::Material::GetStaticClassId()) {
        return materialGridViewSettings();
    }
    if (classId == domain::Resource::GetStaticClassId()) {
        return resourceGridViewSettings();
    }
    if (classId == domain::HaulResource::GetStaticClassId()) {
        return haulResourceGridViewSettings();
    }
    if (classId == domain::Location::GetStaticClassId()) {
        return locationGridViewSettings();
    }
    if (classId == domain::Intersection::GetStaticClassId()) {
        return intersectionGridViewSettings();
    }
    if (classId == domain::UsageBreak::GetStaticClassId()) {
        return usageBreakGridViewSettings();
    }
    // Reached only for a class without a grid; the return after it gives callers null should the
    // check let execution continue.
    ASSERT(false);
    return nullptr;
}

// The header only declares the general template, so each type asked for needs a specialisation
// such as this one. It looks at direct children only; a filter deeper in the tree is not found.
template <>
std::vector<Filter*> Settings::GetChildObjects<Filter>() const
{
    std::vector<Filter*> result;
    for (Object* child : children()) {
        if (auto* filter = dynamic_cast<Filter*>(child)) {
            result.push_back(filter);
        }
    }
    return result;
}

template <>
std::vector<LocationLayout*> Settings::GetChildObjects<LocationLayout>() const
{
    std::vector<LocationLayout*> result;
    for (Object* child : children()) {
        if (auto* layout = dynamic_cast<LocationLayout*>(child)) {
            result.push_back(layout);
        }
    }
    return result;
}

std::vector<Filter*> Settings::GetFilters() const
{
    return GetChildObjects<Filter>();
}

std::vector<LocationLayout*> Settings::GetLocationLayouts() const
{
    return GetChildObjects<LocationLayout>();
}

// ---- state ----

void Settings::ManageState(Memento& memento)
{
    // Validation runs Initialize in the base.
    Object::ManageState(memento);
    if (memento.GetOperation() == Memento::RESTORE) {
        // These strings are keys into the saved state and differ from the properties' own names,
        // for example `resourceViewSettings` for `resourceGraphViewSettings`. Renaming a property
        // must leave them as they are. A property that is set by the time validation runs
        // Initialize keeps its object and gets no default one.
        materialGridViewSettings.Restore(memento, "materialTypeGridViewSettings");
        haulResourceGridViewSettings.Restore(memento, "haulResourceTypeGridViewSettings");
        resourceGraphViewSettings.Restore(memento, "resourceViewSettings");
    } else if (memento.GetOperation() == Memento::VALIDATE) {
        // Has to follow the base call, which may only now have made the map view. If Initialize
        // has added the locations already, this finds none missing and changes nothing.
        AddMissingLocations();
    }
}

// Appends the project's locations that the map view does not list yet; it never removes or
// reorders entries. With the layers [null, A] and the project locations A, B and C, `missing`
// becomes [B, C] and the list [null, A, B, C].
void Settings::AddMissingLocations()
{
    MapViewSettings* map = mapViewSettings();
    if (map == nullptr) {
        return;
    }
    // One lookup set and one list change for all: a road project has thousands of them.
    const ViewSettings::ObjectVector& listed = map->graphicsObjects();
    std::unordered_set<const domain::Object*> present(listed.begin(), listed.end());
    std::vector<domain::Object*> missing;
    for (domain::Location* location : GetProject().GetLocations(true)) {
        // The insertion succeeds only for a location not seen before, so one that the project
        // returned twice is still added once. AddGraphicsObjects asserts on an entry that is
        // listed already.
        if (present.insert(location).second) {
            missing.push_back(location);
        }
    }
    // AddGraphicsObjects marks the map view changed even for an empty vector, so it is called only
    // when there is something to add.
    if (!missing.empty()) {
        map->AddGraphicsObjects(missing);
    }
}

// Runs for every object the object manager reports as created, so the cast sorts out everything
// but locations first. During destruction nothing is added, since the map view is about to go as
// well.
void Settings::OnObjectCreated(serialization::StateObject* object)
{
    auto* location = dynamic_cast<domain::Location*>(object);
    MapViewSettings* map = mapViewSettings();
    if (location == nullptr || map == nullptr || IsDestroying()) {
        return;
    }
    const domain::Project* project = FindProjectOf(*location);
    // The order of the tests matters: a location outside any project gives a null `project`, which
    // fails the first comparison before `rootLocation` is read from it. The last test is needed
    // because AddGraphicsObject asserts that its object is not listed yet.
    if (project != &GetProject() || location == project->rootLocation() || map->IsGraphicsObjectChild(*location)) {
        return;
    }
    map->AddGraphicsObject(*location);
    // The new location was appended on top and now moves below the lowest entry that is neither a
    // view content, location, image nor map layer. For [null, L1, image, G] with such an entry G,
    // adding L2 gives [null, L1, image, L2, G]. Without such an entry it stays last.
    map->MoveUnder(*location, false, false);
}

void Settings::RestoreSubjects()
{
    Object::RestoreSubjects();
    // Connected here and not in a constructor, so that restored settings listen for new locations
    // too.
    GetManager().GetObjectManager().GetCreatedSignal().Connect(
        static_cast<const signals::Observer&>(*this),
        [this](serialization::StateObject* object) { OnObjectCreated(object); });

    WhenDestroyedThrow(defaultFilter);
    WhenDestroyedThrow(projectViewSettings);
    WhenDestroyedThrow(ganttViewSettings);
    WhenDestroyedThrow(massHaulViewSettings);
    WhenDestroyedThrow(timeLocationViewSettings);
    WhenDestroyedThrow(mapViewSettings);
    WhenDestroyedThrow(chartViewSettings);
    WhenDestroyedThrow(massCurveViewSettings);
    WhenDestroyedThrow(printSettings);

    // The unguarded objects may go, but never leave a dangling property behind: the
    // property is cleared and a new object with defaults made in the same transaction.
    const auto replace = [this](auto& property) {
        // The reaction is tied to the object held at this moment, not to the property, so a
        // replacement needs one of its own. Capturing the property by reference is possible
        // because it is a member of this object.
        if (const Object* child = property()) {
            WhenDestroyed(*child, [this, &property] {
                // When the settings themselves go, their children go too, and a replacement would
                // be made under a dying parent.
                if (IsDestroying()) {
                    return;
                }
                NotifyChange();
                // Must come before Initialize, which makes a new object only where the property is
                // null and would otherwise keep the pointer to the destroyed one.
                property.Assign(nullptr);
                Initialize();
                // Follows the object just made, so that destroying it later brings a replacement
                // again.
                RestoreSubjects();
            });
        }
    };
    replace(resourceGraphViewSettings);
    replace(taskGridViewSettings);
    replace(materialGridViewSettings);
    replace(resourceGridViewSettings);
    replace(haulResourceGridViewSettings);
    replace(locationGridViewSettings);
    replace(intersectionGridViewSettings);
    replace(usageBreakGridViewSettings);
}

// Compares sets, so the order of the layers does not matter, but a missing location fails as much
// as a leftover one. For the project locations {A, B}, the layers [null, A, image, B] pass and
// [null, A] fail. Without a map view the second set is empty, which passes only for a project
// without locations.
void Settings::CheckObject() const
{
    Object::CheckObject();
    std::unordered_set<const Object*> projectLocations;
    for (const domain::Location* location : GetProject().GetLocations(true)) {
        projectLocations.insert(location);
    }
    std::unordered_set<const Object*> mapViewLocations;
    if (const MapViewSettings* map = mapViewSettings()) {
        for (const Object* layer : map->graphicsObjects()) {
            if (layer != nullptr && layer->IsKindOf(domain::Location::GetStaticClassId())) {
                mapViewLocations.insert(layer);
            }
        }
    }
    ASSERT(projectLocations == mapViewLocations);
    if (defaultFilter() == nullptr) {
        ASSERT_MSG(false, "defaultFilter()->id() == 0");
    }
    // The default filter is recognised by the id 0, so it must keep that id.
    ASSERT(defaultFilter()->id() == 0);
    for (const ClassIdType& classId : GetGridViewClassIds()) {
        ASSERT(GetObjectGridViewSettings(classId));
    }
    ASSERT(printSettings());
}

}  // namespace mw::presentation
