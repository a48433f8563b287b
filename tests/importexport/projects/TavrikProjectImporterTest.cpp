/*
 * Checks the decisions the importer takes before it copies anything: which target object each
 * source object is mapped to, which objects may be imported, and how edits change that. An
 * importer computes its default mapping when it is constructed, so the tests prepare both
 * documents first and construct it afterwards. A mapping has three states that the checks keep
 * apart: no value means that the object is left out, a null pointer that a new object is to be
 * made, and any other pointer names the target object to use. The last suite applies this to
 * calendars, where name and work time both count.
 */
#include <gtest/gtest.h>

#include "ImporterTestFixture.h"
#include "date/WorkWeekGenerator.h"
#include "domain/scheduling/Calendar.h"
#include "importexport/projects/HaulTruckImportSettings.h"
#include "presentation/views/Settings.h"
#include "utils/Exception.h"

namespace mw::importexport::test {
namespace {

using domain::Object;

// Each source object is set up to have a tempting match in the target, and the table says whether
// the importer may take it. A match by id wins over one by name, and a class mismatch rules out
// both.
TEST_F(ImporterTest, DefaultMappingGoesByIdThenByNameButNeverForTasksOrGeneratedNames)
{
    domain::Location* byIdTarget = nullptr;
    domain::Location* namedTarget = nullptr;
    domain::Material* autonamedTarget = nullptr;
    domain::Material* otherClassTarget = nullptr;
    m_target.InTransaction([&] {
        byIdTarget = MakeNamed<domain::Location>(m_target.Project(), "Elsewhere");
        namedTarget = MakeNamed<domain::Location>(m_target.Project(), "Road");
        // A decoy: its name equals that of the source location which carries the id of
        // "Elsewhere". Were names tried first, that location would end up here.
        MakeNamed<domain::Location>(m_target.Project(), "Same id");
        // No name is set, so the material has a generated one. A source material is given the same
        // name below and must still not be matched.
        autonamedTarget = domain::AnnounceCreated(new domain::Material(m_target.Project()));
        // Shares both name and id with a source location, yet is a material.
        otherClassTarget = MakeNamed<domain::Material>(m_target.Project(), "Ramp");
        auto* task = domain::AnnounceCreated(new domain::Task(m_target.RootTask()));
        task->name.Set("Cut");
    });
    domain::Location* sameId = SourceLocation("Same id");
    domain::Location* road = SourceLocation("Road");
    domain::Material* generated = SourceMaterial(autonamedTarget->GetName());
    domain::Location* autonamed =
        m_source.InTransaction([&] { return domain::AnnounceCreated(new domain::Location(m_source.Project())); });
    // A source object whose id names a target object of another class is no match.
    domain::Location* otherClass = SourceLocation("Ramp");
    domain::Task* cut = SourceTask("Cut", road, nullptr);
    // The ids and the flag are changed before the importer is constructed, as it would not see
    // them in its default mapping later.
    m_source.InTransaction([&] {
        sameId->SetObjectId(byIdTarget->GetObjectId());
        otherClass->SetObjectId(otherClassTarget->GetObjectId());
        autonamed->name.Set(namedTarget->GetName());
        // The name equals that of the target's "Road"; the flag marks it as generated, and that
        // alone prevents the match.
        autonamed->autoname.Set(true);
    });
    m_target.InTransaction([&] {
        TavrikProjectImporter importer(m_target.Project(), m_source.Project());
        struct Row {
            const char* what;
            const Object* source;
            Object* expected;
        };
        const Row rows[] = {
            {"same id", sameId, byIdTarget},
            {"same name", road, namedTarget},
            {"name of an autonamed target", generated, nullptr},
            {"autonamed source", autonamed, nullptr},
            {"id of another class", otherClass, nullptr},
            {"task", cut, nullptr},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            // Checked before the value is read: an object that is to be made new is registered
            // with a null pointer, which is not the same as having no mapping.
            ASSERT_TRUE(importer.FindMapping(*row.source).has_value());
            EXPECT_EQ(*importer.FindMapping(*row.source), row.expected);
        }
        // The root task is not an object to import; tasks directly below it go under the target's
        // root.
        EXPECT_EQ(importer.m_objects.count(&m_source.RootTask()), 0u);
        importer.Import();
        // The run makes a new object of it, under an id of its own.
        domain::Object* made = importer.GetMapping(otherClass);
        ASSERT_NE(made, nullptr);
        EXPECT_NE(made->GetObjectId(), otherClass->GetObjectId());
        EXPECT_EQ(made->GetName(), "Ramp");
    });
}

// Edits only the mapping and never runs the import, so the importer needs no target transaction
// here.
TEST_F(ImporterTest, MappingEditsKeepTheirChecks)
{
    domain::Location* road = SourceLocation("Road");
    domain::Material* targetMaterial =
        m_target.InTransaction([&] { return MakeNamed<domain::Material>(m_target.Project(), "Rock"); });
    TavrikProjectImporter importer(m_target.Project(), m_source.Project());
    // A location cannot be mapped to a material. The next line shows that the rejected call left
    // the earlier mapping in place.
    EXPECT_THROW(importer.SetMapping(*road, targetMaterial), std::exception);
    // The optional is spelled out so that it holds a null pointer; a bare std::nullopt would mean
    // that the road is left out.
    EXPECT_EQ(importer.FindMapping(*road), std::optional<Object*>(nullptr));
    importer.RemoveMapping(*road);
    EXPECT_FALSE(importer.FindMapping(*road).has_value());
    // Setting a mapping also brings back an object that was removed before.
    importer.SetMapping(*road, nullptr);
    EXPECT_EQ(importer.FindMapping(*road), std::optional<Object*>(nullptr));
    // View settings are not something the importer copies on request, so registering them is an
    // error.
    EXPECT_THROW(importer.Register(*presentation::FindSettings(m_source.Project())), std::exception);

    const auto locationClass = domain::Location::GetStaticClassId();
    importer.SetCopyEnabled(locationClass, false);
    // Disabled twice on purpose: a single enable below must be enough to undo it, so the calls are
    // not counted.
    importer.SetCopyEnabled(locationClass, false);
    EXPECT_FALSE(importer.IsCopyEnabled(locationClass));
    importer.SetCopyEnabled(locationClass, true);
    EXPECT_TRUE(importer.IsCopyEnabled(locationClass));
}

// A task can be imported only if its location, its material and its parent can. The test blocks
// these one after another and lifts each block again.
TEST_F(ImporterTest, CanImportFollowsThePrerequisites)
{
    domain::Location* road = SourceLocation("Road");
    domain::Material* rock = SourceMaterial("Rock");
    domain::Material* sand = SourceMaterial("Sand");
    domain::Task* onRock = SourceTask("On rock", road, rock);
    domain::Task* onSand = SourceTask("On sand", nullptr, sand);
    domain::Task* parent =
        m_source.InTransaction([&] { return domain::AnnounceCreated(new domain::Task(m_source.RootTask())); });
    domain::Task* child = SourceTask("Child", nullptr, sand, 0, 100, parent);
    TavrikProjectImporter importer(m_target.Project(), m_source.Project());
    EXPECT_TRUE(importer.CanImport(*onRock));
    // The task was created without naming a location, so the expected set uses whatever location
    // it ended up with.
    EXPECT_EQ(TavrikProjectImporter::GetPrerequisites(*child),
              (std::unordered_set<const Object*>{sand, parent, child->location()}));
    // Blocks the road and thereby the task on it, while the task class itself stays enabled.
    importer.SetCopyEnabled(domain::Location::GetStaticClassId(), false);
    EXPECT_FALSE(importer.CanImport(*onRock));
    EXPECT_TRUE(importer.IsCopyEnabled(domain::Task::GetStaticClassId()));
    importer.ClearDontCopy();
    EXPECT_TRUE(importer.CanImport(*onRock));
    // Blocks both tasks on sand. The parent is not affected, because a child depends on its parent
    // and not the other way round.
    importer.RemoveMapping(*sand);
    EXPECT_FALSE(importer.CanImport(*onSand));
    EXPECT_FALSE(importer.CanImport(*child));
    EXPECT_TRUE(importer.CanImport(*parent));
    importer.SetMapping(*sand, nullptr);
    EXPECT_TRUE(importer.CanImport(*child));
}

// The project and a location inside it are given as two sources. The location is reached twice but
// registered once, and the result equals the mapping of the project alone. With more than one
// source the account is not taken over, although a single source would hand it to a target without
// settings.
TEST_F(ImporterTest, TwoSourcesOfOneDocumentRegisterItOnceAndTakeNoAccount)
{
    domain::Location* road = SourceLocation("Road");
    m_source.InTransaction([&] { HaulTruckImportSettings::Get(m_source.Project())->accountId.Set("source"); });
    m_target.InTransaction([&] {
        TavrikProjectImporter importer(m_target.Project(), {&m_source.Project(), road});
        // Built only for comparison and before the import, so that both importers see the same
        // target.
        const TavrikProjectImporter single(m_target.Project(), m_source.Project());
        EXPECT_EQ(importer.m_objects, single.m_objects);
        EXPECT_EQ(importer.m_objects.count(road), 1u);
        importer.Import();
    });
    EXPECT_EQ(HaulTruckImportSettings::Find(m_target.Project()), nullptr);
}


/// Where a source calendar of one name and week goes by default.
enum class CalendarTarget { New, Generated, Office, Null };

// One row of the calendar test. If officeWeek is false, the source calendar keeps the work time
// that a newly created calendar has.
struct FileCalendarCase {
    const char* label;
    /// The source came from Microsoft Project XML, which keeps no calendar ids.
    bool scheduleOnly;
    const char* name;
    bool officeWeek;
    CalendarTarget expected;
};

class FileCalendarMappingTest : public ImporterTest, public ::testing::WithParamInterface<FileCalendarCase> {};

// In a schedule-only source a generated name may count as a match, but only together with the same
// work time. The target therefore offers a calendar with a generated name and one named by hand,
// both with an office week.
TEST_P(FileCalendarMappingTest, AFilesCalendarGoesToTheTargetCalendarOfItsNameAndWorkTime)
{
    const FileCalendarCase& c = GetParam();
    domain::Calendar* generated = nullptr;
    domain::Calendar* office = nullptr;
    // As the program names a calendar made by Insert > Calendar.
    m_target.Project().SetNameGenerator([&generated](const Object& object) {
        // The pointer is captured by reference because the calendar is created only afterwards.
        // Other objects get an empty name from this generator.
        return &object == generated ? std::string("Calendar 1") : std::string();
    });
    m_target.InTransaction([&] {
        generated = domain::CreateCalendar(m_target.Project());
        generated->ResetGenerators(date::WorkWeekGenerator::MakeOfficeWeek());
        // The two calendars get different hours per day, so the checks at the end would notice if
        // either were overwritten.
        generated->SetHoursPerWorkDay(8.0);
        office = domain::CreateCalendar(m_target.Project());
        office->name.Set("Office");
        office->ResetGenerators(date::WorkWeekGenerator::MakeOfficeWeek());
        office->SetHoursPerWorkDay(7.5);
    });
    // The rows rely on this generated name, so there is no point in going on without it.
    ASSERT_EQ(generated->GetName(), "Calendar 1");
    domain::Calendar* source = nullptr;
    domain::Task* task = SourceTask("Cut", nullptr, nullptr);
    m_source.InTransaction([&] {
        source = domain::CreateCalendar(m_source.Project());
        source->name.Set(c.name);
        if (c.officeWeek) {
            auto week = date::WorkWeekGenerator::MakeOfficeWeek();
            // Gives the week another name than the target's, so that a match can only rest on the
            // work time, and a replaced week would show by its name.
            week->SetName("Default");
            source->ResetGenerators(std::move(week));
        }
        task->calendar.Set(source);
        if (c.scheduleOnly) {
            m_source.Project().SetDynamicProperty(kScheduleOnlySource, true);
        }
    });
    const std::size_t calendars = m_target.Project().GetCalendars().size();
    std::optional<Object*> mapped;
    // Read in the callback, before the run: afterwards a null mapping would have been replaced by
    // the calendar made for it.
    ImportInto([&](TavrikProjectImporter& importer) { mapped = importer.FindMapping(*source); });
    ASSERT_TRUE(mapped.has_value());
    const domain::Calendar* expected = nullptr;
    switch (c.expected) {
    // A new calendar has no counterpart yet, so the expected mapping stays null.
    case CalendarTarget::New: break;
    case CalendarTarget::Generated: expected = generated; break;
    case CalendarTarget::Office: expected = office; break;
    case CalendarTarget::Null: expected = m_target.Project().nullCalendar(); break;
    }
    EXPECT_EQ(*mapped, expected);
    // The number of calendars grows by one only if none of the target's was used.
    EXPECT_EQ(m_target.Project().GetCalendars().size(), calendars + (expected == nullptr ? 1 : 0));
    // A calendar of the target keeps its lengths, which the file does not carry, and its week.
    EXPECT_EQ(generated->hoursPerWorkDay(), 8.0);
    EXPECT_EQ(office->hoursPerWorkDay(), 7.5);
    EXPECT_EQ(generated->GetGenerators().front()->GetName(), date::WorkWeekGenerator::MakeOfficeWeek()->GetName());
    // Being mapped to must not change the null calendar; it still has the work time of a default
    // calendar.
    EXPECT_TRUE(m_target.Project().nullCalendar()->HasSameWorkTime(date::Calendar()));
}

// The first three rows share the name "Calendar 1": it matches only if the week agrees and the
// source is schedule-only. "24h" goes to the null calendar only if its work time is really round
// the clock. "Office" was named by hand, so its name is enough even with another week.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileCalendarMappingTest,
    ::testing::Values(FileCalendarCase{"GeneratedNameSameWeek", true, "Calendar 1", true, CalendarTarget::Generated},
                      FileCalendarCase{"GeneratedNameOtherWeek", true, "Calendar 1", false, CalendarTarget::New},
                      FileCalendarCase{"GeneratedNameFromAProject", false, "Calendar 1", true, CalendarTarget::New},
                      FileCalendarCase{"NullCalendar", true, "24h", false, CalendarTarget::Null},
                      FileCalendarCase{"TwentyFourHoursThatDoNot", true, "24h", true, CalendarTarget::New},
                      FileCalendarCase{"NamedByHandOtherWeek", true, "Office", false, CalendarTarget::Office}),
    [](const ::testing::TestParamInfo<FileCalendarCase>& caseInfo) { return std::string(caseInfo.param.label); });

}  // namespace
}  // namespace mw::importexport::test
