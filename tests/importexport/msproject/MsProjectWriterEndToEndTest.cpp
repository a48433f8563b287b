/*
 * Builds a small road project in a real gui::Document, saves it, exports it to XML and checks both
 * sides. The document must still have its own file name and be unmodified, and the XML must hold
 * the tasks, their link and their assignments. The order matters: the edits are committed first,
 * then saved, so that any change of state seen after the export can come only from the export.
 */
#include <memory>
#include <string>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "MsProjectWriterTest.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Dependency.h"
#include "gui/document/Document.h"
#include "gui/foundation/Transaction.h"

namespace mw::importexport::test {
namespace {

// The export of a saved document's project, as the main window's Save As makes it: the
// document keeps its own file, name and state, and the result is what the document itself
// takes for a Microsoft Project file.
TEST(MsProjectWriterEndToEnd, ExportOfADocumentLeavesTheDocumentAlone)
{
    QTemporaryDir folder;
    auto document = std::make_unique<gui::Document>(QString{});
    // The project belongs to the document, so this reference is good only as long as the document
    // lives.
    domain::Project& project = *document->GetProject();
    {
        // All edits are made inside this transaction, and it is committed and closed before the
        // document is saved.
        gui::Transaction transaction(document->GetStateManager().GetTransactionManager(),
                                     gui::TransactionFlags::None);
        project.name.Set("Road 12");
        auto* earth = new domain::Material(static_cast<domain::Object&>(project));
        earth->NotifyCreated();
        earth->name.Set("Earth");
        earth->unit.Set("m3");
        auto* summary = new domain::Task(project);
        summary->NotifyCreated();
        summary->name.Set("Earthworks");
        auto* cut = new domain::Task(*summary, earth, nullptr, 0.0, 100.0, 500.0);
        cut->NotifyCreated();
        cut->name.Set("Cut");
        cut->startTime.Set(date::Date(2024, 5, 6, 7, 0, 0));
        cut->duration.Set(date::Hours(10.0));
        auto* fill = new domain::Task(*summary, earth, nullptr, 100.0, 200.0, 500.0);
        fill->NotifyCreated();
        fill->name.Set("Fill");
        fill->startTime.Set(date::Date(2024, 5, 7, 7, 0, 0));
        fill->duration.Set(date::Hours(10.0));
        (new domain::Dependency(*cut, *fill, domain::DependencyType::FinishStart, date::Hours(1.0), true, true))
            ->NotifyCreated();
        transaction.Commit(std::string("Build"));
    }
    const QString saved = folder.filePath(QStringLiteral("road.mw5"));
    document->Save(saved);
    // This is the starting point for the check after the export: a document already modified here
    // would prove nothing there.
    ASSERT_FALSE(document->IsModified());

    const QString exported = folder.filePath(QStringLiteral("road.xml"));
    ExportMsProjectXml(project, exported, {{"name", "Name"}});
    EXPECT_EQ(document->GetFileName(), saved);
    EXPECT_FALSE(document->IsModified());
    EXPECT_TRUE(gui::IsMsProjectXml(exported));

    QFile file(exported);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const XmlNode xml = ParseXml(file.readAll().toStdString());
    EXPECT_EQ(xml.Text("Title"), "Road 12");
    const std::vector<const XmlNode*> tasks = xml.Child("Tasks").All("Task");
    // Three tasks give four rows, because the project's own row comes first. The tasks therefore
    // start at index 1, each summary ahead of its children.
    ASSERT_EQ(tasks.size(), 4u);
    EXPECT_EQ(tasks[1]->Text("Name"), "Earthworks");
    EXPECT_EQ(tasks[2]->Text("Name"), "Cut");
    EXPECT_EQ(tasks[3]->Text("Name"), "Fill");
    // The link is compared with the UID written for the other task, so the test does not depend on
    // how ids are given out.
    EXPECT_EQ(tasks[3]->Child("PredecessorLink").Text("PredecessorUID"), tasks[2]->Text("UID"));
    // The lag is counted in tenths of a minute: 1 hour = 60 minutes = 600.
    EXPECT_EQ(tasks[3]->Child("PredecessorLink").Text("LinkLag"), "600");
    // Cut and Fill each use the material. The summary has neither material nor resource and adds
    // no assignment.
    EXPECT_EQ(xml.Child("Assignments").All("Assignment").size(), 2u);
}

}  // namespace
}  // namespace mw::importexport::test
