// Saving and opening a project document end to end, against what compression and parsing
// alone cost on the same bytes: a save (its blocks compressed in parallel) should take less
// than gzip alone, an open within 3x of gunzip plus a bare Expat pass, and the GUI-thread
// part of a save within a tenth of the save.

#include <cmath>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/iostreams/device/array.hpp>
#include <boost/iostreams/device/back_inserter.hpp>
#include <boost/iostreams/filter/gzip.hpp>
#include <boost/iostreams/filtering_stream.hpp>
#include <expat.h>

#include <QApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "common/GunzipExpat.h"
#include "common/RoadProject.h"
#include "common/WorkCalendar.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "gui/document/Document.h"
#include "gui/foundation/Transaction.h"
#include "presentation/RegisterClasses.h"
#include "serialization/HistoryManager.h"
#include "serialization/ObjectManager.h"
#include "serialization/Snapshot.h"
#include "serialization/StateManager.h"
#include "serialization/XmlInputArchive.h"
#include "serialization/XmlOutputArchive.h"
#include "serialization/XmlReadLimits.h"

namespace {

using namespace mw;
namespace io = boost::iostreams;

constexpr int kTasks = 20000;
constexpr int kLocations = 3000;
constexpr int kHauls = 50000;
constexpr int kTasksPerSummary = 50;

/// The road project of the model benchmark at its large size, built in one transaction.
void BuildRoad(gui::Document& document)
{
    domain::Project& project = *document.GetProject();
    gui::Transaction transaction(document.GetStateManager().GetTransactionManager(), gui::TransactionFlags::None);
    bench::RoadProject road;
    bench::BuildRoadProject(project, road, kTasks, kLocations, kHauls, kTasksPerSummary,
                            bench::MakeWorkCalendar(project));
    transaction.Commit(std::string("Build road"));
}

struct Data {
    QTemporaryDir folder;
    std::unique_ptr<gui::Document> document;
    QString file;
    std::string xml;
    std::string compressed;
};

Data& GetData()
{
    static Data data;
    static std::once_flag once;
    std::call_once(once, [] {
        data.document = std::make_unique<gui::Document>(QString{});
        BuildRoad(*data.document);
        data.file = data.folder.filePath("road.mwproj");
        data.document->Save(data.folder.filePath("road.xml"));
        data.document->Save(data.file);
        QFile plain(data.folder.filePath("road.xml"));
        plain.open(QIODevice::ReadOnly);
        data.xml = plain.readAll().toStdString();
        QFile gzip(data.file);
        gzip.open(QIODevice::ReadOnly);
        data.compressed = gzip.readAll().toStdString();
    });
    return data;
}

void SetCounters(benchmark::State& state, const Data& data)
{
    state.counters["xml_MiB"] = double(data.xml.size()) / (1024.0 * 1024.0);
    state.counters["gzip_MiB"] = double(data.compressed.size()) / (1024.0 * 1024.0);
}

void BM_DocumentSave(benchmark::State& state)
{
    Data& data = GetData();
    for (auto _ : state) {
        data.document->Save(data.file);
    }
    SetCounters(state, data);
}

/// What the GUI thread pays of a save: the object checks and the records the write shares
/// with the full snapshot.
void BM_SaveGuiThreadPart(benchmark::State& state)
{
    Data& data = GetData();
    serialization::StateManager& manager = data.document->GetStateManager();
    for (auto _ : state) {
        manager.GetObjectManager().CheckObjects();
        auto records = std::make_shared<const serialization::SharedRecords>(
            serialization::SharedRecords::Share(manager.GetHistoryManager().GetFullSnapshot()));
        benchmark::DoNotOptimize(records.get());
        state.PauseTiming();  // the write task frees them
        records.reset();
        state.ResumeTiming();
    }
    SetCounters(state, data);
}

void BM_GzipAlone(benchmark::State& state)
{
    const Data& data = GetData();
    for (auto _ : state) {
        std::string out;
        io::filtering_ostream gzip;
        gzip.push(io::gzip_compressor());
        gzip.push(io::back_inserter(out));
        gzip.write(data.xml.data(), std::streamsize(data.xml.size()));
        gzip.reset();
        benchmark::DoNotOptimize(out.data());
    }
    SetCounters(state, data);
}

void BM_DocumentOpen(benchmark::State& state)
{
    const Data& data = GetData();
    for (auto _ : state) {
        auto document = std::make_unique<gui::Document>(data.file, true);
        benchmark::DoNotOptimize(document.get());
        state.PauseTiming();  // closing is not opening
        document.reset();
        state.ResumeTiming();
    }
    SetCounters(state, data);
}

void BM_GunzipBareExpat(benchmark::State& state)
{
    const Data& data = GetData();
    constexpr std::size_t kBlock = 4096;
    for (auto _ : state) {
        if (!bench::GunzipAndParse(data.compressed.data(), data.compressed.size(), kBlock)) {
            state.SkipWithError("parse error");
            break;
        }
    }
    SetCounters(state, data);
}

/// The archive reader alone on the same gzip bytes: the part of an open that parsing and
/// the snapshot's records cost, against the floor above; in parts on the parser threads as
/// an open reads it (parts:1), or in one piece (parts:0). The total is the inflated length,
/// which an open takes from the gzip trailer.
void BM_ReadSnapshot(benchmark::State& state)
{
    const Data& data = GetData();
    for (auto _ : state) {
        io::filtering_istream stream;
        stream.push(io::gzip_decompressor());
        stream.push(io::array_source(data.compressed.data(), data.compressed.size()));
        serialization::XmlInputArchive reader(
            stream, serialization::XmlReadLimits::ForFile(data.compressed.size(), true));
        if (state.range(0) == 0) {
            reader.SetPartBytes(0);
        }
        std::unique_ptr<serialization::Snapshot> snapshot = reader.ReadSnapshot(data.xml.size());
        benchmark::DoNotOptimize(snapshot.get());
        state.PauseTiming();  // freeing the records is not reading
        snapshot.reset();
        state.ResumeTiming();
    }
    SetCounters(state, data);
}

BENCHMARK(BM_DocumentSave)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveGuiThreadPart)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GzipAlone)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DocumentOpen)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadSnapshot)->ArgName("parts")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GunzipBareExpat)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Marlowen"));
    presentation::RegisterClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The document goes before the application object.
    GetData().document.reset();
    return 0;
}
