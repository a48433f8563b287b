/*
 * Checks a Project both in memory and through its saved XML. Edits run inside transactions on the
 * fixture's project. Tests of the file format save it with SaveXml, swap exact pieces of that text
 * through ReplaceInProjectElement, and reopen the result with OpenXml or RoundTrip. The reopened
 * project is then compared with fixed values or with the fixture's project. Undo is called after a
 * committed transaction to see which changes belong to one history step.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DomainTestUtils.h"
#include "domain/core/Exception.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/tasks/Task.h"
#include "serialization/Exception.h"
#include "serialization/HistoryManager.h"
#include "serialization/StringConversion.h"
#include "serialization/Transaction.h"

namespace mw::domain::test {
namespace {

using serialization::UuidToString;

// The helpers create an object and call NotifyCreated before handing it out, so a test sees its
// running number at once. They open no transaction themselves: the tests call them inside
// InTransaction.
class ProjectTest : public DomainTest {
protected:
    Task& NewTask()
    {
        // The root task is passed as the parent, so the new task is a top-level one.
        auto* task = new Task(*GetProject().rootTask.Get());
        task->NotifyCreated();
        return *task;
    }

    Location& NewLocation()
    {
        auto* location = new Location(GetProject());
        location->NotifyCreated();
        return *location;
    }

    Material& NewMaterial()
    {
        // The cast makes the argument a plain Object&, so the constructor is chosen by the base
        // type and not by Project.
        auto* material = new Material(static_cast<Object&>(GetProject()));
        material->NotifyCreated();
        return *material;
    }
};

TEST_F(ProjectTest, NewProjectHasItsFourSpecialChildrenWithoutRunningNumbers)
{
    Project& project = GetProject();
    const std::vector<const Object*> specials = {project.rootTask.Get(), project.rootLocation.Get(),
                                                 project.nullCalendar.Get(), project.nullMaterial.Get()};
    for (const Object* special : specials) {
        // This has to be an ASSERT, because the next lines dereference the pointer.
        ASSERT_NE(special, nullptr);
        EXPECT_EQ(special->id.Get(), 0);
        EXPECT_EQ(special->parent.Get(), &project);
        EXPECT_TRUE(special->IsInvisible());
    }
    const auto& children = project.children.Get();
    for (const Object* special : specials) {
        // A count of 1 proves two things: the child is in the list, and it was not entered twice.
        EXPECT_EQ(std::count(children.begin(), children.end(), special), 1);
    }
    // A new project has no calendar of its own choice yet, so the default and the null calendar
    // are the same object.
    EXPECT_EQ(project.defaultCalendar.Get(), project.nullCalendar.Get());
    EXPECT_EQ(project.status.Get(), TaskStatus::Unknown);
    // Only the project itself drew a number: the special children are invisible.
    const Project::ClassSequenceMap expected = {{Project::GetStaticClassId(), 1}};
    EXPECT_EQ(project.classSequences.Get(), expected);
    EXPECT_EQ(project.id.Get(), 1);
    EXPECT_NO_THROW(project.CheckObject());
}

// Tasks draw 1 and 2 while the location starts at 1 again, so each class has its own counter.
// After task 2 is destroyed the next task gets 3, and after reopening the one after that gets 4.
TEST_F(ProjectTest, RunningNumbersCountPerClassAndAreNeverReused)
{
    // Declared outside the lambda because the second transaction destroys the task made in the
    // first.
    Task* second = nullptr;
    InTransaction([&] {
        EXPECT_EQ(NewTask().id.Get(), 1);
        second = &NewTask();
        EXPECT_EQ(second->id.Get(), 2);
        EXPECT_EQ(NewLocation().id.Get(), 1);
    });
    InTransaction([&] {
        // Destroying the task with the highest number is the telling case: a scheme of "largest
        // number in use plus one" would hand out 2 again.
        second->Destroy();
        EXPECT_EQ(NewTask().id.Get(), 3);
    });
    EXPECT_EQ(GetProject().classSequences.Get().at(Task::GetStaticClassId()), 3);
    EXPECT_EQ(GetProject().classSequences.Get().at(Location::GetStaticClassId()), 1);

    // The numbers survive save and load.
    Project& reopened = RoundTrip();
    // The transaction is opened on the reopened project's own manager, since the new task belongs
    // to that project. It is not committed; the number is already readable while it is open.
    serialization::Transaction transaction(reopened.GetManager().GetTransactionManager());
    auto* task = new Task(*reopened.rootTask.Get());
    task->NotifyCreated();
    EXPECT_EQ(task->id.Get(), 4);
}

TEST_F(ProjectTest, ClassSequencesAreStoredInClassIdOrder)
{
    // The counts differ between tasks (2), locations (1) and materials (3), so an id paired with
    // the wrong count would show up for these classes.
    InTransaction([&] {
        NewTask();
        NewTask();
        NewLocation();
        NewMaterial();
        NewMaterial();
        NewMaterial();
    });
    const std::string xml = SaveXml();
    // Each element is a container of a class id and a count, in ascending class-id order.
    std::vector<std::pair<std::string, std::string>> stored;
    // Both fields of an element carry the same tag name, so the type attribute is what tells the
    // id from the count.
    const std::string idTag = "<classSequences type=\"uuid\">";
    const std::string countTag = "<classSequences type=\"int32\">";
    // Each search starts one character past the last hit, which finds the next id tag and ends the
    // loop at npos.
    for (std::size_t at = xml.find(idTag); at != std::string::npos; at = xml.find(idTag, at + 1)) {
        const std::size_t idBegin = at + idTag.size();
        // The count belonging to an id is the first int32 tag after it. Without one, the position
        // arithmetic below would run on npos, hence the ASSERT.
        const std::size_t countAt = xml.find(countTag, idBegin);
        ASSERT_NE(countAt, std::string::npos);
        const std::size_t countBegin = countAt + countTag.size();
        // The text form of a UUID is 36 characters long. The count has no fixed length, so it is
        // read up to the next '<'.
        stored.emplace_back(xml.substr(idBegin, 36), xml.substr(countBegin, xml.find('<', countBegin) - countBegin));
    }
    std::vector<std::pair<std::string, std::string>> expected = {
        {UuidToString(Project::GetStaticClassId()), "1"},
        {UuidToString(Task::GetStaticClassId()), "2"},
        {UuidToString(Location::GetStaticClassId()), "1"},
        {UuidToString(Material::GetStaticClassId()), "3"},
    };
    // The list above is in no particular order. Sorting compares the id texts first, and as the
    // ids differ, the counts do not influence the order.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(stored, expected);

    EXPECT_EQ(RoundTrip().classSequences.Get(), GetProject().classSequences.Get());
}

TEST_F(ProjectTest, ClassSequenceElementsAreReadStrictly)
{
    const std::string projectId = UuidToString(Project::GetStaticClassId());
    const std::string idField = "<classSequences type=\"uuid\">" + projectId + "</classSequences>";
    const std::string xml = SaveXml();

    // A class id stored as text is read as well.
    const std::string asText = ReplaceInProjectElement(
        xml, idField, "<classSequences type=\"string\">" + projectId + "</classSequences>");
    EXPECT_EQ(OpenXml(asText).classSequences.Get(), GetProject().classSequences.Get());

    // An element of three fields is refused.
    const std::string countField = "<classSequences type=\"int32\">1</classSequences>";
    // In a new project the project's own entry is the one element, with the count 1. Adding a
    // second int32 behind that count turns its pair into three fields.
    const std::string threeFields =
        ReplaceInProjectElement(xml, countField, countField + "<classSequences type=\"int32\">9</classSequences>");
    try {
        OpenXml(threeFields);
        ADD_FAILURE() << "opened";
    } catch (const serialization::Exception& exception) {
        EXPECT_EQ(exception.GetCode(), serialization::ExceptionCode::InvalidFieldFormat);
    }
}

TEST_F(ProjectTest, OlderClassVersionsAreUpgradedOnOpen)
{
    // The calendar is set to a value that the upgrade replaces. With NullCalendar already stored,
    // the cases for versions 1 and 2 would pass without any upgrade.
    InTransaction([&] {
        GetProject().dependencyCalendar.Set(DependencyCalendar::DefaultCalendar);
        // Stored while the finish is automatic; read once version 1 switches that off.
        GetProject().finishTime.Set(date::Date(2001, 1, 1));
    });
    // Version 1 is expected to turn this flag off, which proves something only if it was on when
    // saved.
    ASSERT_TRUE(GetProject().autoFinishTime.Get());
    const std::string xml = SaveXml();
    struct Case {
        const char* version;
        bool autoFinishTime;
        DependencyCalendar dependencyCalendar;
    };
    // The steps add up: version 1 loses the automatic finish and the calendar choice, version 2
    // loses just the calendar choice, and version 3 keeps both.
    const Case cases[] = {
        {"1", false, DependencyCalendar::NullCalendar},
        {"2", true, DependencyCalendar::NullCalendar},
        {"3", true, DependencyCalendar::DefaultCalendar},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // Just the version attribute changes, so a difference between the cases comes from the
        // upgrade and not from other content.
        const std::string older =
            ReplaceInProjectElement(xml, "version=\"3\"", std::string("version=\"") + c.version + "\"");
        Project& project = OpenXml(older);
        EXPECT_EQ(project.autoFinishTime.Get(), c.autoFinishTime);
        EXPECT_EQ(project.dependencyCalendar.Get(), c.dependencyCalendar);
        EXPECT_NO_THROW(project.CheckObject());
    }
}

// Every renamed field gets a value different from the one it replaces, so the old element must
// really have been read. The version attribute stays as saved, which shows that the old names do
// not depend on it.
TEST_F(ProjectTest, OlderFieldNamesAreRead)
{
    // The replacements below search for literal text, so the three fields are first set to known
    // values. For example, 20.0 is written as "20".
    InTransaction([&] {
        GetProject().autoLevelResources.Set(true);
        GetProject().autoFinishTime.Set(true);
        GetProject().stationResolution.Set(20.0);
    });
    std::string xml = SaveXml();
    xml = ReplaceInProjectElement(xml, "<autoLevelResources type=\"bool\">true</autoLevelResources>",
                                  "<resourceLeveling type=\"bool\">false</resourceLeveling>");
    xml = ReplaceInProjectElement(xml, "<autoFinishTime type=\"bool\">true</autoFinishTime>",
                                  "<automaticFinishTime type=\"bool\">false</automaticFinishTime>");
    xml = ReplaceInProjectElement(xml, "<stationResolution type=\"double\">20</stationResolution>",
                                  "<stationPrecision type=\"double\">5.5</stationPrecision>");
    // This field was not set above: 0 is what a new project stores. The replacement 3 is expected
    // to read back as Interval::Day.
    xml = ReplaceInProjectElement(xml, "<timeResolution type=\"int32\">0</timeResolution>",
                                  "<timePrecision type=\"int32\">3</timePrecision>");
    xml = ReplaceInProjectElement(xml, "<dependencyCalendar type=\"int32\">1</dependencyCalendar>",
                                  "<defaultDependencyCalendar type=\"int32\">3</defaultDependencyCalendar>");
    Project& project = OpenXml(xml);
    EXPECT_FALSE(project.autoLevelResources.Get());
    EXPECT_FALSE(project.autoFinishTime.Get());
    EXPECT_DOUBLE_EQ(project.stationResolution.Get(), 5.5);
    EXPECT_EQ(project.timeResolution.Get(), date::Interval::Day);
    EXPECT_EQ(project.dependencyCalendar.Get(), DependencyCalendar::DefaultCalendar);
}

TEST_F(ProjectTest, LegacyWorkHoursGoToTheDefaultCalendar)
{
    // The old element is put in front of WBSformat, inside the project element. Its value must
    // arrive in another object, the default calendar.
    const std::string xml = ReplaceInProjectElement(
        SaveXml(), "<WBSformat ", "<hoursPerWorkDay type=\"double\">7.5</hoursPerWorkDay>\n    <WBSformat ");
    Project& project = OpenXml(xml);
    ASSERT_NE(project.defaultCalendar.Get(), nullptr);
    EXPECT_DOUBLE_EQ(project.defaultCalendar.Get()->hoursPerWorkDay.Get(), 7.5);
}

TEST_F(ProjectTest, FileWithoutNullMaterialGetsANewOne)
{
    const std::string oldId = UuidToString(GetProject().nullMaterial.Get()->GetObjectId());
    // Only the project's reference is cut out. The changed object id below shows that a new
    // material was made instead of the old one being linked again.
    const std::string xml =
        ReplaceInProjectElement(SaveXml(), "<nullMaterial type=\"uuid\">" + oldId + "</nullMaterial>", "");
    Project& project = OpenXml(xml);
    const Material* material = project.nullMaterial.Get();
    ASSERT_NE(material, nullptr);
    EXPECT_NE(UuidToString(material->GetObjectId()), oldId);
    // The replacement follows the rule for special children: id 0, with the project as parent.
    EXPECT_EQ(material->id.Get(), 0);
    EXPECT_EQ(material->parent.Get(), &project);
}

TEST_F(ProjectTest, SpecialChildrenCannotBeDestroyed)
{
    // Functions are stored instead of pointers, so that the field can be read again after the
    // failed attempt and compared with the object it held before.
    const std::vector<std::function<serialization::StateObject*(Project&)>> specials = {
        [](Project& p) { return p.rootTask.Get(); },
        [](Project& p) { return p.rootLocation.Get(); },
        [](Project& p) { return p.nullCalendar.Get(); },
        [](Project& p) { return p.nullMaterial.Get(); },
    };
    for (std::size_t i = 0; i < specials.size(); ++i) {
        SCOPED_TRACE(i);
        serialization::StateObject* special = specials[i](GetProject());
        try {
            // The exception has to leave InTransaction to be caught here, so the attempt is not
            // committed.
            InTransaction([&] { special->Destroy(); });
            ADD_FAILURE() << "destroyed";
        } catch (const serialization::Exception& exception) {
            EXPECT_EQ(exception.GetCode(), serialization::ExceptionCode::Indestructible);
        }
        EXPECT_EQ(specials[i](GetProject()), special);
    }
    EXPECT_NO_THROW(GetProject().CheckObject());
}

TEST_F(ProjectTest, DestroyingTheDefaultCalendarFallsBackToTheNullCalendar)
{
    Calendar* calendar = InTransaction([&] {
        Calendar* created = CreateCalendar(GetProject());
        GetProject().defaultCalendar.Set(created);
        return created;
    });
    ASSERT_EQ(GetProject().defaultCalendar.Get(), calendar);
    // The destroyed calendar is still the default at this point, so the project has to replace the
    // reference itself.
    InTransaction([&] { calendar->Destroy(); });
    EXPECT_EQ(GetProject().defaultCalendar.Get(), GetProject().nullCalendar.Get());
    // Undo brings the calendar back as the default.
    Undo();
    // Without this check the comparison below could pass with the null calendar on both sides. The
    // restored calendar is compared by object id, and the old pointer is not used again.
    ASSERT_NE(GetProject().defaultCalendar.Get(), GetProject().nullCalendar.Get());
    EXPECT_EQ(GetProject().defaultCalendar.Get()->GetObjectId(), GetProject().GetCalendars().back()->GetObjectId());
}

TEST_F(ProjectTest, TimingEditsInATransactionRecalculateOnceAtTheOutermostCommit)
{
    Project& project = GetProject();
    std::vector<bool> dirtyChanges;
    struct Watcher : signals::Observer {
    } watcher;
    // The handler stores the flag's value at each change, so the vector shows both how often it
    // changed and in which direction.
    project.timingsDirty.GetChangedSignal().Connect(watcher,
                                                    [&] { dirtyChanges.push_back(project.timingsDirty.Get()); });
    {
        serialization::Transaction outer(Transactions());
        // The first timing edit marks the project dirty. The later edits must not add further
        // entries to the vector.
        project.startTime.Set(date::Date(2024, 1, 8));
        {
            serialization::Transaction inner(Transactions());
            project.autoLevelResources.Set(false);
            project.dependencyCalendar.Set(DependencyCalendar::Predecessor);
            inner.Commit("inner");
        }
        // The inner commit is no outermost one: still waiting.
        EXPECT_TRUE(project.timingsDirty.Get());
        // Switching off and on again leaves the value as it was, but still makes two edits that
        // must not cause a second recalculation.
        project.autoFinishTime.Set(false);
        project.autoFinishTime.Set(true);
        outer.Commit("outer");
    }
    // One mark, then one recalculation that cleared it.
    EXPECT_EQ(dirtyChanges, (std::vector<bool>{true, false}));
    // The cleared flag belongs to the same history step.
    Undo();
    // Were the clearing a step of its own, a single Undo would set the flag again and leave the
    // start at 2024-01-08.
    EXPECT_FALSE(project.timingsDirty.Get());
    EXPECT_EQ(project.startTime.Get(), date::Date(2000, 1, 1));
}

// Tasks and locations have a root object of their own. For the other classes tried here, Calendar
// and the base class Object, the project itself is the root.
TEST_F(ProjectTest, GetRootPlacesTasksAndLocationsUnderTheirRoots)
{
    Project& project = GetProject();
    EXPECT_EQ(project.GetRoot(Task::GetStaticClassId()), project.rootTask.Get());
    EXPECT_EQ(project.GetRoot(Location::GetStaticClassId()), project.rootLocation.Get());
    EXPECT_EQ(project.GetRoot(Calendar::GetStaticClassId()), &project);
    EXPECT_EQ(project.GetRoot(Object::GetStaticClassId()), &project);
}

TEST_F(ProjectTest, ProjectCannotBeCopied)
{
    Project& project = GetProject();
    EXPECT_FALSE(project.IsCopyable());
    // The exception expected here is the domain one with its own ExceptionCode, not
    // serialization::Exception as in the tests above.
    try {
        InTransaction([&] { project.Clone(); });
        ADD_FAILURE() << "cloned";
    } catch (const Exception& exception) {
        EXPECT_EQ(exception.GetCode(), ExceptionCode::IS_NULL);
    }
    EXPECT_TRUE(project.IsPresent(*project.nullMaterial.Get()));
    EXPECT_TRUE(project.IsKindOf(Object::GetStaticClassId()));
    EXPECT_FALSE(project.IsKindOf(Task::GetStaticClassId()));
}

// A null pointer or the root location is replaced by the last top-level location, which is created
// if there is none. A location that is not the root comes back unchanged.
TEST_F(ProjectTest, EnsureNonRootFallsBackToTheLastTopLevelLocation)
{
    Project& project = GetProject();
    InTransaction([&] {
        // Without top-level locations one is made, and the next call reuses it.
        Location* made = project.EnsureNonRoot(nullptr);
        // A failed ASSERT leaves just the lambda, not the whole test, so the check after the
        // transaction would still run.
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->parent.Get(), project.rootLocation.Get());
        EXPECT_EQ(project.EnsureNonRoot(project.rootLocation.Get()), made);
        Location& last = NewLocation();
        EXPECT_EQ(project.EnsureNonRoot(nullptr), &last);
        // The first location is no longer the last one here, so getting it back shows that a
        // usable argument wins over the fallback.
        EXPECT_EQ(project.EnsureNonRoot(made), made);
    });
    // The two are the location made by the first call and the one from NewLocation: the repeated
    // calls added none, and the root is not counted.
    EXPECT_EQ(project.GetLocations(false).size(), 2U);
}

}  // namespace
}  // namespace mw::domain::test
