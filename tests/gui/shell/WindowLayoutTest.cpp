/*
 * Drives a main window through saving, replacing, listing and applying window layouts, which are
 * XML files in one folder, and checks the files, the apply action's menu, the open views and the
 * panes. The fixture builds a window for each test on top of process-wide state (folder, view
 * factories, contexts, preferences), so its destructor has to undo that state for the next test.
 * Where a call opens a modal dialog, a ModalAnswerer must already be alive, because the call does
 * not return until the dialog closes. Several tests write layout files directly, to set up
 * contents the window did not produce.
 */
#include <csignal>
#include <memory>

#include <sys/resource.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "views/TestDocumentView.h"
#include "GuiTestUtils.h"
#include "ModalAnswerer.h"
#include "QuietMainWindow.h"
#include "dock/DockManager.h"
#include "dock/DockWidget.h"
#include "domain/TaskTestUtils.h"
#include "gui/dialogs/WindowLayoutDialog.h"
#include "gui/document/Document.h"
#include "gui/foundation/Exception.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Preferences.h"
#include "gui/foundation/Transaction.h"
#include "gui/services/ActionManager.h"
#include "gui/services/ContextManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/DocumentView.h"
#include "gui/views/DocumentViewManager.h"
#include "gui/shell/ViewFactories.h"
#include "presentation/reports/Report.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/Settings.h"
#include "serialization/StateManager.h"

namespace mw::gui {
namespace {

using presentation::GanttViewSettings;
using test::ModalAnswerer;

// Both factories of the fixture return this type. Its instances differ by id alone: the Gantt
// settings' class id, or the object id of one report.
class LayoutView : public test::TestDocumentView {
public:
    LayoutView(DocumentViewManager& manager, const ViewIdType& id) : TestDocumentView(manager, id) {}

};

/// Answers the overwrite question with `button`.
ModalAnswerer::Answer AnswerOverwrite(QMessageBox::StandardButton button, int* asked)
{
    // The lambda copies the pointer, not the count, so the caller's counter must outlive the
    // answerer. Returning false marks a modal that is not the overwrite question.
    return [button, asked](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        if (box == nullptr) {
            return false;
        }
        EXPECT_EQ(box->text(), QStringLiteral("Window layout already exists.\n\nDo you want to replace it?"));
        // Counting in the caller's variable lets one total run across several answerers.
        ++*asked;
        box->button(button)->click();
        return true;
    };
}

/// The program's window with an empty layouts folder and views for Gantt and reports.
class WindowLayoutTest : public ::testing::Test {
protected:
    WindowLayoutTest()
    {
        // Leftovers of an earlier run must go before the window is made, since tests expect the
        // apply action to start without a menu.
        QDir(GetWindowLayoutsDirectory()).removeRecursively();
        SetGenericViewFactory(GanttViewSettings::GetStaticClassId(), [](DocumentViewManager& manager) -> DocumentView* {
            return new LayoutView(manager, GanttViewSettings::GetStaticClassId());
        });
        SetReportViewFactory([](DocumentViewManager& manager, presentation::Report& report) -> DocumentView* {
            return new LayoutView(manager, report.GetObjectId());
        });
        m_window = test::MakeQuietMainWindow();
    }
    ~WindowLayoutTest() override
    {
        // The window goes first, while the factories and contexts it may use are still in place.
        m_window.reset();
        SetGenericViewFactory(GanttViewSettings::GetStaticClassId(), {});
        SetReportViewFactory({});
        for (const char* name : {"Document", "Object", "View", "DocumentView"}) {
            ContextManager::Instance().RemoveContext(QString::fromUtf8(name));
        }
        // Assigning a default object resets the shared preferences in place, so a setting changed
        // by one test does not reach the next.
        GetPreferences() = Preferences();
        QDir(GetWindowLayoutsDirectory()).removeRecursively();
    }

    MainWindow& Window() { return *m_window; }
    static QAction& Apply() { return *ActionManager::GetInstance()->GetAction(QStringLiteral("ApplyWindowLayout")); }
    static dock::DockWidget& Pane(const char* name)
    {
        return *dock::DockManager::GetInstance().FindDockWidget(QLatin1String(name));
    }
    // The name goes in unchecked, so "Planning" gives Planning.xml inside the layouts folder.
    static QString LayoutFile(const QString& name) { return GetWindowLayoutsDirectory() + '/' + name + ".xml"; }
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened reads as empty, the same as a file without content. Tests
        // that care about the difference check existence separately.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void Write(const QString& path, const QByteArray& data)
    {
        // Makes the parent folder, so a test can place a layout before the window has saved one.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // A fatal assertion leaves this helper but not the calling test, which carries on with its
        // next line.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }
    // Needs an open document, so NewDocument has to run first. The report is created while the
    // transaction is open and committed before the reference is returned.
    presentation::Report& AddReport()
    {
        Document& document = *Window().GetDocument();
        Transaction transaction(document.GetStateManager().GetTransactionManager(), TransactionFlags::None);
        auto& report = domain::test::Create<presentation::Report>(*GetSettings());
        transaction.Commit(QStringLiteral("report"));
        return report;
    }

    std::unique_ptr<MainWindow> m_window;
};

TEST_F(WindowLayoutTest, TheFirstSavedLayoutMakesTheFolderAndTheMenu)
{
    EXPECT_EQ(Apply().menu(), nullptr);
    EXPECT_FALSE(Apply().isEnabled());
    Window().SaveWindowLayout(QStringLiteral("Planning"));
    ASSERT_TRUE(QFileInfo::exists(LayoutFile("Planning")));
    EXPECT_TRUE(Read(LayoutFile("Planning")).contains("<DockState"));
    ASSERT_NE(Apply().menu(), nullptr);
    EXPECT_TRUE(Apply().isEnabled());
    // Fatal, because front() on an empty list is undefined.
    ASSERT_EQ(Apply().menu()->actions().size(), 1);
    EXPECT_EQ(Apply().menu()->actions().front()->text(), QStringLiteral("Planning"));
}

TEST_F(WindowLayoutTest, ReplacingALayoutAsksFirst)
{
    // The text lacks "<DockState", so the checks below can tell the old content from a saved
    // layout.
    Write(LayoutFile("Planning"), "old");
    int asked = 0;
    {
        // The scope ends this answerer before the one that says Yes is installed.
        ModalAnswerer no(AnswerOverwrite(QMessageBox::No, &asked));
        Window().SaveWindowLayout(QStringLiteral("Planning"));
    }
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Read(LayoutFile("Planning")), "old");
    {
        ModalAnswerer yes(AnswerOverwrite(QMessageBox::Yes, &asked));
        Window().SaveWindowLayout(QStringLiteral("Planning"));
    }
    // The count carries over from the first save: one question for No, one for Yes.
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(Read(LayoutFile("Planning")).contains("<DockState"));
}

TEST_F(WindowLayoutTest, ACancelledOrEmptyNameWritesNothing)
{
    // The first round cancels the dialog, the second accepts it with an empty text. Neither may
    // create even the folder.
    for (const bool accept : {false, true}) {
        ModalAnswerer answerer([accept](QWidget& modal) {
            auto* dialog = qobject_cast<QInputDialog*>(&modal);
            if (dialog == nullptr) {
                return false;
            }
            EXPECT_EQ(dialog->textValue(), QStringLiteral("New layout"));
            dialog->setTextValue(QString());
            if (accept) {
                dialog->accept();
            } else {
                dialog->reject();
            }
            return true;
        });
        Window().SaveWindowLayout();
        EXPECT_EQ(answerer.answered, 1);
    }
    EXPECT_FALSE(QDir(GetWindowLayoutsDirectory()).exists());
    EXPECT_EQ(Apply().menu(), nullptr);
}

TEST_F(WindowLayoutTest, TheMenuListsLayoutsInNameOrderAndNumbersTheFirstNine)
{
    // Ten layouts, one more than there are number keys to give out. "Alpha" and "alpha" are two
    // files, which needs a case-sensitive file system.
    for (const char* name : {"beta", "Alpha", "alpha", "road.v2", "k1", "k2", "k3", "k4", "k5", "k6"}) {
        Write(LayoutFile(QString::fromUtf8(name)), "<DockState/>");
    }
    // A file with another suffix must not show up in the menu.
    Write(GetWindowLayoutsDirectory() + "/notes.txt", "");
    {
        // The real dialog opens; closing it rebuilds the menu.
        ModalAnswerer close([](QWidget& modal) {
            auto* dialog = qobject_cast<WindowLayoutDialog*>(&modal);
            if (dialog != nullptr) {
                dialog->reject();
            }
            return dialog != nullptr;
        });
        Window().ManageWindowLayouts();
        EXPECT_EQ(close.answered, 1);
    }
    ASSERT_NE(Apply().menu(), nullptr);
    QStringList names;
    for (const QAction* action : Apply().menu()->actions()) {
        names << action->text();
    }
    EXPECT_EQ(names, QStringList({"Alpha", "alpha", "beta", "k1", "k2", "k3", "k4", "k5", "k6", "road"}));
    const QList<QAction*> actions = Apply().menu()->actions();
    for (int index = 0; index < 9; ++index) {
        // Index 0 expects Ctrl+Shift+1 and index 8 expects Ctrl+Shift+9; the tenth entry, at index
        // 9, has no key.
        EXPECT_EQ(actions[index]->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+%1").arg(index + 1)));
        EXPECT_EQ(actions[index]->shortcutContext(), Qt::ApplicationShortcut);
    }
    EXPECT_TRUE(actions[9]->shortcut().isEmpty());
}

TEST_F(WindowLayoutTest, NamesThatCouldLeaveTheFolderAreRefused)
{
    QTemporaryDir outside;
    const QString victim = outside.filePath(QStringLiteral("victim.xml"));
    Write(victim, "keep");
    QDir().mkpath(GetWindowLayoutsDirectory());
    // The link sits inside the folder under a valid name, but writing through it would change the
    // file outside.
    ASSERT_TRUE(QFile::link(victim, LayoutFile("linked")));
    for (const QString& name : {QStringLiteral("../escape"), QStringLiteral("a\\b"), QStringLiteral(".."),
                                QStringLiteral("x..y"), QStringLiteral(".hidden"), QStringLiteral("tab\tname"),
                                QStringLiteral("bell\a"), QStringLiteral("linked")}) {
        int asked = 0;
        // This answerer would agree to a replacement, so a count of zero shows that the refusal
        // comes before the question is asked.
        ModalAnswerer answerer(AnswerOverwrite(QMessageBox::Yes, &asked));
        try {
            Window().SaveWindowLayout(name);
            ADD_FAILURE() << name.toStdString() << " was accepted";
        } catch (const Exception& error) {
            EXPECT_FALSE(error.GetMessage().isEmpty());
        }
        EXPECT_EQ(asked, 0) << name.toStdString();
    }
    EXPECT_EQ(Read(victim), "keep");
    EXPECT_FALSE(QFileInfo::exists(GetWindowLayoutsDirectory() + "/../escape.xml"));
    // The one entry is the link itself. Hidden files are included so that a written ".hidden.xml"
    // would be counted.
    EXPECT_EQ(QDir(GetWindowLayoutsDirectory()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(WindowLayoutTest, AFailedWriteLeavesTheOldFileAndRaises)
{
    Write(LayoutFile("Planning"), "old");
    int asked = 0;
    ModalAnswerer answerer(AnswerOverwrite(QMessageBox::Yes, &asked));
    // Writes past 64 bytes fail, for the superuser too.
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // SIGXFSZ ends the process by default. It must be ignored before the limit drops, so that an
    // oversized write returns an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // Lowering just the soft limit lets an unprivileged process raise it again afterwards.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept in a flag and checked after the limit is restored, because the limit
    // holds for the whole process, including test output sent to a file.
    bool raised = false;
    try {
        Window().SaveWindowLayout(QStringLiteral("Planning"));
    } catch (const Exception&) {
        raised = true;
    }
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(raised) << Read(LayoutFile("Planning")).size();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Read(LayoutFile("Planning")), "old");

    // A folder that cannot be made fails the same way.
    QDir(GetWindowLayoutsDirectory()).removeRecursively();
    // With a plain file at the folder's path, making the directory fails whatever the user's
    // rights.
    Write(GetWindowLayoutsDirectory(), "a file where the folder belongs");
    EXPECT_THROW(Window().SaveWindowLayout(QStringLiteral("Planning")), Exception);
    // The fixture clears this path as a directory, which would leave a plain file behind and block
    // later tests.
    QFile::remove(GetWindowLayoutsDirectory());
}

TEST_F(WindowLayoutTest, ApplyingALayoutReopensTheViewsTheProjectHasAndThePanes)
{
    Window().NewDocument();
    presentation::Report& report = AddReport();
    Window().NewView(GanttViewSettings::GetStaticClassId());
    // The layout now records two views: Gantt, whose class id is the same in any project, and a
    // report whose object id belongs to this project.
    Window().NewView(report.GetObjectId());
    Pane("quantityPane").show();
    Window().SaveWindowLayout(QStringLiteral("Planning"));

    // Another project, without that report, and the default arrangement.
    Window().NewDocument();
    Window().ResetWindowLayout();
    // Confirms that the reset closed the pane, so finding it open later is the work of the layout.
    ASSERT_TRUE(Pane("quantityPane").IsClosed());
    Window().ApplyWindowLayout(QFileInfo(LayoutFile("Planning")).canonicalFilePath());
    DocumentViewManager& views = *Window().GetDocumentViewManager();
    EXPECT_NE(views.FindView(GanttViewSettings::GetStaticClassId()), nullptr);
    // Of the two recorded views, the report's has no match in this project and is left out without
    // an error.
    EXPECT_EQ(views.GetViews().size(), 1U);
    EXPECT_FALSE(Pane("quantityPane").IsClosed());

    // Without a project only the panes come back.
    Window().MaybeSave(nullptr);
    Window().ResetWindowLayout();
    Window().ApplyWindowLayout(LayoutFile("Planning"));
    // The layout still lists views, but none can open without a project.
    EXPECT_TRUE(views.GetViews().empty());
    EXPECT_FALSE(Pane("quantityPane").IsClosed());
}

TEST_F(WindowLayoutTest, ALayoutsKeyWorksWhereverTheFocusIs)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        GTEST_SKIP() << "needs an X server";
    }
    Pane("quantityPane").show();
    Window().SaveWindowLayout(QStringLiteral("Planning"));
    Window().ResetWindowLayout();
    ASSERT_TRUE(Pane("quantityPane").IsClosed());
    // Another window of the program has the focus.
    QWidget other;
    auto* field = new QLineEdit(&other);
    other.show();
    other.activateWindow();
    // Activation is asynchronous, and the field gets keyboard focus only once its window is
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    field->setFocus();
    // The single saved layout has the first key, Ctrl+Shift+1. Its application-wide context lets
    // it fire from the other window, and the reopened pane proves it did.
    QTest::keyClick(field, Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(Pane("quantityPane").IsClosed());
}

TEST_F(WindowLayoutTest, AFileThatCannotBeReadChangesNothing)
{
    Window().NewDocument();
    Window().NewView(GanttViewSettings::GetStaticClassId());
    EXPECT_THROW(Window().ApplyWindowLayout(LayoutFile("missing")), Exception);
    // The view opened before the failed call is still there, so the file must be read before any
    // open view is closed.
    EXPECT_EQ(Window().GetDocumentViewManager()->GetViews().size(), 1U);
}

}  // namespace
}  // namespace mw::gui
