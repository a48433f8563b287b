/*
 * Follows a Task through construction, numbering, copying and destruction, and checks its class
 * identity. Objects are created and changed inside InTransaction; many tests return pointers from
 * it and check the outcome once it has ended. A task is tied to its parent's child list, its
 * location's object set, its material's counter and its dependencies and hauls, so the tests often
 * look at the far end of a link as well as at the task. Failing constructors are checked for their
 * exception code and, for bad intervals, for leaving the project unchanged.
 */
#include <functional>
#include <tuple>
#include <vector>

#include <boost/uuid/uuid_io.hpp>
#include <gtest/gtest.h>

#include "DomainTestUtils.h"
#include "TaskTestUtils.h"
#include "domain/core/Exception.h"

namespace mw::domain::test {
namespace {

using TaskTest = DomainTest;

// This constructor gets only a manager and an object id, so the task belongs to no project tree:
// parent, calendar, material and location are all null, and it has no number within a material.
TEST_F(TaskTest, FactoryConstructorGivesTheInitialValues)
{
    InTransaction([&] {
        auto* task = new Task(Manager(), MakeRandomObjectId());
        EXPECT_EQ(task->priority(), 500);
        EXPECT_TRUE(task->mustHaul.GetStored());
        EXPECT_TRUE(task->autoDuration.GetStored());
        EXPECT_EQ(task->constraintType(), Task::ConstraintType::NO_CONSTRAINT);
        EXPECT_EQ(task->status(), TaskStatus::Unknown);
        EXPECT_EQ(task->order.GetStored(), Task::Order::LOW);
        EXPECT_EQ(task->haulConstraint.GetStored(), TaskHaulConstraint::None);
        EXPECT_TRUE(task->predecessors().empty() && task->successors().empty() && task->incomingHauls().empty());
        EXPECT_TRUE(task->intervals.GetStored().empty() && task->actuals.GetStored().empty());
        EXPECT_TRUE(task->resourceUnits().empty() && task->haulExceptions().empty() && task->haulResources().empty());
        // An "or" inside EXPECT_FALSE demands that none of the dates is valid; with "and" a single
        // invalid one would satisfy the check.
        EXPECT_FALSE(task->startTime().IsValid() || task->finishTime().IsValid() || task->duration().IsValid());
        EXPECT_FALSE(task->lateStart().IsValid() || task->earlyStart().IsValid() ||
                     task->earliestFreeStart().IsValid() || task->latestFreeStart().IsValid());
        EXPECT_EQ(task->localStockPileBefore(), date::Seconds(0));
        EXPECT_EQ(task->localStockPileAfter(), date::Seconds(0));
        EXPECT_FALSE(task->maximumHaulDistance().has_value());
        EXPECT_EQ(task->offset(), 0.0);
        EXPECT_EQ(task->completion.GetStored(), 0.0);
        EXPECT_EQ(task->WBS.GetStored(), "");
        EXPECT_EQ(task->materialBasedId(), 0);
        EXPECT_EQ(task->calendar(), nullptr);
        EXPECT_EQ(task->material.GetStored(), nullptr);
        EXPECT_EQ(task->location(), nullptr);
        EXPECT_EQ(task->parent(), nullptr);
        EXPECT_TRUE(task->IsInvisible());
        // The task hangs below no parent, so the test removes it itself, in the transaction that
        // made it.
        task->Destroy();
    });
}

// Although the project is passed as the parent, the task lands under the root task, which is
// itself the project's child. The root counts as a sum task once it has a child, and stays
// invisible while the new task is visible.
TEST_F(TaskTest, NewTaskGoesBelowTheRootTaskWithTheProjectDefaults)
{
    Project& project = GetProject();
    Task* root = project.rootTask();
    // The explicit return type matters: without it the lambda would deduce Task by value and
    // return a copy instead of the created object.
    Task& task = InTransaction([&]() -> Task& { return Create<Task>(project); });

    EXPECT_EQ(task.parent(), root);
    EXPECT_EQ(root->children().back(), &task);
    EXPECT_EQ(task.calendar(), project.defaultCalendar());
    EXPECT_EQ(task.material(), project.nullMaterial());
    EXPECT_EQ(task.location(), project.rootLocation());
    // The link to the location has two ends; the location must list the task as well.
    EXPECT_EQ(project.rootLocation()->objects().count(&task), 1u);
    EXPECT_TRUE(root->IsSumTask());
    EXPECT_FALSE(task.IsInvisible());
    EXPECT_TRUE(root->IsInvisible());
    EXPECT_EQ(root->parent(), &project);
    EXPECT_GT(task.id(), 0);
    EXPECT_NO_THROW(task.CheckObject());
}

// Each material counts its own tasks. The two tasks without a material take the next two numbers
// of the null material, while the one on the new material starts at 1 and does not disturb that
// count. The root task is not numbered and stays at 0.
TEST_F(TaskTest, MaterialBasedIdsRunPerMaterial)
{
    Project& project = GetProject();
    // Read before any task is made, so that the expectations are relative and do not depend on how
    // far the null material has already counted.
    const int before = project.nullMaterial()->lastTaskId();
    auto [first, second, other] = InTransaction([&] {
        Material& material = Create<Material>(project);
        Task* a = &CreateTopTask(project);
        Task* b = &CreateTopTask(project);
        Task* c = &Create<Task>(*project.rootTask(), &material, nullptr);
        return std::make_tuple(a, b, c);
    });
    EXPECT_EQ(first->materialBasedId(), before + 1);
    EXPECT_EQ(second->materialBasedId(), before + 2);
    EXPECT_EQ(project.nullMaterial()->lastTaskId(), before + 2);
    EXPECT_EQ(other->materialBasedId(), 1);
    EXPECT_EQ(project.rootTask()->materialBasedId(), 0);
}

// Bad input has to be rejected before the new task is linked into the project, otherwise a
// half-built task would stay behind in the parent's children.
TEST_F(TaskTest, IntervalConstructorsRefuseBadIntervalsBeforeBuilding)
{
    struct Case {
        const char* name;
        std::function<Task*(Task&)> make;
        ExceptionCode code;
    };
    // A range needs its begin strictly below its end, so 5 to 5 is refused with the same code as
    // 10 to 0. Zero is not a negative amount and is accepted in
    // IntervalConstructorsSpreadTheAmount.
    const Case cases[] = {
        {"negative amount", [](Task& p) { return new Task(p, nullptr, nullptr, -1.0); }, ExceptionCode::NEGATIVE},
        {"empty range", [](Task& p) { return new Task(p, nullptr, nullptr, 5.0, 5.0, 10.0); },
         ExceptionCode::BEGIN_STATION_GREATER_THAN_OR_EQUAL_TO_END_STATION},
        {"reversed range", [](Task& p) { return new Task(p, nullptr, nullptr, 10.0, 0.0, 10.0); },
         ExceptionCode::BEGIN_STATION_GREATER_THAN_OR_EQUAL_TO_END_STATION},
        {"negative amount over a range", [](Task& p) { return new Task(p, nullptr, nullptr, 0.0, 10.0, -1.0); },
         ExceptionCode::NEGATIVE},
    };
    Project& project = GetProject();
    for (const Case& c : cases) {
        InTransaction([&] {
            // Both counts are taken in the same transaction as the failing call, so any difference
            // afterwards comes from that call.
            const std::size_t tasks = project.GetTasks(true).size();
            const std::size_t children = project.rootTask()->children().size();
            try {
                c.make(*project.rootTask());
                // Reached only if the constructor did not throw; ADD_FAILURE records this without
                // leaving the loop, so the remaining cases still run.
                ADD_FAILURE() << c.name << ": no exception";
            } catch (const Exception& exception) {
                EXPECT_EQ(exception.GetCode(), c.code) << c.name;
            }
            EXPECT_EQ(project.GetTasks(true).size(), tasks) << c.name;
            EXPECT_EQ(project.rootTask()->children().size(), children) << c.name;
        });
    }
}

// A copy is placed beside its source under the same parent, so a source without a parent cannot be
// copied and is refused with IS_NULL.
TEST_F(TaskTest, CopyOfATaskWithoutParentFails)
{
    InTransaction([&] {
        auto* orphan = new Task(Manager(), MakeRandomObjectId());
        try {
            // The result is not kept because the constructor is expected to throw, in which case
            // C++ releases the memory obtained by new.
            new Task(static_cast<const Task&>(*orphan));
            ADD_FAILURE() << "no exception";
        } catch (const Exception& exception) {
            EXPECT_EQ(exception.GetCode(), ExceptionCode::IS_NULL);
        }
        // The failed copy leaves the source usable, and it still has to be destroyed here.
        orphan->Destroy();
    });
}

// Intervals hold the amount per unit of length, not the total: 50 over 0 to 10 is stored as 5. An
// amount without a range is put on the interval from 0 to 1, where total and density are the same
// number.
TEST_F(TaskTest, IntervalConstructorsSpreadTheAmount)
{
    Project& project = GetProject();
    auto [unit, ranged] = InTransaction([&] {
        Task* a = &Create<Task>(*project.rootTask(), nullptr, nullptr, 0.0);
        Task* b = &Create<Task>(*project.rootTask(), nullptr, nullptr, 0.0, 10.0, 50.0);
        return std::make_pair(a, b);
    });
    // The interval is kept even though its amount is zero, so the task does not end up without
    // intervals.
    ASSERT_EQ(unit->intervals().iterative_size(), 1u);
    EXPECT_EQ(unit->intervals().begin()->first, QuantityInterval::right_open(0.0, 1.0));
    EXPECT_EQ(unit->intervals().begin()->second, 0.0);
    ASSERT_EQ(ranged->intervals().iterative_size(), 1u);
    EXPECT_EQ(ranged->intervals().begin()->first, QuantityInterval::right_open(0.0, 10.0));
    EXPECT_DOUBLE_EQ(ranged->intervals().begin()->second, 5.0);
}

// The default depends on what exists at the moment of creation: the root location while it has no
// locations below it, and the first of them afterwards.
TEST_F(TaskTest, NewTaskWithoutLocationTakesTheFirstTopLevelLocation)
{
    Project& project = GetProject();
    Location* root = project.rootLocation();
    // Must come before the two locations are created, as it covers the project that has only its
    // root location.
    Task* alone = InTransaction([&] { return &Create<Task>(*project.rootTask(), nullptr, nullptr); });
    EXPECT_EQ(alone->location(), root);
    EXPECT_EQ(alone->material(), project.nullMaterial());

    auto [first, second] = InTransaction([&] {
        Location* a = &Create<Location>(project);
        Location* b = &Create<Location>(project);
        return std::make_pair(a, b);
    });
    struct Case {
        Location* given;
        Location* expected;
    };
    // Passing the root location explicitly has the same effect as passing none, while a location
    // below it is kept as given.
    const Case cases[] = {{nullptr, first}, {root, first}, {second, second}};
    for (const Case& c : cases) {
        Task* task = InTransaction([&] { return &Create<Task>(*project.rootTask(), nullptr, c.given); });
        EXPECT_EQ(task->location(), c.expected);
        EXPECT_EQ(c.expected->objects().count(task), 1u);
    }
}

// The source gets a value for everything that might be carried over. Dates, priority, constraint,
// offset, intervals, calendar and location are copied; dependencies, hauls, actuals and the WBS
// text belong to the source alone.
TEST_F(TaskTest, CopyKeepsThePlanningValuesButNoLinks)
{
    Project& project = GetProject();
    const date::Date start(2024, 1, 8, 8, 0, 0);
    auto [source, copy] = InTransaction([&] {
        Location& location = Create<Location>(project);
        Task& task = Create<Task>(*project.rootTask(), nullptr, &location, 0.0, 10.0, 30.0);
        Task& other = CreateTopTask(project);
        task.startTime.Set(start);
        task.priority.Set(700);
        task.constraintType.Set(Task::ConstraintType::MUST_START_ON);
        task.constraintDate.Set(start);
        task.offset.Set(3.0);
        task.WBS.Set("W-1");
        // Gives the source recorded progress, so that the copy's empty actuals and invalid actual
        // start are a real result and not just the initial state.
        task.actuals.Set({{0.0, 5.0, 10.0, start, start}});
        // The first argument is the predecessor. With the next call the source has one dependency
        // on each side, so both lists are tested.
        CreateDependency(other, task, true);
        CreateDependency(task, other, false);
        other.intervals.Set(task.intervals());
        other.location.Set(&location);
        // One haul in each direction, so that incoming and outgoing hauls are both present on the
        // source.
        CreateHaul(task, other, 5.0);
        CreateHaul(other, task, 5.0);
        Task* clone = task.Clone();
        return std::make_pair(&task, clone);
    });

    EXPECT_NE(copy->GetObjectId(), source->GetObjectId());
    EXPECT_EQ(copy->parent(), source->parent());
    // The copy goes to the end of the parent's children, not next to its source.
    EXPECT_EQ(copy->parent()->children().back(), copy);
    EXPECT_EQ(copy->calendar(), source->calendar());
    EXPECT_EQ(copy->startTime(), source->startTime());
    EXPECT_EQ(copy->finishTime(), source->finishTime());
    EXPECT_EQ(copy->location(), source->location());
    EXPECT_EQ(copy->location()->objects().count(copy), 1u);
    EXPECT_EQ(copy->priority(), 700);
    EXPECT_EQ(copy->constraintType(), Task::ConstraintType::MUST_START_ON);
    EXPECT_EQ(copy->constraintDate(), start);
    EXPECT_EQ(copy->offset(), 3.0);
    EXPECT_EQ(copy->intervals(), source->intervals());
    EXPECT_TRUE(copy->predecessors().empty());
    EXPECT_TRUE(copy->successors().empty());
    EXPECT_TRUE(copy->actuals().empty());
    EXPECT_TRUE(copy->incomingHauls().empty());
    EXPECT_TRUE(copy->outgoingHauls().empty());
    EXPECT_TRUE(copy->children().empty());
    EXPECT_FALSE(copy->actualStartTime().IsValid());
    EXPECT_EQ(copy->WBS.GetStored(), "");
    // All three tasks use the null material: with the source at n, `other` is n + 1 and the copy n
    // + 2. A copy draws a new number and does not repeat the source's.
    EXPECT_EQ(copy->materialBasedId(), source->materialBasedId() + 2);  // `other` was numbered in between
    // The source must keep its links; this would fail if cloning moved them to the copy instead of
    // leaving them out.
    EXPECT_EQ(source->predecessors().size(), 1u);
    EXPECT_EQ(source->successors().size(), 1u);
    EXPECT_EQ(source->incomingHauls().size(), 1u);
    EXPECT_EQ(source->outgoingHauls().size(), 1u);
}

// For a task on a facility material the copy deliberately differs from its source: mustHaul is
// cleared and the order becomes NON_LINEAR, even though the source has HIGH.
TEST_F(TaskTest, CopyOfAFacilityTaskNeitherHaulsNorKeepsAnOrder)
{
    Project& project = GetProject();
    auto [source, copy] = InTransaction([&] {
        Material& cut = Create<Material>(project);
        Material& refined = Create<Material>(project);
        Material& facility = CreateFacility(project, cut, refined);
        Task& task = Create<Task>(*project.rootTask(), &facility, nullptr);
        task.order.Set(Task::Order::HIGH);
        Task* clone = task.Clone();
        return std::make_pair(&task, clone);
    });
    // Cloning applies the change to the copy only; the source keeps the values it was given.
    EXPECT_TRUE(source->mustHaul.GetStored());
    EXPECT_EQ(source->order.GetStored(), Task::Order::HIGH);
    EXPECT_FALSE(copy->mustHaul.GetStored());
    EXPECT_EQ(copy->order.GetStored(), Task::Order::NON_LINEAR);
}

// The middle task has three predecessors and one successor. Destroying it must remove all four
// dependencies from the project and from the lists of the tasks at the other end, which would
// otherwise refer to a destroyed object.
TEST_F(TaskTest, DestroyingATaskDestroysTheDependenciesOnBothSides)
{
    Project& project = GetProject();
    Task* task = nullptr;
    std::vector<Task*> others;
    // The variables are declared first and filled through std::tie because a later lambda captures
    // `task`, which older C++ standards do not allow for a structured binding.
    std::tie(task, others) = InTransaction([&] {
        Task& middle = CreateTopTask(project);
        std::vector<Task*> around;
        for (int i = 0; i < 4; ++i) {
            around.push_back(&CreateTopTask(project));
        }
        for (int i = 0; i < 3; ++i) {
            // The last argument is true for the first dependency and false for the other two, so
            // both settings are destroyed.
            CreateDependency(*around[i], middle, i == 0);
        }
        CreateDependency(middle, *around[3], true);
        return std::make_pair(&middle, around);
    });
    ASSERT_EQ(task->predecessors().size(), 3u);
    ASSERT_EQ(project.GetTaskDependencies().size(), 4u);
    // Taken before the destruction; the tasks were created without a location and are registered
    // with the root location.
    const std::size_t registered = project.rootLocation()->objects().size();

    InTransaction([&] { task->Destroy(); });
    EXPECT_TRUE(project.GetTaskDependencies().empty());
    for (Task* other : others) {
        EXPECT_TRUE(other->successors().empty());
        EXPECT_TRUE(other->predecessors().empty());
    }
    // Exactly one object leaves the location, the destroyed task; the four other tasks stay
    // registered.
    EXPECT_EQ(project.rootLocation()->objects().size(), registered - 1);
}

// The sum task's finish comes from the later child, which starts two hours after the first. Once
// that child is gone, the parent has to shrink back to the dates of the remaining one.
TEST_F(TaskTest, DestroyingATaskRollsItsParentUpWithoutIt)
{
    Project& project = GetProject();
    const date::Date start(2024, 1, 8, 8, 0, 0);
    Task* parentTask = nullptr;
    Task* kept = nullptr;
    Task* dropped = nullptr;
    std::tie(parentTask, kept, dropped) = InTransaction([&] {
        Task& sum = CreateTopTask(project);
        Task& a = Create<Task>(sum);
        Task& b = Create<Task>(sum);
        a.startTime.Set(start);
        a.duration.Set(date::Seconds(3600));
        b.startTime.Set(start + date::Seconds(7200));
        b.duration.Set(date::Seconds(3600));
        return std::make_tuple(&sum, &a, &b);
    });
    // Without this check the test could pass even if the parent had never taken over the finish of
    // the later child.
    ASSERT_EQ(parentTask->finishTime(), dropped->finishTime());
    // From here on `dropped` must not be read, so the expectations use only the parent and the
    // kept child.
    InTransaction([&] { dropped->Destroy(); });
    EXPECT_EQ(parentTask->startTime(), kept->startTime());
    EXPECT_EQ(parentTask->finishTime(), kept->finishTime());
}

// A task answers yes for its own class and its base Object, and no for unrelated domain classes
// and for a default-constructed class id.
TEST_F(TaskTest, IsKindOfAnswersForTaskAndObjectOnly)
{
    const Task& root = *GetProject().rootTask();
    struct Case {
        serialization::ClassIdType classId;
        bool expected;
    };
    const Case cases[] = {
        {Task::GetStaticClassId(), true},
        {Object::GetStaticClassId(), true},
        {Location::GetStaticClassId(), false},
        {Dependency::GetStaticClassId(), false},
        {serialization::ClassIdType{}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(root.IsKindOf(c.classId), c.expected) << c.classId;
    }
    EXPECT_EQ(root.GetClassId(), Task::GetStaticClassId());
    // EXPECT_STREQ compares the characters; EXPECT_EQ on two C strings would compare pointers.
    EXPECT_STREQ(root.GetClassName(), "mw::domain::Task");
    EXPECT_EQ(root.GetClassVersion(), 1);
}

}  // namespace
}  // namespace mw::domain::test
