/*
 * Checks the ribbon of a real main window: the order of its tabs, groups and buttons, and for the
 * project tab's commands their texts, contexts, shortcuts and enabled state. Widgets are found by
 * object name, and a button is tied back to its command id by comparing its default action with
 * the entries of the shared action manager. Contexts and preferences are shared between tests too,
 * so the fixture cleans them up. Translated titles depend on a table built once per process, so
 * one test starts this program again and a helper test in that child does the checking.
 */
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QProcess>
#include <QToolButton>
#include <QTranslator>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "QuietMainWindow.h"
#include "gui/document/Document.h"
#include "gui/foundation/Preferences.h"
#include "gui/services/ActionManager.h"
#include "gui/services/ContextManager.h"
#include "gui/shell/MainWindow.h"
#include "presentation/views/GanttViewSettings.h"
#include "ribbon/Ribbon.h"
#include "ribbon/RibbonGroup.h"
#include "views/TestView.h"

namespace mw::gui {
namespace {

// Searches the whole widget tree below the window by object name, not by the visible title, so a
// translated title does not matter. The result is null when no tab has that name.
ribbon::RibbonTab* FindTab(const MainWindow& window, const char* name)
{
    return window.findChild<ribbon::RibbonTab*>(QString::fromUtf8(name));
}

/// The registered ids of the group's buttons, in the group's order.
std::vector<std::string> GetCommandIds(const ribbon::RibbonGroup& group)
{
    std::vector<std::string> ids;
    // The order comes from the list of child objects, that is from the order in which the buttons
    // were added, not from their positions on screen.
    for (const QToolButton* button : group.findChildren<QToolButton*>()) {
        for (const auto& entry : ActionManager::GetInstance()->GetActions()) {
            // Actions are matched by pointer. A button without a default action, or with one the
            // manager does not list, adds no id, so such a button does not show up in a comparison
            // of ids.
            if (button->defaultAction() != nullptr && entry.action == button->defaultAction()) {
                ids.push_back(entry.id.toStdString());
            }
        }
    }
    return ids;
}

class ProjectTabTest : public ::testing::Test {
protected:
    // Tells Qt to treat the window as the active one without waiting for a window system to
    // activate it.
    ProjectTabTest() : m_window(test::MakeQuietMainWindow()) { QApplication::setActiveWindow(m_window.get()); }
    ~ProjectTabTest() override
    {
        // The view is detached while the window still exists; the window then goes before the
        // shared state below is cleaned, so it cannot react to contexts being removed.
        m_window->SetCurrentView(nullptr);
        m_window.reset();
        // The context manager outlives the fixture. A context left here would still be present in
        // the next test, where commands tied to it are expected to start disabled.
        for (const char* name : {"Document", "Object", "View", "Grid", "DocumentView", "GraphicalView"}) {
            ContextManager::Instance().RemoveContext(QString::fromUtf8(name));
        }
        // The preferences are handed out by reference, so assigning a default-built object resets
        // the whole set for the next test.
        GetPreferences() = Preferences();
    }
    static bool IsEnabled(const char* id)
    {
        // The id must belong to a registered command, because the result is used without a check.
        return ActionManager::GetInstance()->GetAction(QString::fromUtf8(id))->isEnabled();
    }

    std::unique_ptr<MainWindow> m_window;
};

TEST_F(ProjectTabTest, GroupsAndCommandsStandInTheirOrder)
{
    auto* ribbon = m_window->findChild<ribbon::Ribbon*>();
    ASSERT_NE(ribbon, nullptr);
    std::vector<std::string> tabs;
    // Tabs are read by index, so this is the order the user sees, whatever order the tab widgets
    // were created in.
    for (int index = 0; index < ribbon->count(); ++index) {
        tabs.push_back(ribbon->widget(index)->objectName().toStdString());
    }
    EXPECT_EQ(tabs, (std::vector<std::string>{"home", "insert", "project", "data", "view"}));
    ribbon::RibbonTab* tab = FindTab(*m_window, "project");
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(ribbon->tabText(ribbon->indexOf(tab)), QStringLiteral("Project"));

    struct Group {
        const char* name;
        const char* title;
        std::vector<std::string> commands;
    };
    // Both levels of this table are ordered: the groups as they stand on the tab, and the commands
    // as they stand in each group. Moving a button on the ribbon means moving its id here too.
    const Group expected[] = {
        {"project", "Project", {"ProjectProperties", "Analyze", "SetDefaultCalendar"}},
        {"task",
         "Tasks",
         {"CalculateTimings", "SplitTasksByStation", "SplitTasksInIntervals", "SplitTasksByPercentage", "MergeTasks",
          "ChainTasks", "DependencyCreator", "AddToSumTask"}},
        {"haul", "Hauls", {"CalculateHauls", "DeleteHauls"}},
        {"actuals", "Actuals", {"RemoveActuals", "RemoveActualHauls"}},
        {"baselines", "Baselines", {"UpdateBaseline", "SetProjectBaseline"}},
        {"filters", "Filters", {"AddToFilter"}},
    };
    const QList<ribbon::RibbonGroup*> groups = tab->findChildren<ribbon::RibbonGroup*>();
    // The size has to be asserted before the loop, which indexes the found groups by the expected
    // position. With fewer than six groups found, the index would run past the end of the list.
    ASSERT_EQ(groups.size(), static_cast<qsizetype>(std::size(expected)));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const ribbon::RibbonGroup& group = *groups[static_cast<qsizetype>(i)];
        EXPECT_EQ(group.objectName().toStdString(), expected[i].name);
        EXPECT_EQ(group.windowTitle().toStdString(), expected[i].title);
        EXPECT_EQ(GetCommandIds(group), expected[i].commands) << expected[i].name;
    }

    struct Command {
        const char* id;
        const char* text;
        const char* context;
    };
    // The 18 commands of the groups above, each with the single context it belongs to. Analyze is
    // the one in the global context, which is why it needs no document.
    const Command commands[] = {
        {"ProjectProperties", "Project properties", "Document"},
        {"Analyze", "Analyze", "Global"},
        {"SetDefaultCalendar", "Set default calendar", "Document"},
        {"CalculateTimings", "Calculate timings", "Document"},
        {"SplitTasksByStation", "Split tasks by station", "Object"},
        {"SplitTasksInIntervals", "Split tasks into intervals", "Object"},
        {"SplitTasksByPercentage", "Split tasks by percentage", "Object"},
        {"MergeTasks", "Merge tasks", "Object"},
        {"ChainTasks", "Chain tasks", "Object"},
        {"DependencyCreator", "Dependency creator", "Document"},
        {"AddToSumTask", "Add to summary task", "Object"},
        {"CalculateHauls", "Calculate hauls", "Document"},
        {"DeleteHauls", "Delete hauls", "Object"},
        {"RemoveActuals", "Delete all actuals", "Document"},
        {"RemoveActualHauls", "Delete all actual hauls", "Document"},
        {"UpdateBaseline", "Update baseline", "Document"},
        {"SetProjectBaseline", "Set project baseline", "Document"},
        {"AddToFilter", "Add to filter", "Object"},
    };
    const auto& entries = ActionManager::GetInstance()->GetActions();
    for (const Command& command : commands) {
        const auto found = entries.find(QString::fromUtf8(command.id));
        // Stops here for an unknown id, since the lines below read through the iterator.
        ASSERT_NE(found, entries.end()) << command.id;
        EXPECT_EQ(found->action->text().toStdString(), command.text);
        // The whole set is compared, so a command that gained a second context would fail as well
        // as one that lost its own.
        EXPECT_EQ(found->contexts, ContextSet{QString::fromUtf8(command.context)}) << command.id;
        EXPECT_FALSE(found->action->isCheckable()) << command.id;
        const QList<QKeySequence> keys = found->action->shortcuts();
        // The id is a plain character pointer, and comparing it directly with a literal would
        // compare addresses. The string view compares the characters.
        if (std::string_view(command.id) == "CalculateHauls") {
            EXPECT_EQ(keys, QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Shift+H"))});
        } else {
            EXPECT_TRUE(keys.isEmpty()) << command.id;
        }
    }
}

TEST_F(ProjectTabTest, TheOtherTabsGroupsAreNamedInTheirOrder)
{
    struct Tab {
        const char* name;
        std::vector<std::string> groups;
    };
    // The name "graphics" stands under both "insert" and "view". Group names are unique within a
    // tab at most, so the search below starts at the tab and not at the window.
    const Tab tabs[] = {
        {"insert", {"location", "maps", "tasks", "schedule", "presentation", "datasets", "graphics"}},
        {"data", {"sheets", "cells"}},
        {"view", {"show", "zoom", "layout", "graphics"}},
    };
    for (const Tab& expected : tabs) {
        ribbon::RibbonTab* tab = FindTab(*m_window, expected.name);
        ASSERT_NE(tab, nullptr) << expected.name;
        std::vector<std::string> groups;
        for (const ribbon::RibbonGroup* group : tab->findChildren<ribbon::RibbonGroup*>()) {
            groups.push_back(group->objectName().toStdString());
        }
        EXPECT_EQ(groups, expected.groups) << expected.name;
    }
}

TEST_F(ProjectTabTest, OnlyAnalyzeWorksWithoutADocumentAndObjectCommandsWaitForASelection)
{
    // Nine document commands here and eight object commands below, together with Analyze, make up
    // the 18 commands of the project tab. A new command there belongs in one of these lists.
    const char* documentCommands[] = {"ProjectProperties", "SetDefaultCalendar", "CalculateTimings",
                                      "DependencyCreator", "CalculateHauls",     "RemoveActuals",
                                      "RemoveActualHauls", "UpdateBaseline",     "SetProjectBaseline"};
    const char* objectCommands[] = {"SplitTasksByStation", "SplitTasksInIntervals", "SplitTasksByPercentage",
                                    "MergeTasks",          "ChainTasks",            "AddToSumTask",
                                    "DeleteHauls",         "AddToFilter"};
    // Tests the three kinds of command at once; Analyze is expected to be enabled in each state.
    const auto check = [&](bool document, bool object) {
        for (const char* id : documentCommands) {
            EXPECT_EQ(IsEnabled(id), document) << id;
        }
        for (const char* id : objectCommands) {
            EXPECT_EQ(IsEnabled(id), object) << id;
        }
        EXPECT_TRUE(IsEnabled("Analyze"));
    };
    check(false, false);
    m_window->NewDocument();
    test::TestView view(presentation::GanttViewSettings::GetStaticClassId());
    m_window->SetCurrentView(&view);
    // A document and a current view exist now but nothing is selected, so the document commands
    // switch on while the object commands stay off.
    check(true, false);
    // Taking the document away must disable its commands again, even though the view has not been
    // detached by the test.
    m_window->SetDocument(nullptr);
    check(false, false);
}

TEST_F(ProjectTabTest, EveryRibbonCommandShowsAnIconAndTheLargeOnesOfferTheirLargeImage)
{
    // The ids are collected and compared with an empty list at the end, so that one failure names
    // each command that lacks an icon.
    std::vector<std::string> withoutIcon;
    for (const ribbon::RibbonGroup* group : m_window->findChildren<ribbon::RibbonGroup*>()) {
        for (const std::string& id : GetCommandIds(*group)) {
            if (ActionManager::GetInstance()->GetAction(QString::fromStdString(id))->icon().isNull()) {
                withoutIcon.push_back(id);
            }
        }
    }
    EXPECT_EQ(withoutIcon, std::vector<std::string>{});

    // Asks for exactly 32 by 32 among the sizes the icon reports; an icon offering just 16 by 16
    // or 48 by 48 gives false.
    const auto offersLarge = [](const char* id) {
        return ActionManager::GetInstance()->GetAction(QString::fromUtf8(id))->icon().availableSizes().contains(
            QSize(32, 32));
    };
    for (const char* id : {"ProjectProperties", "Analyze", "CalculateTimings", "CalculateHauls", "UpdateBaseline",
                           "ExportToExcel", "DefaultZoom", "ZoomIn", "ZoomOut", "ZoomToSelection",
                           "SaveWindowLayout", "ManageWindowLayouts", "ResetWindowLayout"}) {
        EXPECT_TRUE(offersLarge(id)) << id;
    }
    // Chain tasks, the two actuals commands and the tree commands but "Expand all" share the
    // large images of the dependency class and of the panes' buttons.
    for (const char* id :
         {"SetDefaultCalendar", "SplitTasksByStation", "SplitTasksInIntervals", "SplitTasksByPercentage", "MergeTasks",
          "DependencyCreator", "AddToSumTask", "DeleteHauls", "SetProjectBaseline", "AddToFilter", "ExpandAll",
          "InsertRow", "DeleteRow", "InsertColumn", "DeleteColumn",
          "SortAscending", "SortDescending", "ClearSort", "Indent", "Outdent", "WrapText", "BringToFront",
          "SendToBack", "BringForward", "SendBackward", "Show", "Hide", "Lock", "Unlock"}) {
        // The negative check keeps the two lists honest: when one of these commands gains a large
        // image, its id has to move to the list above.
        EXPECT_FALSE(offersLarge(id)) << id;
    }
}

// The class names are translated when their table is first built; this runs in a fresh copy
// of the program (started by GroupTitlesFollowTheClassNames) with both catalogues installed
// first, as the program does.
TEST(ProjectTabTranslationHelper, TitlesInTheInstalledLanguage)
{
    // In an ordinary run the class names may already have been built in another language, so the
    // test skips itself unless the parent test has set the variable.
    if (qEnvironmentVariableIsEmpty("MW_TEST_PROJECT_TAB_CATALOGUE")) {
        GTEST_SKIP() << "run by another test";
    }
    QTranslator classes;
    QTranslator shell;
    ASSERT_TRUE(classes.load(QStringLiteral("foundation_fi"), QStringLiteral(MW_GUI_TEST_QM_DIR)));
    ASSERT_TRUE(shell.load(QStringLiteral("shell_fi"), QStringLiteral(MW_GUI_TEST_QM_DIR)));
    QCoreApplication::installTranslator(&classes);
    // Qt asks the translator installed last first, so the shell catalogue takes precedence over
    // the class catalogue where both know the same text in the same context.
    QCoreApplication::installTranslator(&shell);
    {
        // The window lives in its own block so that it is gone before the translators are removed,
        // which would otherwise send it a language change.
        const std::unique_ptr<MainWindow> window = test::MakeQuietMainWindow();
        ribbon::RibbonTab* project = FindTab(*window, "project");
        ASSERT_NE(project, nullptr);
        // The shell's own catalogue says "Tasks" otherwise; the group takes the class's name.
        EXPECT_EQ(project->findChild<ribbon::RibbonGroup*>(QStringLiteral("task"))->windowTitle(),
                  QStringLiteral("Tehtävät"));
        // This is the "tasks" group of the insert tab, a different group from "task" on the
        // project tab, and its title differs too.
        EXPECT_EQ(FindTab(*window, "insert")->findChild<ribbon::RibbonGroup*>(QStringLiteral("tasks"))->windowTitle(),
                  QStringLiteral("Työt"));
        EXPECT_EQ(project->findChild<ribbon::RibbonGroup*>(QStringLiteral("filters"))->windowTitle(),
                  QStringLiteral("Suodattimet"));
        // No catalogue has the haul class: its English name stays.
        EXPECT_EQ(project->findChild<ribbon::RibbonGroup*>(QStringLiteral("haul"))->windowTitle(),
                  QStringLiteral("Hauls"));
    }
    QCoreApplication::removeTranslator(&shell);
    QCoreApplication::removeTranslator(&classes);
}

TEST(ProjectTabTranslationTest, GroupTitlesFollowTheClassNames)
{
    QProcess process;
    QProcessEnvironment environment = test::ChildTestEnvironment();
    // The helper tests whether the variable is empty, so the value itself has no meaning beyond
    // being non-empty.
    environment.insert(QStringLiteral("MW_TEST_PROJECT_TAB_CATALOGUE"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    // Runs this same executable with a filter that lets through just the helper's test case.
    process.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=ProjectTabTranslationHelper.*")});
    // Waits up to two minutes. The call also returns false when the child could not be started.
    ASSERT_TRUE(process.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(process.readAllStandardOutput());
    EXPECT_EQ(process.exitCode(), 0) << output.toStdString();
    // The exit code is not enough: a skipped helper, or a filter that matches nothing, also ends
    // with 0. The line reporting one passed test proves that the checks ran.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

}  // namespace
}  // namespace mw::gui
