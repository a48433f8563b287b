#include "presentation/views/ViewSettings.h"

#include <algorithm>
#include <unordered_set>

#include <boost/numeric/conversion/cast.hpp>
#include <boost/uuid/string_generator.hpp>

#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "presentation/filters/Filter.h"
#include "presentation/filters/Criterion.h"
#include "presentation/filters/ObjectFilter.h"
#include "presentation/views/Settings.h"
#include "serialization/Exception.h"
#include "serialization/Memento.h"
#include "utils/Exception.h"

namespace mw::presentation {

namespace {

// The kinds that MoveUnder and the checks tell apart, by class id so that the view
// settings need not know the drawn classes.
const serialization::ClassIdType& GraphicsObjectClassId()
{
    static const serialization::ClassIdType id =
        boost::uuids::string_generator{}("0703bbc9-3d73-4ab3-87eb-68641bd05702");
    return id;
}

const serialization::ClassIdType& ImageClassId()
{
    static const serialization::ClassIdType id =
        boost::uuids::string_generator{}("070a4662-39bf-4e27-85b2-61628e4e7a5b");
    return id;
}

const serialization::ClassIdType& MapClassId()
{
    static const serialization::ClassIdType id =
        boost::uuids::string_generator{}("c9aa1997-ac44-455e-aedd-ef44e6085b75");
    return id;
}

bool IsGraphicsObject(const domain::Object& object)
{
    return object.IsKindOf(GraphicsObjectClassId());
}

}  // namespace

// ---- identity ----

bool ViewSettings::IsInvisible() const
{
    return true;
}

// ---- construction ----

ViewSettings::ViewSettings(StateManager& manager, const ObjectIdType& objectId)
    : Object(manager, objectId),
      graphicsObjects{this, ObjectVector{nullptr}},
      activeLocation{this, nullptr},
      activeFilter{this, nullptr},
      activeHighlight{this, nullptr}
{
}

ViewSettings::ViewSettings(domain::Object& parent)
    : Object(parent),
      graphicsObjects{this, ObjectVector{nullptr}},
      activeLocation{this, GetDefaultLocation()},
      activeFilter{this, GetDefaultFilter()},
      activeHighlight{this, nullptr}
{
}

ViewSettings::ViewSettings(const ViewSettings& other)
    : Object(other),
      graphicsObjects{this, ObjectVector{nullptr}},
      activeLocation{this, other.activeLocation()},
      activeFilter{this, other.activeFilter()},
      activeHighlight{this, other.activeHighlight()}
{
}

// The graphics objects are destroyed later by the base, when this is no longer a view
// settings object, so they leave the list alone.
ViewSettings::~ViewSettings() = default;

Settings* ViewSettings::FindSettings() const
{
    return presentation::FindSettings(GetProject());
}

domain::Object* ViewSettings::GetDefaultLocation() const
{
    const domain::Project& project = GetProject();
    const std::vector<domain::Location*> locations = project.GetLocations(false);
    if (!locations.empty()) {
        return locations.front();
    }
    return project.rootLocation();
}

Filter* ViewSettings::GetDefaultFilter() const
{
    const Settings* settings = FindSettings();
    ASSERT(settings);
    return settings->defaultFilter();
}

// ---- active location and filter ----

domain::Object* ViewSettings::GetActiveLocation()
{
    if (Object* location = activeLocation()) {
        return location;
    }
    return GetProject().rootLocation();
}

const domain::Object* ViewSettings::GetActiveLocation() const
{
    return const_cast<ViewSettings*>(this)->GetActiveLocation();
}

void ViewSettings::SetActiveLocation(Object* location)
{
    if (location == nullptr) {
        location = GetProject().rootLocation();
    }
    NotifyChange();
    activeLocation.Assign(location);
}

void ViewSettings::SetActiveFilter(Filter* filter)
{
    if (filter == nullptr) {
        filter = GetDefaultFilter();
    }
    NotifyChange();
    activeFilter.Assign(filter);
}

// ---- layer list ----

void ViewSettings::ChangeGraphicsObjects(ObjectVector objects)
{
    NotifyChange();
    graphicsObjects.GetMutable() = std::move(objects);
    graphicsObjects.GetChangedSignal().Emit();
}

void ViewSettings::AddGraphicsObject(Object& object)
{
    NotifyChange();
    const ObjectVector& objects = graphicsObjects();
    ASSERT(std::find(objects.begin(), objects.end(), &object) == objects.end());
    NotifyChange();
    graphicsObjects.GetMutable().push_back(&object);
    graphicsObjects.GetChangedSignal().Emit();
    // Only the new entry needs following: the others are followed already, and following
    // them all again on every add made building a large list quadratic.
    FollowSubject(object);
}

void ViewSettings::AddGraphicsObjects(const std::vector<Object*>& objects)
{
    NotifyChange();
    const ObjectVector& listed = graphicsObjects();
    std::unordered_set<const Object*> present(listed.begin(), listed.end());
    for (const Object* object : objects) {
        ASSERT(object != nullptr && present.insert(object).second);
    }
    if (objects.empty()) {
        return;
    }
    NotifyChange();
    graphicsObjects.GetMutable().insert(graphicsObjects.GetMutable().end(), objects.begin(), objects.end());
    graphicsObjects.GetChangedSignal().Emit();
    for (const Object* object : objects) {
        FollowSubject(*object);
    }
}

void ViewSettings::FollowSubject(const Object& subject)
{
    if (!IsFollowing(subject)) {
        WhenDestroyed(subject, [this, target = &subject] { OnSubjectDestroyed(target); });
    }
}

void ViewSettings::RemoveGraphicsObject(Object& object)
{
    NotifyChange();
    ObjectVector objects = graphicsObjects();
    ASSERT(std::find(objects.begin(), objects.end(), &object) != objects.end());
    std::erase(objects, &object);
    ChangeGraphicsObjects(std::move(objects));
    RestoreSubjects();
}

bool ViewSettings::IsGraphicsObjectChild(const Object& object) const
{
    const ObjectVector& objects = graphicsObjects();
    return std::find(objects.begin(), objects.end(), &object) != objects.end();
}

int ViewSettings::IndexOfGraphicsObject(const Object* object) const
{
    const ObjectVector& objects = graphicsObjects();
    const auto it = std::find(objects.begin(), objects.end(), object);
    if (it == objects.end()) {
        return -1;
    }
    return boost::numeric_cast<int>(it - objects.begin());
}

void ViewSettings::ReorderGraphicsObject(const Object* object, ReorderStep step)
{
    NotifyChange();
    ObjectVector objects = graphicsObjects();
    const auto it = std::find(objects.begin(), objects.end(), object);
    ASSERT(it != objects.end());
    if (step(objects.begin(), it, objects.end())) {
        ChangeGraphicsObjects(std::move(objects));
    }
}

void ViewSettings::BringToFront(const Object* object)
{
    ReorderGraphicsObject(object, [](auto, auto it, auto last) {
        if (it + 1 == last) {
            return false;
        }
        std::rotate(it, it + 1, last);
        return true;
    });
}

void ViewSettings::SendToBack(const Object* object)
{
    ReorderGraphicsObject(object, [](auto first, auto it, auto) {
        if (it == first) {
            return false;
        }
        std::rotate(first, it, it + 1);
        return true;
    });
}

void ViewSettings::BringForward(const Object* object)
{
    ReorderGraphicsObject(object, [](auto, auto it, auto last) {
        if (it + 1 == last) {
            return false;
        }
        std::iter_swap(it, it + 1);
        return true;
    });
}

void ViewSettings::SendBackward(const Object* object)
{
    ReorderGraphicsObject(object, [](auto first, auto it, auto) {
        if (it == first) {
            return false;
        }
        std::iter_swap(it, it - 1);
        return true;
    });
}

void ViewSettings::MoveGraphicsObject(int from, int to)
{
    NotifyChange();
    ObjectVector objects = graphicsObjects();
    ASSERT(from >= 0 && from < boost::numeric_cast<int>(objects.size()));
    ASSERT(to >= 0 && to < boost::numeric_cast<int>(objects.size()));
    if (from == to) {
        return;
    }
    const auto first = objects.begin();
    if (from < to) {
        std::rotate(first + from, first + from + 1, first + to + 1);
    } else {
        std::rotate(first + to, first + from, first + from + 1);
    }
    ChangeGraphicsObjects(std::move(objects));
}

void ViewSettings::MoveUnder(const Object& object, bool underImages, bool underLocations)
{
    const int currentIndex = IndexOfGraphicsObject(&object);
    ASSERT(currentIndex >= 0);
    const ObjectVector& objects = graphicsObjects();
    const serialization::ClassIdType& locationClassId = domain::Location::GetStaticClassId();
    for (std::size_t index = 0; index < objects.size(); ++index) {
        const Object* entry = objects[index];
        if (entry == nullptr) {
            continue;
        }
        // A location is never an image or a map layer: one kind test decides for the many
        // locations of a map view.
        bool beneath = false;
        if (entry->IsKindOf(locationClassId)) {
            beneath = underLocations;
        } else if (entry->IsKindOf(ImageClassId())) {
            beneath = underImages;
        } else {
            beneath = !entry->IsKindOf(MapClassId());
        }
        if (beneath) {
            MoveGraphicsObject(currentIndex, boost::numeric_cast<int>(index));
            return;
        }
    }
}

// ---- observation ----

void ViewSettings::RestoreSubjects()
{
    Object::RestoreSubjects();
    std::vector<const Object*> subjects;
    std::unordered_set<const Object*> seen;
    const auto add = [&](const Object* subject) {
        if (subject != nullptr && seen.insert(subject).second) {
            subjects.push_back(subject);
        }
    };
    for (const Object* entry : graphicsObjects()) {
        add(entry);
    }
    add(activeLocation());
    add(activeFilter());
    // Not in the layer list's rules, but a highlight must not outlive its filter either.
    add(activeHighlight());
    for (const Object* subject : subjects) {
        WhenDestroyed(*subject, [this, target = subject] { OnSubjectDestroyed(target); });
    }
}

void ViewSettings::OnSubjectDestroyed(const Object* subject)
{
    if (activeLocation() == subject) {
        activeLocation.Set(nullptr);
    }
    if (activeFilter() == subject) {
        activeFilter.Set(nullptr);
    }
    if (activeHighlight() == subject) {
        activeHighlight.Set(nullptr);
    }
    // A graphics object takes itself out of the list when it goes.
    if (IsGraphicsObjectChild(*subject) && !IsGraphicsObject(*subject)) {
        RemoveGraphicsObject(const_cast<Object&>(*subject));
    }
}

// ---- state ----

void ViewSettings::ManageState(Memento& memento)
{
    Object::ManageState(memento);
    if (memento.GetOperation() != Memento::VALIDATE) {
        return;
    }
    NotifyChange();
    const ObjectVector& objects = graphicsObjects();
    if (std::find(objects.begin(), objects.end(), nullptr) == objects.end()) {
        NotifyChange();
        graphicsObjects.GetMutable().insert(graphicsObjects.GetMutable().begin(), nullptr);
        graphicsObjects.GetChangedSignal().Emit();
    }
    if (activeLocation() == nullptr) {
        activeLocation.Set(GetDefaultLocation());
    }
    if (activeFilter() == nullptr) {
        activeFilter.Set(GetDefaultFilter());
    }
    if (GetClassId() == GetStaticClassId() && memento.GetVersion() < 2) {
        MW_THROW(serialization::Exception(serialization::ExceptionCode::UnsupportedClassVersion));
    }
}

void ViewSettings::CheckObject() const
{
    Object::CheckObject();
    const ObjectVector& objects = graphicsObjects();
    ASSERT(std::count(objects.begin(), objects.end(), nullptr) == 1);
    for (const Object* go : objects) {
        if (go != nullptr && IsGraphicsObject(*go)) {
            ASSERT(go->parent() == this);
        }
    }
    ASSERT(graphicsObjects().size() ==
           std::unordered_set<mw::domain::Object*>(graphicsObjects().begin(), graphicsObjects().end()).size());
    ASSERT(activeLocation());
    ASSERT(activeFilter());
}

// ---- project view settings ----

ProjectViewSettings::ProjectViewSettings(StateManager& manager, const ObjectIdType& objectId)
    : ViewSettings(manager, objectId)
{
}

ProjectViewSettings::ProjectViewSettings(domain::Object& parent) : ViewSettings(parent) {}

ProjectViewSettings::ProjectViewSettings(const ProjectViewSettings& other) : ViewSettings(other) {}

ProjectViewSettings::~ProjectViewSettings() = default;

}  // namespace mw::presentation
