/*
 * Checks what a location derives from the objects tied to it: its registration set, status, first
 * and last station, and the objects it accepts as a filter. Objects are created and moved inside
 * transactions, and the location is then asked for the result. The registration set follows the
 * references that tasks and intersections hold, and the status follows the registered tasks.
 * Several tests run their steps in order on the same objects, so a step starts from what the one
 * before it left.
 */
#include <any>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LocationTestUtils.h"
#include "date/TimeDuration.h"
#include "domain/locations/Haul.h"
#include "domain/scheduling/UsageBreak.h"
#include "domain/tasks/Dependency.h"

namespace mw::domain::test {
namespace {

class LocationTest : public LocationTestBase {
protected:
    // Looks in the set itself, by address. GetIntersections() cannot replace this, since it also
    // lists intersections that start here and are not in the set.
    static bool IsRegistered(const Location& location, Object& object)
    {
        return location.objects().count(&object) != 0;
    }
};

TEST_F(LocationTest, NewLocationHasTheDefaults)
{
    Location& location = InTransaction([&]() -> Location& { return NewLocation(); });
    EXPECT_EQ(location.width(), 10.0);
    EXPECT_TRUE(location.centerline().empty());
    EXPECT_TRUE(location.polygon().empty());
    EXPECT_EQ(location.roadClass(), "");
    EXPECT_EQ(location.haulDirection(), Location::Direction::TWO_WAY);
    // Nothing is tied to the location yet, so it has no stations. Both lookups return an empty
    // optional and the value with a unit is invalid, because 0 would be a legitimate station.
    EXPECT_FALSE(location.GetStartStation());
    EXPECT_FALSE(location.GetEndStation());
    EXPECT_FALSE(location.get_startStation_u().IsValid());
    EXPECT_EQ(location.status(), TaskStatus::Unknown);
    EXPECT_EQ(location.GetLocationParent(), GetProject().rootLocation.Get());
    EXPECT_FALSE(location.IsInvisible());
    EXPECT_GT(location.id(), 0);
    EXPECT_TRUE(GetProject().rootLocation.Get()->IsInvisible());
    EXPECT_EQ(GetProject().rootLocation.Get()->id(), 0);
    EXPECT_NO_THROW(location.CheckObject());

    // The direction takes the integers of its enumerators only.
    EXPECT_FALSE(InTransaction([&] { return location.haulDirection.SetValue(std::any(3)); }));
    EXPECT_EQ(location.haulDirection(), Location::Direction::TWO_WAY);
    EXPECT_TRUE(InTransaction([&] { return location.haulDirection.SetValue(std::any(2)); }));
    EXPECT_EQ(location.haulDirection(), Location::Direction::HIGH_TO_LOW);
}

// A task registers with the location it is on, an intersection with the one it ends at. Changing
// the task's location is enough to move it from one set to the other.
TEST_F(LocationTest, RegistrationSetFollowsTasksAndIntersections)
{
    Location* a = nullptr;
    Location* b = nullptr;
    Task* task = nullptr;
    Intersection* intersection = nullptr;
    InTransaction([&] {
        a = &NewLocation("A");
        b = &NewLocation("B");
        task = &NewTask(*GetProject().nullMaterial.Get(), *a, 0, 10);
        intersection = &NewIntersection(*a, 0, *b, 0);
    });
    EXPECT_EQ(a->GetTasks(), std::vector<Task*>{task});
    EXPECT_TRUE(IsRegistered(*b, *intersection));
    // Intersections that start here are children, not registrations.
    EXPECT_FALSE(IsRegistered(*a, *intersection));
    // The first flag asks for intersections that start here, the second for those that end here.
    // The one from A to B is therefore missing at B when only the first flag is set.
    EXPECT_EQ(a->GetIntersections(true, true), std::vector<Intersection*>{intersection});
    EXPECT_EQ(b->GetIntersections(false, true), std::vector<Intersection*>{intersection});
    EXPECT_TRUE(b->GetIntersections(true, false).empty());

    InTransaction([&] { task->location.Set(b); });
    EXPECT_TRUE(a->GetTasks().empty());
    EXPECT_EQ(b->GetTasks(), std::vector<Task*>{task});

    struct Case {
        const char* name;
        std::function<void()> call;
        const char* error;
    };
    // By now the task is on B and the intersection ends there. Adding or removing them at A would
    // make its set contradict the references those objects hold, so the calls check the reference
    // and throw, and the sets stay at 0 and 2 entries.
    const std::vector<Case> cases{
        {"task of another location", [&] { a->AddTask(*task); }, "GetInternal(task.location) == this"},
        {"removing it", [&] { a->RemoveTask(*task); }, "GetInternal(task.location) == this"},
        {"intersection ending elsewhere", [&] { a->AddIntersection(*intersection); },
         "intersection.locationTo() == this"},
        {"removing it", [&] { a->RemoveIntersection(*intersection); }, "intersection.locationTo() == this"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InternalErrorOf([&] { InTransaction(c.call); }), c.error);
        EXPECT_TRUE(a->objects().empty());
        EXPECT_EQ(b->objects().size(), 2u);
    }

    // The failed transactions were rolled back and left no undo step, so this takes back the
    // task's move. A has its task again and B keeps just the intersection.
    Undo();
    EXPECT_EQ(a->GetTasks(), std::vector<Task*>{task});
    EXPECT_EQ(b->objects().size(), 1u);
    EXPECT_NO_THROW(Manager().GetObjectManager().CheckObjects());
}

TEST_F(LocationTest, StatusIsTheRollUpOfTheRegisteredTasks)
{
    Location* a = nullptr;
    Location* b = nullptr;
    InTransaction([&] {
        // Task statuses are measured against this moment, noon on day 10: days 1 to 2 are
        // finished, 20 to 21 not started and 9 to 11 in progress.
        GetProject().statusStartTime.Set(date::Date(2024, 3, 10, 12));
        a = &NewLocation("A");
        b = &NewLocation("B");
    });
    const auto timedTask = [&](int startDay, int finishDay) {
        Task& task = NewTask(*GetProject().nullMaterial.Get(), *a, 0, 10);
        task.startTime.Set(date::Date(2024, 3, startDay));
        task.finishTime.Set(date::Date(2024, 3, finishDay));
        return &task;
    };
    Task* finished = nullptr;
    Task* notStarted = nullptr;
    Task* running = nullptr;
    InTransaction([&] {
        finished = timedTask(1, 2);
        notStarted = timedTask(20, 21);
    });
    ASSERT_EQ(finished->status(), TaskStatus::Finished);
    ASSERT_EQ(notStarted->status(), TaskStatus::NotStarted);
    struct Step {
        const char* name;
        std::function<void()> edit;
        TaskStatus a;
        TaskStatus b;
    };
    // The second step creates the task that the third moves, which works because the lambdas
    // capture the pointer by reference and read it when they run. In the last step B holds
    // finished, unstarted and running work, and the running task decides the status.
    const std::vector<Step> steps{
        {"finished and not started", [] {}, TaskStatus::Downtime, TaskStatus::Unknown},
        {"one in progress", [&] { running = timedTask(9, 11); }, TaskStatus::InProgress, TaskStatus::Unknown},
        {"moved away", [&] { running->location.Set(b); }, TaskStatus::Downtime, TaskStatus::InProgress},
        {"all moved away",
         [&] {
             finished->location.Set(b);
             notStarted->location.Set(b);
         },
         TaskStatus::Unknown, TaskStatus::InProgress},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        InTransaction(step.edit);
        EXPECT_EQ(a->status(), step.a);
        EXPECT_EQ(b->status(), step.b);
        EXPECT_NO_THROW(a->CheckObject());
        EXPECT_NO_THROW(b->CheckObject());
    }
}

TEST_F(LocationTest, AStatusUpdateThatKeepsTheStatusIsNoChange)
{
    // Storing a location means storing its registration set; a task edit that leaves the
    // location's status as it was must not make the location a pending change.
    Location* a = nullptr;
    Task* finished = nullptr;
    Task* notStarted = nullptr;
    InTransaction([&] {
        GetProject().statusStartTime.Set(date::Date(2024, 3, 10, 12));
        a = &NewLocation("A");
        finished = &NewTask(*GetProject().nullMaterial.Get(), *a, 0, 10);
        finished->startTime.Set(date::Date(2024, 3, 1));
        finished->finishTime.Set(date::Date(2024, 3, 2));
        notStarted = &NewTask(*GetProject().nullMaterial.Get(), *a, 0, 10);
        notStarted->startTime.Set(date::Date(2024, 3, 20));
        notStarted->finishTime.Set(date::Date(2024, 3, 21));
    });
    ASSERT_EQ(a->status(), TaskStatus::Downtime);
    const auto isPending = [&](const Object& object) {
        return History().GetChangedSinceCommit().count(object.GetObjectId()) != 0;
    };
    struct Step {
        const char* name;
        std::function<void()> edit;
        TaskStatus status;
        bool locationPending;
    };
    // The first two edits move a date but leave each task on its side of the status time, so the
    // roll-up stays Downtime and the location must not be pending. The third registers a further
    // task and changes the status, so it must be.
    const std::vector<Step> steps{
        {"finished later", [&] { finished->finishTime.Set(date::Date(2024, 3, 3)); }, TaskStatus::Downtime, false},
        {"started earlier", [&] { notStarted->startTime.Set(date::Date(2024, 3, 19)); }, TaskStatus::Downtime,
         false},
        {"one in progress",
         [&] {
             Task& running = NewTask(*GetProject().nullMaterial.Get(), *a, 0, 10);
             running.startTime.Set(date::Date(2024, 3, 9));
             running.finishTime.Set(date::Date(2024, 3, 11));
         },
         TaskStatus::InProgress, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Opened by hand instead of through InTransaction(), because the pending changes have to
        // be examined before the commit.
        serialization::Transaction transaction(Manager().GetTransactionManager());
        step.edit();
        EXPECT_EQ(a->status(), step.status);
        EXPECT_EQ(isPending(*a), step.locationPending);
        transaction.Commit(step.name);
    }
    Undo();
    EXPECT_EQ(a->status(), TaskStatus::Downtime);
}

// The stations are the minimum and maximum over the centerline, tasks, intersections and usage
// breaks. With the flag false the centerline is left out: a line from 100 to 300 and a task from
// 50 to 80 give 50 to 300 with it and 50 to 80 without.
TEST_F(LocationTest, StartAndEndStationsMergeEverythingTiedToTheLocation)
{
    Location* road = nullptr;
    Location* ramp = nullptr;
    Location* empty = nullptr;
    InTransaction([&] {
        GetProject().lengthUnit.Set("m");
        road = &NewLocation("road");
        road->SetCenterlinePoint(100.0, 0, 0);
        road->SetCenterlinePoint(300.0, 200, 0);
        ramp = &NewLocation("ramp");
        empty = &NewLocation("empty");
        NewTask(*GetProject().nullMaterial.Get(), *road, 50, 80);
    });
    struct Expect {
        const Location* location;
        bool useCenterline;
        std::optional<double> start;
        std::optional<double> end;
    };
    const auto check = [](const char* step, const std::vector<Expect>& expected) {
        for (const Expect& e : expected) {
            SCOPED_TRACE(std::string(step) + ": " + e.location->GetName() + (e.useCenterline ? "" : " (work only)"));
            EXPECT_EQ(e.location->CalculateStartStation(e.useCenterline), e.start);
            EXPECT_EQ(e.location->CalculateEndStation(e.useCenterline), e.end);
        }
    };
    check("centerline and task", {{road, true, 50.0, 300.0}, {road, false, 50.0, 80.0}, {empty, true, {}, {}}});

    // An intersection counts at both locations, each with its own station. The road gets 400, past
    // the end of its line at 300. The ramp gets 10 from the first, and -20 and 500 from the
    // second, which starts and ends on it.
    InTransaction([&] {
        NewIntersection(*road, 400, *ramp, 10);
        NewIntersection(*ramp, -20, *ramp, 500);
    });
    check("intersections", {{road, true, 50.0, 400.0}, {ramp, true, -20.0, 500.0}, {ramp, false, -20.0, 500.0}});

    // The break spans -5 to 20, so it moves only the start. The end of 400 comes from the
    // intersection, which is why leaving out the centerline changes nothing here.
    InTransaction([&] {
        auto* usageBreak = new UsageBreak(*road);
        usageBreak->NotifyCreated();
        usageBreak->startStation.Set(-5.0);
        usageBreak->endStation.Set(20.0);
    });
    check("usage break", {{road, true, -5.0, 400.0}, {road, false, -5.0, 400.0}});

    EXPECT_EQ(road->get_startStation_u().GetValue(), -5.0);
    EXPECT_EQ(road->get_startStation_u().GetUnit(), "m");
    EXPECT_EQ(road->get_endStation_u().GetValue(), 400.0);
    EXPECT_EQ(road->startStation(), road->GetStartStation());
    EXPECT_EQ(road->GetLength(400.0, 150.0), 250.0);
}

// The properties parent and locationParent must agree whichever of them is written. Null, a task
// or the project cannot be the parent of a location, and each is replaced by the root location
// instead of being refused.
TEST_F(LocationTest, ParentIsAlwaysALocation)
{
    Location* a = nullptr;
    Location* b = nullptr;
    Task* task = nullptr;
    InTransaction([&] {
        a = &NewLocation("A");
        b = &NewLocation("B");
        task = &NewTask(*GetProject().nullMaterial.Get(), *a, 0, 10);
    });
    Location* root = GetProject().rootLocation.Get();
    struct Case {
        const char* name;
        std::function<void()> edit;
        Location* parent;
    };
    // The order matters: a row that should end at the root follows one that puts A under B, so an
    // edit without effect would fail.
    const std::vector<Case> cases{
        {"under B", [&] { a->locationParent.Set(b); }, b},
        {"back under nothing", [&] { a->SetLocationParent(nullptr); }, root},
        {"under B by the parent property", [&] { a->parent.Set(b); }, b},
        {"under a task", [&] { a->parent.Set(task); }, root},
        {"under B again", [&] { a->SetParent(b); }, b},
        {"under the project", [&] { a->parent.Set(&GetProject()); }, root},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InTransaction(c.edit);
        EXPECT_EQ(a->parent(), c.parent);
        EXPECT_EQ(a->GetLocationParent(), c.parent);
        EXPECT_NO_THROW(Manager().GetObjectManager().CheckObjects());
    }
}

// Registrations mirror references held by other objects, and nothing refers to a new clone.
// Copying the set would list a task that still names the source as its location.
TEST_F(LocationTest, CloneCopiesTheGeometryButRegistersNothing)
{
    Location* source = nullptr;
    InTransaction([&] {
        source = &NewLocation("A");
        source->SetCenterlinePoint(0, 0, 0);
        source->SetCenterlinePoint(100, 100, 0);
        source->width.Set(4.0);
        source->roadClass.Set("haul road");
        source->haulDirection.Set(Location::Direction::LOW_TO_HIGH);
        NewTask(*GetProject().nullMaterial.Get(), *source, 0, 10);
        // It ends on the source and so is registered there. Together with the task it makes the
        // two entries the source must keep.
        NewIntersection(NewLocation("B"), 0, *source, 5);
    });
    Location& copy = InTransaction([&]() -> Location& { return *source->Clone(); });
    EXPECT_EQ(copy.parent(), source->parent());
    EXPECT_EQ(copy.centerline(), source->centerline());
    EXPECT_EQ(copy.polygon(), source->polygon());
    EXPECT_EQ(copy.width(), 4.0);
    EXPECT_EQ(copy.roadClass(), "haul road");
    EXPECT_EQ(copy.haulDirection(), Location::Direction::LOW_TO_HIGH);
    EXPECT_TRUE(copy.objects().empty());
    EXPECT_EQ(copy.status(), TaskStatus::Unknown);
    EXPECT_EQ(source->objects().size(), 2u);
    EXPECT_NE(copy.id(), source->id());
    EXPECT_NO_THROW(Manager().GetObjectManager().CheckObjects());
}

// A location accepts tasks on it, hauls that start, end or pass there, dependencies with either
// task on it and intersections at either end. An intersection accepts hauls whose route uses it,
// but not the tasks or locations it connects.
TEST_F(LocationTest, FilterTestsFindTasksHaulsDependenciesAndIntersections)
{
    Location *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
    Task *source = nullptr, *destination = nullptr, *other = nullptr;
    Intersection *ab = nullptr, *bc = nullptr;
    Haul* haul = nullptr;
    Dependency* dependency = nullptr;
    Material* cut = nullptr;
    InTransaction([&] {
        a = &NewLocation("A");
        b = &NewLocation("B");
        c = &NewLocation("C");
        d = &NewLocation("D");
        cut = &NewMaterial("cut");
        Material& fill = NewMaterial("fill");
        fill.AddOrUpdateSource(*cut, 1.0);
        source = &NewTask(*cut, *a, 0, 100);
        destination = &NewTask(fill, *c, 0, 100);
        other = &NewTask(fill, *d, 0, 100);
        ab = &NewIntersection(*a, 100, *b, 0);
        bc = &NewIntersection(*b, 50, *c, 0);
        // The route leads from A over both intersections to C. B is thus touched by the route
        // alone, and D not at all, although its task uses the same material as the haul's
        // destination.
        const Haul::Route route{{ab, true}, {ab, false}, {bc, true}, {bc, false}};
        haul = new Haul(*source, 0, 50, 100, *destination, 0, 50, 100, 10.0, *cut, nullptr, 200.0, route,
                        date::Date(), date::Date(), false);
        haul->NotifyCreated();
        dependency = new Dependency(*source, *other, DependencyType::FinishStart,
                                    date::Seconds(0), true, true);
        dependency->NotifyCreated();
    });
    const Location* root = GetProject().rootLocation.Get();
    struct Case {
        const Object* filter;
        const Object* object;
        bool present;
    };
    const std::vector<Case> cases{
        {root, source, true},
        {root, haul, true},
        {root, dependency, true},
        {root, ab, false},
        {root, cut, false},
        {a, source, true},
        {a, destination, false},
        {a, haul, true},
        {b, haul, true},  // only the route passes B
        {c, haul, true},
        {d, haul, false},
        {a, dependency, true},
        {d, dependency, true},
        {b, dependency, false},
        {a, ab, true},
        {b, ab, true},
        {c, ab, false},
        {a, b, false},
        {a, cut, false},
        {ab, haul, true},
        {bc, haul, true},
        {ab, source, false},
        {ab, a, false},
    };
    for (const Case& e : cases) {
        SCOPED_TRACE(e.filter->GetName() + " / " + e.object->GetName());
        EXPECT_EQ(e.filter->IsPresent(*e.object), e.present);
    }
    // This intersection starts at B, while the table covered the one that ends there, so both ends
    // count. The root answers for tasks on the locations below it but not for their intersections.
    EXPECT_TRUE(b->ContainsIntersection(*bc));
    EXPECT_FALSE(root->ContainsIntersection(*bc));
    EXPECT_TRUE(root->ContainsTask(*other));
}

}  // namespace
}  // namespace mw::domain::test
