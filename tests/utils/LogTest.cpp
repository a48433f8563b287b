/*
 * Checks that log records stay separate from one another, whatever came before them or runs beside
 * them. Each test sets the level to 0, captures the records and compares their texts, which
 * Messages extracts in order of arrival. The cases cover leftover formatting, leftover text,
 * nested records, a record made during thread exit and several threads writing at once.
 */
#include <cstdio>
#include <iomanip>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "utils/Log.h"

namespace mw::utils {
namespace {

std::vector<std::string> Messages(const LogCapture& capture)
{
    std::vector<std::string> messages;
    for (const LogRecord& record : capture.GetRecords()) {
        messages.push_back(record.message);
    }
    return messages;
}

TEST(LogStreamTest, ARecordsFormattingDoesNotReachTheNextRecord)
{
    ScopedLogLevel level(0);
    LogCapture capture;
    // 255 gives "0XFF", a third with two fixed digits gives "0.33", and 7 becomes "0X7" padded
    // with stars to six characters. The next record must be back to decimal, six significant
    // digits and blanks as fill, and the third must print true as 1 although boolalpha was set
    // just before.
    MW_LOG(Severity::Info) << std::hex << std::showbase << std::uppercase << 255 << std::setprecision(2)
                           << std::fixed << 1.0 / 3.0 << std::setfill('*') << std::setw(6) << 7;
    MW_LOG(Severity::Info) << 255 << ' ' << 1.0 / 3.0 << ' ' << std::setw(3) << 7 << std::boolalpha << true;
    MW_LOG(Severity::Info) << true;
    EXPECT_EQ(Messages(capture), (std::vector<std::string>{"0XFF0.33***0X7", "255 0.333333   7true", "1"}));
}

TEST(LogStreamTest, ARecordWrittenWhileAnotherIsBuiltKeepsItsOwnText)
{
    ScopedLogLevel level(0);
    LogCapture capture;
    {
        // A record is written when its LogStream is destroyed, so the inner one arrives first
        // although the outer was begun earlier. If both shared one buffer, "inner" would end up
        // inside the outer text.
        LogStream outer(Severity::Info);
        outer.Get() << "outer ";
        {
            LogStream inner(Severity::Warning);
            inner.Get() << "inner";
        }
        outer.Get() << "done";
    }
    MW_LOG(Severity::Info) << "next";
    EXPECT_EQ(Messages(capture), (std::vector<std::string>{"inner", "outer done", "next"}));
}

TEST(LogStreamTest, ALongRecordLeavesNoTextForTheNextOnes)
{
    ScopedLogLevel level(0);
    LogCapture capture;
    // Ten thousand characters followed by five: text left over from the first record would show up
    // in the second.
    const std::string longText(10000, 'x');
    MW_LOG(Severity::Info) << longText;
    MW_LOG(Severity::Info) << "short";
    MW_LOG(Severity::Info) << "";
    EXPECT_EQ(Messages(capture), (std::vector<std::string>{longText, "short", ""}));
}

TEST(LogStreamTest, ARecordWrittenAfterTheThreadsStreamsAreGoneIsStillWritten)
{
    ScopedLogLevel level(0);
    LogCapture capture;
    struct LogsWhenDestroyed {
        ~LogsWhenDestroyed() { MW_LOG(Severity::Info) << "thread ends"; }
    };
    // Thread-local destructors finish before join returns, so both records are in place when the
    // messages are read.
    std::thread([] {
        // Made before the thread's first record, so destroyed after its kept streams, as
        // the program's exit handlers run after the main thread's.
        thread_local LogsWhenDestroyed last;
        static_cast<void>(last);
        MW_LOG(Severity::Info) << "first";
    }).join();
    EXPECT_EQ(Messages(capture), (std::vector<std::string>{"first", "thread ends"}));
}

TEST(LogStreamTest, RecordsFromSeveralThreadsArriveWhole)
{
    ScopedLogLevel level(0);
    LogCapture capture;
    constexpr int kThreads = 4;
    constexpr int kRecords = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kRecords; ++i) {
                MW_LOG(Severity::Info) << "thread " << t << " record " << i;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::vector<int> next(kThreads, 0);
    const std::vector<std::string> messages = Messages(capture);
    ASSERT_EQ(messages.size(), static_cast<std::size_t>(kThreads * kRecords));
    for (const std::string& message : messages) {
        int thread = -1;
        int record = -1;
        ASSERT_EQ(std::sscanf(message.c_str(), "thread %d record %d", &thread, &record), 2) << message;
        // The number read from the text is used as an index into next, so its range is settled
        // first.
        ASSERT_GE(thread, 0);
        ASSERT_LT(thread, kThreads);
        // Each thread's records arrive in its order, each text whole.
        EXPECT_EQ(record, next[thread]++) << message;
        // sscanf ignores whatever follows the second number, so the whole text is rebuilt to catch
        // a tail from another record.
        EXPECT_EQ(message, "thread " + std::to_string(thread) + " record " + std::to_string(record));
    }
}

}  // namespace
}  // namespace mw::utils
