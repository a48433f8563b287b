// The hot paths of the views:
//   SelectAllTasks      select-all of 70,000 tasks in the current view through SetSelection
//                       (the id map, the selection's log record, UpdateActions with the status
//                       summary), then the next Update's revalidation by object id; target
//                       under 100 ms. Run with the log going to /dev/null: the record is part of
//                       the cost.
//   PaintSelectedItems  one paint of a 1200 x 800 scene widget whose 5,000 items are all
//                       selected, outlines included; target under 16 ms. With outlines:0 the
//                       same paint without outlines, as printed (the scene's own drawing).
// The program runs on Qt's offscreen platform with a main window and a new document.

#include <memory>
#include <unordered_set>
#include <vector>

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QImage>
#include <QLocale>
#include <QPainter>

#include <benchmark/benchmark.h>

#include "common/WindowBenchmarkMain.h"

#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/SceneWidget.h"
#include "gui/views/View.h"
#include "presentation/RegisterClasses.h"
#include "presentation/views/GanttViewSettings.h"
#include "utils/Log.h"

namespace mw::gui {
namespace {

constexpr int kTaskCount = 70'000;
constexpr int kItemCount = 5'000;

/// A view with nothing of its own, so that only the base's work is measured.
class PlainView : public View {
public:
    PlainView() : View(presentation::GanttViewSettings::GetStaticClassId(), nullptr) {}
    const presentation::ViewSettings* GetViewSettings() const override { return nullptr; }
    presentation::ViewSettings* GetViewSettings() override { return nullptr; }
    ObjectSet GetSelectableObjects() const override { return ObjectSet(); }
    std::unordered_set<const domain::Object*> GetShownObjects() const override { return {}; }
};

const ObjectSet& GetTasks()
{
    static const ObjectSet tasks = [] {
        ObjectSet made;
        Transaction transaction = StartTransaction(TransactionFlags::None);
        domain::Project& project = *GetProject();
        // In summaries of a hundred, as plans are built.
        domain::Task* summary = nullptr;
        for (int i = 0; i < kTaskCount; ++i) {
            if (i % 100 == 0) {
                summary = new domain::Task(*project.rootTask());
                summary->NotifyCreated();
            }
            auto* task = new domain::Task(*summary);
            task->NotifyCreated();
            made.insert(task);
        }
        transaction.Commit(QStringLiteral("Tasks"));
        return made;
    }();
    return tasks;
}

void SelectAllTasks(benchmark::State& state)
{
    // log:0 drops the info records, to show what the selection's record costs.
    const utils::ScopedLogLevel logLevel(state.range(0) != 0 ? utils::kDefaultLogLevel : 3);
    const ObjectSet& tasks = GetTasks();
    PlainView view;
    GetMainWindow()->SetCurrentView(&view);
    for (auto _ : state) {
        state.PauseTiming();
        view.ResetSelection();
        state.ResumeTiming();
        view.SetSelection(tasks);
        benchmark::DoNotOptimize(view.Update());
        view.FinishUpdate();
    }
    GetMainWindow()->SetCurrentView(nullptr);
    state.counters["objects"] = static_cast<double>(tasks.size());
}
BENCHMARK(SelectAllTasks)->ArgName("log")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void PaintSelectedItems(benchmark::State& state)
{
    const bool outlines = state.range(0) != 0;
    QGraphicsScene scene;
    for (int i = 0; i < kItemCount; ++i) {
        auto* item = scene.addRect(QRectF((i % 100) * 12.0, (i / 100) * 16.0, 10.0, 12.0));
        item->setFlag(QGraphicsItem::ItemIsSelectable);
        item->setSelected(true);
    }
    SceneWidget widget(scene, nullptr);
    widget.resize(1200, 800);
    widget.SetSceneRect(QRectF(0, 0, 1200, 800));
    // Without outlines, as printed: the scene's own drawing, the baseline of the outlines.
    widget.SetPrinting(!outlines);
    QImage image(1200, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        widget.Render(&image);
        benchmark::ClobberMemory();
    }
    state.counters["selected"] = static_cast<double>(scene.selectedItems().size());
}
BENCHMARK(PaintSelectedItems)->ArgName("outlines")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mw::gui

int main(int argc, char** argv)
{
    return mw::bench::RunWindowBenchmarks(argc, argv);
}
