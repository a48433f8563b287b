/*
 * Checks the project's settings as properties: which can be set or edited, what a new project
 * starts with, how settings affect one another, and how they are written to XML. Several settings
 * tell the stored value from the one shown, so tests read both GetStored and Get, where Get may
 * answer with a fallback. Edits run inside a transaction, and the case tables either roll back
 * after each row or set all the values they depend on again. Settings are reached as typed members
 * of the project, or by name through PropertyOf when a test needs the generic property interface.
 */
#include <any>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DomainTestUtils.h"
#include "domain/core/Quantity.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/tasks/Baseline.h"
#include "domain/tasks/Task.h"
#include "serialization/Property.h"
#include "serialization/Transaction.h"

namespace mw::domain::test {
namespace {

using date::Date;

class ProjectSettingsTest : public DomainTest {
protected:
    // Throws when the name is unknown, so a misspelt or removed setting fails the test with its
    // name instead of dereferencing a null pointer.
    serialization::Property& PropertyOf(const std::string& name)
    {
        serialization::Property* property = GetProject().FindProperty(name);
        if (property == nullptr) {
            throw std::runtime_error("no property " + name);
        }
        return *property;
    }
};

TEST_F(ProjectSettingsTest, EverySettingHasItsPolicies)
{
    // Read-only and editable are separate answers, not opposites: finishTime is neither one in a
    // new project, since it can be set by code but not edited while the finish is automatic.
    struct Case {
        const char* name;
        bool readOnly;
        bool editable;
        bool isEnum;
    };
    const Case cases[] = {
        {"rootTask", true, false, false},
        {"rootLocation", true, false, false},
        {"startTime", false, true, false},
        {"finishTime", false, false, false},  // not editable while the finish is automatic
        {"nullCalendar", true, false, false},
        {"nullMaterial", true, false, false},
        {"firstDayOfWeek", false, true, true},
        {"minimalDaysInFirstWeek", false, true, false},
        {"lengthUnit", false, true, false},
        {"currencySymbol", false, true, false},
        {"coordinateSystem", false, true, false},
        {"defaultCalendar", false, true, false},
        {"classSequences", true, false, false},
        {"generateWBS", false, true, false},
        {"WBSformat", false, true, false},
        {"useSchedule", false, true, false},
        {"maximumHaulDistance", false, true, false},
        {"stationResolution", false, true, false},
        {"timeResolution", false, true, true},
        {"autoFinishTime", false, true, false},
        {"baseline", false, true, false},
        {"autoLevelResources", false, true, false},
        {"levelWithinFloat", false, true, false},
        {"maximumHaulDistance_u", false, true, false},
        {"stationResolution_u", false, true, false},
        {"timingsDirty", false, true, false},
        {"statusStartTime", false, true, false},
        {"statusFinishTime", false, true, false},
        {"status", true, false, true},
        {"dependencyCalendar", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const serialization::Property& property = PropertyOf(c.name);
        EXPECT_EQ(property.IsReadOnly(), c.readOnly);
        EXPECT_EQ(property.IsEditable(), c.editable);
        EXPECT_EQ(property.IsEnum(), c.isEnum);
    }
    // Properties that refer to an object name the class they accept. A plain value such as
    // lengthUnit has a nil class id.
    EXPECT_EQ(PropertyOf("rootTask").GetClassId(), Task::GetStaticClassId());
    EXPECT_EQ(PropertyOf("defaultCalendar").GetClassId(), Calendar::GetStaticClassId());
    EXPECT_EQ(PropertyOf("baseline").GetClassId(), Baseline::GetStaticClassId());
    EXPECT_TRUE(PropertyOf("lengthUnit").GetClassId().is_nil());
}

TEST_F(ProjectSettingsTest, NewProjectValues)
{
    const Project& project = GetProject();
    EXPECT_EQ(project.startTime.Get(), Date(2000, 1, 1, 0, 0, 0));
    // The automatic finish is on and there are no tasks, so the finish reads as the start, while
    // nothing valid is stored for it.
    EXPECT_EQ(project.finishTime.Get(), project.startTime.Get());
    EXPECT_FALSE(project.finishTime.GetStored().IsValid());
    EXPECT_EQ(project.firstDayOfWeek.Get(), date::SUN);
    EXPECT_TRUE(project.generateWBS.Get());
    EXPECT_FALSE(project.useSchedule.Get());
    // No limit is set, which the number shows as an empty optional and its quantity counterpart as
    // an invalid quantity.
    EXPECT_FALSE(project.maximumHaulDistance.Get().has_value());
    EXPECT_FALSE(project.maximumHaulDistance_u.Get().IsValid());
    EXPECT_DOUBLE_EQ(project.stationResolution.Get(), 20.0);
    EXPECT_EQ(project.timeResolution.Get(), date::Interval::Second);
    EXPECT_TRUE(project.autoFinishTime.Get());
    EXPECT_EQ(project.baseline.Get(), nullptr);
    EXPECT_TRUE(project.autoLevelResources.Get());
    EXPECT_FALSE(project.levelWithinFloat.Get());
    EXPECT_FALSE(project.timingsDirty.Get());
    EXPECT_FALSE(project.statusStartTime.Get().IsValid());
    EXPECT_EQ(project.dependencyCalendar.Get(), DependencyCalendar::Successor);
}

TEST_F(ProjectSettingsTest, StartAndFinishPushEachOther)
{
    Project& project = GetProject();
    InTransaction([&] {
        // Has to come first: while the finish is automatic, a finish that is set is stored but not
        // the one read back.
        project.autoFinishTime.Set(false);
        project.finishTime.Set(Date(2000, 2, 1));
        // Moves the start past the finish of 1 February, so the finish is pushed to 1 March and
        // the span becomes empty instead of reversed.
        project.startTime.Set(Date(2000, 3, 1));
    });
    EXPECT_EQ(project.finishTime.Get(), Date(2000, 3, 1));
    // The same in the other direction: 15 January lies before the start of 1 March and pulls the
    // start back with it.
    InTransaction([&] { project.finishTime.Set(Date(2000, 1, 15)); });
    EXPECT_EQ(project.startTime.Get(), Date(2000, 1, 15));
    EXPECT_EQ(project.finishTime.Get(), Date(2000, 1, 15));

    // Invalid dates are ignored by both.
    InTransaction([&] {
        project.startTime.Set(Date());
        project.finishTime.Set(Date());
    });
    EXPECT_EQ(project.startTime.Get(), Date(2000, 1, 15));
    EXPECT_EQ(project.finishTime.Get(), Date(2000, 1, 15));
}

TEST_F(ProjectSettingsTest, SwitchingTheAutomaticFinishOffKeepsTheShownFinish)
{
    Project& project = GetProject();
    InTransaction([&] { project.startTime.Set(Date(2010, 5, 3)); });
    // The finish shown so far is only derived, which the steps below depend on; if one were
    // already stored, they would prove nothing.
    ASSERT_FALSE(project.finishTime.GetStored().IsValid());
    EXPECT_FALSE(PropertyOf("finishTime").IsEditable());
    InTransaction([&] { project.autoFinishTime.Set(false); });
    // Switching to a fixed finish stores the date shown at that moment, 3 May 2010, so the user
    // sees no jump. From then on the property can be edited.
    EXPECT_EQ(project.finishTime.GetStored(), Date(2010, 5, 3));
    EXPECT_TRUE(PropertyOf("finishTime").IsEditable());

    // While automatic, a set finish is stored but not what is read.
    InTransaction([&] {
        project.autoFinishTime.Set(true);
        project.finishTime.Set(Date(2011, 1, 1));
    });
    EXPECT_EQ(project.finishTime.GetStored(), Date(2011, 1, 1));
    // The stored 2011 date is ignored while the finish is automatic, and the derived date is read
    // again.
    EXPECT_EQ(project.finishTime.Get(), Date(2010, 5, 3));
}

TEST_F(ProjectSettingsTest, NullDefaultCalendarMeansTheNullCalendar)
{
    Project& project = GetProject();
    Calendar* calendar = InTransaction([&] {
        Calendar* created = CreateCalendar(project);
        project.defaultCalendar.Set(created);
        return created;
    });
    // A calendar finds out whether it is the default from the project's setting, so the answer
    // changes as soon as the setting does.
    EXPECT_TRUE(calendar->IsDefault());
    InTransaction([&] { project.defaultCalendar.Set(nullptr); });
    // Reading the setting gives the null calendar and not a null pointer.
    EXPECT_EQ(project.defaultCalendar.Get(), project.nullCalendar.Get());
    EXPECT_FALSE(calendar->IsDefault());
}

TEST_F(ProjectSettingsTest, MaximumHaulDistanceAndItsQuantity)
{
    Project& project = GetProject();
    // Gives the quantities below a unit to be converted to and shown in.
    InTransaction([&] { project.lengthUnit.Set("m"); });
    struct Case {
        std::optional<double> set;
        std::optional<double> stored;
    };
    // Zero, negative and empty values all mean that there is no limit and are stored as an empty
    // optional; only a positive distance is kept.
    const Case cases[] = {{1500.0, 1500.0}, {0.0, std::nullopt}, {-5.0, std::nullopt}, {std::nullopt, std::nullopt}};
    for (const Case& c : cases) {
        InTransaction([&] {
            // Starts each case from a known limit, so that a value which clears it can be told
            // from one which is merely ignored and would leave 2.0.
            project.maximumHaulDistance.Set(2.0);
            project.maximumHaulDistance.Set(c.set);
        });
        EXPECT_EQ(project.maximumHaulDistance.Get(), c.stored) << (c.set ? *c.set : -1);
    }

    // The quantity has no store of its own: 1.5 km is converted to the project's metres and lands
    // in maximumHaulDistance as 1500, and reading it back gives 1500 m.
    InTransaction([&] { project.maximumHaulDistance_u.Set(Quantity(1.5, "km")); });
    ASSERT_TRUE(project.maximumHaulDistance.Get().has_value());
    EXPECT_NEAR(*project.maximumHaulDistance.Get(), 1500.0, 1e-9);
    const Quantity shown = project.maximumHaulDistance_u.Get();
    EXPECT_TRUE(shown.IsValid());
    EXPECT_NEAR(shown.GetValue(), 1500.0, 1e-9);
    EXPECT_EQ(shown.GetUnit(), "m");

    // An invalid quantity removes the limit here, whereas for the station resolution it changes
    // nothing, because that setting always has a value.
    InTransaction([&] { project.maximumHaulDistance_u.Set(Quantity()); });
    EXPECT_FALSE(project.maximumHaulDistance.Get().has_value());
}

TEST_F(ProjectSettingsTest, StationResolutionQuantity)
{
    Project& project = GetProject();
    InTransaction([&] { project.lengthUnit.Set("m"); });
    // Half a kilometre becomes 500 in the project's unit.
    InTransaction([&] { project.stationResolution_u.Set(Quantity(0.5, "km")); });
    EXPECT_NEAR(project.stationResolution.Get(), 500.0, 1e-9);
    // An invalid quantity, or one that does not convert, changes nothing.
    InTransaction([&] {
        // Both calls must leave the 500 alone. The second has a valid number, but kilograms cannot
        // be converted to a length.
        project.stationResolution_u.Set(Quantity());
        project.stationResolution_u.Set(Quantity(3.0, "kg"));
    });
    EXPECT_NEAR(project.stationResolution.Get(), 500.0, 1e-9);
    EXPECT_NEAR(project.stationResolution_u.Get().GetValue(), 500.0, 1e-9);
}

TEST_F(ProjectSettingsTest, LevellingWithinFloatNeedsLevelling)
{
    Project& project = GetProject();
    InTransaction([&] { project.levelWithinFloat.Set(true); });
    EXPECT_TRUE(project.levelWithinFloat.Get());
    // Turning levelling off hides the dependent setting without erasing it: it reads false and
    // cannot be edited, while the stored true remains.
    InTransaction([&] { project.autoLevelResources.Set(false); });
    EXPECT_FALSE(project.levelWithinFloat.Get());
    EXPECT_FALSE(project.GetLevelWithinFloat());
    EXPECT_TRUE(project.levelWithinFloat.GetStored());
    EXPECT_FALSE(PropertyOf("levelWithinFloat").IsEditable());
}

TEST_F(ProjectSettingsTest, BaselineFallsBackToTheFirstBaselineChild)
{
    Project& project = GetProject();
    // With no baseline child to fall back on, the setting is null.
    EXPECT_EQ(project.baseline.Get(), nullptr);
    std::vector<Baseline*> baselines = InTransaction([&] {
        std::vector<Baseline*> made;
        for (int i = 0; i < 3; ++i) {
            made.push_back(new Baseline(static_cast<Object&>(project)));
            made.back()->NotifyCreated();
        }
        return made;
    });
    EXPECT_EQ(project.baseline.Get(), baselines[0]);
    // A baseline exists, so the existing one is returned and none is created; the call therefore
    // needs no transaction.
    EXPECT_EQ(project.GetOrCreateBaseline(), baselines[0]);
    // The third baseline is chosen, not the first, so that the choice can be told from the
    // fallback.
    InTransaction([&] { project.baseline.Set(baselines[2]); });
    EXPECT_EQ(project.baseline.Get(), baselines[2]);
    // Destroying the chosen baseline clears the choice.
    InTransaction([&] { baselines[2]->Destroy(); });
    // The stored reference is cleared together with the object, so Get falls back to the first
    // child again and never hands out a destroyed baseline.
    EXPECT_EQ(project.baseline.GetStored(), nullptr);
    EXPECT_EQ(project.baseline.Get(), baselines[0]);
}

TEST_F(ProjectSettingsTest, ReadOnlyAndWrongTypedValuesAreRefused)
{
    Project& project = GetProject();
    InTransaction([&] {
        // A refused value is reported by returning false and not by an exception, so the
        // transaction goes on and the accepted values below are still committed.
        EXPECT_FALSE(project.rootTask.Set(nullptr));
        EXPECT_FALSE(project.status.Set(TaskStatus::Finished));
        // The value has to hold the property's own type; a text that looks like a date is not
        // parsed.
        EXPECT_FALSE(PropertyOf("startTime").SetValue(std::any(std::string("2001-01-01"))));
        // An enum property takes its value as an int, but only one that belongs to the enum: 7 is
        // refused, while 3 is accepted and reads back as DefaultCalendar.
        EXPECT_FALSE(PropertyOf("dependencyCalendar").SetValue(std::any(7)));
        EXPECT_TRUE(PropertyOf("dependencyCalendar").SetValue(std::any(3)));
        // This property expects an optional double inside the any, even though its typed Get gives
        // a plain number.
        EXPECT_TRUE(PropertyOf("stationResolution").SetValue(std::any(std::optional<double>(12.5))));
    });
    EXPECT_NE(project.rootTask.Get(), nullptr);
    EXPECT_EQ(project.status.Get(), TaskStatus::Unknown);
    EXPECT_EQ(project.startTime.Get(), Date(2000, 1, 1));
    EXPECT_EQ(project.dependencyCalendar.Get(), DependencyCalendar::DefaultCalendar);
    EXPECT_DOUBLE_EQ(project.stationResolution.Get(), 12.5);
}

TEST_F(ProjectSettingsTest, OnlyTimingSettingsMarkTheTimings)
{
    Project& project = GetProject();
    // The field marks tells whether the edit alone should leave timingsDirty set.
    struct Case {
        const char* what;
        std::function<void(Project&)> edit;
        bool marks;
    };
    const Case cases[] = {
        {"startTime", [](Project& p) { p.startTime.Set(Date(2001, 1, 1)); }, true},
        {"finishTime",
         [](Project& p) {
             // The finish must be fixed before it can count, and the flag is then reset, so that
             // only the edit on the last line can set it. The next case prepares itself in the
             // same way.
             p.autoFinishTime.Set(false);
             p.timingsDirty.Set(false);
             p.finishTime.Set(Date(2003, 1, 1));
         },
         true},
        {"autoFinishTime on",
         [](Project& p) {
             p.autoFinishTime.Set(false);
             p.timingsDirty.Set(false);
             p.autoFinishTime.Set(true);
         },
         true},
        {"autoFinishTime off", [](Project& p) { p.autoFinishTime.Set(false); }, false},
        {"autoLevelResources", [](Project& p) { p.autoLevelResources.Set(false); }, true},
        {"levelWithinFloat", [](Project& p) { p.levelWithinFloat.Set(true); }, true},
        {"dependencyCalendar", [](Project& p) { p.dependencyCalendar.Set(DependencyCalendar::Predecessor); }, true},
        {"statusStartTime", [](Project& p) { p.statusStartTime.Set(Date(2001, 1, 1)); }, false},
        {"statusFinishTime", [](Project& p) { p.statusFinishTime.Set(Date(2001, 1, 1)); }, false},
        {"defaultCalendar", [](Project& p) { p.defaultCalendar.Set(CreateCalendar(p)); }, false},
        {"maximumHaulDistance", [](Project& p) { p.maximumHaulDistance.Set(100.0); }, false},
        {"stationResolution", [](Project& p) { p.stationResolution.Set(5.0); }, false},
        {"useSchedule", [](Project& p) { p.useSchedule.Set(true); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rolled back at the end of each case.
        serialization::Transaction transaction(Transactions());
        c.edit(project);
        // Read before the transaction ends, because the rollback takes the flag back together with
        // the edit.
        EXPECT_EQ(project.timingsDirty.Get(), c.marks);
    }
    // After the last rollback nothing of the cases may remain.
    EXPECT_FALSE(project.timingsDirty.Get());
}

TEST_F(ProjectSettingsTest, StatusPeriodUpdatesTaskStatusesWithoutRescheduling)
{
    Project& project = GetProject();
    Task* task = InTransaction([&] {
        project.startTime.Set(Date(2024, 4, 1));
        auto* made = new Task(*project.rootTask.Get());
        made->NotifyCreated();
        made->startTime.Set(Date(2024, 4, 1));
        made->finishTime.Set(Date(2024, 4, 5));
        return made;
    });
    // The statuses in the table depend on these exact dates, so the test stops here if committing
    // the task moved them.
    ASSERT_EQ(task->startTime.Get(), Date(2024, 4, 1));
    ASSERT_EQ(task->finishTime.Get(), Date(2024, 4, 5));
    // Without a status period there is nothing to compare the task with.
    EXPECT_EQ(task->status.Get(), TaskStatus::Unknown);

    struct Case {
        Date start;
        Date finish;
        TaskStatus status;
    };
    // The task runs from 1 to 5 April. A start of 10 April alone lies after it, 1 March before it
    // and 3 April within it. With a finish, 1 March to 2 April reaches into the task and turns
    // NotStarted into InProgress, while a period ending on 20 March does not. Without a start the
    // status is Unknown, even if a finish is given.
    const Case cases[] = {
        {Date(2024, 4, 10), Date(), TaskStatus::Finished},
        {Date(2024, 3, 1), Date(), TaskStatus::NotStarted},
        {Date(2024, 4, 3), Date(), TaskStatus::InProgress},
        {Date(2024, 3, 1), Date(2024, 3, 20), TaskStatus::NotStarted},
        {Date(2024, 3, 1), Date(2024, 4, 2), TaskStatus::InProgress},
        {Date(), Date(2024, 4, 2), TaskStatus::Unknown},
    };
    for (const Case& c : cases) {
        serialization::Transaction transaction(Transactions());
        project.statusStartTime.Set(c.start);
        project.statusFinishTime.Set(c.finish);
        // Changing the status period must not ask for new timings, and this is read before the
        // commit, while the flag would still show it.
        EXPECT_FALSE(project.timingsDirty.Get());
        // Unlike the table of timing settings, these cases are committed, because the statuses are
        // compared only after the commit. Each row sets both dates, so nothing carries over.
        transaction.Commit("status period");
        EXPECT_EQ(task->status.Get(), c.status);
        // The single top-level task decides the project's status.
        EXPECT_EQ(project.status.Get(), c.status);
    }
    EXPECT_NO_THROW(project.CheckObject());
}

TEST_F(ProjectSettingsTest, StoredForms)
{
    Project& project = GetProject();
    // Gives some settings values that differ from those of a new project; the remaining lines
    // check how untouched values are written.
    InTransaction([&] {
        project.lengthUnit.Set("m");
        project.firstDayOfWeek.Set(date::MON);
        project.timeResolution.Set(date::Interval::Week);
        project.statusStartTime.Set(Date(2020, 6, 1, 8, 30, 0));
    });
    const std::string xml = SaveXml();
    // Enums are written as numbers, for example Monday as 1 and the unknown status as -1. An empty
    // optional has the type null, whereas an invalid date keeps its type and has no text.
    const std::vector<std::string> lines = {
        "<firstDayOfWeek type=\"uint8\">1</firstDayOfWeek>",
        "<timeResolution type=\"int32\">4</timeResolution>",
        "<dependencyCalendar type=\"int32\">1</dependencyCalendar>",
        "<status type=\"int32\">-1</status>",
        "<minimalDaysInFirstWeek type=\"int32\">0</minimalDaysInFirstWeek>",
        "<maximumHaulDistance type=\"null\"></maximumHaulDistance>",
        "<stationResolution type=\"double\">20</stationResolution>",
        "<lengthUnit type=\"string\">m</lengthUnit>",
        "<generateWBS type=\"bool\">true</generateWBS>",
        "<statusStartTime type=\"date\">2020-06-01T08:30:00</statusStartTime>",
        "<statusFinishTime type=\"date\"></statusFinishTime>",
        "<startTime type=\"date\">2000-01-01T00:00:00</startTime>",
    };
    for (const std::string& line : lines) {
        // The changed text is thrown away. The call serves as a check through its exception, and
        // the line is printed to show which setting is concerned.
        EXPECT_NO_THROW(ReplaceInProjectElement(xml, line, "")) << line;
    }
    // The quantity proxies store nothing.
    EXPECT_EQ(xml.find("maximumHaulDistance_u"), std::string::npos);
    // Only the plain numbers are saved; both quantities are worked out from them and the length
    // unit.
    EXPECT_EQ(xml.find("stationResolution_u"), std::string::npos);
}

}  // namespace
}  // namespace mw::domain::test
