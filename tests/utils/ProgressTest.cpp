/*
 * Checks the fractions that nested progress levels report to observers and to the log. A
 * ProgressScope reports when it opens, on each Advance and when it closes, and an inner scope
 * fills one unit of the scope around it. Recorder stores each report with the thread it came from,
 * so tests can compare one thread's sequence exactly. The levels belong to the thread that opened
 * them, while observers hear from all threads.
 */
#include <atomic>
#include <latch>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "utils/Log.h"
#include "utils/Progress.h"

using namespace mw::utils;

namespace {

/// Registers and unregisters around its members, as an observer built while others report must.
class Recorder : public ProgressObserver {
public:
    // The base constructor runs before m_mutex exists; registering there could let another
    // thread's report lock a mutex not yet built.
    Recorder() : ProgressObserver(DeferRegistration{}) { Register(); }
    // The members are destroyed before the base destructor runs, so leaving the registration to
    // the base would be too late.
    ~Recorder() override { Unregister(); }

    void OnReport(double fraction) override
    {
        std::lock_guard lock(m_mutex);
        m_reports.push_back({std::this_thread::get_id(), fraction});
    }

    /// The fractions reported on one thread, in order.
    std::vector<double> GetReports(std::thread::id thread) const
    {
        std::lock_guard lock(m_mutex);
        std::vector<double> result;
        for (const auto& [id, fraction] : m_reports) {
            if (id == thread) {
                result.push_back(fraction);
            }
        }
        return result;
    }

    std::vector<double> GetReports() const { return GetReports(std::this_thread::get_id()); }

private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<std::thread::id, double>> m_reports;
};

void ExpectFractions(const std::vector<double>& actual, const std::vector<double>& expected)
{
    // A failed ASSERT returns from this helper only, which is enough to keep the loop from
    // indexing past the shorter list; the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_DOUBLE_EQ(actual[i], expected[i]) << "report " << i;
    }
}

std::vector<std::string> GetProgressMessages(const LogCapture& capture)
{
    std::vector<std::string> messages;
    for (const auto& record : capture.GetRecords()) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test that skips other log records.
        if (record.message.rfind("Progress: ", 0) == 0) {
            EXPECT_EQ(record.severity, Severity::Debug);
            messages.push_back(record.message);
        }
    }
    return messages;
}

}  // namespace

TEST(ProgressTest, SingleScope)
{
    Recorder recorder;
    struct Counter : ProgressObserver {
        int count = 0;
        void OnReport(double) override { ++count; }
    };
    auto counter = std::make_unique<Counter>();
    {
        ProgressScope scope(4);
        for (int i = 0; i < 4; ++i) {
            scope.Advance(1);
        }
        // One report from opening the scope and four from advancing.
        EXPECT_EQ(counter->count, 5);
        // The observer goes away while the scope is still open. The Advance(0) that follows must
        // reach only the recorder, which sees 1 three times: from the fourth step, from this call
        // and from the close.
        counter.reset();
        scope.Advance(0);
    }
    ExpectFractions(recorder.GetReports(), {0, 0.25, 0.5, 0.75, 1, 1, 1});
}

TEST(ProgressTest, NestedScopes)
{
    Recorder recorder;
    {
        ProgressScope outer(2);
        {
            ProgressScope inner(10);
            for (int i = 0; i < 5; ++i) {
                inner.Advance(1);
            }
        }
        outer.Advance(1);
    }
    // The inner scope covers half of the outer, so each of its ten steps adds 0.05. It closes
    // after five, at 0.25, and jumps to 0.5. The outer Advance(1) then books the unit the inner
    // one had filled, so 0.5 appears again.
    ExpectFractions(recorder.GetReports(), {0, 0, 0.05, 0.1, 0.15, 0.2, 0.25, 0.5, 0.5, 1});
}

TEST(ProgressTest, EmptyLevelAddsNothing)
{
    Recorder recorder;
    {
        ProgressScope outer(2);
        outer.Advance(1);
        {
            // A total of zero leaves nothing to divide by; the level still reports on opening,
            // advancing and closing, but the fraction stays at 0.5.
            ProgressScope empty(0);
            empty.Advance(3);
        }
    }
    ExpectFractions(recorder.GetReports(), {0, 0.5, 0.5, 0.5, 0.5, 1});
}

TEST(ProgressTest, OverrunDoublesTheTotal)
{
    Recorder recorder;
    {
        ProgressScope scope(4);
        // 5 exceeds the total of 4, which becomes 8, so 5/8 is reported.
        scope.Advance(5);
    }
    {
        // More than twice the rest: the level stands above 1 until its end completes it.
        ProgressScope scope(4);
        // The total doubles once per call and not until the value fits, which gives 10/8.
        scope.Advance(10);
    }
    ExpectFractions(recorder.GetReports(), {0, 5.0 / 8, 1, 0, 10.0 / 8, 1});
}

TEST(ProgressTest, ExceptionClosesTheLevels)
{
    Recorder recorder;
    try {
        ProgressScope outer(4);
        outer.Advance(1);
        ProgressScope inner(2);
        inner.Advance(1);
        // Unwinding closes the inner scope first and then the outer, which adds the reports 0.5
        // and 1 after 0.375.
        throw std::runtime_error("stop");
    } catch (const std::runtime_error&) {
    }
    {
        // A fresh outermost level: nothing of the failed operation is left on the stack.
        ProgressScope scope(2);
        scope.Advance(1);
    }
    ExpectFractions(recorder.GetReports(), {0, 0.25, 0.25, 0.375, 0.5, 1, 0, 0.5, 1});
}

TEST(ProgressTest, LogsPercentAtDebug)
{
    ScopedLogLevel level(1);
    LogCapture capture;
    // Its reports are not read here, but an observer has to exist for progress to be logged.
    Recorder recorder;
    {
        ProgressScope outer(4);
        outer.Advance(2);
        // Opens at 50% and covers one quarter of the outer scope, so its first of two steps adds
        // 12.5% and its close brings 75%.
        ProgressScope inner(2);
        inner.Advance(1);
    }
    {
        ProgressScope thirds(3);
        thirds.Advance(1);
    }
    const std::vector<std::string> expected{
        "Progress: 0%",   "Progress: 50%",      "Progress: 50%",      "Progress: 62.5%", "Progress: 75%",
        "Progress: 100%", "Progress: 0%",       "Progress: 33.3333%", "Progress: 100%",
    };
    EXPECT_EQ(GetProgressMessages(capture), expected);
}

// Even at level 0 nothing is logged without an observer. This relies on the other tests destroying
// theirs before they end.
TEST(ProgressTest, NoObserverNoLog)
{
    ScopedLogLevel level(0);
    LogCapture capture;
    {
        ProgressScope outer(2);
        outer.Advance(1);
        ProgressScope inner(3);
        inner.Advance(2);
    }
    EXPECT_TRUE(GetProgressMessages(capture).empty());
}

TEST(ProgressTest, ThreadsKeepTheirOwnLevels)
{
    Recorder recorder;
    constexpr int kRounds = 50;
    std::atomic<bool> done{false};
    // Observers come and go while the two threads report.
    std::thread churn([&] {
        while (!done.load()) {
            Recorder transient;
        }
    });

    std::thread::id nestedId, flatId;
    {
        // The first latch holds both threads until each has a scope open, so levels shared between
        // threads would mix. The second keeps both scopes open until all advancing is done. Both
        // threads are thus alive together and cannot have the same id.
        std::latch opened(2);
        std::latch advanced(2);
        std::thread nested([&] {
            ProgressScope outer(2);
            opened.arrive_and_wait();
            for (int round = 0; round < kRounds; ++round) {
                ProgressScope inner(4);
                inner.Advance(2);
            }
            outer.Advance(1);
            advanced.arrive_and_wait();
        });
        std::thread flat([&] {
            ProgressScope scope(kRounds);
            opened.arrive_and_wait();
            for (int round = 0; round < kRounds; ++round) {
                scope.Advance(1);
            }
            advanced.arrive_and_wait();
        });
        // Read before the join, since a joined thread object no longer has an id.
        nestedId = nested.get_id();
        flatId = flat.get_id();
        nested.join();
        flat.join();
    }
    // Has to come before the join, or the observer loop would not end.
    done = true;
    churn.join();

    std::vector<double> nestedExpected{0};
    for (int round = 0; round < kRounds; ++round) {
        // Each round opens at 0, reaches a quarter at two of four steps and closes at one half.
        // The outer scope does not advance inside the loop, so the next round starts at 0 again.
        nestedExpected.insert(nestedExpected.end(), {0, 0.25, 0.5});
    }
    nestedExpected.insert(nestedExpected.end(), {0.5, 1});
    ExpectFractions(recorder.GetReports(nestedId), nestedExpected);

    std::vector<double> flatExpected;
    for (int step = 0; step <= kRounds; ++step) {
        flatExpected.push_back(static_cast<double>(step) / kRounds);
    }
    // Closing the scope reports 1 once more after the last step, making 52 reports.
    flatExpected.push_back(1);
    ExpectFractions(recorder.GetReports(flatId), flatExpected);
}
