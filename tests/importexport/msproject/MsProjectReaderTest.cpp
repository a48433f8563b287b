// The reader as a whole: the file, its header, the UID table and hostile input.

#include <string>
#include <vector>

#include <QByteArray>
#include <QFile>

#include <zlib.h>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/property_tree/detail/xml_parser_error.hpp>

#include <gtest/gtest.h>

#include "domain/scheduling/Calendar.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "importexport/Exception.h"
#include "importexport/msproject/MsProjectReader.h"
#include "msproject/MsProjectImportFixture.h"
#include "serialization/XmlReadLimits.h"

namespace mw::importexport::test::reader {
namespace {

using date::Date;

/// The text nested `depth` elements deep below "Project" (inside an element the reader
/// passes over).
XmlElement Nested(int depth)
{
    // The text sits two elements deeper than `depth`, because "Project" and "ExtendedAttributes"
    // enclose it: a depth of 20 puts the innermost element on level 22, one of 40 on level 42.
    std::string markup;
    for (int i = 0; i < depth; ++i) {
        markup += "<Extra>";
    }
    markup += "x";
    for (int i = 0; i < depth; ++i) {
        markup += "</Extra>";
    }
    return std::move(XmlElement("ExtendedAttributes").AddRaw(markup));
}

// The last day of 1999 and the first of 2100 are both out of range. "+inf" is refused for its
// range too, while an empty text counts as no date.
TEST_F(MsProjectImportTest, HeaderDatesOfBothLengthsAndTheirLimits)
{
    struct Case {
        const char* text;
        const char* error;  // null: the import succeeds with `start`
        Date start;
    };
    // The error column has three meanings: null expects success, a text expects exactly that
    // message, and an empty string expects some exception whose wording is left open. The fraction
    // .500 has to arrive as 500 milliseconds on top of 08:00:00.
    const Case cases[] = {
        {"2024-03-04T08:00:00", nullptr, Date(2024, 3, 4, 8, 0, 0)},
        {"2024-03-04", nullptr, Date(2024, 3, 4)},
        {"2024/03/04", nullptr, Date(2024, 3, 4)},
        {"2024-03-04T08:00:00.500", nullptr, Date(2024, 3, 4, 8, 0, 0) + date::TimeDuration(boost::posix_time::millisec(500))},
        {"1999-12-31T08:00:00", "DATE_OUT_OF_RANGE", {}},
        {"2100-01-01", "DATE_OUT_OF_RANGE", {}},
        {"2024-13-01T00:00:00", "", {}},
        {"2024-03-04 08:00", "", {}},
        {"", "INVALID_DATE", {}},
        {"+inf", "DATE_OUT_OF_RANGE", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // ImportError gives the message of the exception, or the words "no exception" when the
        // import went through, so success is compared as a string as well.
        const std::string error = ImportError({XmlElement("StartDate").SetText(c.text)});
        if (c.error == nullptr) {
            EXPECT_EQ(error, "no exception");
            EXPECT_EQ(GetProject().startTime.Get(), c.start);
        } else if (*c.error != '\0') {
            EXPECT_EQ(error, c.error);
        } else {
            EXPECT_NE(error, "no exception");
        }
    }
}

// With no calendar in the file the default stays on the project's null calendar. GetCalendars is
// expected to be empty although that one exists, so the fixture's list leaves it out.
TEST_F(MsProjectImportTest, AFileWithATitleAloneGivesAnEmptyProjectOfThatName)
{
    Import({XmlElement("Title").SetText("Ring road & bridge")});
    EXPECT_EQ(GetProject().name.Get(), "Ring road & bridge");
    EXPECT_TRUE(GetProject().GetTasks(true).empty());
    EXPECT_TRUE(GetCalendars().empty());
    EXPECT_EQ(GetProject().defaultCalendar.Get(), GetProject().nullCalendar.Get());
}

// The header gives minutes: 450 / 60 is 7.5 hours a day and 2250 / 60 is 37.5 a week. The month is
// the day's hours times DaysPerMonth, 7.5 * 20 = 150. The year has no header value here and stays
// at the calendar's 52 * 40 = 2080, even where the week changes.
TEST_F(MsProjectImportTest, HeaderHoursGoToTheDefaultCalendarOnly)
{
    struct Case {
        const char* name;
        std::optional<int> calendarUid;
        int minutesPerDay;
        bool isDefault;
        double day, week, month, year;
    };
    // A calendar takes the hours of its week (8 a day, Monday to Friday); the header's then
    // replace them in the default calendar alone.
    const Case cases[] = {
        {"named", 4, 450, true, 7.5, 37.5, 150.0, 2080.0},
        {"day minutes 0", 4, 0, true, 8.0, 37.5, 160.0, 2080.0},
        {"no calendar UID", std::nullopt, 450, false, 8.0, 40.0, 160.0, 2080.0},
        {"unknown calendar UID", 99, 450, false, 8.0, 40.0, 160.0, 2080.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh project, or the calendar and the default left by the case before
        // could satisfy the expectations of this one.
        Renew();
        std::vector<XmlElement> header;
        if (c.calendarUid) {
            header.push_back(XmlElement("CalendarUID").SetText(std::to_string(*c.calendarUid)));
        }
        // Zero minutes a day do not replace the calendar's 8 hours. The month is then reckoned
        // from those, 8 * 20 = 160, while the header's week of 37.5 hours still applies.
        header.push_back(XmlElement("MinutesPerDay").SetText(std::to_string(c.minutesPerDay)));
        header.push_back(XmlElement("MinutesPerWeek").SetText("2250"));
        header.push_back(XmlElement("DaysPerMonth").SetText("20"));
        // The calendar always has UID 4, so the header's UID 99 names nothing. It bears the name
        // of the case, by which it is fetched below.
        header.push_back(XmlElement("Calendars").Add(Calendar(4, c.name).Add(OfficeWeekDays())));
        Import(header);
        domain::Calendar& calendar = GetCalendar(c.name);
        // The pointer comparison is itself the value tested, so a case that expects no default
        // also fails if the calendar became one.
        EXPECT_EQ(GetProject().defaultCalendar.Get() == &calendar, c.isDefault);
        if (!c.isDefault) {
            EXPECT_EQ(GetProject().defaultCalendar.Get(), GetProject().nullCalendar.Get());
        }
        EXPECT_DOUBLE_EQ(calendar.hoursPerWorkDay.Get(), c.day);
        EXPECT_DOUBLE_EQ(calendar.hoursPerWorkWeek.Get(), c.week);
        EXPECT_DOUBLE_EQ(calendar.hoursPerWorkMonth.Get(), c.month);
        EXPECT_DOUBLE_EQ(calendar.hoursPerWorkYear.Get(), c.year);
    }
}

// Calendar "Seven" and task "A" share UID 7, and task "B" refers to both. With one table for the
// two kinds, the second 7 would clash with the first or a reference would land on an object of the
// wrong kind.
TEST_F(MsProjectImportTest, ACalendarAndATaskOfTheSameUidAreEachFoundByTheirOwnLookup)
{
    Import({XmlElement("Calendars").Add(Calendar(7, "Seven").Add(OfficeWeekDays())),
            XmlElement("Tasks")
                .Add(Task(7, 1, "A").Add("CalendarUID", 7))
                .Add(Task(8, 1, "B").Add("CalendarUID", 7).Add(Link(7, 1)))});
    EXPECT_EQ(GetTask("A").calendar.Get(), &GetCalendar("Seven"));
    const std::vector<domain::Dependency*> links = GetTask("B").predecessors.Get();
    // The count is asserted before front() is called, which is undefined on an empty vector.
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links.front()->GetPredecessor(), &GetTask("A"));
}

// Each section lacks or spoils one required value. The link without a type names task 1, which
// exists, so the type is what is missed. A task at outline level 0 needs its UID as well.
TEST_F(MsProjectImportTest, MissingOrBadRequiredValuesFailTheWholeImport)
{
    struct Case {
        const char* name;
        XmlElement section;
        const char* error;
    };
    // "No such node (...)" is the message of a property tree lookup without a default, with the
    // path in brackets. The UID "7a" fails in the conversion instead, and that wording is not
    // pinned.
    const Case cases[] = {
        {"calendar without UID", std::move(XmlElement("Calendars").Add(XmlElement("Calendar").Add("Name", "C"))),
         "No such node (UID)"},
        {"task without UID", std::move(XmlElement("Tasks").Add(XmlElement("Task").Add("Name", "T"))),
         "No such node (UID)"},
        {"summary task without UID", std::move(XmlElement("Tasks").Add(XmlElement("Task").Add("OutlineLevel", 0))),
         "No such node (UID)"},
        {"task UID not a number", std::move(XmlElement("Tasks").Add(XmlElement("Task").Add("UID", "7a"))), ""},
        {"link without predecessor", std::move(XmlElement("Tasks").Add(Task(1).Add(XmlElement("PredecessorLink").Add("Type", 1)))),
         "No such node (PredecessorUID)"},
        {"link without type", std::move(XmlElement("Tasks").Add(Task(1)).Add(Task(2).Add(XmlElement("PredecessorLink").Add("PredecessorUID", 1)))),
         "No such node (Type)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error = ImportError({c.section});
        EXPECT_NE(error, "no exception");
        // An empty error text has already been dealt with by the check above, which asks just for
        // some exception.
        if (*c.error != '\0') {
            EXPECT_EQ(error, c.error);
        }
    }
}

// The two elements of each pair differ in name, so the UID is what they have in common. Calendars
// and tasks are tried separately because each kind has its own lookup.
TEST_F(MsProjectImportTest, AUidRepeatedWithinOneFileFailsTheImport)
{
    EXPECT_EQ(ImportError({XmlElement("Calendars").Add(Calendar(1, "A")).Add(Calendar(1, "B"))}), "INVALID_ID");
    EXPECT_EQ(ImportError({XmlElement("Tasks").Add(Task(3, 1, "A")).Add(Task(3, 1, "B"))}), "INVALID_ID");
}

TEST_F(MsProjectImportTest, ALaterFileOfOneImportFindsItsOwnUidsFirst)
{
    // The files get names of their own because the reader opens both in one import, and the second
    // must not overwrite the first.
    const std::string first =
        WriteFile(MakeFile({XmlElement("Tasks").Add(Task(1, 1, "first file"))}), "first.xml");
    const std::string second = WriteFile(
        MakeFile({XmlElement("Tasks").Add(Task(1, 1, "second file")).Add(Task(2, 1, "successor").Add(Link(1, 1)))}),
        "second.xml");
    // Whichever file comes first, the link of the second one names its own task.
    MsProjectReader reader({first, second}, GetProject());
    reader.Import();
    // Both files have a task of UID 1, which is no repetition here, as UIDs need to be unique
    // within a file and not across the import. The successor must be linked to the one beside it.
    const std::vector<domain::Dependency*> links = GetTask("successor").predecessors.Get();
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links.front()->GetPredecessor(), &GetTask("second file"));
}

TEST_F(MsProjectImportTest, NestingPastTheLimitFailsBeforeTheTreeIsBuilt)
{
    // Level 22 is accepted and level 42 is not. The title shows that the rest of the file is still
    // read when a deep element is passed over.
    EXPECT_EQ(ImportError({XmlElement("Title").SetText("kept"), Nested(20)}), "no exception");
    EXPECT_EQ(GetProject().name.Get(), "kept");
    EXPECT_EQ(ImportError({Nested(40)}), "UNKNOWN_FORMAT");
    // Deep enough to exhaust the stack of a recursive parser.
    EXPECT_EQ(ImportError({Nested(200000)}), "UNKNOWN_FORMAT");
    // Markup that only looks like elements does not count; '>' in a quoted value does not
    // end the tag early.
    std::string comment = "<!--";
    // None of the hundred tags in the comment or in the CDATA section is closed, so a scan that
    // counted them would arrive far beyond the limit.
    std::string cdata = "<![CDATA[";
    std::string quoted;
    std::string siblings;
    for (int i = 0; i < 100; ++i) {
        comment += "<a>";
        cdata += "<a>";
        // Each of the three forms returns to the level it started from. If the quoted '>' ended
        // the tag of b, its "/>" would be missed and each round would go one level deeper.
        siblings += "<a/><b c='>'/><d></d>";
    }
    for (int i = 0; i < 40; ++i) {
        // This is the opposite trap: taking the quoted "/>" for the end would make these look like
        // empty elements. They are 40 open ones, on level 42 with "Extra" and "Project" around
        // them.
        quoted += "<a b=\"/>\">";
    }
    EXPECT_EQ(ImportError({XmlElement("Extra").AddRaw(comment + "-->").AddRaw(cdata + "]]>").AddRaw(siblings)}),
              "no exception");
    EXPECT_EQ(ImportError({XmlElement("Extra").AddRaw(quoted)}), "UNKNOWN_FORMAT");
}

TEST_F(MsProjectImportTest, AFileThatPassesABoundIsRefusedWithItsReason)
{
    // Bounds small enough for small files; the defaults are those of a project file.
    serialization::XmlReadLimits limits;
    limits.maxDocumentBytes = 4000;
    limits.maxFieldTextBytes = 100;
    limits.maxElements = 60;
    // Each refusal has to carry the code UNKNOWN_FORMAT, while the returned text tells which bound
    // was passed. An exception of another type is not caught and fails the test.
    const auto importError = [&](const std::vector<XmlElement>& children) -> std::string {
        Renew();
        try {
            MsProjectReader({WriteFile(MakeFile(children))}, GetProject(), nullptr, limits).Import();
        } catch (const importexport::Exception& error) {
            EXPECT_EQ(error.GetCode(), ExceptionCode::UNKNOWN_FORMAT);
            return error.what();
        }
        return "no exception";
    };
    const auto tasks = [](int count, const std::string& name) {
        XmlElement element("Tasks");
        // The UIDs count up from 1 because a repeated one would fail the import for a reason other
        // than the bounds.
        for (int uid = 1; uid <= count; ++uid) {
            element.Add(Task(uid, 1, name));
        }
        return element;
    };
    const std::string longest(100, 'n');
    struct Case {
        const char* what;
        std::vector<XmlElement> children;
        std::string error;
    };
    // Fourteen tasks make 2 + 14 * 4 = 58 elements and fifteen make 62, on either side of 60. The
    // name in pieces has 60 + 41 = 101 bytes, each piece being under 100 by itself. The title of
    // 4000 bytes breaks the text bound as well, yet the size of the file is reported.
    const Case cases[] = {
        {"a name at the bound", {tasks(1, longest)}, "no exception"},
        {"a name past it", {tasks(1, longest + "n")}, "field text larger than 100 bytes"},
        // The pieces of an element's text count together, as the reader joins them.
        {"a name in pieces",
         {XmlElement("Tasks").Add(
             Task(1).AddRaw("<Name>" + std::string(60, 'n') + "<!-- -->" + "<![CDATA[" + std::string(41, 'n') +
                            "]]></Name>"))},
         "field text larger than 100 bytes"},
        // "Project", "Tasks" and four elements a task.
        {"elements at the bound", {tasks(14, "T")}, "no exception"},
        {"elements past it", {tasks(15, "T")}, "more than 60 elements"},
        {"a file past its size", {XmlElement("Title").SetText(std::string(4000, 't'))}, "document larger than 4000 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(importError(c.children), c.error);
    }
    // A plain file is its own document, whose elements take some bytes each: a file of
    // empty elements has more than the default bounds allow.
    XmlElement empty("Extension");
    for (int i = 0; i < 2000; ++i) {
        empty.AddRaw("<a/>");
    }
    // The text is kept because the expected bound is worked out from its length, by an integer
    // division that rounds down.
    const std::string text = MakeFile({empty});
    const std::string error = ImportError(text);
    EXPECT_EQ(error, "more than " + std::to_string(text.size() / serialization::XmlReadLimits::kMinBytesPerElement) +
                         " elements");
}

TEST_F(MsProjectImportTest, DeclaredEntitiesAreNeitherExpandedNorLoaded)
{
    const std::string file = "<?xml version=\"1.0\"?>\n"
                             "<!DOCTYPE Project [\n"
                             "  <!ENTITY boom \"BOOM\">\n"
                             "  <!ENTITY secret SYSTEM \"file:///etc/hostname\">\n"
                             "]>\n"
                             "<Project><Title>&amp;&boom;&secret;&#x41;</Title></Project>\n";
    // The title decodes piece by piece: &amp; gives "&", &boom; and &secret; stay as they are, and
    // &#x41; gives "A". Had an entity been expanded, "BOOM" or the content of the named file would
    // stand in the name.
    Import(file);
    // The predefined and numeric references are decoded; declared ones stay as written.
    EXPECT_EQ(GetProject().name.Get(), "&&boom;&secret;A");
}

TEST_F(MsProjectImportTest, FilesThatAreNoXmlOrNoProjectFail)
{
    // A closing tag that does not match has to fail, with any message. The next file is
    // well-formed and fails because its root is not "Project".
    EXPECT_NE(ImportError("<?xml version=\"1.0\"?><Project><Title>x</Project>"), "no exception");
    EXPECT_EQ(ImportError("<?xml version=\"1.0\"?><Plan/>"), "No such node (Project)");
    // The reader is made outside the expectation, so a path without a file is no error until
    // Import opens it.
    MsProjectReader reader({m_dir.filePath("missing.xml").toStdString()}, GetProject());
    EXPECT_THROW(reader.Import(), boost::property_tree::xml_parser::xml_parser_error);
}

// A property tree can hold comments as child nodes. Taken for a calendar or a task, such a node
// would fail for want of a UID.
TEST_F(MsProjectImportTest, CommentsAmongTheSectionsAreNoElements)
{
    Import({XmlElement("Calendars").AddRaw("<!-- calendars -->").Add(Calendar(1, "C")),
            XmlElement("Tasks").AddRaw("<!-- tasks -->").Add(Task(1, 1, "A")).AddRaw("<!-- end -->")});
    EXPECT_EQ(GetCalendars().size(), 1u);
    EXPECT_EQ(GetProject().GetTasks(true).size(), 1u);
}

/// gzip of the bytes.
QByteArray Gzip(const QByteArray& bytes)
{
    // The zeroed structure makes zlib use its own allocator. The window bits 31 are 15 for the
    // largest window plus 16, which asks for a gzip header and trailer instead of the zlib ones.
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the most that the input can take, so a single deflate call with Z_FINISH
    // has room to complete. It needs the initialised stream, hence its place after deflateInit2.
    QByteArray out(static_cast<int>(deflateBound(&stream, static_cast<uLong>(bytes.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    // The buffer is cut to the bytes really written, which total_out holds.
    out.resize(static_cast<int>(stream.total_out));
    deflateEnd(&stream);
    return out;
}

TEST_F(MsProjectImportTest, DetectionTakesTheRootElementAsStored)
{
    const std::string plain = MakeFile({XmlElement("Title").SetText("x")});
    struct Case {
        const char* name;
        QByteArray bytes;
        bool detected;
    };
    // Case and prefix count, even where the namespace is the right one, and a "Project" below
    // another root does not. Compressed bytes are judged without being unpacked, so the same
    // document is detected plain and not as gzip.
    const Case cases[] = {
        {"Project", QByteArray::fromStdString(plain), true},
        {"without declaration", "<Project/>", true},
        {"lower case", "<?xml version=\"1.0\"?><project/>", false},
        {"prefixed", "<?xml version=\"1.0\"?><m:Project xmlns:m=\"http://schemas.microsoft.com/project\"/>", false},
        {"other root", "<?xml version=\"1.0\"?><Plan><Project/></Plan>", false},
        {"gzip", Gzip(QByteArray::fromStdString(plain)), false},
        {"no XML", "Project", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QString::fromStdString(WriteFile(c.bytes.toStdString(), "detect.xml"));
        EXPECT_EQ(gui::IsMsProjectXml(path), c.detected);
    }
    // A file that cannot be opened gives false and no exception, unlike the reader's Import.
    EXPECT_FALSE(gui::IsMsProjectXml(m_dir.filePath("missing.xml")));
}

}  // namespace
}  // namespace mw::importexport::test::reader
