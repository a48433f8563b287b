// Saving a document as Microsoft Project XML through the exporter that the test main
// registers with the document, as the program's start does, and opening the result again.

#include <memory>
#include <string>
#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "date/WorkWeekGenerator.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/foundation/Exception.h"
#include "gui/foundation/FormatManager.h"
#include "gui/foundation/Transaction.h"
#include "gui/shell/MainWindow.h"
#include "importexport/Hooks.h"
#include "serialization/StateManager.h"

namespace mw::importexport::test {
namespace {

/// A saved document with a calendar, a sum task, two tasks and a link between them.
std::unique_ptr<gui::Document> MakeSavedDocument(const QString& fileName)
{
    auto document = std::make_unique<gui::Document>(QString{});
    domain::Project& project = *document->GetProject();
    {
        // The changes are made inside a transaction, and the block closes it before Save() writes
        // the document.
        gui::Transaction transaction(document->GetStateManager().GetTransactionManager(),
                                     gui::TransactionFlags::None);
        project.name.Set("Ring road");
        domain::Calendar* office = domain::CreateCalendar(project);
        office->name.Set("Office");
        office->ResetGenerators(date::WorkWeekGenerator::MakeOfficeWeek());
        // The constructor's argument is the parent: the sum task goes under the project, the two
        // others under the sum task. Each new object gets its NotifyCreated() call before its
        // fields are set, and nothing here deletes the pointers.
        auto* cuts = new domain::Task(project);
        cuts->NotifyCreated();
        cuts->name.Set("Cuts");
        auto* first = new domain::Task(*cuts);
        first->NotifyCreated();
        first->name.Set("Cut 1");
        first->calendar.Set(office);
        first->constraintType.Set(domain::Task::ConstraintType::START_NO_EARLIER_THAN);
        // The fixed date anchors the first task. The second has no date of its own, so its start
        // depends on the link and the delay of two hours.
        first->constraintDate.Set(date::Date(2024, 3, 4, 8, 0, 0));
        first->duration.Set(date::Hours(16.0));
        auto* second = new domain::Task(*cuts);
        second->NotifyCreated();
        second->name.Set("Cut 2");
        second->calendar.Set(office);
        second->constraintType.Set(domain::Task::ConstraintType::AS_SOON_AS_POSSIBLE);
        second->duration.Set(date::Hours(8.0));
        (new domain::Dependency(*first, *second, domain::DependencyType::FinishStart, date::Hours(2.0), true, true))
            ->NotifyCreated();
        transaction.Commit(std::string("Build"));
    }
    // Saving gives the document its file name and leaves it unmodified, the state that the tests
    // expect to find unchanged after an export.
    document->Save(fileName);
    return document;
}

// The reopened project is compared with the original one still in memory, so the test depends on
// no computed dates written out here.
TEST(MsProjectDocumentExport, ExportedDocumentOpensAgain)
{
    QTemporaryDir folder;
    const QString saved = folder.filePath(QStringLiteral("ring.mw5"));
    const std::unique_ptr<gui::Document> document = MakeSavedDocument(saved);
    const domain::Project& project = *document->GetProject();
    // The list holds a sum task before its children, so "Cuts" is at 0 and the two cuts follow at
    // 1 and 2. at() throws if the list is shorter.
    const domain::Task* first = project.GetTasks(true).at(1);
    const domain::Task* second = project.GetTasks(true).at(2);

    const QString exported = folder.filePath(QStringLiteral("Ring road.xml"));
    document->ExportMsProjectXml(exported);
    // Exporting must not turn the XML file into the document's own file.
    EXPECT_EQ(document->GetFileName(), saved);
    EXPECT_FALSE(document->IsModified());
    EXPECT_FALSE(document->IsReadOnly());
    // The export is no file of the document's: it takes no lock on it.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral(".~Ring road.xml#"))));

    const auto opened = std::make_unique<gui::Document>(exported);
    // A document opened from Microsoft Project XML is read-only, unlike the saved one above.
    EXPECT_TRUE(opened->IsReadOnly());
    const domain::Project& back = *opened->GetProject();
    EXPECT_EQ(back.name.Get(), "Ring road");
    const std::vector<domain::Task*> tasks = back.GetTasks(true);
    ASSERT_EQ(tasks.size(), 3u);
    EXPECT_EQ(tasks[0]->name.Get(), "Cuts");
    EXPECT_EQ(tasks[1]->name.Get(), "Cut 1");
    EXPECT_EQ(tasks[2]->name.Get(), "Cut 2");
    EXPECT_EQ(tasks[1]->GetTaskParent(), tasks[0]);
    EXPECT_EQ(tasks[2]->GetTaskParent(), tasks[0]);
    ASSERT_NE(tasks[1]->calendar.Get(), nullptr);
    EXPECT_EQ(tasks[1]->calendar.Get()->GetName(), "Office");
    for (const auto& [original, task] : {std::pair{first, tasks[1]}, std::pair{second, tasks[2]}}) {
        EXPECT_EQ(task->startTime.Get(), original->startTime.Get()) << original->name.Get();
        EXPECT_EQ(task->finishTime.Get(), original->finishTime.Get()) << original->name.Get();
        EXPECT_EQ(task->constraintType.Get(), original->constraintType.Get()) << original->name.Get();
    }
    const std::vector<domain::Dependency*> links = tasks[2]->predecessors.Get();
    // front() on an empty vector is undefined behaviour, so the size has to be asserted first.
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links.front()->GetPredecessor(), tasks[1]);
    EXPECT_EQ(links.front()->delay.Get(), date::Hours(2.0));
    EXPECT_TRUE(links.front()->hard.Get());
}

TEST(MsProjectDocumentExport, WithoutAnExporterNothingIsWritten)
{
    QTemporaryDir folder;
    const std::unique_ptr<gui::Document> document = MakeSavedDocument(folder.filePath(QStringLiteral("ring.mw5")));
    const QString exported = folder.filePath(QStringLiteral("ring.xml"));
    // The exporter is static and shared by all documents of the process, so it must be put back
    // before another test needs it.
    gui::Document::SetMsProjectExporter({});
    QString message;
    try {
        document->ExportMsProjectXml(exported);
    } catch (const gui::Exception& error) {
        // The message stays empty if nothing is thrown, and the comparison below then fails.
        message = error.GetMessage();
    }
    // The other tests of the run find the program's hooks again.
    InstallDocumentHooks();
    EXPECT_EQ(message, QStringLiteral("Microsoft Project files cannot be saved yet."));
    EXPECT_FALSE(QFileInfo::exists(exported));

    // Registered again, the same call writes the file.
    document->ExportMsProjectXml(exported);
    // The same document object exports now, so the exporter is looked up at each call and not kept
    // from the document's creation.
    EXPECT_TRUE(gui::IsMsProjectXml(exported));
}

TEST(MsProjectDocumentExport, SaveAsWithTheMicrosoftProjectFilterExports)
{
    QTemporaryDir folder;
    const QString saved = folder.filePath(QStringLiteral("ring.mw5"));
    gui::MainWindow window;
    // The window takes over the document, which is why the checks below reach it through
    // GetDocument().
    window.SetDocument(MakeSavedDocument(saved));
    const QString exported = folder.filePath(QStringLiteral("ring.xml"));
    // The filter passed with the name selects the export. With it, Save() writes the XML file but
    // leaves the document's name as it was.
    window.Save(exported, gui::FormatManager::GetFilter(gui::FormatManager::MsProjectXml));
    EXPECT_TRUE(gui::IsMsProjectXml(exported));
    EXPECT_EQ(window.GetDocument()->GetFileName(), saved) << "an export is no save of the document";
    EXPECT_FALSE(window.GetDocument()->IsModified());
}

}  // namespace
}  // namespace mw::importexport::test
