#pragma once

#include <string>

#include <gtest/gtest.h>

#include "DomainTestUtils.h"
#include "date/Date.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/tasks/Baseline.h"
#include "domain/tasks/Task.h"
#include "serialization/ObjectManager.h"

namespace mw::domain::test {

/// Builders for the objects a haul rests on. Each one expects an open transaction and
/// announces what it makes.
class HaulTestBase : public DomainTest {
protected:
    Material& NewMaterial(const std::string& name, const std::string& unit = "m3")
    {
        auto* material = new Material(static_cast<Object&>(GetProject()));
        material->NotifyCreated();
        material->name.Set(name);
        material->unit.Set(unit);
        return *material;
    }

    Location& NewLocation(const std::string& name, Location::Direction direction = Location::Direction::TWO_WAY)
    {
        auto* location = new Location(GetProject());
        location->NotifyCreated();
        location->name.Set(name);
        location->haulDirection.Set(direction);
        return *location;
    }

    Intersection& NewIntersection(Location& from, double stationFrom, Location& to, double stationTo, double length,
                                  bool twoWay)
    {
        auto* intersection = new Intersection(from, stationFrom, to, stationTo, length, twoWay);
        intersection->NotifyCreated();
        return *intersection;
    }

    /// A leaf task with an even density over [from, to).
    Task& NewTask(const Material& material, Location& location, double from, double to, double amount)
    {
        auto* task = new Task(*GetProject().rootTask.Get(), &material, &location, from, to, amount);
        task->NotifyCreated();
        return *task;
    }

    /// A haul over the tasks' whole stretches, centres at their centres of mass.
    Haul& NewHaul(Task& source, Task& destination, double quantity, const Haul::Route& route = {},
                  double distance = 0.0, const Material* refined = nullptr)
    {
        auto* haul = new Haul(source, *source.GetStartStation(), *source.GetCenterOfMass(), *source.GetEndStation(),
                              destination, *destination.GetStartStation(), *destination.GetCenterOfMass(),
                              *destination.GetEndStation(), quantity, *source.GetMaterial(), refined, distance,
                              route, date::Date(), date::Date(), false);
        haul->NotifyCreated();
        return *haul;
    }

    bool IsAlive(const serialization::ObjectIdType& id) { return Manager().GetObjectManager().GetObject(id) != nullptr; }

    /// The text with the one occurrence of `from` replaced; a missing or repeated `from`
    /// fails the test.
    static std::string ReplaceOnce(std::string text, const std::string& from, const std::string& to)
    {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at == std::string::npos) {
            return text;
        }
        EXPECT_EQ(text.find(from, at + 1), std::string::npos) << from;
        return text.replace(at, from.size(), to);
    }
};

}  // namespace mw::domain::test
