// The import wizard's hot paths, on Qt's offscreen platform with a main window:
//   MappingPageInitialize       the mapping page entered over a private project of about
//                               30,000 objects (20,000 tasks, 3,000 locations and their
//                               intersections, 3,000 hauls) (target 2 s);
//   MappingPageToggleClassRow   the "Tasks" class row unchecked or checked again, which
//                               refreshes every row (target 300 ms);
//   MappingPageCheckAll         "Check all" after "Uncheck all" (target 300 ms each);
//   WorkbookPageSpinChange      the last amount row changed on a 5,000-row, 40-column sheet:
//                               the selected sheets' statuses and the coloured preview
//                               (target 300 ms);
//   MergeProjectFile            a saved 20,000-task road project opened and merged into a
//                               private project; counters open_ms and merge_ms time the two
//                               halves, merge_over_open their ratio (target at most 3).

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include "common/RoadProject.h"
#include "common/WindowBenchmarkMain.h"
#include "common/WorkCalendar.h"
#include "domain/project/Project.h"
#include "excel/ExcelTestFiles.h"
#include "gui/dialogs/import/ExcelQuantityImportPage.h"
#include "gui/dialogs/import/ImportMappingPage.h"
#include "gui/document/Document.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "importexport/projects/TavrikProjectImporter.h"
#include "presentation/views/Settings.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"
#include "serialization/Transaction.h"

namespace mw::gui {
namespace {

/// A project of the wizard's own kind: a state manager of its own with an open transaction.
struct PrivateProject {
    // The order matters: the manager is told to require a transaction, one is opened on it, and
    // only then are the project and its settings created, so both creations fall inside the open
    // transaction.
    PrivateProject()
        : manager(std::make_unique<serialization::StateManager>(domain::Project::GetStaticClassId(), 1))
    {
        manager->SetTransactionRequired(true);
        transaction = std::make_unique<serialization::Transaction>(manager->GetTransactionManager());
        project = domain::AnnounceCreated(new domain::Project(*manager));
        domain::AnnounceCreated(new presentation::Settings(*project));
    }
    ~PrivateProject()
    {
        // Released before the manager, whose transaction manager it was made from. Nothing in this
        // struct commits it, so it stays open for the struct's whole life.
        transaction.reset();
        manager.reset();
    }
    PrivateProject(const PrivateProject&) = delete;
    PrivateProject& operator=(const PrivateProject&) = delete;

    std::unique_ptr<serialization::StateManager> manager;
    std::unique_ptr<serialization::Transaction> transaction;
    // Not owned: the destructor resets only the transaction and the manager, so the pointer must
    // not be used after the struct is gone.
    domain::Project* project = nullptr;
};

// Built on the first call and then shared; it is never deleted, so the page that holds a reference
// to its project can live until the program ends.
PrivateProject& GetRoadSource()
{
    static PrivateProject* source = [] {
        auto* made = new PrivateProject;
        bench::RoadProject road;
        bench::BuildRoadProject(*made->project, road, 20'000, 3'000, 3'000, 50,
                                bench::MakeWorkCalendar(*made->project));
        return made;
    }();
    return *source;
}

// Shared by the three mapping benchmarks, so check states left by one are what the next one finds.
// The page is entered once here, which keeps building the source and the first entry out of the
// timed loops.
ImportMappingPage& GetEnteredPage()
{
    static ImportMappingPage* page = [] {
        auto* made = new ImportMappingPage(*GetRoadSource().project, nullptr);
        made->initializePage();
        return made;
    }();
    return *page;
}

// Compares the whole text of column 0, case included, and looks at top-level rows only; null when
// no row matches.
QTreeWidgetItem* FindClassRow(QTreeWidget& tree, const QString& text)
{
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        if (tree.topLevelItem(i)->text(0) == text) {
            return tree.topLevelItem(i);
        }
    }
    return nullptr;
}

void MappingPageInitialize(benchmark::State& state)
{
    ImportMappingPage& page = GetEnteredPage();
    for (auto _ : state) {
        page.initializePage();
    }
    // Counts top-level rows only; rows nested under them are not included.
    state.counters["rows"] = static_cast<double>(page.GetTree().topLevelItemCount());
}
BENCHMARK(MappingPageInitialize)->Unit(benchmark::kMillisecond)->Iterations(3);

void MappingPageToggleClassRow(benchmark::State& state)
{
    ImportMappingPage& page = GetEnteredPage();
    QTreeWidgetItem* tasks = FindClassRow(page.GetTree(), QStringLiteral("Tasks"));
    if (tasks == nullptr) {
        state.SkipWithError("no Tasks row");
        return;
    }
    for (auto _ : state) {
        // Flips the current state, so each pass is a real change; setting the state an item
        // already has would emit no itemChanged signal. From checked, the six passes are three
        // uncheckings and three checkings.
        tasks->setCheckState(0, tasks->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
    // Leaves the shared page with the row checked, whatever number of passes ran.
    tasks->setCheckState(0, Qt::Checked);
}
BENCHMARK(MappingPageToggleClassRow)->Unit(benchmark::kMillisecond)->Iterations(6);

void MappingPageCheckAll(benchmark::State& state)
{
    ImportMappingPage& page = GetEnteredPage();
    for (auto _ : state) {
        state.PauseTiming();
        // Untimed: it clears the rows so that the timed trigger below has work to do in each pass,
        // not just in the first.
        page.GetUncheckAllAction().trigger();
        state.ResumeTiming();
        page.GetCheckAllAction().trigger();
    }
}
BENCHMARK(MappingPageCheckAll)->Unit(benchmark::kMillisecond);

void WorkbookPageSpinChange(benchmark::State& state)
{
    static QTemporaryDir folder;
    // Left to the end of the program, as the page that refers to it.
    static PrivateProject& target = *new PrivateProject;
    // The library may call this function several times while it settles the iteration count; the
    // static page keeps writing the workbook and loading it to a single time.
    static ExcelQuantityImportPage* page = [] {
        // Two station columns, then 38 materials; names and units above 5,000 amount rows.
        importexport::test::SheetSpec sheet("Quantities");
        constexpr int kRows = 5'000;
        constexpr int kColumns = 40;
        sheet.Set(1, 1, std::string("From"));
        sheet.Set(1, 2, std::string("To"));
        for (int column = 3; column <= kColumns; ++column) {
            sheet.Set(1, column, "Material " + std::to_string(column));
            sheet.Set(2, column, std::string("m3"));
        }
        // Amounts fill sheet rows 3 to 5,002 below the two heading rows. The stations join end to
        // end: row 3 runs from 30 to 40, row 4 from 40 to 50.
        for (int row = 3; row < 3 + kRows; ++row) {
            sheet.Set(row, 1, 10.0 * row);
            sheet.Set(row, 2, 10.0 * row + 10.0);
            for (int column = 3; column <= kColumns; ++column) {
                // Gives whole amounts from 0 to 96: row 3, column 4 holds 12, while row 97 is zero
                // in every material column.
                sheet.Set(row, column, static_cast<double>((row * column) % 97));
            }
        }
        const QString path = folder.filePath(QStringLiteral("quantities.xlsx"));
        importexport::test::WriteWorkbook(path.toStdString(), {sheet});
        auto* made = new ExcelQuantityImportPage(*target.project, {path});
        made->resize(1200, 800);
        made->initializePage();
        return made;
    }();
    auto* spin = page->findChild<QSpinBox*>(QStringLiteral("lastAmountRow"));
    if (spin == nullptr) {
        state.SkipWithError("no last amount row");
        return;
    }
    bool shorter = true;
    for (auto _ : state) {
        // 5,002 is the sheet's last amount row, 2 + 5,000; 4,000 leaves out the last 1,002 rows.
        spin->setValue(shorter ? 4'000 : 5'002);
        shorter = !shorter;
    }
}
BENCHMARK(WorkbookPageSpinChange)->Unit(benchmark::kMillisecond);

void MergeProjectFile(benchmark::State& state)
{
    static QTemporaryDir folder;
    // Runs once: the road is built in the open document's project and saved, and later calls reuse
    // the file. The inner block ends the transaction before Save is called.
    static const QString path = [] {
        const QString file = folder.filePath(QStringLiteral("road.mwproj"));
        domain::Project& project = *GetProject();
        {
            Transaction transaction = StartTransaction(TransactionFlags::None);
            bench::RoadProject road;
            bench::BuildRoadProject(project, road, 20'000, 3'000, 3'000, 50, bench::MakeWorkCalendar(project));
            transaction.Commit(QStringLiteral("Build road"));
        }
        GetDocument()->Save(file);
        return file;
    }();
    using Clock = std::chrono::steady_clock;
    double open = 0.0;
    double merge = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        std::unique_ptr<serialization::StateManager> other = Document::MakeStateManager(path, nullptr);
        const auto opened = Clock::now();
        const domain::Project* otherProject = nullptr;
        // Objects are scanned until the first Project turns up. The scan comes after the `opened`
        // mark, so its time counts towards the merge.
        for (const auto& [id, object] : other->GetObjectManager().GetObjects()) {
            if ((otherProject = dynamic_cast<const domain::Project*>(object)) != nullptr) {
                break;
            }
        }
        // New in each pass, so every merge starts from a project without the objects of the one
        // before. Building it is part of merge_ms. Declared after `other`, it is also destroyed
        // before it.
        PrivateProject target;
        importexport::TavrikProjectImporter importer(*target.project, *otherProject);
        importer.Import();
        // Taken before the pass's objects are destroyed: their teardown is in the benchmark's own
        // time but in neither counter.
        const auto merged = Clock::now();
        open += std::chrono::duration<double, std::milli>(opened - start).count();
        merge += std::chrono::duration<double, std::milli>(merged - opened).count();
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["open_ms"] = open / runs;
    state.counters["merge_ms"] = merge / runs;
    // The ratio of the sums equals the ratio of the means: 200 ms opening and 500 ms merging over
    // two runs give 100, 250 and 2.5. A zero opening time yields 0 instead of a division by zero.
    state.counters["merge_over_open"] = open > 0.0 ? merge / open : 0.0;
}
BENCHMARK(MergeProjectFile)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace mw::gui

int main(int argc, char** argv)
{
    // The BENCHMARK lines register their functions during static initialisation, so all are known
    // by the time main runs.
    return mw::bench::RunWindowBenchmarks(argc, argv);
}
