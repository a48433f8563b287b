#pragma once

#include <string>
#include <string_view>

#include "serialization/Types.h"

namespace mw::domain {
class Intersection;
class Location;
class Material;
class Project;
class Task;
}  // namespace mw::domain

namespace mw::importexport {

/// The id that a name gives an object of a class within one project object: the
/// name-based (SHA-1) UUID of the class name text followed by `key`, in the namespace of
/// the project's instance UUID. The same name leads to the same object for as long as the
/// project object lives; a project opened again has a new namespace.
serialization::ObjectIdType MakeNameBasedId(const domain::Project& project, std::string_view className,
                                            std::string_view key);

/// The object of class T with that id in the project (Material, Location or Task); when there
/// is none, a new one (a material of the project, a location under the root location, a
/// task under the root task), announced and given the id. An object of another class with
/// the id fails "object cannot have duplicate uuid" before anything is made.
template <class T>
T* FindOrCreateById(domain::Project& project, const serialization::ObjectIdType& id);
/// A quantity task: a new one is a child of `parent` with the material and location and no
/// intervals. A task found keeps its parent, material and location.
domain::Task* FindOrCreateById(domain::Project& project, const serialization::ObjectIdType& id, domain::Task& parent,
                               const domain::Material& material, domain::Location& location);
/// An intersection: a new one goes from `from` at `stationFrom` to `to` at `stationTo`. One
/// found keeps its ends, stations and length.
domain::Intersection* FindOrCreateById(domain::Project& project, const serialization::ObjectIdType& id,
                                       domain::Location& from, double stationFrom, domain::Location& to,
                                       double stationTo, double length, bool twoWay);

/// FindOrCreateById with the id of the name, then the name set (again).
template <class T>
T* FindOrCreate(domain::Project& project, const std::string& name);
/// A quantity task's id is keyed by its name, material and location, so that one name over
/// columns of two materials, or over rows of two locations, makes separate tasks.
domain::Task* FindOrCreate(domain::Project& project, const std::string& name, domain::Task& parent,
                           const domain::Material& material, domain::Location& location);
domain::Intersection* FindOrCreate(domain::Project& project, const std::string& name, domain::Location& from,
                                   double stationFrom, domain::Location& to, double stationTo, double length,
                                   bool twoWay);

}  // namespace mw::importexport
