/*
 * Checks which tasks, locations, materials, hauls and intersections a Filter lets through, given
 * its class filters, its date filters and its flags for empty locations and materials. The fixture
 * builds a small project; a typical test changes it in a transaction, brings the filter up to date
 * and compares its sets or asks about single objects. Many tests turn on the results the filter
 * keeps between updates, which must follow commits, undo, redo and even changes in a transaction
 * still open. Others cover how class filters are replaced and destroyed, and how a filter is
 * cloned and stored.
 */
#include <algorithm>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include <boost/uuid/uuid_io.hpp>
#include <gtest/gtest.h>

#include "FilterTestUtils.h"
#include "date/TimeDuration.h"
#include "domain/scheduling/Resource.h"
#include "domain/tasks/Dependency.h"
#include "serialization/HistoryManager.h"
#include "serialization/StateManager.h"

namespace mw::presentation::test {
namespace {

using domain::Haul;
using domain::Location;
using domain::Material;
using domain::Task;
using Op = Criterion::Operator;

/// Two locations joined by an intersection, a material on each task, a haul and a
/// dependency between the two tasks.
class FilterTest : public FilterTestBase {
protected:
    // The order follows the references: tasks need their material and location, the intersection
    // needs both locations, and the haul and the dependency need both tasks.
    void SetUp() override
    {
        InTransaction([this] {
            m_sand = &NewMaterial("sand");
            m_rock = &NewMaterial("rock");
            m_unused = &NewMaterial("unused");
            m_main = &NewLocation("main");
            m_ramp = &NewLocation("ramp");
            m_cut = &NewTask("cut", *m_sand, *m_main);
            m_fill = &NewTask("fill", *m_rock, *m_ramp);
            m_intersection = &Announce(new domain::Intersection(*m_main, 50.0, *m_ramp, 0.0, 0.0, true));
            m_haul = &NewHaul(*m_cut, *m_fill, {{m_intersection, true}, {m_intersection, false}});
            m_dependency = &Announce(new domain::Dependency(*m_cut, *m_fill, domain::DependencyType::FinishStart,
                                                            date::Seconds(0), false, false));
            // The filter starts without class filters or flags, so it narrows nothing until a test
            // sets it up.
            m_filter = &NewFilter();
        });
    }

    /// Excludes the named task through the task class filter.
    void ExcludeTask(const std::string& name)
    {
        InTransaction([&] {
            // A class filter states what may pass, so leaving out one task means accepting the
            // names that are not equal to its own.
            NewClassFilter(*m_filter, Task::GetStaticClassId(), "name", Op::NOT_EQUAL, std::string(name));
        });
    }

    // The cut task uses sand on main and the fill task rock on ramp, so hiding one of them empties
    // exactly one of these locations and one of these materials. No task uses m_unused.
    Material* m_sand = nullptr;
    Material* m_rock = nullptr;
    Material* m_unused = nullptr;
    Location* m_main = nullptr;
    Location* m_ramp = nullptr;
    Task* m_cut = nullptr;
    Task* m_fill = nullptr;
    Haul* m_haul = nullptr;
    domain::Dependency* m_dependency = nullptr;
    domain::Intersection* m_intersection = nullptr;
    Filter* m_filter = nullptr;
};

// With nothing set up, objects of the filtered classes pass and so do others, such as the
// settings. Only the two roots, which each project has, are kept out.
TEST_F(FilterTest, NewFilterPassesEverythingButTheRoots)
{
    // The const reference shows that a filter can be updated and read without write access to it.
    const Filter& filter = *m_filter;
    filter.Update();
    EXPECT_EQ(filter.GetTasks(), (Filter::TaskSet{m_cut, m_fill}));
    EXPECT_EQ(filter.GetLocations(), (Filter::LocationSet{m_main, m_ramp}));
    EXPECT_EQ(filter.GetHauls(), (Filter::HaulSet{m_haul}));
    // Materials are looked up one by one and not compared as a whole set, so the test says nothing
    // about other materials in the project.
    EXPECT_EQ(filter.GetMaterials().count(m_unused), 1U);
    EXPECT_EQ(filter.GetMaterials().count(m_sand), 1U);
    EXPECT_FALSE(filter.IsPresent(*GetProject().rootTask()));
    EXPECT_FALSE(filter.IsPresent(*GetProject().rootLocation()));
    EXPECT_TRUE(filter.IsPresent(*m_dependency));
    EXPECT_TRUE(filter.IsPresent(*m_intersection));
    EXPECT_TRUE(filter.IsPresent(GetSettings()));
    EXPECT_EQ(filter.GetIntersections(), (Filter::IntersectionSet{m_intersection}));
}

// A haul and a dependency each join two tasks and pass only together with both. Here the cut task
// still passes, but its links to the excluded fill task do not.
TEST_F(FilterTest, HaulAndDependencyNeedBothTasks)
{
    ExcludeTask("fill");
    m_filter->Update();
    EXPECT_TRUE(m_filter->IsPresent(*m_cut));
    EXPECT_FALSE(m_filter->IsPresent(*m_fill));
    EXPECT_FALSE(m_filter->IsPresent(*m_haul));
    EXPECT_FALSE(m_filter->IsPresent(*m_dependency));
    EXPECT_TRUE(m_filter->GetHauls().empty());
}


TEST_F(FilterTest, HaulsOfNestedTasksPassExactlyWhenBothTheirTasksDo)
{
    // Tasks in three levels, more than fill a small table, every third one excluded by
    // name; hauls between many pairs of leaf tasks, and a summary task that lists a haul
    // before its subtasks.
    std::vector<Task*> tasks{m_cut, m_fill};
    InTransaction([&] {
        Task& summary = NewTask("summary", *m_sand, *m_main);
        tasks.push_back(&summary);
        NewHaul(summary, *m_fill);
        for (int i = 0; i < 60; ++i) {
            // Task i hangs below tasks[2 + i / 4]: tasks 0 to 3 go below the summary at index 2,
            // tasks 4 to 7 below task 0 at index 3, and so on. The parent exists by then, because
            // the vector already holds i + 3 entries.
            Task& parent = *tasks[std::size_t(2 + i / 4)];
            auto& task = Announce(new Task(parent, m_sand, m_main, 0.0, 100.0, 1000.0));
            task.name.Set((i % 3 == 0 ? "out" : "in") + std::to_string(i));
            tasks.push_back(&task);
        }
        std::vector<Task*> leaves{m_cut, m_fill};
        // The first three entries are skipped: cut and fill are in the list already, and the third
        // is the summary. Tasks that have got subtasks are left out too.
        std::copy_if(tasks.begin() + 3, tasks.end(), std::back_inserter(leaves),
                     [](const Task* task) { return !task->IsSumTask(); });
        for (std::size_t i = 0; i < leaves.size(); ++i) {
            // The factors scatter the destinations and the remainder keeps the index in range:
            // leaf 1 goes to leaves 7 and 6. Leaf 0 is paired with itself here, as 0 * 7 is 0.
            NewHaul(*leaves[i], *leaves[(i * 7) % leaves.size()]);
            NewHaul(*leaves[i], *leaves[(i * 5 + 1) % leaves.size()]);
        }
        NewClassFilter(*m_filter, Task::GetStaticClassId(), "name", Op::DOES_NOT_CONTAIN, std::string("out"));
    });
    m_filter->Update();
    // The hauls the commit kept: validation takes away some of those made above, such as a
    // task's haul onto itself.
    std::vector<Haul*> hauls;
    for (Task* task : GetProject().GetTasks(true)) {
        // A haul is a child of its source task, so the hauls are found by walking the children of
        // the tasks.
        for (domain::Object* child : task->children()) {
            if (auto* haul = dynamic_cast<Haul*>(child)) {
                hauls.push_back(haul);
            }
        }
    }
    Filter::TaskSet expectedTasks;
    // The expectation comes from the task's own name alone. A task below an excluded parent still
    // counts: "in4" hangs below "out0" and is expected to pass.
    for (Task* task : tasks) {
        if (task->name().find("out") == std::string::npos) {
            expectedTasks.insert(task);
        }
    }
    const std::unordered_set<const Task*> passing(expectedTasks.begin(), expectedTasks.end());
    Filter::HaulSet expectedHauls;
    for (Haul* haul : hauls) {
        // Source and destination are looked up among the passing tasks, which gives the expected
        // hauls without asking the filter.
        if (passing.count(haul->GetSource()) != 0 && passing.count(haul->destination()) != 0) {
            expectedHauls.insert(haul);
        }
    }
    // These two checks guard the test itself: enough hauls must pass, and at least one must be
    // kept out, or equal sets would prove little.
    ASSERT_GT(expectedHauls.size(), 40U);
    ASSERT_LT(expectedHauls.size(), hauls.size());
    EXPECT_EQ(m_filter->GetTasks(), expectedTasks);
    EXPECT_EQ(m_filter->GetHauls(), expectedHauls);
}
// With the date filter on, a task passes only if its time overlaps the project's status period.
// The early and the late task merely touch the ends of the period and are kept out, while the
// spanning one covers all of it.
TEST_F(FilterTest, TaskDateFilterFollowsTheStatusPeriod)
{
    Task* early = nullptr;
    Task* late = nullptr;
    Task* spanning = nullptr;
    InTransaction([&] {
        const auto timed = [&](const std::string& name, const date::Date& start, double hours) {
            Task& task = NewTask(name, *m_sand, *m_main);
            // Automatic duration is off so that the hours given here decide the finish time.
            task.autoDuration.Set(false);
            task.startTime.Set(start);
            task.duration.Set(date::Hours(hours));
            return &task;
        };
        early = timed("early", date::Date(2024, 3, 4, 8), 8);
        late = timed("late", date::Date(2024, 3, 11, 8), 8);
        // The late task starts one week, or 168 hours, after this one, so 400 hours reach well
        // beyond that start.
        spanning = timed("spanning", date::Date(2024, 3, 4, 8), 400);
        m_filter->taskDateFilter.Set(true);
    });
    // The period runs from the early task's finish to the late task's start, both ends
    // excluded from an overlap.
    const date::Date begin = early->finishTime();
    const date::Date end = late->startTime();
    // The period is built from the committed times and not from assumed ones. These checks stop
    // the test if the tasks do not lie as the cases below need them.
    ASSERT_TRUE(begin.IsValid() && end.IsValid() && begin < end);
    ASSERT_TRUE(spanning->startTime() < begin && end < spanning->finishTime());

    m_filter->Update();
    EXPECT_TRUE(m_filter->IsPresent(*early)) << "no status period: the date filter lets every task through";

    InTransaction([&] {
        GetProject().statusStartTime.Set(begin);
        GetProject().statusFinishTime.Set(end);
    });
    m_filter->Update();
    EXPECT_FALSE(m_filter->IsPresent(*early));
    EXPECT_FALSE(m_filter->IsPresent(*late));
    EXPECT_TRUE(m_filter->IsPresent(*spanning));

    // The status period stays set, so the early task's return shows that the flag decides whether
    // dates count at all.
    InTransaction([&] { m_filter->taskDateFilter.Set(false); });
    m_filter->Update();
    EXPECT_TRUE(m_filter->IsPresent(*early));
}

// A haul is judged by its own start and finish, not by the times of its tasks. Both ends of the
// period are excluded: a haul that finishes at 8 o'clock, just when the period begins, does not
// overlap it.
TEST_F(FilterTest, HaulDateFilterUsesTheHaulTimes)
{
    const date::Date begin(2024, 5, 6, 8);
    const date::Date end(2024, 5, 8, 8);
    struct Case {
        const char* name;
        date::Date start;
        date::Date finish;
        bool present;
    };
    const std::vector<Case> cases{
        {"finishes at begin", date::Date(2024, 5, 6, 6), begin, false},
        {"starts at end", end, date::Date(2024, 5, 8, 9), false},
        {"inside", date::Date(2024, 5, 7, 8), date::Date(2024, 5, 7, 9), true},
        {"around", date::Date(2024, 5, 1), date::Date(2024, 5, 20), true},
    };
    std::vector<Haul*> hauls;
    InTransaction([&] {
        for (const Case& c : cases) {
            // The hauls share tasks and route and differ only in their times, so nothing else can
            // explain different answers.
            hauls.push_back(
                &NewHaul(*m_cut, *m_fill, {{m_intersection, true}, {m_intersection, false}}, c.start, c.finish));
        }
        GetProject().statusStartTime.Set(begin);
        GetProject().statusFinishTime.Set(end);
        m_filter->haulDateFilter.Set(true);
    });
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // No Update comes before these questions; IsPresent has to take the last commit into
        // account by itself.
        EXPECT_EQ(m_filter->IsPresent(*hauls[i]), cases[i].present) << cases[i].name;
    }
    EXPECT_FALSE(m_filter->IsPresent(*m_haul)) << "a haul without times never overlaps";
}

// With both flags set, a location or material passes only while a shown task uses it directly. A
// task on a child location does not keep the parent location visible.
TEST_F(FilterTest, EmptyExclusionDropsLocationsAndMaterialsWithoutShownTasks)
{
    Location* parent = nullptr;
    Location* child = nullptr;
    domain::Intersection* crossing = nullptr;
    InTransaction([&] {
        parent = &NewLocation("parent");
        child = &NewLocation("child", parent);
        NewTask("on child", *m_sand, *child);
        // This intersection joins the empty parent location with main, so one of its two ends is
        // hidden.
        crossing = &Announce(new domain::Intersection(*parent, 10.0, *m_main, 0.0, 0.0, true));
        m_filter->excludeEmptyLocations.Set(true);
        m_filter->excludeEmptyMaterials.Set(true);
    });
    m_filter->Update();
    EXPECT_FALSE(m_filter->IsPresent(*parent)) << "only a task's own location counts";
    EXPECT_TRUE(m_filter->IsPresent(*child));
    EXPECT_TRUE(m_filter->IsPresent(*m_main));
    EXPECT_FALSE(m_filter->IsPresent(*m_unused));
    EXPECT_TRUE(m_filter->IsPresent(*m_sand));
    EXPECT_TRUE(m_filter->IsPresent(*m_haul)) << "hauls are not affected";

    // The set leaves out an intersection with a hidden end, yet IsPresent, asked about the
    // intersection itself, still accepts it. The two answers differ on purpose here, so one cannot
    // stand in for the other.
    const Filter::IntersectionSet intersections = m_filter->GetIntersections();
    EXPECT_EQ(intersections.count(crossing), 0U);
    EXPECT_EQ(intersections.count(m_intersection), 1U);
    EXPECT_TRUE(m_filter->IsPresent(*crossing));

    // The fill task goes: its location and material become empty.
    ExcludeTask("fill");
    // Only the fill task used this location and the material below. The commit that excluded it
    // must be enough, as Update is not called again.
    EXPECT_FALSE(m_filter->IsPresent(*m_ramp));
    EXPECT_FALSE(m_filter->IsPresent(*m_rock));
}

// Filters on one class reach others. Only main passes the location filter, so the fill task on
// ramp goes although there is no task filter.
TEST_F(FilterTest, ClassFiltersAcceptThroughTheirCriteria)
{
    InTransaction([&] {
        NewClassFilter(*m_filter, Location::GetStaticClassId(), "name", Op::EQUAL, std::string("main"));
        NewClassFilter(*m_filter, Material::GetStaticClassId(), "name", Op::NOT_EQUAL, std::string("unused"));
    });
    m_filter->Update();
    EXPECT_EQ(m_filter->GetLocations(), (Filter::LocationSet{m_main}));
    EXPECT_EQ(m_filter->GetTasks(), (Filter::TaskSet{m_cut})) << "a task needs its location to pass";
    EXPECT_FALSE(m_filter->IsPresent(*m_unused));
    // The one intersection ends at ramp, which does not pass, so the set is empty.
    EXPECT_TRUE(m_filter->GetIntersections().empty());
}

// Setting a class filter destroys the one it replaces, and a single Undo brings the old one back
// as both property and child of the filter.
TEST_F(FilterTest, SetFilterForClassReplacesAndUndoRestores)
{
    ObjectFilter* first = nullptr;
    InTransaction([&] { first = m_filter->MakeFilterForClass(Task::GetStaticClassId()); });
    EXPECT_EQ(first->parent(), m_filter);
    // A second call returns the class filter that is already there, so MakeFilterForClass can be
    // called without first looking for one.
    EXPECT_EQ(InTransaction([&] { return m_filter->MakeFilterForClass(Task::GetStaticClassId()); }), first);
    const auto firstId = first->GetObjectId();

    ObjectFilter* second = nullptr;
    InTransaction([&] {
        // The new object filter starts below the settings. SetFilterForClass has to move it below
        // the filter, as the parent check further down shows.
        second = &Announce(new ObjectFilter(GetSettings()));
        m_filter->SetFilterForClass(Task::GetStaticClassId(), second);
    });
    EXPECT_FALSE(IsAlive(firstId));
    EXPECT_EQ(m_filter->taskFilter(), second);
    EXPECT_EQ(second->parent(), m_filter);
    EXPECT_NO_THROW(m_filter->CheckObject());

    Undo();
    // The restored object is looked up by its id, so the test does not follow the pointer to the
    // destroyed one.
    auto* restored = Find<ObjectFilter>(firstId);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(m_filter->taskFilter(), restored);
    EXPECT_EQ(restored->parent(), m_filter);
}

// An object filter without criteria lets nothing pass, whereas no object filter at all lets
// everything of its class pass. The property must therefore go back to null when the class filter
// is destroyed, and the haul is shown again.
TEST_F(FilterTest, DestroyingAClassFilterClearsItsProperty)
{
    ObjectFilter* haulFilter = nullptr;
    InTransaction([&] { haulFilter = m_filter->MakeFilterForClass(Haul::GetStaticClassId()); });
    m_filter->Update();
    EXPECT_FALSE(m_filter->IsPresent(*m_haul)) << "an empty object filter lets nothing pass";
    InTransaction([&] { haulFilter->Destroy(); });
    EXPECT_EQ(m_filter->haulFilter(), nullptr);
    EXPECT_TRUE(m_filter->IsPresent(*m_haul));
}

// A filter has no place for a filter on resources. Both asking for one and setting one throw, even
// when the filter to set is null.
TEST_F(FilterTest, OtherClassIdsFailTheCheck)
{
    const auto resourceId = domain::Resource::GetStaticClassId();
    try {
        m_filter->GetFilterForClass(resourceId);
        FAIL() << "no failure";
    } catch (const std::runtime_error& error) {
        // The message of a failed check carries the text of its condition, which here is just
        // "false".
        EXPECT_NE(std::string(error.what()).find("false"), std::string::npos) << error.what();
    }
    EXPECT_THROW(InTransaction([&] { m_filter->SetFilterForClass(resourceId, nullptr); }), std::runtime_error);
}

// A view repaints while a dialog keeps its transaction open: the cache must not hand out
// objects destroyed or miss objects created in that transaction.
TEST_F(FilterTest, CacheFollowsCreationAndDestructionInsideATransaction)
{
    m_filter->Update();
    ASSERT_EQ(m_filter->GetHauls().size(), 1U);
    // The transaction stays open until the last line of the test, so there is no commit that could
    // tell the filter of the changes. Each Update has to notice them itself.
    serialization::Transaction transaction(Manager().GetTransactionManager());
    // This pointer only serves to look for the destroyed haul in the set.
    const Haul* destroyed = m_haul;
    m_haul->Destroy();
    m_filter->Update();
    EXPECT_EQ(m_filter->GetHauls().count(const_cast<Haul*>(destroyed)), 0U);
    EXPECT_TRUE(m_filter->GetHauls().empty());
    EXPECT_TRUE(m_filter->IsPresent(*m_cut));

    Task& extra = NewTask("extra", *m_sand, *m_main);
    // The new haul starts at the new task, so destroying that task below must remove both from the
    // results.
    Haul& added = NewHaul(extra, *m_fill, {{m_intersection, true}, {m_intersection, false}});
    m_filter->Update();
    EXPECT_EQ(m_filter->GetTasks().count(&extra), 1U);
    EXPECT_EQ(m_filter->GetHauls(), (Filter::HaulSet{&added}));

    const Task* gone = &extra;
    extra.Destroy();
    m_filter->Update();
    EXPECT_EQ(m_filter->GetTasks().count(const_cast<Task*>(gone)), 0U);
    EXPECT_TRUE(m_filter->GetHauls().empty()) << "the haul went with its source task";
    transaction.Commit("edit");
}

TEST_F(FilterTest, CommittedChangesInvalidateTheCache)
{
    m_filter->Update();
    EXPECT_TRUE(m_filter->IsPresent(*m_fill));
    // A change of the class filter's criterion only, outside the filter's own properties.
    InTransaction([&] {
        NewClassFilter(*m_filter, Task::GetStaticClassId(), "name", Op::EQUAL, std::string("fill"));
    });
    // The criterion sits two levels below the filter, so the filter has to react to changes deeper
    // down than its own children.
    Criterion* criterion = m_filter->taskFilter()->GetCriterion();
    // The value goes from "fill" to "cut", which reverses both answers, and the Undo reverses them
    // again. No Update is called in between, so IsPresent has to see each change itself.
    InTransaction([&] { criterion->value.Set(domain::Variant(std::string("cut"))); });
    EXPECT_FALSE(m_filter->IsPresent(*m_fill));
    EXPECT_TRUE(m_filter->IsPresent(*m_cut));
    Undo();
    EXPECT_TRUE(m_filter->IsPresent(*m_fill));
    EXPECT_FALSE(m_filter->IsPresent(*m_cut));
}

TEST_F(FilterTest, AnUpdateThatSwapsMembersOfEqualCountsShowsTheNewOnes)
{
    // One task, its location and its material in; the other ones out. Swapping the names
    // keeps every count and swaps every member.
    InTransaction([&] {
        // The flags below tie locations and materials to the shown tasks, so this one criterion on
        // the name steers all three sets.
        NewClassFilter(*m_filter, Task::GetStaticClassId(), "name", Op::EQUAL, std::string("cut"));
        m_filter->excludeEmptyLocations.Set(true);
        m_filter->excludeEmptyMaterials.Set(true);
    });
    m_filter->Update();
    EXPECT_EQ(m_filter->GetTasks(), Filter::TaskSet({m_cut}));
    EXPECT_EQ(m_filter->GetLocations(), Filter::LocationSet({m_main}));
    EXPECT_EQ(m_filter->GetMaterials(), Filter::MaterialSet({m_sand}));
    InTransaction([&] {
        // The criterion still asks for "cut", a name the other task now bears, and so ramp and
        // rock take the place of main and sand. A filter that compared only the number of members
        // would miss this.
        m_cut->name.Set("fill");
        m_fill->name.Set("cut");
    });
    m_filter->Update();
    EXPECT_EQ(m_filter->GetTasks(), Filter::TaskSet({m_fill}));
    EXPECT_EQ(m_filter->GetLocations(), Filter::LocationSet({m_ramp}));
    EXPECT_EQ(m_filter->GetMaterials(), Filter::MaterialSet({m_rock}));
    EXPECT_FALSE(m_filter->IsPresent(*m_cut));
    EXPECT_TRUE(m_filter->IsPresent(*m_fill));
}

TEST_F(FilterTest, AnUpdateAfterEachCommitMatchesAFreshWalkOfTheProject)
{
    // Two summaries with four subtasks each, one in three named "out" and excluded; hauls
    // between the subtasks. The filter under test is never forced, so it keeps what it
    // walked before; a clone is forced after every step and walks the project afresh.
    std::vector<Task*> subtasks;
    Task* first = nullptr;
    Task* second = nullptr;
    InTransaction([&] {
        first = &NewTask("first", *m_sand, *m_main);
        second = &NewTask("second", *m_rock, *m_ramp);
        for (int i = 0; i < 8; ++i) {
            // Subtasks 0 to 3 go below the first summary and 4 to 7 below the second. Their names
            // come out as out0, in1, in2, out3, in4, in5, out6 and in7.
            auto& task = Announce(new Task(i < 4 ? *first : *second, m_sand, m_main, 0.0, 100.0, 1000.0));
            task.name.Set((i % 3 == 0 ? "out" : "in") + std::to_string(i));
            subtasks.push_back(&task);
        }
        for (std::size_t i = 0; i < subtasks.size(); ++i) {
            // Subtask i gets hauls to i + 1 and i + 3, wrapping at eight: subtask 1 goes to 2 and
            // 4, and subtask 7 to 0 and 2.
            NewHaul(*subtasks[i], *subtasks[(i + 1) % subtasks.size()]);
            NewHaul(*subtasks[i], *subtasks[(i + 3) % subtasks.size()]);
        }
        NewClassFilter(*m_filter, Task::GetStaticClassId(), "name", Op::DOES_NOT_CONTAIN, std::string("out"));
        m_filter->excludeEmptyLocations.Set(true);
    });
    // The clone has the same class filter and flags. It is a commit of its own and so is made
    // before the steps, where an Undo must take back a step and not the clone.
    auto* fresh = InTransaction([&] { return static_cast<Filter*>(m_filter->Clone()); });
    // "in1" passes and "out0" does not; "in1"'s first haul goes to "in2", which passes.
    Task& passing = *subtasks[1];
    Task& excluded = *subtasks[0];
    const auto firstHaulOf = [](Task& task) {
        for (domain::Object* child : task.children()) {
            if (auto* haul = dynamic_cast<Haul*>(child)) {
                return haul;
            }
        }
        // The cast gives both return statements the same type, which a lambda without a stated
        // return type needs.
        return static_cast<Haul*>(nullptr);
    };
    Haul* moved = firstHaulOf(passing);
    ASSERT_NE(moved, nullptr);
    m_filter->Update();
    // The haul has to be shown at the start, or moving it to an excluded task would change nothing
    // in the first step.
    ASSERT_EQ(m_filter->GetHauls().count(moved), 1U);

    struct Step {
        const char* what;
        std::function<void()> run;
        /// Whether the filter under test updates after the step (else the next step's
        /// changes come on top).
        bool update;
    };
    // The steps build on one another and cannot be reordered: an undo row takes back the row
    // before it, and each later row starts from the state left behind. The row without an update
    // leaves its move to be handled together with the renaming after it.
    const std::vector<Step> steps{
        {"a haul moves to an excluded task", [&] { InTransaction([&] { moved->SetParent(&excluded); }); }, true},
        {"undone", [&] { Undo(); }, true},
        {"redone",
         [&] {
             // As Undo does: the restore repairs objects outside a transaction.
             Manager().SetTransactionRequired(false);
             History().Redo();
             Manager().SetTransactionRequired(true);
         },
         true},
        {"undone again", [&] { Undo(); }, true},
        {"a haul moves to the root task", [&] { InTransaction([&] { moved->SetParent(GetProject().rootTask()); }); },
         true},
        {"and back", [&] { Undo(); }, true},
        {"a task moves to the other summary", [&] { InTransaction([&] { passing.SetParent(second); }); }, true},
        {"a haul moves to an excluded task, without an update",
         [&] { InTransaction([&] { firstHaulOf(*subtasks[4])->SetParent(subtasks[3]); }); }, false},
        {"then another task is renamed out", [&] { InTransaction([&] { subtasks[7]->name.Set("out7"); }); }, true},
        {"children change places", [&] { InTransaction([&] { second->MoveChild(*subtasks[7], subtasks[4]); }); },
         true},
        {"a location loses its last shown task", [&] {
             InTransaction([&] {
                 for (Task* task : GetProject().GetTasks(true)) {
                     // Names that contain "out" are excluded, so ramp loses its shown tasks and,
                     // with excludeEmptyLocations set, has to leave the location set as well.
                     if (task->location() == m_ramp) {
                         task->name.Set("out-" + task->name());
                     }
                 }
             });
         }, true},
        {"every task renamed in one commit", [&] {
             InTransaction([&] {
                 // The added "!" touches each of these tasks but neither adds nor removes an
                 // "out", so the commit is large while the set of shown tasks has to stay the
                 // same.
                 for (Task* task : GetProject().GetTasks(true)) {
                     task->name.Set(task->name() + "!");
                 }
             });
         }, true},
        {"a haul moves back after many changes", [&] { InTransaction([&] { moved->SetParent(&passing); }); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        if (!step.update) {
            continue;
        }
        m_filter->Update();
        fresh->Update(true);
        // The forced clone supplies the expected sets, so the steps need no lists of their own and
        // a difference points to something the filter kept too long.
        EXPECT_EQ(m_filter->GetTasks(), fresh->GetTasks());
        EXPECT_EQ(m_filter->GetHauls(), fresh->GetHauls());
        EXPECT_EQ(m_filter->GetLocations(), fresh->GetLocations());
        EXPECT_EQ(m_filter->GetMaterials(), fresh->GetMaterials());
    }
}

// The default filter must stay free of class filters: CheckObject accepts it as it comes and
// throws once it has a task filter.
TEST_F(FilterTest, DefaultFilterIsInvisibleAndHoldsNoClassFilters)
{
    Filter* defaultFilter = GetSettings().defaultFilter();
    ASSERT_NE(defaultFilter, nullptr);
    EXPECT_TRUE(defaultFilter->IsInvisible());
    EXPECT_EQ(defaultFilter->id(), 0);
    EXPECT_FALSE(m_filter->IsInvisible());
    EXPECT_NO_THROW(defaultFilter->CheckObject());

    // The transaction is opened by hand and not through InTransaction, so CheckObject can be
    // called while the forbidden state is still uncommitted.
    serialization::Transaction transaction(Manager().GetTransactionManager());
    defaultFilter->MakeFilterForClass(Task::GetStaticClassId());
    try {
        defaultFilter->CheckObject();
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& error) {
        // The message must name the broken condition, so that a failure for some other reason does
        // not count.
        EXPECT_NE(std::string(error.what()).find("!taskFilter()"), std::string::npos) << error.what();
    }
}

// The copy needs a task filter of its own with the copy as parent. If both filters shared one, a
// change to either would change the other.
TEST_F(FilterTest, CloneCopiesClassFiltersAndFlags)
{
    InTransaction([&] {
        NewClassFilter(*m_filter, Task::GetStaticClassId(), "name", Op::EQUAL, std::string("cut"));
        m_filter->excludeEmptyLocations.Set(true);
    });
    auto* copy = InTransaction([&] { return static_cast<Filter*>(m_filter->Clone()); });
    ASSERT_NE(copy->taskFilter(), nullptr);
    EXPECT_NE(copy->taskFilter(), m_filter->taskFilter());
    EXPECT_EQ(copy->taskFilter()->parent(), copy);
    EXPECT_TRUE(copy->excludeEmptyLocations());
    EXPECT_NO_THROW(copy->CheckObject());
    // These answers show that the criterion came along too; an object filter without one would let
    // neither task pass.
    EXPECT_EQ(copy->IsPresent(*m_cut), true);
    EXPECT_EQ(copy->IsPresent(*m_fill), false);
}

// The filter is read back from the current form and from texts in which its elements carry older
// names. Both materialTypeFilter and quantityTypeFilter have to end up in the material filter.
TEST_F(FilterTest, RoundTripAndLegacyFieldNames)
{
    InTransaction([&] {
        m_filter->MakeFilterForClass(Material::GetStaticClassId());
        m_filter->excludeEmptyMaterials.Set(true);
    });
    const auto filterId = m_filter->GetObjectId();
    const auto materialFilterId = m_filter->materialFilter()->GetObjectId();
    // Each read gives a project of its own, so the filter is found there by its id. An ASSERT
    // inside a lambda leaves only the lambda, and the forms after a failed one are still checked.
    const auto check = [&](domain::Project& project, const char* what) {
        auto* read = dynamic_cast<Filter*>(project.GetManager().GetObjectManager().GetObject(filterId));
        ASSERT_NE(read, nullptr) << what;
        ASSERT_NE(read->materialFilter(), nullptr) << what;
        EXPECT_EQ(read->materialFilter()->GetObjectId(), materialFilterId) << what;
        EXPECT_TRUE(read->excludeEmptyMaterials()) << what;
    };
    check(RoundTrip(), "current names");

    std::string xml = SaveXml();
    // The search starts at this filter's own id, so elements of the same name that come earlier in
    // the text stay as they are.
    const std::string element = "objectId=\"" + boost::uuids::to_string(filterId) + "\"";
    const auto rename = [&xml, &element](const std::string& from, const std::string& to) {
        const std::size_t begin = xml.find(element);
        ASSERT_NE(begin, std::string::npos);
        // The space or the closing bracket after the name makes sure that a longer name with the
        // same beginning is not matched.
        for (const std::string& tag : {"<" + from + " ", "</" + from + ">"}) {
            const std::size_t at = xml.find(tag, begin);
            ASSERT_NE(at, std::string::npos) << tag;
            // tag.find(from) steps over the leading "<" or "</", so only the name itself is
            // replaced. The changed text lies behind begin, which stays valid for the closing tag.
            xml.replace(at + tag.find(from), from.size(), to);
        }
    };
    rename("materialFilter", "materialTypeFilter");
    rename("excludeEmptyMaterials", "excludeEmptyMaterialTypes");
    check(OpenXml(xml), "older names");

    // The text is saved afresh because the names in the old one are already changed. The lambda
    // holds xml by reference and so works on the new text.
    xml = SaveXml();
    rename("materialFilter", "quantityTypeFilter");
    check(OpenXml(xml), "oldest name");
}

}  // namespace
}  // namespace mw::presentation::test
