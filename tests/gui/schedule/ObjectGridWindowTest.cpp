/*
 * Runs the task grid inside a real main window, together with the document, the dock pane, the
 * project explorer, the ribbon and Quit. Each test opens a new document, adds tasks in a
 * transaction, opens the grid of the task class and compares its rows with those tasks. Posted
 * events are processed after a user action, so that its effects have arrived before they are
 * checked. Windows leave contexts in a manager shared by the whole process, so the end of a test
 * has to clear up after its window.
 */
#include <memory>
#include <set>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "QuietMainWindow.h"
#include "shell/ModalAnswerer.h"
#include "dock/DockWidget.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/foundation/Transaction.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/schedule/ObjectGridView.h"
#include "gui/services/ActionManager.h"
#include "gui/services/ContextManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/StartOptions.h"
#include "gui/views/ProjectView.h"
#include "gui/views/DocumentViewManager.h"
#include "ribbon/Ribbon.h"
#include "serialization/StateManager.h"

namespace mw::gui {
namespace {

TEST(ObjectGridWindowTest, TheMainWindowOpensTheGridOfAClass)
{
    auto window = test::MakeQuietMainWindow();
    QApplication::setActiveWindow(window.get());
    window->NewDocument();
    {
        // The block ends the transaction before the view is opened, so the grid is built from
        // committed tasks.
        Transaction transaction(window->GetDocument()->GetStateManager().GetTransactionManager(),
                                TransactionFlags::None);
        auto* task = new domain::Task(*window->GetDocument()->GetProject()->rootTask());
        task->NotifyCreated();
        task->name.Set("Cut");
        transaction.Commit(QStringLiteral("test"));
    }
    dock::DockWidget* pane = window->NewView(domain::Task::GetStaticClassId());
    ASSERT_NE(pane, nullptr);
    // The pane hands out its widget under a general type; the cast gives null if another kind of
    // view was opened.
    auto* view = dynamic_cast<ObjectGridView*>(pane->GetWidget());
    ASSERT_NE(view, nullptr);
    // The root task has the same class but gets no row, so one created task means one object.
    ASSERT_EQ(view->GetRowObjects().size(), 1u);
    EXPECT_EQ(view->GetRowObjects().front()->GetName(), "Cut");
    // The window goes first, as the contexts removed next are those it may have set.
    window.reset();
    for (const char* name : {"Document", "Object", "View", "DocumentView", "Grid", "TaskView"}) {
        ContextManager::Instance().RemoveContext(QString::fromUtf8(name));
    }
    // Objects given to deleteLater are deleted when that event is handled. No event loop runs
    // here, so the events are sent by hand.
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
    // "Show in view" is aimed at the active view, so the sheet is made that before the explorer is
    // used.
    window->GetDocumentViewManager()->SetActiveView(sheet);
    QApplication::processEvents();
    // Trim first, then Fill: the second round starts with a row selected and shows that the old
    // selection is replaced and not added to.
    for (domain::Task* shown : {tasks[2], tasks[1]}) {
        EXPECT_TRUE(sheet->CanShowObject(*shown));
        // The explorer's "Show in view" over the sheet, as the user picks the task there.
        auto* explorer = window->findChild<ProjectView*>();
        ASSERT_NE(explorer, nullptr);
        explorer->SetSelection({shown});
        // The action depends on the explorer's selection, and triggering a disabled action does
        // nothing.
        ASSERT_TRUE(explorer->GetShowInViewAction()->isEnabled());
        explorer->GetShowInViewAction()->trigger();
        QApplication::processEvents();
        EXPECT_EQ(sheet->GetSelection(), ObjectSet{shown});
        // selectedIndexes gives one index per cell, so a selected row appears once for each of its
        // columns. The set brings them down to distinct rows.
        std::set<int> rows;
        for (const QModelIndex& index : sheet->GetGrid()->selectionModel()->selectedIndexes()) {
            rows.insert(index.row());
        }
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(sheet->GetObjectOfRow(*rows.begin()), shown);
    }
    test::CloseQuietMainWindow(window);
}


TEST(ObjectGridWindowTest, ASortThatMovesNoRowRecordsNothingAndQuitAsksNothing)
{
    // Declared before the window, so the folder with the saved file is removed after the window is
    // gone.
    const QTemporaryDir folder;
    // Not quiet about closing: Quit asks to save a modified project.
    StartOptions options;
    options.noDialog = true;
    options.noUpdate = true;
    auto window = std::make_unique<MainWindow>(options);
    window->resize(1200, 800);
    // The clicks below are aimed at positions on screen, so the window needs a size and has to be
    // shown.
    window->show();
    QApplication::setActiveWindow(window.get());
    window->NewDocument();
    test::InDocumentTransaction(*window, [&] {
        for (const char* name : {"Cut", "Fill", "Trim"}) {
            auto* task = new domain::Task(*window->GetDocument()->GetProject()->rootTask());
            task->NotifyCreated();
            task->name.Set(name);
        }
    });
    window->GetDocument()->Save(folder.filePath(QStringLiteral("Plan.mwproj")));
    // Saving clears the modified state left by adding the tasks. A modified document later on can
    // then come from the sorting alone.
    ASSERT_FALSE(window->GetDocument()->IsModified());
    const QString undoText = window->GetDocument()->GetUndoText();

    // One cell of the sheet clicked, then Data > Sort ascending and Sort descending.
    ObjectGridView& sheet = test::OpenGridView(*window, domain::Task::GetStaticClassId());
    GraphicalView::Table& grid = *sheet.GetGrid();
    const std::vector<domain::Object*> rows = sheet.GetRowObjects();
    ASSERT_EQ(rows.size(), 3u);
    // An item view takes its mouse events on the viewport, and visualRect is in the viewport's
    // coordinates, so the centre can be passed as it is.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, grid.visualRect(grid.model()->index(1, 0)).center());
    QApplication::processEvents();
    // With one cell selected there is nothing to reorder. Sorting all rows downwards would have
    // given Trim, Fill, Cut and so a step to record.
    ASSERT_EQ(grid.selectionModel()->selectedIndexes().size(), 1);
    auto* ribbon = window->findChild<ribbon::Ribbon*>();
    ASSERT_NE(ribbon, nullptr);
    // The sort buttons are clicked on this tab, so it is brought to the front first.
    ribbon->setCurrentWidget(window->findChild<ribbon::RibbonTab*>(QStringLiteral("data")));
    QApplication::processEvents();
    for (const char* id : {"SortAscending", "SortDescending"}) {
        SCOPED_TRACE(id);
        QToolButton* button = test::FindCommandButton(*window, QString::fromUtf8(id));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(window->GetDocument()->GetUndoText(), undoText);
        EXPECT_FALSE(window->GetDocument()->IsModified());
        // The same objects in the same order, compared by pointer.
        EXPECT_EQ(sheet.GetRowObjects(), rows);
    }

    // File > Quit closes the window without a question.
    QStringList questions;
    {
        // Answers a modal window while Quit runs. Without it a question would hold up the trigger
        // call and the test would hang; with it the text ends up in the list and the check below
        // fails.
        test::ModalAnswerer answerer([&questions](QWidget& modal) {
            auto* box = qobject_cast<QMessageBox*>(&modal);
            if (box == nullptr) {
                // Other kinds of modal window are left alone.
                return false;
            }
            questions.append(box->text());
            // Discard lets the closing go on; a box without that button is rejected, so it closes
            // either way.
            box->button(QMessageBox::Discard) != nullptr ? box->button(QMessageBox::Discard)->click() : box->reject();
            return true;
        });
        ActionManager::GetInstance()->GetAction(QStringLiteral("Quit"))->trigger();
        QApplication::processEvents();
    }
    EXPECT_EQ(questions, QStringList());
    // Quit closes the window but does not destroy the object, which the unique_ptr still holds and
    // the next call deals with.
    EXPECT_FALSE(window->isVisible());
    test::CloseQuietMainWindow(window);
}

}  // namespace
}  // namespace mw::gui
