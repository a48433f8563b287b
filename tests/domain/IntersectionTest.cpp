/*
 * Drives intersections, which join a station on one location to a station on another, through
 * construction, edits, destruction, undo and reading from XML. The "from" location holds an
 * intersection as its child and the "to" location lists it among its objects, so the tests check
 * both sides after a change. Objects are built inside a transaction and used through pointers or
 * ids kept from it. Table-driven tests then run their rows on the same starting state, which undo
 * or a fresh read of the saved text brings back.
 */
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include <boost/uuid/uuid_io.hpp>
#include <gtest/gtest.h>

#include "LocationTestUtils.h"

namespace mw::domain::test {
namespace {

class IntersectionTest : public LocationTestBase {
protected:
    static bool IsRegistered(const Location& location, const Intersection& intersection)
    {
        // The set holds pointers to non-const, so the lookup needs the cast; count changes
        // nothing.
        return location.objects().count(const_cast<Intersection*>(&intersection)) != 0;
    }

    // With these flags the count covers intersections that start at the location and leaves out
    // those that only end there. A loop with both ends here counts once.
    static std::size_t ChildIntersections(const Location& location) { return location.GetIntersections(true, false).size(); }

    // Gives the element as it stands in the saved XML. It serves as search text as well as
    // replacement, so it has to match the written form character for character.
    static std::string UuidField(const char* name, const serialization::ObjectIdType& id)
    {
        return std::string("<") + name + " type=\"uuid\">" + boost::uuids::to_string(id) + "</" + name + ">";
    }
};

TEST_F(IntersectionTest, ConstructorRefusesLengthsAndStationsThatAreNotFiniteOrNegative)
{
    const double nan = std::nan("");
    Location* a = nullptr;
    Location* b = nullptr;
    // The two calls may run in either order, so nothing below may depend on which location was
    // made first.
    std::tie(a, b) = InTransaction([&] {
        return std::pair<Location*, Location*>(&NewLocation("A"), &NewLocation("B"));
    });
    struct Case {
        const char* name;
        double stationFrom;
        double stationTo;
        double length;
        std::optional<ExceptionCode> error;
    };
    // The accepted row has to stay last. The rows share A and B, and the refused ones expect both
    // to be empty, which an intersection left by an earlier row would break. NaN is listed apart
    // from -1 because it compares false with everything, so a plain "less than zero" check would
    // let it through.
    const std::vector<Case> cases{
        {"negative length", 10, 20, -1, ExceptionCode::NEGATIVE},
        {"NaN length", 10, 20, nan, ExceptionCode::NEGATIVE},
        {"infinite length", 10, 20, INFINITY, ExceptionCode::NEGATIVE},
        {"NaN station from", nan, 20, 5, ExceptionCode::INVALID_GEOMETRY},
        {"infinite station to", 10, -INFINITY, 5, ExceptionCode::INVALID_GEOMETRY},
        // Stations are not tied to the centerline and need no order.
        {"reversed stations and length 0", 30, -20, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Intersection* made = nullptr;
        // The exception has to leave the transaction before it is caught, so that a refused
        // intersection is rolled back. The pointer is assigned only once the constructor has
        // returned, and stays null on refusal.
        const auto error = DomainErrorOf([&] {
            InTransaction([&] { made = &NewIntersection(*a, c.stationFrom, *b, c.stationTo, c.length, true); });
        });
        EXPECT_EQ(error, c.error);
        if (c.error) {
            // Both ends are checked because a constructor that failed halfway could leave its
            // trace on just one of them.
            EXPECT_EQ(ChildIntersections(*a), 0u);
            EXPECT_TRUE(b->objects().empty());
            continue;
        }
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->locationFrom(), a);
        EXPECT_EQ(made->locationTo(), b);
        EXPECT_EQ(made->stationFrom(), c.stationFrom);
        EXPECT_EQ(made->stationTo(), c.stationTo);
        EXPECT_TRUE(made->twoWay());
        EXPECT_TRUE(IsRegistered(*b, *made));
        EXPECT_NO_THROW(made->CheckObject());
    }
}

TEST_F(IntersectionTest, LengthAndStationSettersNormaliseOrRefuse)
{
    // The return type is spelled out because a lambda would otherwise deduce a value and try to
    // return a copy. The project unit is metres, so quantities in km are stored times 1000: 0.25
    // km becomes 250.
    Intersection& intersection = InTransaction([&]() -> Intersection& {
        GetProject().lengthUnit.Set("m");
        return NewIntersection(NewLocation(), 10, NewLocation(), 20, 7, false);
    });
    struct Case {
        const char* name;
        std::function<void()> edit;
        std::optional<ExceptionCode> error;
        double length;
        double stationFrom;
    };
    // Unlike the constructor, the setter turns a negative length into 0 instead of throwing; -2 km
    // ends as 0 as well. NaN is still refused and the old 7 stays. A station given in kg raises no
    // error and leaves 10 in place.
    const std::vector<Case> cases{
        {"negative length", [&] { intersection.length.Set(-5.0); }, std::nullopt, 0.0, 10},
        {"length in km", [&] { intersection.length_u.Set(Quantity(0.25, "km")); }, std::nullopt, 250.0, 10},
        {"negative length in km", [&] { intersection.length_u.Set(Quantity(-2.0, "km")); }, std::nullopt, 0.0, 10},
        {"NaN length", [&] { intersection.length.Set(std::nan("")); }, ExceptionCode::NEGATIVE, 7.0, 10},
        {"station in km", [&] { intersection.stationFrom_u.Set(Quantity(1.5, "km")); }, std::nullopt, 7.0, 1500},
        {"station in no length unit", [&] { intersection.stationFrom_u.Set(Quantity(3.0, "kg")); }, std::nullopt, 7.0,
         10},
        {"NaN station", [&] { intersection.stationFrom.Set(std::nan("")); }, ExceptionCode::INVALID_GEOMETRY, 7.0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DomainErrorOf([&] { InTransaction(c.edit); }), c.error);
        EXPECT_EQ(intersection.length(), c.length);
        EXPECT_EQ(intersection.stationFrom(), c.stationFrom);
        // A refused edit rolled back, and one that changed no value left no step.
        if (intersection.length() != 7.0 || intersection.stationFrom() != 10.0) {
            // Undoing without the condition would be wrong for rows that end at 7 and 10: they add
            // no history step, so the undo would take back the creation of the intersection
            // itself.
            Undo();
        }
        EXPECT_EQ(intersection.length(), 7.0);
        EXPECT_EQ(intersection.stationFrom(), 10.0);
    }
}

TEST_F(IntersectionTest, EndsAlwaysLandOnNonRootLocations)
{
    Location* a = nullptr;
    Location* b = nullptr;
    Location* c = nullptr;
    Intersection* intersection = nullptr;
    Task* task = nullptr;
    InTransaction([&] {
        a = &NewLocation("A");
        b = &NewLocation("B");
        c = &NewLocation("C");
        intersection = &NewIntersection(*a, 0, *b, 0);
        task = &NewTask(*GetProject().nullMaterial.Get(), *a, 0, 10);
    });
    Location* root = GetProject().rootLocation.Get();

    // The two locations are the ends expected after the edit, not the values passed to it.
    struct Case {
        const char* name;
        std::function<void()> edit;
        Location* from;
        Location* to;
    };
    // C is the last location made and takes any end that is given null or the root. Setting the
    // parent moves the "from" end by the same rule: a task as parent gives C, although that task
    // lies on A.
    const std::vector<Case> cases{
        {"to null", [&] { intersection->locationTo.Set(nullptr); }, a, c},
        {"to the root", [&] { intersection->locationTo.Set(root); }, a, c},
        {"to A", [&] { intersection->locationTo.Set(a); }, a, a},
        {"from null", [&] { intersection->locationFrom.Set(nullptr); }, c, b},
        {"parent a task", [&] { intersection->parent.Set(task); }, c, b},
        {"parent the project", [&] { intersection->parent.Set(&GetProject()); }, c, b},
        {"parent the root", [&] { intersection->parent.Set(root); }, c, b},
        {"from B", [&] { intersection->locationFrom.Set(b); }, b, b},
    };
    for (const Case& step : cases) {
        SCOPED_TRACE(step.name);
        InTransaction(step.edit);
        EXPECT_EQ(intersection->locationFrom(), step.from);
        EXPECT_EQ(intersection->locationTo(), step.to);
        // Checking all three locations also catches a stale entry. After "to A", A must have the
        // intersection both as child and as registered object, while B and C have neither.
        for (Location* location : {a, b, c}) {
            EXPECT_EQ(IsRegistered(*location, *intersection), location == step.to);
            EXPECT_EQ(ChildIntersections(*location), location == step.from ? 1u : 0u);
        }
        EXPECT_NO_THROW(Manager().GetObjectManager().CheckObjects());
        // Here the undo needs no condition, since each row moves at least one end away from A to B
        // and so leaves a step.
        Undo();
        EXPECT_EQ(intersection->locationFrom(), a);
        EXPECT_EQ(intersection->locationTo(), b);
        EXPECT_TRUE(IsRegistered(*b, *intersection));
        EXPECT_FALSE(IsRegistered(*c, *intersection));
        EXPECT_NO_THROW(Manager().GetObjectManager().CheckObjects());
    }
}

TEST_F(IntersectionTest, ConvenienceConstructorsTakeStartStationsAndMakeAtMostOneLocation)
{
    // On a project without locations both ends go to one new location.
    Intersection& onProject = InTransaction([&]() -> Intersection& {
        auto* intersection = new Intersection(GetProject());
        intersection->NotifyCreated();
        return *intersection;
    });
    // A count of 1 shows that the second end reused the location made for the first.
    ASSERT_EQ(GetProject().GetLocations(true).size(), 1u);
    Location& only = *GetProject().GetLocations(true).front();
    EXPECT_EQ(onProject.locationFrom(), &only);
    EXPECT_EQ(onProject.locationTo(), &only);
    EXPECT_EQ(onProject.stationFrom(), 0.0);
    EXPECT_EQ(onProject.stationTo(), 0.0);
    EXPECT_EQ(onProject.length(), 0.0);
    EXPECT_TRUE(onProject.twoWay());
    EXPECT_TRUE(IsRegistered(only, onProject));
    // Listed once although it starts and ends here.
    EXPECT_EQ(only.GetIntersections(true, true).size(), 1u);

    Intersection& between = InTransaction([&]() -> Intersection& {
        Location& from = NewLocation();
        from.SetCenterlinePoint(100.0, 0, 0);
        from.SetCenterlinePoint(300.0, 200, 0);
        Location& to = NewLocation();
        auto* intersection = new Intersection(from, to);
        intersection->NotifyCreated();
        return *intersection;
    });
    // The centerline of the first location begins at 100, which becomes its station. The second
    // has no centerline, so its station is 0.
    EXPECT_EQ(between.stationFrom(), 100.0);
    EXPECT_EQ(between.stationTo(), 0.0);
    EXPECT_EQ(&between.GetOtherLocation(*between.locationFrom()), between.locationTo());
    EXPECT_EQ(&between.GetOtherLocation(*between.locationTo()), between.locationFrom());
    // A location that is neither end gets the "from" end as its answer.
    EXPECT_EQ(&between.GetOtherLocation(only), between.locationFrom());

    // The copy is not announced here as the constructed ones are, yet the "to" location must list
    // it.
    Intersection& copy = InTransaction([&]() -> Intersection& { return *between.Clone(); });
    EXPECT_EQ(copy.locationFrom(), between.locationFrom());
    EXPECT_EQ(copy.locationTo(), between.locationTo());
    EXPECT_EQ(copy.stationFrom(), 100.0);
    EXPECT_TRUE(IsRegistered(*between.locationTo(), copy));
}

TEST_F(IntersectionTest, DestructionFollowsTheEndsAndClearsTheTimingTask)
{
    Location* a = nullptr;
    Location* b = nullptr;
    Intersection* toB = nullptr;
    Intersection* loop = nullptr;
    Task* task = nullptr;
    InTransaction([&] {
        a = &NewLocation("A");
        b = &NewLocation("B");
        toB = &NewIntersection(*a, 0, *b, 0);
        loop = &NewIntersection(*b, 0, *b, 50);
        task = &NewTask(*GetProject().nullMaterial.Get(), *a, 0, 10);
        toB->timingTask.Set(task);
    });
    // The ids are taken while the objects live; after the destruction the pointers can no longer
    // be used to ask for them.
    const auto toBId = toB->GetObjectId();
    const auto loopId = loop->GetObjectId();

    // The timing task is only a reference: losing it empties the field and keeps the intersection,
    // whereas losing either end destroys it.
    InTransaction([&] { task->Destroy(); });
    EXPECT_TRUE(IsAlive(toBId));
    EXPECT_EQ(toB->timingTask(), nullptr);

    // B is the "to" end of one and both ends of the other.
    InTransaction([&] { b->Destroy(); });
    EXPECT_FALSE(IsAlive(toBId));
    EXPECT_FALSE(IsAlive(loopId));
    EXPECT_TRUE(a->GetIntersections(true, true).empty());
    EXPECT_NO_THROW(Manager().GetObjectManager().CheckObjects());

    // This takes back only the destruction of B. The task went in a step of its own and stays
    // destroyed.
    Undo();
    // The undo made the objects anew: look them up again.
    auto* restored = dynamic_cast<Intersection*>(Manager().GetObjectManager().GetObject(toBId));
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(IsAlive(loopId));
    EXPECT_EQ(restored->locationTo()->GetName(), "B");
    EXPECT_TRUE(IsRegistered(*restored->locationTo(), *restored));
    EXPECT_NO_THROW(Manager().GetObjectManager().CheckObjects());
}

// No haul exists here, so the answer is false even for a task on the "from" location, for that
// location and for the intersection itself.
TEST_F(IntersectionTest, IsPresentOnlyForHaulsThatPassIt)
{
    Location* a = nullptr;
    Intersection* intersection = nullptr;
    Task* task = nullptr;
    InTransaction([&] {
        a = &NewLocation("A");
        intersection = &NewIntersection(*a, 0, NewLocation("B"), 0);
        task = &NewTask(*GetProject().nullMaterial.Get(), *a, 0, 10);
    });
    EXPECT_FALSE(intersection->IsPresent(*task));
    EXPECT_FALSE(intersection->IsPresent(*a));
    EXPECT_FALSE(intersection->IsPresent(*intersection));
}

TEST_F(IntersectionTest, ReadingPutsBrokenEndsOnTheLastTopLevelLocation)
{
    Location* a = nullptr;
    Location* b = nullptr;
    Intersection* intersection = nullptr;
    InTransaction([&] {
        a = &NewLocation("A");
        b = &NewLocation("B");
        // Nothing refers to C. An end found there after reading can only have been put there by
        // the repair.
        NewLocation("C");
        intersection = &NewIntersection(*a, 5, *b, 6, 8, true);
    });
    const std::string xml = SaveXml();
    const auto id = intersection->GetObjectId();
    const auto rootId = GetProject().rootLocation.Get()->GetObjectId();
    const std::string nil = boost::uuids::to_string(serialization::ObjectIdType{});
    struct Case {
        const char* name;
        std::string from;
        std::string to;
        const char* expectedFrom;
        const char* expectedTo;
        double length;
    };
    // Each row swaps one piece of text within the intersection's own element, as the id of B may
    // also occur elsewhere in the document. The "from" end must stay on A while the "to" end is
    // repaired. A NaN length, which the setter refuses, is read as 0.
    const std::vector<Case> cases{
        {"to is the root location", UuidField("locationTo", b->GetObjectId()), UuidField("locationTo", rootId), "A",
         "C", 8.0},
        {"no to location", UuidField("locationTo", b->GetObjectId()),
         "<locationTo type=\"uuid\">" + nil + "</locationTo>", "A", "C", 8.0},
        {"length not a number", R"(<length type="double">8</length>)", R"(<length type="double">nan</length>)", "A",
         "B", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project& reread = OpenXml(ReplaceInObjectElement(xml, id, c.from, c.to));
        auto* read = dynamic_cast<Intersection*>(reread.GetManager().GetObjectManager().GetObject(id));
        ASSERT_NE(read, nullptr);
        // Ends are compared by name because the reread project has objects of its own, so pointers
        // from the first one would not match.
        EXPECT_EQ(read->locationFrom()->GetName(), c.expectedFrom);
        EXPECT_EQ(read->locationTo()->GetName(), c.expectedTo);
        EXPECT_EQ(read->length(), c.length);
        EXPECT_TRUE(IsRegistered(*read->locationTo(), *read));
        EXPECT_NO_THROW(reread.GetManager().GetObjectManager().CheckObjects());
    }
}

}  // namespace
}  // namespace mw::domain::test
