/*
 * Exercises the task properties through their typed accessors, through the generic interface found
 * by name, and through the proxies that carry a unit. The first test builds its own state manager
 * to watch the change log, while the others use the project of the domain fixture. A recurring
 * theme is the difference between the stored value and the one a getter shows, as with a sum task
 * that hides its own material and intervals. Writes happen inside transactions, and refused writes
 * must leave the earlier values in place after the transaction has ended.
 */
#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "DomainTestUtils.h"
#include "TaskTestUtils.h"
#include "domain/RegisterClasses.h"
#include "domain/core/Exception.h"
#include "serialization/HistoryManager.h"
#include "serialization/ObjectManager.h"
#include "utils/Log.h"

namespace mw::domain::test {
namespace {

using TaskPropertiesTest = DomainTest;

// Looks the object's id up in the history of the running transaction. The answer is useful before
// the commit, which starts a new set of changes.
bool IsChangedSinceCommit(serialization::StateManager& manager, const Object& object)
{
    return manager.GetHistoryManager().GetChangedSinceCommit().count(object.GetObjectId()) > 0;
}

TEST(TaskPriorityTest, ClampsTheStoredValueButComparesAndLogsWhatWasPassed)
{
    // This test does not use the domain fixture, so it registers the classes itself before the
    // manager creates a Project from its class id.
    RegisterClasses();
    // A document that writes the change log.
    serialization::StateManager manager(Project::GetStaticClassId(), 1);
    manager.SetTransactionRequired(true);
    Task* task = nullptr;
    {
        serialization::Transaction transaction(manager.GetTransactionManager());
        auto& project = Create<Project>(manager);
        task = &CreateTopTask(project);
        // The starting value equals the upper limit, so the first case passes a number whose
        // clamped result is already stored.
        task->priority.Set(1000);
        transaction.Commit("setup");
    }

    struct Case {
        int passed;
        int stored;
        bool recorded;
    };
    // The cases run on one task and build on each other. Passing 2000 is compared unclamped with
    // the stored 1000, so it counts as a change although 1000 is stored again. Passing 1000 next
    // is equal and records nothing. Then -5 is stored as 0, and 700 lies within the range and is
    // kept.
    const Case cases[] = {{2000, 1000, true}, {1000, 1000, false}, {-5, 0, true}, {700, 700, true}};
    for (const Case& c : cases) {
        // The level is set to Info for the case, and the capture begins before the transaction so
        // that the line written by Set falls into it.
        utils::ScopedLogLevel level(static_cast<int>(utils::Severity::Info));
        utils::LogCapture capture;
        serialization::Transaction transaction(manager.GetTransactionManager());
        // Set returns true even when the value is equal and nothing is recorded, so its result
        // does not tell whether the task changed.
        EXPECT_TRUE(task->priority.Set(c.passed));
        EXPECT_EQ(task->priority(), c.stored) << c.passed;
        EXPECT_EQ(IsChangedSinceCommit(manager, *task), c.recorded) << c.passed;
        // The log shows the number passed in, for example 2000, and not the clamped 1000. The
        // closing newline keeps a longer number from matching.
        const std::string logged = ": priority = " + std::to_string(c.passed) + "\n";
        EXPECT_EQ(capture.GetText().find(logged) != std::string::npos, c.recorded) << capture.GetText();
        // Committing ends the case's set of changes; otherwise the second case would still find
        // the task marked by the first.
        transaction.Commit("priority");
    }
}

TEST_F(TaskPropertiesTest, SumTaskShowsTheNullMaterialAndNoIntervalsButStoresItsOwn)
{
    Project& project = GetProject();
    QuantityIntervalMap own;
    own.add(std::make_pair(QuantityInterval::right_open(0.0, 4.0), 2.5));
    // The id is returned, not a pointer, because it also finds the task in the reopened project
    // later.
    const auto id = InTransaction([&] {
        Material& material = Create<Material>(project);
        Task& sum = CreateTopTask(project);
        // Having a child is what turns the task into a sum task.
        Create<Task>(sum);
        // What an older file may hold for a sum task.
        sum.NotifyChange();
        // Assign puts the values straight into storage, giving the sum task contents that its
        // getters then hide.
        sum.material.Assign(&material);
        sum.intervals.Assign(own);
        return sum.GetObjectId();
    });
    auto* sum = dynamic_cast<Task*>(Manager().GetObjectManager().GetObject(id));
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(sum->material(), project.nullMaterial());
    EXPECT_TRUE(sum->intervals().empty());
    // The generic GetValue must hide the intervals just as the typed getter does, or callers that
    // work by property name would see other data.
    EXPECT_TRUE(std::any_cast<QuantityIntervalMap>(sum->intervals.GetValue()).empty());
    EXPECT_FALSE(sum->quantity().has_value());

    Project& reopened = RoundTrip();
    auto* stored = dynamic_cast<Task*>(reopened.GetManager().GetObjectManager().GetObject(id));
    ASSERT_NE(stored, nullptr);
    // GetStored looks behind the getter and shows that saving wrote the hidden map, density 2.5
    // over 0 to 4, and not the empty one on display.
    EXPECT_EQ(stored->intervals.GetStored(), own);
    ASSERT_NE(stored->material.GetStored(), nullptr);
    // The null material is a real object, so a pointer that is not null does not yet prove that
    // the task's own material survived.
    EXPECT_NE(stored->material.GetStored(), reopened.nullMaterial());
}

TEST_F(TaskPropertiesTest, PropertiesAnswerTheirKindTypeAndEditability)
{
    // The explicit return type keeps the lambda from returning a copy of the task, as plain
    // deduction would drop the reference.
    Task& task = InTransaction([&]() -> Task& { return CreateTopTask(GetProject()); });
    struct Case {
        const char* name;
        bool isEnum;
        bool readOnly;
        bool editable;
        serialization::ClassIdType classId;
    };
    const serialization::ClassIdType nil{};
    // In this table, for a task without children, editable is the opposite of read-only.
    // Properties that refer to one object answer the class of that object; the others answer the
    // default id, including haulExceptions, which holds a set of tasks.
    const Case cases[] = {
        {"calendar", false, false, true, Calendar::GetStaticClassId()},
        {"material", false, false, true, Material::GetStaticClassId()},
        {"location", false, false, true, Location::GetStaticClassId()},
        {"taskParent", false, false, true, Task::GetStaticClassId()},
        {"order", true, false, true, nil},
        {"haulConstraint", true, false, true, nil},
        {"constraintType", true, false, true, nil},
        {"status", true, true, false, nil},
        {"predecessors", false, true, false, nil},
        {"materialBasedId", false, true, false, nil},
        {"outlineLevel", false, true, false, nil},
        {"haulExceptions", false, false, true, nil},
        {"quantity", false, false, true, nil},
        {"hauledQuantity_u", false, true, false, nil},
        {"offset_u", false, false, true, nil},
        {"doNotLevel", false, false, true, nil},
    };
    for (const Case& c : cases) {
        const serialization::Property* property = task.FindProperty(c.name);
        ASSERT_NE(property, nullptr) << c.name;
        EXPECT_EQ(property->IsEnum(), c.isEnum) << c.name;
        EXPECT_EQ(property->IsReadOnly(), c.readOnly) << c.name;
        EXPECT_EQ(property->IsEditable(), c.editable) << c.name;
        EXPECT_EQ(property->GetClassId(), c.classId) << c.name;
    }

    // A sum task's own values follow its children.
    InTransaction([&] { Create<Task>(task); });
    // Quantity was editable in the table above and is not any more, so editability depends on the
    // state of the task and has to be asked again after its children change.
    for (const char* name : {"calendar", "duration", "finishTime", "material", "location", "milestone", "quantity",
                             "quantity_u", "startStation_u", "localStockPileBefore"}) {
        EXPECT_FALSE(task.FindProperty(name)->IsEditable()) << name;
    }
    for (const char* name : {"startTime", "taskParent", "priority", "offset_u"}) {
        EXPECT_TRUE(task.FindProperty(name)->IsEditable()) << name;
    }
}

TEST_F(TaskPropertiesTest, SetValueTakesTheValueTypeItsOptionalOrAnEnumeratorNumber)
{
    Project& project = GetProject();
    Task* task = nullptr;
    Task* other = nullptr;
    std::tie(task, other) = InTransaction([&] {
        Task* a = &CreateTopTask(project);
        Task* b = &CreateTopTask(project);
        return std::make_pair(a, b);
    });
    // The second task exists to be a member of this set.
    const Task::TaskExceptionSet exceptions{other};
    struct Case {
        const char* name;
        std::any value;
        bool accepted;
    };
    // The held type has to fit: a double is refused for the int priority, and a string for
    // milestone, without conversion. An optional is unwrapped, but an empty one is refused here.
    // Enumerations take the enumerator or its number, and a number outside the enumeration, such
    // as 7 for order, is refused. The read-only status accepts nothing.
    const Case cases[] = {
        {"haulExceptions", std::optional<Task::TaskExceptionSet>(exceptions), true},
        {"haulExceptions", std::optional<Task::TaskExceptionSet>(), false},
        {"order", 1, true},
        {"order", 7, false},
        {"order", Task::Order::NON_LINEAR, true},
        {"constraintType", -1, true},
        {"constraintType", 8, false},
        {"priority", 3.0, false},
        {"priority", std::optional<int>(250), true},
        {"milestone", std::string("true"), false},
        {"status", 1, false},
    };
    for (const Case& c : cases) {
        InTransaction([&] { EXPECT_EQ(task->FindProperty(c.name)->SetValue(c.value), c.accepted) << c.name; });
    }
    // All cases wrote to the same task, so these values show the last accepted write per property
    // and that refused ones left no trace.
    EXPECT_EQ(task->haulExceptions(), exceptions);
    EXPECT_EQ(task->order.GetStored(), Task::Order::NON_LINEAR);
    EXPECT_EQ(task->constraintType(), Task::ConstraintType::NO_CONSTRAINT);
    EXPECT_EQ(task->priority(), 250);
    EXPECT_EQ(task->status(), TaskStatus::Unknown);
}

// Fixture with one task of quantity 100 spread over stations 0 to 10, in a project measured in
// metres and with a material measured in m3. Both units are set before the task is created, and
// the proxy tests convert to and from them.
class TaskUnitProxyTest : public DomainTest {
protected:
    void SetUp() override
    {
        task = InTransaction([&] {
            GetProject().lengthUnit.Set("m");
            Material& material = Create<Material>(GetProject());
            material.unit.Set("m3");
            Location& location = Create<Location>(GetProject());
            return &Create<Task>(*GetProject().rootTask(), &material, &location, 0.0, 10.0, 100.0);
        });
    }

    Task* task = nullptr;
};

TEST_F(TaskUnitProxyTest, ReadsInTheMaterialAndLengthUnits)
{
    const Quantity quantity = task->quantity_u();
    ASSERT_TRUE(quantity.IsValid());
    EXPECT_DOUBLE_EQ(quantity.GetValue(), 100.0);
    EXPECT_EQ(quantity.GetUnit(), "m3");
    // A quantity carries its material along, whereas a station is a plain length and has none.
    EXPECT_EQ(quantity.GetMaterial(), task->material());

    const Quantity end = task->endStation_u();
    ASSERT_TRUE(end.IsValid());
    EXPECT_EQ(end.GetValue(), 10.0);
    EXPECT_EQ(end.GetUnit(), "m");
    EXPECT_EQ(end.GetMaterial(), nullptr);
    // An optional property without a value reads as an invalid quantity. The offset is a plain
    // number and therefore valid from the start.
    EXPECT_FALSE(task->maximumHaulDistance_u().IsValid());
    EXPECT_TRUE(task->offset_u().IsValid());
}

TEST_F(TaskUnitProxyTest, WritingConvertsIntoTheUnit)
{
    // 1 yd = 0.9144 m by definition.
    const double cubicYard = 0.9144 * 0.9144 * 0.9144;
    InTransaction([&] { task->quantity_u.Set(Quantity(10.0, "yd3")); });
    ASSERT_TRUE(task->quantity().has_value());
    // Ten cubic yards are about 7.646 m3, which is what the unitless property then holds.
    EXPECT_NEAR(*task->quantity(), 10.0 * cubicYard, 1e-9);

    // 0.5 km is station 500, beyond the old end at 10. The distribution moves as a whole and keeps
    // its length of 10, so the end follows to 510.
    InTransaction([&] { task->startStation_u.Set(Quantity(0.5, "km")); });
    EXPECT_EQ(task->startStation(), std::optional<double>(500.0));
    EXPECT_EQ(task->endStation(), std::optional<double>(510.0));

    InTransaction([&] { task->offset_u.Set(Quantity(12.0, "ft")); });
    EXPECT_NEAR(task->offset(), 12.0 * 0.3048, 1e-12);

    InTransaction([&] { task->maximumHaulDistance_u.Set(Quantity(2.0, "km")); });
    EXPECT_EQ(task->maximumHaulDistance(), std::optional<double>(2000.0));
}

TEST_F(TaskUnitProxyTest, AQuantityInAnotherDimensionChangesNothing)
{
    const QuantityIntervalMap before = task->intervals();
    // The exception is caught within the lambda, so the transaction ends normally. The unchanged
    // intervals thus come from the setter refusing before it writes, not from a rollback.
    InTransaction([&] {
        try {
            task->quantity_u.Set(Quantity(3.0, "kg"));
            ADD_FAILURE() << "no exception";
        } catch (const Exception& exception) {
            EXPECT_EQ(exception.GetCode(), ExceptionCode::INCOMPATIBLE_UNITS);
        }
        EXPECT_EQ(task->intervals(), before);
    });
    EXPECT_EQ(task->intervals(), before);

    const double offset = task->offset();
    // A wrong dimension for the offset raises no exception; the write is ignored. Callers cannot
    // treat the proxies alike here.
    InTransaction([&] { task->offset_u.Set(Quantity(3.0, "kg")); });
    EXPECT_EQ(task->offset(), offset);
}

TEST_F(TaskUnitProxyTest, ALengthInAUnitThatIsNoLengthIsRefusedAndTheStationsStay)
{
    const QuantityIntervalMap before = task->intervals();
    const std::optional<double> haulDistance = task->maximumHaulDistance();
    // The writes are wrapped as functions so that both stations go through the same check. The
    // unit given is not a length, and unlike the offset the stations answer with an exception.
    const std::function<void()> writes[] = {[&] { task->startStation_u.Set(Quantity(12.0, "OO")); },
                                            [&] { task->endStation_u.Set(Quantity(12.0, "OO")); }};
    for (const std::function<void()>& write : writes) {
        InTransaction([&] {
            try {
                write();
                ADD_FAILURE() << "no exception";
            } catch (const Exception& exception) {
                EXPECT_EQ(exception.GetCode(), ExceptionCode::INCOMPATIBLE_UNITS);
            }
        });
        EXPECT_EQ(task->intervals(), before);
    }
    // The maximum haul distance throws as well, here for a mass where a length is needed.
    InTransaction([&] { EXPECT_THROW(task->maximumHaulDistance_u.Set(Quantity(2.0, "kg")), Exception); });
    EXPECT_EQ(task->maximumHaulDistance(), haulDistance);
}

TEST_F(TaskUnitProxyTest, AnInvalidQuantityClearsTheValue)
{
    // A distance is set first, so that the clearing below has something to remove.
    InTransaction([&] { task->maximumHaulDistance_u.Set(Quantity(2.0, "km")); });
    InTransaction([&] {
        // An invalid quantity means no value, which differs from zero: the intervals are removed
        // altogether and not kept with density 0.
        task->quantity_u.Set(Quantity());
        task->maximumHaulDistance_u.Set(Quantity());
    });
    EXPECT_FALSE(task->quantity().has_value());
    EXPECT_TRUE(task->intervals().empty());
    EXPECT_FALSE(task->maximumHaulDistance().has_value());
}

}  // namespace
}  // namespace mw::domain::test
