// The Excel quantity import at the size of a road's quantity workbook: 5,000 rows of
// station ranges in 50 sections, 40 quantity columns of one material each.
//
// Rows:
//   BM_ReadWorkbook    the workbook reader alone (unzip, parse, cells), the yardstick;
//   BM_OpenAndDetect   the importer's construction as the import page makes it: reading,
//                      the layout guess and the first status of every sheet (budget 2 s);
//   BM_UpdateStatus    the trial import the page runs after every edit of a setting, here
//                      with the sections as locations and two station columns, so that each
//                      of the 2,000 tasks collects 100 station ranges (budget 300 ms);
//   BM_UpdateStatusWide a sparse sheet that a workbook from anywhere may be: 2,000 quantity
//                      columns over 50,000 rows with one amount each, as areas (0) and as
//                      points (1). Its cost should follow the cells, not columns x rows.
//   BM_ImportWide      the import into a project of a sheet of 2,048 to 16,384 quantity
//                      columns, each of its own material, with one amount in each of two rows of
//                      one area: a task per column, all of one location, under one summary.
//                      Its time per column should stay flat.
// The importer rows report `x_read`, their time over the reader's of the same run.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "importexport/excel/ExcelQuantityImporter.h"
#include "importexport/excel/XlsxWorkbook.h"
#include "presentation/RegisterClasses.h"
#include "serialization/StateManager.h"
#include "serialization/Transaction.h"
#include "utils/Log.h"

namespace {

using namespace mw;
using Importer = importexport::ExcelQuantityImporter;

constexpr int kRows = 5000;
constexpr int kQuantityColumns = 40;
constexpr int kRowsPerSection = 100;
constexpr double kStationStep = 20.0;

/// The workbook, written once per process and removed at exit.
const std::string& GetWorkbook()
{
    static const std::string path = [] {
        const char* folder = std::getenv("TMPDIR");
        std::string file = std::string(folder != nullptr ? folder : "/tmp") + "/bench_excel_import." +
                           std::to_string(getpid()) + ".xlsx";
        lxw_workbook* workbook = workbook_new(file.c_str());
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Quantities");
        worksheet_write_string(sheet, 0, 0, "Section", nullptr);
        worksheet_write_string(sheet, 0, 1, "From", nullptr);
        worksheet_write_string(sheet, 0, 2, "To", nullptr);
        worksheet_write_string(sheet, 1, 1, "m", nullptr);
        worksheet_write_string(sheet, 1, 2, "m", nullptr);
        for (int c = 0; c < kQuantityColumns; ++c) {
            const std::string material = "Material " + std::to_string(c + 1);
            worksheet_write_string(sheet, 0, lxw_col_t(3 + c), material.c_str(), nullptr);
            worksheet_write_string(sheet, 1, lxw_col_t(3 + c), c % 2 == 0 ? "m3" : "t", nullptr);
        }
        for (int r = 0; r < kRows; ++r) {
            const auto row = lxw_row_t(2 + r);
            const std::string section = "Section " + std::to_string(r / kRowsPerSection + 1);
            worksheet_write_string(sheet, row, 0, section.c_str(), nullptr);
            worksheet_write_number(sheet, row, 1, r * kStationStep, nullptr);
            worksheet_write_number(sheet, row, 2, (r + 1) * kStationStep, nullptr);
            for (int c = 0; c < kQuantityColumns; ++c) {
                worksheet_write_number(sheet, row, lxw_col_t(3 + c), 10.0 + double((r * 7 + c * 13) % 90), nullptr);
            }
        }
        if (workbook_close(workbook) != LXW_NO_ERROR) {
            throw std::runtime_error("cannot write " + file);
        }
        std::atexit([] { std::remove(GetWorkbook().c_str()); });
        return file;
    }();
    return path;
}

constexpr int kWideColumns = 2000;
constexpr int kWideRows = 50000;

/// The sparse sheet: column A holds area names (areas) or stations (points).
const std::string& GetWideWorkbook(bool points)
{
    static std::string paths[2];
    std::string& path = paths[points ? 1 : 0];
    if (!path.empty()) {
        return path;
    }
    const char* folder = std::getenv("TMPDIR");
    path = std::string(folder != nullptr ? folder : "/tmp") + "/bench_excel_wide" + (points ? "_points." : ".") +
           std::to_string(getpid()) + ".xlsx";
    lxw_workbook* workbook = workbook_new(path.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Wide");
    worksheet_write_string(sheet, 0, 0, points ? "Station" : "Area", nullptr);
    for (int c = 1; c <= kWideColumns; ++c) {
        const std::string material = "Material " + std::to_string(c);
        worksheet_write_string(sheet, 0, lxw_col_t(c), material.c_str(), nullptr);
        worksheet_write_string(sheet, 1, lxw_col_t(c), "m3", nullptr);
    }
    for (int r = 0; r < kWideRows; ++r) {
        const auto row = lxw_row_t(2 + r);
        if (points) {
            worksheet_write_number(sheet, row, 0, r * kStationStep, nullptr);
        } else {
            const std::string area = "Area " + std::to_string(r / 10 + 1);
            worksheet_write_string(sheet, row, 0, area.c_str(), nullptr);
        }
        worksheet_write_number(sheet, row, lxw_col_t(1 + r % kWideColumns), 5.0, nullptr);
    }
    if (workbook_close(workbook) != LXW_NO_ERROR) {
        throw std::runtime_error("cannot write " + path);
    }
    std::atexit([] {
        for (const std::string& written : paths) {
            if (!written.empty()) {
                std::remove(written.c_str());
            }
        }
    });
    return path;
}

/// A sheet of `columns` materials, one column each, with an amount in both rows of one area.
std::string WriteMaterialColumnsWorkbook(int columns)
{
    const char* folder = std::getenv("TMPDIR");
    std::string path = std::string(folder != nullptr ? folder : "/tmp") + "/bench_excel_columns_" +
                       std::to_string(columns) + "." + std::to_string(getpid()) + ".xlsx";
    lxw_workbook* workbook = workbook_new(path.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Columns");
    worksheet_write_string(sheet, 0, 0, "Area", nullptr);
    worksheet_write_string(sheet, 2, 0, "North", nullptr);
    worksheet_write_string(sheet, 3, 0, "North", nullptr);
    for (int c = 1; c <= columns; ++c) {
        const std::string material = "Material " + std::to_string(c);
        worksheet_write_string(sheet, 0, lxw_col_t(c), material.c_str(), nullptr);
        worksheet_write_string(sheet, 1, lxw_col_t(c), "m3", nullptr);
        worksheet_write_number(sheet, 2, lxw_col_t(c), 10.0 + c % 7, nullptr);
        worksheet_write_number(sheet, 3, lxw_col_t(c), 20.0 + c % 5, nullptr);
    }
    if (workbook_close(workbook) != LXW_NO_ERROR) {
        throw std::runtime_error("cannot write " + path);
    }
    return path;
}

double g_readSeconds = 0;

void BM_ReadWorkbook(benchmark::State& state)
{
    const std::string& path = GetWorkbook();
    double best = 1e9;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        importexport::XlsxWorkbook workbook(path);
        benchmark::DoNotOptimize(workbook.GetSheetCount());
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.counters["cells"] = double(workbook.GetSheet(0).GetCells().size());
    }
    g_readSeconds = best;
}

void ReportRatio(benchmark::State& state, double seconds)
{
    if (g_readSeconds > 0) {
        state.counters["x_read"] = seconds / double(state.iterations()) / g_readSeconds;
    }
}

void BM_OpenAndDetect(benchmark::State& state)
{
    const std::string& path = GetWorkbook();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Importer importer({path});
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const Importer::SheetId sheet{path, 0};
        if (importer.GetSettings(sheet).columnTypes.size() != std::size_t(3 + kQuantityColumns)) {
            state.SkipWithError("the layout was not detected");
        }
        state.counters["status"] = importer.GetStatus(sheet);
    }
    ReportRatio(state, seconds);
}

void BM_UpdateStatus(benchmark::State& state)
{
    const std::string& path = GetWorkbook();
    Importer importer({path});
    const Importer::SheetId sheet{path, 0};
    Importer::Settings& settings = importer.GetSettings(sheet);
    settings.columnTypes[2] = Importer::ColumnType::STATION;
    settings.columnTypes[3] = Importer::ColumnType::STATION;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        importer.UpdateStatus(sheet);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (importer.GetStatus(sheet) != Importer::READY) {
        state.SkipWithError("the trial import found no quantities");
    }
    ReportRatio(state, seconds);
}

void BM_UpdateStatusWide(benchmark::State& state)
{
    const std::string& path = GetWideWorkbook(state.range(0) != 0);
    Importer importer({path});
    const Importer::SheetId sheet{path, 0};
    if (importer.GetSettings(sheet).columnTypes.size() != std::size_t(1 + kWideColumns)) {
        state.SkipWithError("the layout was not detected");
    }
    for (auto _ : state) {
        importer.UpdateStatus(sheet);
    }
    if (importer.GetStatus(sheet) != Importer::READY) {
        state.SkipWithError("the trial import found no quantities");
    }
}

void BM_ImportWide(benchmark::State& state)
{
    const int columns = int(state.range(0));
    const std::string path = WriteMaterialColumnsWorkbook(columns);
    {
        Importer importer({path});
        const Importer::SheetId sheet{path, 0};
        if (importer.GetStatus(sheet) != Importer::READY) {
            state.SkipWithError("the sheet cannot be imported");
        }
        for (auto _ : state) {
            auto manager = std::make_unique<serialization::StateManager>(domain::Project::GetStaticClassId(), 0);
            auto transaction = std::make_unique<serialization::Transaction>(manager->GetTransactionManager());
            auto* project = domain::AnnounceCreated(new domain::Project(*manager));
            importer.Import(*project);
            state.PauseTiming();
            state.counters["tasks"] = double(project->GetTasks(true).size());
            // The project goes with its manager, outside the measured import.
            transaction.reset();
            manager.reset();
            state.ResumeTiming();
        }
        state.counters["us_per_column"] =
            benchmark::Counter(double(columns) * double(state.iterations()), benchmark::Counter::kIsRate |
                                                                                benchmark::Counter::kInvert);
    }
    std::remove(path.c_str());
}

BENCHMARK(BM_ReadWorkbook)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenAndDetect)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UpdateStatus)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UpdateStatusWide)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportWide)->Arg(2048)->Arg(4096)->Arg(8192)->Arg(16384)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    utils::SetLogLevel(int(utils::Severity::Error));
    presentation::RegisterClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
