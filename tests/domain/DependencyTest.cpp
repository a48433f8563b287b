/*
 * Exercises dependency links between tasks against a real project: creation rules, lag calendars,
 * effective type, reconnecting, destruction, archiving and batch creation. Model changes run
 * inside transactions, either through InTransaction or through a local transaction that a loop
 * opens per case so that one case leaves nothing behind for the next. The shared fixture supplies
 * three top-level tasks and a link helper; a derived fixture adds a small task tree and turns the
 * resulting links into text. The batch test compares that text with the text produced by making
 * the same links singly, so the ordinary constructor serves as the reference for the batch
 * function.
 */
#include <algorithm>
#include <cstddef>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DomainTestUtils.h"
#include "TaskTestUtils.h"
#include "TaskTimingTestUtils.h"
#include "domain/core/Exception.h"
#include "serialization/ObjectManager.h"

namespace mw::domain::test {
namespace {

using date::Hours;
using date::Seconds;

// Gives the tests three top-level tasks that start without links and without a start time. Several
// expectations depend on that, such as a soft successor staying undated or predecessor lists being
// empty after a refused link.
class DependencyTest : public DomainTest {
protected:
    DependencyTest()
    {
        InTransaction([this] {
            first = &CreateTopTask(GetProject());
            second = &CreateTopTask(GetProject());
            third = &CreateTopTask(GetProject());
        });
    }

    // The two flags are adjacent bools, min first and hard second, so a swapped call still
    // compiles. Without further arguments the link is finish-to-start with no lag.
    Dependency& Link(Task& from, Task& to, bool min, bool hard,
                     DependencyType type = DependencyType::FinishStart,
                     const date::TimeDuration& delay = Seconds(0))
    {
        // The constructor takes type and delay before the flags, unlike this helper, which puts
        // them last so they can be defaulted.
        return Create<Dependency>(from, to, type, delay, min, hard);
    }

    // Looks the object up by id rather than by pointer, so it can be asked about a link that has
    // already been destroyed. Take the id while the link still exists.
    bool IsAlive(const serialization::ObjectIdType& id)
    {
        return Manager().GetObjectManager().GetObject(id) != nullptr;
    }

    Task* first = nullptr;
    Task* second = nullptr;
    Task* third = nullptr;
};

TEST_F(DependencyTest, ConstructionRefusesTheRootTaskOneTaskAndHardCycles)
{
    // This link stays for the whole test. It is what makes the hard link from second to first in
    // the last case close a cycle.
    InTransaction([&] { Link(*first, *second, true, true); });
    struct Case {
        const char* name;
        std::function<void()> create;
        std::string runtimeText;  // empty: CIRCULAR_DEPENDENCY expected
    };
    // The two root cases differ in their flags, hard in one and soft in the other, as the root
    // task is refused either way. The self link is soft too: one task at both ends is refused even
    // without hard.
    const std::vector<Case> cases = {
        {"root task as predecessor", [&] { Link(*GetProject().rootTask(), *first, true, true); },
         "!predecessor()->IsRoot() && !successor()->IsRoot()"},
        {"root task as successor", [&] { Link(*first, *GetProject().rootTask(), false, false); },
         "!predecessor()->IsRoot() && !successor()->IsRoot()"},
        {"one task at both ends", [&] { Link(*first, *first, false, false); }, ""},
        {"a hard link closing a cycle", [&] { Link(*second, *first, true, true); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serialization::Transaction transaction(Transactions());
        // Two kinds of failure are told apart here: a coded Exception for cycles and a plain
        // runtime_error whose text is the violated condition. An Exception arriving in a case that
        // expects text fails on the first check of its handler.
        try {
            c.create();
            ADD_FAILURE() << "no exception";
        } catch (const Exception& exception) {
            EXPECT_TRUE(c.runtimeText.empty());
            EXPECT_EQ(exception.GetCode(), ExceptionCode::CIRCULAR_DEPENDENCY);
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), c.runtimeText);
        }
        // Looked at while the case's transaction is still open, so a link half entered by a
        // failing constructor would show. These are the two lists the forward link does not use:
        // it sits in the successors of first and the predecessors of second.
        EXPECT_EQ(second->successors().size(), 0u);
        EXPECT_EQ(first->predecessors().size(), 0u);
    }
    // A soft link may close the cycle.
    InTransaction([&] {
        Dependency& back = Link(*second, *first, true, false);
        EXPECT_FALSE(back.hard());
        EXPECT_EQ(first->predecessors(), Task::DependencyList{&back});
        EXPECT_EQ(second->successors(), Task::DependencyList{&back});
        EXPECT_EQ(back.predecessor(), second);
        EXPECT_EQ(back.parent(), second);
        // Making it hard now would close the cycle: hard stays false.
        EXPECT_THROW(back.hard.Set(true), Exception);
        EXPECT_FALSE(back.hard());
    });
}

TEST_F(DependencyTest, HardNeedsMin)
{
    InTransaction([&] {
        // Asking for hard without min does not throw. The link is made, but soft, and a later
        // attempt to set hard is ignored in the same way while min is off.
        Dependency& link = Link(*first, *second, false, true);
        EXPECT_FALSE(link.hard());
        EXPECT_FALSE(link.IsHardEditable());
        link.hard.Set(true);
        EXPECT_FALSE(link.hard());

        // The order matters: min has to be on before hard is set, otherwise hard stays false as
        // above.
        link.min.Set(true);
        link.hard.Set(true);
        EXPECT_TRUE(link.hard());
        // Cleared so that the flag found true below can be put down to switching min off, which
        // also takes hard away.
        GetProject().timingsDirty.Set(false);
        link.min.Set(false);
        EXPECT_FALSE(link.hard());
        EXPECT_TRUE(GetProject().timingsDirty());
    });
}

TEST_F(DependencyTest, HardLinkGivesAnUndatedSuccessorTheMinimumDate)
{
    // Three successors of one dated task: a hard link gives the undated one the minimum date, a
    // soft link leaves it without a date, and a task with a child stays undated even behind a hard
    // link.
    InTransaction([&] {
        first->startTime.Set(At(2024, 3, 4, 8));
        Link(*first, *second, true, true);
        EXPECT_EQ(second->startTime(), date::Date::GetMinimum());
        Link(*first, *third, true, false);
        EXPECT_FALSE(third->startTime().IsValid());

        Task& sum = CreateTopTask(GetProject());
        // The child is what makes this a sum task; it must exist before the link is made for the
        // case to differ from the first one.
        Create<Task>(sum);
        Link(*first, sum, true, true);
        EXPECT_FALSE(sum.startTime().IsValid());
    });
}

TEST_F(DependencyTest, LagCalendarFollowsTheProjectRuleUnlessCustom)
{
    InTransaction([&] {
        Project& project = GetProject();
        Calendar& ownCalendar = CreateWeekdayCalendar(project);
        Calendar& predecessorCalendar = CreateWeekdayCalendar(project);
        Calendar& successorCalendar = CreateWeekdayCalendar(project);
        first->calendar.Set(&predecessorCalendar);
        second->calendar.Set(&successorCalendar);
        // A default-constructed duration is stored as zero seconds, both here and when set later
        // on an existing link.
        Dependency& link = Link(*first, *second, true, true, DependencyType::FinishStart, date::TimeDuration());
        EXPECT_EQ(link.delay(), Seconds(0));
        EXPECT_EQ(link.calendar.GetStored(), project.nullCalendar());

        const std::vector<std::pair<DependencyCalendar, const Calendar*>> rules = {
            {DependencyCalendar::Predecessor, &predecessorCalendar},
            {DependencyCalendar::Successor, &successorCalendar},
            {DependencyCalendar::NullCalendar, project.nullCalendar()},
            {DependencyCalendar::DefaultCalendar, project.defaultCalendar()},
        };
        // The rule is changed on the project while the link stays the same, so the calendar must
        // be looked up at each call, not fixed at creation. The loop ends on DefaultCalendar, and
        // the check after it relies on that rule still being in force.
        for (const auto& [rule, expected] : rules) {
            project.dependencyCalendar.Set(rule);
            EXPECT_EQ(link.GetCalendar(), expected) << static_cast<int>(rule);
            EXPECT_EQ(GetDependencyCalendar(*first, *second), expected);
        }
        // Setting the own calendar shows only once it is custom.
        link.calendar.Set(&ownCalendar);
        EXPECT_EQ(link.GetCalendar(), project.defaultCalendar());
        EXPECT_FALSE(link.IsCalendarEditable());
        link.customCalendar.Set(true);
        EXPECT_EQ(link.GetCalendar(), &ownCalendar);
        // A custom calendar set to null does not fall back to the project rule, which would give
        // the default calendar here. It yields the project's null calendar.
        link.calendar.Set(nullptr);
        EXPECT_EQ(link.GetCalendar(), project.nullCalendar());

        link.delay.Set(Hours(4));
        EXPECT_EQ(link.delay(), Hours(4));
        link.delay.Set(date::TimeDuration());
        EXPECT_EQ(link.delay(), Seconds(0));
    });
}

TEST_F(DependencyTest, EffectiveTypeReplacesEndsWithoutDates)
{
    struct Case {
        DependencyType type;
        bool predecessorStart;
        bool predecessorFinish;
        DependencyType expected;
    };
    using T = DependencyType;
    // The first half of a type names the predecessor's end, the second the successor's. In the
    // first row StartStart needs the predecessor's start, but just its finish is set, so
    // FinishStart results. In the third row FinishFinish finds just a start and becomes
    // StartFinish. The second row has the wanted end and keeps its type.
    const std::vector<Case> cases = {
        {T::StartStart, false, true, T::FinishStart},
        {T::StartStart, true, true, T::StartStart},
        {T::FinishFinish, true, false, T::StartFinish},
        {T::FinishFinish, false, false, T::FinishFinish},  // a task without dates: unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // Never committed, so dates set on the shared tasks do not carry over. Otherwise the start
        // from the second row would still be there in the fourth, which needs a predecessor
        // without dates.
        serialization::Transaction transaction(Transactions());
        // Both successor ends are dated; the predecessor only as the case says.
        second->calendar.Set(GetProject().nullCalendar());
        second->startTime.Set(At(2024, 3, 4, 8));
        second->duration.Set(Hours(1));
        first->calendar.Set(GetProject().nullCalendar());
        if (c.predecessorStart) {
            first->startTime.Set(At(2024, 3, 1, 8));
        }
        if (c.predecessorFinish) {
            first->finishTime.Set(At(2024, 3, 1, 9));
        }
        Dependency& link = Link(*first, *second, true, false, c.type);
        EXPECT_EQ(link.GetEffectiveType(), c.expected);
    }
}

TEST_F(DependencyTest, ReconnectKeepsReplacesOrDropsTheLink)
{
    InTransaction([&] {
        Dependency& link = Link(*first, *second, true, true, DependencyType::StartStart, Hours(2));
        // A null argument keeps that end. If neither end changes, whether passed as null or as the
        // same task, the very same link comes back.
        EXPECT_EQ(link.Reconnect(nullptr, nullptr), &link);
        EXPECT_EQ(link.Reconnect(first, second), &link);

        // The id is copied first because moving an end destroys the link and makes a new one. From
        // the next line on, the reference must not be used; the returned pointer takes its place.
        const serialization::ObjectIdType oldId = link.GetObjectId();
        Dependency* moved = link.Reconnect(nullptr, third);
        // An ASSERT inside the lambda leaves the lambda, not the test, which is enough to keep the
        // null pointer from being used below.
        ASSERT_NE(moved, nullptr);
        EXPECT_FALSE(IsAlive(oldId));
        EXPECT_TRUE(second->predecessors().empty());
        EXPECT_EQ(moved->predecessor(), first);
        EXPECT_EQ(moved->successor(), third);
        EXPECT_EQ(moved->type(), DependencyType::StartStart);
        EXPECT_EQ(moved->delay(), Hours(2));
        EXPECT_TRUE(moved->min() && moved->hard());

        // A hard link that would close a cycle comes back soft.
        Link(*third, *second, true, true);
        // The moved link runs from first to third. With its predecessor replaced it would run from
        // second to third, against the hard link from third to second just made, so it survives
        // with hard switched off.
        Dependency* soft = moved->Reconnect(second, nullptr);
        ASSERT_NE(soft, nullptr);
        EXPECT_EQ(soft->predecessor(), second);
        EXPECT_FALSE(soft->hard());

        const serialization::ObjectIdType softId = soft->GetObjectId();
        // This would put third at both ends, which a soft link cannot have either. Reconnect then
        // returns null and the old link is gone as well, so a caller must not go on using it.
        EXPECT_EQ(soft->Reconnect(third, nullptr), nullptr);
        EXPECT_FALSE(IsAlive(softId));
        EXPECT_TRUE(third->predecessors().empty());
    });
}

TEST_F(DependencyTest, DestroyingATaskRemovesItsLinksFromTheOtherEnd)
{
    InTransaction([&] {
        Link(*first, *second, true, true);
        Link(*second, *third, true, true);
        // The middle task has one link coming in and one going out, so a single call covers both
        // directions.
        second->Destroy();
        EXPECT_TRUE(first->successors().empty());
        EXPECT_TRUE(third->predecessors().empty());
    });
}

TEST_F(DependencyTest, LinksAddedOneByOneAreFollowedAsARenewalOfAllFollowsWould)
{
    // More links on one task than the follow lists keep without an index, at both ends.
    constexpr int kLinks = 40;
    // Sorted because renewing the follows may register the observers in another order; what has to
    // agree is who observes, including duplicates.
    const auto observers = [](const Dependency& link) {
        std::vector<const signals::Observer*> list = link.GetDestroyedSignal().GetObservers();
        std::sort(list.begin(), list.end());
        return list;
    };
    // The same checks run on follows built up link by link and on follows made anew, so both
    // states must react alike when links and tasks are destroyed.
    for (const bool renew : {false, true}) {
        SCOPED_TRACE(renew ? "after renewing every follow" : "as the links were added");
        serialization::Transaction transaction(Transactions());
        Task& hub = CreateTopTask(GetProject());
        std::vector<Task*> spokes;
        std::vector<Dependency*> links;
        for (int i = 0; i < kLinks; ++i) {
            Task& spoke = CreateTopTask(GetProject());
            spokes.push_back(&spoke);
            // Even indexes lead into the hub and odd ones out of it, and half of each direction is
            // hard. Of 40 links that makes ten of each combination. A spoke has a single link, so
            // no cycle can arise.
            links.push_back(i % 2 == 0 ? &Link(spoke, hub, true, i % 4 == 0) : &Link(hub, spoke, true, i % 4 == 1));
        }
        std::vector<std::vector<const signals::Observer*>> followers;
        for (int i = 0; i < kLinks; ++i) {
            followers.push_back(observers(*links[i]));
            // Exactly one entry per end: none would leave a dangling link in that task's list, two
            // would mean the link was followed twice.
            EXPECT_EQ(std::count(followers[i].begin(), followers[i].end(), &hub), 1) << i;
            EXPECT_EQ(std::count(followers[i].begin(), followers[i].end(), spokes[i]), 1) << i;
        }
        if (renew) {
            // Setting the calendar renews all that a task follows.
            hub.SetCalendar(hub.calendar());
            for (Task* spoke : spokes) {
                spoke->SetCalendar(spoke->calendar());
            }
            for (int i = 0; i < kLinks; ++i) {
                EXPECT_EQ(observers(*links[i]), followers[i]) << i;
            }
        }
        // Taken before anything is destroyed, as the baseline for the count below.
        const std::size_t following = hub.GetSignalCount();
        std::size_t destroyed = 0;
        Task::DependencyList into;
        Task::DependencyList outOf;
        for (int i = 0; i < kLinks; ++i) {
            // Every third link goes: indexes 0 to 39 in steps of three are 14 links, seven from
            // each direction. The remaining 26 are gathered in creation order, 13 into the hub and
            // 13 out of it, to compare with the hub's own lists.
            if (i % 3 == 0) {
                links[i]->Destroy();
                ++destroyed;
                EXPECT_TRUE(spokes[i]->predecessors().empty() && spokes[i]->successors().empty()) << i;
            } else {
                (i % 2 == 0 ? into : outOf).push_back(links[i]);
            }
        }
        EXPECT_EQ(hub.predecessors(), into);
        EXPECT_EQ(hub.successors(), outOf);
        EXPECT_NO_THROW(hub.CheckObject());
        // One follow must end per destroyed link, so the count falls by 14. A smaller drop would
        // mean the hub still follows links that no longer exist.
        EXPECT_EQ(hub.GetSignalCount(), following - destroyed);
        // Destroying the task now reaches every link it kept, and those leave the other ends.
        hub.Destroy();
        for (int i = 0; i < kLinks; ++i) {
            EXPECT_TRUE(spokes[i]->predecessors().empty() && spokes[i]->successors().empty()) << i;
        }
        transaction.Rollback();
    }
}

TEST_F(DependencyTest, LinksSurviveTheArchiveAndFilesWithoutTheFlagUseTheStoredCalendar)
{
    InTransaction([&] { Link(*first, *second, true, true, DependencyType::StartFinish, Hours(3)); });
    Project& reopened = RoundTrip();
    const std::vector<Dependency*> links = reopened.GetTaskDependencies();
    // Must hold before front() is called on the list.
    ASSERT_EQ(links.size(), 1u);
    const Dependency& link = *links.front();
    EXPECT_EQ(link.type(), DependencyType::StartFinish);
    EXPECT_EQ(link.delay(), Hours(3));
    EXPECT_TRUE(link.hard());
    EXPECT_FALSE(link.customCalendar());
    EXPECT_EQ(link.successor()->predecessors(), Task::DependencyList{links.front()});
    link.CheckObject();

    std::string xml = SaveXml();
    const std::string flag = "customCalendar";
    // Searched without the closing bracket, so the element is found even if its opening tag
    // carries attributes.
    const std::size_t at = xml.find("<" + flag);
    ASSERT_NE(at, std::string::npos);
    const std::size_t end = xml.find("</" + flag + ">", at);
    ASSERT_NE(end, std::string::npos);
    // The closing tag is the name plus three characters, so 14 + 3 = 17 here. Adding that to its
    // position and subtracting the start gives the length of the whole element.
    xml.erase(at, end + flag.size() + 3 - at);
    // Makes sure no second element with the flag is left, since the check below needs a file
    // entirely without it.
    ASSERT_EQ(xml.find("<" + flag), std::string::npos);
    const Project& old = OpenXml(xml);
    // A missing flag is read as true, whereas a newly made link has false. As a custom calendar
    // overrides the project rule, such a link keeps using the calendar stored with it.
    EXPECT_TRUE(old.GetTaskDependencies().front()->customCalendar());
}

TEST_F(DependencyTest, LagCountsInWorkTimeOfTheChosenCalendar)
{
    struct Case {
        DependencyCalendar rule;
        date::Date earlyStart;
    };
    // Monday 16:00 plus eight hours: Tuesday 16:00 in work time (so Wednesday 08:00 as a
    // start), Tuesday 00:00 round the clock (so Tuesday 08:00).
    const std::vector<Case> cases = {
        {DependencyCalendar::Successor, At(2024, 3, 6, 8)},
        {DependencyCalendar::NullCalendar, At(2024, 3, 5, 8)},
    };
    Calendar* weekdays = nullptr;
    InTransaction([&] {
        // The scheduler starts the first task at the project start.
        GetProject().startTime.Set(At(2024, 3, 4, 8));
        weekdays = &CreateWeekdayCalendar(GetProject());
        for (Task* task : {first, second}) {
            task->calendar.Set(weekdays);
            task->startTime.Set(At(2024, 3, 4, 8));
            task->duration.Set(Hours(8));
        }
        Link(*first, *second, true, true, DependencyType::FinishStart, Hours(8));
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.rule));
        // The link itself is not touched between the cases. Changing the project rule alone must
        // be enough to move the successor's early start, which is read once the transaction has
        // ended.
        InTransaction([&] { GetProject().dependencyCalendar.Set(c.rule); });
        // Fixes the point the lag counts from: eight hours of work from Monday 08:00. If this were
        // off, the early starts below would say nothing about the lag.
        ASSERT_EQ(first->finishTime(), At(2024, 3, 4, 16));
        EXPECT_EQ(second->earlyStart(), c.earlyStart);
    }
}

/// Beside the three top-level tasks: a sum task with two leaves, and a task with a date
/// (its hard successors without one get the minimum date).
class HardDependencyBatchTest : public DependencyTest {
protected:
    HardDependencyBatchTest()
    {
        InTransaction([this] {
            Task& sum = CreateTopTask(GetProject());
            Task& leafA = Create<Task>(sum);
            Task& leafB = Create<Task>(sum);
            Task& dated = CreateTopTask(GetProject());
            dated.startTime.Set(At(2024, 3, 4, 8));
            // The position in this vector is the number used in the case tables and in the outcome
            // text, so inserting or reordering tasks changes the meaning of the cases.
            tasks = {GetProject().rootTask(), first, second, third, &sum, &leafA, &leafB, &dated};
        });
    }

    /// The links of the project and the error that `make` ended with, then rolled back.
    std::string Outcome(const std::function<void()>& make)
    {
        serialization::Transaction transaction(Transactions());
        // An error is written before the links, which lets the caller check for it as a prefix.
        // The links are listed even after an error, because those made before the failure remain
        // until the rollback.
        std::ostringstream text;
        try {
            make();
        } catch (const Exception& exception) {
            text << "error " << static_cast<int>(exception.GetCode()) << "; ";
        } catch (const std::runtime_error& error) {
            text << "error \"" << error.what() << "\"; ";
        }
        for (const Task* task : GetProject().GetTasks(true)) {
            for (const Dependency* link : task->successors()) {
                const Task& successor = *link->successor();
                text << Index(*task) << "->" << Index(successor) << " type " << static_cast<int>(link->type())
                     << " lag " << link->delay().GetTotalSeconds() << (link->hard() ? " hard" : " soft")
                     << (successor.startTime().IsValid() ? " dated" : "") << "; ";
            }
        }
        return text.str();
    }

    // A task that is not in the vector gives the vector's size, 8, and not an error.
    std::size_t Index(const Task& task) const
    {
        return static_cast<std::size_t>(std::find(tasks.begin(), tasks.end(), &task) - tasks.begin());
    }

    // 0 the root task, 1-3 the top-level tasks, 4 the sum task, 5 and 6 its leaves, 7 dated.
    std::vector<Task*> tasks;
};

TEST_F(HardDependencyBatchTest, MakesWhatTheConstructorMakesOneByOne)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> existing;  // hard links made before the batch
        std::vector<std::pair<int, int>> batch;
        std::size_t made;  // links of the batch that stand afterwards
        std::string error;
    };
    const std::string circular = "error " + std::to_string(static_cast<int>(ExceptionCode::CIRCULAR_DEPENDENCY)) + "; ";
    // Links before the failing one stand and later ones are not tried. In the second case 1->2 and
    // 2->3 are made, 3->1 closes the cycle and 7->3 is never reached, so two stand. Sum tasks
    // count together with their leaves: in the third case 6->1 exists, and 1->4 leads back to 6, a
    // leaf of 4. In the fourth, 4->2 fails because 2->5 ends in a leaf of 4.
    const std::vector<Case> cases = {
        {"no cycle, through the sum task", {}, {{1, 4}, {5, 6}, {4, 2}, {7, 3}, {7, 4}}, 5, ""},
        {"a cycle within the batch", {}, {{1, 2}, {2, 3}, {3, 1}, {7, 3}}, 2, circular},
        {"a cycle with an existing link", {{6, 1}}, {{7, 1}, {1, 4}, {2, 3}}, 1, circular},
        {"a cycle only through a leaf that climbs", {{2, 5}}, {{4, 2}}, 0, circular},
        {"one task at both ends", {}, {{1, 2}, {3, 3}, {2, 3}}, 1, circular},
        {"a sum task to its own leaf", {}, {{4, 6}}, 0, circular},
        {"the root task", {}, {{1, 2}, {0, 3}}, 1, "error \"!predecessor()->IsRoot() && !successor()->IsRoot()\"; "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto makeExisting = [&] {
            for (const auto& [from, to] : c.existing) {
                Link(*tasks[from], *tasks[to], true, true);
            }
        };
        std::vector<HardLink> links;
        for (std::size_t i = 0; i < c.batch.size(); ++i) {
            const auto& [from, to] = c.batch[i];
            // Type and lag come from the position, so links differ and a mix-up between them shows
            // in the text. The first case gets types 0, 1, 2, 3, 0 and lags of 0 to 4 hours.
            const auto type = static_cast<DependencyType>(i % 4);
            links.push_back({tasks[from], tasks[to], type, Hours(static_cast<int>(i))});
        }
        // Stays empty if the batch throws. After Outcome returns, the links it points to have been
        // rolled back, so just its size may be used.
        std::vector<Dependency*> returned;
        const std::string batch = Outcome([&] {
            makeExisting();
            returned = CreateHardDependencies(links);
        });
        // Starts from the same state as the batch run, because Outcome has undone that one,
        // including the existing links, which are therefore made again.
        const std::string single = Outcome([&] {
            makeExisting();
            for (const HardLink& link : links) {
                Link(*link.predecessor, *link.successor, true, true, link.type, link.delay);
            }
        });
        EXPECT_EQ(batch, single);
        // An empty expected error matches any text at this point. For that case the number of
        // standing links and the size of the returned list show that the batch went through.
        EXPECT_EQ(batch.rfind(c.error, 0), 0u) << batch;
        std::size_t standing = 0;
        // The marker occurs once per listed link. The total includes the links made beforehand: in
        // the third case one existing and one from the batch, so two.
        for (std::size_t at = batch.find(" lag "); at != std::string::npos; at = batch.find(" lag ", at + 1)) {
            ++standing;
        }
        EXPECT_EQ(standing, c.existing.size() + c.made) << batch;
        if (c.error.empty()) {
            ASSERT_EQ(returned.size(), links.size());
        }
    }
    // What the batch gives back are its links, announced, in the given order.
    InTransaction([&] {
        // The second entry leaves out type and lag; its type is expected to be FinishStart, the
        // same default that Link uses.
        const std::vector<HardLink> links = {{tasks[7], tasks[2], DependencyType::StartStart, Hours(3)},
                                             {tasks[2], tasks[4]}};
        const std::vector<Dependency*> made = CreateHardDependencies(links);
        ASSERT_EQ(made.size(), 2u);
        EXPECT_EQ(made[0]->GetPredecessor(), tasks[7]);
        EXPECT_EQ(made[0]->successor(), tasks[2]);
        EXPECT_EQ(made[0]->type(), DependencyType::StartStart);
        EXPECT_EQ(made[0]->delay(), Hours(3));
        EXPECT_TRUE(made[0]->hard() && made[0]->min());
        EXPECT_EQ(made[1]->GetPredecessor(), tasks[2]);
        EXPECT_EQ(made[1]->type(), DependencyType::FinishStart);
        EXPECT_TRUE(IsAlive(made[1]->GetObjectId()));
        // Task 7 has a date and task 2 has none, so the batch must apply the minimum date just as
        // a singly made hard link does.
        EXPECT_EQ(tasks[2]->startTime(), date::Date::GetMinimum());
    });
    // An empty batch is accepted and gives an empty result, here even outside InTransaction.
    EXPECT_TRUE(CreateHardDependencies({}).empty());
}

}  // namespace
}  // namespace mw::domain::test
