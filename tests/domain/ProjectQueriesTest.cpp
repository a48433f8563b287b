/*
 * Checks what a project answers about its contents (ordered lists, objects present in a selection,
 * used objects, analysis messages) and two operations that change it, setting the time span and
 * deleting hauls. Tests build their model inside InTransaction, carry pointers or ids out of the
 * lambda, and query once the transaction is over. Expected results are either written out by hand
 * or worked out a second, slower way, such as casting the children one by one or asking IsPresent
 * about each task. Where one test runs several edits on the same project, they are either rolled
 * back in turn or build on one another, so the order of a case table can matter.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "DomainTestUtils.h"
#include "date/TimeDuration.h"
#include "domain/core/Exception.h"
#include "domain/core/Message.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/project/UsedObjectSet.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/HaulResource.h"
#include "domain/scheduling/Resource.h"
#include "domain/tasks/Baseline.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "serialization/ObjectManager.h"
#include "serialization/Transaction.h"

namespace mw::domain::test {
namespace {

using date::Date;

// The helpers create objects with a plain new and hand out references without ever freeing them.
// Tests call them inside InTransaction and go on using the objects after it.
class ProjectQueriesTest : public DomainTest {
protected:
    // The task gets the project's null material and, unless one is passed, no location, so a test
    // that only needs a place in the task tree has nothing else to set up.
    Task& NewTask(Task& parent, Location* location = nullptr)
    {
        auto* task = new Task(parent, GetProject().nullMaterial.Get(), location);
        task->NotifyCreated();
        return *task;
    }

    // Dereferences without a check, so it relies on the project already having its root task.
    Task& Root() { return *GetProject().rootTask.Get(); }

    // Parent is deduced, so the static type of the argument picks the constructor of T. Callers
    // that cast to Object& do so for this reason: a Location passed as itself to Make<Location>
    // would match the copy constructor instead of becoming the parent.
    template <class T, class Parent>
    T& Make(Parent& parent)
    {
        auto* object = new T(parent);
        object->NotifyCreated();
        return *object;
    }
};

TEST_F(ProjectQueriesTest, TasksAndLocationsInTreeOrder)
{
    Project& project = GetProject();
    // The lambda returns pointers because its references end with it, while the objects stay in
    // the project and are compared by address below.
    auto [a, a1, b] = InTransaction([&] {
        Task& first = NewTask(Root());
        Task& child = NewTask(first);
        Task& second = NewTask(Root());
        return std::tuple<Task*, Task*, Task*>(&first, &child, &second);
    });
    // With false only the children of the root task are listed, so a1 is missing. With true the
    // whole tree is walked and a1 follows its parent a, ahead of b. The root task itself is in
    // neither list.
    EXPECT_EQ(project.GetTasks(false), (std::vector<Task*>{a, b}));
    EXPECT_EQ(project.GetTasks(true), (std::vector<Task*>{a, a1, b}));

    auto [l, l1, m] = InTransaction([&] {
        Location& first = Make<Location>(project);
        // The cast makes the first location the parent of the new one; see Make.
        Location& child = Make<Location>(static_cast<Object&>(first));
        Location& second = Make<Location>(project);
        return std::tuple<Location*, Location*, Location*>(&first, &child, &second);
    });
    EXPECT_EQ(project.GetLocations(false), (std::vector<Location*>{l, m}));
    EXPECT_EQ(project.GetLocations(true), (std::vector<Location*>{l, l1, m}));
    // Asked of a single location, the function gives its direct children, here l1 alone.
    EXPECT_EQ(GetChildLocations(*l), (std::vector<Location*>{l1}));
}

// A dependency touches two tasks, yet the list may name it only once. The expected order follows
// the successors b and c as they stand in the tree.
TEST_F(ProjectQueriesTest, EachDependencyOnceUnderItsSuccessor)
{
    Project& project = GetProject();
    auto [hard, soft] = InTransaction([&] {
        Task& a = NewTask(Root());
        Task& b = NewTask(Root());
        Task& c = NewTask(Root());
        auto* first = new Dependency(a, b, DependencyType::FinishStart, date::Seconds(0), true, true);
        first->NotifyCreated();
        // Apart from the successor, only the last argument differs from the first dependency. It
        // decides whether GetTaskDependencies(true) keeps the object, so soft appears just in the
        // unfiltered list.
        auto* second = new Dependency(a, c, DependencyType::FinishStart, date::Seconds(0), true, false);
        second->NotifyCreated();
        return std::pair<Dependency*, Dependency*>(first, second);
    });
    EXPECT_EQ(project.GetTaskDependencies(false), (std::vector<Dependency*>{hard, soft}));
    EXPECT_EQ(project.GetTaskDependencies(true), (std::vector<Dependency*>{hard}));
    EXPECT_EQ(project.GetConstTaskDependencies(true), (std::vector<const Dependency*>{hard}));
}

TEST_F(ProjectQueriesTest, StatusTimeSpanIsOrdered)
{
    Project& project = GetProject();
    struct Case {
        Date start;
        Date finish;
        Date first;
        Date second;
    };
    // The first row swaps its dates: 10 May to 1 May comes back as 1 May to 10 May. A missing
    // finish takes the value of the start, giving 10 May twice. A missing start stays invalid and
    // comes first, with the finish second.
    const Case cases[] = {
        {Date(2020, 5, 10), Date(2020, 5, 1), Date(2020, 5, 1), Date(2020, 5, 10)},
        {Date(2020, 5, 1), Date(2020, 5, 10), Date(2020, 5, 1), Date(2020, 5, 10)},
        {Date(2020, 5, 10), Date(), Date(2020, 5, 10), Date(2020, 5, 10)},
        {Date(), Date(2020, 5, 10), Date(), Date(2020, 5, 10)},
    };
    // These commits are not rolled back, so each case sets both dates and nothing is left over
    // from the case before it.
    for (const Case& c : cases) {
        InTransaction([&] {
            project.statusStartTime.Set(c.start);
            project.statusFinishTime.Set(c.finish);
        });
        const auto span = project.GetStatusTimeSpan();
        EXPECT_EQ(span.first, c.first);
        EXPECT_EQ(span.second, c.second);
    }
}

TEST_F(ProjectQueriesTest, SetTimeSpanRefusesSpansWithinOneDay)
{
    Project& project = GetProject();
    // Caught by hand, not with EXPECT_THROW, so that the code of the exception can be compared
    // too. An exception of another type leaves the test and fails it.
    try {
        InTransaction([&] { project.SetTimeSpan(Date(2021, 3, 1, 8, 0, 0), Date(2021, 3, 1, 17, 0, 0)); });
        ADD_FAILURE() << "accepted";
    } catch (const Exception& exception) {
        EXPECT_EQ(exception.GetCode(), ExceptionCode::BEGIN_TIME_GREATER_THAN_END_TIME);
    }
    // The refused call must leave no trace: the finish is still automatic and the start is still
    // that of a new project.
    EXPECT_TRUE(project.autoFinishTime.Get());
    EXPECT_EQ(project.startTime.Get(), Date(2000, 1, 1));

    // This span lasts only 23 hours but ends on the next calendar day, so it is accepted. The nine
    // hours from 8:00 to 17:00 above were refused, although their finish is later than their
    // start.
    InTransaction([&] { project.SetTimeSpan(Date(2021, 3, 1, 8, 0, 0), Date(2021, 3, 2, 7, 0, 0)); });
    // Accepting a span switches the automatic finish off; otherwise the finish just set would be
    // stored but not be the one read back.
    EXPECT_FALSE(project.autoFinishTime.Get());
    EXPECT_EQ(project.startTime.Get(), Date(2021, 3, 1, 8, 0, 0));
    EXPECT_EQ(project.finishTime.Get(), Date(2021, 3, 2, 7, 0, 0));

    // An invalid finish passes the check; the finish setter then ignores it.
    InTransaction([&] { project.SetTimeSpan(Date(2021, 4, 1), Date()); });
    EXPECT_EQ(project.startTime.Get(), Date(2021, 4, 1));
    // The finish left from the previous span, 2 March 7:00, lies before the new start of 1 April,
    // so setting the start pushed it forward to the same day.
    EXPECT_EQ(project.finishTime.Get(), Date(2021, 4, 1));
}

// Classes are gathered from locations at any depth shown here, top level and nested, and from the
// exceptions of haul resources. "gravel" comes from both sources and counts once, and the location
// without a class adds nothing.
TEST_F(ProjectQueriesTest, RoadClassesOfLocationsAndHaulResources)
{
    Project& project = GetProject();
    InTransaction([&] {
        Make<Location>(project).roadClass.Set("gravel");
        Make<Location>(project);
        // The query runs inside the open transaction and already sees the two locations made
        // above, so front() has an element to return.
        Location& child = Make<Location>(static_cast<Object&>(*project.GetLocations(false).front()));
        child.roadClass.Set("asphalt");
        Make<HaulResource>(project).exceptions.Set({"bridge", "gravel"});
    });
    EXPECT_EQ(project.GetRoadClasses(), (std::unordered_set<std::string>{"gravel", "asphalt", "bridge"}));
}

/// The children of `parent` that dynamic_cast finds to be T's, in child order.
template <class T>
std::vector<T*> CastChildren(const Object& parent)
{
    std::vector<T*> result;
    for (Object* child : parent.children.Get()) {
        // Objects of other classes give a null pointer here and are skipped, which leaves the
        // order of the rest as it was.
        if (auto* typed = dynamic_cast<T*>(child)) {
            result.push_back(typed);
        }
    }
    return result;
}

TEST_F(ProjectQueriesTest, TheProjectsListsOfOneClassAreItsChildrenOfThatClassInOrder)
{
    Project& project = GetProject();
    // Children of every listed class, interleaved, so that each list skips the others.
    InTransaction([&] {
        for (int round = 0; round < 2; ++round) {
            Make<Material>(static_cast<Object&>(project));
            Make<Resource>(project);
            Make<Calendar>(project);
            Make<Baseline>(static_cast<Object&>(project));
            Make<HaulResource>(project);
            Make<Location>(project);
        }
    });
    // Calls through a const reference can reach only const members, so the lists are tested as a
    // reader of the project gets them.
    const Project& constProject = project;
    // Comparing whole vectors checks the order as well as the contents. Objects that the project
    // had before the loop are covered too, since the casts find them as well.
    const auto check = [&] {
        EXPECT_EQ(constProject.GetMaterials(), CastChildren<Material>(project));
        EXPECT_EQ(constProject.GetResources(), CastChildren<Resource>(project));
        EXPECT_EQ(constProject.GetCalendars(), CastChildren<Calendar>(project));
        EXPECT_EQ(constProject.GetBaselines(), CastChildren<Baseline>(project));
        EXPECT_EQ(constProject.GetHaulResources(), CastChildren<HaulResource>(project));
        EXPECT_EQ(GetChildLocations(project), CastChildren<Location>(project));
    };
    check();
    // Two lists that are both empty would also be equal, so fixed numbers back the comparison up.
    // Two resources for two rounds also shows that the haul resources made beside them are not
    // counted in.
    EXPECT_EQ(project.GetResources().size(), 2U);
    EXPECT_EQ(project.GetBaselines().size(), 2U);
    // No baseline has been chosen, so the first baseline child stands in.
    EXPECT_EQ(project.GetBaseline(), project.GetBaselines().front());
    // Asked again, in another order of classes, the answers stay those of the casts.
    EXPECT_EQ(GetChildLocations(project), CastChildren<Location>(project));
    EXPECT_EQ(constProject.GetHaulResources(), CastChildren<HaulResource>(project));
    check();
}

TEST_F(ProjectQueriesTest, PresentObjectsOfOneClass)
{
    Project& project = GetProject();
    // The explicit return type matters: without it the lambda would deduce a plain Task and try to
    // return a copy.
    Task& task = InTransaction([&]() -> Task& { return NewTask(Root()); });
    EXPECT_TRUE(project.GetPresentObjects({}, Task::GetStaticClassId()).empty());
    std::vector<Object*> present = project.GetPresentObjects({&project}, Task::GetStaticClassId());
    // Both sides are sorted by address, so the order of the result is left open and only its
    // contents are checked.
    std::sort(present.begin(), present.end());
    // Selecting the project yields the root task too, unlike GetTasks, which leaves it out.
    std::vector<Object*> expected = {&task, project.rootTask.Get()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(present, expected);
    // Exact class ids only, no kind-of test.
    EXPECT_TRUE(project.GetPresentObjects({&project}, Object::GetStaticClassId()).empty());
    // The selected object itself can be among the results: the project is present in a selection
    // of the project.
    EXPECT_EQ(project.GetPresentConstObjects({&project}, Project::GetStaticClassId()),
              (std::vector<const Object*>{&project}));
}

TEST_F(ProjectQueriesTest, PresentTasksAreThoseOneSelectedObjectPresents)
{
    Project& project = GetProject();
    // The tree is summary > child > grandchild, where child also holds a second, unnamed task at
    // the other location. The task elsewhere stands at the top level but shares its site with
    // grandchild, and the link joins those two.
    struct Plan {
        Location* site;
        Location* other;
        Task* summary;
        Task* child;
        Task* grandchild;
        Task* elsewhere;
        Dependency* link;
    };
    const Plan plan = InTransaction([&] {
        Location& site = Make<Location>(project);
        Location& other = Make<Location>(project);
        Task& summary = NewTask(Root());
        Task& child = NewTask(summary);
        Task& grandchild = NewTask(child, &site);
        // Not kept in the plan, because no selection names it. It still has to turn up in the
        // results for the other location and for the tasks above it, and the loop reaches it
        // through GetTasks(true).
        NewTask(child, &other);
        Task& elsewhere = NewTask(Root(), &site);
        auto* link = new Dependency(grandchild, elsewhere, DependencyType::FinishStart, date::Hours(0), true, true);
        link->NotifyCreated();
        return Plan{&site, &other, &summary, &child, &grandchild, &elsewhere, link};
    });
    Location* rootLocation = project.rootLocation.Get();
    // Several selections overlap on purpose. For example, summary already covers grandchild, which
    // is then selected again, and a null entry must be passed over without hiding the task beside
    // it.
    const std::vector<std::pair<const char*, Project::ObjectPointerSet>> selections = {
        {"a leaf task", {plan.grandchild}},
        {"a task and its subtree", {plan.child}},
        {"a summary task and a task in it", {plan.summary, plan.grandchild}},
        {"the root task", {project.rootTask.Get()}},
        {"a location", {plan.site}},
        {"a location and a task elsewhere", {plan.other, plan.elsewhere}},
        {"the root location", {rootLocation}},
        {"a link", {plan.link}},
        {"the project and a link", {&project, plan.link}},
        {"a null entry and a task", {nullptr, plan.elsewhere}},
    };
    const std::vector<Task*> all = project.GetTasks(true);
    for (const auto& [name, selection] : selections) {
        SCOPED_TRACE(name);
        // Worked out by asking each selected object about each task.
        TaskSet expected;
        // The slow way round, one IsPresent call for each pair, which the query has to agree with
        // whatever shortcut it takes.
        for (Task* task : all) {
            for (const Object* object : selection) {
                if (object != nullptr && object->IsPresent(*task)) {
                    expected.insert(task);
                }
            }
        }
        // GetTasks(true) does not contain the root task, so the loop above could never expect it
        // and it is asked about separately.
        if (Task* root = project.rootTask.Get();
            std::any_of(selection.begin(), selection.end(),
                        [&](const Object* object) { return object != nullptr && object->IsPresent(*root); })) {
            expected.insert(root);
        }
        const std::vector<Object*> present = project.GetPresentObjects(selection, Task::GetStaticClassId());
        // The sets compared below would hide a task that is listed twice, so duplicates are ruled
        // out first by comparing the number of distinct pointers with the length of the list.
        EXPECT_EQ(std::unordered_set<Object*>(present.begin(), present.end()).size(), present.size());
        TaskSet got;
        for (Object* object : present) {
            // The static_cast is valid because the query was asked for objects of exactly Task's
            // class id.
            got.insert(static_cast<Task*>(object));
        }
        EXPECT_EQ(got, expected);
        // Two empty sets would be equal and prove nothing. Only the selection of the link alone is
        // allowed to come back empty.
        EXPECT_FALSE(got.empty() && std::string(name) != "a link");
    }
}

TEST_F(ProjectQueriesTest, DeleteHaulsChoosesManualOrCalculatedHauls)
{
    Project& project = GetProject();
    auto [manual, calculated] = InTransaction([&] {
        Location& road = Make<Location>(project);
        // Stations run from 0 to 1000, so the cut at 0 to 400 and the embankment at 600 to 1000
        // both lie on this road.
        road.SetCenterlinePoints({{0.0, {0.0, 0.0}}, {1000.0, {1000.0, 0.0}}});
        Material& rock = Make<Material>(static_cast<Object&>(project));
        Material& fill = Make<Material>(static_cast<Object&>(project));
        // Makes fill a permitted destination of rock, so that the hauls below carry a material
        // where it may go.
        rock.AddOrUpdateDestination(fill, 1.0);
        Task& group = NewTask(Root());
        auto* cut = new Task(group, &rock, &road, 0.0, 400.0, 800.0);
        cut->NotifyCreated();
        auto* embankment = new Task(group, &fill, &road, 600.0, 1000.0, 800.0);
        embankment->NotifyCreated();
        auto makeHaul = [&](bool isCalculated) {
            // The haul runs from the middle of the cut, 200, to the middle of the embankment, 800.
            // The 600.0 passed before the empty route equals the distance between them.
            auto* haul = new Haul(*cut, 0.0, 200.0, 400.0, *embankment, 600.0, 800.0, 1000.0, 100.0, rock, nullptr,
                                  600.0, Route{}, Date(), Date(), isCalculated);
            haul->NotifyCreated();
            // An id is returned and not the pointer, because the haul is about to be deleted and
            // only an id can still be looked up then.
            return haul->GetObjectId();
        };
        // The two arguments may be evaluated in either order. That does no harm, since each id
        // lands in its own place in the pair.
        return std::pair(makeHaul(false), makeHaul(true));
    });
    struct Case {
        bool first;
        bool second;
        bool manualLeft;
        bool calculatedLeft;
    };
    // The first argument of DeleteHauls selects the manual hauls and the second the calculated
    // ones. They work independently: (true, false) leaves only the calculated haul, and (false,
    // false) deletes nothing.
    const Case cases[] = {
        {true, false, false, true},
        {false, true, true, false},
        {true, true, false, false},
        {false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + std::to_string(c.second));
        // Rolled back after each case.
        serialization::Transaction transaction(Transactions());
        project.DeleteHauls(c.first, c.second);
        // Looked up while the transaction is still open, because the rollback at the end of the
        // case brings the deleted hauls back.
        EXPECT_EQ(Manager().GetObjectManager().GetObject(manual) != nullptr, c.manualLeft);
        EXPECT_EQ(Manager().GetObjectManager().GetObject(calculated) != nullptr, c.calculatedLeft);
    }
}

TEST_F(ProjectQueriesTest, AnalysisReportsUnusedAndUnreachableObjects)
{
    Project& project = GetProject();
    struct Made {
        Location* used;
        Location* linked;
        Location* isolated;
        Task* task;
        Resource* limited;
        Resource* idle;
        Calendar* calendar;
        Material* material;
        Intersection* intersection;
    };
    // The task stands on one location, and an intersection ties a second one to it. The third
    // location, the idle resource, the calendar and the material are referred to by nothing made
    // here.
    const Made made = InTransaction([&] {
        Made m{};
        m.used = &Make<Location>(project);
        m.linked = &Make<Location>(project);
        m.isolated = &Make<Location>(project);
        m.intersection = new Intersection(*m.used, 0.0, *m.linked, 0.0, 0.0, true);
        m.intersection->NotifyCreated();
        m.task = &NewTask(Root(), m.used);
        m.limited = &Make<Resource>(project);
        m.limited->maxUnits.Set(2);
        m.idle = &Make<Resource>(project);
        // Three units are asked of a resource limited to two, which is what finding 1017 reports
        // on the task.
        m.task->resourceUnits.Set(ResourceUnitsMap{{m.limited, 3.0}});
        m.calendar = CreateCalendar(project);
        m.material = &Make<Material>(static_cast<Object&>(project));
        return m;
    });

    // Use spreads across the intersection: no task stands on the linked location, yet both it and
    // the intersection count as used. The isolated location has no such tie and does not.
    const std::unordered_set<const Object*> used = MakeUsedObjectSet(project);
    EXPECT_TRUE(used.count(made.used));
    EXPECT_TRUE(used.count(made.linked));
    EXPECT_TRUE(used.count(made.intersection));
    EXPECT_TRUE(used.count(made.limited));
    EXPECT_FALSE(used.count(made.isolated));
    EXPECT_FALSE(used.count(made.idle));
    // Tasks and calendars are asked about through IsUsedObject, which takes the set as an
    // argument, and not looked up in the set directly.
    EXPECT_TRUE(IsUsedObject(made.task, used));
    EXPECT_FALSE(IsUsedObject(made.calendar, used));

    // Only the findings of the project analysis itself, not the task's own checks.
    std::vector<std::pair<const Object*, int>> found;
    for (const Message& message : MakeMessages(project)) {
        const int code = message.GetCode();
        if (code == 1010 || code == 1011 || code == 1014 || code == 1017 || code >= 2000) {
            found.emplace_back(&message.GetObject(), code);
        }
    }
    // The four unused objects each get 2000, while 2001 falls on all three locations, used or not.
    // The project gets 2002 once, because the isolated location cannot be reached from the others.
    std::vector<std::pair<const Object*, int>> expected = {
        {made.task, 1017},     {made.isolated, 2000}, {made.idle, 2000},   {made.calendar, 2000},
        {made.material, 2000}, {made.used, 2001},     {made.linked, 2001}, {made.isolated, 2001},
        {&project, 2002},      {made.intersection, 1011},
    };
    // The pairs are ordered by address, which changes from run to run, so both lists are sorted
    // before comparing. As vectors they keep duplicates, and a finding reported twice fails the
    // test.
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
}

// The kept set against the one made afresh after each kind of commit: a commit that leaves
// every task's uses as they were keeps the set, any other finds it again.
TEST_F(ProjectQueriesTest, KeptUsedObjectsFollowEachCommit)
{
    Project& project = GetProject();
    Location* first = nullptr;
    Location* second = nullptr;
    Task* task = nullptr;
    Resource* resource = nullptr;
    Resource* spare = nullptr;
    Calendar* calendar = nullptr;
    Material* material = nullptr;
    Intersection* intersection = nullptr;
    // The case lambdas below capture these pointers by reference, and they are filled in here
    // before any of the lambdas runs.
    InTransaction([&] {
        first = &Make<Location>(project);
        second = &Make<Location>(project);
        task = &NewTask(Root(), first);
        resource = &Make<Resource>(project);
        spare = &Make<Resource>(project);
        calendar = CreateCalendar(project);
        material = &Make<Material>(static_cast<Object&>(project));
        intersection = new Intersection(*first, 0.0, *second, 0.0, 0.0, true);
        intersection->NotifyCreated();
    });
    struct Case {
        const char* name;
        std::function<void()> edit;
        // Handed to Update as the one changed object. A null pointer stands for an object that no
        // longer exists, after which the set has to be made again.
        const Object* changed;
        bool kept;
    };
    // Every edit is committed and stays, so the order of the rows matters. Going from 1.0 to 2.0
    // units keeps the set only because the row before it already gave the task that resource;
    // exchanging it for the spare one does not.
    const std::vector<Case> cases = {
        {"rename", [&] { task->name.Set("Renamed"); }, task, true},
        {"location", [&] { task->location.Set(second); }, task, false},
        {"resources", [&] { task->resourceUnits.Set(ResourceUnitsMap{{resource, 1.0}}); }, task, false},
        {"other resource units", [&] { task->resourceUnits.Set(ResourceUnitsMap{{resource, 2.0}}); }, task, true},
        {"another resource", [&] { task->resourceUnits.Set(ResourceUnitsMap{{spare, 2.0}}); }, task, false},
        {"calendar", [&] { task->calendar.Set(calendar); }, task, false},
        {"material", [&] { task->material.Set(material); }, task, false},
        // The parent becomes a sum task, whose material is the project's null one.
        {"child task", [&] { NewTask(*task, first); }, task, false},
        {"intersection", [&] { intersection->locationTo.Set(first); }, intersection, false},
        {"resource limit", [&] { resource->maxUnits.Set(4); }, resource, true},
        {"gone object", [] {}, nullptr, false},
    };
    UsedObjectSet used;
    // The first Make gives Update a set that it can keep.
    used.Make(project);
    EXPECT_EQ(used.Get(), MakeUsedObjectSet(project));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InTransaction([&] { c.edit(); });
        // Update returns true when it has made the set again, hence the negation before comparing
        // it with kept.
        EXPECT_EQ(!used.Update(project, {c.changed}), c.kept);
        // Checked for the kept cases as well: keeping the set is right only if a fresh one would
        // be the same.
        EXPECT_EQ(used.Get(), MakeUsedObjectSet(project));
    }
}


TEST_F(ProjectQueriesTest, RepeatedHaulFindingsBetweenTwoTasksAreReportedOnce)
{
    Project& project = GetProject();
    auto [first, second] = InTransaction([&] {
        Location& road = Make<Location>(project);
        road.SetCenterlinePoints({{0.0, {0.0, 0.0}}, {1000.0, {1000.0, 0.0}}});
        // Neither material may be hauled into the other: every haul between them is faulty.
        Material& rock = Make<Material>(static_cast<Object&>(project));
        Material& fill = Make<Material>(static_cast<Object&>(project));
        auto* cut = new Task(Root(), &rock, &road, 0.0, 400.0, 800.0);
        cut->NotifyCreated();
        auto* embankment = new Task(Root(), &fill, &road, 600.0, 1000.0, 800.0);
        embankment->NotifyCreated();
        std::vector<const Haul*> hauls;
        for (int i = 0; i < 2; ++i) {
            // Both passes use the same arguments, so whatever is wrong with the first haul is
            // equally wrong with the second.
            auto* haul = new Haul(*cut, 0.0, 200.0, 400.0, *embankment, 600.0, 800.0, 1000.0, 100.0, rock, nullptr,
                                  600.0, Route{}, Date(), Date(), false);
            haul->NotifyCreated();
            hauls.push_back(haul);
        }
        return std::pair(hauls[0], hauls[1]);
    });
    std::vector<int> onFirst;
    for (const Message& message : MakeMessages(project)) {
        const int code = message.GetCode();
        // Only codes 1018 to 1032 are looked at here; the other messages of this model do not
        // matter to the test.
        if (code < 1018 || code > 1032) {
            continue;
        }
        // The second haul must stay without any finding in this range, since each would repeat one
        // already reported on the first.
        EXPECT_NE(&message.GetObject(), second) << code;
        if (&message.GetObject() == first) {
            onFirst.push_back(code);
        }
    }
    // Not suitable, at least.
    EXPECT_EQ(std::count(onFirst.begin(), onFirst.end(), 1023), 1);
    std::sort(onFirst.begin(), onFirst.end());
    // In a sorted list equal codes stand side by side, so finding no equal neighbours means that
    // no code was reported twice on the first haul.
    EXPECT_EQ(std::adjacent_find(onFirst.begin(), onFirst.end()), onFirst.end());
}

// The nested location must not be counted as a second place to be reached; with one top-level
// location there is nothing to reach it from.
TEST_F(ProjectQueriesTest, OneTopLevelLocationIsNeverUnreachable)
{
    Project& project = GetProject();
    InTransaction([&] {
        Location& location = Make<Location>(project);
        Make<Location>(static_cast<Object&>(location));
    });
    for (const Message& message : MakeMessages(project)) {
        EXPECT_NE(message.GetCode(), 2002);
    }
}

TEST_F(ProjectQueriesTest, ResourceWithoutLimitIsNeverExceeded)
{
    Project& project = GetProject();
    InTransaction([&] {
        Task& task = NewTask(Root());
        Resource& resource = Make<Resource>(project);
        // The resource's maxUnits is left unset, so even a million units may not raise 1017. With
        // a limit of two, three units were enough.
        task.resourceUnits.Set(ResourceUnitsMap{{&resource, 1e6}});
    });
    for (const Message& message : MakeMessages(project)) {
        EXPECT_NE(message.GetCode(), 1017);
    }
}

}  // namespace
}  // namespace mw::domain::test
