// The report view over the benchmarks' road (300 stretches, 5,000 tasks, 25,000 hauls) in a
// document's main window on Qt's offscreen platform, each refresh against the report's own
// MakeRows in the same run:
//   ReportHaulListMakeRows    MakeRows of a 10-column haul report, one row per haul.
//   ReportHaulListRefresh     The view's refresh of that report: MakeRows, the grid filled
//                             with the display values, the headers sized. Target at most
//                             2x ReportHaulListMakeRows.
//   ReportCrosstabMakeRows    MakeRows of a cross tabulation of the hauls: source material
//                             down the side, distance buckets across, summed quantities.
//   ReportCrosstabRefresh     The view's refresh of that report. Target at most 2x
//                             ReportCrosstabMakeRows.

#include <memory>
#include <string>

#include <QApplication>

#include <benchmark/benchmark.h>

#include "common/RoadProject.h"
#include "common/WindowBenchmarkMain.h"
#include "domain/locations/Haul.h"
#include "domain/project/Project.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/reports/ReportView.h"
#include "gui/views/DocumentViewManager.h"
#include "presentation/reports/Report.h"
#include "presentation/views/Settings.h"

namespace mw::gui {
namespace {

using presentation::Report;

struct Reports {
    Report* list = nullptr;
    Report* crosstab = nullptr;
};

/// The road and the two haul reports, built once into the window's document.
const Reports& BuildRoad()
{
    static Reports reports;
    if (reports.list != nullptr) {
        return reports;
    }
    domain::Project& project = *GetProject();
    Transaction transaction = StartTransaction(TransactionFlags::None);
    auto* earth = new domain::Material(project);
    earth->NotifyCreated();
    earth->name.Set("Earth");
    auto* fill = new domain::Material(project);
    fill->NotifyCreated();
    fill->name.Set("Fill");
    bench::RoadProject road;
    bench::BuildRoadLocations(project, road, 300);
    bench::BuildRoadTasks(project, road, 5000, 50, *earth, *fill, nullptr);
    bench::BuildRoadHauls(road, 25000);
    presentation::Settings& settings = *presentation::FindSettings(project);
    reports.list = new Report(settings);
    reports.list->NotifyCreated();
    reports.list->classId.Set(domain::Haul::GetStaticClassId());
    reports.list->useHierarchy.Set(false);
    reports.list->onlySummaries.Set(false);
    reports.list->columns.Set({"source", "destination", "sourceMaterial", "sourceStartStation", "sourceEndStation",
                               "destinationStartStation", "destinationEndStation", "quantity", "distance",
                               "startTime"});
    reports.crosstab = new Report(settings);
    reports.crosstab->NotifyCreated();
    reports.crosstab->classId.Set(domain::Haul::GetStaticClassId());
    reports.crosstab->useHierarchy.Set(false);
    reports.crosstab->onlySummaries.Set(false);
    reports.crosstab->columns.Set({"sourceMaterial", "distance", "quantity"});
    reports.crosstab->groupBy.Set({"sourceMaterial", "distance"});
    reports.crosstab->SetGroupInterval(
        "distance", {0.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0, 50000.0, std::string("...")});
    reports.crosstab->SetAggregate("quantity", Report::SUM);
    reports.crosstab->crosstab.Set(true);
    reports.crosstab->grandTotals.Set(true);
    transaction.Commit(QStringLiteral("Build road"));
    return reports;
}

void MakeRows(benchmark::State& state, Report& report)
{
    for (auto _ : state) {
        std::unique_ptr<Report::Row> root = report.MakeRows();
        benchmark::DoNotOptimize(root.get());
    }
}

void Refresh(benchmark::State& state, Report& report)
{
    DocumentViewManager manager(nullptr);
    QObject::disconnect(qApp, &QApplication::focusChanged, &manager, nullptr);
    ReportView view(manager, report);
    view.resize(1600, 900);
    for (auto _ : state) {
        view.Refresh();
    }
    state.counters["rows"] = view.GetGrid()->GetRowCount();
}

void ReportHaulListMakeRows(benchmark::State& state)
{
    MakeRows(state, *BuildRoad().list);
}
void ReportHaulListRefresh(benchmark::State& state)
{
    Refresh(state, *BuildRoad().list);
}
void ReportCrosstabMakeRows(benchmark::State& state)
{
    MakeRows(state, *BuildRoad().crosstab);
}
void ReportCrosstabRefresh(benchmark::State& state)
{
    Refresh(state, *BuildRoad().crosstab);
}

BENCHMARK(ReportHaulListMakeRows)->Unit(benchmark::kMillisecond);
BENCHMARK(ReportHaulListRefresh)->Unit(benchmark::kMillisecond);
BENCHMARK(ReportCrosstabMakeRows)->Unit(benchmark::kMillisecond);
BENCHMARK(ReportCrosstabRefresh)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mw::gui

int main(int argc, char** argv)
{
    return mw::bench::RunWindowBenchmarks(argc, argv);
}
