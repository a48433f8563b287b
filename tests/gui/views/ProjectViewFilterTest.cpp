/*
 * Works the filter field of the Project Explorer with mouse and key events on an exposed window
 * and compares the rows of the tree with a small plan. The constructor creates the plan in one
 * transaction, shows the window and looks up the pane. The helpers process the pending events
 * after each input, so the tree has caught up before its rows are read. The single test is a
 * sequence: rename, collapse, filter, undo, redo, narrow and clear each start from the state that
 * the step before left.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include "dock/DockManager.h"
#include "dock/DockWidget.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/ProjectView.h"
#include "GuiTestUtils.h"
#include "QuietMainWindow.h"

namespace mw::gui {
namespace {

/// The program's window with its Project Explorer pane on a small plan: a calendar and
/// tasks whose names the filter "earth 3" matches or not, some under a summary.
class ProjectViewFilterTest : public ::testing::Test {
protected:
    ProjectViewFilterTest()
    {
        m_window->NewDocument();
        domain::Project& project = *m_window->GetDocument()->GetProject();
        Transaction transaction = StartTransaction(TransactionFlags::None);
        // Returns the pointer with its own type, so that the summary task can serve as the parent
        // of others.
        const auto make = [](auto* object, const char* name) {
            domain::AnnounceCreated(object)->name.Set(name);
            return object;
        };
        make(new domain::Calendar(project), "Earth 3 shifts");
        // The summary does not contain "earth 3" itself, so with the filter on it can only appear
        // as the ancestor of a match.
        domain::Task* summary = make(new domain::Task(*project.rootTask()), "Earthworks");
        // "Earth 30" contains the filter text as well, and "Fill 3" does not until the test
        // renames it.
        for (const char* name : {"Earth 3", "Fill 3", "Earth 30"}) {
            make(new domain::Task(*summary), name);
        }
        make(new domain::Task(*project.rootTask()), "Earth 4");
        transaction.Commit(QStringLiteral("Plan"));

        // Keyboard focus and the in-place editor need an active window, so it is activated and
        // exposed before a test sends events.
        QApplication::setActiveWindow(m_window.get());
        m_window->resize(1200, 800);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        QApplication::processEvents();
        // Gives null if the pane holds another kind of widget; the test asserts on it first.
        m_explorer = dynamic_cast<ProjectView*>(
            dock::DockManager::GetInstance().FindDockWidget(QStringLiteral("projectExplorer"))->GetWidget());
    }

    ~ProjectViewFilterTest() override { test::CloseQuietMainWindow(m_window); }

    QTreeWidget& Tree() { return *m_explorer->GetTree(); }
    QLineEdit& Filter() { return *m_explorer->GetFilterEdit(); }

    // Searches the whole tree, hidden and collapsed parts included, and returns the first item
    // with exactly this text or null.
    QTreeWidgetItem* Find(const QString& text)
    {
        const QList<QTreeWidgetItem*> found = Tree().findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }

    /// The rows the tree lays out, top to bottom, as the user scrolls through them.
    std::vector<std::string> ShownRows()
    {
        std::vector<std::string> rows;
        // itemBelow steps through the rows as laid out, so children of a collapsed branch do not
        // turn up. The check for hidden items keeps filtered ones out as well.
        for (QTreeWidgetItem* item = Tree().topLevelItem(0); item != nullptr; item = Tree().itemBelow(item)) {
            if (!item->isHidden()) {
                rows.push_back(item->text(0).toStdString());
            }
        }
        return rows;
    }

    // Read from the tree, since the name of a new document's project is not fixed by the test.
    std::string ProjectRow() { return Tree().topLevelItem(0)->text(0).toStdString(); }

    void Type(const QString& keys)
    {
        // One key at a time with the events processed in between, so the filter runs on each
        // partial text as it does while a user types. Only Latin-1 characters can be sent this
        // way.
        for (const QChar key : keys) {
            QTest::keyClick(&Filter(), key.toLatin1());
            QApplication::processEvents();
        }
    }

    void ClickCommand(const char* id)
    {
        QToolButton* button = test::FindCommandButton(*m_window, QString::fromUtf8(id));
        // A failed assertion leaves this helper only; the test goes on to its own checks.
        ASSERT_NE(button, nullptr) << id;
        ASSERT_TRUE(button->isEnabled()) << id;
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }

    // Initialized before the constructor's body runs, which already uses it.
    std::unique_ptr<MainWindow> m_window = test::MakeQuietMainWindow();
    ProjectView* m_explorer = nullptr;
};

TEST_F(ProjectViewFilterTest, TypingShowsTheMatchesAndClearingBringsTheTreeBackOpen)
{
    ASSERT_NE(m_explorer, nullptr);
    ASSERT_TRUE(m_explorer->isVisible());
    // The user renames "Fill 3" in place, then shuts its summary.
    QTreeWidgetItem* fill = Find(QStringLiteral("Fill 3"));
    ASSERT_NE(fill, nullptr);
    Tree().setFocus();
    // The click makes the item current, and F2 then opens its editor. Mouse events go to the
    // viewport, because item rectangles are in its coordinates.
    QTest::mouseClick(Tree().viewport(), Qt::LeftButton, Qt::NoModifier, Tree().visualItemRect(fill).center());
    QTest::keyClick(Tree().viewport(), Qt::Key_F2);
    // The tree creates the editor and gives it the focus, so it can be reached as the focus
    // widget.
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(qobject_cast<QLineEdit*>(editor), nullptr);
    // Without this the typed text could be added to the old name instead of replacing it.
    qobject_cast<QLineEdit*>(editor)->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Earth 31"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    // The Undo command further down has to take back this rename, so it must be the latest step.
    ASSERT_EQ(m_window->GetDocument()->GetUndoText(), QStringLiteral("Rename"));
    QTreeWidgetItem* summary = Find(QStringLiteral("Earthworks"));
    ASSERT_NE(summary, nullptr);
    QTest::mouseClick(Tree().viewport(), Qt::LeftButton, Qt::NoModifier, Tree().visualItemRect(summary).center());
    // The left arrow collapses an expanded item. The filter then has to open a branch that the
    // user had shut.
    QTest::keyClick(Tree().viewport(), Qt::Key_Left);
    ASSERT_FALSE(Find(QStringLiteral("Earthworks"))->isExpanded());

    // "earth 3" in any case: the matches with their ancestors, open; nothing else.
    QTest::mouseClick(&Filter(), Qt::LeftButton);
    Type(QStringLiteral("eARTH 3"));
    EXPECT_EQ(Filter().text(), QStringLiteral("eARTH 3"));
    // "Earth 31" stands between "Earth 3" and "Earth 30" because the renamed task keeps the place
    // of "Fill 3". "Earth 4" and "Earthworks" do not match; the latter shows only for its
    // children.
    const std::vector<std::string> matches{ProjectRow(), "Calendars", "Earth 3 shifts", "Tasks",
                                           "Earthworks", "Earth 3",   "Earth 31",       "Earth 30"};
    EXPECT_EQ(ShownRows(), matches);

    // The rename undone leaves the filter; redone, the task is back among the matches.
    ClickCommand("Undo");
    EXPECT_EQ(ShownRows(), (std::vector<std::string>{ProjectRow(), "Calendars", "Earth 3 shifts", "Tasks",
                                                     "Earthworks", "Earth 3", "Earth 30"}));
    ASSERT_NE(Find(QStringLiteral("Fill 3")), nullptr);
    // The item is still in the tree and only hidden, so the undo did not remove it.
    EXPECT_TRUE(Find(QStringLiteral("Fill 3"))->isHidden());
    ClickCommand("Redo");
    EXPECT_EQ(ShownRows(), matches);

    // A key more narrows the matches; taken back, they are as before.
    Type(QStringLiteral("0"));
    // The text is now "eARTH 30". "Earth 3 shifts" no longer matches, and the "Calendars" row goes
    // with it since it has no match left.
    EXPECT_EQ(ShownRows(), (std::vector<std::string>{ProjectRow(), "Tasks", "Earthworks", "Earth 30"}));
    QTest::keyClick(&Filter(), Qt::Key_Backspace);
    QApplication::processEvents();
    EXPECT_EQ(ShownRows(), matches);

    // Cleared, every item is in sight and every branch open, the shut summary too.
    QTest::keyClick(&Filter(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&Filter(), Qt::Key_Backspace);
    QApplication::processEvents();
    EXPECT_TRUE(Filter().text().isEmpty());
    std::vector<std::string> all;
    // This iterator visits every item, hidden or collapsed away, while ShownRows lists only what
    // is laid out. The two lists can only agree when nothing is hidden or shut.
    for (QTreeWidgetItemIterator it(&Tree()); *it != nullptr; ++it) {
        all.push_back((*it)->text(0).toStdString());
        EXPECT_TRUE((*it)->childCount() == 0 || (*it)->isExpanded()) << (*it)->text(0).toStdString();
    }
    EXPECT_EQ(ShownRows(), all);
    // Equal lists could both lack an item. "Earth 4" never matched the filter and "Earth 31" came
    // back through the redo, so each is counted once.
    EXPECT_EQ(std::count(all.begin(), all.end(), "Earth 4"), 1);
    EXPECT_EQ(std::count(all.begin(), all.end(), "Earth 31"), 1);
}

}  // namespace
}  // namespace mw::gui
