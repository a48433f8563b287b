/*
 * Gives the location and material tests their common tools: two wrappers that turn a thrown error
 * into a value a test can compare, a tolerant comparison of point lists, and a fixture that builds
 * objects in the test project. The wrappers let a test say which kind of failure it expects, a
 * domain exception by its code or an internal check by its text. The builders construct an object,
 * report it with NotifyCreated and hand back a reference to it.
 */
#pragma once

#include <cmath>
#include <locale>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DomainTestUtils.h"
#include "domain/core/Exception.h"
#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "geometry/Point.h"
#include "serialization/HistoryManager.h"
#include "serialization/ObjectManager.h"

namespace mw::domain::test {

/// The code of the domain exception that `action` throws; empty when it throws none.
template <class F>
std::optional<ExceptionCode> DomainErrorOf(F&& action)
{
    try {
        action();
    } catch (const Exception& error) {
        return error.GetCode();
    }
    return std::nullopt;
}

/// The text of the internal check (or narrowing error) that fails in `action`; empty when
/// nothing fails.
template <class F>
std::string InternalErrorOf(F&& action)
{
    try {
        action();
    } catch (const Exception& error) {
        // The prefix keeps a domain exception from passing as an internal check: callers compare
        // the whole text, so a refusal with the same words still fails the comparison.
        return std::string("domain exception ") + error.what();
    } catch (const std::exception& error) {
        // Internal checks and Boost's narrowing errors.
        return error.what();
    }
    return {};
}

inline ::testing::AssertionResult PointsNear(const std::vector<geometry::Point>& actual,
                                             const std::vector<geometry::Point>& expected, double tolerance)
{
    bool same = actual.size() == expected.size();
    // The test of `same` comes first, so lists of different length skip the loop and expected[i]
    // cannot run past its end.
    for (std::size_t i = 0; same && i < actual.size(); ++i) {
        // A NaN coordinate makes the comparison false, so it counts as a difference even when both
        // lists have NaN there.
        same = std::abs(actual[i].x - expected[i].x) <= tolerance && std::abs(actual[i].y - expected[i].y) <= tolerance;
    }
    if (same) {
        return ::testing::AssertionSuccess();
    }
    std::ostringstream text;
    // The classic locale keeps the decimal point and adds no digit grouping, whatever global
    // locale is set.
    text.imbue(std::locale::classic());
    text << "actual:";
    for (const geometry::Point& p : actual) {
        text << " (" << p.x << ", " << p.y << ")";
    }
    text << "\nexpected:";
    for (const geometry::Point& p : expected) {
        text << " (" << p.x << ", " << p.y << ")";
    }
    return ::testing::AssertionFailure() << text.str();
}

/// Builders for locations, intersections, materials and tasks; each expects an open
/// transaction and announces what it makes.
class LocationTestBase : public DomainTest {
protected:
    Location& NewLocation(const std::string& name = {})
    {
        auto* location = new Location(GetProject());
        location->NotifyCreated();
        if (!name.empty()) {
            location->name.Set(name);
        }
        return *location;
    }

    Location& NewStraightLocation(double fromStation, double toStation)
    {
        Location& location = NewLocation();
        // The line moves along x by the station difference, so length in the plane equals length
        // in stations: stations 100 and 250 give (0, 0) and (150, 0).
        location.SetCenterlinePoint(fromStation, 0.0, 0.0);
        location.SetCenterlinePoint(toStation, toStation - fromStation, 0.0);
        return location;
    }

    Intersection& NewIntersection(Location& from, double stationFrom, Location& to, double stationTo,
                                  double length = 0.0, bool twoWay = true)
    {
        auto* intersection = new Intersection(from, stationFrom, to, stationTo, length, twoWay);
        intersection->NotifyCreated();
        return *intersection;
    }

    Material& NewMaterial(const std::string& name = {})
    {
        auto* material = new Material(static_cast<Object&>(GetProject()));
        material->NotifyCreated();
        if (!name.empty()) {
            material->name.Set(name);
        }
        return *material;
    }

    /// A leaf task holding `amount` evenly over [from, to).
    Task& NewTask(const Material& material, Location& location, double from, double to, double amount = 100.0)
    {
        auto* task = new Task(*GetProject().rootTask.Get(), &material, &location, from, to, amount);
        task->NotifyCreated();
        return *task;
    }

    bool IsAlive(const serialization::ObjectIdType& id)
    {
        // Goes by id rather than by pointer, so it can be asked about an object that has since
        // been destroyed.
        return Manager().GetObjectManager().GetObject(id) != nullptr;
    }
};

}  // namespace mw::domain::test
