/*
 * Triggers the commands and check boxes of the ribbon's debug tab and checks what they leave
 * behind: flags, tasks, files, message boxes or a killed process. The fixture builds the window
 * and a small project, and the finders below locate a tab and its commands by object name and
 * exact text. File dialogs open inside a command, so a test queues the answer before it triggers
 * the action. Message boxes are collected and read afterwards with TakeMessageBoxTexts, where an
 * empty list means the command had nothing to report. The debug flags and preferences outlive a
 * window, so the fixture's destructor puts them back.
 */
#include <csignal>
#include <memory>
#include <vector>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "FileDialogAnswer.h"
#include "GuiTestUtils.h"
#include "ModalAnswerer.h"
#include "QuietMainWindow.h"
#include "domain/TaskTestUtils.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/foundation/DebugOptions.h"
#include "gui/foundation/Preferences.h"
#include "gui/foundation/Transaction.h"
#include "gui/services/ActionManager.h"
#include "gui/shell/MainWindow.h"
#include "ribbon/Ribbon.h"
#include "serialization/StateManager.h"

namespace mw::gui {
namespace {

using domain::test::Create;

// Searches all descendants by object name, not by the title the user sees. A null result is a
// valid answer: the first test uses it to show that a plain window lacks the tab.
ribbon::RibbonTab* FindTab(const MainWindow& window, const char* name)
{
    return window.findChild<ribbon::RibbonTab*>(QString::fromUtf8(name));
}

// Returns null both when the group is missing and when no action in it has the text. The whole
// text must match, so "Create 10 tasks" does not find "Create 100 tasks", and an action placed in
// another group counts as absent.
QAction* FindCommand(const ribbon::RibbonTab& tab, const char* group, const QString& text)
{
    auto* box = tab.findChild<QWidget*>(QString::fromUtf8(group));
    if (box == nullptr) {
        return nullptr;
    }
    // findChildren follows QObject parentage, so an action is found only if it is owned by the
    // group or by something inside it.
    for (QAction* action : box->findChildren<QAction*>()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

QCheckBox* FindCheckBox(const ribbon::RibbonTab& tab, const QString& text)
{
    for (QCheckBox* box : tab.findChildren<QCheckBox*>()) {
        if (box->text() == text) {
            return box;
        }
    }
    return nullptr;
}

/// A main window of a developer build, with a new document holding one haul between two
/// tasks on a road with geometry.
class DebugTabTest : public ::testing::Test {
protected:
    // The member initializers have already made the window and the folder when this body runs. The
    // objects are all created between the opening of the transaction and its Commit.
    DebugTabTest()
    {
        m_window->NewDocument();
        Document& document = *m_window->GetDocument();
        domain::Project& project = *document.GetProject();
        Transaction transaction(document.GetStateManager().GetTransactionManager(), TransactionFlags::None);
        auto& road = Create<domain::Location>(project);
        // The points run from 0 to 1000, so the ranges of both tasks, 0 to 200 and 600 to 800, lie
        // on the stretch that has geometry.
        road.SetCenterlinePoint(0.0, 0.0, 0.0);
        road.SetCenterlinePoint(1000.0, 1000.0, 0.0);
        auto& earth = Create<domain::Material>(project);
        auto& fill = Create<domain::Material>(project);
        // The haul below carries earth to a task whose material is fill, so earth is first made a
        // source of fill.
        fill.AddOrUpdateSource(earth, 1.0);
        auto& cut = Create<domain::Task>(*project.rootTask(), &earth, &road, 0.0, 200.0, 100.0);
        auto& target = Create<domain::Task>(*project.rootTask(), &fill, &road, 600.0, 800.0, 100.0);
        // Each triple is the lower end, the middle and the upper end of a task's range: 0, 100,
        // 200 for the cut and 600, 700, 800 for the target.
        Create<domain::Haul>(cut, 0.0, 100.0, 200.0, target, 600.0, 700.0, 800.0, 10.0, earth, nullptr, 0.0,
                             domain::Route{}, date::Date(), date::Date(), false);
        transaction.Commit(QStringLiteral("test"));
    }
    // Undoes what would leak into the next test in this process. The answers are dropped in case a
    // test stopped before its dialog opened, and the preferences are reset last, so that changes
    // made while the window closes are undone too.
    ~DebugTabTest() override
    {
        SetShowBoundingBoxes(false);
        SetShowGraphicsDebugTooltip(false);
        test::DropPendingFileDialogAnswers();
        if (m_window) {
            test::CloseQuietMainWindow(m_window);
        }
        GetPreferences() = Preferences();
    }
    // A failed ASSERT leaves only this function, not the calling test, which notices the missing
    // export when it cannot open the file.
    void ExportTo(const QString& path)
    {
        test::AnswerNextFileDialog([path](QFileDialog& dialog) { test::ChooseFile(dialog, path); });
        QAction* action = ActionManager::GetInstance()->GetAction(QStringLiteral("ExportHauls3D"));
        ASSERT_NE(action, nullptr);
        action->trigger();
    }

    /// The quiet window of the window tests, as a developer build makes it.
    static std::unique_ptr<MainWindow> MakeDebugWindow()
    {
        StartOptions options;
        options.noDialog = true;
        options.noUpdate = true;
        options.noConfirm = true;
        options.debug = true;
        return std::make_unique<MainWindow>(options);
    }

    // Each test gets its own window and its own empty folder; the folder is deleted with the
    // fixture.
    std::unique_ptr<MainWindow> m_window = MakeDebugWindow();
    QTemporaryDir m_folder;
};

TEST_F(DebugTabTest, OnlyADeveloperBuildsWindowHasTheTab)
{
    ribbon::RibbonTab* tab = FindTab(*m_window, "debug");
    ASSERT_NE(tab, nullptr);
    auto* ribbon = m_window->findChild<ribbon::Ribbon*>();
    // The title is looked up through the page's index, so the test does not depend on the tab's
    // position.
    EXPECT_EQ(ribbon->tabText(ribbon->indexOf(tab)), QStringLiteral("Debug"));
    EXPECT_NE(tab->findChild<QWidget*>(QStringLiteral("drawing")), nullptr);
    EXPECT_NE(tab->findChild<QWidget*>(QStringLiteral("hacks")), nullptr);

    // The developer window is closed before the plain one is made, so the two are not open side by
    // side.
    test::CloseQuietMainWindow(m_window);
    std::unique_ptr<MainWindow> plain = test::MakeQuietMainWindow();
    EXPECT_EQ(FindTab(*plain, "debug"), nullptr);
    test::CloseQuietMainWindow(plain);
}

// Pairs each box with the getter of its flag and expects off, on, off. The first check relies on
// the flags being off at the start, which the destructor ensures for the tests that follow.
TEST_F(DebugTabTest, TheDrawingCheckBoxesSetTheirFlags)
{
    ribbon::RibbonTab* tab = FindTab(*m_window, "debug");
    ASSERT_NE(tab, nullptr);
    struct Case {
        const char* text;
        bool (*get)();
    };
    for (const Case& c : {Case{"Show bounding boxes", &IsShowBoundingBoxes},
                          Case{"Show graphics debug tooltip", &IsShowGraphicsDebugTooltip}}) {
        QCheckBox* box = FindCheckBox(*tab, QString::fromUtf8(c.text));
        ASSERT_NE(box, nullptr) << c.text;
        EXPECT_FALSE(c.get()) << c.text;
        // click() acts as the user does and emits both toggled and clicked, whichever of them the
        // box is connected to.
        box->click();
        EXPECT_TRUE(c.get()) << c.text;
        box->click();
        EXPECT_FALSE(c.get()) << c.text;
    }
}

TEST_F(DebugTabTest, ExportHaulsWritesTheChosenFile)
{
    const QString path = m_folder.filePath(QStringLiteral("hauls.xyz"));
    ExportTo(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The count is for the fixture's single haul, so a change to the tasks or the road there can
    // change it.
    EXPECT_EQ(file.readAll().count('\n'), 100);
    EXPECT_EQ(test::TakeMessageBoxTexts(*m_window), std::vector<QString>{});
}

// Only looks the commands up, without triggering them, since several of them would end the test
// process.
TEST_F(DebugTabTest, TheTabListsItsGeneratorsAndCrashTestsInTheirGroups)
{
    ribbon::RibbonTab* tab = FindTab(*m_window, "debug");
    ASSERT_NE(tab, nullptr);
    for (const char* text : {"Create 10 tasks", "Create 100 tasks", "Create 1000 tasks", "Create 10 q-tasks",
                             "Create 100 q-tasks", "Create 1000 q-tasks"}) {
        EXPECT_NE(FindCommand(*tab, "tasks", QString::fromUtf8(text)), nullptr) << text;
    }
    for (const char* text : {"Throw std::runtime_error", "ASSERT(false)", "Null pointer dereference", "abort()",
                             "printf(nullptr)", "Pure virtual function call", "new 1TB", "malloc 1TB", "SIGABRT",
                             "SIGINT", "SIGTERM", "Crash"}) {
        EXPECT_NE(FindCommand(*tab, "errors", QString::fromUtf8(text)), nullptr) << text;
    }
    for (const char* text : {"Fix suitabilities", "Make property file", "Export Hauls 3D"}) {
        EXPECT_NE(FindCommand(*tab, "hacks", QString::fromUtf8(text)), nullptr) << text;
    }
}

TEST_F(DebugTabTest, GeneratorsAddToTheOpenProjectInOneStep)
{
    ribbon::RibbonTab* tab = FindTab(*m_window, "debug");
    ASSERT_NE(tab, nullptr);
    domain::Project& project = *m_window->GetDocument()->GetProject();
    // The count is measured, not assumed, so the fixture can gain tasks. From n it must go to n +
    // 10, then n + 20, and back to n after two undos; a generator that recorded more than one step
    // would leave tasks behind.
    const std::size_t before = project.GetTasks(true).size();

    FindCommand(*tab, "tasks", QStringLiteral("Create 10 tasks"))->trigger();
    EXPECT_EQ(project.GetTasks(true).size(), before + 10);
    FindCommand(*tab, "tasks", QStringLiteral("Create 10 q-tasks"))->trigger();
    EXPECT_EQ(project.GetTasks(true).size(), before + 20);

    Document& document = *m_window->GetDocument();
    document.Undo();
    document.Undo();
    EXPECT_EQ(project.GetTasks(true).size(), before);
    EXPECT_EQ(test::TakeMessageBoxTexts(*m_window), std::vector<QString>{});
}

TEST_F(DebugTabTest, AThrowingTestIsReportedAndTheProgramGoesOn)
{
    ribbon::RibbonTab* tab = FindTab(*m_window, "debug");
    ASSERT_NE(tab, nullptr);
    for (const char* text : {"Throw std::runtime_error", "ASSERT(false)"}) {
        SCOPED_TRACE(text);
        FindCommand(*tab, "errors", QString::fromUtf8(text))->trigger();
        // Taking the texts also empties the list, which is why each round expects exactly one.
        EXPECT_EQ(test::TakeMessageBoxTexts(*m_window).size(), 1u);
    }
    // The crash tests that end the program run in a child of their own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In the "threadsafe" style the child starts the test program again and repeats this test up
    // to here, so it triggers the command in a window of its own. The empty pattern accepts any
    // error output.
    EXPECT_EXIT(FindCommand(*tab, "errors", QStringLiteral("Crash"))->trigger(), ::testing::KilledBySignal(SIGABRT),
                "");
}

TEST_F(DebugTabTest, MakePropertyFileWritesTheChosenFileAndNothingWhenCancelled)
{
    ribbon::RibbonTab* tab = FindTab(*m_window, "debug");
    ASSERT_NE(tab, nullptr);
    QAction* command = FindCommand(*tab, "hacks", QStringLiteral("Make property file"));
    ASSERT_NE(command, nullptr);

    // The cancelled run comes first, because the check after it needs a folder that nothing has
    // been written to.
    test::AnswerNextFileDialog([](QFileDialog& dialog) { dialog.reject(); });
    command->trigger();
    EXPECT_TRUE(QDir(m_folder.path()).isEmpty());

    const QString path = m_folder.filePath(QStringLiteral("properties.xlsx"));
    test::AnswerNextFileDialog([path](QFileDialog& dialog) { test::ChooseFile(dialog, path); });
    command->trigger();
    // QFileInfo gives size 0 for a file that does not exist, so this covers a missing file as well
    // as an empty one.
    EXPECT_GT(QFileInfo(path).size(), 0);
    EXPECT_EQ(test::TakeMessageBoxTexts(*m_window), std::vector<QString>{});

    // A folder that is gone by the time the file is written: the command says so.
    const QString gone = m_folder.filePath(QStringLiteral("gone"));
    ASSERT_TRUE(QDir().mkpath(gone));
    // The folder has to exist while the path is chosen and be gone before the command writes. The
    // answer runs between those two moments, so the removal belongs here, after ChooseFile.
    test::AnswerNextFileDialog([gone](QFileDialog& dialog) {
        test::ChooseFile(dialog, gone + QStringLiteral("/properties.xlsx"));
        QDir(gone).removeRecursively();
    });
    command->trigger();
    const std::vector<QString> texts = test::TakeMessageBoxTexts(*m_window);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts.front().startsWith(QStringLiteral("Unable to write the property file")));
}

}  // namespace
}  // namespace mw::gui
