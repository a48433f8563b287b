// Saving and opening a project document end to end, against what compression and parsing
// alone cost on the same bytes: a save should stay within 2x of gzip alone, an open within
// 3x of gunzip plus a bare Expat pass, and the GUI-thread part of a save within a quarter
// of the save.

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

#include "common/WorkCalendar.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/document/Transaction.h"
#include "presentation/RegisterClasses.h"
#include "serialization/HistoryManager.h"
#include "serialization/ObjectManager.h"
#include "serialization/Snapshot.h"
#include "serialization/StateManager.h"

namespace {

using namespace mw;
namespace io = boost::iostreams;

constexpr int kTasks = 20000;
constexpr int kLocations = 3000;
constexpr int kHauls = 50000;
constexpr int kTasksPerSummary = 50;
constexpr double kStretch = 1000.0;

/// A road of consecutive stretches joined by intersections; cuts and fills take turns along
/// it, and each cut sends its material to the nearest fills ahead and behind.
void BuildRoad(gui::Document& document)
{
    domain::Project& project = *document.GetProject();
    gui::Transaction transaction(document.GetStateManager().GetTransactionManager(), gui::TransactionFlags::None);
    domain::Calendar* calendar = bench::MakeWorkCalendar(project);
    auto* earth = new domain::Material(static_cast<domain::Object&>(project));
    earth->NotifyCreated();
    earth->name.Set("Earth");
    auto* fill = new domain::Material(static_cast<domain::Object&>(project));
    fill->NotifyCreated();
    fill->name.Set("Fill");
    fill->AddOrUpdateSource(*earth, 1.0);

    std::vector<domain::Location*> locations;
    std::vector<domain::Intersection*> intersections;
    for (int k = 0; k < kLocations; ++k) {
        auto* location = new domain::Location(project);
        location->NotifyCreated();
        location->name.Set("Km " + std::to_string(k));
        locations.push_back(location);
        if (k > 0) {
            auto* joint = new domain::Intersection(*locations[k - 1], kStretch, *location, 0.0, 0.0, true);
            joint->NotifyCreated();
            intersections.push_back(joint);
        }
    }
    std::vector<domain::Task*> tasks;
    std::vector<int> taskLocation;
    domain::Task* summary = nullptr;
    for (int i = 0; i < kTasks; ++i) {
        if (i % kTasksPerSummary == 0) {
            summary = new domain::Task(project);
            summary->NotifyCreated();
        }
        const int k = static_cast<int>(static_cast<long long>(i) * kLocations / kTasks);
        const int first = static_cast<int>((static_cast<long long>(k) * kTasks + kLocations - 1) / kLocations);
        const int next = static_cast<int>((static_cast<long long>(k + 1) * kTasks + kLocations - 1) / kLocations);
        const double part = kStretch / (next - first);
        const double from = (i - first) * part;
        auto* task = new domain::Task(*summary, i % 2 == 0 ? earth : fill, locations[k], from, from + part, 1000.0);
        task->NotifyCreated();
        task->calendar.Set(calendar);
        task->duration.Set(date::Hours(8 + i % 9));
        tasks.push_back(task);
        taskLocation.push_back(k);
    }
    const auto route = [&](int from, int to) {
        domain::Route result;
        for (int k = from; k < to; ++k) {
            result.emplace_back(intersections[k], true);
            result.emplace_back(intersections[k], false);
        }
        for (int k = from; k > to; --k) {
            result.emplace_back(intersections[k - 1], false);
            result.emplace_back(intersections[k - 1], true);
        }
        return result;
    };
    const int perCut = (kHauls + kTasks / 2 - 1) / (kTasks / 2);
    int hauls = 0;
    for (int i = 0; i < kTasks && hauls < kHauls; i += 2) {
        domain::Task& source = *tasks[i];
        int sent = 0;
        for (int step = 1; sent < perCut && step < kTasks && hauls < kHauls; step += 2) {
            for (const int j : {i + step, i - step}) {
                if (sent == perCut || j < 0 || j >= kTasks || hauls == kHauls) {
                    continue;
                }
                domain::Task& destination = *tasks[j];
                const double sourceCentre = *source.GetCenterOfMass();
                const double destinationCentre = *destination.GetCenterOfMass();
                const double distance = std::abs((taskLocation[j] * kStretch + destinationCentre) -
                                                 (taskLocation[i] * kStretch + sourceCentre));
                auto* haul = new domain::Haul(source, *source.GetStartStation(), sourceCentre, *source.GetEndStation(),
                                              destination, *destination.GetStartStation(), destinationCentre,
                                              *destination.GetEndStation(), 1000.0 / perCut, *source.GetMaterial(),
                                              nullptr, distance, route(taskLocation[i], taskLocation[j]),
                                              date::Date(), date::Date(), false);
                haul->NotifyCreated();
                ++sent;
                ++hauls;
            }
        }
    }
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

/// What the GUI thread pays of a save: the object checks and the snapshot copy.
void BM_SaveGuiThreadPart(benchmark::State& state)
{
    Data& data = GetData();
    serialization::StateManager& manager = data.document->GetStateManager();
    for (auto _ : state) {
        manager.GetObjectManager().CheckObjects();
        auto copy = std::make_shared<const serialization::Snapshot>(manager.GetHistoryManager().GetFullSnapshot());
        benchmark::DoNotOptimize(copy.get());
        state.PauseTiming();  // the write task frees it
        copy.reset();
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
        io::filtering_istream gunzip;
        gunzip.push(io::gzip_decompressor());
        gunzip.push(io::array_source(data.compressed.data(), data.compressed.size()));
        XML_Parser parser = XML_ParserCreate(nullptr);
        bool last = false;
        while (!last) {
            void* block = XML_GetBuffer(parser, int(kBlock));
            gunzip.read(static_cast<char*>(block), std::streamsize(kBlock));
            const auto count = gunzip.gcount();
            last = gunzip.peek() == std::istream::traits_type::eof();
            if (XML_ParseBuffer(parser, int(count), last) == XML_STATUS_ERROR) {
                state.SkipWithError("parse error");
                break;
            }
        }
        XML_ParserFree(parser);
    }
    SetCounters(state, data);
}

BENCHMARK(BM_DocumentSave)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveGuiThreadPart)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GzipAlone)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DocumentOpen)->Unit(benchmark::kMillisecond)->Iterations(3);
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
