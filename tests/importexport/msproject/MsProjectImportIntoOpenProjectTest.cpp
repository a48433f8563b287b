// Exporting the open project as Microsoft Project XML and importing that file into the same
// project through the main window's import, as a user does to bring an edited schedule back.

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWizard>

#include <gtest/gtest.h>

#include "date/WorkWeekGenerator.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "gui/dialogs/import/ImportWizard.h"
#include "gui/document/Document.h"
#include "gui/foundation/FormatManager.h"
#include "gui/foundation/Transaction.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/StartOptions.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"
#include "serialization/StateManager.h"

namespace mw::importexport::test {
namespace {

/// What a task holds that the exchange format has no place for, and its calendar.
struct TaskFields {
    std::string name;
    // Locations, materials and calendars are compared by address: an equal copy made by the import
    // would still count as a change.
    const domain::Location* location;
    const domain::Material* material;
    domain::QuantityIntervalMap intervals;
    const domain::Calendar* calendar;
};

TaskFields FieldsOf(const domain::Task& task)
{
    return {task.GetName(), task.location(), task.GetMaterial(), task.GetIntervals(), task.calendar()};
}

// The task pointers collected while building the plan are read again after the import. The test
// therefore passes only if the import updates the existing task objects instead of putting new
// ones in their place.
TEST(MsProjectImportIntoOpenProject, MatchedTasksKeepWhatTheFileDoesNotCarryAndNoLinkIsDoubled)
{
    QTemporaryDir folder;
    gui::StartOptions options;
    options.noDialog = true;
    options.noUpdate = true;
    options.noConfirm = true;
    gui::MainWindow window(options);
    window.NewDocument();
    gui::Document& document = *window.GetDocument();
    domain::Project& project = *document.GetProject();
    std::vector<domain::Task*> tasks;
    {
        // The block commits the plan as a step of its own and ends the transaction before the
        // window exports and imports.
        gui::Transaction transaction(document.GetStateManager().GetTransactionManager(), gui::TransactionFlags::None);
        project.name.Set("Ring road");
        domain::Calendar* office = domain::CreateCalendar(project);
        office->name.Set("Office");
        office->ResetGenerators(date::WorkWeekGenerator::MakeOfficeWeek());
        auto* road = domain::AnnounceCreated(new domain::Location(project));
        road->name.Set("Road");
        auto* earth = domain::AnnounceCreated(new domain::Material(static_cast<domain::Object&>(project)));
        earth->name.Set("Earth");
        // Each task has its own range and amount, Cut 1 for example 0 to 100 with 500, so
        // intervals that ended up on the wrong task would show in the comparison.
        for (const auto& [name, from, to, amount] :
             {std::tuple{"Cut 1", 0.0, 100.0, 500.0}, std::tuple{"Cut 2", 100.0, 250.0, 900.0},
              std::tuple{"Cut 3", 250.0, 300.0, 40.0}}) {
            auto* task = domain::AnnounceCreated(new domain::Task(*project.rootTask(), earth, road, from, to, amount));
            task->name.Set(name);
            task->calendar.Set(office);
            task->startTime.Set(date::Date(2024, 3, 4, 8, 0, 0));
            tasks.push_back(task);
        }
        (new domain::Dependency(*tasks[0], *tasks[1], domain::DependencyType::FinishStart, date::Hours(0.0), true,
                                false))
            ->NotifyCreated();
        (new domain::Dependency(*tasks[1], *tasks[2], domain::DependencyType::StartStart, date::Hours(4.0), true,
                                false))
            ->NotifyCreated();
        transaction.Commit(std::string("Build"));
    }
    std::vector<TaskFields> before;
    for (const domain::Task* task : tasks) {
        before.push_back(FieldsOf(*task));
    }
    const QString exported = folder.filePath(QStringLiteral("ring.xml"));
    window.Save(exported, gui::FormatManager::GetFilter(gui::FormatManager::MsProjectXml));
    // Makes sure that the filter really selected the Microsoft Project format; with another format
    // the rest would test a different import.
    ASSERT_TRUE(gui::IsMsProjectXml(exported));
    // Read after the export and just before the import, so it names the step that a single undo
    // has to lead back to.
    const std::string head = document.GetStateManager().GetHistoryManager().GetHead().GetMessage();

    // File > Import of the same file, the wizard finished as it proposes.
    int answered = 0;
    // The wizard is modal and has its own event loop, so the click has to come from a timer
    // started before the import. The timer repeats because the wizard may not be open yet at the
    // first tick; until it is the active modal widget, a tick does nothing.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&answered] {
        if (auto* wizard = dynamic_cast<gui::ImportWizard*>(QApplication::activeModalWidget())) {
            ++answered;
            wizard->button(QWizard::FinishButton)->click();
        }
    });
    timer.start(10);
    window.Import(QStringList{exported});
    timer.stop();
    // Exactly one click means that the wizard appeared and that Finish closed it. Zero would mean
    // that no wizard was seen, and two or more that it stayed open after the first click.
    ASSERT_EQ(answered, 1);
    EXPECT_EQ(document.GetStateManager().GetHistoryManager().GetHead().GetMessage(), "Import");

    // A task of the file that found no match would be added beside the three, giving four or more.
    ASSERT_EQ(project.GetTasks(true).size(), 3u) << "every task of the file matched one of the project";
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        const TaskFields after = FieldsOf(*tasks[i]);
        SCOPED_TRACE(before[i].name);
        EXPECT_EQ(after.name, before[i].name);
        EXPECT_EQ(after.location, before[i].location);
        EXPECT_EQ(after.material, before[i].material);
        EXPECT_EQ(after.intervals, before[i].intervals);
        EXPECT_EQ(after.calendar, before[i].calendar);
    }
    // The file carries both links again. Had the import added them without recognising the
    // existing ones, Cut 1 and Cut 2 would have two successors each; Cut 3 ends the chain and has
    // none.
    ASSERT_EQ(tasks[0]->successors().size(), 1u);
    ASSERT_EQ(tasks[1]->successors().size(), 1u);
    EXPECT_TRUE(tasks[2]->successors().empty());
    EXPECT_EQ(tasks[1]->successors().front()->type(), domain::DependencyType::StartStart);

    // The whole import is one step.
    document.Undo();
    // If the import had left two entries in the history, one undo would stop at the first of them
    // and the message would differ.
    EXPECT_EQ(document.GetStateManager().GetHistoryManager().GetHead().GetMessage(), head);
}

}  // namespace
}  // namespace mw::importexport::test
