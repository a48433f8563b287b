/*
 * Writes notes into small legacy archives, imports them and checks the text boxes, tasks and
 * filters that come out. AddNote turns one NoteOptions into a cluster of records whose ids all
 * derive from one base id, the builder goes through the fixture's import, and TextBoxes picks the
 * boxes out of a view's settings. The expected values are the numbers AddNote wrote, after the
 * scaling, colour conversion and escaping of the import. Lookups by record number come after the
 * import they ask about, because the ids belong to that import.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "domain/locations/Location.h"
#include "domain/tasks/Task.h"
#include "legacy/LegacyImportFixture.h"
#include "presentation/filters/Filter.h"
#include "presentation/graphics/TextBox.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/MapViewSettings.h"
#include "presentation/views/MassHaulViewSettings.h"
#include "presentation/views/Settings.h"
#include "presentation/views/TimeLocationViewSettings.h"

namespace mw::importexport::test {
namespace {

using V = LegacyValue;

// The defaults give a plain note shown in view 4, the map, with no link and no host. A note takes
// the ids from id to id + 10 + its highest view, so 80 to 94 at most for views 0 to 4. Two notes
// in one archive need bases further apart than that, or a record number repeats and the read
// fails.
struct NoteOptions {
    std::string text = "Check the culvert";
    std::string link;
    bool taskNote = false;
    // Written as a reference in any case; 0 is the nil reference, which stands for no host.
    std::uint64_t host = 0;
    std::vector<int> views = {4};
    std::string family = "DejaVu Sans";
    std::uint64_t id = 80;
};

/// A note with its format (id + 1), font (id + 2) and placements (id + 10 + view).
void AddNote(LegacyArchiveBuilder& builder, const NoteOptions& options)
{
    std::vector<std::pair<LegacyValue, LegacyValue>> placements;
    for (const int view : options.views) {
        // View 4 of note 80 gets placement 94. The offset of 10 keeps placements clear of the
        // format at 81 and the font at 82.
        const std::uint64_t placementId = options.id + 10 + std::uint64_t(view);
        builder.AddRecord(placementId, 1)
            .Add(204, V::Bool(true))
            .Add(200, V::Double(3000))
            .Add(201, V::Double(500));
        placements.emplace_back(V::Int32(view), V::Ref(placementId));
    }
    // Colours hold red in the lowest byte: 0x80FFFF is red 255, green 255, blue 128, and the
    // font's 0x0000FF comes out as #ff0000.
    builder.AddRecord(options.id + 1, 1).Add(200, V::UInt32(0x80FFFF)).Add(217, V::Ref(options.id + 2));
    AddFont(builder, options.id + 2, options.family, 0x0000FF);
    // The second time is 86400 seconds after the first, so a task made from the note runs from 1
    // May to 2 May 2024.
    AddNamedRecord(builder, options.id, 132, "note", "about the culvert")
        .Add(200, V::String(options.text))
        .Add(201, V::Map(std::move(placements)))
        .Add(202, V::Ref(options.id + 1))
        .Add(203, V::Ref(options.host))
        .Add(204, V::String(options.link))
        .Add(205, V::Bool(options.taskNote))
        .Add(206, V::Time(k2024_05_01))
        .Add(207, V::Time(k2024_05_01 + 86400));
}

class LegacyNoteTest : public LegacyImportTest {
protected:
    /// The text boxes under a view's settings.
    static std::vector<presentation::TextBox*> TextBoxes(const presentation::ViewSettings& view)
    {
        // Children of other types fail the cast and are skipped, and the boxes keep the order of
        // the children. The pointers are borrowed from the view, so they are valid only as long as
        // the project is.
        std::vector<presentation::TextBox*> boxes;
        for (domain::Object* child : view.children.Get()) {
            if (auto* box = dynamic_cast<presentation::TextBox*>(child)) {
                boxes.push_back(box);
            }
        }
        return boxes;
    }
};

TEST_F(LegacyNoteTest, EscapeHtmlEscapesBytesAndBreaksLines)
{
    // The pair \r\n makes one break, not two.
    EXPECT_EQ(EscapeHtml("a<b & c\r\nd"), "a&lt;b &amp; c<br/>d");
    EXPECT_EQ(EscapeHtml("\"it's\" > 1"), "&quot;it&apos;s&quot; &gt; 1");
    EXPECT_EQ(EscapeHtml("Ty\xC3\xB6maa"), "Ty\xC3\xB6maa");
}

TEST_F(LegacyNoteTest, ANoteGetsATextBoxInEveryViewItIsShownIn)
{
    LegacyArchiveBuilder builder;
    NoteOptions options;
    options.views = {0, 1, 2, 3, 4};
    options.text = "Check\nthe culvert";
    AddNote(builder, options);
    domain::Project& project = Import(builder);
    presentation::Settings& settings = *presentation::FindSettings(project);
    const auto massHaul = TextBoxes(*settings.massHaulViewSettings.Get());
    const auto gantt = TextBoxes(*settings.ganttViewSettings.Get());
    const auto timeLocation = TextBoxes(*settings.timeLocationViewSettings.Get());
    const auto map = TextBoxes(*settings.mapViewSettings.Get());
    // These assertions stop the test on a wrong count, because the lines below index element 0.
    ASSERT_EQ(massHaul.size(), 1U);
    ASSERT_EQ(gantt.size(), 1U);
    ASSERT_EQ(timeLocation.size(), 1U);
    ASSERT_EQ(map.size(), 1U);
    // All placements were written as 3000 and 500, so the differences come from the views: mass
    // haul and Gantt divide x by 1000, time-location divides y to 0.5, the Gantt keeps y at 500,
    // the map keeps x at 3000, and mass haul puts y at 0.
    EXPECT_EQ(massHaul[0]->x.Get(), 3.0);
    EXPECT_EQ(massHaul[0]->y.Get(), 0.0);
    EXPECT_EQ(gantt[0]->x.Get(), 3.0);
    EXPECT_EQ(gantt[0]->y.Get(), 500.0);
    EXPECT_EQ(timeLocation[0]->y.Get(), 0.5);
    EXPECT_EQ(map[0]->x.Get(), 3000.0);
    // Only the map's box carries the note's id and description.
    EXPECT_EQ(map[0]->GetObjectId(), m_archive->MakeObjectId(80));
    EXPECT_EQ(map[0]->GetPropertyValue<std::string>("custom/Description", ""), "about the culvert");
    EXPECT_FALSE(gantt[0]->GetPropertyValue("custom/Description").has_value());
    EXPECT_EQ(map[0]->name.Get(), "Check<br/>the culvert");
    EXPECT_EQ(map[0]->color.Get(), serialization::Color::FromArgb(255, 255, 255, 128));
    EXPECT_EQ(map[0]->text.Get(),
              "<span style=\"font-family: DejaVu Sans;font-size: 11pt;color: #ff0000;font-weight: bold;"
              "text-decoration: underline;text-decoration: line-through;\">Check<br/>the culvert</span>");
}

TEST_F(LegacyNoteTest, TaskNotesGetATaskPerTextBoxAndOneFilter)
{
    LegacyArchiveBuilder builder;
    NoteOptions options;
    options.taskNote = true;
    options.views = {0, 1, 4};
    AddNote(builder, options);
    domain::Project& project = Import(builder);
    presentation::Settings& settings = *presentation::FindSettings(project);
    std::vector<domain::Task*> notes;
    for (domain::Task* task : project.GetTasks(true)) {
        // The note tasks are recognised by their parent's name. The cast gives null for a task
        // whose parent is not a task, so such tasks are passed over.
        const auto* parent = dynamic_cast<const domain::Task*>(task->parent.Get());
        if (parent != nullptr && parent->name.Get() == "Notes") {
            notes.push_back(task);
        }
    }
    ASSERT_EQ(notes.size(), 3U);
    for (const domain::Task* task : notes) {
        EXPECT_EQ(task->name.Get(), "Check the culvert");
        EXPECT_EQ(task->startTime.Get(), date::Date(2024, 5, 1));
        EXPECT_EQ(task->finishTime.Get(), date::Date(2024, 5, 2));
    }
    EXPECT_NE(TextBoxes(*settings.ganttViewSettings.Get())[0]->link.Get(), nullptr);
    // Three task notes were made, yet they share one filter among the children of the settings.
    int filters = 0;
    for (domain::Object* child : settings.children.Get()) {
        if (auto* filter = dynamic_cast<presentation::Filter*>(child); filter != nullptr && filter->name.Get() == "Notes") {
            ++filters;
        }
    }
    EXPECT_EQ(filters, 1);
    // The first task note's box was the mass-haul view's: the map keeps its filter.
    const auto* mapFilter = settings.mapViewSettings.Get()->activeFilter.Get();
    EXPECT_TRUE(mapFilter == nullptr || mapFilter->name.Get() != "Notes");

    // With view 4 alone, the map's box is the first one of a task note, and now the map does get
    // the filter. The options are copied so that taskNote stays set.
    LegacyArchiveBuilder mapFirst;
    NoteOptions mapOnly = options;
    mapOnly.views = {4};
    AddNote(mapFirst, mapOnly);
    domain::Project& other = Import(mapFirst);
    const auto* active = presentation::FindSettings(other)->mapViewSettings.Get()->activeFilter.Get();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->name.Get(), "Notes");
}

TEST_F(LegacyNoteTest, FamilyAndLinkCannotAddMarkup)
{
    LegacyArchiveBuilder builder;
    NoteOptions options;
    options.family = "Arial; color: red\" onmouseover=\"alert(1)";
    options.link = "https://example.org/?a=1&b=\"><script>x</script>";
    AddNote(builder, options);
    domain::Project& project = Import(builder);
    const auto boxes = TextBoxes(*presentation::FindSettings(project)->mapViewSettings.Get());
    ASSERT_EQ(boxes.size(), 1U);
    const std::string html = boxes[0]->text.Get();
    EXPECT_EQ(html.find("<script"), std::string::npos) << html;
    EXPECT_EQ(html.find("onmouseover=\""), std::string::npos) << html;
    // The family's own semicolon is gone, while those of &quot; remain. Semicolons therefore have
    // to be dropped before the quotes are escaped; the other order would break the entities.
    EXPECT_NE(html.find("font-family: Arial color: red&quot; onmouseover=&quot;alert(1);"), std::string::npos) << html;
    EXPECT_NE(html.find("<br/><br/><a href=\"https://example.org/?a=1&amp;b=&quot;&gt;&lt;script&gt;x&lt;/script&gt;\">"),
              std::string::npos)
        << html;
    // One style attribute and one href: the quotes that close them are the only ones.
    EXPECT_EQ(std::count(html.begin(), html.end(), '"'), 4);
}

TEST_F(LegacyNoteTest, HostsLinkTheirTextBoxes)
{
    LegacyArchiveBuilder builder;
    AddNamedRecord(builder, 5, 1, "Road");
    AddStyle(builder, 9, 0, 11);
    AddFont(builder, 11);
    builder.AddRecord(12, 1).Add(202, V::Map({})).Add(206, V::Double(1)).Add(201, V::Ref(11));
    AddNamedRecord(builder, 20, 148, "Ramp").Add(217, V::Ref(5)).Add(216, V::Ref(12));
    // Record 30 exists but its reference is nil, so a note hosted by it ends up without a link
    // rather than failing.
    builder.AddRecord(30, 30).Add(201, V::Ref(0));
    NoteOptions onLocation;
    onLocation.host = 20;
    AddNote(builder, onLocation);
    NoteOptions onNothing;
    onNothing.host = 30;
    onNothing.id = 180;
    AddNote(builder, onNothing);
    Import(builder);
    EXPECT_EQ(Find<presentation::TextBox>(80)->link.Get(), Find<domain::Location>(20));
    EXPECT_EQ(Find<presentation::TextBox>(180)->link.Get(), nullptr);

    LegacyArchiveBuilder badHost;
    // A host of class 999 is not skipped like the empty one above: it ends the import, and the
    // error text is literally the word false.
    AddNamedRecord(badHost, 31, 999, "unknown");
    NoteOptions onProject;
    onProject.host = 31;
    AddNote(badHost, onProject);
    EXPECT_EQ(ImportError(badHost), "false");
}

}  // namespace
}  // namespace mw::importexport::test
