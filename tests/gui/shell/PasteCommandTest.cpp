#include <cstdio>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "QuietMainWindow.h"
#include "dock/DockWidget.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/schedule/GanttView.h"
#include "gui/services/ActionManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/SceneWidget.h"
#include "presentation/views/GanttViewSettings.h"

namespace mw::gui {
namespace {

/// The program's window with three tasks in its Gantt view, as a second instance of the
/// program has it when the clipboard holds what the first one copied.
class PasteCommandTest : public ::testing::Test {
protected:
    PasteCommandTest()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_window = test::MakeQuietMainWindow();
        m_window->NewDocument();
        test::InDocumentTransaction(*m_window, [&] {
            domain::Project& project = *m_window->GetDocument()->GetProject();
            for (const char* name : {"Rock cut A", "Fill C", "Fill D"}) {
                auto* task = new domain::Task(*project.rootTask());
                task->NotifyCreated();
                task->name.Set(name);
                task->startTime.Set(date::Date(2027, 3, 1));
                task->finishTime.Set(date::Date(2027, 3, 5));
                m_tasks.push_back(task);
            }
        });
        m_window->resize(1400, 900);
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        dock::DockWidget* pane = m_window->NewView(presentation::GanttViewSettings::GetStaticClassId());
        m_view = pane != nullptr ? dynamic_cast<GanttView*>(pane->GetWidget()) : nullptr;
        QApplication::processEvents();
        QApplication::processEvents();
    }
    ~PasteCommandTest() override
    {
        QApplication::clipboard()->clear();
        test::CloseQuietMainWindow(m_window);
    }

    GraphicalView::Table& Grid() const { return *m_view->GetGrid(); }
    static QAction& Paste() { return *ActionManager::GetInstance()->GetAction(QStringLiteral("Paste")); }
    int RowOf(const domain::Task& task) const
    {
        for (int row = 0; row < Grid().GetRowCount(); ++row) {
            if (m_view->GetObjectOfRow(row) == &task) {
                return row;
            }
        }
        ADD_FAILURE() << "no row of " << task.GetName();
        return -1;
    }
    int NameColumn() const
    {
        for (int column = 0; column < Grid().GetColumnCount(); ++column) {
            if (Grid().GetData(-1, column).toString() == QStringLiteral("Name")) {
                return column;
            }
        }
        ADD_FAILURE() << "no Name column";
        return 0;
    }
    void ClickCell(int row, int column) const
    {
        const QRect cell = Grid().visualRect(Grid().model()->index(row, column));
        QTest::mouseClick(Grid().viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QApplication::processEvents();
    }
    /// Home > Paste as the user clicks it, when it can be clicked.
    void ClickPaste() const
    {
        QToolButton* button = test::ShowCommandButton(*m_window, QStringLiteral("Paste"));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    std::size_t TaskCount() const
    {
        std::size_t count = 0;
        for (const domain::Object* child : m_window->GetDocument()->GetProject()->rootTask()->children()) {
            count += dynamic_cast<const domain::Task*>(child) != nullptr ? 1 : 0;
        }
        return count;
    }

    std::unique_ptr<MainWindow> m_window;
    GanttView* m_view = nullptr;
    std::vector<domain::Task*> m_tasks;
};

TEST_F(PasteCommandTest, PasteIsEnabledOnlyWhereItPastesWhatTheClipboardHolds)
{
    ASSERT_NE(m_view, nullptr);
    // What the other instance put on the clipboard: the text of a task's Name cell.
    QApplication::clipboard()->setText(QStringLiteral("Rock cut A"));
    QApplication::processEvents();
    // Nothing selected in the grid, nothing copied in this view: nothing to paste into.
    ASSERT_TRUE(Grid().selectionModel()->selection().isEmpty());
    EXPECT_FALSE(Paste().isEnabled());
    ClickPaste();
    EXPECT_EQ(TaskCount(), 3U);

    // A cell chosen: the clipboard's text goes into it, by the button and by the key.
    const int name = NameColumn();
    ClickCell(RowOf(*m_tasks[1]), name);
    ASSERT_TRUE(Paste().isEnabled());
    if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
        m_window->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/paste-enabled.png"));
    }
    ClickPaste();
    EXPECT_EQ(m_tasks[1]->GetName(), "Rock cut A");
    ClickCell(RowOf(*m_tasks[2]), name);
    QTest::keyClick(Grid().viewport(), Qt::Key_V, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(m_tasks[2]->GetName(), "Rock cut A");
    ActionManager::GetInstance()->GetAction(QStringLiteral("Undo"))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(m_tasks[2]->GetName(), "Fill D");

    // Deselected, there is nowhere to paste again.
    QTest::keyClick(Grid().viewport(), Qt::Key_D, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_TRUE(Grid().selectionModel()->selection().isEmpty());
    EXPECT_FALSE(Paste().isEnabled());

    // In the bars, Paste pastes the objects copied in this view, of which there are none.
    ClickCell(RowOf(*m_tasks[0]), name);
    ASSERT_TRUE(Paste().isEnabled());
    SceneWidget& scene = m_view->GetSceneWidget();
    QTest::mouseClick(&scene, Qt::LeftButton, Qt::NoModifier, QPoint(5, scene.height() - 5));
    QApplication::processEvents();
    EXPECT_FALSE(Paste().isEnabled());
    ClickPaste();
    EXPECT_EQ(TaskCount(), 3U);
    EXPECT_EQ(m_tasks[0]->GetName(), "Rock cut A");
}

/// The other instance of the program: copies the Name cell of "Rock cut A" in its Gantt view
/// and, as the owner of the system clipboard, stays until the file named by the variable exists.
TEST_F(PasteCommandTest, OtherInstanceCopiesATaskName)
{
    const QString done = qEnvironmentVariable("MW_TEST_CLIPBOARD_OWNER");
    if (done.isEmpty()) {
        GTEST_SKIP() << "run by PasteCommandTest.ATaskNameCopiedInAnotherInstancePastesIntoTheChosenCellOnARealDisplay";
    }
    ASSERT_NE(m_view, nullptr);
    ClickCell(RowOf(*m_tasks[0]), NameColumn());
    QTest::keyClick(Grid().viewport(), Qt::Key_C, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::clipboard()->text(), QStringLiteral("Rock cut A"));
    std::fputs("copied\n", stdout);
    std::fflush(stdout);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(done); }, 60000));
}

TEST_F(PasteCommandTest, ATaskNameCopiedInAnotherInstancePastesIntoTheChosenCellOnARealDisplay)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        GTEST_SKIP() << "the system clipboard of two processes needs an X server";
    }
    ASSERT_NE(m_view, nullptr);
    QApplication::clipboard()->clear();
    QTemporaryDir folder;
    const QString done = folder.filePath(QStringLiteral("done"));
    QProcess other;
    QProcessEnvironment environment = test::ChildTestEnvironment();
    environment.insert(QStringLiteral("MW_TEST_CLIPBOARD_OWNER"), done);
    other.setProcessEnvironment(environment);
    other.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=PasteCommandTest.OtherInstanceCopiesATaskName")});
    ASSERT_TRUE(other.waitForStarted(10000));
    QByteArray output;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            output += other.readAllStandardOutput();
            return output.contains("copied\n") || other.state() == QProcess::NotRunning;
        },
        60000));
    ASSERT_TRUE(output.contains("copied\n")) << output.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::clipboard()->text() == QStringLiteral("Rock cut A"); }, 5000));
    // This instance has nothing selected: nowhere to paste, and Paste says so by being disabled.
    EXPECT_FALSE(Paste().isEnabled());
    ClickCell(RowOf(*m_tasks[2]), NameColumn());
    EXPECT_TRUE(Paste().isEnabled());
    ClickPaste();
    EXPECT_EQ(m_tasks[2]->GetName(), "Rock cut A");

    QFile(done).open(QIODevice::WriteOnly);
    ASSERT_TRUE(other.waitForFinished(60000));
    output += other.readAllStandardOutput();
    EXPECT_EQ(other.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

}  // namespace
}  // namespace mw::gui
