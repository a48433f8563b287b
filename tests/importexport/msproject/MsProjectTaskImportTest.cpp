// Tasks and predecessor links of a Microsoft Project XML file.

#include <any>
#include <climits>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <boost/lexical_cast.hpp>

#include <gtest/gtest.h>

#include "domain/scheduling/Calendar.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "importexport/msproject/MsProjectReader.h"
#include "msproject/MsProjectImportFixture.h"
#include "serialization/Color.h"
#include "serialization/StringConversion.h"

namespace mw::importexport::test::reader {
namespace {

using date::Date;
using domain::DependencyType;
using ConstraintType = domain::Task::ConstraintType;

/// Each task as "name<parent", top-level tasks as "name<", in pre-order.
std::string OutlineText(const domain::Project& project)
{
    // Pre-order makes the text show sibling order as well as parentage: "B< C<B D<B" is a
    // top-level B with C and D under it, in that order.
    std::string text;
    for (const domain::Task* task : project.GetTasks(true)) {
        // A task directly under the project's root counts as top-level, just like one without a
        // parent, so the root's own name never appears in the text.
        const domain::Task* parent = task->GetTaskParent();
        text += (text.empty() ? "" : " ") + task->name.Get() + "<" +
                (parent == nullptr || parent == project.rootTask.Get() ? "" : parent->name.Get());
    }
    return text;
}

/// The links into `task` as "predecessor type delay-in-seconds", in order.
std::string PredecessorsText(const domain::Task& task)
{
    // The type is printed as the number of the domain enum, which differs from the number in the
    // file. File types 0, 1, 2 and 3 print as 0, 2, 1 and 3, so an ordinary finish-to-start link,
    // 1 in the file, reads "A 2 0".
    std::string text;
    for (const domain::Dependency* link : task.predecessors.Get()) {
        text += (text.empty() ? "" : ", ") + link->GetPredecessor()->name.Get() + " " +
                std::to_string(static_cast<int>(link->type.Get())) + " " +
                std::to_string(link->delay.Get().GetTotalSeconds());
    }
    return text;
}

TEST_F(MsProjectImportTest, OutlineLevelsBuildTheTree)
{
    struct Case {
        const char* name;
        std::vector<std::optional<int>> levels;  // the tasks are named A, B, C, ...
        const char* outline;
    };
    // A task goes under the nearest earlier task with a lower level. In the row with skipped
    // levels, B at 3 goes under A at 1, C at 4 under B, D at 2 closes both and returns to A, and E
    // at 3 goes under D. In the first row the level 0 task is left out of the project and its
    // followers become top-level.
    const Case cases[] = {
        {"summary task first", {0, 1, 2, 2, 1, 2}, "B< C<B D<B E< F<E"},
        {"no level is top level", {std::nullopt, 1, std::nullopt}, "A< B< C<"},
        {"skipped levels", {1, 3, 4, 2, 3}, "A< B<A C<B D<A E<D"},
        {"repeated levels", {1, 2, 2, 2}, "A< B<A C<A D<A"},
        {"negative level empties the stack", {1, 2, -1, 2, 1}, "A< B<A C< D<C E<"},
        {"not a number is top level", {1, 2, std::nullopt, 2}, "A< B<A C< D<C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows reuse the names A, B, C and so on, so each needs a project of its own.
        // Otherwise tasks of earlier rows would show up in the outline text.
        Renew();
        XmlElement tasks("Tasks");
        // UIDs start at 0, so A has UID 0 in every row. It is still imported in all rows but the
        // first, which shows that UID 0 alone does not make a task the project summary.
        int uid = 0;
        for (const std::optional<int>& level : c.levels) {
            const std::string name(1, static_cast<char>('A' + uid));
            XmlElement task("Task");
            task.Add("UID", uid).Add("Name", name);
            // An empty level means one of two things, told apart by the row's name: no
            // OutlineLevel element, or one whose text is not a number. Renaming that row here or
            // in the table alone would quietly turn its case into the first kind.
            if (level) {
                task.Add("OutlineLevel", *level);
            } else if (std::string(c.name) == "not a number is top level") {
                task.Add("OutlineLevel", "two");
            }
            tasks.Add(task);
            ++uid;
        }
        Import({tasks});
        EXPECT_EQ(OutlineText(GetProject()), c.outline);
    }
}

TEST_F(MsProjectImportTest, TaskValuesAreRead)
{
    Import({XmlElement("Tasks")
                .Add(Task(1, 1, "Earthworks")
                         .Add("GUID", "6F9619FF-8B86-4011-B42D-00C04FC964FF")
                         .Add("WBS", "1.4")
                         .Add("Notes", "Dig <deep> & wide")
                         .Add("Milestone", 1)
                         .Add("ConstraintType", 4)
                         .Add("ConstraintDate", "2024-03-11T08:00:00")
                         .Add("ActualStart", "2024-03-04T08:00:00")
                         .Add("ActualFinish", "2024-03-05T17:00:00"))
                .Add(Task(2, 1))});
    const domain::Task& task = GetTask("Earthworks");
    EXPECT_FALSE(task.autoname.Get());
    // The file has the GUID in capitals and the expected text is in lower case, so the comparison
    // is of the parsed value and not of its spelling.
    EXPECT_EQ(task.GetObjectId(), serialization::UuidFromString("6f9619ff-8b86-4011-b42d-00c04fc964ff"));
    EXPECT_EQ(task.WBS.GetStored(), "1.4");
    EXPECT_EQ(task.comment.Get(), "Dig <deep> & wide");
    EXPECT_TRUE(task.milestone.Get());
    // The file's constraint type 4 stands for "start no earlier than", and ConstraintDate supplies
    // the date that goes with it.
    EXPECT_EQ(task.constraintType.Get(), ConstraintType::START_NO_EARLIER_THAN);
    EXPECT_EQ(task.constraintDate.Get(), Date(2024, 3, 11, 8, 0, 0));
    EXPECT_EQ(task.actualStartTime.Get(), Date(2024, 3, 4, 8, 0, 0));
    EXPECT_EQ(task.actualFinishTime.Get(), Date(2024, 3, 5, 17, 0, 0));
    // Every task names its calendar: none named is the null calendar, not the default one.
    EXPECT_EQ(task.calendar.Get(), GetProject().nullCalendar.Get());

    // The second task was written without a name, so it cannot be looked up by one. It is taken by
    // position instead, which needs the size check first.
    const std::vector<domain::Task*> tasks = GetProject().GetTasks(true);
    ASSERT_EQ(tasks.size(), 2u);
    const domain::Task& unnamed = *tasks[1];
    // With no Name element the task keeps an automatic name, while the named task above has that
    // flag cleared. Absent Milestone and ConstraintType elements likewise leave false and no
    // constraint.
    EXPECT_TRUE(unnamed.autoname.Get());
    EXPECT_FALSE(unnamed.milestone.Get());
    EXPECT_EQ(unnamed.constraintType.Get(), ConstraintType::NO_CONSTRAINT);
}

TEST_F(MsProjectImportTest, ValuesReadAsTheTreeReaderReadsTheirText)
{
    // Texts split by comments and CDATA join; numbers and flags in any form the stream
    // translator takes convert, any other form counts as absent.
    Import({XmlElement("Tasks")
                .Add(XmlElement("Task")
                         .Add("UID", " +7 ")
                         .AddRaw("<Name>Cut<!-- and -->&amp;fill<![CDATA[ <north>]]></Name>")
                         .Add("OutlineLevel", "01")
                         .Add("Milestone", "true")
                         .Add("ConstraintType", "4 ")
                         .Add("WBS", "")
                         .AddRaw("<Notes>first</Notes><Notes>second</Notes>"))
                .Add(Task(3, 1, "Load"))
                .Add(XmlElement("Task")
                         .Add("UID", "008")
                         .Add("Name", "Haul")
                         .Add("OutlineLevel", "2x")
                         .Add("Milestone", "yes")
                         .Add("ConstraintType", "99999999999")
                         .Add(XmlElement("PredecessorLink")
                                  .Add("PredecessorUID", "\t7\n")
                                  .Add("Type", "+1")
                                  .Add("LinkLag", "-0600"))
                         .Add(XmlElement("PredecessorLink").Add("PredecessorUID", 3).Add("Type", 1).Add("LinkLag",
                                                                                                     "6e2")))});
    // The name is put together from plain text, an escaped ampersand and a CDATA section, with the
    // comment dropped. "01" reads as level 1. "2x" is no number, so Haul is top-level; read as 2
    // it would have gone under Load.
    EXPECT_EQ(OutlineText(GetProject()), "Cut&fill <north>< Load< Haul<");
    const domain::Task& cut = GetTask("Cut&fill <north>");
    EXPECT_TRUE(cut.milestone.Get());
    // The trailing blank in "4 " does no harm, nor do the blanks and the plus sign in the UID " +7
    // ".
    EXPECT_EQ(cut.constraintType.Get(), ConstraintType::START_NO_EARLIER_THAN);
    EXPECT_EQ(cut.WBS.GetStored(), "");
    // Of two Notes elements the first counts, and they are not joined. Joining applies to pieces
    // inside one element.
    EXPECT_EQ(cut.comment.Get(), "first");
    const domain::Task& haul = GetTask("Haul");
    // "yes" is not a form the flag reader takes, so it counts as absent and leaves the default,
    // whereas "true" was accepted for Cut.
    EXPECT_FALSE(haul.milestone.Get());
    // 99999999999 does not fit an int. It is treated as no value at all, and not cut down to some
    // other constraint type.
    EXPECT_EQ(haul.constraintType.Get(), ConstraintType::NO_CONSTRAINT);
    // The UID text with a tab and a line break still finds task 7. "-0600" is decimal despite its
    // leading zero: -600 tenths of a minute are -3600 seconds. "6e2" is no whole number, so the
    // second link stays but has no lag.
    EXPECT_EQ(PredecessorsText(haul), "Cut&fill <north> 2 -3600, Load 2 0");
}

TEST_F(MsProjectImportTest, EachTaskOfALongPlanGetsTheValuesAndLinksOfItsOwnElement)
{
    // Enough tasks that the reader takes them in several slices: every task follows the one
    // before it, every fifth one also the first task; every seventh name and note is joined
    // from pieces, every eleventh task repeats its name (the first counts).
    constexpr int kTasks = 700;
    XmlElement tasks("Tasks");
    // The vectors are indexed by UID, so slot 0 stays unused and they have one element more than
    // there are tasks.
    std::vector<std::string> names(kTasks + 1);
    std::vector<std::string> notes(kTasks + 1);
    std::vector<std::string> expected(kTasks + 1);
    for (int uid = 1; uid <= kTasks; ++uid) {
        names[std::size_t(uid)] = "T" + std::to_string(uid) + (uid % 7 == 0 ? " joined" : "");
        notes[std::size_t(uid)] = "note " + std::to_string(uid) + (uid % 7 == 0 ? " & more" : "");
        XmlElement task("Task");
        task.Add("UID", uid).Add("OutlineLevel", 1);
        if (uid % 7 == 0) {
            // The pieces join to "T7 joined" and "note 7 & more" for UID 7, the same texts that
            // were put into the expected vectors above. Joined and plain values alternate, so text
            // kept over from one task would show in another.
            task.AddRaw("<Name>T" + std::to_string(uid) + "<!-- x --><![CDATA[ joined]]></Name>");
            task.AddRaw("<Notes>note " + std::to_string(uid) + " <![CDATA[&]]> more</Notes>");
        } else {
            task.Add("Name", names[std::size_t(uid)]).Add("Notes", notes[std::size_t(uid)]);
        }
        // The extra element comes after the real name and must be ignored. If the last one
        // counted, the lookup by name further down would not find these tasks. UID 77 has both a
        // joined and a repeated name.
        if (uid % 11 == 0) {
            task.Add("Name", "second name");
        }
        std::string& links = expected[std::size_t(uid)];
        if (uid > 1) {
            // The lag grows with the UID, so no two tasks share it and a link given to the wrong
            // task is noticed. UID 2 gets 20 tenths of a minute, which is 120 seconds, matching
            // uid * 60.
            task.Add(Link(uid - 1, 1, uid * 10));
            links = names[std::size_t(uid - 1)] + " " + std::to_string(static_cast<int>(DependencyType::FinishStart)) +
                    " " + std::to_string(uid * 60);
        }
        if (uid > 2 && uid % 5 == 0) {
            // Added after the link to the previous task, and expected after it too: the order of
            // links in the file is part of what is checked. UID 5 thus has "T4 2 300, T1 3 0".
            task.Add(Link(1, 3, 0));
            links += ", T1 " + std::to_string(static_cast<int>(DependencyType::StartStart)) + " 0";
        }
        tasks.Add(std::move(task));
    }
    Import({tasks});
    ASSERT_EQ(GetProject().GetTasks(true).size(), std::size_t(kTasks));
    for (int uid = 1; uid <= kTasks; ++uid) {
        // Looking tasks up by name and not by position ties each note and link list to the element
        // it was written in.
        const domain::Task& task = GetTask(names[std::size_t(uid)]);
        EXPECT_EQ(task.comment.Get(), notes[std::size_t(uid)]) << uid;
        EXPECT_EQ(PredecessorsText(task), expected[std::size_t(uid)]) << uid;
    }
}

TEST_F(MsProjectImportTest, ConstraintTypes)
{
    struct Case {
        std::optional<int> type;
        bool manual;
        ConstraintType expected;
    };
    // Types 0 to 7 are the valid range, so 8 and -1 test the values just outside it and give no
    // constraint. The last row shows that a manual task ignores a type that is valid by itself.
    const Case cases[] = {
        {std::nullopt, false, ConstraintType::NO_CONSTRAINT},
        {0, false, ConstraintType::AS_SOON_AS_POSSIBLE},
        {2, false, ConstraintType::MUST_START_ON},
        {7, false, ConstraintType::FINISH_NO_LATER_THAN},
        {8, false, ConstraintType::NO_CONSTRAINT},
        {-1, false, ConstraintType::NO_CONSTRAINT},
        {2, true, ConstraintType::NO_CONSTRAINT},
    };
    XmlElement tasks("Tasks");
    int uid = 1;
    for (const Case& c : cases) {
        XmlElement task = Task(uid, 1, "T" + std::to_string(uid));
        if (c.type) {
            task.Add("ConstraintType", *c.type);
        }
        // Manual is written for all rows, as 0 or 1, so the automatic rows cover an explicit 0 and
        // not an absent element.
        task.Add("Manual", c.manual ? 1 : 0);
        tasks.Add(task);
        ++uid;
    }
    Import({tasks});
    uid = 1;
    // The second pass counts UIDs as the first did, so task T1 belongs to the first row, T2 to the
    // next and so on. A row may be added anywhere without other changes.
    for (const Case& c : cases) {
        EXPECT_EQ(GetTask("T" + std::to_string(uid)).constraintType.Get(), c.expected) << "task " << uid;
        ++uid;
    }
}

TEST_F(MsProjectImportTest, DatesSuppressTheDurationAndTextsSuppressTheDates)
{
    Import({XmlElement("Tasks")
                .Add(Task(1, 1, "dated")
                         .Add("Start", "2024-03-04T08:00:00")
                         .Add("Finish", "2024-03-08T17:00:00")
                         .Add("Duration", "PT3H0M0S"))
                .Add(Task(2, 1, "duration only").Add("Duration", "PT36H30M0S"))
                .Add(Task(3, 1, "start text")
                         .Add("Start", "2024-03-04T08:00:00")
                         .Add("StartText", "about then")
                         .Add("Duration", "PT2H0M0S"))
                .Add(Task(4, 1, "finish only").Add("Finish", "2024-03-08T17:00:00").Add("Duration", "PT2H0M0S"))
                .Add(Task(5, 1, "empty duration").Add("Duration", ""))
                .Add(Task(6, 1, "days").Add("Duration", "P2DT0H0M0S"))});
    const domain::Task& dated = GetTask("dated");
    EXPECT_EQ(dated.startTime.Get(), Date(2024, 3, 4, 8, 0, 0));
    EXPECT_EQ(dated.finishTime.Get(), Date(2024, 3, 8, 17, 0, 0));
    // The two dates lie 105 hours apart, so a duration of 3 hours could come only from the
    // Duration element, which must be ignored when dates are given.
    EXPECT_NE(dated.duration.Get(), date::Hours(3));
    // With no dates the element does count: 36 hours are 129600 seconds and 30 minutes are 1800,
    // together 131400.
    EXPECT_EQ(GetTask("duration only").duration.Get(), date::Seconds(131400));
    // A StartText marks the start as free text, so the Start beside it is not used. The duration,
    // no longer displaced by a date, applies again.
    EXPECT_NE(GetTask("start text").startTime.Get(), Date(2024, 3, 4, 8, 0, 0));
    EXPECT_EQ(GetTask("start text").duration.Get(), date::Hours(2));
    EXPECT_EQ(GetTask("finish only").finishTime.Get(), Date(2024, 3, 8, 17, 0, 0));
    // A finish alone is enough to displace the duration; it does not take a start as well.
    EXPECT_NE(GetTask("finish only").duration.Get(), date::Hours(2));
    // An empty text and one with a day part both give zero. "P2DT0H0M0S" is not read as two days.
    EXPECT_EQ(GetTask("empty duration").duration.Get(), date::Seconds(0));
    EXPECT_EQ(GetTask("days").duration.Get(), date::Seconds(0));
}

TEST_F(MsProjectImportTest, AManualTaskKeepsItsDatesOutsideItsCalendar)
{
    // 2024-03-09 is a Saturday, off in the office week.
    Import({XmlElement("Calendars").Add(Calendar(1, "Office").Add(OfficeWeekDays())),
            XmlElement("Tasks")
                .Add(Task(1, 1, "manual weekend").Add("CalendarUID", 1).Add("Start", "2024-03-09T10:00:00").Add("Manual", 1))
                .Add(Task(2, 1, "manual weekday").Add("CalendarUID", 1).Add("Start", "2024-03-04T08:00:00").Add("Manual", 1))
                .Add(Task(3, 1, "automatic weekend").Add("CalendarUID", 1).Add("Start", "2024-03-09T10:00:00"))
                .Add(Task(4, 1, "manual finish on the weekend")
                         .Add("CalendarUID", 1)
                         .Add("Start", "2024-03-04T08:00:00")
                         .Add("Finish", "2024-03-09T10:00:00")
                         .Add("Manual", 1))});
    const domain::Calendar& office = GetCalendar("Office");
    const domain::Task& weekend = GetTask("manual weekend");
    // The start falls on a free Saturday. Keeping the office calendar would move it, so the task
    // gives up its calendar to keep its date.
    EXPECT_EQ(weekend.calendar.Get(), GetProject().nullCalendar.Get());
    EXPECT_EQ(weekend.startTime.Get(), Date(2024, 3, 9, 10, 0, 0));
    const domain::Task& weekday = GetTask("manual weekday");
    // Monday at 8:00 is work time, so nothing has to give and the manual task stays on the
    // calendar it names.
    EXPECT_EQ(weekday.calendar.Get(), &office);
    EXPECT_EQ(weekday.startTime.Get(), Date(2024, 3, 4, 8, 0, 0));
    const domain::Task& automatic = GetTask("automatic weekend");
    EXPECT_EQ(automatic.calendar.Get(), &office);
    // The same Saturday start as the manual task, but this one keeps the calendar and gives up the
    // date: it moves to the next work time, Monday 11 March at 8:00.
    EXPECT_EQ(automatic.startTime.Get(), Date(2024, 3, 11, 8, 0, 0));
    // The start fits the calendar, the finish does not: both are set again without it.
    const domain::Task& finish = GetTask("manual finish on the weekend");
    EXPECT_EQ(finish.calendar.Get(), GetProject().nullCalendar.Get());
    EXPECT_EQ(finish.startTime.Get(), Date(2024, 3, 4, 8, 0, 0));
    EXPECT_EQ(finish.finishTime.Get(), Date(2024, 3, 9, 10, 0, 0));
}

TEST_F(MsProjectImportTest, TasksOnSeveralCalendarsSnapEachToItsOwn)
{
    // The work-time tables of the calendars that tasks name are built before the tasks are
    // read; each task must still land where its own calendar puts it. 2024-03-09 is a
    // Saturday.
    const auto oneDayWeek = [](int workingDay, const char* from, const char* to) {
        // Day numbers run from 1 for Sunday to 7 for Saturday. All seven days are written, with
        // six of them explicitly non-working, so a calendar has just the one span to which a start
        // can move.
        XmlElement weekDays("WeekDays");
        for (int day = 1; day <= 7; ++day) {
            weekDays.Add(day == workingDay ? WeekDay(day, true, {{{from, to}}}) : WeekDay(day, false));
        }
        return weekDays;
    };
    struct Case {
        int calendarUid;
        const char* name;
        Date start;
    };
    // All tasks ask for Saturday 9 March at 6:00, when none of the calendars works. Office moves
    // that to Monday at 8:00, Saturdays to 8:00 the same day, and Sundays to the next day at
    // 10:00, so a task on a wrong calendar shows a wrong start.
    const Case cases[] = {
        {1, "Office", Date(2024, 3, 11, 8, 0, 0)},
        {2, "Saturdays", Date(2024, 3, 9, 8, 0, 0)},
        {3, "Sundays", Date(2024, 3, 10, 10, 0, 0)},
    };
    XmlElement tasks("Tasks");
    int uid = 0;
    // Two rounds put the calendars in the order 1, 2, 3, 1, 2, 3. Neighbouring tasks never share a
    // calendar, and each calendar is used again after others have been in between.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            ++uid;
            tasks.Add(Task(uid, 1, c.name + std::to_string(round))
                          .Add("CalendarUID", c.calendarUid)
                          .Add("Start", "2024-03-09T06:00:00"));
        }
    }
    Import({XmlElement("Calendars")
                .Add(Calendar(1, "Office").Add(OfficeWeekDays()))
                .Add(Calendar(2, "Saturdays").Add(oneDayWeek(7, "08:00:00", "12:00:00")))
                .Add(Calendar(3, "Sundays").Add(oneDayWeek(1, "10:00:00", "14:00:00"))),
            tasks});
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            const domain::Task& task = GetTask(c.name + std::to_string(round));
            EXPECT_EQ(task.calendar.Get(), &GetCalendar(c.name)) << c.name;
            EXPECT_EQ(task.startTime.Get(), c.start) << c.name;
        }
    }
}

TEST_F(MsProjectImportTest, EachTaskGetsAnOpaqueColourOfItsOwn)
{
    XmlElement tasks("Tasks");
    for (int uid = 1; uid <= 8; ++uid) {
        tasks.Add(Task(uid, 1, "T" + std::to_string(uid)));
    }
    Import({tasks});
    std::set<std::uint32_t> colours;
    for (const domain::Task* task : GetProject().GetTasks(true)) {
        // The cast throws if the property holds anything but a Color, so a colour stored under
        // another type fails the test as well.
        const auto colour = std::any_cast<serialization::Color>(task->GetPropertyValue("color"));
        EXPECT_EQ(colour.GetAlpha(), 255);
        colours.insert(colour.GetValue());
    }
    // Eight draws of 24 bits that repeat would be a broken generator.
    EXPECT_EQ(colours.size(), 8u);
}

TEST_F(MsProjectImportTest, DurationTexts)
{
    struct Case {
        const char* text;
        int seconds;
    };
    // Texts without the full PT, H, M and S frame, such as "8h" or "PT8H", give zero and raise no
    // error. 596523 hours are 2147482800 seconds, the last full hour that fits a 32-bit int.
    const Case cases[] = {
        {"PT8H0M0S", 28800}, {"PT36H30M0S", 131400}, {"PT1H2M3S", 3723},    {"PT0H0M0S", 0},
        {"P2DT0H0M0S", 0},   {"8h", 0},              {"", 0},               {"PT8H", 0},
        {"PT-2H0M0S", -7200}, {"PT596523H0M0S", 596523 * 3600},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseDurationText(c.text), c.seconds) << c.text;
    }
    // Parts that are no whole numbers, markers out of order and totals past the range of
    // the result are malformed.
    for (const char* text : {"PT8H0M0.5S", "PTH0M0S", "PT1M2H3S", "PT596524H0M0S", "PT99999999999H0M0S"}) {
        // These do have the frame but bad content, and they throw instead of giving zero: a
        // fraction, an empty hour part, M before H, and two totals that are too large. 596524
        // hours would be 2147486400 seconds, past the limit of 2147483647.
        EXPECT_THROW(ParseDurationText(text), boost::bad_lexical_cast) << text;
    }
}

TEST_F(MsProjectImportTest, LinkTypesAndLags)
{
    struct Case {
        int type;
        std::optional<int> lag;
        const char* expected;  // empty: passed over
    };
    // Lags are tenths of a minute, so seconds are six times the number: 4800 gives 28800, which is
    // eight hours, and -2400 gives -14400. An absent lag is zero. INT_MAX would be 12884901882
    // seconds and is cut to the range. Types 4 and -1 are unknown and make no link.
    const Case cases[] = {
        {0, std::nullopt, "P 0 0"},
        {1, 4800, "P 2 28800"},
        {2, -2400, "P 1 -14400"},
        // Six times the largest lag overflows no int; no lag reaches past the end of the
        // date range, which from an undated predecessor is the whole range but its last
        // second.
        {3, INT_MAX, "P 3 3155759998"},
        {4, 10, ""},
        {-1, 10, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Renew();
        Import({XmlElement("Tasks").Add(Task(1, 1, "P")).Add(Task(2, 1, "S").Add(Link(1, c.type, c.lag)))});
        const domain::Task& successor = GetTask("S");
        EXPECT_EQ(PredecessorsText(successor), c.expected);
        // For the unknown types there is no link and the loop has nothing to check; the text
        // comparison above covers them. Imported links have both flags set, whatever their type.
        for (const domain::Dependency* link : successor.predecessors.Get()) {
            EXPECT_TRUE(link->min.Get());
            EXPECT_TRUE(link->hard.Get());
        }
    }
}

TEST_F(MsProjectImportTest, ADeepOutlineAndATaskOfManyPredecessorsComeInFileOrder)
{
    // Twelve levels deep, then back to the top; the last task follows every other one with
    // each link type and lag in turn.
    constexpr int kDepth = 12;
    constexpr int kFlat = 300;
    XmlElement tasks("Tasks");
    std::string outline;
    for (int uid = 1; uid <= kDepth; ++uid) {
        // The UID serves as the level too, so each task goes one step below the one before it and
        // the outline becomes a single chain from D1 to D12.
        tasks.Add(Task(uid, uid, "D" + std::to_string(uid)));
        outline += (outline.empty() ? "" : " ") + ("D" + std::to_string(uid)) + "<" +
                   (uid == 1 ? "" : "D" + std::to_string(uid - 1));
    }
    for (int uid = kDepth + 1; uid <= kDepth + kFlat; ++uid) {
        // Odd UIDs get level 2 and even ones level 1. F13 comes right after the chain, so it has
        // to climb from level 12 back to D1, while F14 starts a new top-level task and F15 goes
        // under it.
        tasks.Add(Task(uid, 1 + uid % 2, "F" + std::to_string(uid)));
    }
    XmlElement last = Task(1000, 1, "Last");
    std::string expected;
    for (int uid = 1; uid <= kDepth + kFlat; ++uid) {
        // Types repeat every 4 tasks and lags every 7, so 28 tasks in a row cover all
        // combinations. Lags run from -1800 to 1800 in steps of 600, which is minus three to three
        // hours. UID 1 gives type 1 and lag -1200, hence "D1 2 -7200".
        const int type = uid % 4;
        const int lag = (uid % 7 - 3) * 600;
        last.Add(Link(uid, type, lag));
        // Indexed by the type number of the file, this table gives the domain type. It is needed
        // because the two number finish-to-start and start-to-finish differently.
        const DependencyType types[] = {DependencyType::FinishFinish, DependencyType::FinishStart,
                                        DependencyType::StartFinish, DependencyType::StartStart};
        expected += std::string(expected.empty() ? "" : ", ") + (uid <= kDepth ? "D" : "F") + std::to_string(uid) + " " +
                    std::to_string(static_cast<int>(types[type])) + " " + std::to_string(lag * 6);
    }
    tasks.Add(std::move(last));
    Import({tasks});
    const std::string text = OutlineText(GetProject());
    // Just the chain at the start is compared as text. The flat part is checked through the
    // parents of three tasks below, and the order of all 312 links through the text of the last
    // task.
    ASSERT_EQ(text.substr(0, outline.size()), outline);
    // Level 2 tasks go under the level 1 task before them, which is the deepest chain's top
    // for the first one.
    EXPECT_EQ(GetTask("F13").GetTaskParent()->name.Get(), "D1");
    EXPECT_EQ(GetTask("F14").GetTaskParent(), GetProject().rootTask.Get());
    EXPECT_EQ(GetTask("F15").GetTaskParent()->name.Get(), "F14");
    EXPECT_EQ(PredecessorsText(GetTask("Last")), expected);
    // D12 has no link but the one into the last task, so a count of one shows that the successor
    // side is filled and holds no duplicate.
    EXPECT_EQ(GetTask("D12").successors.Get().size(), 1u);
}

TEST_F(MsProjectImportTest, LinksThatNameNoOtherTaskAreDroppedAlone)
{
    Import({XmlElement("Tasks")
                .Add(Task(0, 0, "Summary"))
                .Add(Task(1, 1, "A").Add(Link(1, 1)).Add(Link(0, 1)).Add(XmlElement("PredecessorLink").Add("PredecessorUID", 99)))
                .Add(Task(2, 1, "B").Add(Link(1, 1)))
                .Add(Task(3, 1, "C").Add(Link(2, 1)))
                .Add(Task(4, 1, "D").Add(Link(3, 1)))
                .Add(XmlElement("Task").Add("UID", 5).Add("Name", "E").Add(Link(4, 3)))});
    // A's links name itself, the project summary task and no task (without a type): none
    // is made, and the links of the other tasks are.
    EXPECT_EQ(PredecessorsText(GetTask("A")), "");
    // The three dropped links of A must not take others with them. B to E form a chain in which
    // each link depends on the task before it, so one lost link would show here.
    EXPECT_EQ(PredecessorsText(GetTask("B")), "A 2 0");
    EXPECT_EQ(PredecessorsText(GetTask("C")), "B 2 0");
    EXPECT_EQ(PredecessorsText(GetTask("D")), "C 2 0");
    EXPECT_EQ(PredecessorsText(GetTask("E")), "D 3 0");
}

TEST_F(MsProjectImportTest, OfTwoTasksLinkedBothWaysTheLinkReadFirstStays)
{
    // A names task 3, whose element comes later in the file, so a link can be made only once the
    // tasks it names are known. The order in which links are read still decides which of them
    // closes a loop.
    Import({XmlElement("Tasks")
                .Add(Task(1, 1, "A").Add(Link(3, 1)))
                .Add(Task(2, 1, "B").Add(Link(1, 1)))
                .Add(Task(3, 1, "C").Add(Link(2, 1)).Add(Link(1, 0)))
                .Add(Task(4, 1, "D").Add(Link(3, 3)))});
    // Read in order: C->A, A->B, then B->C and A->C would each close a loop and are
    // dropped; C->D after them stays.
    EXPECT_EQ(PredecessorsText(GetTask("A")), "C 2 0");
    EXPECT_EQ(PredecessorsText(GetTask("B")), "A 2 0");
    // Both links into C are lost: B to C would close the loop C, A, B, and A to C would directly
    // oppose the first link, from C to A.
    EXPECT_EQ(PredecessorsText(GetTask("C")), "");
    EXPECT_EQ(PredecessorsText(GetTask("D")), "C 3 0");
}

}  // namespace
}  // namespace mw::importexport::test::reader
