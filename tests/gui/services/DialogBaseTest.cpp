/*
 * Checks two dialog base templates. One gives a dialog its title, cursor, remembered geometry,
 * merged updates and help key; the other adds a transaction on the project, committed when the
 * dialog is accepted and rolled back with an exception when it is cancelled. Small dialogs defined
 * here make the effects visible by counting updates or renaming the project. Modal runs are ended
 * by a timer queued before exec(), and remembered geometry passes through QSettings under the
 * dialog's class name.
 */
#include <optional>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "common/TestUtils.h"
#include "domain/project/Project.h"
#include "gui/foundation/Global.h"
#include "gui/services/ActionManager.h"
#include "gui/services/DialogBase.h"
#include "gui/shell/MainWindow.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"

namespace mw::gui {

/// A dialog with one field, counting its updates.
class NameDialog : public DialogBase<QDialog> {
public:
    explicit NameDialog(QWidget* parent) : DialogBase<QDialog>(QStringLiteral("Project name"), parent)
    {
        auto* layout = new QVBoxLayout(this);
        m_edit = new QLineEdit(this);
        layout->addWidget(m_edit);
    }
    // Replaces the base's update hook, so the counter shows how many scheduled requests were
    // merged into one call.
    void Update() override { ++updates; }

    int updates = 0;
    QLineEdit* m_edit;
};

// A second class without content, needed because remembered geometry is stored per class.
class OtherDialog : public DialogBase<QDialog> {
public:
    explicit OtherDialog(QWidget* parent) : DialogBase<QDialog>(QStringLiteral("Other"), parent) {}
};

/// A kernel dialog that renames the project while it is open.
class ProjectRenamingDialog : public KernelDialogBase<QDialog> {
public:
    explicit ProjectRenamingDialog(domain::Project& project)
        : KernelDialogBase<QDialog>(QStringLiteral("Rename project"), nullptr), m_project(project)
    {
    }
    void Rename(const std::string& name) { m_project.name.Set(name); }

private:
    // Held by reference, so the project must outlive the dialog.
    domain::Project& m_project;
};

namespace {

// Returns the shape of the application's override cursor, or nullopt if none is set, so that "no
// override" can be told from an ordinary arrow.
std::optional<Qt::CursorShape> OverrideShape()
{
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor ? std::optional(cursor->shape()) : std::nullopt;
}

/// Ends the modal loop of the next dialog to run with `result`, once it is shown.
void EndNextDialog(QDialog& dialog, int result)
{
    // Call this before exec(): the timer fires only from the event loop that exec() starts. With
    // the dialog as context object, the call is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, &dialog, [&dialog, result] { dialog.done(result); });
}

class DialogBaseTest : public test::GuiTest {};

TEST_F(DialogBaseTest, WindowSetUpAndTheNormalCursorInsideBusyWork)
{
    WaitCursor busy;
    {
        // The dialog lifts the wait cursor for as long as it exists; once the block ends, the wait
        // cursor must be back.
        NameDialog dialog(&Window());
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Project name"));
        EXPECT_TRUE(dialog.isSizeGripEnabled());
        EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_EQ(OverrideShape(), std::nullopt);
    }
    EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
}

TEST_F(DialogBaseTest, GeometryIsKeptPerDialogClass)
{
    // Leftovers from earlier runs would make the checks on stored keys meaningless. Removing a
    // group name also removes the keys below it.
    QSettings().remove(QStringLiteral("NameDialog"));
    QSettings().remove(QStringLiteral("OtherDialog"));
    {
        NameDialog dialog(&Window());
        dialog.show();
        dialog.setGeometry(40, 50, 420, 260);
        dialog.hide();
    }
    EXPECT_TRUE(QSettings().contains(QStringLiteral("NameDialog/geometry")));
    EXPECT_FALSE(QSettings().contains(QStringLiteral("OtherDialog/geometry")));
    // A new object of the same class takes its size from the settings, not from the first dialog.
    NameDialog again(&Window());
    again.show();
    EXPECT_EQ(again.size(), QSize(420, 260));
    again.hide();
    OtherDialog other(&Window());
    other.show();
    EXPECT_NE(other.size(), QSize(420, 260));
    other.hide();
}

TEST_F(DialogBaseTest, ADialogOpensOverTheMainWindowAndWhollyOnAScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The window's centre lies about (350, 320) from the screen's corner, so a dialog of 300 by
    // 200 centred over it starts near (200, 220).
    Window().setGeometry(screen.left() + 100, screen.top() + 120, 500, 400);
    Window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window()));
    const QSize size(300, 200);
    // Remembered places: none (centred over the main window), on the screen (kept), partly or
    // wholly off it, larger than it; wherever it was, the dialog's frame lies on the screen.
    const struct {
        const char* name;
        std::optional<QRect> remembered;
        // True where the remembered rectangle must come back unchanged; otherwise the dialog may
        // be moved or shrunk to fit. In the bottom right case the corner starts 50 and 40 pixels
        // inside the screen, so a 300 by 200 dialog would stick out by about 250 and 160.
        bool kept;
    } cases[] = {
        {"nothing remembered", std::nullopt, false},
        {"on the screen", QRect(screen.topLeft() + QPoint(30, 40), size), true},
        {"off the right and bottom edges", QRect(screen.bottomRight() - QPoint(50, 40), size), false},
        {"title bar above the top edge", QRect(screen.left() + 60, screen.top() - 30, size.width(), size.height()),
         false},
        {"off every screen", QRect(screen.left() - 5000, screen.top() + 10, size.width(), size.height()), false},
        {"larger than the screen", QRect(screen.topLeft(), screen.size() + QSize(200, 300)), false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Without a parent the dialog must still find the main window to centre over, so each case
        // runs both ways.
        for (QWidget* parent : {static_cast<QWidget*>(&Window()), static_cast<QWidget*>(nullptr)}) {
            SCOPED_TRACE(parent != nullptr ? "with the main window as parent" : "without a parent");
            if (testCase.remembered) {
                // A plain widget that is never shown produces the saved geometry in Qt's own
                // format, as if a dialog had stored it.
                QWidget place;
                place.setGeometry(*testCase.remembered);
                QSettings().setValue(QStringLiteral("OtherDialog/geometry"), place.saveGeometry());
            } else {
                QSettings().remove(QStringLiteral("OtherDialog"));
            }
            OtherDialog dialog(parent);
            dialog.setMinimumSize(size);
            dialog.resize(size);
            dialog.show();
            // The frame includes the title bar and borders, which must be on the screen too;
            // geometry() below leaves them out.
            const QRect frame = dialog.frameGeometry();
            EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                                << frame.height();
            if (testCase.kept) {
                EXPECT_EQ(dialog.geometry(), *testCase.remembered);
            }
            if (!testCase.remembered) {
                // Halving odd sizes rounds to whole pixels, so each axis may be off by one.
                EXPECT_LE((frame.center() - Window().frameGeometry().center()).manhattanLength(), 2);
            }
            dialog.hide();
        }
    }
    QSettings().remove(QStringLiteral("OtherDialog"));
}

TEST_F(DialogBaseTest, ScheduledUpdatesRunOnceFromTheEventLoop)
{
    NameDialog dialog(&Window());
    dialog.ScheduleUpdate();
    dialog.ScheduleUpdate();
    dialog.ScheduleUpdate();
    // Scheduling only queues the work; nothing runs until control returns to the event loop.
    EXPECT_EQ(dialog.updates, 0);
    QTest::qWait(10);
    EXPECT_EQ(dialog.updates, 1);
}

TEST_F(DialogBaseTest, HelpKeyTriggersTheHelpActionAndTheDialogStays)
{
    NameDialog dialog(&Window());
    dialog.show();
    // Without a help action the key is swallowed without harm.
    QTest::keyClick(dialog.m_edit, Qt::Key_F1);
    EXPECT_TRUE(dialog.isVisible());

    QAction help(QStringLiteral("Help"));
    QSignalSpy triggered(&help, &QAction::triggered);
    ActionManager::GetInstance()->Register(QStringLiteral("Help"), &help, QStringLiteral("Global"));
    QTest::keyClick(&dialog, Qt::Key_F1);
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_TRUE(dialog.isVisible());
    // Entering "What's This?" mode must lead to the same help action, so the count goes from 1 to
    // 2.
    QEvent whatsThis(QEvent::EnterWhatsThisMode);
    QApplication::sendEvent(&dialog, &whatsThis);
    EXPECT_EQ(triggered.count(), 2);
    // The action is a local variable, so its registration is removed before it goes out of scope.
    ActionManager::GetInstance()->Clear();
    dialog.hide();
}

TEST_F(DialogBaseTest, KernelDialogCommitsUnderItsTitleWhenAccepted)
{
    ProjectRenamingDialog dialog(Project());
    dialog.Rename("Bypass");
    EndNextDialog(dialog, QDialog::Accepted);
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(Project().name(), "Bypass");
    // The dialog's title has become the message of the new history entry.
    EXPECT_EQ(History().GetHead().GetMessage(), "Rename project");
    EXPECT_TRUE(History().CanUndo());
}

TEST_F(DialogBaseTest, CancelledKernelDialogRollsBackAndThrows)
{
    const std::string before = Project().name();
    // The address is compared later: the same object at the head means that no entry was added.
    const serialization::Snapshot* head = &History().GetHead();
    {
        ProjectRenamingDialog dialog(Project());
        dialog.Rename("Dropped");
        EndNextDialog(dialog, QDialog::Rejected);
        // Cancelling surfaces as an exception from exec(), not as a Rejected return value.
        EXPECT_THROW(dialog.exec(), utils::UserCancelledException);
    }
    EXPECT_EQ(Project().name(), before);
    EXPECT_EQ(&History().GetHead(), head);
}

TEST_F(DialogBaseTest, CommitAndRestartKeepsWhatWasCommitted)
{
    {
        ProjectRenamingDialog dialog(Project());
        dialog.Rename("First");
        // Commits the first name under its own message and opens a new transaction, so the
        // rejection below undoes only "Second".
        dialog.CommitAndRestart(QStringLiteral("First step"));
        dialog.Rename("Second");
        EndNextDialog(dialog, QDialog::Rejected);
        EXPECT_THROW(dialog.exec(), utils::UserCancelledException);
    }
    EXPECT_EQ(Project().name(), "First");
    EXPECT_EQ(History().GetHead().GetMessage(), "First step");
}

TEST(KernelDialogWithoutProjectTest, FailsAsStartTransactionDoes)
{
    // This test does without the GUI fixture, so no project is open. The constructor starts the
    // transaction and must itself fail; the lambda needs no exec().
    EXPECT_EQ(mw::test::ErrorOf([] { KernelDialogBase<QDialog> dialog(QStringLiteral("x"), nullptr); }),
              "GetProject()");
    // The failed construction left no cursor behind.
    EXPECT_EQ(OverrideShape(), std::nullopt);
}

TEST_F(DialogBaseTest, WizardsUseTheModernStyle)
{
    // Both templates must also accept QWizard as their base, not only QDialog.
    DialogBase<QWizard> wizard(QStringLiteral("Import"), &Window());
    EXPECT_EQ(wizard.wizardStyle(), QWizard::ModernStyle);
    KernelDialogBase<QWizard> kernelWizard(QStringLiteral("Import"), &Window());
    EXPECT_EQ(kernelWizard.windowTitle(), QStringLiteral("Import"));
}

}  // namespace
}  // namespace mw::gui
