// Crash capture at every start with nothing to import, and the listing of a crash store that
// holds 50 complete report folders (pruned to three by the listing itself).
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "common/GuiBenchmarkMain.h"

#include "gui/crash/CrashCapture.h"
#include "gui/crash/CrashStore.h"

namespace {

// Times two crash-reporting steps on temporary folders that are removed when each benchmark
// function returns. The first starts capture on a folder path that is not created beforehand, with
// the event defaults made once outside the timing; destroying the capture falls within each timed
// iteration. The second writes its reports anew before each listing, with the clock paused.
void BM_InitializeCrashCaptureWithoutEnvelopes(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("crash-reports");
    const QJsonObject defaults = mw::gui::MakeCrashEventDefaults();
    for (auto _ : state) {
        const mw::gui::CrashCapture capture = mw::gui::InitializeCrashCapture(folder, defaults);
        benchmark::DoNotOptimize(capture.IsStarted());
    }
}
BENCHMARK(BM_InitializeCrashCaptureWithoutEnvelopes)->Unit(benchmark::kMillisecond);

// Writes `count` folders, each with an event file and a dump of 65,540 bytes (4 + 64 * 1024).
// Report i is stamped i minutes before now, so with 50 reports the oldest, report-000049, is 49
// minutes old.
void MakeReports(const QString& folder, int count)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QByteArray dump(64 * 1024, 'x');
    for (int i = 0; i < count; ++i) {
        const QString path = QDir(folder).filePath(QStringLiteral("report-%1").arg(i, 6, 10, QLatin1Char('0')));
        QDir().mkpath(path);
        QFile event(QDir(path).filePath("event.json"));
        event.open(QIODevice::WriteOnly);
        event.write(QJsonDocument(QJsonObject{{"event_id", QString::number(i)},
                                              {"release", "marlowen@1.0.0"},
                                              {"environment", "stable"},
                                              {"platform", "native"},
                                              {"timestamp", now.addSecs(-60 * i).toString(Qt::ISODateWithMs)}})
                        .toJson(QJsonDocument::Compact));
        QFile crash(mw::gui::GetCrashDumpPath(path));
        crash.open(QIODevice::WriteOnly);
        crash.write("MDMP" + dump);
    }
}

void BM_GetCrashReportsOf50Folders(benchmark::State& state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        // The listing removes folders, so the full set has to be restored before each call; files
        // still there are overwritten, since WriteOnly truncates.
        state.PauseTiming();
        MakeReports(dir.path(), 50);
        state.ResumeTiming();
        benchmark::DoNotOptimize(mw::gui::GetCrashReports(dir.path(), QDateTime::currentDateTimeUtc()));
    }
}
BENCHMARK(BM_GetCrashReportsOf50Folders)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return mw::bench::RunGuiBenchmarks(argc, argv);
}
