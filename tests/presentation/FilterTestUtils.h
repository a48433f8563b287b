/*
 * Builds small project models for filter tests: materials and locations first, tasks from those,
 * hauls from two tasks, and filters with their criteria. The builders allocate with new, pass the
 * object through Announce() and hand back a reference; nothing here deletes it. Names are set
 * after the announcement, so they arrive as changes to an object already announced.
 */
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "PresentationTestUtils.h"
#include "date/Date.h"
#include "domain/core/Variant.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "presentation/filters/Criterion.h"
#include "presentation/filters/Filter.h"
#include "presentation/filters/ObjectFilter.h"
#include "presentation/filters/RouteCriterion.h"
#include "presentation/views/Settings.h"
#include "serialization/ObjectManager.h"

namespace mw::presentation::test {

/// Builders for the domain objects that filters are tested on. Each expects an open
/// transaction and announces what it makes.
class FilterTestBase : public PresentationTest {
protected:
    template <class T>
    static T& Announce(T* object)
    {
        object->NotifyCreated();
        return *object;
    }

    domain::Material& NewMaterial(const std::string& name)
    {
        auto& material = Announce(new domain::Material(static_cast<domain::Object&>(GetProject())));
        material.name.Set(name);
        return material;
    }

    domain::Location& NewLocation(const std::string& name, domain::Location* parent = nullptr)
    {
        // The cast selects the constructor that takes a parent object; with a plain *parent,
        // overload resolution would prefer the copy constructor.
        auto& location = parent != nullptr
                             ? Announce(new domain::Location(static_cast<domain::Object&>(*parent)))
                             : Announce(new domain::Location(GetProject()));
        location.name.Set(name);
        return location;
    }

    domain::Task& NewTask(const std::string& name, const domain::Material& material, domain::Location& location,
                          double from = 0.0, double to = 100.0)
    {
        auto& task =
            Announce(new domain::Task(*GetProject().rootTask.Get(), &material, &location, from, to, 1000.0));
        task.name.Set(name);
        return task;
    }

    // Both tasks need a start station, a centre of mass and an end station, and the source needs a
    // material, because those pointers are dereferenced here. The haul takes the source's
    // material; the destination's is not consulted.
    domain::Haul& NewHaul(domain::Task& source, domain::Task& destination, const domain::Haul::Route& route = {},
                          const date::Date& start = date::Date(), const date::Date& finish = date::Date())
    {
        return Announce(new domain::Haul(
            source, *source.GetStartStation(), *source.GetCenterOfMass(), *source.GetEndStation(), destination,
            *destination.GetStartStation(), *destination.GetCenterOfMass(), *destination.GetEndStation(), 10.0,
            *source.GetMaterial(), nullptr, 0.0, route, start, finish, false));
    }

    Filter& NewFilter() { return Announce(new Filter(GetSettings())); }

    /// A class filter whose root criterion compares `property` of the tested object.
    ObjectFilter& NewClassFilter(Filter& filter, const serialization::ClassIdType& classId,
                                 const std::string& property, Criterion::Operator op, const domain::Variant& value)
    {
        ObjectFilter& objectFilter = *filter.MakeFilterForClass(classId);
        Announce(new Criterion(objectFilter, property, op, value));
        return objectFilter;
    }

    // Takes an id rather than a reference so that it can be asked after the object was destroyed;
    // read the id beforehand.
    bool IsAlive(const serialization::ObjectIdType& id)
    {
        return Manager().GetObjectManager().GetObject(id) != nullptr;
    }

    // Null means either that no object has this id or that the object is not a T, since
    // dynamic_cast passes null through.
    template <class T>
    T* Find(const serialization::ObjectIdType& id)
    {
        return dynamic_cast<T*>(Manager().GetObjectManager().GetObject(id));
    }
};

}  // namespace mw::presentation::test
