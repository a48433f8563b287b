// The Excel export of a graphical view's grid of 10,000 rows x 20 columns (a name, a text
// and 18 numbers per row), against the same cells written with libxlsxwriter alone:
//   GridExport         the GUI-thread snapshot of the grid and the workbook written from it,
//                      as the view's export does without its dialogs;
//   GridSnapshot       the snapshot alone, the part of the export that runs on the GUI thread;
//   LibraryAlone       the same values and number format straight into the library.
// The target is GridExport at most 1.5 times LibraryAlone.

#include <string>

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include "common/WindowBenchmarkMain.h"

#include "domain/project/Project.h"
#include "gui/foundation/Global.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/tables/ExcelExport.h"
#include "gui/views/DocumentViewManager.h"
#include "presentation/views/MassCurveViewSettings.h"
#include "presentation/views/Settings.h"

namespace mw::gui {
namespace {

constexpr int kRows = 10'000;
constexpr int kColumns = 20;

double CellNumber(int row, int column)
{
    return (row * 31 + column * 17) % 1000 / 10.0;
}

/// A grid-only view whose rows are the benchmark's cells.
class GridView : public GraphicalView {
public:
    explicit GridView(DocumentViewManager& manager)
        : GraphicalView(manager, presentation::MassCurveViewSettings::GetStaticClassId(), GridFeature)
    {
    }

    const presentation::ViewSettings* GetViewSettings() const override { return Settings(); }
    presentation::ViewSettings* GetViewSettings() override { return Settings(); }

protected:
    void UpdateGridHeaders() override {}
    void UpdateGridContents() override
    {
        Table& grid = *GetGrid();
        grid.SetColumnCount(kColumns);
        for (int row = 0; row < kRows; ++row) {
            grid.SetData(row, 0, QStringLiteral("Task %1").arg(row));
            grid.SetData(row, 1, row % 3 == 0 ? QStringLiteral("Cut") : QStringLiteral("Fill"));
            for (int column = 2; column < kColumns; ++column) {
                grid.SetData(row, column, CellNumber(row, column));
            }
        }
    }

private:
    presentation::MassCurveViewSettings* Settings() const
    {
        domain::Project* project = GetProject();
        return project != nullptr ? presentation::FindSettings(*project)->massCurveViewSettings() : nullptr;
    }
};

void GridExport(benchmark::State& state)
{
    DocumentViewManager manager(nullptr);
    GridView view(manager);
    view.Refresh();
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("grid.xlsx"));
    for (auto _ : state) {
        const ExcelSheetSnapshot snapshot = view.GetGrid()->MakeExcelSnapshot(TableWidget::ExportLastRow, 2);
        WriteExcelWorkbook(snapshot, fileName);
    }
    state.counters["cells"] = static_cast<double>(kRows) * kColumns;
}
BENCHMARK(GridExport)->Unit(benchmark::kMillisecond);

void GridSnapshot(benchmark::State& state)
{
    DocumentViewManager manager(nullptr);
    GridView view(manager);
    view.Refresh();
    for (auto _ : state) {
        benchmark::DoNotOptimize(view.GetGrid()->MakeExcelSnapshot(TableWidget::ExportLastRow, 2));
    }
}
BENCHMARK(GridSnapshot)->Unit(benchmark::kMillisecond);

void LibraryAlone(benchmark::State& state)
{
    QTemporaryDir folder;
    const std::string fileName = folder.filePath(QStringLiteral("alone.xlsx")).toStdString();
    for (auto _ : state) {
        lxw_workbook* workbook = workbook_new(fileName.c_str());
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
        lxw_format* number = workbook_add_format(workbook);
        format_set_num_format(number, "0.00");
        for (int row = 0; row < kRows; ++row) {
            const auto r = static_cast<lxw_row_t>(row);
            const std::string name = "Task " + std::to_string(row);
            worksheet_write_string(sheet, r, 0, name.c_str(), nullptr);
            worksheet_write_string(sheet, r, 1, row % 3 == 0 ? "Cut" : "Fill", nullptr);
            for (int column = 2; column < kColumns; ++column) {
                worksheet_write_number(sheet, r, static_cast<lxw_col_t>(column), CellNumber(row, column), number);
            }
        }
        if (workbook_close(workbook) != LXW_NO_ERROR) {
            state.SkipWithError("workbook_close failed");
        }
    }
    state.counters["cells"] = static_cast<double>(kRows) * kColumns;
}
BENCHMARK(LibraryAlone)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mw::gui

int main(int argc, char** argv)
{
    return mw::bench::RunWindowBenchmarks(argc, argv);
}
