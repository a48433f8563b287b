// The application dialogs that must open or refresh at once:
//   AdvancedFilterUpdate   AdvancedFilterDialog::Update over a task filter of 500 criteria
//                          (a root group, 20 sub-groups and 480 comparisons of text, date,
//                          number and reference properties; budget 100 ms);
//   OpenOptionsDialog      building the options dialog with its four pages, the class list
//                          and both context-menu choosers (budget 300 ms).
// The program runs on Qt's offscreen platform with a main window and a new document.

#include <optional>
#include <string>

#include <QComboBox>
#include <QListWidget>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include "common/WindowBenchmarkMain.h"

#include "date/Date.h"
#include "domain/tasks/Task.h"
#include "gui/dialogs/OptionsDialog.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/panels/filters/AdvancedFilterDialog.h"
#include "gui/widgets/ActionSelectionWidget.h"
#include "presentation/filters/Criterion.h"
#include "presentation/filters/Filter.h"
#include "presentation/filters/ObjectFilter.h"

namespace mw::gui {
namespace {

using presentation::Criterion;
using Op = Criterion::Operator;

constexpr int kGroups = 20;
constexpr int kComparisonsPerGroup = 24;

/// A task filter of the project with 1 + 20 + 480 criteria, made once.
presentation::ObjectFilter& GetTaskFilter()
{
    static presentation::ObjectFilter* filter = [] {
        Transaction transaction = StartTransaction(TransactionFlags::None);
        auto* settingsFilter = domain::AnnounceCreated(new presentation::Filter(*GetSettings()));
        auto* objectFilter = domain::AnnounceCreated(new presentation::ObjectFilter(*settingsFilter));
        Criterion* root = domain::AnnounceCreated(new Criterion(*objectFilter, Op::AND));
        const date::Date now = date::Date::Now();
        for (int group = 0; group < kGroups; ++group) {
            Criterion* node = domain::AnnounceCreated(new Criterion(*root, group % 2 == 0 ? Op::AND : Op::OR));
            for (int i = 0; i < kComparisonsPerGroup; ++i) {
                switch (i % 4) {
                case 0:
                    domain::AnnounceCreated(
                        new Criterion(*node, "name", Op::CONTAINS, std::string("cut ") + std::to_string(i)));
                    break;
                case 1: domain::AnnounceCreated(new Criterion(*node, "startTime", Op::GREATER, now)); break;
                case 2: domain::AnnounceCreated(new Criterion(*node, "duration", Op::LESS, domain::Variant(1.0 * i))); break;
                default:
                    domain::AnnounceCreated(new Criterion(*node, "location.name", Op::EQUAL, std::string("Road")));
                    break;
                }
            }
        }
        transaction.Commit(QStringLiteral("filter"));
        return objectFilter;
    }();
    return *filter;
}

void AdvancedFilterUpdate(benchmark::State& state)
{
    AdvancedFilterDialog dialog(GetTaskFilter(), domain::Task::GetStaticClassId(), nullptr);
    for (auto _ : state) {
        dialog.Update();
    }
    int rows = 0;
    for (QTreeWidgetItemIterator it(&dialog.GetTree()); *it; ++it) {
        ++rows;
    }
    state.counters["rows"] = rows;
}
BENCHMARK(AdvancedFilterUpdate)->Unit(benchmark::kMillisecond);

void OpenOptionsDialog(benchmark::State& state)
{
    std::optional<OptionsDialog> dialog;
    for (auto _ : state) {
        dialog.emplace(nullptr);
        benchmark::DoNotOptimize(&*dialog);
        state.PauseTiming();
        state.counters["classes"] = dialog->GetClassBox().count();
        state.counters["available_commands"] = dialog->GetActionChooser().GetAvailableList()->count();
        dialog.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(OpenOptionsDialog)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mw::gui

int main(int argc, char** argv)
{
    // The options dialog's command chooser lists the program's registered commands.
    return mw::bench::RunWindowBenchmarks(argc, argv, true);
}
