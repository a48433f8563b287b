/*
 * Lets an import run repeatedly without duplicating objects, by deriving each object's id from its
 * name. The functions by name compute the id, pass it to those by id, which look the object up or
 * create it, and then set the name. Since the id comes from the imported text and not from the
 * object's current name, an object renamed in the meantime is still found and gets the imported
 * name back.
 */
#include "importexport/excel/ExcelObjects.h"

#include <utility>

#include <boost/uuid/name_generator_sha1.hpp>
#include <boost/uuid/uuid_io.hpp>

#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"
#include "utils/Exception.h"

namespace mw::importexport {

namespace {

/// The object of class T with the id; null when there is none. An object of another class
/// fails before anything is made, as giving a new object its id would.
template <class T>
T* FindById(domain::Project& project, const serialization::ObjectIdType& id)
{
    serialization::StateObject* object = project.GetManager().GetObjectManager().GetObject(id);
    if (object == nullptr) {
        return nullptr;
    }
    T* found = dynamic_cast<T*>(object);
    // Without this check, an object of another class would look like a missing one, and the caller
    // would go on to create a second object for the same id.
    ASSERT_MSG(found != nullptr, "object cannot have duplicate uuid");
    return found;
}

/// Announces a new object and gives it the id, which no object has.
template <class T>
T* Adopt(T* object, const serialization::ObjectIdType& id)
{
    domain::AnnounceCreated(object);
    object->SetObjectId(id);
    return object;
}

// Returns its argument so that the name can be set around a find-or-create call. It applies to
// found objects as well as new ones.
template <class T>
T* Named(T* object, const std::string& name)
{
    object->name.Set(name);
    return object;
}

}  // namespace

// The class name is part of the hashed text, so a material and a location that share a name get
// different ids. The result depends on nothing but the project's instance UUID and the two texts.
serialization::ObjectIdType MakeNameBasedId(const domain::Project& project, std::string_view className,
                                            std::string_view key)
{
    std::string text;
    text.reserve(className.size() + key.size());
    text.append(className).append(key);
    return boost::uuids::name_generator_sha1(project.GetInstanceUuid())(text);
}

template <class T>
T* FindOrCreateById(domain::Project& project, const serialization::ObjectIdType& id)
{
    if (T* found = FindById<T>(project, id)) {
        return found;
    }
    return Adopt(new T(project), id);
}

// The template's body is visible in this source file alone, so callers elsewhere can link only
// against the types instantiated here. A further type needs a constructor taking the project and a
// line of its own.
template domain::Material* FindOrCreateById<domain::Material>(domain::Project&, const serialization::ObjectIdType&);
template domain::Location* FindOrCreateById<domain::Location>(domain::Project&, const serialization::ObjectIdType&);
template domain::Task* FindOrCreateById<domain::Task>(domain::Project&, const serialization::ObjectIdType&);

domain::Task* FindOrCreateById(domain::Project& project, const serialization::ObjectIdType& id, domain::Task& parent,
                               const domain::Material& material, domain::Location& location)
{
    if (domain::Task* found = FindById<domain::Task>(project, id)) {
        return found;
    }
    return Adopt(new domain::Task(parent, &material, &location), id);
}

domain::Intersection* FindOrCreateById(domain::Project& project, const serialization::ObjectIdType& id,
                                       domain::Location& from, double stationFrom, domain::Location& to,
                                       double stationTo, double length, bool twoWay)
{
    // The lookup comes first and ignores the other arguments: an intersection made with length 120
    // is returned unchanged when asked for again with 150.
    if (domain::Intersection* found = FindById<domain::Intersection>(project, id)) {
        return found;
    }
    return Adopt(new domain::Intersection(from, stationFrom, to, stationTo, length, twoWay), id);
}

template <class T>
T* FindOrCreate(domain::Project& project, const std::string& name)
{
    return Named(FindOrCreateById<T>(project, MakeNameBasedId(project, T::GetStaticClassName(), name)), name);
}

template domain::Material* FindOrCreate<domain::Material>(domain::Project&, const std::string&);
template domain::Location* FindOrCreate<domain::Location>(domain::Project&, const std::string&);
template domain::Task* FindOrCreate<domain::Task>(domain::Project&, const std::string&);

// Material and location must already carry their final ids, because both go into the key; changing
// either id later would make the next import miss this task.
domain::Task* FindOrCreate(domain::Project& project, const std::string& name, domain::Task& parent,
                           const domain::Material& material, domain::Location& location)
{
    // The two ids have a fixed length, so that no name can pose as another key.
    const std::string key = boost::uuids::to_string(material.GetObjectId()) +
                            boost::uuids::to_string(location.GetObjectId()) + name;
    // Each UUID text has 36 characters, so the name starts after 72: "Fill" gives a key of 76
    // characters. A task made from the bare name "Fill" by the template above hashes a different
    // text and stays a separate object.
    const serialization::ObjectIdType id = MakeNameBasedId(project, domain::Task::GetStaticClassName(), key);
    return Named(FindOrCreateById(project, id, parent, material, location), name);
}

domain::Intersection* FindOrCreate(domain::Project& project, const std::string& name, domain::Location& from,
                                   double stationFrom, domain::Location& to, double stationTo, double length,
                                   bool twoWay)
{
    // Only the name enters this key, unlike that of a quantity task. Two calls with one name but
    // start stations 100 and 250 yield a single intersection, which stays at 100.
    const serialization::ObjectIdType id = MakeNameBasedId(project, domain::Intersection::GetStaticClassName(), name);
    return Named(FindOrCreateById(project, id, from, stationFrom, to, stationTo, length, twoWay), name);
}

}  // namespace mw::importexport
