// The hot paths of the table widget over a grid of 20,000 rows x 15 columns whose rows
// form a four-level tree (every 1st row top level, then levels 1, 2, 3 below it):
//   TableRebuild       BeginUpdate, filling every cell, the row tree, EndUpdate with the
//                      hierarchy update (target 300 ms);
//   TreeSort           sorting the tree by a number column, subtrees kept (target 300 ms);
//   MatchAll           every cell whose text contains "7", from the first cell, wrapping;
//   ReplaceAll         "Road" for "Cut" in the text column, and back;
//   Paste              a 10,000 x 10 block of numbers from the clipboard (target 1 s);
//   ExportToExcel      the formatted grid written as a workbook (target 3 s); its counter
//                      bytes is the size of the written file.
// The program runs on Qt's offscreen platform with a main window and a new document.

#include <memory>

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "common/WindowBenchmarkMain.h"

#include "gui/document/Document.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/shell/MainWindow.h"
#include "gui/tables/TableWidget.h"
#include "presentation/RegisterClasses.h"

namespace mw::gui {
namespace {

constexpr int kRows = 20'000;
constexpr int kColumns = 15;
constexpr int kPasteRows = 10'000;
constexpr int kPasteColumns = 10;

/// Column 0 the row's name, column 1 the tree, column 2 a text, the others numbers; every
/// tenth row bold, every seventh on a coloured background.
void Fill(TableWidget& table)
{
    table.BeginUpdate();
    table.SetColumnCount(kColumns);
    for (int row = 0; row < kRows; ++row) {
        table.SetData(row, 0, QStringLiteral("Task %1").arg(row));
        table.SetItemData(row, 1, HierarchyItem{QStringLiteral("Part %1").arg(row % 97), 0, false, true});
        table.SetData(row, 2, row % 3 == 0 ? QStringLiteral("Cut %1").arg(row) : QStringLiteral("Fill %1").arg(row));
        for (int column = 3; column < kColumns; ++column) {
            table.SetData(row, column, (row * 31 + column * 17) % 1000 / 10.0);
        }
        if (row % 10 == 0) {
            table.SetBold(row, 0, true);
        }
        if (row % 7 == 0) {
            table.SetBackground(row, 2, QColor(220, 235, 255));
        }
        const int level = row % 4;
        if (level > 0) {
            table.SetRowParent(row, row - 1);
        }
    }
    table.EndUpdate();
}

/// One table for all benchmarks, filled once.
TableWidget& GetTable()
{
    static TableWidget* table = [] {
        auto* created = new TableWidget;
        created->SetColumnType(1, qMetaTypeId<HierarchyItem>());
        created->resize(1200, 800);
        Fill(*created);
        return created;
    }();
    return *table;
}

void TableRebuild(benchmark::State& state)
{
    TableWidget table;
    table.SetColumnType(1, qMetaTypeId<HierarchyItem>());
    for (auto _ : state) {
        Fill(table);
    }
    state.counters["rows"] = table.GetRowCount();
}
BENCHMARK(TableRebuild)->Unit(benchmark::kMillisecond);

void TreeSort(benchmark::State& state)
{
    TableWidget& table = GetTable();
    bool ascending = true;
    for (auto _ : state) {
        table.SortByColumn(4, ascending ? Qt::AscendingOrder : Qt::DescendingOrder, {});
        ascending = !ascending;
    }
}
BENCHMARK(TreeSort)->Unit(benchmark::kMillisecond);

void MatchAll(benchmark::State& state)
{
    StandardItemModel& model = GetTable().GetModel();
    qsizetype hits = 0;
    for (auto _ : state) {
        hits = model.Match(model.index(0, 0), Qt::EditRole, QStringLiteral("7"), -1,
                           Qt::MatchContains | Qt::MatchWrap, 1)
                   .size();
    }
    state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(MatchAll)->Unit(benchmark::kMillisecond);

void ReplaceAll(benchmark::State& state)
{
    TableWidget& table = GetTable();
    for (auto _ : state) {
        table.ReplaceAll(QStringLiteral("Cut"), QStringLiteral("Road"), Qt::MatchContains);
        table.ReplaceAll(QStringLiteral("Road"), QStringLiteral("Cut"), Qt::MatchContains);
    }
}
BENCHMARK(ReplaceAll)->Unit(benchmark::kMillisecond);

void Paste(benchmark::State& state)
{
    QString text;
    for (int row = 0; row < kPasteRows; ++row) {
        for (int column = 0; column < kPasteColumns; ++column) {
            text += QString::number((row + column) % 500 * 0.5);
            text += column + 1 < kPasteColumns ? QLatin1Char('\t') : QLatin1Char('\n');
        }
    }
    QApplication::clipboard()->setText(text);
    TableWidget table;
    table.SetColumnCount(kPasteColumns);
    for (int column = 0; column < kPasteColumns; ++column) {
        table.SetColumnType(column, QMetaType::Double);
    }
    table.SetRowCount(1);
    for (auto _ : state) {
        table.clearSelection();
        table.SelectRange(0, 0, 0, 0, true);
        table.PasteFromClipboard();
    }
    state.counters["rows"] = table.GetRowCount();
}
BENCHMARK(Paste)->Unit(benchmark::kMillisecond);

void ExportToExcel(benchmark::State& state)
{
    TableWidget& table = GetTable();
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("grid.xlsx"));
    for (auto _ : state) {
        table.ExportToExcel(fileName, 255, 2);
    }
    state.counters["bytes"] = static_cast<double>(QFileInfo(fileName).size());
}
BENCHMARK(ExportToExcel)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mw::gui

int main(int argc, char** argv)
{
    return mw::bench::RunWindowBenchmarks(argc, argv);
}
