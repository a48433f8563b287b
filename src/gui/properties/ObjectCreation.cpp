/*
 * Maps a class id to the constructor of that class and picks the object to create it under. Tasks,
 * locations, materials and intersections look for a parent of a fitting type among the given
 * objects, and the remaining classes go directly under the project. Each new object passes through
 * AnnounceCreated before it is returned.
 */
#include "gui/properties/ObjectCreation.h"

#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/HaulResource.h"
#include "domain/scheduling/Resource.h"
#include "domain/scheduling/UsageBreak.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/Global.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

// Objects of other types are skipped and derived types match too; null means that none fits, which
// the callers turn into a fallback.
template <class T>
T* FirstOf(const ObjectSet& objects)
{
    for (domain::Object* object : objects) {
        if (auto* found = dynamic_cast<T*>(object)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

domain::Object* CreateObjectFromClassId(const serialization::ClassIdType& classId, const ObjectSet& parents)
{
    domain::Project* project = GetProject();
    ASSERT(project);
    // Ids are compared for equality, so the order of these tests does not matter.
    if (classId == domain::Task::GetStaticClassId()) {
        domain::Task* parent = FirstOf<domain::Task>(parents);
        return domain::AnnounceCreated(new domain::Task(parent != nullptr ? *parent : *project->rootTask()));
    }
    if (classId == domain::Location::GetStaticClassId()) {
        domain::Location* parent = FirstOf<domain::Location>(parents);
        // The cast to Object selects the constructor that takes a parent; a plain Location
        // argument would ask for a copy.
        return domain::AnnounceCreated(new domain::Location(parent != nullptr ? static_cast<domain::Object&>(*parent)
                                                                              : *project->rootLocation()));
    }
    if (classId == domain::Material::GetStaticClassId()) {
        domain::Material* parent = FirstOf<domain::Material>(parents);
        return domain::AnnounceCreated(
            new domain::Material(parent != nullptr ? static_cast<domain::Object&>(*parent) : *project));
    }
    if (classId == domain::Resource::GetStaticClassId()) {
        return domain::AnnounceCreated(new domain::Resource(*project));
    }
    if (classId == domain::HaulResource::GetStaticClassId()) {
        return domain::AnnounceCreated(new domain::HaulResource(*project));
    }
    if (classId == domain::Intersection::GetStaticClassId()) {
        // The argument is null when no location is among the parents. The result is dereferenced,
        // so it must not be null.
        domain::Location* location = project->EnsureNonRoot(FirstOf<domain::Location>(parents));
        return domain::AnnounceCreated(new domain::Intersection(*location));
    }
    if (classId == domain::UsageBreak::GetStaticClassId()) {
        return domain::AnnounceCreated(new domain::UsageBreak(*project));
    }
    ASSERT_MSG(false, "false");
    return nullptr;
}

}  // namespace mw::gui
