/*
 * Checks the free functions through which the GUI reaches the current main window, document,
 * project and settings, and the helpers for locale names, data paths and threads. The access
 * functions are tried in three states: no main window, a window without a document, and the full
 * setup of GuiTest. A MainWindow becomes the current one while it exists, so the first group
 * depends on no window being left over from another test. Default locale and preferences are
 * shared by the process as well, and the functions follow changes to them.
 */
#include <thread>

#include <QCoreApplication>
#include <QLocale>
#include <QObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "common/TestUtils.h"
#include "domain/project/Project.h"
#include "gui/document/Document.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Preferences.h"
#include "gui/shell/MainWindow.h"
#include "presentation/views/Settings.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"

namespace mw::gui {
namespace {

TEST(GlobalWithoutMainWindowTest, AnswersNullAndRefusesTransactions)
{
    // Everything below assumes this state, so the test stops here if a window still exists.
    ASSERT_EQ(GetMainWindow(), nullptr);
    EXPECT_EQ(GetMainWindowServices(), nullptr);
    EXPECT_EQ(GetMainWindowWidget(), nullptr);
    EXPECT_EQ(GetDocument(), nullptr);
    EXPECT_EQ(GetDocumentFileName(), QString());
    EXPECT_EQ(GetProject(), nullptr);
    EXPECT_EQ(GetSettings(), nullptr);
    EXPECT_EQ(GetDefaultFilter(), nullptr);
    EXPECT_EQ(GetWorkingDirectory(), QString());
    // A transaction needs a project. The error text is the expression of the check that failed.
    EXPECT_EQ(mw::test::ErrorOf([] { StartTransaction(TransactionFlags::WaitCursor); }), "GetProject()");
}

TEST(GlobalWithoutMainWindowTest, MainWindowWithoutDocumentRefusesTransactions)
{
    {
        // The inner block ends the window's life before the last checks, which expect the access
        // functions to return null again.
        MainWindow window;
        window.SetWorkingDirectory(QStringLiteral("/home/planner/projects"));
        EXPECT_EQ(GetMainWindow(), &window);
        // The folders below the shell see the same window through its services.
        EXPECT_EQ(GetMainWindowServices(), static_cast<MainWindowServices*>(&window));
        EXPECT_EQ(GetMainWindowWidget(), &window);
        EXPECT_EQ(GetWorkingDirectory(), QStringLiteral("/home/planner/projects"));
        EXPECT_EQ(GetProject(), nullptr);
        EXPECT_EQ(GetDocumentFileName(), QString());
        // The refusal does not depend on the flags; the test above gets the same error with
        // WaitCursor.
        EXPECT_EQ(mw::test::ErrorOf([] { StartTransaction(TransactionFlags::None); }), "GetProject()");
    }
    EXPECT_EQ(GetMainWindow(), nullptr);
    EXPECT_EQ(GetMainWindowServices(), nullptr);
    EXPECT_EQ(GetMainWindowWidget(), nullptr);
}

class GlobalTest : public test::GuiTest {};

TEST_F(GlobalTest, ReachesTheDocumentProjectAndFirstSettings)
{
    ASSERT_NE(GetProject(), nullptr);
    EXPECT_EQ(GetProject(), &Project());
    EXPECT_EQ(GetDocument(), &Doc());
    presentation::Settings* first = GetSettings();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parent(), &Project());
    EXPECT_EQ(GetDefaultFilter(), first->defaultFilter());

    // A second settings child later in child order does not replace the first.
    InTransaction([&] { (new presentation::Settings(Project()))->NotifyCreated(); });
    // A caller may thus rely on the same settings object after others were added to the project.
    EXPECT_EQ(GetSettings(), first);
}

TEST_F(GlobalTest, DocumentFileNameIsEmptyUntilTheDocumentIsSaved)
{
    EXPECT_EQ(GetDocumentFileName(), QString());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("road.mwproj"));
    // Saving gives the document its file name; until then the name is empty.
    Doc().Save(path);
    EXPECT_EQ(GetDocumentFileName(), path);
}

TEST_F(GlobalTest, NewDocumentStartsWithOneUndoableStepNamedNewProject)
{
    // The history already has a head, the "New project" step, yet there is nothing to undo: a user
    // cannot go back behind the creation of the project.
    EXPECT_FALSE(History().CanUndo());
    EXPECT_EQ(History().GetHead().GetMessage(), "New project");
    EXPECT_EQ(Project().name(), "Unnamed project");
}

struct DayCase {
    date::WeekDay day;
    const char* longName;
    const char* shortName;
    const char* narrowName;
};

TEST_F(GlobalTest, DayNamesMapSundayToQtsSeventhDay)
{
    // Qt counts the days from Monday as 1 to Sunday as 7, so Sunday is where a wrong mapping would
    // show. The narrow names of Saturday and Sunday are both "S", so only the longer names tell
    // them apart.
    const DayCase cases[] = {
        {date::SUN, "Sunday", "Sun", "S"},
        {date::MON, "Monday", "Mon", "M"},
        {date::SAT, "Saturday", "Sat", "S"},
    };
    for (const DayCase& c : cases) {
        SCOPED_TRACE(c.longName);
        EXPECT_EQ(GetDayName(c.day), QString::fromUtf8(c.longName));
        EXPECT_EQ(GetShortDayName(c.day), QString::fromUtf8(c.shortName));
        EXPECT_EQ(GetNarrowDayName(c.day), QString::fromUtf8(c.narrowName));
    }
    // The names must follow a change of the default locale at the next call, so they may not be
    // kept from the first one.
    QLocale::setDefault(QLocale(QLocale::Finnish, QLocale::Finland));
    EXPECT_EQ(GetDayName(date::SUN), QStringLiteral("sunnuntai"));
    EXPECT_EQ(GetDayName(date::SAT), QStringLiteral("lauantai"));
}

TEST_F(GlobalTest, MonthNamesFollowTheDefaultLocale)
{
    // Months count from 1, so 12 is December.
    EXPECT_EQ(GetMonthName(1), QStringLiteral("January"));
    EXPECT_EQ(GetShortMonthName(12), QStringLiteral("Dec"));
    EXPECT_EQ(GetNarrowMonthName(3), QStringLiteral("M"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(GetMonthName(3), QStringLiteral("März"));
}

TEST(GlobalPathTest, DataPathDropsOnlyALowerCaseBinFolder)
{
    // A last folder named exactly "bin" is replaced by "share": C:/App/bin gives
    // C:/App/share/proj.db. Otherwise "data" is added below the folder. "Bin" differs in case, and
    // "cabinet" only contains the letters, so both keep their folder.
    const struct {
        const char* folder;
        const char* expected;
    } cases[] = {
        {"C:/App/bin", "C:/App/share/proj.db"},
        {"C:/App", "C:/App/data/proj.db"},
        {"C:/App/Bin", "C:/App/Bin/data/proj.db"},
        {"/usr/bin", "/usr/share/proj.db"},
        {"/opt/cabinet", "/opt/cabinet/data/proj.db"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(detail::MakeDataPath(QString::fromUtf8(c.folder), QStringLiteral("proj.db")),
                  QString::fromUtf8(c.expected))
            << c.folder;
    }
    // Holds because the test program does not lie in a folder named "bin".
    EXPECT_EQ(GetDataPath(QStringLiteral("x")), QCoreApplication::applicationDirPath() + QStringLiteral("/data/x"));
}

TEST(GlobalPathTest, LanguageDataPathFallsBackToEnglishOnlyWhenAsked)
{
    // A reference to the shared preferences, so the assignments below take effect in
    // GetLanguageDataPath at once.
    Preferences& preferences = GetPreferences();
    const QString saved = preferences.language;
    // The test program has no language folders beside it.
    preferences.language = QStringLiteral("fi");
    // Without the fallback the path for "fi" is returned even though nothing exists there; with
    // it, the missing file leads to "en".
    EXPECT_EQ(GetLanguageDataPath(QStringLiteral("gui.qm"), false), GetDataPath(QStringLiteral("fi/gui.qm")));
    EXPECT_EQ(GetLanguageDataPath(QStringLiteral("gui.qm"), true), GetDataPath(QStringLiteral("en/gui.qm")));
    // An empty file name asks for the language folder itself, with a slash at the end.
    EXPECT_EQ(GetLanguageDataPath(QString(), true), GetDataPath(QStringLiteral("en/")));
    preferences.language = QStringLiteral("en");
    EXPECT_EQ(GetLanguageDataPath(QString(), false), GetDataPath(QStringLiteral("en/")));
    // Later tests in the same process would otherwise run with the changed language.
    preferences.language = saved;
}

TEST(GlobalThreadTest, ThreadTestsTellTheGuiThreadFromOthers)
{
    // A QObject belongs to the thread that creates it, here the GUI thread.
    QObject object;
    EXPECT_TRUE(IsGuiThread());
    EXPECT_TRUE(IsInObjectThread(object));
    // Both start as true, so the final checks for false pass only if the worker really stored its
    // answers.
    bool guiOnWorker = true;
    bool objectOnWorker = true;
    std::thread worker([&] {
        guiOnWorker = IsGuiThread();
        objectOnWorker = IsInObjectThread(object);
    });
    // The worker writes to local variables of this function; they may be read only after the join.
    worker.join();
    EXPECT_FALSE(guiOnWorker);
    EXPECT_FALSE(objectOnWorker);
}

}  // namespace
}  // namespace mw::gui
