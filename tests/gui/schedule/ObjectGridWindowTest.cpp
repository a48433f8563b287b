#include <memory>

#include <QApplication>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include "QuietMainWindow.h"
#include "dock/DockWidget.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/foundation/Transaction.h"
#include "gui/schedule/ObjectGridView.h"
#include "gui/services/ContextManager.h"
#include "gui/shell/MainWindow.h"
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

}  // namespace
}  // namespace mw::gui
