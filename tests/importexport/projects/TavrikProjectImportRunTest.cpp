/*
 * Runs the project importer from a source document into a target document and checks what arrives
 * there. The fixture builds the source once per test; a test then adjusts the importer through a
 * callback or constructs one itself inside a target transaction, runs it, and looks up the copies
 * by the ids of their source objects. Saved XML serves as a snapshot, both to show that the source
 * stayed as it was and to check the result after a reopen. The parameterized suites at the end
 * cover the account settings and the two policies that hand over quantities in place of tasks.
 */
#include <algorithm>
#include <atomic>
#include <string>

#include <gtest/gtest.h>

#include "ImporterTestFixture.h"
#include "domain/scheduling/Resource.h"
#include "domain/tasks/Dependency.h"
#include "importexport/projects/HaulTruckImportSettings.h"
#include "presentation/filters/Criterion.h"
#include "presentation/filters/Filter.h"
#include "presentation/filters/ObjectFilter.h"
#include "presentation/views/Settings.h"
#include "utils/Exception.h"
#include "utils/Progress.h"

namespace mw::importexport::test {
namespace {

using domain::Object;
using domain::Task;

/// A small road of the source: a location, two materials, a resource, a sum task with a
/// child and two quantity tasks linked by a dependency.
class ImportRunTest : public ImporterTest {
protected:
    // The order matters here: locations and materials come before the tasks that refer to them,
    // and the sum task before the child that takes it as parent. Cut covers 0 to 100, Fill 100 to
    // 200 and Child 200 to 300, so no two tasks share a stretch of the road.
    ImportRunTest()
    {
        m_road = SourceLocation("Road");
        m_rock = SourceMaterial("Rock");
        m_sand = SourceMaterial("Sand");
        m_cut = SourceTask("Cut", m_road, m_rock, 0, 100);
        m_fill = SourceTask("Fill", m_road, m_sand, 100, 200);
        // Built by hand because a sum task gets no location, material or interval of its own; it
        // becomes a sum task by having a child.
        m_sum = m_source.InTransaction([&] {
            auto* sum = domain::AnnounceCreated(new Task(m_source.RootTask()));
            sum->name.Set("Works");
            return sum;
        });
        m_child = SourceTask("Child", m_road, m_rock, 200, 300, m_sum);
        m_source.InTransaction([&] {
            m_rock->unit.Set("m3");
            m_excavator = MakeNamed<domain::Resource>(m_source.Project(), "Excavator");
            m_cut->comment.Set("first");
            // The resource must exist before the task can be given units of it, hence its creation
            // a few lines up in the same transaction.
            m_cut->SetResourceUnits(m_excavator, 2.0);
            m_cut->SetDynamicProperty("custom/Client", std::string("City"));
            // A list value, set next to the plain string so that one test can tell which kinds of
            // dynamic property a run carries over.
            m_cut->SetDynamicProperty("custom/Stations", std::vector<double>{1.0, 2.0});
            domain::AnnounceCreated(new domain::Dependency(*m_cut, *m_fill, domain::DependencyType::FinishStart,
                                                           date::Minutes(90), false, true));
        });
    }

    // Finds the target's counterpart of a source object by the source's id, which works because
    // copies keep their ids. The result is null when the object was not imported, and tests use
    // that to check for absence. It does not suit an object that was mapped to a target object
    // with another id.
    template <class T>
    T* Target(const Object* source)
    {
        return m_target.Find<T>(source->GetObjectId());
    }

    // These point into the source document, never at the copies. Compare them with target objects
    // through their ids or through Target.
    domain::Location* m_road = nullptr;
    domain::Material* m_rock = nullptr;
    domain::Material* m_sand = nullptr;
    domain::Resource* m_excavator = nullptr;
    Task* m_cut = nullptr;
    Task* m_fill = nullptr;
    Task* m_sum = nullptr;
    Task* m_child = nullptr;
};

// Checks each kind of data on the copies: names, units, references, resource units, dynamic
// properties, the task tree and the dependency.
TEST_F(ImportRunTest, ANormalRunCopiesTheObjectsWithTheirIdsPropertiesAndLinks)
{
    const std::string sourceBefore = m_source.SaveXml();
    ImportInto();
    // The source is read, never changed.
    EXPECT_EQ(m_source.SaveXml(), sourceBefore);

    // Reading the result from a fresh document means that the checks cover what is saved, not just
    // what the run left in memory.
    TestDocument reopened(m_target.SaveXml());
    auto* road = reopened.Find<domain::Location>(m_road->GetObjectId());
    auto* rock = reopened.Find<domain::Material>(m_rock->GetObjectId());
    auto* excavator = reopened.Find<domain::Resource>(m_excavator->GetObjectId());
    auto* cut = reopened.Find<Task>(m_cut->GetObjectId());
    auto* fill = reopened.Find<Task>(m_fill->GetObjectId());
    auto* sum = reopened.Find<Task>(m_sum->GetObjectId());
    auto* child = reopened.Find<Task>(m_child->GetObjectId());
    // Stops the test here if one object is missing, since the lines below dereference these
    // pointers.
    ASSERT_TRUE(road && rock && excavator && cut && fill && sum && child);
    EXPECT_EQ(road->GetName(), "Road");
    EXPECT_EQ(rock->unit(), "m3");
    EXPECT_EQ(cut->GetName(), "Cut");
    EXPECT_EQ(cut->location(), road);
    EXPECT_EQ(cut->GetMaterial(), rock);
    EXPECT_DOUBLE_EQ(*cut->GetQuantity(), 1000.0);
    EXPECT_EQ(cut->comment(), "first");
    // The key is the reopened document's excavator, so units that still referred to another
    // document's resource would fail the comparison.
    EXPECT_EQ(cut->resourceUnits(), (domain::ResourceUnitsMap{{excavator, 2.0}}));
    EXPECT_EQ(cut->GetPropertyValue<std::string>("custom/Client", ""), "City");
    // Only simple values are copied by name.
    EXPECT_FALSE(cut->GetPropertyValue("custom/Stations").has_value());
    EXPECT_EQ(child->GetTaskParent(), sum);
    EXPECT_TRUE(sum->IsSumTask());
    ASSERT_EQ(cut->successors().size(), 1u);
    const domain::Dependency* link = cut->successors().front();
    EXPECT_EQ(link->successor(), fill);
    EXPECT_EQ(link->type(), domain::DependencyType::FinishStart);
    EXPECT_EQ(link->delay(), date::Minutes(90));
    // The two flags are compared with the source's link and not with literals, so the check does
    // not depend on the order of the constructor's arguments.
    const domain::Dependency* original = m_cut->successors().front();
    EXPECT_EQ(link->hard(), original->hard());
    EXPECT_EQ(link->min(), original->min());
}

// The totals are taken after the first run and compared after the second, so whatever a target
// holds from the start does not disturb the test. The first run's copies carry the source ids, by
// which the second run can recognize them, tasks included.
TEST_F(ImportRunTest, ASecondRunFindsTheObjectsOfTheFirstAndAddsNoLinkTwice)
{
    ImportInto();
    const std::size_t tasks = m_target.Project().GetTasks(true).size();
    const std::size_t locations = m_target.All<domain::Location>().size();
    const std::size_t materials = m_target.All<domain::Material>().size();
    ImportInto();
    EXPECT_EQ(m_target.Project().GetTasks(true).size(), tasks);
    EXPECT_EQ(m_target.All<domain::Location>().size(), locations);
    EXPECT_EQ(m_target.All<domain::Material>().size(), materials);
    // The link of the first run stands already: the same two tasks, the same type.
    EXPECT_EQ(Target<Task>(m_cut)->successors().size(), 1u);
}

// Without a mapping for the rock, Cut and Child cannot be made, as both need it. Works has no
// material and Fill uses sand, so these two arrive. Fill comes without its predecessor, because a
// dependency needs both of its ends in the target.
TEST_F(ImportRunTest, ObjectsWhosePrerequisitesAreLeftOutStayBehind)
{
    ImportInto([&](TavrikProjectImporter& importer) { importer.RemoveMapping(*m_rock); });
    EXPECT_EQ(Target<Task>(m_cut), nullptr);
    EXPECT_EQ(Target<Task>(m_child), nullptr);
    EXPECT_NE(Target<Task>(m_sum), nullptr);
    Task* fill = Target<Task>(m_fill);
    ASSERT_NE(fill, nullptr);
    EXPECT_TRUE(fill->predecessors().empty());
}

// Uses the plain importer fixture, so the source holds no road or rock that the task could pick
// up.
TEST_F(ImporterTest, ATaskWithoutLocationOrMaterialTakesTheTargetsDefaults)
{
    Task* loose = m_source.InTransaction([&] {
        auto* task = domain::AnnounceCreated(new Task(m_source.RootTask()));
        task->name.Set("Loose");
        return task;
    });
    // Both forms of "no location" are accepted: a null pointer or an invisible placeholder.
    ASSERT_TRUE(loose->location() == nullptr || loose->location()->IsInvisible());
    // Neither the root task nor a placeholder counts as a prerequisite, so nothing can hold this
    // task back.
    EXPECT_TRUE(TavrikProjectImporter::GetPrerequisites(*loose).empty());
    ImportInto();
    Task* copy = m_target.Find<Task>(loose->GetObjectId());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetName(), "Loose");
    EXPECT_TRUE(copy->GetMaterial()->IsInvisible());
    EXPECT_EQ(copy->GetTaskParent(), &m_target.RootTask());
}

// A filter refers to other objects in two ways, through hand-picked tasks and through criterion
// values. Both have to be redirected to the target's objects, and this test leaves out the
// locations to show what happens to references that have no counterpart.
TEST_F(ImportRunTest, FilterCriteriaPointAtTheImportedObjectsOrAtNothing)
{
    m_source.InTransaction([&] {
        auto* filter =
            domain::AnnounceCreated(new presentation::Filter(*presentation::FindSettings(m_source.Project())));
        filter->name.Set("Rock works");
        presentation::ObjectFilter* tasks = filter->MakeFilterForClass(Task::GetStaticClassId());
        // One task is picked with false and one with true, so that both kinds of entry are present
        // in the source.
        tasks->SetCherry(m_cut, false);
        tasks->SetCherry(m_fill, true);
        auto* all = domain::AnnounceCreated(new presentation::Criterion(*tasks, presentation::Criterion::AND));
        // The cast makes the variant hold a plain Object pointer. The checks below read it with
        // std::get of exactly that type, which throws for another alternative.
        domain::AnnounceCreated(
            new presentation::Criterion(*all, "material", presentation::Criterion::EQUAL,
                                        domain::Variant(domain::Variant::Base(static_cast<Object*>(m_rock)))));
        domain::AnnounceCreated(
            new presentation::Criterion(*all, "location", presentation::Criterion::EQUAL,
                                        domain::Variant(domain::Variant::Base(static_cast<Object*>(m_road)))));
    });
    // Turning off locations leaves the road out, and with it the tasks that need it. The materials
    // are still copied, so one criterion keeps a target while the other loses it.
    ImportInto(
        [&](TavrikProjectImporter& importer) { importer.SetCopyEnabled(domain::Location::GetStaticClassId(), false); });
    const std::vector<presentation::Filter*> filters = m_target.All<presentation::Filter>();
    // Searched by name, since the target may hold filters besides the copied one.
    const auto copied = std::find_if(filters.begin(), filters.end(), [](const presentation::Filter* filter) {
        return filter->GetName() == "Rock works";
    });
    ASSERT_NE(copied, filters.end());
    const presentation::ObjectFilter* tasks = (*copied)->taskFilter();
    ASSERT_NE(tasks, nullptr);
    // Tasks on the road were left out with the road.
    EXPECT_TRUE(tasks->cherries().empty());
    const presentation::Criterion* all = tasks->GetCriterion();
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->op(), presentation::Criterion::AND);
    const std::vector<presentation::Criterion*> criteria = all->GetCriteria();
    ASSERT_EQ(criteria.size(), 2u);
    EXPECT_EQ(criteria[0]->property(), "material");
    EXPECT_EQ(std::get<Object*>(criteria[0]->value()), Target<domain::Material>(m_rock));
    // The criterion itself is kept, only its value becomes a null object.
    EXPECT_EQ(std::get<Object*>(criteria[1]->value()), nullptr);
}

/// The fractions that a run reports, in order.
class ProgressRecorder : public utils::ProgressObserver {
public:
    void OnReport(double fraction) override { fractions.push_back(fraction); }
    std::vector<double> fractions;
};

// The fractions must never fall, must end at 1 and must be fine enough to follow: for n source
// tasks at least 2n + 1 reports.
TEST_F(ImportRunTest, TheRunReportsItsProgressUpToTheEnd)
{
    // Only the run's reports: the commit's schedule reports its own.
    std::vector<double> fractions;
    m_target.InTransaction([&] {
        TavrikProjectImporter importer(m_target.Project(), m_source.Project());
        // The recorder is handed to nobody; being alive while the import runs is enough for it to
        // receive the reports. It therefore has to be declared before the call to Import.
        ProgressRecorder recorder;
        importer.Import();
        // Copied out because the recorder ends with this block, before the commit.
        fractions = recorder.fractions;
    });
    ASSERT_FALSE(fractions.empty());
    // Equal neighbours pass, so a step may report the same fraction twice.
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    EXPECT_GT(fractions.size(), 2 * m_source.Project().GetTasks(true).size());
    EXPECT_DOUBLE_EQ(fractions.back(), 1.0);
}

// The flag is set before the run starts, so the import has to stop before it makes its first task.
TEST_F(ImportRunTest, ASetCancelFlagEndsTheRunBeforeTheNextObject)
{
    std::atomic<bool> cancel{true};
    m_target.InTransaction([&] {
        TavrikProjectImporter importer(m_target.Project(), m_source.Project());
        // The exception is caught inside the transaction's function, so it does not reach
        // InTransaction, and the next line sees what the run itself left behind, before any commit
        // or rollback.
        EXPECT_THROW(importer.Import(&cancel), utils::UserCancelledException);
        EXPECT_TRUE(m_target.Project().GetTasks(true).empty());
    });
}

// One row of the account test. The target's account is only used when targetSettings is set;
// otherwise the target starts without a settings object. The name becomes part of the test's name,
// so it must be unique and made of letters, digits or underscores.
struct AccountCase {
    const char* name;
    bool targetSettings;
    std::string targetAccount;
    std::string sourceAccount;
    std::string sourceSite;
    std::string expectedAccount;
    std::string expectedSite;
};

class AccountTest : public ImporterTest, public ::testing::WithParamInterface<AccountCase> {};

// The target's own account decides. If it has one, "mine", its account and site both stay. If it
// is empty, the source's values move over, but an empty source value overwrites nothing: with
// account "account" and an empty site, the target ends with "account" and keeps "target site".
TEST_P(AccountTest, TheSourcesAccountAndSiteGoWhereTheTargetHasNoAccount)
{
    const AccountCase& row = GetParam();
    m_source.InTransaction([&] {
        HaulTruckImportSettings* settings = HaulTruckImportSettings::Get(m_source.Project());
        settings->accountId.Set(row.sourceAccount);
        settings->siteId.Set(row.sourceSite);
    });
    if (row.targetSettings) {
        m_target.InTransaction([&] {
            HaulTruckImportSettings* settings = HaulTruckImportSettings::Get(m_target.Project());
            settings->accountId.Set(row.targetAccount);
            settings->siteId.Set("target site");
        });
    }
    ImportInto();
    // Find is used here because a null result is a valid outcome: a run with nothing to take must
    // not leave an empty settings object behind.
    const HaulTruckImportSettings* settings = HaulTruckImportSettings::Find(m_target.Project());
    // Only the NothingToTake row meets this condition; the other rows expect a value or start with
    // settings.
    if (row.expectedAccount.empty() && row.expectedSite.empty() && !row.targetSettings) {
        EXPECT_EQ(settings, nullptr);
        return;
    }
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->accountId(), row.expectedAccount);
    EXPECT_EQ(settings->siteId(), row.expectedSite);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AccountTest,
    ::testing::Values(AccountCase{"NoTargetSettings", false, "", "account", "site", "account", "site"},
                      AccountCase{"EmptyTargetAccount", true, "", "account", "", "account", "target site"},
                      AccountCase{"TargetAccountStays", true, "mine", "account", "site", "mine", "target site"},
                      AccountCase{"NothingToTake", false, "", "", "", "", ""}),
    [](const ::testing::TestParamInfo<AccountCase>& caseInfo) { return std::string(caseInfo.param.name); });

/// Under the quantity policies, source tasks that map to no target task hand over their
/// quantities and nothing else.
class QuantityPolicyTest : public ImportRunTest, public ::testing::WithParamInterface<TaskImportPolicy> {};

// The target starts with one task on 0 to 100 of a road and rock with the source's names, so these
// two are matched by name and the cut's quantity has a task to go to.
TEST_P(QuantityPolicyTest, SourceTasksHandOverTheirQuantitiesAndStayAsTheyAre)
{
    Task* existing = nullptr;
    m_target.InTransaction([&] {
        auto* road = MakeNamed<domain::Location>(m_target.Project(), "Road");
        auto* rock = MakeNamed<domain::Material>(m_target.Project(), "Rock");
        domain::QuantityIntervalMap intervals;
        // The starting quantity of 50 differs from the 1000 expected later, so an untouched task
        // would be noticed.
        intervals += Task::MakeMapValue(0, 100, 50);
        existing = domain::AnnounceCreated(new Task(m_target.RootTask(), rock, road, intervals));
    });
    // A source task that carries the id of a target task but is to be made anew.
    m_source.InTransaction([&] { m_fill->SetObjectId(existing->GetObjectId()); });
    // Taken after the id change above, which would otherwise count as a change made by the run.
    const std::string sourceBefore = m_source.SaveXml();
    const std::size_t targetTasks = m_target.Project().GetTasks(true).size();
    m_target.InTransaction([&] {
        TavrikProjectImporter importer(m_target.Project(), m_source.Project());
        importer.m_taskImportPolicy = GetParam();
        // The period from 8 to 16 o'clock is set under both policies, although only one of them
        // records actuals.
        importer.m_actualsStart = date::Date(2024, 5, 6, 8);
        importer.m_actualsFinish = date::Date(2024, 5, 6, 16);
        // A null mapping asks for a new task and overrides the match that the shared id would give
        // by default.
        importer.SetMapping(*m_fill, nullptr);
        importer.Import();
    });
    EXPECT_EQ(m_source.SaveXml(), sourceBefore);
    EXPECT_TRUE(m_target.Project().GetTaskDependencies().empty());
    // The existing task must still be found under its id, although a source task with the same id
    // was imported as new.
    ASSERT_NE(m_target.Find<Task>(existing->GetObjectId()), nullptr);
    if (GetParam() == TaskImportPolicy::UPDATE_QUANTITIES) {
        // The cut and the sum task's child, both of the road's rock.
        EXPECT_DOUBLE_EQ(*existing->GetQuantity(), 1000.0);
    } else {
        // One actual for the one matching task; the third element of the tuple is its quantity.
        ASSERT_EQ(existing->GetActuals().size(), 1u);
        EXPECT_DOUBLE_EQ(std::get<2>(existing->GetActuals()[0]), 1000.0);
    }
    // New tasks took only what no target task covers: the fill's sand and the child's rock
    // beyond the existing task; no source task was copied.
    EXPECT_EQ(m_target.Project().GetTasks(true).size(), targetTasks + 2);
}

INSTANTIATE_TEST_SUITE_P(Policies, QuantityPolicyTest,
                         ::testing::Values(TaskImportPolicy::UPDATE_QUANTITIES, TaskImportPolicy::IMPORT_AS_ACTUALS));

}  // namespace
}  // namespace mw::importexport::test
