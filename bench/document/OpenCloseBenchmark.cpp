// Opening and closing the road project document (20k tasks, 3000 locations, 50k hauls), in
// this process and in a fresh one. A fresh process has a cold allocator and caches, as the
// program has when it opens a file at start-up and closes it on exit: the rows that say so
// run this program again as a child (`--open-close <file>`), which opens the file, closes
// it and reports both times on its standard output.
//
//   open_s / close_s   the child's times of Document(file) and of its destruction;
//   child_peak_MB      the child's peak resident memory;
//   file_MB, xml_MB    the saved file's size, and its size unpacked (the gzip trailer's);
//   objects            the objects the file holds.

#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "common/RoadProject.h"
#include "common/WorkCalendar.h"
#include "domain/project/Project.h"
#include "gui/document/Document.h"
#include "serialization/ObjectManager.h"
#include "gui/foundation/Transaction.h"
#include "presentation/RegisterClasses.h"
#include "serialization/StateManager.h"

namespace {

using namespace mw;

constexpr int kTasks = 20000;
constexpr int kLocations = 3000;
constexpr int kHauls = 50000;
constexpr int kTasksPerSummary = 50;
const char* const kChildOption = "--open-close";

struct Data {
    QTemporaryDir folder;
    QString file;
    double fileBytes = 0;
    double xmlBytes = 0;
    double objects = 0;
};

/// The unpacked size a gzip file's trailer gives (modulo 4 GiB).
double ReadInflatedSize(const QString& file)
{
    QFile gzip(file);
    if (!gzip.open(QIODevice::ReadOnly) || gzip.size() < 4 || !gzip.seek(gzip.size() - 4)) {
        return 0;
    }
    const QByteArray trailer = gzip.read(4);
    std::uint32_t size = 0;
    for (int i = trailer.size() - 1; i >= 0; --i) {
        size = (size << 8) | static_cast<unsigned char>(trailer[i]);
    }
    return static_cast<double>(size);
}

/// The road project saved once as a document file.
const Data& GetData()
{
    static Data data;
    static std::once_flag once;
    std::call_once(once, [] {
        gui::Document document{QString{}};
        domain::Project& project = *document.GetProject();
        {
            gui::Transaction transaction(document.GetStateManager().GetTransactionManager(),
                                         gui::TransactionFlags::None);
            bench::RoadProject road;
            bench::BuildRoadProject(project, road, kTasks, kLocations, kHauls, kTasksPerSummary,
                                    bench::MakeWorkCalendar(project));
            transaction.Commit(std::string("Build road"));
        }
        data.file = data.folder.filePath("road.mwproj");
        document.Save(data.file);
        data.fileBytes = static_cast<double>(QFileInfo(data.file).size());
        data.xmlBytes = ReadInflatedSize(data.file);
        data.objects = static_cast<double>(document.GetStateManager().GetObjectManager().GetObjects().size());
    });
    return data;
}

/// The child's side: open, close, and print both times in seconds.
int RunChild(const QString& file)
{
    QElapsedTimer timer;
    timer.start();
    auto document = std::make_unique<gui::Document>(file, true);
    const double open = static_cast<double>(timer.nsecsElapsed()) * 1e-9;
    timer.restart();
    document.reset();
    const double close = static_cast<double>(timer.nsecsElapsed()) * 1e-9;
    std::printf("%.6f %.6f\n", open, close);
    return 0;
}

struct ChildTimes {
    double open = 0.0;
    double close = 0.0;
    bool ok = false;
};

ChildTimes RunFreshProcess(const QString& file)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildOption), file});
    ChildTimes times;
    if (!child.waitForStarted(-1) || !child.waitForFinished(-1) || child.exitCode() != 0) {
        return times;
    }
    std::istringstream output(child.readAllStandardOutput().toStdString());
    times.ok = static_cast<bool>(output >> times.open >> times.close);
    return times;
}

void SetChildCounters(benchmark::State& state, const ChildTimes& times)
{
    state.counters["open_s"] = times.open;
    state.counters["close_s"] = times.close;
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    // ru_maxrss is in kilobytes: the largest child so far, and every child here is alike.
    state.counters["child_peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

/// A fresh process that opens the document and closes it; the row's time is the open with
/// `state.range(0)` 0, the close with 1.
void BM_FreshProcess(benchmark::State& state)
{
    const Data& data = GetData();
    for (auto _ : state) {
        const ChildTimes times = RunFreshProcess(data.file);
        if (!times.ok) {
            state.SkipWithError("the child process failed");
            break;
        }
        state.SetIterationTime(state.range(0) == 0 ? times.open : times.close);
        SetChildCounters(state, times);
        state.counters["file_MB"] = data.fileBytes / 1e6;
        state.counters["xml_MB"] = data.xmlBytes / 1e6;
        state.counters["objects"] = data.objects;
    }
}

/// Closing the opened document in this process.
void BM_CloseInProcess(benchmark::State& state)
{
    const Data& data = GetData();
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<gui::Document>(data.file, true);
        state.ResumeTiming();
        document.reset();
    }
}

BENCHMARK(BM_FreshProcess)
    ->ArgName("close")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_CloseInProcess)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Marlowen"));
    presentation::RegisterClasses();
    if (argc == 3 && std::string(argv[1]) == kChildOption) {
        return RunChild(QString::fromLocal8Bit(argv[2]));
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
