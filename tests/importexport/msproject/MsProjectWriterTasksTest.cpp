/*
 * Each test builds a small project in committed transactions, exports it to XML and reads the file
 * back as a tree of nodes, then compares the task elements with the model or with literal texts.
 * Objects are changed inside Change, and Export comes after the last change that the document has
 * to show. The node pointers that Tasks returns point into the exported document, so the document
 * stays in a local variable for as long as they are used.
 */
#include <algorithm>
#include <any>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/scheduling/Calendar.h"
#include "domain/tasks/Dependency.h"
#include "MsProjectWriterTest.h"
#include "serialization/StringConversion.h"

namespace mw::importexport::test {
namespace {

using domain::DependencyType;
using ConstraintType = domain::Task::ConstraintType;

class MsProjectWriterTasksTest : public MsProjectWriterTest {
protected:
    domain::Task& MakeNamedTask(const std::string& name, domain::Task* parent = nullptr)
    {
        domain::Task& task = MakeTask(parent);
        Change([&] { task.name.Set(name); });
        return task;
    }

    static std::vector<std::string> Names(const std::vector<const XmlNode*>& tasks)
    {
        std::vector<std::string> names;
        for (const XmlNode* task : tasks) {
            names.push_back(task->Text("Name"));
        }
        return names;
    }
};

TEST_F(MsProjectWriterTasksTest, EmptyProjectHasOnlyTheSummaryTask)
{
    const XmlNode document = Export();
    // Reads the Task elements directly, since the Tasks helper drops the first one, which is the
    // summary task checked here.
    const std::vector<const XmlNode*> tasks = document.Child("Tasks").All("Task");
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0]->ChildNames(), (std::vector<std::string>{"UID", "OutlineNumber", "OutlineLevel", "Priority"}));
    EXPECT_EQ(tasks[0]->Text("UID"), "0");
    EXPECT_EQ(tasks[0]->Text("OutlineNumber"), "0");
    EXPECT_EQ(tasks[0]->Text("OutlineLevel"), "0");
    EXPECT_EQ(tasks[0]->Text("Priority"), "900");
}

// Contrasts a task without a constraint type with one that has it. The first is written as manual,
// with ManualDuration and RemainingDuration; the second has Manual 0, a ConstraintType and a
// ConstraintDate instead, and neither of those two durations.
TEST_F(MsProjectWriterTasksTest, ElementsOfAManualAndAConstrainedTask)
{
    domain::Task& manual = MakeNamedTask("Manual");
    domain::Task& constrained = MakeNamedTask("Constrained");
    Change([&] {
        manual.startTime.Set(date::Date(2024, 4, 2, 8, 0, 0));
        manual.duration.Set(date::Hours(16.0));
        constrained.startTime.Set(date::Date(2024, 4, 3, 8, 0, 0));
        constrained.duration.Set(date::Hours(8.0));
        constrained.constraintType.Set(ConstraintType::MUST_START_ON);
        constrained.constraintDate.Set(date::Date(2024, 4, 3, 8, 0, 0));
    });
    const XmlNode document = Export();
    const std::vector<const XmlNode*> tasks = Tasks(document);
    ASSERT_EQ(tasks.size(), 2u);

    const XmlNode& first = *tasks[0];
    const std::vector<std::string> manualElements = {
        "Name",     "UID",        "OutlineNumber",  "OutlineLevel",      "WBS",         "GUID",        "ID",
        "Summary",  "IsSubproject", "Milestone",    "Start",             "Finish",      "Duration",
        "ManualDuration", "RemainingDuration", "CalendarUID", "Manual", "Estimated"};
    // Custom fields are taken out before the comparison, so their number and place don't matter,
    // while the order of the remaining names is still checked; remove keeps that order and erase
    // cuts off the leftover tail.
    std::vector<std::string> names = first.ChildNames();
    names.erase(std::remove(names.begin(), names.end(), "ExtendedAttribute"), names.end());
    EXPECT_EQ(names, manualElements);
    EXPECT_EQ(first.Text("Name"), "Manual");
    EXPECT_EQ(first.Text("UID"), std::to_string(manual.id.Get()));
    EXPECT_EQ(first.Text("OutlineNumber"), "1");
    EXPECT_EQ(first.Text("OutlineLevel"), "1");
    EXPECT_EQ(first.Text("WBS"), MakeValueText(manual.WBS.Get()));
    EXPECT_EQ(first.Text("GUID"), serialization::UuidToString(manual.GetObjectId()));
    EXPECT_EQ(first.Text("ID"), "1");
    EXPECT_EQ(first.Text("Summary"), "0");
    EXPECT_EQ(first.Text("IsSubproject"), "0");
    EXPECT_EQ(first.Text("Milestone"), "0");
    EXPECT_EQ(first.Text("Start"), "2024-04-02T08:00:00");
    // No finish is set in this test, so the expected text comes from the task's own finish time.
    EXPECT_EQ(first.Text("Finish"), MakeValueText(manual.finishTime.Get()));
    EXPECT_EQ(first.Text("Duration"), "PT16H0M0S");
    EXPECT_EQ(first.Text("ManualDuration"), "PT16H0M0S");
    EXPECT_EQ(first.Text("RemainingDuration"), "PT16H0M0S");
    EXPECT_EQ(first.Text("CalendarUID"), std::to_string(manual.calendar.Get()->id.Get()));
    EXPECT_EQ(first.Text("Manual"), "1");
    EXPECT_EQ(first.Text("Estimated"), "0");

    const XmlNode& second = *tasks[1];
    names = second.ChildNames();
    names.erase(std::remove(names.begin(), names.end(), "ExtendedAttribute"), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Name", "UID", "OutlineNumber", "OutlineLevel", "WBS", "GUID", "ID",
                                                "Summary", "IsSubproject", "Milestone", "Start", "Finish", "ConstraintType",
                                                "ConstraintDate", "Duration", "CalendarUID", "Manual", "Estimated"}));
    EXPECT_EQ(second.Text("ID"), "2");
    EXPECT_EQ(second.Text("ConstraintType"), "2");
    EXPECT_EQ(second.Text("ConstraintDate"), "2024-04-03T08:00:00");
    EXPECT_EQ(second.Text("Duration"), "PT8H0M0S");
    EXPECT_EQ(second.Text("Manual"), "0");
}

TEST_F(MsProjectWriterTasksTest, ConstraintNumbers)
{
    struct Case {
        ConstraintType type;
        const char* written;
    };
    const Case cases[] = {
        {ConstraintType::AS_SOON_AS_POSSIBLE, "0"},    {ConstraintType::AS_LATE_AS_POSSIBLE, "1"},
        {ConstraintType::MUST_FINISH_ON, "3"},         {ConstraintType::START_NO_EARLIER_THAN, "4"},
        {ConstraintType::START_NO_LATER_THAN, "5"},    {ConstraintType::FINISH_NO_EARLIER_THAN, "6"},
        {ConstraintType::FINISH_NO_LATER_THAN, "7"},
    };
    std::vector<domain::Task*> tasks;
    for (const Case& test : cases) {
        domain::Task& task = MakeTask();
        Change([&] {
            task.startTime.Set(date::Date(2024, 4, 2, 8, 0, 0));
            task.duration.Set(date::Hours(8.0));
            task.constraintType.Set(test.type);
        });
        tasks.push_back(&task);
    }
    const XmlNode document = Export();
    const std::vector<const XmlNode*> written = Tasks(document);
    // Tasks without a Gantt row are written in creation order, so entry i belongs to cases[i]. The
    // size check must be fatal, because the loop indexes cases by the number of written tasks.
    ASSERT_EQ(written.size(), std::size(cases));
    for (std::size_t i = 0; i < written.size(); ++i) {
        SCOPED_TRACE(cases[i].written);
        EXPECT_EQ(written[i]->Text("ConstraintType"), cases[i].written);
        // None of these tasks has a constraint date, and a date that is none is left out.
        EXPECT_FALSE(written[i]->Has("ConstraintDate"));
        EXPECT_FALSE(written[i]->Has("ManualDuration"));
        EXPECT_EQ(written[i]->Text("Manual"), "0");
    }
}

// An invalid date or duration isn't simply dropped. The duration is replaced by an empty
// DurationText and a RemainingDuration of 24 hours, and each date by the time of the export
// together with the text NA.
TEST_F(MsProjectWriterTasksTest, MissingDatesAndDurations)
{
    domain::Task& task = MakeNamedTask("Undated");
    Change([&] {
        task.duration.Set(date::TimeDuration());
        task.startTime.Set(date::Date());
    });
    ASSERT_FALSE(task.duration.Get().IsValid());
    // The fallback time is the moment of export, which can't be known exactly; the clock readings
    // before and after the call enclose it.
    const date::Date before = date::Date::Now();
    const XmlNode document = Export();
    const date::Date after = date::Date::Now();
    // The vector from Tasks ends with this statement, yet the reference stays valid, because the
    // node itself belongs to document.
    const XmlNode& written = *Tasks(document).at(0);
    EXPECT_EQ(written.Text("RemainingDuration"), "PT24H0M0S");
    EXPECT_TRUE(written.Has("DurationText"));
    EXPECT_EQ(written.Text("DurationText"), "");
    EXPECT_FALSE(written.Has("Duration"));
    EXPECT_FALSE(written.Has("ManualDuration"));
    // With the model's dates still invalid after the commit, the times below can only come from
    // the export.
    ASSERT_FALSE(task.startTime.Get().IsValid());
    ASSERT_FALSE(task.finishTime.Get().IsValid());
    for (const char* element : {"Start", "Finish"}) {
        SCOPED_TRACE(element);
        EXPECT_EQ(written.Text(std::string(element) + "Text"), "NA");
        const std::string time = written.Text(element);
        // Comparing as text works because the format has a fixed width and runs from year down to
        // second, so alphabetical order is time order. The bounds are inclusive, as an export
        // within one second gives equal texts.
        EXPECT_GE(time, MakeValueText(before));
        EXPECT_LE(time, MakeValueText(after));
    }
    const std::vector<std::string> names = written.ChildNames();
    const auto start = std::find(names.begin(), names.end(), "Start");
    ASSERT_NE(start, names.end());
    // The eight names from Start to Manual fix the places of the texts: StartText and FinishText
    // directly follow their dates, and DurationText follows RemainingDuration.
    EXPECT_EQ(std::vector<std::string>(start, start + 8),
              (std::vector<std::string>{"Start", "StartText", "Finish", "FinishText", "RemainingDuration",
                                        "DurationText", "CalendarUID", "Manual"}));

    // A dated task has neither text.
    Change([&] {
        task.startTime.Set(date::Date(2024, 4, 2, 8, 0, 0));
        task.duration.Set(date::Hours(8.0));
    });
    const XmlNode datedDocument = Export();
    const XmlNode dated = *Tasks(datedDocument).at(0);
    EXPECT_FALSE(dated.Has("StartText"));
    EXPECT_FALSE(dated.Has("FinishText"));
    EXPECT_FALSE(dated.Has("DurationText"));
    EXPECT_EQ(dated.Text("Start"), "2024-04-02T08:00:00");
}

// Siblings with an integer row come first, by ascending row, and those without one follow in
// creation order; a task's children come straight after it. Under Summary, rows 2 and 5 thus
// precede the two tasks without a row, and Deep stands between Row 5 and No row 1.
TEST_F(MsProjectWriterTasksTest, OutlineAndSiblingOrder)
{
    domain::Task& summary = MakeNamedTask("Summary");
    domain::Task& row5 = MakeNamedTask("Row 5", &summary);
    domain::Task& row2 = MakeNamedTask("Row 2", &summary);
    MakeNamedTask("No row 1", &summary);
    domain::Task& none2 = MakeNamedTask("No row 2", &summary);
    MakeNamedTask("Deep", &row5);
    domain::Task& top = MakeNamedTask("Top");
    Change([&] {
        row5.SetDynamicProperty("GanttView/row", std::any(5));
        row2.SetDynamicProperty("GanttView/row", std::any(2));
        // A row that is no int counts as none.
        none2.SetDynamicProperty("GanttView/row", std::any(std::string("1")));
        // Zero is a row like any other: Top was created last but goes ahead of Summary, which has
        // none.
        top.SetDynamicProperty("GanttView/row", std::any(0));
    });
    const XmlNode document = Export();
    const std::vector<const XmlNode*> tasks = Tasks(document);
    EXPECT_EQ(Names(tasks),
              (std::vector<std::string>{"Top", "Summary", "Row 2", "Row 5", "Deep", "No row 1", "No row 2"}));
    std::vector<std::string> levels;
    std::vector<std::string> numbers;
    std::vector<std::string> ids;
    std::vector<std::string> summaries;
    for (const XmlNode* task : tasks) {
        levels.push_back(task->Text("OutlineLevel"));
        numbers.push_back(task->Text("OutlineNumber"));
        ids.push_back(task->Text("ID"));
        summaries.push_back(task->Text("Summary"));
    }
    EXPECT_EQ(levels, (std::vector<std::string>{"1", "1", "2", "2", "3", "2", "2"}));
    // The position in the tree, in the order of the document.
    EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "2.1", "2.2", "2.2.1", "2.3", "2.4"}));
    // IDs count on through the whole tree in document order, unlike the outline numbers, which
    // restart below each parent.
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}));
    EXPECT_EQ(summaries, (std::vector<std::string>{"0", "1", "0", "1", "0", "0", "0"}));
    // The Gantt row is the view's, not a field of the document.
    EXPECT_EQ(Attribute(document, *tasks[0], "TAVRIK/GanttView/row"), "(none)");
    // Without this check the loop below would pass on an empty list of definitions and prove
    // nothing.
    EXPECT_TRUE(document.Child("ExtendedAttributes").children.size() > 0);
    for (const XmlNode* definition : document.Child("ExtendedAttributes").All("ExtendedAttribute")) {
        EXPECT_EQ(definition->Text("Alias").find("GanttView"), std::string::npos);
    }
}

// Nine dependencies lead into one successor, each from a predecessor of its own. The links must
// come out in the order of creation, so link i is compared with cases[i].
TEST_F(MsProjectWriterTasksTest, PredecessorLinks)
{
    struct Case {
        DependencyType type;
        date::TimeDuration delay;
        const char* type_;
        const char* lag;
    };
    // LinkLag counts steps of six seconds: one hour gives 600 and 1.5 minutes give 15. Fractions
    // round to the nearest step, halves away from zero, so 9 seconds (1.5 steps) become 2, minus 9
    // seconds become -2 and 2 seconds become 0. Four million hours would be 2,400,000,000 steps,
    // beyond a signed 32-bit integer, so the value stops at the limit.
    const Case cases[] = {
        {DependencyType::FinishStart, date::Hours(1.0), "1", "600"},
        {DependencyType::FinishStart, date::Seconds(9), "1", "2"},
        {DependencyType::FinishStart, -date::Seconds(9), "1", "-2"},
        {DependencyType::FinishStart, date::Seconds(2), "1", "0"},
        {DependencyType::FinishFinish, date::Seconds(0), "0", "0"},
        {DependencyType::StartFinish, date::Minutes(1.5), "2", "15"},
        {DependencyType::StartStart, -date::Hours(2.0), "3", "-1200"},
        // Beyond what the format's integer holds.
        {DependencyType::FinishStart, date::Hours(4.0e6), "1", "2147483647"},
        {DependencyType::FinishStart, -date::Hours(4.0e6), "1", "-2147483648"},
    };
    domain::Task& successor = MakeNamedTask("Successor");
    std::vector<domain::Task*> predecessors;
    for (const Case& test : cases) {
        domain::Task& predecessor = MakeTask();
        Change([&] {
            (new domain::Dependency(predecessor, successor, test.type, test.delay, true, true))->NotifyCreated();
        });
        predecessors.push_back(&predecessor);
    }
    const XmlNode document = Export();
    const XmlNode* written = nullptr;
    for (const XmlNode* task : Tasks(document)) {
        if (task->Text("Name") == "Successor") {
            written = task;
        }
    }
    ASSERT_NE(written, nullptr);
    const std::vector<const XmlNode*> links = written->All("PredecessorLink");
    ASSERT_EQ(links.size(), std::size(cases));
    for (std::size_t i = 0; i < links.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(links[i]->ChildNames(),
                  (std::vector<std::string>{"PredecessorUID", "Type", "LinkLag", "CrossProject"}));
        EXPECT_EQ(links[i]->Text("PredecessorUID"), std::to_string(predecessors[i]->id.Get()));
        EXPECT_EQ(links[i]->Text("Type"), cases[i].type_);
        EXPECT_EQ(links[i]->Text("LinkLag"), cases[i].lag);
        EXPECT_EQ(links[i]->Text("CrossProject"), "0");
    }
    // Links are part of their successor only.
    for (const XmlNode* task : Tasks(document)) {
        // Comparing pointers works since both calls of Tasks point into the same document.
        if (task != written) {
            EXPECT_FALSE(task->Has("PredecessorLink"));
        }
    }
}

}  // namespace
}  // namespace mw::importexport::test
