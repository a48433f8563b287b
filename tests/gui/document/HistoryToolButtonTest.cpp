/*
 * Drives a HistoryToolButton against a real document history: edits are made as named
 * transactions, the button's menu is opened, and its rows, label, selection and signals are
 * compared with the steps taken. OpenList must run before Hover, because it fills m_list, which
 * Hover dereferences.
 */
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "domain/project/Project.h"
#include "gui/document/Document.h"
#include "gui/document/HistoryToolButton.h"
#include "gui/widgets/HistoryListWidget.h"
#include "serialization/HistoryManager.h"

namespace mw::gui {
namespace {

class HistoryToolButtonTest : public test::GuiTest {
protected:
    void Edit(const char* name)
    {
        InTransaction([&] { Project().name.Set(name); }, QString::fromLatin1(name));
    }

    /// Opens the button's list and returns its rows and the list widget.
    QStringList OpenList(HistoryToolButton& button)
    {
        button.menu()->popup(QPoint(0, 0));
        m_list = button.menu()->findChild<QListWidget*>();
        QStringList rows;
        // A menu without a list gives no rows, so the caller's comparison fails instead of the
        // loop crashing.
        for (int i = 0; m_list && i < m_list->count(); ++i) {
            rows.append(m_list->item(i)->text());
        }
        return rows;
    }

    QString Label(HistoryToolButton& button) const { return button.menu()->findChild<QLabel*>()->text(); }

    /// Moves the mouse over `row` of the open list, as a user sweeping it does.
    void Hover(int row)
    {
        const QRect rect = m_list->visualItemRect(m_list->item(row));
        QMouseEvent move(QEvent::MouseMove, rect.center(), m_list->viewport()->mapToGlobal(rect.center()), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(m_list->viewport(), &move);
    }

    QListWidget* m_list = nullptr;
};

TEST_F(HistoryToolButtonTest, TheUndoListShowsTheNewestStepsFirstAndReportsTheSweptRows)
{
    Edit("A");
    Edit("B");
    Edit("C");
    QAction undo(QStringLiteral("Undo"));
    QSignalSpy triggered(&undo, &QAction::triggered);
    HistoryToolButton button(1, &undo, [this]() -> const serialization::HistoryManager& { return History(); }, nullptr);
    button.show();
    QSignalSpy clicked(&button, &HistoryToolButton::ListClicked);

    const QStringList rows = OpenList(button);
    // The history may hold steps older than these three, so only the first three rows are
    // compared.
    ASSERT_GE(rows.size(), 3);
    EXPECT_EQ(rows.mid(0, 3), QStringList({"C", "B", "A"}));
    Hover(1);
    // Hovering a row also takes in the newer rows above it: row 1 selects rows 0 and 1, which
    // makes two steps.
    EXPECT_EQ(m_list->selectedItems().size(), 2);
    EXPECT_EQ(Label(button), QStringLiteral("Undo 2 action(s)"));
    QTest::mouseClick(m_list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      m_list->visualItemRect(m_list->item(1)).center());
    ASSERT_EQ(clicked.size(), 1);
    // The signal carries the row index, 1, while the label counts the steps, 2.
    EXPECT_EQ(clicked[0][0].toInt(), 1);
    EXPECT_FALSE(button.menu()->isVisible()) << "the menu closes before the steps are taken";
    EXPECT_EQ(triggered.size(), 0);

    // The button part runs the action once, without the list.
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(2, button.height() / 2));
    EXPECT_EQ(triggered.size(), 1);
}

TEST_F(HistoryToolButtonTest, TheRedoListFollowsTheNewestBranch)
{
    Edit("A");
    Edit("B");
    Edit("C");
    Doc().Undo();
    Doc().Undo();
    QAction redo(QStringLiteral("Redo"));
    HistoryToolButton button(0, &redo, [this]() -> const serialization::HistoryManager& { return History(); }, nullptr);
    // Two undos leave A applied. Redo would take B first and then C, so the nearest step comes
    // first.
    EXPECT_EQ(OpenList(button), QStringList({"B", "C"}));
    button.menu()->hide();

    // A new edit after the undo starts a second branch, which redo now follows.
    Edit("D");
    Doc().Undo();
    // After the undo the history stands at A again, with B and D both following it. D is newer, so
    // B and C are not listed.
    EXPECT_EQ(OpenList(button), QStringList({"D"}));
    // No row has been hovered since the list opened, hence the count of 0.
    EXPECT_EQ(Label(button), QStringLiteral("Redo 0 action(s)"));
    button.menu()->hide();
}

}  // namespace
}  // namespace mw::gui
