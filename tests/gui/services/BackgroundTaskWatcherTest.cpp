/*
 * Checks that a watcher adds one to the main window's background task count and shows its message
 * while its future runs, then lowers the count exactly once, whether the finished signal or the
 * destructor comes first. The tests finish the future by hand through a QPromise, so no worker
 * thread is involved. The signal travels through the event loop, hence the short waits before the
 * count is read again.
 */
#include <memory>
#include <mutex>

#include <QFuture>
#include <QPromise>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "gui/services/BackgroundTaskWatcher.h"
#include "gui/shell/MainWindow.h"

namespace mw::gui {
namespace {

class BackgroundTaskWatcherTest : public test::GuiTest {
protected:
    /// A future that finishes when the promise does.
    static QFuture<void> Start(QPromise<void>& promise)
    {
        // Reports the work as started, so the future counts as running until finish() is called.
        promise.start();
        return promise.future();
    }
};

TEST_F(BackgroundTaskWatcherTest, BusyUntilBothOfTwoTasksHaveFinished)
{
    Window().statusBar()->showMessage(QStringLiteral("Ready"));
    QPromise<void> save;
    QPromise<void> render;
    BackgroundTaskWatcher saving(Start(save), QStringLiteral("Saving..."));
    BackgroundTaskWatcher rendering(Start(render), QStringLiteral("Rendering..."));
    EXPECT_EQ(Window().GetBackgroundTaskCount(), 2);
    EXPECT_EQ(Window().statusBar()->currentMessage(), QStringLiteral("Rendering..."));
    render.finish();
    QTest::qWait(10);
    EXPECT_EQ(Window().GetBackgroundTaskCount(), 1);
    // "Saving..." was replaced meanwhile; the rendering gives back what it replaced.
    EXPECT_EQ(Window().statusBar()->currentMessage(), QStringLiteral("Saving..."));
    save.finish();
    QTest::qWait(10);
    EXPECT_EQ(Window().GetBackgroundTaskCount(), 0);
    EXPECT_EQ(Window().statusBar()->currentMessage(), QStringLiteral("Ready"));
}

TEST_F(BackgroundTaskWatcherTest, DestroyedWhileRunningLowersTheCountOnce)
{
    QPromise<void> task;
    auto watcher = std::make_unique<BackgroundTaskWatcher>(Start(task), QStringLiteral("Saving..."));
    EXPECT_EQ(Window().GetBackgroundTaskCount(), 1);
    // Destruction alone takes the count from 1 to 0; the finish() below must not take it to -1.
    watcher.reset();
    EXPECT_EQ(Window().GetBackgroundTaskCount(), 0);
    task.finish();
    QTest::qWait(10);
    EXPECT_EQ(Window().GetBackgroundTaskCount(), 0);
}

TEST_F(BackgroundTaskWatcherTest, FinishedFutureStillLowersTheCountOnce)
{
    QPromise<void> task;
    QFuture<void> future = Start(task);
    task.finish();
    // Although the future is already finished, the count stays at 1 until the event loop delivers
    // the signal.
    BackgroundTaskWatcher watcher(future, QStringLiteral("Saving..."));
    EXPECT_EQ(Window().GetBackgroundTaskCount(), 1);
    QTest::qWait(10);
    EXPECT_EQ(Window().GetBackgroundTaskCount(), 0);
}

TEST_F(BackgroundTaskWatcherTest, FutureFinishedButSignalPendingWhenDestroyed)
{
    QPromise<void> task;
    auto watcher = std::make_unique<BackgroundTaskWatcher>(Start(task), QStringLiteral("Saving..."));
    // The task ends, but the event loop has not yet delivered its finished signal.
    task.finish();
    // The destructor lowers the count itself, and the signal still queued must not lower it again.
    watcher.reset();
    EXPECT_EQ(Window().GetBackgroundTaskCount(), 0);
    QTest::qWait(10);
    EXPECT_EQ(Window().GetBackgroundTaskCount(), 0);
}

}  // namespace
}  // namespace mw::gui
