#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "ImporterTestFixture.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/HaulResource.h"

namespace mw::importexport::test {
namespace {

using domain::Task;

TEST_F(ImporterTest, ATargetMarkedNotToBeCopiedKeepsItsProperties)
{
    domain::Location* source = SourceLocation("Road");
    domain::Location* target = m_target.InTransaction([&] {
        auto* location = MakeNamed<domain::Location>(m_target.Project(), "Road");
        location->comment.Set("kept");
        location->SetDynamicProperty("TavrikProjectImporter/DontCopy", true);
        return location;
    });
    m_source.InTransaction([&] { source->comment.Set("imported"); });
    ImportInto();
    EXPECT_EQ(target->comment(), "kept");
    EXPECT_FALSE(target->autoname());
    // A mark of another type does not count.
    m_target.InTransaction([&] { target->SetDynamicProperty("TavrikProjectImporter/DontCopy", std::string("yes")); });
    ImportInto();
    EXPECT_EQ(target->comment(), "imported");
}

TEST_F(ImporterTest, AnEmptyOptionalNumberOfTheSourceEmptiesTheTargets)
{
    m_source.InTransaction([&] { MakeNamed<domain::HaulResource>(m_source.Project(), "Truck"); });
    domain::HaulResource* truck = m_target.InTransaction([&] {
        auto* haulResource = MakeNamed<domain::HaulResource>(m_target.Project(), "Truck");
        haulResource->maxDistance.Set(5000.0);
        return haulResource;
    });
    ImportInto();
    EXPECT_EQ(truck->maxDistance(), std::nullopt);
}

struct CalendarCase {
    const char* name;
    bool useDefaultCalendar;
    bool keepsTargetCalendar;
};

class TaskCalendarTest : public ImporterTest, public ::testing::WithParamInterface<CalendarCase> {};

TEST_P(TaskCalendarTest, ImportedTasksTakeTheirImportedCalendarUnlessTheSourceAsksForTheTargets)
{
    domain::Calendar* calendar = nullptr;
    Task* task = SourceTask("Cut", SourceLocation("Road"), SourceMaterial("Rock"));
    m_source.InTransaction([&] {
        calendar = domain::CreateCalendar(m_source.Project());
        calendar->name.Set("Night shift");
        task->calendar.Set(calendar);
        if (GetParam().useDefaultCalendar) {
            m_source.Project().SetDynamicProperty("import/useDefaultCalendar", true);
        }
    });
    ImportInto();
    Task* copy = m_target.Find<Task>(task->GetObjectId());
    ASSERT_NE(copy, nullptr);
    const domain::Calendar* imported = m_target.Find<domain::Calendar>(calendar->GetObjectId());
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(imported->GetName(), "Night shift");
    if (GetParam().keepsTargetCalendar) {
        EXPECT_EQ(copy->calendar(), m_target.Project().defaultCalendar());
    } else {
        EXPECT_EQ(copy->calendar(), imported);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TaskCalendarTest,
                         ::testing::Values(CalendarCase{"Imported", false, false},
                                           CalendarCase{"TargetDefault", true, true}),
                         [](const ::testing::TestParamInfo<CalendarCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

}  // namespace
}  // namespace mw::importexport::test
