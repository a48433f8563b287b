/*
 * Checks which message codes MakeTaskMessages reports for a task, in which order and about which
 * object, and the text that belongs to a code. Tests build locations and tasks through the
 * fixture's transactions, then compare the resulting codes as an ordered list. The table-driven
 * task tests create a new task per case, so one case cannot influence the next, although cases may
 * share a location. Timings are written past the normal setters because the checks must see
 * exactly the dates of the table. The text lookup needs no project and runs without the fixture.
 */
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "DomainTestUtils.h"
#include "QuantityTestUtils.h"
#include "date/Date.h"
#include "domain/core/Message.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/Resource.h"
#include "domain/tasks/Baseline.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "domain/tasks/TaskMessages.h"

namespace mw::domain::test {
namespace {

// Fixture whose builders each run one transaction and return a reference to an object made with
// new; the tests never delete these objects. Codes takes the task as const, so a test can call it
// before and after a change and compare.
class TaskMessagesTest : public DomainTest {
protected:
    Task& NewTask(const QuantityIntervalMap& map, Location* location = nullptr)
    {
        return *InTransaction([&] {
            auto* task = new Task(GetProject());
            task->NotifyCreated();
            // A null location leaves the property untouched; the case expecting 1012 depends on
            // that.
            if (location != nullptr) {
                task->location.Set(location);
            }
            task->intervals.Set(map);
            return task;
        });
    }

    Location& NewLocation(const Location::Centerline& centerline)
    {
        return *InTransaction([&] {
            auto* location = new Location(GetProject());
            location->NotifyCreated();
            location->centerline.Set(centerline);
            return location;
        });
    }

    // Collects into a fresh vector per call, so findings of an earlier call cannot mix in. Order
    // and repetitions are kept, which lets a test demand one code per faulty element, such as 1007
    // three times.
    std::vector<int> Codes(const Task& task)
    {
        std::vector<Message> messages;
        MakeTaskMessages(task, messages);
        std::vector<int> codes;
        for (const Message& message : messages) {
            codes.push_back(message.GetCode());
        }
        return codes;
    }

    /// Writes the timing directly, so that no scheduler run moves the task before it is checked.
    void SetTiming(Task& task, const date::Date& start, const date::Date& finish, Task::ConstraintType type,
                   const date::Date& constraint)
    {
        InTransaction([&] {
            // Assign is used here in place of Set, so the change is announced by hand before the
            // first field is written.
            task.NotifyChange();
            task.startTime.Assign(start);
            task.finishTime.Assign(finish);
            // Without a valid start there is nothing to subtract from, so the duration becomes a
            // default one. This branch serves the untimed task.
            task.duration.Assign(start.IsValid() ? finish - start : date::TimeDuration());
            task.constraintType.Assign(type);
            task.constraintDate.Assign(constraint);
        });
    }
};

TEST_F(TaskMessagesTest, StationsAgainstTheCenterline)
{
    Location& road = NewLocation({{0.0, geometry::Point(0, 0)}, {250.0, geometry::Point(250, 0)}});
    Location& bare = NewLocation({});
    struct Case {
        const char* what;
        Location* location;
        QuantityIntervalMap map;
        std::vector<int> codes;
    };
    // The centerline of road covers stations 0 to 250. An interval from 100 to 300 passes its end
    // and gives 1001, one from -10 passes its start and gives 1000, and 0 to 250 touches both ends
    // and is accepted. Without a centerline there are no limits to compare with, so the same 100
    // to 300 gives nothing.
    const Case cases[] = {
        {"end beyond the centerline", &road, MakeMap({{100, 300, 0}}), {1001}},
        {"start before the centerline", &road, MakeMap({{-10, 100, 0}}), {1000}},
        {"both outside", &road, MakeMap({{-10, 300, 0}}), {1000, 1001}},
        {"on the ends", &road, MakeMap({{0, 250, 0}}), {}},
        {"no centerline", &bare, MakeMap({{100, 300, 0}}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Task& task = NewTask(c.map, c.location);
        // The intervals all have density 0. On a must-haul task they would add code 1007 and hide
        // what this test is about.
        InTransaction([&] { task.mustHaul.Set(false); });
        EXPECT_EQ(Codes(task), c.codes);
    }
}

TEST_F(TaskMessagesTest, QuantitiesWithoutMaterialOrLocation)
{
    Location& road = NewLocation({{0.0, geometry::Point(0, 0)}, {250.0, geometry::Point(250, 0)}});
    struct Case {
        const char* what;
        Location* location;
        QuantityIntervalMap map;
        bool mustHaul;
        std::vector<int> codes;
    };
    // The third number of an interval is its density, so 1e-10 over a length of 1 counts as no
    // quantity, while 1 over 10 is a quantity of 10 that needs a material and a location. Empty
    // elements matter for a must-haul task alone, and then yield one message per element, not one
    // per task.
    const Case cases[] = {
        {"quantity within the tolerance of 0", &road, MakeMap({{0, 1, 1e-10}}), false, {}},
        {"quantity without material", &road, MakeMap({{0, 10, 1}}), false, {1003}},
        {"and without location", nullptr, MakeMap({{0, 10, 1}}), false, {1003, 1012}},
        {"three empty elements of a must-haul task", &road, MakeMap({{0, 10, 0}, {20, 30, 0}, {40, 50, 0}}), true,
         {1007, 1007, 1007}},
        {"empty elements of another task", &road, MakeMap({{0, 10, 0}, {20, 30, 0}}), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Task& task = NewTask(c.map, c.location);
        InTransaction([&] { task.mustHaul.Set(c.mustHaul); });
        EXPECT_EQ(Codes(task), c.codes);
    }
}

TEST_F(TaskMessagesTest, ResourcesWithoutProductionRate)
{
    Location& road = NewLocation({{0.0, geometry::Point(0, 0)}, {250.0, geometry::Point(250, 0)}});
    Task& task = NewTask(MakeMap({{0, 10, 1}}), &road);
    Material* material = nullptr;
    Resource* resource = nullptr;
    Resource* dozer = nullptr;
    // The objects are created inside the lambda and handed out as a tuple, because the later
    // checks compare their addresses with those in the message.
    std::tie(material, resource, dozer) = InTransaction([&] {
        auto* newMaterial = new Material(GetProject());
        newMaterial->NotifyCreated();
        newMaterial->name.Set("Sand");
        auto* newResource = new Resource(GetProject());
        newResource->NotifyCreated();
        newResource->name.Set("Excavator");
        auto* newDozer = new Resource(GetProject());
        newDozer->NotifyCreated();
        newDozer->name.Set("Dozer");
        task.material.Set(newMaterial);
        task.resourceUnits.Set({{newResource, 1.0}, {newDozer, 1.0}});
        return std::tuple{newMaterial, newResource, newDozer};
    });
    // Two resources lack a rate, yet the task gets a single 1004; the resources are told apart in
    // the message details.
    EXPECT_EQ(Codes(task), std::vector<int>{1004});
    // The finding names what lacks the rate: the resources, by name, and the material they lack it for.
    std::vector<Message> messages;
    MakeTaskMessages(task, messages);
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_EQ(&messages.front().GetObject(), &task);
    // Dozer precedes Excavator although the units were set the other way round, so the expected
    // order is by name and not by insertion. The material comes last.
    EXPECT_EQ(messages.front().GetDetails(), (std::vector<const Object*>{dozer, resource, material}));
    // A rate for one of the two resources is enough to silence the message; the dozer still has
    // none.
    InTransaction([&] { resource->SetProductionRate(material, 2.0); });
    EXPECT_TRUE(Codes(task).empty());
}

TEST_F(TaskMessagesTest, TimesOutsideTheProjectAndBrokenConstraints)
{
    InTransaction([&] { GetProject().SetTimeSpan(date::Date(2021, 1, 1), date::Date(2021, 12, 31)); });
    struct Case {
        const char* what;
        date::Date start;
        Task::ConstraintType type;
        date::Date constraint;
        std::vector<int> codes;
    };
    const date::Date inside(2021, 3, 1);
    // Every task lasts 48 hours. A start on 30 December 2021 therefore finishes on 1 January 2022,
    // past the project end, and gives 1006 alone. A start on 1 March finishes on 3 March, which
    // breaks a finish limit of 2 March but keeps a start limit of the same day.
    const Case cases[] = {
        {"inside", inside, Task::ConstraintType::NO_CONSTRAINT, inside, {}},
        {"start and finish before the project", date::Date(2020, 6, 1), Task::ConstraintType::NO_CONSTRAINT,
         date::Date(), {1005, 1006}},
        {"finish after the project", date::Date(2021, 12, 30), Task::ConstraintType::NO_CONSTRAINT, date::Date(),
         {1006}},
        {"must start on another day", inside, Task::ConstraintType::MUST_START_ON, date::Date(2021, 3, 2), {1015}},
        {"start earlier than allowed", inside, Task::ConstraintType::START_NO_EARLIER_THAN, date::Date(2021, 3, 2),
         {1015}},
        {"start later than the limit is kept", inside, Task::ConstraintType::START_NO_LATER_THAN,
         date::Date(2021, 3, 2), {}},
        {"finish later than allowed", inside, Task::ConstraintType::FINISH_NO_LATER_THAN, date::Date(2021, 3, 2),
         {1015}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty map keeps the quantity checks quiet, so neither 1003 nor 1012 appears although
        // the task has no material or location.
        Task& task = NewTask({});
        SetTiming(task, c.start, c.start + date::Hours(48), c.type, c.constraint);
        EXPECT_EQ(Codes(task), c.codes);
    }

    // Invalid dates are not judged: neither the project span nor the MUST_START_ON constraint
    // produces a message, even though the constraint has a valid date.
    Task& untimed = NewTask({});
    SetTiming(untimed, date::Date(), date::Date(), Task::ConstraintType::MUST_START_ON, inside);
    EXPECT_TRUE(Codes(untimed).empty());
}

TEST_F(TaskMessagesTest, SoftDependencyInACycleNamesTheDependency)
{
    Task& first = NewTask({});
    Task& second = NewTask({});
    // The two links close a cycle between the tasks and differ in direction and in their last
    // flag. Both are created in one transaction, and the second is returned because the message
    // must point at it.
    Dependency* soft = InTransaction([&] {
        auto* hard = new Dependency(first, second, DependencyType::FinishStart, date::Seconds(0), true, true);
        hard->NotifyCreated();
        auto* link = new Dependency(second, first, DependencyType::FinishStart, date::Seconds(0), true, false);
        link->NotifyCreated();
        return link;
    });
    // The cycle is reported once, for the task the soft link starts from. The other task stays
    // without a message, so checking all tasks does not repeat the finding.
    EXPECT_TRUE(Codes(first).empty());
    std::vector<Message> messages;
    MakeTaskMessages(second, messages);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].GetCode(), 1002);
    EXPECT_EQ(&messages[0].GetObject(), soft);
}

TEST(TaskMessageTextTest, EveryCodeHasItsText)
{
    const std::pair<int, const char*> texts[] = {
        {1000, "Task start station is outside its location centerline coordinates"},
        {1001, "Task end station is outside its location centerline coordinates"},
        {1002, "Circular soft dependency"},
        {1003, "Task with quantities has no material"},
        {1004, "Task with resources has no production rate"},
        {1005, "Task start time is outside project time span"},
        {1006, "Task finish time is outside project time span"},
        {1007, "Task has empty quantity interval"},
        {1008, "Task has unhauled mass"},
        {1009, "Task has too much hauled mass"},
        {1012, "Task with quantities has no location"},
        {1015, "Task constraint broken"},
        {1010, ""},
    };
    for (const auto& [code, text] : texts) {
        // The text is wrapped in a std::string so that characters are compared and not pointers;
        // the code is printed to identify a failing row.
        EXPECT_EQ(std::string(GetTaskMessageText(code)), text) << code;
    }
}

}  // namespace
}  // namespace mw::domain::test
