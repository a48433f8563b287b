/*
 * Checks how resources, materials and their use by tasks reach the Resources and Assignments
 * sections of the export. The first test covers the text helpers for names and material labels on
 * their own; the others build a project through the fixture, export it and compare the parsed
 * elements. Work resources and materials share one list and are told apart by their UIDs, and the
 * assignments refer to them by these UIDs, so the numbers in the tests have to agree.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/locations/Material.h"
#include "domain/scheduling/Resource.h"
#include "MsProjectWriterTest.h"

namespace mw::importexport::test {
namespace {

TEST(MsProjectWriterResourceText, ReservedCharactersAndLabels)
{
    // Square brackets, commas and semicolons are dropped without a replacement; spaces and other
    // characters stay, as the round brackets and the en dash show.
    EXPECT_EQ(RemoveReservedCharacters("[Crew], A; B]["), "Crew A B");
    EXPECT_EQ(RemoveReservedCharacters("[],;;,]["), "");
    EXPECT_EQ(RemoveReservedCharacters("Kaivinkone (iso) – 2"), "Kaivinkone (iso) – 2");

    struct Case {
        std::string unit;
        std::string label;
    };
    const std::string ascii40 = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
    // "³" takes two bytes: at bytes 31 and 32 it would be split by a plain cut.
    const std::string straddling = std::string(30, 'x') + "\xC2\xB3" + "yy";
    // 29 + 2 = 31 bytes, so here the whole character still fits before the full stop.
    const std::string fitting = std::string(29, 'x') + "\xC2\xB3" + "yy";
    // A four-byte character from byte 29 to 32.
    const std::string wide = std::string(28, 'x') + "\xF0\x9F\x9A\x9C" + "z";
    // A label is the unit without reserved characters, cut to at most 31 bytes, plus a full stop,
    // which an empty unit gets too. The cut moves back to the start of a character it would split:
    // 30 + 2 bytes and 28 + 4 bytes both pass 31, leaving 30 and 28.
    const Case cases[] = {
        {"m3", "m3."},
        {"", "."},
        {ascii40, ascii40.substr(0, 31) + "."},
        {std::string(31, 'u'), std::string(31, 'u') + "."},
        {"[m3];", "m3."},
        {straddling, std::string(30, 'x') + "."},
        {fitting, std::string(29, 'x') + "\xC2\xB3" + "."},
        {wide, std::string(28, 'x') + "."},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.unit);
        const std::string label = MakeMaterialLabel(test.unit);
        EXPECT_EQ(label, test.label);
        // The size counts bytes, not characters, and includes the full stop.
        EXPECT_LE(label.size(), 32u);
    }
}

// Adds makers for materials and for tasks with a quantity. Each does its work inside Change and
// returns a reference to the new object.
class MsProjectWriterResourcesTest : public MsProjectWriterTest {
protected:
    domain::Material& MakeMaterial(const std::string& name, const std::string& unit)
    {
        return *Change([&] {
            auto* material = new domain::Material(static_cast<domain::Object&>(GetProject()));
            material->NotifyCreated();
            material->name.Set(name);
            material->unit.Set(unit);
            return material;
        });
    }

    // The fixed start and the duration give the task valid dates, so its assignments do not fall
    // back on the time of the export.
    domain::Task& MakeQuantityTask(domain::Task& parent, const domain::Material* material, double quantity)
    {
        return *Change([&] {
            auto* task = new domain::Task(parent, material, nullptr, quantity);
            task->NotifyCreated();
            task->startTime.Set(date::Date(2024, 4, 2, 8, 0, 0));
            task->duration.Set(date::Hours(8.0));
            return task;
        });
    }
};

TEST_F(MsProjectWriterResourcesTest, WorkAndMaterialResources)
{
    std::vector<domain::Resource*> resources;
    // Seven resources are made so that first and last show the pattern of the UIDs: 1000 + id
    // gives 1001 and 1007.
    for (int i = 0; i < 7; ++i) {
        resources.push_back(&Make<domain::Resource>());
    }
    Change([&] {
        resources[0]->name.Set("[Crew], North; 1");
        resources[1]->name.Set("[],;");
        resources[6]->name.Set("Excavator");
        // Only this resource gets a value for maxUnits, and only its element is expected to carry
        // MaxUnits and PeakUnits.
        resources[6]->maxUnits.Set(3);
    });
    // Takes the first material id without being used by a task. Earth then has id 2 and UID 2002,
    // which shows that the UID follows the id and not the place among the written materials.
    MakeMaterial("Unused", "t");
    domain::Material& earth = MakeMaterial("Earth, wet", "m3");
    domain::Material& rock = MakeMaterial("Rock", std::string(40, 'k'));
    ASSERT_EQ(rock.id.Get(), 3);
    domain::Task& summary = MakeTask();
    // Earth is used by two tasks but must appear once among the resources.
    MakeQuantityTask(summary, &earth, 100.0);
    MakeQuantityTask(summary, &rock, 50.0);
    MakeQuantityTask(summary, &earth, 20.0);

    const XmlNode document = Export();
    // The vector holds pointers into the parsed document, which must outlive it.
    const std::vector<const XmlNode*> written = document.Child("Resources").All("Resource");
    // Seven work resources and two used materials.
    ASSERT_EQ(written.size(), 9u);
    EXPECT_EQ(written[0]->ChildNames(), (std::vector<std::string>{"UID", "ID", "Name", "Type", "CalendarUID"}));
    // The row of the resource sheet: work resources first, then the materials.
    for (std::size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ(written[i]->Text("ID"), std::to_string(i + 1));
    }
    EXPECT_EQ(written[0]->Text("UID"), "1001");
    EXPECT_EQ(written[0]->Text("Name"), "Crew North 1");
    EXPECT_EQ(written[0]->Text("Type"), "1");
    // A name made up only of reserved characters ends up empty.
    EXPECT_EQ(written[1]->Text("Name"), "");
    const XmlNode& excavator = *written[6];
    EXPECT_EQ(excavator.ChildNames(),
              (std::vector<std::string>{"UID", "ID", "Name", "Type", "CalendarUID", "MaxUnits", "PeakUnits"}));
    EXPECT_EQ(excavator.Text("UID"), "1007");
    EXPECT_EQ(excavator.Text("CalendarUID"), "1007");
    EXPECT_EQ(excavator.Text("MaxUnits"), "3");
    EXPECT_EQ(excavator.Text("PeakUnits"), "3");

    // Only used materials, each once.
    const XmlNode& earthResource = *written[7];
    EXPECT_EQ(earthResource.ChildNames(),
              (std::vector<std::string>{"UID", "ID", "Name", "MaterialLabel", "Type", "CalendarUID"}));
    EXPECT_EQ(earthResource.Text("UID"), "2002");
    EXPECT_EQ(earthResource.Text("Name"), "Earth wet");
    EXPECT_EQ(earthResource.Text("MaterialLabel"), "m3.");
    EXPECT_EQ(earthResource.Text("Type"), "0");
    EXPECT_EQ(earthResource.Text("CalendarUID"), "2002");
    EXPECT_EQ(written[8]->Text("UID"), "2003");
    EXPECT_EQ(written[8]->Text("MaterialLabel"), std::string(31, 'k') + ".");
}

TEST_F(MsProjectWriterResourcesTest, Assignments)
{
    domain::Resource& crew = Make<domain::Resource>();
    domain::Resource& truck = Make<domain::Resource>();
    domain::Material& earth = MakeMaterial("Earth", "m3");
    domain::Task& summary = MakeTask();
    domain::Task& cut = MakeQuantityTask(summary, &earth, 250.0);
    // A quantity of zero gives no assignment; with one, there would be six rows below.
    MakeQuantityTask(summary, &earth, 0.0);
    domain::Task& plain = MakeTask(&summary);
    Change([&] {
        cut.SetResourceUnits(&crew, 2.0);
        cut.SetResourceUnits(&truck, 0.5);
        // A summary task can have resources of its own, besides those of its children.
        summary.SetResourceUnits(&truck, 1.0);
        plain.startTime.Set(date::Date(2024, 4, 2, 8, 0, 0));
        plain.SetResourceUnits(&crew, 1.5);
    });

    const XmlNode document = Export();
    const std::vector<const XmlNode*> assignments = document.Child("Assignments").All("Assignment");
    // One for the summary, three for cut (the material and two resources) and one for plain.
    ASSERT_EQ(assignments.size(), 5u);
    // Each assignment becomes one line of text, so a single comparison covers the running UIDs,
    // the links, the units and the order.
    std::vector<std::string> rows;
    for (const XmlNode* assignment : assignments) {
        rows.push_back(assignment->Text("UID") + " " + assignment->Text("ResourceUID") + " " +
                       assignment->Text("TaskUID") + " " + assignment->Text("Units"));
    }
    // TaskUID is the id of the task, read here instead of being assumed.
    const std::string s = std::to_string(summary.id.Get());
    const std::string c = std::to_string(cut.id.Get());
    const std::string p = std::to_string(plain.id.Get());
    // The summary's own entry first; the material before the resources.
    EXPECT_EQ(rows, (std::vector<std::string>{"1 1002 " + s + " 1", "2 2001 " + c + " 250", "3 1001 " + c + " 2",
                                              "4 1002 " + c + " 0.5", "5 1001 " + p + " 1.5"}));
    const XmlNode& material = *assignments[1];
    EXPECT_EQ(material.ChildNames(), (std::vector<std::string>{"UID", "ResourceUID", "TaskUID", "Work",
                                                                "RemainingWork", "Units", "Start", "Finish"}));
    // The quantity of a material is written as hours of work, 250 units as 250 hours, and again as
    // the plain number in Units.
    EXPECT_EQ(material.Text("Work"), "PT250H0M0S");
    EXPECT_EQ(material.Text("RemainingWork"), "PT250H0M0S");
    EXPECT_EQ(material.Text("Start"), "2024-04-02T08:00:00");
    EXPECT_EQ(material.Text("Finish"), MakeValueText(cut.finishTime.Get()));
    // Assignments of work resources leave out Work and RemainingWork.
    EXPECT_EQ(assignments[2]->ChildNames(),
              (std::vector<std::string>{"UID", "ResourceUID", "TaskUID", "Units", "Start", "Finish"}));
}

TEST_F(MsProjectWriterResourcesTest, AssignmentDatesAreOrderedAndNeverMissing)
{
    domain::Resource& crew = Make<domain::Resource>();
    domain::Task& undated = MakeTask();
    Change([&] { undated.SetResourceUnits(&crew, 1.0); });
    ASSERT_FALSE(undated.startTime.Get().IsValid());
    // The time of the export is not known exactly, so it is enclosed between two readings of the
    // clock.
    const date::Date before = date::Date::Now();
    const XmlNode document = Export();
    const date::Date after = date::Date::Now();
    // The list returned by All is gone after this line, but its pointers lead into document, which
    // stays. With an empty list, at throws instead of reading past the end.
    const XmlNode& assignment = *document.Child("Assignments").All("Assignment").at(0);
    for (const char* element : {"Start", "Finish"}) {
        SCOPED_TRACE(element);
        // Comparing the texts compares the times, because the fields have fixed widths and run
        // from year to second. A fraction only lengthens the text, and the shorter one sorts
        // first.
        EXPECT_GE(assignment.Text(element), MakeValueText(before));
        EXPECT_LE(assignment.Text(element), MakeValueText(after));
    }
    EXPECT_LE(assignment.Text("Start"), assignment.Text("Finish"));

    // A start after the time of the export and no finish: the two change places.
    Change([&] {
        // An invalid duration keeps the finish from being worked out from the start, as the two
        // checks below confirm.
        undated.duration.Set(date::TimeDuration());
        undated.startTime.Set(date::Date(2090, 4, 2, 8, 0, 0));
    });
    ASSERT_TRUE(undated.startTime.Get().IsValid());
    ASSERT_FALSE(undated.finishTime.Get().IsValid());
    // The clock has moved on since the first export, so the second needs its own limits.
    const date::Date from = date::Date::Now();
    const XmlNode again = Export();
    const date::Date to = date::Date::Now();
    const XmlNode& swapped = *again.Child("Assignments").All("Assignment").at(0);
    // The missing finish is filled with the time of the export, which is before 2090. It therefore
    // becomes the start, and the task's own start becomes the finish.
    EXPECT_GE(swapped.Text("Start"), MakeValueText(from));
    EXPECT_LE(swapped.Text("Start"), MakeValueText(to));
    EXPECT_EQ(swapped.Text("Finish"), "2090-04-02T08:00:00");
}

}  // namespace
}  // namespace mw::importexport::test
