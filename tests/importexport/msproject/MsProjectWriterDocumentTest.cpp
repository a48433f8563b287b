/*
 * Checks the export to Microsoft Project XML as a whole: the text made for single values, the
 * frame and header of the document, the working time figures, and what happens to the target file
 * when writing fails. The value tests call MakeValueText directly and need no project. The fixture
 * tests edit the project inside Change, export it, and look at the result either as raw text,
 * where tabs and spelling count, or as a parsed tree, where names, order and content count. The
 * file tests write real files into the fixture's folder and read them back.
 */
#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "date/Exception.h"
#include "date/WorkWeekGenerator.h"
#include "domain/scheduling/Calendar.h"
#include "importexport/Exception.h"
#include "MsProjectWriterTest.h"

namespace mw::importexport::test {
namespace {

using boost::posix_time::ptime;

TEST(MsProjectWriterValueText, EveryAlternative)
{
    struct Case {
        ElementValue value;
        std::string text;
    };
    // Doubles are expected with up to 17 significant digits, enough to read back the same value,
    // so 0.1 shows its binary rounding while 2.5 stays short. Each part of a negative duration
    // carries its own sign: minus 90 minutes is -1 hour and -30 minutes. Fractions of a second are
    // cut from durations, not rounded, so 59.9 s gives 59S, but dates keep them. Time counts
    // seconds from midnight: 45296 = 12 * 3600 + 34 * 60 + 56. The literals with hex escapes are
    // split before b, which is itself a hex digit and would be read into the escape.
    const Case cases[] = {
        {0, "0"},
        {-42, "-42"},
        {2147483647, "2147483647"},
        {0.1, "0.10000000000000001"},
        {2.5, "2.5"},
        {3.0, "3"},
        {1.0 / 3.0, "0.33333333333333331"},
        {-1e-300, "-1e-300"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::string("A & B <c> 'd' \"e\""), "A &amp; B &lt;c&gt; &apos;d&apos; &quot;e&quot;"},
        {std::string("x\r\ny\nz"), "x y z"},
        {std::string(), ""},
        // A lone carriage return is kept as a reference, which a parser does not turn into a
        // line feed; a control character XML cannot carry becomes a private-use character.
        {std::string("a\rb"), "a&#13;b"},
        {std::string("a\x01" "b"), "a\xEE\x80\x81" "b"},
        {std::string("Pölkky €"), "Pölkky €"},
        {date::Date(2024, 1, 2, 7, 30, 0), "2024-01-02T07:30:00"},
        {date::Date(2099, 12, 31, 23, 59, 59), "2099-12-31T23:59:59"},
        {date::Date(2024, 1, 2, 7, 30, 0) + date::TimeDuration(boost::posix_time::microseconds(250)),
         "2024-01-02T07:30:00.000250"},
        {date::Date(), "not-a-date-time"},
        {date::Hours(37.5), "PT37H30M0S"},
        {date::Hours(8.0), "PT8H0M0S"},
        {date::Seconds(0), "PT0H0M0S"},
        {date::Seconds(59) + date::TimeDuration(boost::posix_time::milliseconds(900)), "PT0H0M59S"},
        {-date::Minutes(90.0), "PT-1H-30M0S"},
        {-date::Seconds(5), "PT0H0M-5S"},
        {Time{28800}, "08:00:00"},
        {Time{0}, "00:00:00"},
        {Time{45296}, "12:34:56"},
        {Time{86399}, "23:59:59"},
        {true, "1"},
        {false, "0"},
    };
    for (const Case& test : cases) {
        // The expected text names the failing case in the test output.
        SCOPED_TRACE(test.text);
        EXPECT_EQ(MakeValueText(test.value), test.text);
    }
    // Not-a-number has a sign of its own; the text says it is none.
    const std::string nan = MakeValueText(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(nan == "nan" || nan == "-nan") << nan;
}

TEST(MsProjectWriterValueText, NumbersIgnoreACommaLocale)
{
    // setlocale returns a pointer to storage that a later call may overwrite, so the name is
    // copied before the locale changes.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // A failed call returns null and leaves the locale as it was, so the skip has nothing to
    // restore.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "no de_DE.UTF-8 locale";
    }
    // Both texts are made under the German locale, where the C library would print 2.5 as 2,5. The
    // checks wait until the old locale is back.
    const std::string number = MakeValueText(2.5);
    const std::string big = MakeValueText(1234567.25);
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(number, "2.5");
    EXPECT_EQ(big, "1234567.25");
}

TEST(MsProjectWriterValueText, DurationBeyondIntHoursFails)
{
    // 2.2e9 hours is more than 2147483647, the largest 32-bit int, yet still a valid duration. The
    // check for validity shows that the error comes from writing the hours and not from an invalid
    // value.
    const date::TimeDuration huge = date::Hours(2.2e9);
    ASSERT_TRUE(huge.IsValid());
    EXPECT_ANY_THROW(MakeValueText(huge));
    // An invalid duration is an error, unlike an invalid date, which gets the text
    // not-a-date-time.
    EXPECT_ANY_THROW(MakeValueText(date::TimeDuration()));
}

TEST_F(MsProjectWriterTest, FrameHeaderAndSectionOrder)
{
    Change([&] {
        // The name holds a character that XML must escape and a line break, which becomes one
        // space. Title and Name are both made from it.
        GetProject().name.Set("A & B\r\nC");
        GetProject().startTime.Set(date::Date(2024, 1, 2, 7, 30, 0));
    });
    const std::string text = ExportText();
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                             "<Project xmlns=\"http://schemas.microsoft.com/project\">\n"
                             "\t<SaveVersion>14</SaveVersion>\n"
                             "\t<Title>A &amp; B C</Title>\n"
                             "\t<StartDate>2024-01-02T07:30:00</StartDate>\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    const std::string tail = "\t</ExtendedAttributes>\n</Project>\n";
    // Without this guard the subtraction below would wrap around for a text shorter than the tail,
    // and substr would throw.
    ASSERT_GT(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    // One tab per open element; the summary task's leaves sit three deep.
    EXPECT_NE(text.find("\n\t<Tasks>\n\t\t<Task>\n\t\t\t<UID>0</UID>\n\t\t\t<OutlineNumber>0</OutlineNumber>\n"
                        "\t\t\t<OutlineLevel>0</OutlineLevel>\n\t\t\t<Priority>900</Priority>\n\t\t</Task>\n"
                        "\t</Tasks>\n"),
              std::string::npos);
    // Empty elements are written as a start and an end tag, never in the short form.
    EXPECT_EQ(text.find("/>"), std::string::npos);

    const XmlNode document = ParseXml(text);
    EXPECT_EQ(document.name, "Project");
    const std::vector<std::string> expected = {
        "SaveVersion", "Title",     "StartDate", "FinishDate", "MinutesPerDay", "MinutesPerWeek",
        "DaysPerMonth", "ProjectExternallyEdited", "Name", "FYStartDate", "TaskUpdatesResource",
        "Calendars",   "Tasks",     "Resources", "Assignments", "ExtendedAttributes"};
    // Comparing the whole list fixes the order of the sections as well as their presence; an extra
    // or repeated element fails too.
    EXPECT_EQ(document.ChildNames(), expected);
    EXPECT_EQ(document.Text("Name"), "A & B C");
    EXPECT_EQ(document.Text("FinishDate"), MakeValueText(GetProject().GetFinishTime()));
    EXPECT_EQ(document.Text("ProjectExternallyEdited"), "0");
    EXPECT_EQ(document.Text("FYStartDate"), "1");
    EXPECT_EQ(document.Text("TaskUpdatesResource"), "1");
    EXPECT_TRUE(document.Child("ExtendedAttributes").children.empty());
}

TEST_F(MsProjectWriterTest, EmptyNameGivesEmptyElements)
{
    Change([&] { GetProject().name.Set(""); });
    // Without a name generator the automatic name is empty.
    ASSERT_EQ(GetProject().GetName(), "");
    const std::string text = ExportText();
    // The raw text is searched because a parser reads a tag pair and a short empty tag as the same
    // thing.
    EXPECT_NE(text.find("\n\t<Title></Title>\n"), std::string::npos);
    EXPECT_NE(text.find("\n\t<Name></Name>\n"), std::string::npos);
}

TEST_F(MsProjectWriterTest, WorkHoursOfTheDefaultCalendar)
{
    // The null calendar works round the clock.
    XmlNode document = Export();
    // 24 * 60 = 1440 minutes a day, and 7 * 1440 = 10080 a week.
    EXPECT_EQ(document.Text("MinutesPerDay"), "1440");
    EXPECT_EQ(document.Text("MinutesPerWeek"), "10080");
    EXPECT_EQ(document.Text("DaysPerMonth"), "30");

    // Change hands back what the lambda returns, so the calendar can be edited again further down.
    domain::Calendar& office = *Change([&] {
        domain::Calendar* calendar = domain::CreateCalendar(GetProject());
        calendar->ResetGenerators(date::WorkWeekGenerator::MakeOfficeWeek());
        calendar->hoursPerWorkDay.Set(8.0);
        calendar->hoursPerWorkWeek.Set(40.0);
        calendar->hoursPerWorkMonth.Set(160.0);
        GetProject().defaultCalendar.Set(calendar);
        return calendar;
    });
    document = Export();
    // 8 h * 60 = 480, 40 h * 60 = 2400, and 160 h a month / 8 h a day = 20 days.
    EXPECT_EQ(document.Text("MinutesPerDay"), "480");
    EXPECT_EQ(document.Text("MinutesPerWeek"), "2400");
    EXPECT_EQ(document.Text("DaysPerMonth"), "20");

    // Halves round away from zero.
    Change([&] { office.hoursPerWorkMonth.Set(164.0); });
    // 164 / 8 = 20.5, which rounding to the even neighbour would turn into 20.
    EXPECT_EQ(Export().Text("DaysPerMonth"), "21");
}

TEST_F(MsProjectWriterTest, UnwritableTargetFailsAndKeepsWhatWasThere)
{
    // As the super-user no permission stops a write, so the targets are made impossible.
    const std::string blocker = Path("blocker");
    {
        // The inner block closes the file, and so flushes it, before the writer meets it and
        // ReadFile reads it.
        QFile file(QString::fromStdString(blocker));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    // The first path treats a plain file as a folder, the second names a folder that does not
    // exist.
    const std::string cases[] = {blocker + "/export.xml", Path("missing/export.xml")};
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        MsProjectWriter writer(GetProject(), {});
        try {
            writer.Write(path);
            // Reached only when Write returns normally. The try block is used in place of
            // EXPECT_THROW so that the error code can be checked as well.
            ADD_FAILURE() << "no error";
        } catch (const Exception& error) {
            EXPECT_EQ(error.GetCode(), ExceptionCode::EXPORT_ERROR);
        }
    }
    // A folder in place of the file stays a folder.
    ASSERT_TRUE(QDir(m_folder.path()).mkdir("folder.xml"));
    MsProjectWriter writer(GetProject(), {});
    EXPECT_THROW(writer.Write(Path("folder.xml")), Exception);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(Path("folder.xml"))).isDir());
    EXPECT_EQ(ReadFile(blocker), "keep");
}

TEST_F(MsProjectWriterTest, FailureHalfwayKeepsTheEarlierFile)
{
    const std::string path = Path("export.xml");
    {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("earlier");
    }
    // A time point before the supported years cannot become a date of the document.
    domain::Task& task = MakeTask();
    // The task itself accepts the value; the error arises only when the export turns it into a
    // date.
    Change([&] { task.SetDynamicProperty("custom/Founded", std::any(ptime(boost::gregorian::date(1990, 5, 1)))); });
    MsProjectWriter writer(GetProject(), {});
    // The conversion error reaches the caller as a date::Exception, not as the export error used
    // for targets that cannot be written.
    EXPECT_THROW(writer.Write(path), date::Exception);
    EXPECT_EQ(ReadFile(path), "earlier");
    // Nothing of the attempt is left beside it.
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"export.xml"});

    // With the offending value gone, the same path can be written again, and the new document
    // replaces the earlier content.
    Change([&] { task.RemoveDynamicProperty("custom/Founded"); });
    MsProjectWriter second(GetProject(), {});
    second.Write(path);
    EXPECT_EQ(ParseXml(ReadFile(path)).name, "Project");
}

TEST_F(MsProjectWriterTest, ExportEntryTakesAnyFileName)
{
    MakeTask();
    // The name mixes spaces, an umlaut, a fraction sign and an en dash, so it survives only if no
    // step on the way narrows it to plain ASCII.
    const QString fileName = m_folder.filePath(QStringLiteral("Työmaa ½ – plan.xml"));
    ExportMsProjectXml(GetProject(), fileName);
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const XmlNode document = ParseXml(file.readAll().toStdString());
    // The one task is the one made above. The row with UID 0, written even for a project without
    // tasks, is not counted here.
    EXPECT_EQ(Tasks(document).size(), 1u);
}

}  // namespace
}  // namespace mw::importexport::test
