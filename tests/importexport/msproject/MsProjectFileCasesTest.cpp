// What files of Microsoft Project itself hold and the reader must not lose: empty date
// texts, tasks on "the project's calendar", lags that reach out of the date range. Each
// case is checked on import and again after the writer and the reader have passed the
// imported plan through another file.

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <QString>

#include <gtest/gtest.h>

#include "domain/scheduling/Calendar.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "importexport/msproject/MsProjectWriter.h"
#include "msproject/MsProjectImportFixture.h"
#include "serialization/ObjectManager.h"

namespace mw::importexport::test::reader {
namespace {

using date::Date;

class MsProjectFileCasesTest : public MsProjectImportTest {
protected:
    /// Exports the imported project and imports that file into a new project.
    void RoundTrip()
    {
        const std::string path = m_dir.filePath("exported.xml").toStdString();
        ExportMsProjectXml(GetProject(), QString::fromStdString(path));
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        Renew();
        Import(text.str());
    }

    /// Schedules the imported plan, as the program does once the opening is committed.
    void Schedule() { GetProject().UpdateTimings(true); }

    std::vector<std::string> Repairs() const { return m_manager->GetObjectManager().GetRepairs(); }
};

TEST_F(MsProjectFileCasesTest, AnEmptyDateTextKeepsTheDate)
{
    struct Case {
        const char* name;
        const char* startText;
        const char* finishText;
        bool startKept;
        bool finishKept;
    };
    const Case cases[] = {
        {"empty texts", "", "", true, true},
        {"start text", "TBD", "", false, true},
        {"finish text", "", "next week", true, false},
    };
    XmlElement tasks("Tasks");
    int uid = 1;
    for (const Case& c : cases) {
        XmlElement task = Task(uid++, 1, c.name);
        task.Add("Start", "2024-03-04T08:00:00").Add("Finish", "2024-03-06T17:00:00").Add("Manual", 1);
        // Both forms of an empty element.
        task.AddRaw(*c.startText == '\0' ? "<StartText/>" : std::string("<StartText>") + c.startText + "</StartText>");
        task.AddRaw(std::string("<FinishText>") + c.finishText + "</FinishText>");
        tasks.Add(task);
    }
    Import({tasks});
    const auto check = [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const domain::Task& task = GetTask(c.name);
            EXPECT_EQ(task.startTime.Get() == Date(2024, 3, 4, 8, 0, 0), c.startKept) << task.startTime.Get();
            EXPECT_EQ(task.finishTime.Get() == Date(2024, 3, 6, 17, 0, 0), c.finishKept) << task.finishTime.Get();
        }
    };
    check();
    RoundTrip();
    SCOPED_TRACE("round trip");
    for (const Case& c : cases) {
        if (c.startKept && c.finishKept) {
            const domain::Task& task = GetTask(c.name);
            EXPECT_EQ(task.startTime.Get(), Date(2024, 3, 4, 8, 0, 0));
            EXPECT_EQ(task.finishTime.Get(), Date(2024, 3, 6, 17, 0, 0));
        }
    }
}

TEST_F(MsProjectFileCasesTest, AnUndatedTaskComesBackUndated)
{
    // The writer gives a task without dates a stand-in date with a text beside it; the text
    // must keep the stand-in out of the plan read back.
    Import({XmlElement("Tasks").Add(Task(1, 1, "undated").Add("Duration", "PT8H0M0S"))});
    ASSERT_FALSE(GetTask("undated").startTime.Get().IsValid());
    ASSERT_FALSE(GetTask("undated").finishTime.Get().IsValid());
    RoundTrip();
    EXPECT_FALSE(GetTask("undated").startTime.Get().IsValid()) << GetTask("undated").startTime.Get();
    EXPECT_FALSE(GetTask("undated").finishTime.Get().IsValid()) << GetTask("undated").finishTime.Get();
    EXPECT_EQ(GetTask("undated").duration.Get(), date::Hours(8));
}

TEST_F(MsProjectFileCasesTest, CalendarUidMinusOneIsTheProjectCalendar)
{
    // Cut 1 works two office days from Monday 08:00; Cut 2 follows it. Round the clock,
    // Cut 2 would run from Tuesday 17:00 to Wednesday 01:00.
    const auto file = [](bool header) {
        std::vector<XmlElement> children;
        if (header) {
            children.push_back(XmlElement("CalendarUID").SetText("1"));
        }
        children.push_back(XmlElement("Calendars").Add(Calendar(1, "Office").Add(OfficeWeekDays())));
        children.push_back(XmlElement("Tasks")
                               .Add(Task(1, 1, "Cut 1")
                                        .Add("CalendarUID", -1)
                                        .Add("Start", "2024-03-04T08:00:00")
                                        .Add("Finish", "2024-03-05T17:00:00"))
                               .Add(Task(2, 1, "Cut 2")
                                        .Add("CalendarUID", -1)
                                        .Add("Duration", "PT8H0M0S")
                                        .Add(Link(1, 1))));
        return children;
    };
    Import(file(true));
    const auto check = [&] {
        Schedule();
        const domain::Task& second = GetTask("Cut 2");
        ASSERT_NE(second.calendar.Get(), nullptr);
        EXPECT_EQ(second.calendar.Get()->name.Get(), "Office");
        EXPECT_EQ(GetTask("Cut 1").calendar.Get(), second.calendar.Get());
        EXPECT_EQ(GetTask("Cut 1").finishTime.Get(), Date(2024, 3, 5, 17, 0, 0));
        EXPECT_EQ(second.startTime.Get(), Date(2024, 3, 6, 8, 0, 0));
        EXPECT_EQ(second.finishTime.Get(), Date(2024, 3, 6, 17, 0, 0));
    };
    check();
    {
        SCOPED_TRACE("round trip");
        RoundTrip();
        check();
    }
    // Without a calendar in the header the project's calendar is the null calendar.
    Renew();
    Import(file(false));
    Schedule();
    EXPECT_EQ(GetTask("Cut 2").calendar.Get(), GetProject().nullCalendar.Get());
    EXPECT_EQ(GetTask("Cut 2").startTime.Get(), Date(2024, 3, 5, 17, 0, 0));
    EXPECT_EQ(GetTask("Cut 2").finishTime.Get(), Date(2024, 3, 6, 1, 0, 0));
}

TEST_F(MsProjectFileCasesTest, ALagPastTheEndOfTheDateRangeIsClampedWithANote)
{
    // Cut ends on Tuesday 2024-03-05 at midnight, round the clock, and starts a day before;
    // lags count in tenths of a minute. A lag of 2e9 tenths is some 380 years.
    const Date cutStart(2024, 3, 4, 0, 0, 0);
    const Date cutFinish(2024, 3, 5, 0, 0, 0);
    struct Case {
        const char* successor;
        int type;
        int lag;
        /// The delay the link keeps, in seconds of work time (round the clock).
        long long delay;
        bool clamped;
    };
    // The last second of the range starts no work, so a clamped lag ends one second before.
    const long long toEnd = (Date::GetMaximum() - cutFinish).GetTotalSeconds() - 1;
    const long long fromStartToEnd = (Date::GetMaximum() - cutStart).GetTotalSeconds() - 1;
    const Case cases[] = {
        {"far", 1, 2000000000, toEnd, true},
        // Start to start: from the predecessor's start.
        {"far from the start", 3, 2000000000, fromStartToEnd, true},
        {"near", 1, 4800, 28800, false},
        // No task starts before the range, so a lag before it bounds nothing: it stays.
        {"early", 1, -2000000000, -12000000000, false},
    };
    XmlElement tasks("Tasks");
    tasks.Add(Task(1, 1, "Cut").Add("Start", "2024-03-04T00:00:00").Add("Finish", "2024-03-05T00:00:00"));
    int uid = 2;
    for (const Case& c : cases) {
        tasks.Add(Task(uid++, 1, c.successor).Add("Duration", "PT0H0M0S").Add(Link(1, c.type, c.lag)));
    }
    Import({tasks});
    Schedule();
    std::vector<std::string> expectedNotes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.successor);
        const domain::Task& task = GetTask(c.successor);
        ASSERT_EQ(task.predecessors.Get().size(), 1u);
        EXPECT_EQ(task.predecessors.Get().front()->delay.Get().GetTotalSeconds(), c.delay);
        if (c.clamped) {
            // The clamped lag takes effect: the successor starts at the end of the range.
            EXPECT_EQ(task.startTime.Get(), Date::GetMaximum() - date::Seconds(1));
            expectedNotes.push_back(std::string("Task \"") + c.successor + "\": lag 3333333.3 h of the link from " +
                                    "Task \"Cut\" reaches past the end of the date range; clamped to " +
                                    std::to_string((c.delay + 180) / 3600) + " h");
        }
    }
    EXPECT_EQ(Repairs(), expectedNotes);

    // The file holds whole tenths of a minute: the lag comes back within 3 seconds of the
    // clamped one, and still inside the range.
    RoundTrip();
    Schedule();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("round trip ") + c.successor);
        const domain::Task& task = GetTask(c.successor);
        ASSERT_EQ(task.predecessors.Get().size(), 1u);
        EXPECT_LE(std::llabs(task.predecessors.Get().front()->delay.Get().GetTotalSeconds() - c.delay), 3);
        EXPECT_TRUE(task.startTime.Get().IsValid());
        if (c.clamped) {
            EXPECT_GE(task.startTime.Get(), Date::GetMaximum() - date::Seconds(4));
        }
    }
}

}  // namespace
}  // namespace mw::importexport::test::reader
