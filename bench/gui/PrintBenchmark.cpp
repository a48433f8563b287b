// The print dialog:
//   PrintTabEdit  one edit in the "Page" tab (the magnification, 100 % and 110 % in turn) on
//                 the Gantt view of 3,000 planned tasks with the scaling 3 x 3, from the tab's
//                 commit to the regenerated preview, which renders every page of the range
//                 once; target under 1 s. With range:0 the preview holds the whole document
//                 (its rows need many pages down), with range:9 the page range 1-9, three
//                 pages across and three down. The counter "pages" is the preview's count.
// The program runs on Qt's offscreen platform with a main window and a new document.

#include <string>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QSpinBox>

#include <benchmark/benchmark.h>

#include "common/WindowBenchmarkMain.h"

#include "date/Date.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/dialogs/print/PrintDialog.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/schedule/GanttView.h"
#include "gui/views/DocumentViewManager.h"
#include "presentation/reports/PrintSettings.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/Settings.h"

namespace mw::gui {
namespace {

constexpr int kTaskCount = 3'000;

/// The plan: summaries of a hundred tasks, each task a week long, a day after the one before;
/// the print settings spread the view over three pages across and three down.
void MakePlan()
{
    Transaction transaction = StartTransaction(TransactionFlags::None);
    domain::Project& project = *GetProject();
    presentation::Settings& settings = *presentation::FindSettings(project);
    settings.ganttViewSettings()->columns.Set({"name"});
    settings.printSettings()->horizontalScaling.Set(3);
    settings.printSettings()->verticalScaling.Set(3);
    domain::Task* summary = nullptr;
    const date::Date start(2024, 3, 4);
    for (int i = 0; i < kTaskCount; ++i) {
        if (i % 100 == 0) {
            summary = new domain::Task(*project.rootTask());
            summary->NotifyCreated();
            summary->name.Set("Section " + std::to_string(i / 100 + 1));
        }
        auto* task = new domain::Task(*summary);
        task->NotifyCreated();
        task->name.Set("Task " + std::to_string(i + 1));
        task->startTime.Set(date::Date(start).AddDays(i % 200));
        task->finishTime.Set(date::Date(start).AddDays(i % 200 + 7));
    }
    transaction.Commit(QStringLiteral("Plan"));
}

QSpinBox* FindField(const QWidget& widget, const QString& label)
{
    for (const QLabel* candidate : widget.findChildren<QLabel*>()) {
        if (candidate->text() == label) {
            return qobject_cast<QSpinBox*>(candidate->buddy());
        }
    }
    return nullptr;
}

void PrintTabEdit(benchmark::State& state)
{
    static const bool planned = (MakePlan(), true);
    benchmark::DoNotOptimize(planned);
    DocumentViewManager manager(nullptr);
    GanttView view(manager);
    view.resize(1200, 800);
    view.show();
    view.Refresh();
    PrintDialog dialog(*presentation::FindSettings(*GetProject())->printSettings(), &view, nullptr);
    QSpinBox* magnification = FindField(dialog, QStringLiteral("Magnification:"));
    if (magnification == nullptr) {
        state.SkipWithError("no magnification field");
        return;
    }
    if (state.range(0) > 0) {
        for (QLineEdit* edit : dialog.findChildren<QLineEdit*>()) {
            if (edit->placeholderText().startsWith(QStringLiteral("Enter page number"))) {
                edit->setText(QStringLiteral("1-%1").arg(state.range(0)));
            }
        }
    }
    for (auto _ : state) {
        // Always a change: the other of the two values.
        magnification->setValue(magnification->value() == 100 ? 110 : 100);
    }
    state.counters["pages"] = static_cast<double>(dialog.findChild<QPrintPreviewWidget*>()->pageCount());
}
BENCHMARK(PrintTabEdit)->ArgName("range")->Arg(0)->Arg(9)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mw::gui

int main(int argc, char** argv)
{
    return mw::bench::RunWindowBenchmarks(argc, argv);
}
