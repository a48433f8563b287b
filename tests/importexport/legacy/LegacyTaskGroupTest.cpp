/*
 * Builds small legacy archives in memory, imports them through the LegacyImportTest fixture and
 * checks the objects that come out: task groups, dependencies, filters, milestones made from
 * filters, and the actuals of a transfer. Each test begins with AddTaskGroupBasics, adds the
 * records under test, calls Import or ImportError, and looks results up by the record ids it
 * chose. Records point at each other by these ids, so a V::Ref must match the id of the record
 * meant, and 0 means no reference. Tasks that the import makes without a record id known to the
 * test are found through the project's tasks or the links into other tasks.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/scheduling/Calendar.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "legacy/LegacyImportFixture.h"
#include "presentation/filters/Filter.h"
#include "presentation/filters/ObjectFilter.h"

namespace mw::importexport::test {
namespace {

using V = LegacyValue;

/// Tasks 1 to 3 (class 1 records), calendar 4 of 8 hours a day, materials 5 and 6,
/// locations 7 and 8, a style 9 with its font 11.
void AddTaskGroupBasics(LegacyArchiveBuilder& builder)
{
    for (std::uint64_t id : {1, 2, 3}) {
        AddNamedRecord(builder, id, 1, "Task " + std::to_string(id));
    }
    CalendarBlobBuilder blob;
    blob.Int32(14).Int32(1).Head(1, u"Always", 0, 4000000000LL);
    // Every day of the week is open from second 0 to 86400, yet a day counts as 8 hours. A delay
    // in work days shows which figure was used: two days are 16 hours by the day length and 48 by
    // the clock.
    blob.Week(std::vector<std::vector<std::pair<int, int>>>(7, {{0, 86400}})).Hours(8, 40, 160, 1920);
    AddNamedRecord(builder, 4, 100, "Day").Add(100, V::Binary(blob.GetBytes()));
    // Materials and locations are class 1 records just like the tasks above, so the record alone
    // does not tell what it becomes; that follows from the field that refers to it.
    AddNamedRecord(builder, 5, 1, "Sand");
    AddNamedRecord(builder, 6, 1, "Rock");
    AddNamedRecord(builder, 7, 1, "Main line");
    AddNamedRecord(builder, 8, 1, "Ramp");
    AddStyle(builder, 9, 0xFF0000, 11);
    AddFont(builder, 11);
}

// One record can make up to two links between the same two tasks: `first` asks for the minimum lag
// and `second` for the other one. With both flags off it makes none. The returned record can take
// further fields.
LegacyRecord& AddDependency(LegacyArchiveBuilder& builder, std::uint64_t id, int type, bool workDays, bool first,
                            bool second, std::uint64_t predecessor = 1, std::uint64_t successor = 2)
{
    // Fields 203 and 206 hold different day counts, 2 for the first link and 5 for the second, so
    // a test can tell from the delay which field a link was made from.
    return AddNamedRecord(builder, id, 28, "")
        .Add(201, V::Ref(predecessor))
        .Add(202, V::Ref(successor))
        .Add(203, V::Int32(2))
        .Add(206, V::Int32(5))
        .Add(207, V::Int32(type))
        .Add(209, V::Bool(workDays))
        .Add(210, V::Bool(first))
        .Add(211, V::Bool(second));
}

// Mind the order of the last two lists: the excluded tasks come before the included ones. The two
// flags are independent of the id lists, so a test can give ids that the flag switches off.
LegacyRecord& AddFilter(LegacyArchiveBuilder& builder, std::uint64_t id, std::uint32_t classCode, bool materials,
                        const std::vector<std::uint64_t>& materialIds, bool locations,
                        const std::vector<std::uint64_t>& locationIds, const std::vector<std::uint64_t>& excluded,
                        const std::vector<std::uint64_t>& included)
{
    std::vector<std::pair<LegacyValue, LegacyValue>> locationMap;
    for (const std::uint64_t location : locationIds) {
        // The location is the key of the map, and the pair 0 to 1 is the same for all of them; the
        // tests compare just the locations picked.
        locationMap.emplace_back(V::Ref(location), V::Pair(V::Double(0), V::Double(1)));
    }
    return AddNamedRecord(builder, id, classCode, "Filter " + std::to_string(id))
        .Add(210, V::Bool(materials))
        .Add(202, Refs(materialIds))
        .Add(212, V::Bool(locations))
        .Add(204, V::Map(std::move(locationMap)))
        .Add(207, Refs(included))
        .Add(206, Refs(excluded));
}

class LegacyTaskGroupTest : public LegacyImportTest {
protected:
    /// The dependencies into `successor`, in no particular order.
    static std::vector<domain::Dependency*> Into(const domain::Task& successor)
    {
        return successor.predecessors.Get();
    }
};

// Runs all four combinations of the two haul flags. When both are set, OnlyInternal wins over
// PreferInternal.
TEST_F(LegacyTaskGroupTest, ATaskGroupTakesParentCommentStyleAndHaulConstraint)
{
    const struct {
        bool prefer;
        bool only;
        domain::TaskHaulConstraint expected;
    } cases[] = {{false, false, domain::TaskHaulConstraint::None},
                 {true, false, domain::TaskHaulConstraint::PreferInternal},
                 {false, true, domain::TaskHaulConstraint::OnlyInternal},
                 {true, true, domain::TaskHaulConstraint::OnlyInternal}};
    for (const auto& item : cases) {
        // A fresh builder for each case keeps record 20 and the basics from being added twice to
        // one archive.
        LegacyArchiveBuilder builder;
        AddTaskGroupBasics(builder);
        AddNamedRecord(builder, 20, 9, "Earthworks")
            .Add(206, V::Ref(1))
            .Add(211, V::String("phase 1"))
            .Add(223, V::Ref(9))
            .Add(207, V::Bool(item.prefer))
            .Add(233, V::Bool(item.only));
        Import(builder);
        auto* group = Find<domain::Task>(20);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->parent.Get(), Find<domain::Task>(1));
        EXPECT_EQ(group->comment.Get(), "phase 1");
        // The style was written as 0xFF0000 and its highest byte lands in the last argument of
        // FromArgb: the legacy number keeps blue in the high byte and red in the low one.
        EXPECT_EQ(group->GetPropertyValue<serialization::Color>("color", {}),
                  serialization::Color::FromArgb(255, 0, 0, 255));
        EXPECT_EQ(group->haulConstraint.GetStored(), item.expected) << item.prefer << item.only;
    }
}

TEST_F(LegacyTaskGroupTest, DependenciesTakeTheirTypeDelayAndCalendar)
{
    LegacyArchiveBuilder builder;
    AddTaskGroupBasics(builder);
    // Type 2 is finish to start. Without work days the delay counts 24-hour days on the project's
    // null calendar: 2 days give 48 hours and 5 days give 120.
    AddDependency(builder, 30, 2, false, true, true);
    Import(builder);
    auto* predecessor = Find<domain::Task>(1);
    auto* successor = Find<domain::Task>(2);
    const auto links = Into(*successor);
    // Has to stop the test when it fails, because links[0] and links[1] are read at the end.
    ASSERT_EQ(links.size(), 2U);
    for (const domain::Dependency* link : links) {
        EXPECT_EQ(link->predecessor.Get(), predecessor);
        EXPECT_EQ(link->type.Get(), domain::DependencyType::FinishStart);
        EXPECT_TRUE(link->customCalendar.Get());
        EXPECT_EQ(link->calendar.Get(), m_manager->GetObjectManager().GetObject(
                                            predecessor->GetProject().nullCalendar.Get()->GetObjectId()));
        if (link->min.Get()) {
            // The first link: a minimum lag of two 24-hour days, and hard.
            EXPECT_EQ(link->delay.Get(), date::Hours(48));
            EXPECT_TRUE(link->hard.Get());
        } else {
            EXPECT_EQ(link->delay.Get(), date::Hours(120));
            EXPECT_FALSE(link->hard.Get());
        }
    }
    // The loop accepts either kind of link, so two minimum links would pass it. This makes sure
    // that there is one of each.
    EXPECT_NE(links[0]->min.Get(), links[1]->min.Get());
}

TEST_F(LegacyTaskGroupTest, WorkDayDelaysFollowThePredecessorsCalendar)
{
    LegacyArchiveBuilder builder;
    AddTaskGroupBasics(builder);
    // Type 3 is start to start, and with `second` off just the two-day minimum link is made.
    AddDependency(builder, 30, 3, true, true, false);
    // The predecessor is a work site on calendar 4; its record may come before or after.
    AddNamedRecord(builder, 1, 7, "Cut")
        .Add(217, V::Ref(0))
        .Add(229, V::Bool(true))
        .Add(205, V::Ref(4))
        .Add(200, V::List({}))
        .Add(318, V::Double(1))
        .Add(228, V::Map({}))
        .Add(202, V::Ref(9))
        .Add(213, V::String(""))
        .Add(216, V::Ref(12))
        .Add(301, V::Ref(5));
    // Label record for field 216 of the work site, with no labels in it.
    builder.AddRecord(12, 1).Add(200, V::Map({}));
    // Drops the plain task 1 that AddTaskGroupBasics added first, so that the work site above is
    // the one record with id 1. It relies on that task being the first record of the builder.
    builder.records.erase(builder.records.begin());
    Import(builder);
    const auto links = Into(*Find<domain::Task>(2));
    ASSERT_EQ(links.size(), 1U);
    EXPECT_EQ(links[0]->type.Get(), domain::DependencyType::StartStart);
    EXPECT_EQ(links[0]->calendar.Get(), Find<domain::Calendar>(4));
    // Two work days of calendar 4 at 8 hours each.
    EXPECT_EQ(links[0]->delay.Get(), date::Hours(16));
}

// Covers the records that are skipped without an error, then two archives that make the whole
// import fail.
TEST_F(LegacyTaskGroupTest, SomeDependencyRecordsMakeNothing)
{
    LegacyArchiveBuilder builder;
    AddTaskGroupBasics(builder);
    // Each of these four records has one reason to be skipped: type 4, both flags off, no
    // predecessor, and no successor.
    AddDependency(builder, 30, 4, false, true, true);
    AddDependency(builder, 31, 2, false, false, false);
    AddDependency(builder, 32, 2, false, true, true, 0, 2);
    AddDependency(builder, 33, 2, false, true, true, 3, 0);
    Import(builder);
    EXPECT_TRUE(Into(*Find<domain::Task>(2)).empty());
    // Record 33 makes no dependency, but task 3, which it names as predecessor, is still imported.
    EXPECT_TRUE(m_manager->GetObjectManager().GetObject(m_archive->MakeObjectId(3)) != nullptr);

    LegacyArchiveBuilder badType;
    AddTaskGroupBasics(badType);
    // Unlike type 4, which is passed over, type 9 is an error.
    AddDependency(badType, 30, 9, false, true, true);
    EXPECT_EQ(ImportError(badType), "invalid file format");

    LegacyArchiveBuilder cycle;
    AddTaskGroupBasics(cycle);
    // Each link is valid alone; together they lead from task 1 to task 2 and back.
    AddDependency(cycle, 30, 2, false, true, false, 1, 2);
    AddDependency(cycle, 31, 2, false, true, false, 2, 1);
    EXPECT_EQ(ImportError(cycle), "CIRCULAR_DEPENDENCY");
}

TEST_F(LegacyTaskGroupTest, FiltersPickTheirMaterialsLocationsAndTasks)
{
    LegacyArchiveBuilder builder;
    AddTaskGroupBasics(builder);
    // The 0 entries among the materials and the excluded tasks are null references, and they must
    // leave no entry in the cherry maps compared below.
    AddFilter(builder, 40, 82, true, {5, 0}, true, {8}, {2, 0}, {1, 2});
    // Lists material 5 and location 7 but has both flags off, and names no tasks, so none of its
    // three object filters may exist.
    AddFilter(builder, 41, 82, false, {5}, false, {7}, {}, {});
    Import(builder);
    auto* filter = Find<presentation::Filter>(40);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->name.Get(), "Filter 40");
    const presentation::ObjectFilter::CherryMap materials{{Find<domain::Material>(5), true}};
    EXPECT_EQ(filter->materialFilter.Get()->cherries.Get(), materials);
    const presentation::ObjectFilter::CherryMap locations{{Find<domain::Location>(8), true}};
    EXPECT_EQ(filter->locationFilter.Get()->cherries.Get(), locations);
    // Task 2 is in both lists: the exclusion comes last.
    const presentation::ObjectFilter::CherryMap tasks{{Find<domain::Task>(1), true}, {Find<domain::Task>(2), false}};
    EXPECT_EQ(filter->taskFilter.Get()->cherries.Get(), tasks);

    auto* empty = Find<presentation::Filter>(41);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->materialFilter.Get(), nullptr);
    EXPECT_EQ(empty->locationFilter.Get(), nullptr);
    EXPECT_EQ(empty->taskFilter.Get(), nullptr);
    // A filter that does not pick materials does not make them either.
    EXPECT_NE(Find<domain::Material>(5), nullptr);
}

// Class 93 makes no Filter. Each record becomes a milestone task under a task named "Milestones",
// linked to the tasks that the filter includes.
TEST_F(LegacyTaskGroupTest, MilestoneFiltersBecomeLinkedMilestones)
{
    LegacyArchiveBuilder builder;
    AddTaskGroupBasics(builder);
    AddFilter(builder, 40, 93, false, {}, false, {}, {}, {1, 2})
        .Add(301, V::Time(k2024_05_01))
        .Add(302, V::Time(k2024_05_01 + kDay));
    // Start and finish are equal here, and the milestone and both links to task 3 are still
    // expected.
    AddFilter(builder, 41, 93, false, {}, false, {}, {}, {3})
        .Add(301, V::Time(k2024_05_01))
        .Add(302, V::Time(k2024_05_01));
    domain::Project& project = Import(builder);
    EXPECT_EQ(Find<presentation::Filter>(40), nullptr);
    EXPECT_EQ(Find<presentation::Filter>(41), nullptr);
    std::vector<domain::Task*> milestones;
    for (domain::Task* task : project.GetTasks(true)) {
        if (task->milestone.Get()) {
            milestones.push_back(task);
        }
    }
    // Exactly two, one for each filter, so the "Milestones" parent must not be marked as a
    // milestone itself.
    ASSERT_EQ(milestones.size(), 2U);
    for (const domain::Task* milestone : milestones) {
        EXPECT_EQ(dynamic_cast<const domain::Task*>(milestone->parent.Get())->name.Get(), "Milestones");
        EXPECT_TRUE(milestone->predecessors.Get().empty());
    }
    const auto links = Into(*Find<domain::Task>(1));
    ASSERT_EQ(links.size(), 2U);
    for (const domain::Dependency* link : links) {
        EXPECT_EQ(link->predecessor.Get()->name.Get(), "Filter 40");
        EXPECT_EQ(link->delay.Get(), date::Seconds(0));
        EXPECT_FALSE(link->hard.Get());
        // Two links run from the milestone to each task: the start to start one is a minimum, the
        // one of the other type is not.
        EXPECT_EQ(link->min.Get(), link->type.Get() == domain::DependencyType::StartStart);
    }
    EXPECT_EQ(Into(*Find<domain::Task>(3)).size(), 2U);
    // Either link will do, since the loop above found "Filter 40" as the predecessor of both.
    const auto* first = links[0]->predecessor.Get();
    EXPECT_EQ(first->startTime.Get(), date::Date(2024, 5, 1));
    EXPECT_EQ(first->finishTime.Get(), date::Date(2024, 5, 2));
}

// A transfer record becomes two tasks, one for each material. Class 86 actuals go to the second
// task unless their keep flag is set; the class 135 actual stays on the first.
TEST_F(LegacyTaskGroupTest, ActualsMoveToTheSecondTaskOfATransferUnlessKept)
{
    LegacyArchiveBuilder builder;
    AddTaskGroupBasics(builder);
    builder.AddRecord(12, 1).Add(200, V::Map({}));
    AddNamedRecord(builder, 50, 14, "Transfer")
        .Add(217, V::Ref(0))
        .Add(229, V::Bool(true))
        .Add(205, V::Ref(4))
        .Add(200, V::List({}))
        .Add(318, V::Double(1))
        .Add(228, V::Map({}))
        .Add(202, V::Ref(9))
        .Add(213, V::String(""))
        .Add(216, V::Ref(12))
        .Add(401, V::Ref(5))
        .Add(400, V::Ref(6));
    // The two classes store the quantity in different fields, 215 and 300. `keep` is written for
    // class 86 alone, so its value has no effect for class 135.
    const auto actual = [&](std::uint64_t id, std::uint32_t classCode, double quantity, bool keep) {
        LegacyRecord& record = AddNamedRecord(builder, id, classCode, "")
                                   .Add(201, V::Ref(50))
                                   .Add(202, V::Time(k2024_05_01))
                                   .Add(203, V::Time(k2024_05_01 + kDay));
        if (classCode == 86) {
            record.Add(215, V::Double(quantity)).Add(211, V::Bool(keep)).Add(206, V::Ref(5));
        } else {
            record.Add(300, V::Double(quantity));
        }
    };
    // The three quantities differ, so each actual can be recognised by its number: 10 moves, 20 is
    // kept, and 40 stays because of its class.
    actual(60, 86, 10, false);
    actual(61, 86, 20, true);
    actual(62, 135, 40, false);
    Import(builder);
    const auto quantities = [](const domain::Task& task) {
        std::vector<double> result;
        for (const auto& entry : task.actuals.Get()) {
            result.push_back(std::get<2>(entry));
        }
        // Sorted so that the comparison does not depend on the order in which the actuals were
        // stored.
        std::sort(result.begin(), result.end());
        return result;
    };
    auto* first = Find<domain::Task>(50);
    ASSERT_NE(first, nullptr);
    domain::Task* second = nullptr;
    for (domain::Task* task : first->GetProject().GetTasks(true)) {
        // The second task has no record id to look up, so it is recognised by material 6, the one
        // in field 400.
        if (task != first && task->material.Get() == Find<domain::Material>(6)) {
            second = task;
        }
    }
    ASSERT_NE(second, nullptr);
    // The parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(quantities(*first), (std::vector<double>{20, 40}));
    EXPECT_EQ(quantities(*second), std::vector<double>{10});
}

}  // namespace
}  // namespace mw::importexport::test
