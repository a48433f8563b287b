// The haul point export of the Debug tab: 20,000 hauls of the road project, 100 points each
// (2,000,000 lines), written to a file.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "common/GuiBenchmarkMain.h"
#include "common/RoadProject.h"
#include "common/WorkCalendar.h"
#include "domain/project/Project.h"
#include "gui/document/Document.h"
#include "gui/foundation/Transaction.h"
#include "gui/shell/HaulPointCloudWriter.h"
#include "presentation/RegisterClasses.h"
#include "serialization/StateManager.h"

namespace {

using namespace mw;

// Builds one road document, commits it and then times a writer that puts the hauls' points into
// the same temporary file on each iteration. The set-up and the counters stay outside the timed
// loop, and kHauls feeds both the project and the line counter.
constexpr int kTasks = 20000;
constexpr int kLocations = 400;
constexpr int kHauls = 20000;

void BM_HaulPointExport(benchmark::State& state)
{
    gui::Document document{QString{}};
    domain::Project& project = *document.GetProject();
    {
        gui::Transaction transaction(document.GetStateManager().GetTransactionManager(), gui::TransactionFlags::None);
        bench::RoadProject road;
        bench::BuildRoadProject(project, road, kTasks, kLocations, kHauls, 50, bench::MakeWorkCalendar(project));
        // The stretches follow one another along a gentle curve.
        double x = 0.0;
        double y = 0.0;
        for (std::size_t k = 0; k < road.locations.size(); ++k) {
            // Each stretch starts where the one before it ended and turns 0.001 rad further: k = 0
            // runs along x to (kStretch, 0), k = 1 goes on from there at 0.001 rad. The straight
            // distance between its two points equals kStretch, the station given to the second.
            const double angle = 0.001 * static_cast<double>(k);
            road.locations[k]->SetCenterlinePoint(0.0, x, y);
            x += bench::RoadProject::kStretch * std::cos(angle);
            y += bench::RoadProject::kStretch * std::sin(angle);
            road.locations[k]->SetCenterlinePoint(bench::RoadProject::kStretch, x, y);
        }
        transaction.Commit(std::string("Build road"));
    }
    QTemporaryDir folder;
    const std::string path = folder.filePath(QStringLiteral("hauls.xyz")).toStdString();
    gui::HaulPointCloudWriter writer(project);
    for (auto _ : state) {
        writer.Write(path);
    }
    const auto bytes = QFileInfo(QString::fromStdString(path)).size();
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["lines"] = static_cast<double>(kHauls) * gui::HaulPointCloudWriter::kPointsPerHaul;
}

// With a fixed count the library needs no trial runs to find one, each of which would build the
// whole road again.
BENCHMARK(BM_HaulPointExport)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    // Set before any benchmark runs, so that standard paths lead to Qt's test locations and not to
    // the user's own data.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationName(QStringLiteral("Marlowen"));
    presentation::RegisterClasses();
    return bench::RunGuiBenchmarks(argc, argv);
}
