#include <memory>
#include <set>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QItemSelectionModel>

#include <gtest/gtest.h>

#include "QuietMainWindow.h"
#include "dock/DockWidget.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/foundation/Transaction.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/schedule/ObjectGridView.h"
#include "gui/services/ContextManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/ProjectView.h"
#include "gui/views/DocumentViewManager.h"
#include "serialization/StateManager.h"

namespace mw::gui {
namespace {

TEST(ObjectGridWindowTest, TheMainWindowOpensTheGridOfAClass)
{
    auto window = test::MakeQuietMainWindow();
    QApplication::setActiveWindow(window.get());
    window->NewDocument();
    {
        Transaction transaction(window->GetDocument()->GetStateManager().GetTransactionManager(),
                                TransactionFlags::None);
        auto* task = new domain::Task(*window->GetDocument()->GetProject()->rootTask());
        task->NotifyCreated();
        task->name.Set("Cut");
        transaction.Commit(QStringLiteral("test"));
    }
    dock::DockWidget* pane = window->NewView(domain::Task::GetStaticClassId());
    ASSERT_NE(pane, nullptr);
    auto* view = dynamic_cast<ObjectGridView*>(pane->GetWidget());
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetRowObjects().size(), 1u);
    EXPECT_EQ(view->GetRowObjects().front()->GetName(), "Cut");
    window.reset();
    for (const char* name : {"Document", "Object", "View", "DocumentView", "Grid", "TaskView"}) {
        ContextManager::Instance().RemoveContext(QString::fromUtf8(name));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(ObjectGridWindowTest, ShowInViewSelectsTheObjectsRowsInTheSheet)
{
    auto window = test::MakeQuietMainWindow();
    QApplication::setActiveWindow(window.get());
    window->NewDocument();
    std::vector<domain::Task*> tasks;
    {
        Transaction transaction(window->GetDocument()->GetStateManager().GetTransactionManager(),
                                TransactionFlags::None);
        for (const char* name : {"Cut", "Fill", "Trim"}) {
            auto* task = new domain::Task(*window->GetDocument()->GetProject()->rootTask());
            task->NotifyCreated();
            task->name.Set(name);
            tasks.push_back(task);
        }
        transaction.Commit(QStringLiteral("test"));
    }
    dock::DockWidget* pane = window->NewView(domain::Task::GetStaticClassId());
    ASSERT_NE(pane, nullptr);
    auto* sheet = dynamic_cast<ObjectGridView*>(pane->GetWidget());
    ASSERT_NE(sheet, nullptr);
    window->GetDocumentViewManager()->SetActiveView(sheet);
    QApplication::processEvents();
    for (domain::Task* shown : {tasks[2], tasks[1]}) {
        EXPECT_TRUE(sheet->CanShowObject(*shown));
        // The explorer's "Show in view" over the sheet, as the user picks the task there.
        auto* explorer = window->findChild<ProjectView*>();
        ASSERT_NE(explorer, nullptr);
        explorer->SetSelection({shown});
        ASSERT_TRUE(explorer->GetShowInViewAction()->isEnabled());
        explorer->GetShowInViewAction()->trigger();
        QApplication::processEvents();
        EXPECT_EQ(sheet->GetSelection(), ObjectSet{shown});
        std::set<int> rows;
        for (const QModelIndex& index : sheet->GetGrid()->selectionModel()->selectedIndexes()) {
            rows.insert(index.row());
        }
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(sheet->GetObjectOfRow(*rows.begin()), shown);
    }
    test::CloseQuietMainWindow(window);
}

}  // namespace
}  // namespace mw::gui
