// Log records written from several threads at once through the program's log file sink,
// set up as the program sets it up at start-up (InitLogging, every level let through).
// Each run writes 100,000 debug records from 4 threads into a new file in a temporary
// folder; after the timing the file is read back and every line checked, so that a faster
// sink that tears or drops records fails the run instead of winning it.

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "gui/shell/Logging.h"
#include "utils/Log.h"

namespace {

constexpr int kThreads = 4;
constexpr int kRecordsPerThread = 25000;

/// The message of one record: the writer and its running number, so that the read-back
/// finds every record exactly once.
std::string MakeMessage(int thread, int record)
{
    return "worker " + std::to_string(thread) + " record " + std::to_string(record) + " of the road network";
}

/// The number of well-formed lines "[date time] [debug] message" with a message of one of
/// the writers, each seen once and in its writer's order; -1 on the first line that is not.
int CountWrittenRecords(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::vector<int> next(kThreads, 0);
    int lines = 0;
    // "[YYYY-MM-DD HH:MM:SS.ffffff" is 27 characters, the message follows the severity.
    const std::string severity = "] [debug] ";
    constexpr std::size_t kMessageAt = 27 + 10;
    for (std::string line; std::getline(file, line);) {
        if (line.size() <= kMessageAt + 7 || line.front() != '[' || line.compare(27, severity.size(), severity) != 0) {
            return -1;
        }
        const int thread = line[kMessageAt + 7] - '0';
        if (thread < 0 || thread >= kThreads ||
            line.compare(kMessageAt, std::string::npos, MakeMessage(thread, next[static_cast<std::size_t>(thread)])) !=
                0) {
            return -1;
        }
        ++next[static_cast<std::size_t>(thread)];
        ++lines;
    }
    return lines;
}

void BM_LogFromFourThreads(benchmark::State& state)
{
    QTemporaryDir temporary;
    const std::filesystem::path folder = temporary.path().toStdString();
    mw::utils::ScopedLogLevel level(0);
    int run = 0;
    int written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::filesystem::path path = folder / ("Marlowen-" + std::to_string(run++) + ".log");
        mw::gui::InitLogging(path.string());
        state.ResumeTiming();
        std::vector<std::thread> writers;
        for (int thread = 0; thread < kThreads; ++thread) {
            writers.emplace_back([thread] {
                for (int record = 0; record < kRecordsPerThread; ++record) {
                    MW_LOG(mw::utils::Severity::Debug) << MakeMessage(thread, record);
                }
            });
        }
        for (std::thread& writer : writers) {
            writer.join();
        }
        // The records are in the file once its sink is gone.
        mw::gui::RemoveLogSinks();
        state.PauseTiming();
        written = CountWrittenRecords(path);
        std::filesystem::remove(path);
        state.ResumeTiming();
        if (written != kThreads * kRecordsPerThread) {
            state.SkipWithError("the log file does not hold every record once, whole and in order");
            break;
        }
    }
    state.counters["records"] = written;
}

BENCHMARK(BM_LogFromFourThreads)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
