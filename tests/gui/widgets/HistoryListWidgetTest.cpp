/*
 * Checks the undo and redo history lists against a live document. Each edit is one transaction
 * titled with the project name it sets, so the expected rows can be written as edit names. A test
 * moves through the history with Undo and Redo, calls Update on a list, and only then reads its
 * rows. Mouse moves sent to the list's viewport stand in for a user sweeping over the steps to
 * take.
 */
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "domain/project/Project.h"
#include "gui/document/Document.h"
#include "gui/shell/MainWindow.h"
#include "gui/widgets/HistoryListWidget.h"
#include "serialization/HistoryManager.h"

namespace mw::gui {
namespace {

class HistoryListWidgetTest : public test::GuiTest {
protected:
    void Edit(const char* name)
    {
        InTransaction([&] { Project().name.Set(name); }, QString::fromLatin1(name));
    }

    static QStringList Rows(HistoryListWidget& widget)
    {
        auto* list = widget.findChild<QListWidget*>();
        QStringList rows;
        for (int i = 0; i < list->count(); ++i) {
            rows.append(list->item(i)->text());
        }
        return rows;
    }

    static void Hover(QListWidget& list, QPoint point)
    {
        // The point is in viewport coordinates and no button is held. sendEvent delivers at once,
        // so the selection can be read as soon as this returns.
        QMouseEvent move(QEvent::MouseMove, point, list.viewport()->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &move);
    }

    /// Undoes everything, so the history stands at its root.
    void UndoAll()
    {
        // Also called before the first edit, so steps already in the history add no rows to the
        // expected lists.
        while (Doc().CanUndo()) {
            Doc().Undo();
        }
    }
};

TEST_F(HistoryListWidgetTest, AtTheRootTheUndoListIsEmptyAndTheRedoListFollowsTheNewestBranch)
{
    HistoryListWidget undo(1, nullptr);
    HistoryListWidget redo(0, nullptr);
    UndoAll();
    undo.Update(History());
    EXPECT_TRUE(Rows(undo).isEmpty());
    EXPECT_EQ(undo.findChild<QLabel*>()->text(), QStringLiteral("Undo 0 action(s)"));

    // Two branches from the root: A then B, undone, then C then D.
    Edit("A");
    Edit("B");
    UndoAll();
    Edit("C");
    Edit("D");
    UndoAll();
    redo.Update(History());
    EXPECT_EQ(Rows(redo), QStringList({"C", "D"}));
    undo.Update(History());
    EXPECT_TRUE(Rows(undo).isEmpty());

    // Back down the older branch: undo lists it, redo continues it.
    Doc().Redo();
    Doc().Redo();
    // Two redos apply C and D, and this undo takes D back. C is then the only step to undo and D
    // the only one to redo.
    Doc().Undo();
    undo.Update(History());
    redo.Update(History());
    EXPECT_EQ(Rows(undo), QStringList({"C"}));
    EXPECT_EQ(Rows(redo), QStringList({"D"}));
}

TEST_F(HistoryListWidgetTest, SweepingSelectsTheFirstRowsAndAClickReportsTheLast)
{
    UndoAll();
    Edit("A");
    Edit("B");
    Edit("C");
    HistoryListWidget widget(1, nullptr);
    widget.resize(200, 300);
    widget.show();
    widget.Update(History());
    ASSERT_EQ(Rows(widget), QStringList({"C", "B", "A"}));
    auto* list = widget.findChild<QListWidget*>();
    QSignalSpy clicked(&widget, &HistoryListWidget::Clicked);

    // The newest step is row 0, so pointing at row 2 selects rows 0 to 2, three steps.
    Hover(*list, list->visualItemRect(list->item(2)).center());
    EXPECT_EQ(list->selectedItems().size(), 3);
    Hover(*list, list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(list->selectedItems().size(), 1) << "rows below the pointer are deselected";
    EXPECT_EQ(widget.findChild<QLabel*>()->text(), QStringLiteral("Undo 1 action(s)"));
    // Below the last row nothing changes.
    Hover(*list, QPoint(5, list->viewport()->height() - 2));
    EXPECT_EQ(list->selectedItems().size(), 1);

    Hover(*list, list->visualItemRect(list->item(1)).center());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(1)).center());
    ASSERT_EQ(clicked.size(), 1);
    // The signal carries the clicked row's index, counted from 0: row 1 gives 1 although two steps
    // are swept.
    EXPECT_EQ(clicked[0][0].toInt(), 1);

    // The window takes as many steps as it can and stops.
    Window().UndoSteps(clicked[0][0].toInt() + 5);
    EXPECT_FALSE(Doc().CanUndo());
    // From the root, two steps apply A and then B, so the name ends as B and C stays undone.
    Window().RedoSteps(2);
    EXPECT_EQ(Project().name.Get(), "B");
}

}  // namespace
}  // namespace mw::gui
