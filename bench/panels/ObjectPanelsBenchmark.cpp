// The object dialog's panels on the road project (5,000 tasks in summaries of 50, 300
// locations, 25,000 hauls) with 100 resources in groups of ten and 30 haul resources:
//   ObjectFilterUpdateTaskPage     the filter's task page rebuilt (target 100 ms).
//   IncludeCheckedOver1000Rows     Include ticked on one of 1,000 selected rows of that page,
//                                  the picks and the page's rebuild (target 100 ms).
//   CenterlineTableRebuild         the centerline table of a location with 10,000 points
//                                  filled (target 200 ms).
//   CenterlineTableEdit            one easting edited in that table, which reads the whole
//                                  table back, and the rebuild after it (target 200 ms).
//   LocationLayoutUpdate           the layout page rebuilt over 300 main layouts with 1,000
//                                  side layouts (target 100 ms).
//   ResourceUnitsEditorOpened      the units table of a resource group filled and the editor
//                                  of its empty row opened, the cycle test included (target
//                                  50 ms).
// The program runs on Qt's offscreen platform with a main window and a new document.

#include <string>
#include <vector>

#include <QCoreApplication>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include "common/DocumentRoad.h"
#include "common/WindowBenchmarkMain.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "domain/scheduling/HaulResource.h"
#include "domain/scheduling/Resource.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/Global.h"
#include "gui/panels/filters/ObjectFilterWidget.h"
#include "gui/panels/locations/LocationCenterlineWidget.h"
#include "gui/panels/locations/LocationLayoutWidget.h"
#include "gui/panels/resources/ResourceUnitsWidget.h"
#include "gui/tables/KernelTableWidget.h"
#include "presentation/filters/Filter.h"
#include "presentation/filters/ObjectFilter.h"
#include "presentation/charts/LocationLayout.h"
#include "presentation/views/Settings.h"

namespace mw::gui {
namespace {

// The benchmarks share one project, built on the first call of BuildProject and then reused, so an
// edit that one of them leaves behind is seen by those after it. Each makes its own widget on a
// part of that project, drives it in the timed loop and tests that the work took place, since a
// page that stayed empty would give a fine but worthless time. BuildDocumentRoad is given no size,
// so the tests against kRoad hold only while it builds a road of these default sizes.
constexpr bench::RoadSize kRoad{};
constexpr int kResources = 100;
// Must divide kResources: the member loop runs to group + 9 without a bounds test, so 105
// resources would index past the end.
constexpr int kGroupSize = 10;
constexpr int kHaulResources = 30;
constexpr int kCenterlinePoints = 10'000;
constexpr int kSelectedRows = 1'000;
constexpr int kSideLayouts = 1'000;

// Plain pointers to objects of the document and its settings; the fixture deletes none of them,
// and they must live as long as the benchmarks run.
struct Fixture {
    presentation::Filter* filter = nullptr;
    domain::Location* longLocation = nullptr;
    domain::Resource* group = nullptr;
    presentation::LocationLayout* layout = nullptr;
};

const Fixture& BuildProject()
{
    // The static initializer runs once per process, so the cost of the build falls outside the
    // timed loops, which start after the call.
    static const Fixture fixture = [] {
        Fixture built;
        // The callback fills built by reference, and built is returned right after the call, so
        // the callback has to run before BuildDocumentRoad returns.
        bench::BuildDocumentRoad([&built](domain::Project& project, bench::RoadProject& road) {
            std::vector<domain::Resource*> resources;
            for (int i = 0; i < kResources; ++i) {
                auto* resource = domain::AnnounceCreated(new domain::Resource(project));
                resource->name.Set("Resource " + std::to_string(i));
                resources.push_back(resource);
            }
            // Every tenth resource is a group of the nine after it; the groups nest in a chain.
            for (int group = 0; group < kResources; group += kGroupSize) {
                for (int member = group + 1; member < group + kGroupSize; ++member) {
                    resources[group]->SetResourceUnits(resources[member], 2.0);
                }
                // The last group, 90, has no successor: 90 + 10 is not below 100, and the test
                // keeps the index in range. The chain runs 0, 10, 20 and so on to 90.
                if (group + kGroupSize < kResources) {
                    resources[group]->SetResourceUnits(resources[group + kGroupSize], 1.0);
                }
            }
            for (int i = 0; i < kHaulResources; ++i) {
                auto* haulResource = domain::AnnounceCreated(new domain::HaulResource(project));
                haulResource->name.Set("Haul resource " + std::to_string(i));
                // Haul resources 0, 3, 6 up to 27, ten of the thirty, go to resource 50.
                if (i % 3 == 0) {
                    resources[kGroupSize * 5]->AddHaulResource(haulResource);
                }
            }
            // Resource 50 sits inside the chain: it holds 51 to 59 and group 60, which leads on to
            // 90, and is itself a member of 40. A cycle test thus has groups to follow on both
            // sides.
            built.group = resources[kGroupSize * 5];

            built.filter = new presentation::Filter(*GetSettings());
            built.filter->NotifyCreated();
            auto* objectFilter = new presentation::ObjectFilter(*built.filter);
            objectFilter->NotifyCreated();
            built.filter->SetFilterForClass(domain::Task::GetStaticClassId(), objectFilter);

            built.layout = new presentation::LocationLayout(*GetSettings());
            built.layout->NotifyCreated();
            std::vector<presentation::LocationLayout*> mains;
            for (const domain::Location* location : road.locations) {
                mains.push_back(new presentation::LocationLayout(*built.layout, *location));
                mains.back()->NotifyCreated();
            }
            // Spreads the side layouts evenly: with 300 mains, the first 100 get four and the
            // others three. The location is offset by 1 plus the number of full turns, so a main
            // never gets its own location or the same one twice. For example, i = 0 puts location
            // 1 under main 0, i = 300 puts location 2 there, and i = 999 puts location 103 under
            // main 99.
            for (int i = 0; i < kSideLayouts; ++i) {
                const std::size_t main = static_cast<std::size_t>(i) % mains.size();
                const domain::Location& side = *road.locations[(main + 1 + static_cast<std::size_t>(i) / mains.size()) %
                                                               road.locations.size()];
                (new presentation::LocationLayout(*mains[main], side))->NotifyCreated();
            }

            built.longLocation = domain::AnnounceCreated(new domain::Location(project));
            domain::Location::Centerline centerline;
            for (int i = 0; i < kCenterlinePoints; ++i) {
                // Point 8 gets the key 80 and the coordinates 80 and 1.5. The keys are all
                // different, so no point is dropped and the row tests can count on 10,000.
                centerline.emplace(10.0 * i, geometry::Point{10.0 * i, (i % 7) * 1.5});
            }
            built.longLocation->centerline.Set(centerline);
        });
        return built;
    }();
    return fixture;
}

void BM_ObjectFilterUpdateTaskPage(benchmark::State& state)
{
    const Fixture& fixture = BuildProject();
    ObjectFilterWidget page(*fixture.filter, domain::Task::GetStaticClassId(), nullptr);
    for (auto _ : state) {
        page.Update();
        benchmark::DoNotOptimize(page.GetListedObjects().size());
    }
    // A lower bound, so further rows beside the tasks do not fail the test.
    if (page.GetListedObjects().size() < static_cast<std::size_t>(kRoad.tasks)) {
        state.SkipWithError("the page did not list the tasks");
    }
}
BENCHMARK(BM_ObjectFilterUpdateTaskPage)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Only the tick and the event handling after it are timed; the selection, the test and the way
// back to an unpicked page are not.
void BM_IncludeCheckedOver1000Rows(benchmark::State& state)
{
    const Fixture& fixture = BuildProject();
    ObjectFilterWidget page(*fixture.filter, domain::Task::GetStaticClassId(), nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        {
            // The object dialog's transaction, taken back after each round.
            Transaction transaction = StartTransaction(TransactionFlags::None);
            QTreeWidget& tree = page.GetTree();
            tree.clearSelection();
            int selected = 0;
            QTreeWidgetItem* last = nullptr;
            // Walks the tree in display order, children included, and stops after 1,000 rows. The
            // page must list that many, as the test below wants exactly 1,000 picks.
            for (QTreeWidgetItemIterator it(&tree); *it != nullptr && selected < kSelectedRows; ++it, ++selected) {
                (*it)->setSelected(true);
                last = *it;
            }
            state.ResumeTiming();
            last->setCheckState(1, Qt::Checked);
            // Inside the timed part, so that updates the tick has queued are counted too.
            QCoreApplication::processEvents();
            state.PauseTiming();
            const presentation::ObjectFilter* objectFilter =
                fixture.filter->GetFilterForClass(domain::Task::GetStaticClassId());
            // Read while the transaction is still open, because its end takes the picks back. An
            // exact count also shows that none were left from the round before.
            if (objectFilter->cherries().size() != kSelectedRows) {
                state.SkipWithError("the selected rows were not picked");
            }
        }
        // Brings the page back in line with the filter once the picks are gone, so the next round
        // starts from the same state.
        page.Update();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_IncludeCheckedOver1000Rows)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_CenterlineTableRebuild(benchmark::State& state)
{
    const Fixture& fixture = BuildProject();
    LocationCenterlineWidget page(*fixture.longLocation, nullptr);
    // Runs what the new page has queued, so the first round does not pay for it.
    QCoreApplication::processEvents();
    for (auto _ : state) {
        // This only queues the update; the event loop below carries it out, so both belong to the
        // round.
        page.GetTable().ScheduleUpdate();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(page.GetTable().GetRowCount());
    }
    // One row for each point and one more: 10,001.
    if (page.GetTable().GetRowCount() != kCenterlinePoints + 1) {
        state.SkipWithError("the table did not fill");
    }
}
BENCHMARK(BM_CenterlineTableRebuild)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_CenterlineTableEdit(benchmark::State& state)
{
    const Fixture& fixture = BuildProject();
    LocationCenterlineWidget page(*fixture.longLocation, nullptr);
    QCoreApplication::processEvents();
    KernelTableWidget& table = page.GetTable();
    // Grows by one each round, so every edit writes a value the cell does not yet hold. Nothing
    // here takes the edits back.
    double easting = 0.5;
    for (auto _ : state) {
        table.GetModel().setData(table.GetModel().index(kCenterlinePoints / 2, 1), easting, Qt::EditRole);
        QCoreApplication::processEvents();
        easting += 1.0;
    }
    // Compares the number of rows only, as a point lost while the table is read back would shorten
    // it.
    if (table.GetRowCount() != kCenterlinePoints + 1) {
        state.SkipWithError("the edit lost points");
    }
}
BENCHMARK(BM_CenterlineTableEdit)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_LocationLayoutUpdate(benchmark::State& state)
{
    const Fixture& fixture = BuildProject();
    LocationLayoutWidget page(*fixture.layout, nullptr);
    for (auto _ : state) {
        page.Update();
        benchmark::DoNotOptimize(page.GetTree().topLevelItemCount());
    }
    // Counts top-level items, so the side layouts do not enter into it.
    if (page.GetTree().topLevelItemCount() != kRoad.locations) {
        state.SkipWithError("the page did not list the main layouts");
    }
}
BENCHMARK(BM_LocationLayoutUpdate)->Unit(benchmark::kMillisecond)->MinTime(1.0);

/// Opens the editor of the empty row's resource cell, as a click into it does.
class UnitsTable : public ResourceUnitsWidget {
public:
    using ResourceUnitsWidget::ResourceUnitsWidget;

    bool OpenResourceEditor()
    {
        // The row count is read at the time of the call, so the table must be filled before.
        // AllEditTriggers matches whichever triggers the view has set, and the result tells
        // whether an editor opened.
        return edit(GetModel().index(GetRowCount() - 1, 0), QAbstractItemView::AllEditTriggers, nullptr);
    }
};

void BM_ResourceUnitsEditorOpened(benchmark::State& state)
{
    const Fixture& fixture = BuildProject();
    for (auto _ : state) {
        // A new table each round, since the editor stays open until the table is destroyed;
        // building, showing and destroying it are part of the time.
        UnitsTable table(*fixture.group, nullptr);
        table.resize(800, 400);
        table.show();
        QCoreApplication::processEvents();
        if (!table.OpenResourceEditor()) {
            state.SkipWithError("the editor did not open");
            // SkipWithError does not leave the loop body by itself.
            break;
        }
        benchmark::DoNotOptimize(table.GetRowCount());
    }
}
BENCHMARK(BM_ResourceUnitsEditorOpened)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
}  // namespace mw::gui

int main(int argc, char** argv)
{
    return mw::bench::RunWindowBenchmarks(argc, argv);
}
