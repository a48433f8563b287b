#include <QAction>
#include <QMainWindow>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

#include "gui/services/ActionManager.h"
#include "gui/services/ContextManager.h"
#include "ribbon/Ribbon.h"
#include "ribbon/RibbonGroup.h"
#include "utils/Log.h"

namespace mw::gui {
namespace {

/// The registry and the switched contexts are emptied around each test.
class ActionManagerTest : public ::testing::Test {
protected:
    ActionManagerTest() { Reset(); }
    ~ActionManagerTest() override { Reset(); }

    static void Reset()
    {
        Manager().Clear();
        for (const char* name : {"Document", "Grid", "Object", "View"}) {
            ContextManager::Instance().RemoveContext(QString::fromUtf8(name));
        }
    }
    static ActionManager& Manager() { return *ActionManager::GetInstance(); }
};

TEST_F(ActionManagerTest, RegistrationChecksIdsAndTexts)
{
    QAction first(QStringLiteral("Save"));
    QAction second(QStringLiteral("Save again"));
    QAction untitled;
    Manager().Register(QStringLiteral("Save"), &first, QStringLiteral("Global"));
    try {
        Manager().Register(QStringLiteral("Save"), &second, QStringLiteral("Global"));
        ADD_FAILURE() << "a second registration of an id must fail";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "m_actions.find(id) == m_actions.end()");
    }
    EXPECT_EQ(Manager().GetAction(QStringLiteral("Save")), &first);
    try {
        Manager().Register(QStringLiteral("Untitled"), &untitled, QStringLiteral("Global"));
        ADD_FAILURE() << "an action without text must fail";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "!action->text().isEmpty()");
    }
    EXPECT_EQ(Manager().GetAction(QStringLiteral("Untitled")), nullptr);
    EXPECT_EQ(Manager().GetActions().size(), 1);
}

TEST_F(ActionManagerTest, ShortcutsJoinTheToolTip)
{
    QAction save(QStringLiteral("Save"));
    save.setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    QAction plain(QStringLiteral("Plain"));
    plain.setToolTip(QStringLiteral("Its own tip"));
    Manager().Register(QStringLiteral("Save"), &save, QStringLiteral("Global"));
    Manager().Register(QStringLiteral("Plain"), &plain, QStringLiteral("Global"));
    EXPECT_EQ(save.toolTip(), QStringLiteral("Save (Ctrl+S)"));
    EXPECT_EQ(plain.toolTip(), QStringLiteral("Its own tip"));
}

TEST_F(ActionManagerTest, CommandsNeedTheirRequestAndOneActiveContext)
{
    QAction document(QStringLiteral("Close"));
    QAction either(QStringLiteral("Delete"));
    Manager().Register(QStringLiteral("Close"), &document, QStringLiteral("Document"));
    Manager().Register(QStringLiteral("Delete"), &either, ContextSet{"Grid", "Object"});

    ContextManager::Instance().AddContext(QStringLiteral("View"));
    EXPECT_FALSE(document.isEnabled()) << "no document is open";
    EXPECT_FALSE(either.isEnabled());
    ContextManager::Instance().AddContext(QStringLiteral("Document"));
    EXPECT_TRUE(document.isEnabled()) << "enabled by the context alone";
    ContextManager::Instance().AddContext(QStringLiteral("Object"));
    EXPECT_TRUE(either.isEnabled());

    Manager().SetEnabled(QStringLiteral("Close"), false);
    EXPECT_FALSE(document.isEnabled()) << "the request counts while the context is active";
    ContextManager::Instance().RemoveContext(QStringLiteral("Document"));
    Manager().SetEnabled(QStringLiteral("Close"), true);
    EXPECT_FALSE(document.isEnabled()) << "the request alone does not enable";

    // An unchanged request does not touch the action.
    document.setEnabled(true);
    Manager().SetEnabled(QStringLiteral("Close"), true);
    EXPECT_TRUE(document.isEnabled());
    Manager().SetEnabled(&document, false);
    EXPECT_FALSE(document.isEnabled());

    QAction unregistered(QStringLiteral("Loose"));
    unregistered.setEnabled(false);
    Manager().SetEnabled(&unregistered, true);
    EXPECT_TRUE(unregistered.isEnabled());
    Manager().SetEnabled(QStringLiteral("Unknown"), true);
}

TEST_F(ActionManagerTest, TriggersAreLoggedAndReemittedOnce)
{
    QAction undo(QStringLiteral("Undo"));
    Manager().Register(QStringLiteral("Undo"), &undo, QStringLiteral("Global"));
    QSignalSpy triggered(&Manager(), &ActionManager::Triggered);
    utils::LogCapture log;
    undo.trigger();
    ASSERT_EQ(triggered.size(), 1);
    EXPECT_EQ(triggered[0][0].toString(), QStringLiteral("Undo"));
    EXPECT_EQ(log.GetText(), "Action: Undo\n");
}

TEST_F(ActionManagerTest, ActionsDeletedBeforeClearAreForgotten)
{
    {
        QAction temporary(QStringLiteral("Temporary"));
        Manager().Register(QStringLiteral("Temporary"), &temporary, QStringLiteral("Document"));
    }
    EXPECT_EQ(Manager().GetAction(QStringLiteral("Temporary")), nullptr);
    // A context change walks the registry; the gone action must not be in it.
    ContextManager::Instance().AddContext(QStringLiteral("Document"));
    EXPECT_TRUE(Manager().GetActions().isEmpty());
}

TEST_F(ActionManagerTest, PathsFollowTheTitlesUpToTheRibbonOrTheMainWindow)
{
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Marlowen"));
    auto* ribbon = new ribbon::Ribbon(&window);
    ribbon->setWindowTitle(QStringLiteral("Ribbon"));
    ribbon::RibbonGroup* group =
        ribbon->AddTab(QStringLiteral("home"), QStringLiteral("Home"))
            ->AddGroup(QStringLiteral("clipboard"), QStringLiteral("Clipboard"), false);
    auto* paste = new QAction(QStringLiteral("Paste"), group);
    EXPECT_EQ(ActionManager::MakeActionPath(paste), QStringLiteral("Home | Clipboard | Paste"));

    auto* onWindow = new QAction(QStringLiteral("Exit"), &window);
    EXPECT_EQ(ActionManager::MakeActionPath(onWindow), QStringLiteral("Exit"));

    QAction alone(QStringLiteral("Alone"));
    EXPECT_EQ(ActionManager::MakeActionPath(&alone), QStringLiteral("Alone"));

    // A button's text counts where the widget has no title; untitled widgets add nothing.
    QWidget panel;
    auto* button = new QToolButton(&panel);
    button->setText(QStringLiteral("More"));
    auto* inner = new QWidget(button);
    auto* entry = new QAction(QStringLiteral("Entry"), inner);
    panel.setWindowTitle(QStringLiteral("Panel"));
    EXPECT_EQ(ActionManager::MakeActionPath(entry), QStringLiteral("Panel | More | Entry"));
}

}  // namespace
}  // namespace mw::gui
