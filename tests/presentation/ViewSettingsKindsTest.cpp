/*
 * Pins down the concrete view settings that one Settings object holds: their defaults, class
 * identities, copies, stored form and reactions to destroyed objects. Tests take the settings from
 * GetSettings and change them inside InTransaction, and Undo takes back the last such step, so the
 * grouping into transactions decides what returns. Objects that come back through Undo or a round
 * trip are recognised by id and not by their earlier pointer. Chart and mass curve settings also
 * have a fallback, so the tests tell the stored reference from the one shown.
 */
#include <functional>
#include <string>
#include <vector>

#include <boost/uuid/uuid_io.hpp>
#include <gtest/gtest.h>

#include "common/TestUtils.h"

#include "PresentationTestUtils.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/Resource.h"
#include "domain/tasks/Task.h"
#include "presentation/charts/Chart.h"
#include "presentation/charts/MassCurve.h"
#include "presentation/filters/Criterion.h"
#include "presentation/filters/Filter.h"
#include "presentation/filters/ObjectFilter.h"
#include "presentation/views/ChartViewSettings.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/MapViewSettings.h"
#include "presentation/views/MassCurveViewSettings.h"
#include "presentation/views/MassHaulViewSettings.h"
#include "presentation/views/ResourceGraphViewSettings.h"
#include "presentation/views/Settings.h"
#include "presentation/views/TimeLocationViewSettings.h"
#include "serialization/ObjectFactory.h"

namespace mw::presentation::test {
namespace {

using mw::test::ErrorOf;

using serialization::StateObject;

// Adds nothing to the base fixture and gives these tests a suite name of their own.
class ViewSettingsKindsTest : public PresentationTest {};

// Reads the settings before any change, so a different default for new projects shows up here.
TEST_F(ViewSettingsKindsTest, NewSettingsHoldTheirDefaults)
{
    Settings& settings = GetSettings();
    const MassHaulViewSettings& massHaul = *settings.massHaulViewSettings();
    EXPECT_TRUE(massHaul.showTaskLabels());
    EXPECT_EQ(massHaul.displayMode(), ViewSettings::PLAN);

    const TimeLocationViewSettings& timeLocation = *settings.timeLocationViewSettings();
    EXPECT_EQ(timeLocation.calendar(), nullptr);
    EXPECT_EQ(timeLocation.calendarAxisTopInterval(), CalendarAxisInterval::Automatic);
    EXPECT_EQ(timeLocation.calendarAxisMidInterval(), CalendarAxisInterval::Automatic);
    // The bottom row of the calendar axis starts switched off while the two above it are
    // automatic. The Gantt and resource graph settings below follow the same pattern.
    EXPECT_EQ(timeLocation.calendarAxisBottomInterval(), CalendarAxisInterval::None);
    EXPECT_EQ(timeLocation.displayMode(), ViewSettings::PLAN);
    EXPECT_TRUE(timeLocation.showTaskLabels());
    // One expectation covers three flags and fails as soon as one of them is true.
    EXPECT_FALSE(timeLocation.showSumTaskRectangles() || timeLocation.showCriticalPath() ||
                 timeLocation.showMaterialDependencies());

    const GanttViewSettings& gantt = *settings.ganttViewSettings();
    EXPECT_EQ(gantt.calendar(), nullptr);
    EXPECT_EQ(gantt.calendarAxisTopInterval(), CalendarAxisInterval::Automatic);
    EXPECT_EQ(gantt.calendarAxisMidInterval(), CalendarAxisInterval::Automatic);
    EXPECT_EQ(gantt.calendarAxisBottomInterval(), CalendarAxisInterval::None);
    EXPECT_EQ(gantt.displayMode(), ViewSettings::PLAN);
    EXPECT_FALSE(gantt.showCriticalPath() || gantt.showMaterialDependencies());
    // The baseline is the one Gantt flag of these three that starts switched on.
    EXPECT_TRUE(gantt.showBaseline());
    const std::vector<std::string> ganttColumns = {"name",       "duration",     "startTime", "finishTime",
                                                   "quantity_u", "predecessors", "successors"};
    EXPECT_EQ(gantt.columns(), ganttColumns);
    // The default columns are asked for by class id, and tasks and projects give the same list.
    // The comparison is between vectors, so the order of the columns counts.
    EXPECT_EQ(gantt.GetDefaultColumns(domain::Task::GetStaticClassId()), ganttColumns);
    EXPECT_EQ(gantt.GetDefaultColumns(domain::Project::GetStaticClassId()), ganttColumns);

    const ResourceGraphViewSettings& graph = *settings.resourceGraphViewSettings();
    EXPECT_TRUE(graph.resources().empty());
    EXPECT_TRUE(graph.showLegend() && graph.showViolations());
    EXPECT_EQ(graph.calendar(), nullptr);
    EXPECT_EQ(graph.calendarAxisTopInterval(), CalendarAxisInterval::Automatic);
    EXPECT_EQ(graph.calendarAxisMidInterval(), CalendarAxisInterval::Automatic);
    EXPECT_EQ(graph.calendarAxisBottomInterval(), CalendarAxisInterval::None);

    const ChartViewSettings& chart = *settings.chartViewSettings();
    // GetStored gives the reference as it is held, without the fallback that GetChart applies.
    EXPECT_EQ(chart.chart.GetStored(), nullptr);
    EXPECT_TRUE(chart.showLabels());
    // A new map view already has one entry in its list, the null entry, so the list is not empty.
    EXPECT_EQ(settings.mapViewSettings()->graphicsObjects(), ViewSettings::ObjectVector{nullptr});
}

// The names and ids are written out as literals, so a change to either fails here instead of
// passing unnoticed through a shared constant.
TEST_F(ViewSettingsKindsTest, ClassesAreRegisteredUnderTheirIdentities)
{
    Settings& settings = GetSettings();
    const struct {
        // Held as the common base, so that class id and name come from the object itself and not
        // from the type of the pointer.
        const domain::Object* object;
        const char* className;
        const char* classId;
        // Expected answer to whether the class derives from ObjectGridViewSettings. It is true for
        // the Gantt and the task grid settings and false for the other seven.
        bool isGrid;
    } cases[] = {
        {settings.massHaulViewSettings(), "mw::presentation::MassHaulViewSettings",
         "53a31a94-51e0-4b37-b516-1d9843cb7c0f", false},
        {settings.massCurveViewSettings(), "mw::presentation::MassCurveViewSettings",
         "51d43023-c446-4f02-9d5c-737eb13f4eda", false},
        {settings.timeLocationViewSettings(), "mw::presentation::TimeLocationViewSettings",
         "f244b883-fa77-4c96-8194-6d9b8e66db48", false},
        {settings.ganttViewSettings(), "mw::presentation::GanttViewSettings", "e3af64e9-ccfd-4f79-b1f7-21325d3fea48",
         true},
        {settings.resourceGraphViewSettings(), "mw::presentation::ResourceGraphViewSettings",
         "b8f4ddae-4fba-4905-ba67-78cd6a8d982a", false},
        {settings.mapViewSettings(), "mw::presentation::MapViewSettings", "adc4f900-631a-4173-99aa-9c07ae0bea22",
         false},
        {settings.chartViewSettings(), "mw::presentation::ChartViewSettings", "962a601b-7ada-48c4-bd79-a4b76d38b0c4",
         false},
        {settings.projectViewSettings(), "mw::presentation::ProjectViewSettings",
         "7758ac6c-11bf-4ebc-b011-eab7d6b1ad53", false},
        {settings.taskGridViewSettings(), "mw::presentation::ObjectGridViewSettings",
         "6d0e21b5-2409-4284-a3e4-17b68fb4a852", true},
    };
    const auto& factory = serialization::ObjectFactory::Instance();
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.className);
        EXPECT_EQ(boost::uuids::to_string(entry.object->GetClassId()), entry.classId);
        EXPECT_STREQ(entry.object->GetClassName(), entry.className);
        // Goes the other way round: the id taken from the object must lead the factory back to the
        // same class name.
        EXPECT_STREQ(factory.GetClassName(entry.object->GetClassId()), entry.className);
        EXPECT_EQ(factory.GetClassVersion(entry.object->GetClassId()), 1);
        EXPECT_TRUE(entry.object->IsKindOf(ViewSettings::GetStaticClassId()));
        EXPECT_TRUE(entry.object->IsKindOf(domain::Object::GetStaticClassId()));
        EXPECT_EQ(entry.object->IsKindOf(ObjectGridViewSettings::GetStaticClassId()), entry.isGrid);
        // The settings that hold these objects are not their base class, although each object is
        // reached through them.
        EXPECT_FALSE(entry.object->IsKindOf(Settings::GetStaticClassId()));
        EXPECT_TRUE(entry.object->IsInvisible());
    }
    // Versions are counted for each class separately: the base stands at 2 while the derived
    // classes checked above stand at 1.
    EXPECT_EQ(factory.GetClassVersion(ViewSettings::GetStaticClassId()), 2);
}

/// The two kinds whose definition falls back to the first one among the presentation
/// settings' children.
struct DefinitionCase {
    const char* name;
    // Creates a definition below the given parent and has to run in a transaction.
    std::function<domain::Object*(domain::Object& parent)> make;
    // What the view shows, with the fallback applied when nothing is stored.
    std::function<domain::Object*(Settings&)> shown;
    // Sets the reference by property name, so the class of the object is checked at run time. A
    // refusal is reported as false.
    std::function<bool(Settings&, domain::Object*)> store;
    // The stored reference alone, which is null while the view relies on the fallback.
    std::function<domain::Object*(Settings&)> stored;
};

// The functions hide the concrete types MassCurve and Chart, so one test body can run over both.
// They capture nothing and receive the settings as an argument, so the rows can be returned by
// value.
std::vector<DefinitionCase> DefinitionCases()
{
    return {
        {"mass curve", [](domain::Object& parent) { return Create<MassCurve>(parent); },
         [](Settings& settings) { return settings.massCurveViewSettings()->GetMassCurve(); },
         [](Settings& settings, domain::Object* object) {
             return settings.massCurveViewSettings()->SetProperty("massCurve", static_cast<StateObject*>(object));
         },
         [](Settings& settings) { return settings.massCurveViewSettings()->massCurve.GetStored(); }},
        {"chart", [](domain::Object& parent) { return Create<Chart>(parent); },
         [](Settings& settings) { return settings.chartViewSettings()->GetChart(); },
         [](Settings& settings, domain::Object* object) {
             return settings.chartViewSettings()->SetProperty("chart", static_cast<StateObject*>(object));
         },
         [](Settings& settings) { return settings.chartViewSettings()->chart.GetStored(); }},
    };
}

TEST_F(ViewSettingsKindsTest, DefinitionsFallBackToTheFirstSibling)
{
    Settings& settings = GetSettings();
    for (const DefinitionCase& entry : DefinitionCases()) {
        SCOPED_TRACE(entry.name);
        // Nothing is found at the start of either round. When the chart round begins, mass curves
        // from the first round already exist below the settings, so the fallback has to look at
        // the class and not just take the first child.
        EXPECT_EQ(entry.shown(settings), nullptr);
        // A definition below the view settings themselves is no sibling.
        domain::Object* view = entry.name == std::string("chart")
                                   ? static_cast<domain::Object*>(settings.chartViewSettings())
                                   : static_cast<domain::Object*>(settings.massCurveViewSettings());
        // This object lies one level too deep, below the view's own settings, and must not be
        // picked up.
        InTransaction([&] { entry.make(*view); });
        EXPECT_EQ(entry.shown(settings), nullptr);
        // The two definitions are created one after the other, which fixes which of them is the
        // first sibling.
        auto* first = InTransaction([&] { return entry.make(settings); });
        auto* second = InTransaction([&] { return entry.make(settings); });
        EXPECT_EQ(entry.shown(settings), first);
        // A stored definition wins over the fallback even though it is not the first one.
        InTransaction([&] { EXPECT_TRUE(entry.store(settings, second)); });
        EXPECT_EQ(entry.shown(settings), second);
        // Only definitions of the right class are taken.
        InTransaction([&] { EXPECT_FALSE(entry.store(settings, settings.defaultFilter())); });
        // The refused filter must leave the earlier reference in place rather than clear it.
        EXPECT_EQ(entry.stored(settings), second);

        // Taken before the object is destroyed, as its pointer must not be used afterwards.
        const auto secondId = second->GetObjectId();
        InTransaction([&] { second->Destroy(); });
        // Destroying the stored definition also clears the reference to it, and with nothing
        // stored the view shows the first one again.
        EXPECT_EQ(entry.stored(settings), nullptr);
        EXPECT_EQ(entry.shown(settings), first);
        // Takes back the destruction and the cleared reference together, because both happened in
        // one transaction.
        Undo();
        ASSERT_NE(entry.stored(settings), nullptr);
        EXPECT_EQ(entry.stored(settings)->GetObjectId(), secondId);
    }
}

TEST_F(ViewSettingsKindsTest, ClonesCarryTheirValues)
{
    Settings& settings = GetSettings();
    auto* calendar = InTransaction([&] { return Create<domain::Calendar>(GetProject()); });
    auto* chart = InTransaction([&] { return Create<Chart>(settings); });
    TimeLocationViewSettings& timeLocation = *settings.timeLocationViewSettings();
    GanttViewSettings& gantt = *settings.ganttViewSettings();
    MassHaulViewSettings& massHaul = *settings.massHaulViewSettings();
    // Each value differs from its default, for example None becomes Week and seven columns become
    // one. A clone that shows the new value must have copied it.
    InTransaction([&] {
        timeLocation.calendar.Set(calendar);
        timeLocation.showSumTaskRectangles.Set(true);
        timeLocation.calendarAxisBottomInterval.Set(CalendarAxisInterval::Week);
        gantt.showBaseline.Set(false);
        gantt.columns.Set({"name"});
        massHaul.displayMode.Set(ViewSettings::PLAN_AND_ACTUALS);
    });
    InTransaction([&] {
        auto* tl = dynamic_cast<TimeLocationViewSettings*>(timeLocation.Clone());
        // The clone refers to the same calendar object and does not get a calendar of its own.
        EXPECT_EQ(tl->calendar(), calendar);
        EXPECT_TRUE(tl->showSumTaskRectangles());
        EXPECT_EQ(tl->calendarAxisBottomInterval(), CalendarAxisInterval::Week);
        auto* g = dynamic_cast<GanttViewSettings*>(gantt.Clone());
        EXPECT_FALSE(g->showBaseline());
        EXPECT_EQ(g->columns(), std::vector<std::string>{"name"});
        auto* mh = dynamic_cast<MassHaulViewSettings*>(massHaul.Clone());
        EXPECT_EQ(mh->displayMode(), ViewSettings::PLAN_AND_ACTUALS);
        // The chart clone stores what the source shows through its fallback.
        auto* c = dynamic_cast<ChartViewSettings*>(settings.chartViewSettings()->Clone());
        EXPECT_EQ(c->chart.GetStored(), chart);
        // Making the clone must not write the fallback back into the source.
        EXPECT_EQ(settings.chartViewSettings()->chart.GetStored(), nullptr);
    });
}

TEST_F(ViewSettingsKindsTest, DestroyedCalendarsAndResourcesLeaveTheSettings)
{
    Settings& settings = GetSettings();
    ResourceGraphViewSettings& graph = *settings.resourceGraphViewSettings();
    auto* calendar = InTransaction([&] { return Create<domain::Calendar>(GetProject()); });
    auto* kept = InTransaction([&] { return Create<domain::Resource>(GetProject()); });
    auto* removed = InTransaction([&] { return Create<domain::Resource>(GetProject()); });
    // One calendar is referenced from three view settings, so its destruction has to reach all
    // three.
    InTransaction([&] {
        settings.timeLocationViewSettings()->calendar.Set(calendar);
        settings.ganttViewSettings()->calendar.Set(calendar);
        graph.calendar.Set(calendar);
        graph.AddResource(kept);
        graph.AddResource(removed);
    });
    EXPECT_TRUE(graph.HasResource(kept) && graph.HasResource(removed));
    // Adding a member again and removing an absent one change nothing but still need a
    // transaction.
    auto* absent = InTransaction([&] { return Create<domain::Resource>(GetProject()); });
    // The check for a transaction applies even though kept is already a member and absent is not
    // one.
    EXPECT_EQ(ErrorOf([&] { graph.AddResource(kept); }), "no active transaction during NotifyChange");
    EXPECT_EQ(ErrorOf([&] { graph.RemoveResource(absent); }), "no active transaction during NotifyChange");
    InTransaction([&] {
        graph.AddResource(kept);
        graph.RemoveResource(absent);
    });
    // Still the two from the start: kept is not counted twice and absent has not slipped in.
    EXPECT_EQ(graph.resources().size(), 2U);

    // Needed after the Undo, when the old pointer can no longer identify the resource.
    const auto removedId = removed->GetObjectId();
    // Both objects go in one transaction, so the single Undo below brings back both of them and
    // all references to them.
    InTransaction([&] {
        calendar->Destroy();
        removed->Destroy();
    });
    EXPECT_EQ(settings.timeLocationViewSettings()->calendar(), nullptr);
    EXPECT_EQ(settings.ganttViewSettings()->calendar(), nullptr);
    EXPECT_EQ(graph.calendar(), nullptr);
    // Compares the whole set, so the surviving resource must be there and nothing else.
    EXPECT_EQ(graph.resources(), ResourceGraphViewSettings::ResourceSet{kept});

    Undo();
    // The restored calendar is known only through the references to it. It must therefore exist
    // before the other two views are compared with it.
    ASSERT_NE(graph.calendar(), nullptr);
    EXPECT_EQ(settings.ganttViewSettings()->calendar(), graph.calendar());
    EXPECT_EQ(settings.timeLocationViewSettings()->calendar(), graph.calendar());
    ASSERT_EQ(graph.resources().size(), 2U);
    // Searches by id, because the order of the set says nothing about which resource came back.
    bool found = false;
    for (const domain::Object* resource : graph.resources()) {
        found = found || resource->GetObjectId() == removedId;
    }
    EXPECT_TRUE(found);
}

// SetProperty refuses an unsuitable value with false instead of an exception, so the transaction
// goes on and the accepted value is kept beside the refused ones.
TEST_F(ViewSettingsKindsTest, EnumerationsTakeOnlyTheirNamedValues)
{
    TimeLocationViewSettings& timeLocation = *GetSettings().timeLocationViewSettings();
    InTransaction([&] {
        // The number 5 names an interval and reads back as Day below, while 22 and 3 name no value
        // of their enumerations.
        EXPECT_TRUE(timeLocation.SetProperty("calendarAxisTopInterval", 5));
        EXPECT_FALSE(timeLocation.SetProperty("calendarAxisMidInterval", 22));
        EXPECT_FALSE(timeLocation.SetProperty("displayMode", 3));
        // A filter is an object but not a calendar, so the reference stays null.
        EXPECT_FALSE(timeLocation.SetProperty("calendar", static_cast<StateObject*>(GetSettings().defaultFilter())));
    });
    EXPECT_EQ(timeLocation.calendarAxisTopInterval(), CalendarAxisInterval::Day);
    EXPECT_EQ(timeLocation.calendarAxisMidInterval(), CalendarAxisInterval::Automatic);
    EXPECT_EQ(timeLocation.displayMode(), ViewSettings::PLAN);
    EXPECT_EQ(timeLocation.calendar(), nullptr);
}

TEST_F(ViewSettingsKindsTest, RoundTripKeepsEveryValue)
{
    Settings& settings = GetSettings();
    auto* calendar = InTransaction([&] { return Create<domain::Calendar>(GetProject()); });
    auto* resource = InTransaction([&] { return Create<domain::Resource>(GetProject()); });
    auto* curve = InTransaction([&] { return Create<MassCurve>(settings); });
    // The flags and the display mode move away from their defaults. If they were lost in storage,
    // the restored object would show true, true and PLAN instead.
    InTransaction([&] {
        settings.resourceGraphViewSettings()->AddResource(resource);
        settings.resourceGraphViewSettings()->calendar.Set(calendar);
        settings.resourceGraphViewSettings()->showLegend.Set(false);
        settings.massCurveViewSettings()->massCurve.Set(curve);
        settings.massHaulViewSettings()->displayMode.Set(ViewSettings::ACTUALS);
        settings.chartViewSettings()->showLabels.Set(false);
    });
    // The original objects stay usable next to the restored ones, so the ids on both sides can be
    // compared.
    Settings& restored = RoundTripSettings();
    const ResourceGraphViewSettings& graph = *restored.resourceGraphViewSettings();
    ASSERT_EQ(graph.resources().size(), 1U);
    EXPECT_EQ((*graph.resources().begin())->GetObjectId(), resource->GetObjectId());
    ASSERT_NE(graph.calendar(), nullptr);
    EXPECT_EQ(graph.calendar()->GetObjectId(), calendar->GetObjectId());
    EXPECT_FALSE(graph.showLegend());
    // Reads the stored reference on purpose. GetMassCurve would find the only curve through its
    // fallback even if the reference had been lost.
    ASSERT_NE(restored.massCurveViewSettings()->massCurve.GetStored(), nullptr);
    EXPECT_EQ(restored.massCurveViewSettings()->massCurve.GetStored()->GetObjectId(), curve->GetObjectId());
    EXPECT_EQ(restored.massHaulViewSettings()->displayMode(), ViewSettings::ACTUALS);
    EXPECT_FALSE(restored.chartViewSettings()->showLabels());
    // CheckObject throws when a rule of the object is broken, so this also covers what the
    // comparisons above leave out.
    EXPECT_NO_THROW(restored.CheckObject());
}

}  // namespace
}  // namespace mw::presentation::test
