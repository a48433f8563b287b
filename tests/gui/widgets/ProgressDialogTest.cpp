/*
 * Drives ProgressDialog with short tasks that run on its worker while the dialog stays responsive
 * on the GUI thread. BarRecorder collects the values the bar takes, and WaitFor lets a worker
 * pause until the GUI thread has caught up, because quick reports may be merged into the latest
 * one. The cases cover reported values, busy steps, exceptions, cancelling and the time-out.
 * Cancelling is cooperative: the dialog raises a flag and stays open until the task ends by
 * itself.
 */
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include <QApplication>
#include <QDialogButtonBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "gui/foundation/Exception.h"
#include "gui/widgets/ProgressDialog.h"
#include "utils/Exception.h"
#include "utils/Progress.h"

namespace mw::gui {
namespace {

using namespace std::chrono_literals;

/// Waits on the worker until `condition` holds; gives up after a while so that a broken
/// dialog fails the test instead of hanging it.
bool WaitFor(const std::function<bool()>& condition)
{
    // 2000 rounds of 5 ms give the condition at least ten seconds. It is evaluated once more on
    // return, so a change during the last sleep still counts.
    for (int i = 0; i < 2000 && !condition(); ++i) {
        std::this_thread::sleep_for(5ms);
    }
    return condition();
}

/// The values the bar took, in order, as the GUI thread saw them.
struct BarRecorder {
    explicit BarRecorder(ProgressDialog& dialog) : bar(dialog.findChild<QProgressBar*>())
    {
        // With the bar as context the slot runs in the bar's thread. The signal is emitted when
        // the value differs from the last one, so repeated values leave no second entry.
        QObject::connect(bar, &QProgressBar::valueChanged, bar, [this](int value) {
            std::lock_guard lock(mutex);
            values.push_back(value);
        });
    }
    std::size_t Count()
    {
        // The worker polls the count while the GUI thread appends.
        std::lock_guard lock(mutex);
        return values.size();
    }
    QProgressBar* bar;
    std::mutex mutex;
    std::vector<int> values;
};

// One row of the table below. The name becomes the test's suffix, and the expected values end with
// the 1000 that the bar reaches when the task is done.
struct ReportCase {
    const char* name;
    /// Reports into the dialog; calls `settle` where the bar must have caught up.
    std::function<void(ProgressDialog&, const std::function<void()>& settle)> reports;
    std::vector<int> expected;
};

class ProgressDialogReports : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ProgressDialogReports, MoveTheBarForwardInThousandthsUntilTheTaskEnds)
{
    ProgressDialog dialog(QStringLiteral("Working..."));
    BarRecorder recorder(dialog);
    // A maximum of 0 is Qt's busy bar, shown here before a value is known.
    EXPECT_EQ(recorder.bar->maximum(), 0);
    // The final 1000 comes after the task has ended, so the worker must not wait for it. With
    // {1000} alone this is 0 and settling returns at once.
    const std::size_t beforeEnd = GetParam().expected.size() - 1;
    ASSERT_NO_THROW(dialog.Run([&] {
        // The bar shows the latest value when the GUI thread gets to it: let it catch up.
        const auto settle = [&] { WaitFor([&] { return recorder.Count() >= beforeEnd; }); };
        GetParam().reports(dialog, settle);
        settle();
    }));
    // Delivers what the worker queued just before it ended.
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(recorder.bar->maximum(), 1000);
    EXPECT_EQ(recorder.values, GetParam().expected);
}

// Values are cut to thousandths: 0.2501 and 0.2509 both give 250, so the bar moves once. 0.3 after
// 0.4 is ignored, as is a value that is not a number. -3.0 leaves no entry, and 1e300 is limited
// to 1000, which the end of the run then does not repeat.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressDialogReports,
    ::testing::Values(
        ReportCase{"NoReports", [](ProgressDialog&, auto&) {}, {1000}},
        ReportCase{"Half", [](ProgressDialog& d, auto&) { d.OnReport(0.5); }, {500, 1000}},
        ReportCase{"SameThousandth", [](ProgressDialog& d, auto&) { d.OnReport(0.2501); d.OnReport(0.2509); }, {250, 1000}},
        // Another operation's report (a background save, say) must not abort this one.
        ReportCase{"Backwards", [](ProgressDialog& d, auto&) { d.OnReport(0.4); d.OnReport(0.3); }, {400, 1000}},
        ReportCase{"BelowZero", [](ProgressDialog& d, auto&) { d.OnReport(-3.0); d.OnReport(0.1); }, {100, 1000}},
        ReportCase{"AboveOne", [](ProgressDialog& d, auto&) { d.OnReport(1e300); }, {1000}},
        ReportCase{"NotANumber", [](ProgressDialog& d, auto&) { d.OnReport(0.2); d.OnReport(std::nan("")); }, {200, 1000}},
        ReportCase{"ThroughProgressScope",
                   [](ProgressDialog&, const std::function<void()>& settle) {
                       // The scope's own end reports 1.0; the bar must have shown 750 first.
                       utils::ProgressScope scope(4);
                       // Three of four steps are 0.75, shown as 750.
                       scope.Advance(3);
                       settle();
                   },
                   {750, 1000}}),
    [](const ::testing::TestParamInfo<ReportCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST(ProgressDialogTest, ReportsFromManyThreadsNeverMoveTheBarBack)
{
    ProgressDialog dialog(QStringLiteral("Working..."));
    BarRecorder recorder(dialog);
    dialog.Run([&dialog] {
        std::vector<std::thread> threads;
        // Four threads report the same rising series, so late low values constantly compete with
        // higher ones from other threads.
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&dialog] {
                for (int i = 0; i < 1000; ++i) {
                    dialog.OnReport(i / 1000.0);
                }
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
    });
    QCoreApplication::processEvents();
    ASSERT_FALSE(recorder.values.empty());
    // Equal neighbours fail as well as falling ones. How many values appear depends on timing, so
    // just their order and the last one are checked.
    EXPECT_TRUE(std::is_sorted(recorder.values.begin(), recorder.values.end(), std::less_equal<int>()) &&
                std::adjacent_find(recorder.values.begin(), recorder.values.end()) == recorder.values.end());
    EXPECT_EQ(recorder.values.back(), 1000);
}

TEST(ProgressDialogTest, ABusyStepShowsABusyBarThatTakesTheValueBackWhenItEnds)
{
    // A task at 40 % starts a step that reports nothing until it ends (utils::ReportBusy, as
    // a haul calculation's last closure), then reports 60 %.
    ProgressDialog dialog(QStringLiteral("Working..."));
    QProgressBar* bar = dialog.findChild<QProgressBar*>();
    std::vector<std::pair<int, int>> seen;  // (maximum, value) while the task waits
    dialog.Run([&] {
        // Polls the bar from the worker until it has the given maximum. The last pair read is
        // stored even when the wait fails, so `seen` gets one entry per call.
        const auto shown = [&](int maximum) {
            std::pair<int, int> now;
            const bool reached = WaitFor([&] {
                // Widgets may be read on the GUI thread alone. Blocking also guarantees that `now`
                // is written before the worker looks at it.
                QMetaObject::invokeMethod(bar, [&] { now = {bar->maximum(), bar->value()}; },
                                          Qt::BlockingQueuedConnection);
                return now.first == maximum;
            });
            seen.push_back(now);
            return reached;
        };
        utils::ProgressScope scope(10);
        // Four of ten steps put the bar at 400 of 1000, the value that must return after the busy
        // step.
        scope.Advance(4);
        EXPECT_TRUE(shown(1000));
        utils::ReportBusy(true);
        EXPECT_TRUE(shown(0));
        utils::ReportBusy(false);
        EXPECT_TRUE(shown(1000));
        scope.Advance(2);
    });
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::make_pair(1000, 400));
    // The value of a busy bar has no meaning here, so the maximum alone is checked.
    EXPECT_EQ(seen[1].first, 0);
    EXPECT_EQ(seen[2], std::make_pair(1000, 400));
}

TEST(ProgressDialogTest, RethrowsTheTasksExceptionAfterClosing)
{
    ProgressDialog dialog(QStringLiteral("Working..."));
    try {
        // Thrown on the worker, the exception must reach the caller of Run with its type and text
        // intact.
        dialog.Run([] { throw std::runtime_error("broken file"); });
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "broken file");
    }
    EXPECT_FALSE(dialog.isVisible());
}

TEST(ProgressDialogTest, CancelOnlyAsksTheTaskToStop)
{
    ProgressDialog dialog(QStringLiteral("Calculating hauls..."));
    auto* box = dialog.findChild<QDialogButtonBox*>();
    bool visibleAfterClick = false;
    // Fires once events are processed during the run, when the dialog is up and the task is
    // already waiting for the flag.
    QTimer::singleShot(0, &dialog, [&] {
        QTest::mouseClick(box->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        visibleAfterClick = dialog.isVisible();
    });
    std::atomic<bool> sawFlag = false;
    // The task decides how to end: it sees the flag and throws, and RunTask passes that exception
    // on.
    EXPECT_THROW(dialog.RunTask([&](std::atomic<bool>& cancelled) {
        sawFlag = WaitFor([&] { return cancelled.load(); });
        throw utils::UserCancelledException();
    }),
                 utils::UserCancelledException);
    EXPECT_TRUE(sawFlag);
    EXPECT_TRUE(visibleAfterClick);
    // The buttons are disabled after the click, so a second request cannot be made.
    EXPECT_FALSE(box->isEnabled());
    EXPECT_TRUE(dialog.IsCancelled());
}

TEST(ProgressDialogTest, EscapeSetsTheFlagButNeverClosesTheDialog)
{
    ProgressDialog dialog(QStringLiteral("Opening project..."));
    auto* box = dialog.findChild<QDialogButtonBox*>();
    bool visibleAfterEscape = false;
    QTimer::singleShot(0, &dialog, [&] {
        QTest::keyClick(&dialog, Qt::Key_Escape);
        visibleAfterEscape = dialog.isVisible();
    });
    std::atomic<bool> sawFlag = false;
    // Run hands its task no flag, so the task asks the dialog instead. It returns normally here,
    // and a cancelled run then raises no exception by itself.
    dialog.Run([&] { sawFlag = WaitFor([&] { return dialog.IsCancelled(); }); });
    EXPECT_TRUE(sawFlag);
    EXPECT_TRUE(visibleAfterEscape);
    // Run offers no Cancel button, yet Escape still counts as a request to stop.
    EXPECT_TRUE(box->isHidden());
    EXPECT_FALSE(box->isEnabled());
}

TEST(ProgressDialogTest, RunWithTimeoutReturnsTheResultOfTheAsynchronousWork)
{
    ProgressDialog dialog(QStringLiteral("Connecting..."));
    // The function just starts the work and returns. The dialog waits until accept() is called 10
    // ms later, and its result code is returned.
    const int result = dialog.RunWithTimeout(
        [](ProgressDialog& d) { QTimer::singleShot(10, &d, [&d] { d.accept(); }); });
    EXPECT_EQ(result, QDialog::Accepted);
}

TEST(ProgressDialogTest, RunWithTimeoutFailsWhenTheWorkNeverCompletes)
{
    ProgressDialog dialog(QStringLiteral("Connecting..."));
    bool started = false;
    try {
        // Nothing ever accepts the dialog, so the wait ends after 20 ms with an exception.
        dialog.RunWithTimeout([&started](ProgressDialog&) { started = true; }, 20ms);
        FAIL() << "no time-out";
    } catch (const Exception& error) {
        EXPECT_EQ(error.GetMessage(), QStringLiteral("Timed out"));
    }
    EXPECT_TRUE(started);
    EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
}  // namespace mw::gui
