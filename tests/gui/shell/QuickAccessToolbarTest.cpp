/*
 * Starts the main window with a chosen list of command ids in the settings and checks what the
 * quick access toolbar makes of it: its buttons, its Alt+digit shortcuts, the history buttons for
 * undo and redo, and the dialog that changes the list. The stored list and the visible buttons are
 * compared separately, since they may differ when an id is unknown or repeated. Undo and redo are
 * observed through the project's name, which the fixture changes in one transaction per step. A
 * last test covers copying of the item type that the dialog works with.
 */
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSettings>
#include <QShortcut>
#include <QTest>
#include <QListWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "ModalAnswerer.h"
#include "QuietMainWindow.h"
#include "domain/project/Project.h"
#include "gui/document/Document.h"
#include "gui/document/HistoryToolButton.h"
#include "gui/foundation/Icons.h"
#include "gui/foundation/Preferences.h"
#include "gui/foundation/Transaction.h"
#include "gui/services/ActionManager.h"
#include "gui/services/ContextManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/QuickAccessToolbar.h"
#include "gui/widgets/ListBuilderDialog.h"
#include "serialization/StateManager.h"

namespace mw::gui {
namespace {

using test::ModalAnswerer;

/// The program's window started with `ids` stored for the quick access toolbar (none
/// stored when null).
class QuickAccessToolbarTest : public ::testing::Test {
protected:
    ~QuickAccessToolbarTest() override
    {
        // The window goes first, so that anything it stores while closing is removed with the key
        // on the next line and does not reach the next test.
        m_window.reset();
        QSettings().remove(QStringLiteral("quickAccessToolbar"));
        for (const char* name : {"Document", "Object", "View", "DocumentView"}) {
            ContextManager::Instance().RemoveContext(QString::fromUtf8(name));
        }
        GetPreferences() = Preferences();
    }

    QuickAccessToolbar& Start(const QStringList* ids)
    {
        // The setting has to be in place before the window is built, because the toolbar takes its
        // list at that time. A null pointer removes the key, which differs from storing an empty
        // list.
        if (ids != nullptr) {
            QSettings().setValue(QStringLiteral("quickAccessToolbar"), *ids);
        } else {
            QSettings().remove(QStringLiteral("quickAccessToolbar"));
        }
        m_window = test::MakeQuietMainWindow();
        auto* bar = m_window->findChild<QuickAccessToolbar*>(QStringLiteral("qat"));
        if (bar == nullptr) {
            // An exception is used because the fatal assertions of the test library need a
            // function returning void, and this one returns a reference.
            throw std::runtime_error("no quick access toolbar");
        }
        return *bar;
    }
    /// The ids of the commands on the bar in their order, "chooser" for the chooser button.
    static QStringList Shown(const QuickAccessToolbar& bar)
    {
        QStringList shown;
        const auto& actions = ActionManager::GetInstance()->GetActions();
        for (QAction* action : bar.actions()) {
            // The name "chooser" is what remains when no registered command matches, so any
            // unregistered action on the bar would be reported under it.
            QString id = QStringLiteral("chooser");
            for (const ActionManager::ActionEntry& entry : actions) {
                if (entry.action == action) {
                    id = entry.id;
                }
            }
            shown << id;
        }
        return shown;
    }
    /// The actions the bar's Alt shortcuts trigger, by digit.
    static std::vector<std::pair<QKeySequence, QShortcut*>> Shortcuts(const QuickAccessToolbar& bar)
    {
        std::vector<std::pair<QKeySequence, QShortcut*>> shortcuts;
        for (QShortcut* shortcut : bar.findChildren<QShortcut*>()) {
            shortcuts.emplace_back(shortcut->key(), shortcut);
        }
        // Sorting by text gives the order of the digits, because they are single: "Alt+1" comes
        // before "Alt+2". After this, index 0 holds the lowest digit.
        std::sort(shortcuts.begin(), shortcuts.end(),
                  [](const auto& a, const auto& b) { return a.first.toString() < b.first.toString(); });
        return shortcuts;
    }
    static QAction* Command(const char* id) { return ActionManager::GetInstance()->GetAction(QLatin1String(id)); }
    // Each call commits one transaction and so adds one undo step. Renaming to "a" and then "b"
    // means that one undo brings back "a".
    void Rename(const std::string& name)
    {
        Document& document = *m_window->GetDocument();
        Transaction transaction(document.GetStateManager().GetTransactionManager(), TransactionFlags::None);
        document.GetProject()->SetName(name);
        transaction.Commit(QString::fromStdString("Rename " + name));
    }
    /// Opens "More commands..." and lets `answer` work the dialog.
    static void ChooseCommands(QuickAccessToolbar& bar, const std::function<void(ListBuilderDialog&)>& answer)
    {
        // The answerer has to exist before the menu entry is triggered, as the dialog opens during
        // that call. Modal windows of another type are turned down.
        ModalAnswerer answerer([&answer](QWidget& modal) {
            auto* dialog = dynamic_cast<ListBuilderDialog*>(&modal);
            if (dialog == nullptr) {
                return false;
            }
            answer(*dialog);
            return true;
        });
        QToolButton* chooser = nullptr;
        for (QToolButton* button : bar.findChildren<QToolButton*>()) {
            // A button being replaced can still be a child of the bar, so having a menu is not
            // enough and the button must also be visible.
            if (button->menu() != nullptr && button->isVisible()) {
                chooser = button;
            }
        }
        ASSERT_NE(chooser, nullptr);
        ASSERT_EQ(chooser->menu()->actions().size(), 1);
        EXPECT_EQ(chooser->menu()->actions().front()->text(), QStringLiteral("More commands..."));
        chooser->menu()->actions().front()->trigger();
        // Checked straight after the trigger: the dialog must have been opened and answered
        // exactly once by then.
        EXPECT_EQ(answerer.answered, 1);
    }

    std::unique_ptr<MainWindow> m_window;
};

TEST_F(QuickAccessToolbarTest, AFreshStartShowsUndoAndRedoWithTheirHistoryButtons)
{
    QuickAccessToolbar& bar = Start(nullptr);
    EXPECT_EQ(bar.GetActionIds(), QStringList({"Undo", "Redo"}));
    EXPECT_EQ(Shown(bar), QStringList({"Undo", "Redo", "chooser"}));
    // The cast gives null for a plain tool button, so these two lines prove the type of the widget
    // and not merely its presence.
    EXPECT_NE(qobject_cast<HistoryToolButton*>(bar.widgetForAction(Command("Undo"))), nullptr);
    EXPECT_NE(qobject_cast<HistoryToolButton*>(bar.widgetForAction(Command("Redo"))), nullptr);

    m_window->NewDocument();
    for (const char* name : {"a", "b", "c", "d"}) {
        Rename(name);
    }
    // Lets pending updates run, so that the commands' enabled state follows the four renames
    // before the shortcuts are used.
    QCoreApplication::processEvents();
    const auto shortcuts = Shortcuts(bar);
    ASSERT_EQ(shortcuts.size(), 2U);
    EXPECT_EQ(shortcuts[0].first, QKeySequence(QStringLiteral("Alt+1")));
    // Emitting the signal runs the shortcut's action without a key press, so neither focus nor an
    // active window is needed. One undo leads from "d" to "c".
    Q_EMIT shortcuts[0].second->activated();
    EXPECT_EQ(m_window->GetDocument()->GetProject()->GetName(), "c");
    // Redo is enabled by the refresh that follows.
    QCoreApplication::processEvents();
    Q_EMIT shortcuts[1].second->activated();
    EXPECT_EQ(m_window->GetDocument()->GetProject()->GetName(), "d");

    // The third entry of the undo list takes three steps back.
    auto* undo = qobject_cast<HistoryToolButton*>(bar.widgetForAction(Command("Undo")));
    // The index counts from 0, so 2 stands for three steps: from "d" over "c" and "b" to "a".
    Q_EMIT undo->ListClicked(2);
    EXPECT_EQ(m_window->GetDocument()->GetProject()->GetName(), "a");
    // An index of -1 stands for no entry and must leave the project as it is.
    Q_EMIT undo->ListClicked(-1);
    EXPECT_EQ(m_window->GetDocument()->GetProject()->GetName(), "a");
}

TEST_F(QuickAccessToolbarTest, UnknownIdsStayStoredButTakeNoButtonAndNoDigit)
{
    const QStringList stored{"Undo", "NoSuchCommand", "Save"};
    QuickAccessToolbar& bar = Start(&stored);
    EXPECT_EQ(Shown(bar), QStringList({"Undo", "Save", "chooser"}));
    // The unknown id is left out of the buttons but kept in the list, at its old place between the
    // other two.
    EXPECT_EQ(bar.GetActionIds(), stored);
    m_window->NewDocument();
    Rename("renamed");
    QCoreApplication::processEvents();
    const auto shortcuts = Shortcuts(bar);
    ASSERT_EQ(shortcuts.size(), 2U);
    // Digits are given to the commands that are shown: Undo has 1 and Save has 2, although Save is
    // third in the stored list.
    EXPECT_EQ(shortcuts[1].first, QKeySequence(QStringLiteral("Alt+2")));
    ASSERT_TRUE(Command("Save")->isEnabled());
    // Alt+2 is Save: an unnamed project asks for a file, which the test cancels.
    int asked = 0;
    // Closes whatever modal window appears and counts it, so the check below also fails if a
    // second question follows the first.
    ModalAnswerer cancel([&asked](QWidget& modal) {
        ++asked;
        modal.close();
        return true;
    });
    Q_EMIT shortcuts[1].second->activated();
    EXPECT_EQ(asked, 1);

    m_window->close();
    // After a normal close the settings must still hold the unknown id.
    EXPECT_EQ(QSettings().value(QStringLiteral("quickAccessToolbar")).toStringList(), stored);
}

TEST_F(QuickAccessToolbarTest, OnlyTheFirstNineCommandsAreNumberedAndRepeatsTakeTheirOwnDigit)
{
    const QStringList eleven{"Undo", "Redo", "Save", "SaveAs", "Open", "New", "Cut", "Copy", "Paste", "Find",
                             "Replace"};
    QuickAccessToolbar& bar = Start(&eleven);
    // Eleven commands and the chooser make twelve. The digits end at 9, so Find and Replace have
    // buttons but no shortcut.
    EXPECT_EQ(Shown(bar).size(), 12);
    EXPECT_EQ(Shortcuts(bar).size(), 9U);

    const QStringList empty;
    bar.SetActionIds(empty);
    // An empty list is respected and does not fall back to Undo and Redo, which appear when
    // nothing is stored.
    EXPECT_EQ(Shown(bar), QStringList({"chooser"}));
    EXPECT_TRUE(Shortcuts(bar).empty());

    bar.SetActionIds({"Save", "Open", "Save"});
    // A widget holds an action once, where its last occurrence puts it.
    EXPECT_EQ(Shown(bar), QStringList({"Open", "Save", "chooser"}));
    // Shortcuts follow the entries of the list and not the buttons: three entries give three
    // digits although just two commands are visible.
    EXPECT_EQ(Shortcuts(bar).size(), 3U);
    EXPECT_EQ(bar.GetActionIds(), QStringList({"Save", "Open", "Save"}));
}

TEST_F(QuickAccessToolbarTest, RebuildingLeavesOneChooserButton)
{
    QuickAccessToolbar& bar = Start(nullptr);
    for (int round = 0; round < 3; ++round) {
        bar.SetActionIds({"Save"});
    }
    // The history buttons of the first round go with the next pass of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int choosers = 0;
    for (QToolButton* button : bar.findChildren<QToolButton*>()) {
        // Hidden buttons count here too, so a chooser left over from an earlier rebuild is noticed
        // even if it cannot be seen.
        choosers += button->menu() != nullptr ? 1 : 0;
    }
    EXPECT_EQ(choosers, 1);
}

TEST_F(QuickAccessToolbarTest, TheDialogOffersCommandsWithIconsAndItsChoiceReplacesTheList)
{
    const QStringList stored{"Undo", "NoSuchCommand"};
    QuickAccessToolbar& bar = Start(&stored);
    ChooseCommands(bar, [](ListBuilderDialog& dialog) {
        QStringList offered;
        const QListWidget& available = *dialog.GetListBuilderWidget()->GetAvailableList();
        for (int row = 0; row < available.count(); ++row) {
            // The command id is kept in the user role of the row, apart from the text shown.
            offered << available.item(row)->data(Qt::UserRole).toString();
        }
        EXPECT_TRUE(offered.contains(QStringLiteral("Save")));
        // No icon: never offered; chosen already: not offered twice.
        EXPECT_FALSE(offered.contains(QStringLiteral("Close")));
        EXPECT_FALSE(offered.contains(QStringLiteral("Undo")));
        const std::vector<ListBuilderWidget::Item> chosen = dialog.GetListBuilderWidget()->GetSelectedItems();
        // The stored list has two ids, but the dialog shows just the one that is a known command.
        ASSERT_EQ(chosen.size(), 1U);
        EXPECT_EQ(chosen[0].data.toString(), QStringLiteral("Undo"));
        dialog.reject();
    });
    // Rejecting the dialog must leave the list untouched, including the id that the dialog did not
    // show.
    EXPECT_EQ(bar.GetActionIds(), stored);

    ChooseCommands(bar, [](ListBuilderDialog& dialog) {
        ListBuilderWidget::Item save;
        save.text = QStringLiteral("Save");
        // The data is what the toolbar takes as the command id; the text is for display.
        save.data = QStringLiteral("Save");
        std::vector<ListBuilderWidget::Item> chosen = dialog.GetListBuilderWidget()->GetSelectedItems();
        chosen.insert(chosen.begin(), save);
        dialog.GetListBuilderWidget()->SetSelectedItems(chosen);
        dialog.accept();
    });
    // Accepting replaces the list as a whole with the dialog's choice, so the unknown id is
    // dropped at this point.
    EXPECT_EQ(bar.GetActionIds(), QStringList({"Save", "Undo"}));
    EXPECT_EQ(Shown(bar), QStringList({"Save", "Undo", "chooser"}));
}

TEST_F(QuickAccessToolbarTest, AltDigitsRunTheCommandsOnARealDisplay)
{
    // Real key presses reach shortcuts just when the window is truly active, which this test
    // relies on an X server for. On other platforms it skips.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        GTEST_SKIP() << "needs an X server";
    }
    Start(nullptr);
    m_window->NewDocument();
    Rename("first");
    Rename("second");
    QCoreApplication::processEvents();
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    // Keys go to the focused widget, or to the window itself when nothing has the focus.
    QWidget* focus = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : m_window.get();
    QTest::keyClick(focus, Qt::Key_1, Qt::AltModifier);
    EXPECT_EQ(m_window->GetDocument()->GetProject()->GetName(), "first");
    // Redo has to be enabled by the pending update before Alt+2 can trigger it.
    QCoreApplication::processEvents();
    QTest::keyClick(focus, Qt::Key_2, Qt::AltModifier);
    EXPECT_EQ(m_window->GetDocument()->GetProject()->GetName(), "second");
}

TEST(ListBuilderItemTest, ACopyOwnsItsOwnSubtree)
{
    ListBuilderWidget::Item grandchild;
    grandchild.text = QStringLiteral("Name");
    ListBuilderWidget::Item child;
    child.text = QStringLiteral("General");
    child.isGroup = true;
    child.children.push_back(grandchild);
    ListBuilderWidget::Item root;
    root.children.push_back(child);

    ListBuilderWidget::Item copy = root;
    // The change is made two levels down, since a copy that shared its children would look right
    // at the top and still alter the original here.
    copy.children[0].children[0].text = QStringLiteral("Changed");
    EXPECT_EQ(root.children[0].children[0].text, QStringLiteral("Name"));
    EXPECT_TRUE(copy.children[0].isGroup);

    const ListBuilderWidget::Item plain;
    EXPECT_TRUE(plain.text.isEmpty());
    EXPECT_FALSE(plain.data.isValid());
    EXPECT_TRUE(plain.icon.isNull());
    // A default-built item must have a defined flag; an uninitialised one could turn a plain entry
    // into a group at random.
    EXPECT_FALSE(plain.isGroup);
}

}  // namespace
}  // namespace mw::gui
