/*
 * Tests which tasks may haul to each other and which status explains a refusal. The fixture
 * commits a small network of locations, materials and two tasks, and each test adds the tasks it
 * needs in further transactions. Single tasks are judged by GetTaskHaulStatus, pairs and stored
 * hauls by HaulChecker, and the borders of closed task groups by ExternalHaulChecker. The checkers
 * are built after the transactions that create the tasks they are first asked about, an order that
 * matters at least for ExternalHaulChecker, which throws for a task made later.
 */
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HaulTestUtils.h"
#include "date/TimeDuration.h"
#include "domain/locations/HaulChecker.h"
#include "domain/tasks/TaskTypes.h"

namespace mw::domain::test {
namespace {

using Statuses = std::vector<HaulStatus>;

/// A (0..1000) and B joined by I from A 1000 to B 0 (length 20, two-way); D has no
/// intersections. Earth and Clay are cut materials (Clay with a haul limit of 50), Fill
/// takes both, Plant refines Earth into Gravel, Rock has no links.
class HaulCheckerTest : public HaulTestBase {
protected:
    HaulCheckerTest()
    {
        InTransaction([&] {
            a = &NewLocation("A");
            b = &NewLocation("B");
            d = &NewLocation("D");
            NewIntersection(*a, 1000, *b, 0, 20, true);
            earth = &NewMaterial("Earth");
            clay = &NewMaterial("Clay");
            fill = &NewMaterial("Fill");
            plant = &NewMaterial("Plant");
            gravel = &NewMaterial("Gravel");
            rock = &NewMaterial("Rock");
            fill->AddOrUpdateSource(*earth, 1.0);
            fill->AddOrUpdateSource(*clay, 1.0);
            plant->AddOrUpdateRefining(*earth, *gravel, 1.0);
            // Low enough that the distance of 100 in the pair test exceeds it, while the project's
            // limit of 500 there does not interfere.
            clay->maximumHaulDistance.Set(std::optional<double>(50.0));
            // The stations of these two tasks determine the route length that a later test
            // expects, so moving either of them changes that number.
            cut = &NewTask(*earth, *a, 0, 100, 100);
            target = &NewTask(*fill, *b, 200, 300, 100);
        });
    }

    // Makes a task below `parent`, with stations fixed at 0 to 100. The parent thereby becomes a
    // sum task. Call it inside a transaction, as the manager requires one for changes.
    Task& NewChild(Task& parent, const Material& material, Location& location, double amount)
    {
        auto* task = new Task(parent, &material, &location, 0, 100, amount);
        task->NotifyCreated();
        return *task;
    }

    Location* a = nullptr;
    Location* b = nullptr;
    Location* d = nullptr;
    Material* earth = nullptr;
    Material* clay = nullptr;
    Material* fill = nullptr;
    Material* plant = nullptr;
    Material* gravel = nullptr;
    Material* rock = nullptr;
    Task* cut = nullptr;
    Task* target = nullptr;
};

// Each row builds its own task in its own transaction, and the status is read after the commit.
// Where a task has several problems, the expected value also pins down the order of the tests.
TEST_F(HaulCheckerTest, TaskStatusReportsTheFirstProblem)
{
    struct Case {
        const char* label;
        // The lambdas in the table spell out their Task& return type, because a deduced one would
        // be a Task by value and not the object that was created.
        std::function<Task&()> make;
        bool checkTiming;
        HaulStatus expected;
    };
    Task& root = *GetProject().rootTask.Get();
    const date::Date day(2024, 5, 6, 8);
    const Case cases[] = {
        {"fit", [&]() -> Task& { return NewTask(*earth, *a, 0, 100, 100); }, false, HaulStatus::Ok},
        {"sum task",
         [&]() -> Task& {
             Task& sum = NewTask(*earth, *a, 0, 100, 100);
             // The parent has a material, a location and an amount of its own; the child alone
             // turns the result from Ok into SumTask.
             NewChild(sum, *earth, *a, 10);
             return sum;
         },
         false, HaulStatus::SumTask},
        {"parent prevents hauls, before the location test",
         [&]() -> Task& {
             auto* group = new Task(root);
             group->NotifyCreated();
             Task& child = NewChild(*group, *earth, *a, 10);
             group->haulConstraint.Set(TaskHaulConstraint::Prevent);
             // The child now has two problems, a preventing parent and no location. The row
             // expects the parent's, which shows that it is tested first.
             child.location.Set(nullptr);
             return child;
         },
         false, HaulStatus::BlockedByHaulPriority},
        {"root location",
         [&]() -> Task& {
             Task& task = NewTask(*earth, *a, 0, 100, 100);
             task.location.Set(nullptr);
             return task;
         },
         false, HaulStatus::NoLocation},
        {"no intervals",
         [&]() -> Task& {
             // Built without stations or an amount, which gives NoAmount. A task that has an
             // interval with next to nothing in it, such as the 1e-10 row below, gives ZeroAmount
             // instead.
             auto* task = new Task(root, earth, a);
             task->NotifyCreated();
             return *task;
         },
         false, HaulStatus::NoAmount},
        {"material without mass usage", [&]() -> Task& { return NewTask(*rock, *a, 0, 100, 100); }, false,
         HaulStatus::InvalidMassUsage},
        {"almost nothing to cut", [&]() -> Task& { return NewTask(*earth, *a, 0, 100, 1e-10); }, false,
         HaulStatus::ZeroAmount},
        {"an empty facility is fine", [&]() -> Task& { return NewTask(*plant, *a, 0, 100, 0); }, false,
         HaulStatus::Ok},
        {"no timing", [&]() -> Task& { return NewTask(*earth, *a, 0, 100, 100); }, true, HaulStatus::NoTiming},
        {"no timing, not asked", [&]() -> Task& { return NewTask(*earth, *a, 0, 100, 100); }, false,
         HaulStatus::Ok},
        {"start and finish at one instant",
         [&]() -> Task& {
             Task& task = NewTask(*earth, *a, 0, 100, 100);
             task.startTime.Set(day);
             // Equal start and finish count as timing that is present but empty, hence
             // ZeroDuration and not NoTiming. The last row ends at 16:00, eight hours after `day`,
             // and passes.
             task.finishTime.Set(day);
             return task;
         },
         true, HaulStatus::ZeroDuration},
        {"timed",
         [&]() -> Task& {
             Task& task = NewTask(*earth, *a, 0, 100, 100);
             task.startTime.Set(day);
             task.finishTime.Set(date::Date(2024, 5, 6, 16));
             return task;
         },
         true, HaulStatus::Ok},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        Task& task = InTransaction([&]() -> Task& { return row.make(); });
        EXPECT_EQ(GetTaskHaulStatus(task, row.checkTiming), row.expected);
    }
}

// Unlike the single status of a task, Check returns a list. The comparison is between vectors, so
// both the order of the statuses and repeated entries matter.
TEST_F(HaulCheckerTest, CheckListsEveryProblemOfAPair)
{
    Task* sum = nullptr;
    Task* rocks = nullptr;
    Task* inside = nullptr;
    Task* limited = nullptr;
    Task* clays = nullptr;
    Task* blocked = nullptr;
    InTransaction([&] {
        sum = &NewTask(*earth, *a, 0, 100, 100);
        NewChild(*sum, *earth, *a, 10);
        rocks = &NewTask(*rock, *b, 0, 100, 100);
        auto* group = new Task(*GetProject().rootTask.Get());
        group->NotifyCreated();
        inside = &NewChild(*group, *earth, *a, 10);
        // Closes the group around `inside`, so its haul to `target`, which lies outside, is
        // refused although materials and locations would fit.
        group->haulConstraint.Set(TaskHaulConstraint::OnlyInternal);
        limited = &NewTask(*earth, *a, 0, 100, 100);
        // The same 500 is set on the project below. A distance of 600 breaks both limits at once,
        // yet only the project's status is expected.
        limited->maximumHaulDistance.Set(std::optional<double>(500.0));
        clays = &NewTask(*clay, *a, 0, 100, 100);
        blocked = &NewTask(*earth, *a, 0, 100, 100);
        // Seen only by the row that passes checkAllowed as true; the same pair without that flag
        // yields an empty list.
        blocked->SetHaulAllowed(target, false);
        GetProject().maximumHaulDistance.Set(std::optional<double>(500.0));
    });
    using S = HaulStatus;
    struct Case {
        const char* label;
        Task* source;
        Task* destination;
        bool checkAllowed;
        // The caller supplies the distance here, and Check is not expected to find a route. An
        // empty value counts as NoRoute when checkDistance is set and is ignored otherwise.
        std::optional<double> distance;
        bool checkDistance;
        Statuses expected;
    };
    // An empty list means that the haul is possible. With Rock as the destination,
    // InvalidMassUsage appears twice and is followed by NotSuitable, so duplicates must not be
    // folded together.
    const Case cases[] = {
        {"fit", cut, target, true, 100, true, {}},
        {"the wrong way round", target, cut, false, {}, false, {S::InvalidMassUsage, S::NotSuitable}},
        {"one code twice", cut, rocks, false, {}, false, {S::InvalidMassUsage, S::InvalidMassUsage, S::NotSuitable}},
        {"sum task as source", sum, target, false, {}, false, {S::SumTask, S::InvalidMassUsage, S::NotSuitable}},
        {"out of its group", inside, target, false, {}, false, {S::BlockedByHaulPriority}},
        {"no distance", cut, target, false, {}, true, {S::NoRoute}},
        {"no distance, not asked", cut, target, false, {}, false, {}},
        {"equal limits: the project's is named", limited, target, false, 600, true, {S::ProjectMaxDistanceExceeded}},
        {"the cut material's limit", clays, target, false, 100, true, {S::MaterialMaxDistanceExceeded}},
        {"blocked by hand", blocked, target, true, 100, true, {S::ManuallyBlocked}},
        {"blocked by hand, not asked", blocked, target, false, 100, true, {}},
    };
    HaulChecker checker(GetProject());
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(checker.Check(*row.source, *row.destination, nullptr, row.checkAllowed, row.distance,
                                row.checkDistance),
                  row.expected);
    }
}

TEST_F(HaulCheckerTest, HaulStatusKnowsTheDistanceAndStoredHaulsAreChecked)
{
    Task* nowhere = nullptr;
    Task* blocked = nullptr;
    Haul* haul = nullptr;
    InTransaction([&] {
        // D has no intersections, so no route can reach this task.
        nowhere = &NewTask(*fill, *d, 0, 100, 100);
        blocked = &NewTask(*earth, *a, 0, 100, 100);
        blocked->SetHaulAllowed(target, false);
        // Created after the manual block, so the pair has a stored haul and a block at the same
        // time.
        haul = &NewHaul(*blocked, *target, 10, {}, 5);
    });
    {
        HaulChecker checker(GetProject());
        // 900 along A beyond the cut, 20 across, 200 along B up to the fill.
        const auto [status, distance] = checker.GetHaulStatus(*cut, *target, nullptr);
        EXPECT_EQ(status, HaulStatus::Ok);
        // Ends the test on an empty optional, before the next line dereferences it.
        ASSERT_TRUE(distance);
        EXPECT_NEAR(*distance, 1120, 1e-9);

        EXPECT_EQ(checker.GetHaulStatus(*cut, *nowhere, nullptr),
                  (std::pair<HaulStatus, std::optional<double>>(HaulStatus::NoRoute, std::nullopt)));
        // Only one status comes back from this method, even for a reversed pair, for which Check
        // lists NotSuitable as well.
        EXPECT_EQ(checker.GetHaulStatus(*nowhere, *cut, nullptr).first, HaulStatus::InvalidMassUsage);
        // The manual block is not part of this answer; CheckHaul below does report it for the same
        // two tasks.
        EXPECT_EQ(checker.GetHaulStatus(*blocked, *target, nullptr).first, HaulStatus::Ok);
        // The stored distance stands: no route test fails, the manual block is seen.
        EXPECT_EQ(checker.CheckHaul(*haul), Statuses{HaulStatus::ManuallyBlocked});
    }
    // The limit of 1000 lies below the route's 1120, so the same pair now fails. The distance is
    // still returned with the failing status.
    InTransaction([&] { GetProject().maximumHaulDistance.Set(std::optional<double>(1000.0)); });
    HaulChecker checker(GetProject());
    const auto [status, distance] = checker.GetHaulStatus(*cut, *target, nullptr);
    EXPECT_EQ(status, HaulStatus::ProjectMaxDistanceExceeded);
    ASSERT_TRUE(distance);
    EXPECT_NEAR(*distance, 1120, 1e-9);
}

// A haul is external when it crosses the border of a group marked OnlyInternal, in either
// direction.
TEST_F(HaulCheckerTest, OnlyInternalTasksHaulAmongThemselves)
{
    struct Tree {
        Task* g1 = nullptr;
        Task* g2 = nullptr;
        Task* h1 = nullptr;
        Task* o1 = nullptr;
    } tree;
    // Two closed groups are nested: `outer` holds g1, g2 and `inner`, and `inner` holds h1. The
    // task o1 stands outside both.
    InTransaction([&] {
        Task& root = *GetProject().rootTask.Get();
        auto* outer = new Task(root);
        outer->NotifyCreated();
        tree.g1 = &NewChild(*outer, *earth, *a, 10);
        tree.g2 = &NewChild(*outer, *fill, *b, 10);
        auto* inner = new Task(*outer);
        inner->NotifyCreated();
        tree.h1 = &NewChild(*inner, *earth, *a, 10);
        outer->haulConstraint.Set(TaskHaulConstraint::OnlyInternal);
        inner->haulConstraint.Set(TaskHaulConstraint::OnlyInternal);
        tree.o1 = &NewTask(*fill, *b, 0, 100, 10);
    });
    const ExternalHaulChecker checker(*GetProject().rootTask.Get());
    struct Case {
        // Pointers to members let the table name tasks by their place in the tree; they are
        // resolved against `tree` in the loop.
        Task* Tree::*first;
        Task* Tree::*second;
        bool external;
    };
    // h1 to g1 is external although both lie within `outer`, because the haul leaves `inner`. A
    // task paired with itself crosses no border.
    const Case cases[] = {
        {&Tree::g1, &Tree::g2, false},
        {&Tree::g1, &Tree::o1, true},
        {&Tree::h1, &Tree::g1, true},
        {&Tree::h1, &Tree::h1, false},
        {&Tree::o1, &Tree::g2, true},
    };
    for (const Case& row : cases) {
        EXPECT_EQ(checker.IsHaulExternalBetween(*(tree.*row.first), *(tree.*row.second)), row.external);
    }
    // Neither task is in a closed group, so there is no border to cross.
    EXPECT_FALSE(checker.IsHaulExternalBetween(*cut, *target));

    Task* late = InTransaction([&] { return &NewTask(*earth, *a, 0, 100, 10); });
    try {
        checker.IsHaulExternalBetween(*cut, *late);
        FAIL() << "a task made after the checker is unknown to it";
    } catch (const std::runtime_error& error) {
        // The message is the text of the failed condition, so renaming the variables in that
        // condition also changes what this line must expect.
        EXPECT_STREQ(error.what(), "it2 != m_closures.end()");
    }
}

TEST_F(HaulCheckerTest, StatusTexts)
{
    // The position in the array is the numeric value of the status, so the entries must keep the
    // order of the enumerators.
    const char* const texts[] = {"OK",
                                 "Task has no amount",
                                 "Task is a sum task",
                                 "Task amount is zero",
                                 "Task has no location",
                                 "Invalid mass usage",
                                 "Not suitable",
                                 "Blocked by task haul priority",
                                 "Task has no timing",
                                 "Task duration is zero",
                                 "No route",
                                 "Distance exceeds source task maximum haul distance",
                                 "Distance exceeds destination task maximum haul distance",
                                 "Distance exceeds project maximum haul distance",
                                 "Distance exceeds material maximum haul distance",
                                 "Haul has been manually blocked"};
    for (int code = 0; code < 16; ++code) {
        EXPECT_EQ(GetHaulStatusText(static_cast<HaulStatus>(code)), texts[code]) << code;
    }
    // 16 is the first value past the table; it gives an empty text and does not throw.
    EXPECT_EQ(GetHaulStatusText(static_cast<HaulStatus>(16)), "");
}

}  // namespace
}  // namespace mw::domain::test
