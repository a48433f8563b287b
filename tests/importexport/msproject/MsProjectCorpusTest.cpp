// The seeds of the fuzz target fuzz_msproject_reader: small plans and hostile files.
// MW_UPDATE_FUZZ_CORPUS=1 writes them again; every run checks that the committed seeds are
// these and that each one imports (and then exports and imports again) or fails with an
// exception, as the target requires.

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <QString>

#include <gtest/gtest.h>

#include "date/WorkWeekGenerator.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/Resource.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "importexport/msproject/MsProjectReader.h"
#include "importexport/msproject/MsProjectWriter.h"
#include "msproject/MsProjectImportFixture.h"
#include "serialization/ObjectManager.h"

namespace mw::importexport::test::reader {
namespace {

/// The seed whose content changes with every writing (the writer makes new GUIDs for the
/// calendars it derives): only its presence is checked.
const std::string kExportSeed = "export.xml";

/// A small plan as Microsoft Project writes one: calendars, a nested outline with links,
/// empty date texts, tasks on the project's calendar, resources and assignments.
std::string MakePlan()
{
    XmlElement calendar = Calendar(1, "Standard");
    calendar.Add(OfficeWeekDays())
        .Add(XmlElement("Exceptions").Add(XmlElement("Exception")
                                              .Add("Name", "Midsummer")
                                              .Add("Type", 1)
                                              .Add(TimePeriod("2024-06-21T00:00:00", "2024-06-21T23:59:00"))));
    XmlElement tasks("Tasks");
    tasks.Add(Task(0, 0, "Road 7").Add("OutlineNumber", "0"));
    tasks.Add(Task(1, 1, "Earthworks").Add("OutlineNumber", "1").Add("Summary", 1));
    tasks.Add(Task(2, 2, "Cut")
                  .Add("OutlineNumber", "1.1")
                  .Add("CalendarUID", -1)
                  .Add("Start", "2024-03-04T08:00:00")
                  .Add("Finish", "2024-03-05T17:00:00")
                  .Add("Duration", "PT16H0M0S")
                  .Add("Manual", 1)
                  .Add("StartText", "")
                  .Add("FinishText", ""));
    tasks.Add(Task(3, 2, "Fill")
                  .Add("OutlineNumber", "1.2")
                  .Add("CalendarUID", 1)
                  .Add("Duration", "PT8H0M0S")
                  .Add("ConstraintType", 4)
                  .Add("ConstraintDate", "2024-03-06T08:00:00")
                  .Add(Link(2, 1, 4800)));
    tasks.Add(Task(4, 1, "Paving").Add("OutlineNumber", "2").Add("Milestone", 1).Add(Link(3, 3, -600)));
    XmlElement resources("Resources");
    resources.Add(XmlElement("Resource").Add("UID", 0).Add("ID", 0));
    resources.Add(XmlElement("Resource").Add("UID", 1).Add("ID", 1).Add("Name", "Crew").Add("Type", 1));
    XmlElement assignments("Assignments");
    assignments.Add(
        XmlElement("Assignment").Add("UID", 1).Add("TaskUID", 2).Add("ResourceUID", 1).Add("Units", 1));
    return MakeFile({XmlElement("Title").SetText("Road 7"), XmlElement("StartDate").SetText("2024-03-04T08:00:00"),
                     XmlElement("CalendarUID").SetText("1"), XmlElement("Calendars").Add(calendar), tasks, resources,
                     assignments});
}

/// Tasks 1 to `count`, each with the links that `links` gives it, all at level 1.
XmlElement Tasks(int count, const std::vector<std::pair<int, int>>& links = {})
{
    XmlElement tasks("Tasks");
    for (int uid = 1; uid <= count; ++uid) {
        XmlElement task = Task(uid, 1, "T" + std::to_string(uid));
        task.Add("Duration", "PT8H0M0S");
        for (const auto& [successor, predecessor] : links) {
            if (successor == uid) {
                task.Add(Link(predecessor, 1));
            }
        }
        tasks.Add(task);
    }
    return tasks;
}

/// The seeds by file name, each with whether it must import.
std::vector<std::pair<std::string, std::pair<std::string, bool>>> MakeSeeds()
{
    const std::string plan = MakePlan();
    std::string laughs = "<!DOCTYPE Project [<!ENTITY a \"aaaaaaaaaa\">";
    for (char c = 'b'; c <= 'j'; ++c) {
        const std::string previous(1, static_cast<char>(c - 1));
        laughs += std::string("<!ENTITY ") + c + " \"&" + previous + ";&" + previous + ";&" + previous + ";&" +
                  previous + ";&" + previous + ";&" + previous + ";&" + previous + ";&" + previous + ";&" +
                  previous + ";&" + previous + ";\">";
    }
    laughs += "<!ENTITY local SYSTEM \"file:///etc/passwd\">]>\n";
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    std::string entities = MakeFile({XmlElement("Title").SetText("&j;&local;")});
    entities.insert(declaration.size(), laughs);
    // The writer escapes the ampersands of the text; the references are meant as markup.
    const std::string escaped = "&amp;j;&amp;local;";
    entities.replace(entities.find(escaped), escaped.size(), "&j;&local;");

    XmlElement deep("Extension");
    std::string nested;
    for (int i = 0; i < 40; ++i) {
        nested += "<a>";
    }
    for (int i = 0; i < 40; ++i) {
        nested += "</a>";
    }
    deep.AddRaw(nested);
    XmlElement empty("Extension");
    for (int i = 0; i < 300; ++i) {
        empty.AddRaw("<a/><b/><c/>");
    }

    std::string wrongNamespace = plan;
    const std::string ns = "http://schemas.microsoft.com/project";
    wrongNamespace.replace(wrongNamespace.find(ns), ns.size(), "urn:other");

    return {
        {"plan.xml", {plan, true}},
        {"empty.xml", {MakeFile({}), true}},
        // Imports with the references unexpanded, the local file unread.
        {"entities.xml", {entities, true}},
        {"huge-number.xml",
         {MakeFile({XmlElement("Tasks").Add(
              Task(1, 1, "A").Add("OutlineLevel", std::string(4000, '9')).Add("Duration", "PT" + std::string(4000, '9') + "H0M0S"))}),
          false}},
        {"huge-uid.xml", {MakeFile({XmlElement("Tasks").Add(XmlElement("Task").Add("UID", std::string(2000, '7')))}), false}},
        {"absurd-durations.xml",
         {MakeFile({XmlElement("Tasks")
                        .Add(Task(1, 1, "long").Add("Duration", "PT596523H0M0S"))
                        .Add(Task(3, 1, "lag").Add("Duration", "PT1H0M0S").Add(Link(1, 1, 2147483647)))
                        .Add(Task(4, 1, "back").Add("Duration", "PT1H0M0S").Add(Link(1, 1, -2147483647 - 1)))}),
          true}},
        {"negative-duration.xml",
         {MakeFile({XmlElement("Tasks").Add(Task(1, 1, "negative").Add("Duration", "PT-9999H0M0S"))}), false}},
        {"links-to-nothing.xml",
         {MakeFile({XmlElement("Tasks")
                        .Add(Task(0, 0, "summary"))
                        .Add(Task(1, 1, "A").Add(Link(99, 1)).Add(Link(0, 1)).Add(Link(1, 1)))
                        .Add(Task(2, 1, "B").Add(Link(1, 7)).Add(Link(1, -1)))}),
          true}},
        {"link-cycle.xml", {MakeFile({Tasks(3, {{2, 1}, {3, 2}, {1, 3}})}), true}},
        {"truncated.xml", {plan.substr(0, plan.size() / 2), false}},
        {"wrong-namespace.xml", {wrongNamespace, true}},
        {"deep.xml", {MakeFile({deep}), false}},
        {"many-elements.xml", {MakeFile({empty}), false}},
        {"dates-out-of-range.xml",
         {MakeFile({XmlElement("Tasks").Add(Task(1, 1, "A").Add("Start", "1999-12-31T08:00:00"))}), false}},
    };
}

class MsProjectCorpusTest : public MsProjectImportTest {
protected:
    /// The export of the plan: the writer's own output among the seeds.
    std::string MakeExport()
    {
        Import(MakePlan());
        const QString path = m_dir.filePath("export.xml");
        ExportMsProjectXml(GetProject(), path);
        std::ifstream file(path.toStdString(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }

    /// What the fuzz target does with a seed: the error of the import, or "" when the
    /// import, the checks, the export and the import of the export all pass.
    std::string Replay(const std::string& text)
    {
        Renew();
        try {
            Import(text);
        } catch (const std::exception& error) {
            return error.what();
        }
        m_transaction->Commit("Open document");
        m_manager->GetObjectManager().CheckObjects();
        const QString exported = m_dir.filePath("again.xml");
        ExportMsProjectXml(GetProject(), exported);
        Renew();
        MsProjectReader({exported.toStdString()}, GetProject()).Import();
        return "";
    }
};

TEST_F(MsProjectCorpusTest, SeedsAreCommittedAndImportOrFail)
{
    const bool update = std::getenv("MW_UPDATE_FUZZ_CORPUS") != nullptr;
    auto seeds = MakeSeeds();
    seeds.push_back({kExportSeed, {MakeExport(), true}});
    for (const auto& [name, seed] : seeds) {
        SCOPED_TRACE(name);
        const std::string path = std::string(MW_MSPROJECT_FUZZ_CORPUS_DIR) + "/" + name;
        if (update) {
            std::ofstream(path, std::ios::binary) << seed.first;
        }
        std::ifstream file(path, std::ios::binary);
        ASSERT_TRUE(file) << path << " is missing; run the test with MW_UPDATE_FUZZ_CORPUS=1";
        const std::string committed((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (name != kExportSeed) {
            EXPECT_EQ(committed, seed.first) << path << " is outdated; run the test with MW_UPDATE_FUZZ_CORPUS=1";
        }
        const std::string error = Replay(committed);
        if (seed.second) {
            EXPECT_EQ(error, "");
        } else {
            EXPECT_NE(error, "");
        }
    }
}

}  // namespace
}  // namespace mw::importexport::test::reader
