/*
 * Runs tasks on a progress dialog's worker and checks that the GUI thread leaves the model alone
 * until the worker has finished. Paint counters show that an ordinary window is not repainted
 * meanwhile while the dialog's own bar still is. Work handed to RunWhenModelFree during a run is
 * queued, then done in order once the run is over.
 */
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QEvent>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/ModelWorkGuard.h"
#include "gui/widgets/ProgressDialog.h"

namespace mw::gui {
namespace {

/// Counts the paint events that reach a widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        // False passes the event on, so the widget still paints.
        return false;
    }
    // Atomic because the GUI thread increments it while the worker reads it.
    std::atomic<int> paints{0};
};

/// Has the GUI thread repaint `widget` now and waits for it; returns the paints it saw.
int RepaintFromWorker(QWidget& widget, PaintCounter& counter)
{
    const int before = counter.paints;
    // The blocking call returns after the repaint has run, so the difference is complete. Calling
    // this on the widget's own thread would deadlock.
    QMetaObject::invokeMethod(&widget, [&widget] { widget.repaint(); }, Qt::BlockingQueuedConnection);
    return counter.paints - before;
}

class ProgressDialogGuardTest : public test::GuiTest {};

TEST_F(ProgressDialogGuardTest, TheWorkerAloneTouchesTheModelUntilTheJoin)
{
    QWidget view;
    view.resize(200, 100);
    view.show();
    // An unexposed window gets no paint events, and a count of zero would then prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    PaintCounter viewPaints(view);
    QSignalSpy released(&ModelWorkNotifier::Instance(), &ModelWorkNotifier::Released);

    const ModelCallbackRecorder recorder;
    domain::Task* task = nullptr;
    // Neither -1 nor the true below can pass the later checks, so those also prove that the worker
    // got this far.
    int viewPaintsDuringRun = -1;
    int barPaintsDuringRun = -1;
    bool colouredOnWorker = true;
    InTransaction([&] {
        ProgressDialog dialog(QStringLiteral("Working..."));
        auto* bar = dialog.findChild<QProgressBar*>();
        PaintCounter barPaints(*bar);
        dialog.RunTask([&](std::atomic<bool>&) {
            // The document gives every new task a colour from its creation hook.
            task = new domain::Task(*Project().rootTask());
            task->NotifyCreated();
            colouredOnWorker = task->FindProperty("color") != nullptr;
            viewPaintsDuringRun = RepaintFromWorker(view, viewPaints);
            barPaintsDuringRun = RepaintFromWorker(*bar, barPaints);
        });
        // The colour is missing on the worker but present once RunTask has returned, still inside
        // the transaction.
        EXPECT_NE(task->FindProperty("color"), nullptr);
    });

    EXPECT_EQ(recorder.GetOffThreadCallbacks(), std::vector<std::string>());
    EXPECT_FALSE(colouredOnWorker);
    EXPECT_EQ(viewPaintsDuringRun, 0);
    EXPECT_GT(barPaintsDuringRun, 0);
    EXPECT_EQ(released.count(), 1);
    // One repaint of every window after the join.
    const int beforeRefresh = viewPaints.paints;
    // Waits for up to 100 steps of 10 ms, about a second.
    for (int i = 0; i < 100 && viewPaints.paints == beforeRefresh; ++i) {
        QTest::qWait(10);
    }
    EXPECT_GT(viewPaints.paints, beforeRefresh);
    EXPECT_FALSE(ModelWorkGuard::IsHeld());
}

TEST_F(ProgressDialogGuardTest, WorkWaitingForTheModelRunsInOrderAfterTheRunUnlessItsContextIsGone)
{
    std::vector<int> order;
    auto gone = std::make_unique<QObject>();
    QObject kept;
    ProgressDialog dialog(QStringLiteral("Working..."));
    dialog.RunTask([&](std::atomic<bool>&) {
        RunWhenModelFree(&kept, [&] { order.push_back(1); });
        // The context is still alive when this is queued, so its lifetime has to be checked again
        // when the work is due.
        RunWhenModelFree(gone.get(), [&] { order.push_back(2); });
        RunWhenModelFree(nullptr, [&] { order.push_back(3); });
        // Runs on the GUI thread, where both contexts live, while the worker blocks.
        QMetaObject::invokeMethod(&kept, [&] {
            // The GUI thread's own model work waits as well while the worker runs.
            RunWhenModelFree(&kept, [&] { order.push_back(4); });
            gone.reset();
        }, Qt::BlockingQueuedConnection);
        EXPECT_TRUE(order.empty());
    });
    // 2 is dropped with its context, while 3, which has no context, runs in its turn.
    EXPECT_EQ(order, (std::vector<int>{1, 3, 4}));
    // Without a run the work is done at once.
    RunWhenModelFree(&kept, [&] { order.push_back(5); });
    EXPECT_EQ(order.back(), 5);
}

}  // namespace
}  // namespace mw::gui
