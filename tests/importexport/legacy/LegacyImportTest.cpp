/*
 * Tests the import as a whole rather than the conversion of one record class: which records become
 * objects, how references and shared ids are resolved, how styles and fonts reach properties, and
 * how cancelling and damaged files end. Most tests build an archive, import it through the fixture
 * and look up objects by legacy id. The last ones write a file and open it through gui::Document
 * or gui::MainWindow, so that they cover the read-only state and the messages a user sees.
 */
#include <algorithm>
#include <atomic>

#include <QFile>
#include <QMessageBox>
#include <QStringList>

#include <gtest/gtest.h>

#include "domain/locations/Location.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/UsageBreak.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/foundation/Exception.h"
#include "gui/shell/MainWindow.h"
#include "legacy/LegacyImportFixture.h"
#include "presentation/views/Settings.h"
#include "utils/Exception.h"

namespace mw::importexport::test {
namespace {

using V = LegacyValue;

std::vector<domain::Task*> ChildTasks(const domain::Task& task)
{
    // With false, just the direct children are collected: a project with one usage break gives its
    // folder alone, not the timing task inside that folder.
    std::vector<domain::Task*> children;
    domain::CollectChildTasks(task, children, false);
    return children;
}

std::vector<std::string> ChildNames(const domain::Task& task)
{
    std::vector<std::string> names;
    for (const domain::Task* child : ChildTasks(task)) {
        names.push_back(child->name.Get());
    }
    return names;
}

/// A usage break (id 50) on location 40, timed by tasks 60 and 61 of the given timing types.
void AddUsageBreak(LegacyArchiveBuilder& builder, int beginType, int endType, std::uint64_t beginTask = 60,
                   std::uint64_t endTask = 61)
{
    // Class 999 has no conversion of its own, so record 40 becomes a location because field 304
    // below asks for one. Tasks 60 and 61 get no records here, so the default task ids work with
    // timing type 1, which reads the dates in 204 and 205, and not with type 2, which looks the
    // tasks up.
    AddNamedRecord(builder, 40, 999, "Main line");
    AddNamedRecord(builder, 50, 25, "Bridge works", "closed for the bridge")
        .Add(200, V::Ref(beginTask))
        .Add(201, V::Ref(endTask))
        .Add(202, V::Int32(beginType))
        .Add(203, V::Int32(endType))
        .Add(204, V::Time(1683072000))  // 2023-05-03
        .Add(205, V::Time(1684540800))  // 2023-05-20
        .Add(304, V::Ref(40))
        .Add(300, V::Int32(1200))
        .Add(301, V::Int32(1350))
        .Add(312, V::Ref(70));
    AddStyle(builder, 70, 0x00FF00, 71);
    AddFont(builder, 71);
}

TEST_F(LegacyImportTest, AnArchiveWithoutRecordsGivesAProjectWithoutFolders)
{
    LegacyArchiveBuilder builder;
    // The fixture throws when it finds no project, so this line also checks that a project is made
    // without any project record.
    domain::Project& project = Import(builder);
    EXPECT_TRUE(ChildTasks(*project.rootTask.Get()).empty());
    EXPECT_NE(presentation::FindSettings(project), nullptr);
}

TEST_F(LegacyImportTest, RecordsOfOtherClassesAreSkipped)
{
    LegacyArchiveBuilder builder;
    AddNamedRecord(builder, 1, 1, "one");
    AddNamedRecord(builder, 2, 999, "nine nine nine");
    domain::Project& project = Import(builder);
    // Looked up as the base class, so an object of any type made from the record would fail the
    // test.
    EXPECT_EQ(Find<domain::Object>(1), nullptr);
    EXPECT_EQ(Find<domain::Object>(2), nullptr);
    EXPECT_TRUE(project.GetLocations().empty());
}

TEST_F(LegacyImportTest, ACancelSetBeforehandStopsAtTheFirstRecord)
{
    LegacyArchiveBuilder builder;
    AddNamedRecord(builder, 1, 1, "one");
    // One record is enough, as the flag is checked per record. The flag stays set, so the second
    // import below runs with the same request to cancel.
    std::atomic<bool> cancel{true};
    EXPECT_THROW(Import(builder, &cancel), utils::UserCancelledException);

    // Without records nothing asks, and the import completes.
    LegacyArchiveBuilder empty;
    EXPECT_NO_THROW(Import(empty, &cancel));
}

TEST_F(LegacyImportTest, AReferenceToAMissingRecordFails)
{
    LegacyArchiveBuilder builder;
    // Two references, of which one can fail: 0 is the nil reference and is accepted, while 77
    // names no record. The expected message is that of the failed lookup.
    AddNamedRecord(builder, 148, 148, "Ramp").Add(217, V::Ref(0)).Add(216, V::Ref(77));
    EXPECT_EQ(ImportError(builder), "invalid unordered_map<K, T> key");
}

TEST_F(LegacyImportTest, AnObjectMetByReferenceFirstIsNamedFromItsOwnRecord)
{
    // The project refers to calendar 20; whichever record comes first, the calendar carries
    // the name and description of its own record and its blob's hours.
    LegacyArchiveBuilder builder;
    LegacyProjectOptions options;
    options.defaultCalendar = 20;
    AddProject(builder, options);
    CalendarBlobBuilder blob;
    blob.Int32(14).Int32(0).Hours(7.5, 37.5, 150, 1800);
    // Field 100 occurs twice in this record, first as the name and then as the blob. Both must
    // reach the calendar, as the checks on its name and on its 7.5 hours show.
    AddNamedRecord(builder, 20, 100, "Day shift", "two shifts").Add(100, V::Binary(blob.GetBytes()));
    // Each round imports into a new manager, so the project and calendar pointers have to be
    // fetched again inside the loop.
    for (int round = 0; round < 5; ++round) {
        domain::Project& project = Import(builder);
        auto* calendar = Find<domain::Calendar>(20);
        ASSERT_NE(calendar, nullptr);
        EXPECT_EQ(project.defaultCalendar.Get(), calendar);
        EXPECT_EQ(calendar->name.Get(), "Day shift");
        EXPECT_EQ(calendar->GetPropertyValue<std::string>("custom/Description", ""), "two shifts");
        EXPECT_FALSE(calendar->autoname.Get());
        EXPECT_EQ(calendar->hoursPerWorkDay.Get(), 7.5);
        // Besides the project's own null calendar, only this one.
        const auto calendars = project.GetCalendars();
        EXPECT_EQ(std::count_if(calendars.begin(), calendars.end(),
                                [](const domain::Calendar* each) { return !each->IsInvisible(); }),
                  1);
    }
}

TEST_F(LegacyImportTest, AnIdUsedAsTwoClassesFails)
{
    // Record 40 is a location; the usage break's timing asks for it as a task.
    LegacyArchiveBuilder builder;
    // Timing type 2 at both ends makes the import look up record 40 as a task, while field 304
    // uses it as a location. Both uses lead to the same object id, which can belong to one object
    // only.
    AddUsageBreak(builder, 2, 2, 40, 40);
    EXPECT_EQ(ImportError(builder), "object cannot have duplicate uuid");
}

TEST_F(LegacyImportTest, AGraphicStyleGivesColourLineWidthAndFont)
{
    LegacyArchiveBuilder builder;
    AddUsageBreak(builder, 1, 1);
    Import(builder);
    auto* usageBreak = Find<domain::UsageBreak>(50);
    ASSERT_NE(usageBreak, nullptr);
    // The style is referred to by the usage break but lands on its timing task, so the properties
    // are read from there.
    const auto* task = usageBreak->timingTask.Get();
    ASSERT_NE(task, nullptr);
    const auto green = serialization::Color::FromArgb(255, 0, 255, 0);
    // The defaults passed here and below differ from the expected values, for example true for
    // italic, so a property that was not set cannot pass by chance.
    EXPECT_EQ(task->GetPropertyValue<serialization::Color>("color", {}), green);
    EXPECT_EQ(task->GetPropertyValue<int>("lineWidth", 0), 3);
    EXPECT_EQ(task->GetPropertyValue<int>("GanttView/name/fontSize", 0), 11);
    EXPECT_TRUE(task->GetPropertyValue<bool>("GanttView/name/bold", false));
    EXPECT_FALSE(task->GetPropertyValue<bool>("GanttView/name/italic", true));
    EXPECT_TRUE(task->GetPropertyValue<bool>("GanttView/name/underline", false));
    EXPECT_EQ(task->GetPropertyValue<serialization::Color>("GanttView/name/foregroundColor", {}), green);
    EXPECT_EQ(task->GetPropertyValue<std::string>("GanttView/name/fontFamily", ""), "DejaVu Sans");
    // Strikeout is stored under its plain name only, unlike the other font settings, which are
    // checked beneath GanttView/name.
    EXPECT_TRUE(task->GetPropertyValue<bool>("fontStrikeout", false));
    EXPECT_FALSE(task->GetPropertyValue("GanttView/name/strikeout").has_value());
}

TEST_F(LegacyImportTest, AFontWithoutFamilySetsNoFamily)
{
    LegacyArchiveBuilder builder;
    AddNamedRecord(builder, 40, 999, "Main line");
    AddNamedRecord(builder, 50, 25, "Bridge works")
        .Add(200, V::Ref(0))
        .Add(201, V::Ref(0))
        .Add(202, V::Int32(1))
        .Add(203, V::Int32(1))
        .Add(204, V::Time(1683072000))
        .Add(205, V::Time(1684540800))
        .Add(304, V::Ref(40))
        .Add(300, V::Int32(0))
        .Add(301, V::Int32(10))
        .Add(312, V::Ref(70));
    // Style and font get different colours, so that a mix-up shows: 0x0000FF is red and goes to
    // the task's colour, 0xFF0000 is blue and goes to the text colour.
    AddStyle(builder, 70, 0x0000FF, 71);
    AddFont(builder, 71, "", 0xFF0000);
    Import(builder);
    const auto* task = Find<domain::UsageBreak>(50)->timingTask.Get();
    // Without a default the call returns an optional, which tells a property that is not set from
    // one holding an empty string.
    EXPECT_FALSE(task->GetPropertyValue("fontFamily").has_value());
    EXPECT_FALSE(task->GetPropertyValue("GanttView/name/fontFamily").has_value());
    EXPECT_EQ(task->GetPropertyValue<serialization::Color>("color", {}), serialization::Color::FromArgb(255, 255, 0, 0));
    EXPECT_EQ(task->GetPropertyValue<serialization::Color>("GanttView/name/foregroundColor", {}),
              serialization::Color::FromArgb(255, 0, 0, 255));
}

TEST_F(LegacyImportTest, OnlyFoldersThatReceivedTasksStay)
{
    LegacyArchiveBuilder builder;
    AddUsageBreak(builder, 1, 1);
    domain::Project& project = Import(builder);
    // The timing task of the usage break keeps this folder alive. Folders that received nothing,
    // such as "Intersections", must be gone after the import.
    EXPECT_EQ(ChildNames(*project.rootTask.Get()), std::vector<std::string>{"Usage breaks"});
}

TEST_F(LegacyImportTest, GetOrCreateObjectGivesNullForTheNilId)
{
    // No file of this name is written: creating the archive and asking for the nil id must work
    // without an import.
    MarlowenInputArchive archive("unused");
    EXPECT_EQ(archive.GetOrCreateObject<domain::Location>({}), nullptr);
}

TEST_F(LegacyImportTest, TheDocumentOpensAnArchiveReadOnly)
{
    LegacyArchiveBuilder builder;
    AddProject(builder);
    const QString path = QString::fromStdString(WriteFile(builder.MakeFile(), "old project.mw5"));
    gui::Document document(path, false);
    EXPECT_TRUE(document.IsReadOnly());
    ASSERT_NE(document.GetProject(), nullptr);
    EXPECT_EQ(document.GetProject()->name.Get(), "Ring road");
    EXPECT_NE(document.GetSettings(), nullptr);
    // The import commits a transaction of its own, yet a document that was just opened must not
    // count as changed.
    EXPECT_FALSE(document.IsModified());
}

TEST_F(LegacyImportTest, TheDocumentOpensAnEmptyArchiveReadOnly)
{
    LegacyArchiveBuilder builder;
    gui::Document document(QString::fromStdString(WriteFile(builder.MakeFile(), "empty.mw5")), false);
    EXPECT_TRUE(document.IsReadOnly());
    ASSERT_NE(document.GetProject(), nullptr);
    std::vector<domain::Task*> folders;
    domain::CollectChildTasks(*document.GetProject()->rootTask.Get(), folders, false);
    EXPECT_TRUE(folders.empty());
}

TEST_F(LegacyImportTest, TheDocumentOpensNoDamagedArchive)
{
    LegacyArchiveBuilder builder;
    AddProject(builder);
    std::string file = builder.MakeFile();
    // Drops the last 10 bytes. The test accepts any exception here; the exact message for a
    // shortened body is checked in the window test.
    file.resize(file.size() - 10);
    EXPECT_ANY_THROW(gui::Document(QString::fromStdString(WriteFile(file)), false));

    LegacyArchiveBuilder old;
    // Nothing but the version word differs from an archive that opens, so the version is what must
    // stop it.
    old.versionWord = 81004;
    const QString oldPath = QString::fromStdString(WriteFile(old.MakeFile(), "old.mw5"));
    try {
        gui::Document document(oldPath, false);
        // Needed because the catch block checks the message only if something is thrown; a
        // successful open would otherwise pass unnoticed.
        ADD_FAILURE() << "an old version opened";
    } catch (const gui::Exception& error) {
        EXPECT_EQ(error.GetMessage(),
                  "The file version is too old.\n\nPlease open and save it with the latest version of Marlowen.");
    }
}

TEST_F(LegacyImportTest, AnArchiveCutShortInItsBodyFailsAsAFailingStreamInTheWindow)
{
    LegacyArchiveBuilder builder;
    AddProject(builder);
    const std::string whole = builder.MakeFile();
    // Cut inside the compressed body: in its first inflated block, and near its end.
    for (const std::size_t keep : {std::size_t(36), whole.size() - 10}) {
        SCOPED_TRACE(keep);
        const QString path = QString::fromStdString(WriteFile(whole.substr(0, keep), "cut.mw5"));
        gui::MainWindow window;
        // Open must not let the error escape: it leaves the window without a document and puts the
        // text in a message box, which is still a child of the window when the call returns.
        window.Open(path);
        EXPECT_EQ(window.GetDocument(), nullptr);
        QStringList texts;
        for (QMessageBox* box : window.findChildren<QMessageBox*>()) {
            texts.append(box->text());
            // findChildren returns a list of its own, so deleting a box, which also removes it
            // from the window's children, does not disturb the loop.
            delete box;
        }
        // Compares the whole list, so a second box would fail too. Both cuts must give the same
        // text.
        EXPECT_EQ(texts, QStringList{QStringLiteral("Unable to open file\nread error")});
    }
}

}  // namespace
}  // namespace mw::importexport::test
