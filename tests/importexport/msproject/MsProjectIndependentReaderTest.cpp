// The export read by another program: GNOME Planner's converter from Microsoft Project XML
// (an XSLT stylesheet of the Debian package "planner", run by xsltproc) builds the task tree
// from the outline numbers and finds tasks and resources by their IDs, as other tools of a
// user do. Skipped where the stylesheet or xsltproc is not installed.

#include <map>
#include <string>
#include <vector>

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include "MsProjectWriterTest.h"
#include "domain/scheduling/Resource.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"

namespace mw::importexport::test {
namespace {

// Without the stylesheet the test is skipped; without the document type below only the validation
// at its end is left out.
const QString kStylesheet = QStringLiteral("/usr/share/planner/stylesheets/msp2planner.xsl");
const QString kPlannerDtd = QStringLiteral("/usr/share/planner/dtd/mrproject-0.6.dtd");

/// What Planner's project file holds of the plan, by names: each task as "name<parent",
/// each link as "successor: predecessor type lag", each allocation as "task resource units".
struct PlannerPlan {
    // In document order, a parent before its children; a task at the top level has nothing after
    // the "<".
    std::vector<std::string> tasks;
    std::vector<std::string> links;
    std::vector<std::string> resources;
    std::vector<std::string> allocations;
};

// Works in two passes. The stream is read once and links and allocations are kept by id, because a
// link may name a task that comes later in the file. The ids are turned into names only when all
// tasks and resources are known.
PlannerPlan ReadPlannerPlan(const QByteArray& bytes)
{
    struct Link {
        std::string successorId;
        std::string predecessorId;
        std::string type;
        std::string lag;
    };
    std::map<std::string, std::string> taskNames;
    std::map<std::string, std::string> resourceNames;
    std::vector<Link> links;
    std::vector<std::vector<std::string>> allocations;
    // The ids of the task elements not yet closed, the innermost last. Planner nests subtasks
    // inside their parent's element, so the last entry is the parent of the next task.
    std::vector<std::string> openTasks;
    PlannerPlan plan;
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        const QString name = reader.name().toString();
        // Reads from the element the reader stands on, so it must be called before the next
        // readNext. An absent attribute gives an empty text.
        const auto attribute = [&reader](const char* key) {
            return reader.attributes().value(QLatin1String(key)).toString().toStdString();
        };
        if (token == QXmlStreamReader::StartElement) {
            if (name == QLatin1String("task")) {
                taskNames[attribute("id")] = attribute("name");
                // The parent is looked up before the task itself goes on the stack, otherwise each
                // task would be its own parent. With Earthworks and Cut open, "Cut north" becomes
                // "Cut north<Cut".
                plan.tasks.push_back(attribute("name") + "<" +
                                     (openTasks.empty() ? std::string() : taskNames[openTasks.back()]));
                openTasks.push_back(attribute("id"));
            } else if (name == QLatin1String("predecessor")) {
                // A predecessor element stands inside the task that waits for it, so the innermost
                // open task is the successor.
                links.push_back({openTasks.empty() ? std::string() : openTasks.back(), attribute("predecessor-id"),
                                 attribute("type"), attribute("lag")});
            } else if (name == QLatin1String("resource")) {
                resourceNames[attribute("id")] = attribute("name");
                plan.resources.push_back(attribute("name"));
            } else if (name == QLatin1String("allocation")) {
                allocations.push_back({attribute("task-id"), attribute("resource-id"), attribute("units")});
            }
        } else if (token == QXmlStreamReader::EndElement && name == QLatin1String("task")) {
            // The stack cannot be empty here: the reader reports an end tag without its start tag
            // as an error, not as an end element.
            openTasks.pop_back();
        }
    }
    // The loop also ends at malformed or cut-off XML, so only this check tells a complete document
    // from a broken one.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    // An id that names nothing shows as "?".
    const auto lookUp = [](const std::map<std::string, std::string>& names, const std::string& id) {
        const auto found = names.find(id);
        return found == names.end() ? std::string("?") : found->second;
    };
    for (const Link& link : links) {
        plan.links.push_back(lookUp(taskNames, link.successorId) + ": " + lookUp(taskNames, link.predecessorId) + " " +
                             link.type + " " + link.lag);
    }
    for (const auto& allocation : allocations) {
        plan.allocations.push_back(lookUp(taskNames, allocation[0]) + " " + lookUp(resourceNames, allocation[1]) +
                                   " " + allocation[2]);
    }
    return plan;
}

class MsProjectIndependentReaderTest : public MsProjectWriterTest {
protected:
    // A null parent makes a task at the top level, as the expected "Paving<" shows. All tasks made
    // here share one start and one duration, so only names, tree, links and resources tell them
    // apart.
    domain::Task& MakePlanned(const std::string& name, domain::Task* parent)
    {
        domain::Task& task = MakeTask(parent);
        Change([&] {
            task.name.Set(name);
            task.startTime.Set(date::Date(2024, 4, 2, 8, 0, 0));
            task.duration.Set(date::Hours(8.0));
        });
        return task;
    }

    // The first task is the predecessor: linking north to south is expected back as "Cut south:
    // Cut north".
    void Link(domain::Task& from, domain::Task& to, domain::DependencyType type, const date::TimeDuration& lag)
    {
        Change([&] { (new domain::Dependency(from, to, type, lag, true, true))->NotifyCreated(); });
    }

    domain::Resource& MakeResource(const std::string& name)
    {
        domain::Resource& resource = Make<domain::Resource>();
        Change([&] { resource.name.Set(name); });
        return resource;
    }
};

TEST_F(MsProjectIndependentReaderTest, PlannersConverterReadsTheWholePlan)
{
    const QString xsltproc = QStandardPaths::findExecutable(QStringLiteral("xsltproc"));
    if (xsltproc.isEmpty() || !QFileInfo::exists(kStylesheet)) {
        GTEST_SKIP() << "xsltproc or Planner's msp2planner.xsl is not installed";
    }
    // Three levels, links within and across them, and resources on tasks of each level.
    domain::Task& earthworks = MakeTask();
    // Earthworks and Cut get a name only; the dates are set on the tasks without children.
    Change([&] { earthworks.name.Set("Earthworks"); });
    domain::Task& cut = MakeTask(&earthworks);
    Change([&] { cut.name.Set("Cut"); });
    domain::Task& north = MakePlanned("Cut north", &cut);
    domain::Task& south = MakePlanned("Cut south", &cut);
    domain::Task& fill = MakePlanned("Fill", &earthworks);
    domain::Task& paving = MakePlanned("Paving", nullptr);
    // Three different lags, one of them zero and each given in another unit, check the conversion:
    // 1 hour comes back as 3600 and 30 minutes as 1800.
    Link(north, south, domain::DependencyType::FinishStart, date::Hours(1.0));
    Link(south, fill, domain::DependencyType::FinishStart, date::Seconds(0));
    Link(fill, paving, domain::DependencyType::StartStart, date::Minutes(30.0));
    domain::Resource& crew = MakeResource("Crew");
    domain::Resource& excavator = MakeResource("Excavator");
    // Units are a factor here and a percentage in Planner's file: 1.0, 2.0 and 0.5 come back as
    // 100, 200 and 50.
    Change([&] {
        north.SetResourceUnits(&excavator, 1.0);
        fill.SetResourceUnits(&crew, 2.0);
        paving.SetResourceUnits(&crew, 0.5);
    });
    ExportText();

    QProcess converter;
    converter.start(xsltproc, {kStylesheet, QString::fromStdString(Path("export.xml"))});
    // Waits without a time limit. False here means that the program did not run, for example
    // because it failed to start; an error of the conversion itself shows in the exit code below.
    ASSERT_TRUE(converter.waitForFinished(-1)) << converter.errorString().toStdString();
    const QByteArray output = converter.readAllStandardOutput();
    ASSERT_EQ(converter.exitCode(), 0) << converter.readAllStandardError().toStdString();

    const PlannerPlan plan = ReadPlannerPlan(output);
    EXPECT_EQ(plan.tasks, (std::vector<std::string>{"Earthworks<", "Cut<Earthworks", "Cut north<Cut", "Cut south<Cut",
                                                    "Fill<Earthworks", "Paving<"}));
    // Lags in seconds.
    EXPECT_EQ(plan.links, (std::vector<std::string>{"Cut south: Cut north FS 3600", "Fill: Cut south FS 0",
                                                    "Paving: Fill SS 1800"}));
    // Crew was created first and is expected first, although the first allocation is the
    // Excavator's.
    EXPECT_EQ(plan.resources, (std::vector<std::string>{"Crew", "Excavator"}));
    EXPECT_EQ(plan.allocations,
              (std::vector<std::string>{"Cut north Excavator 100", "Fill Crew 200", "Paving Crew 50"}));

    // Planner's own document type, where its package has it.
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (xmllint.isEmpty() || !QFileInfo::exists(kPlannerDtd)) {
        // Returns instead of skipping, because the comparison of the plan has already been made
        // and its result should count.
        return;
    }
    const QString planner = QString::fromStdString(Path("planner.mrproject"));
    {
        // The inner block closes the file, and so writes out what is buffered, before xmllint
        // opens it.
        QFile file(planner);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(output);
    }
    QProcess validator;
    // Validates against the document type given here, whatever the file itself declares, and
    // prints no copy of the document; the exit code carries the result.
    validator.start(xmllint, {QStringLiteral("--noout"), QStringLiteral("--dtdvalid"), kPlannerDtd, planner});
    ASSERT_TRUE(validator.waitForFinished(-1)) << validator.errorString().toStdString();
    EXPECT_EQ(validator.exitCode(), 0) << validator.readAllStandardError().toStdString();
}

}  // namespace
}  // namespace mw::importexport::test
