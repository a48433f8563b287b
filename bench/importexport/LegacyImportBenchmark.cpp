// Importing a legacy archive of road-project size: reading it into a snapshot should stay
// within 3x of inflating its body with zlib alone (`x_inflate`, against the fastest inflate
// of the same run), and the whole import with its commit
// under 5 s; 4,000 work sites should cost at most 5x what 1,000 cost.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include "domain/project/Project.h"
#include "importexport/legacy/MarlowenInputArchive.h"
#include "legacy/LegacyArchiveBuilder.h"
#include "presentation/RegisterClasses.h"
#include "serialization/ObjectManager.h"
#include "serialization/Snapshot.h"
#include "serialization/StateManager.h"
#include "serialization/Transaction.h"
#include "utils/Log.h"

namespace {

using namespace mw;
using importexport::test::CalendarBlobBuilder;
using importexport::test::LegacyArchiveBuilder;
using importexport::test::LegacyRecord;
using V = importexport::test::LegacyValue;

constexpr int kCalendars = 30;
constexpr int kLocations = 40;
constexpr int kMaterials = 20;
constexpr int kWorkPlaces = 25;
constexpr int kSitesPerGroup = 50;
// Times are built in Unix seconds: k2024 is midnight UTC on 1 January 2024, so k2024 + 30 * kDay
// is 31 January.
constexpr std::int64_t k2024 = 1704067200;
constexpr std::int64_t kDay = 86400;

// Gives the record its name and a fixed description, then returns it so that the caller can chain
// the fields of its own class code. Callers finish with the returned reference before they add the
// next record.
LegacyRecord& AddNamed(LegacyArchiveBuilder& builder, std::uint64_t id, std::uint32_t classCode, const std::string& name)
{
    return builder.AddRecord(id, classCode).Add(100, V::String(name)).Add(101, V::String("imported from the survey"));
}

/// Work sites of 25 work places on 40 locations, 30 calendars, linked materials, two
/// dependencies per work site and notes; ids by kind in blocks of a million.
std::string MakeRoadArchive(int workSites)
{
    // The low ids 1 to 8 are shared records that many others point at, so their numbers reappear
    // below as V::Ref(1), V::Ref(2) and so on. The id blocks stay apart as long as the
    // dependencies, which take two ids per work site from 6000000, end before the notes at
    // 7000000; 4,000 work sites reach only about 6008000.
    LegacyArchiveBuilder builder;
    // Shared style, font, label record and units.
    builder.AddRecord(1, 1)
        .Add(200, V::Int32(9))
        .Add(201, V::Bool(false))
        .Add(202, V::Bool(false))
        .Add(203, V::Bool(false))
        .Add(204, V::Bool(false))
        .Add(205, V::String("DejaVu Sans"))
        .Add(206, V::UInt32(0x000000));
    builder.AddRecord(2, 1).Add(200, V::UInt32(0x3080C0)).Add(215, V::Int32(1)).Add(217, V::Ref(1));
    // Both entries have the key 1 and differ in their value.
    builder.AddRecord(3, 1).Add(200, V::Map({{V::Int32(1), V::Int32(0)}, {V::Int32(1), V::Int32(1)}}));
    AddNamed(builder, 4, 1, "m3");
    AddNamed(builder, 5, 1, "t");
    builder.AddRecord(6, 1)
        .Add(202, V::Map({{V::Int32(1), V::UInt32(0x0000FF)}}))
        .Add(206, V::Double(0.8))
        .Add(201, V::Ref(1));

    for (int c = 0; c < kCalendars; ++c) {
        CalendarBlobBuilder blob;
        blob.Int32(14).Int32(11).Head(1, u"Week", 0, 4000000000LL);
        // Indexes 1 to 5 get two shifts in seconds of the day, and 0 and 6 stay empty. 25200 to
        // 43200 is five hours and 46800 to 57600 three, which gives the 8 hours a day and 40 a
        // week passed to Hours below; change them together.
        std::vector<std::vector<std::pair<int, int>>> week(7);
        for (int day = 1; day <= 5; ++day) {
            week[std::size_t(day)] = {{25200, 43200}, {46800, 57600}};
        }
        blob.Week(week);
        // Ten exceptions of one day each, 30 days apart: e = 0 covers day 0 of 2024 and e = 9 day
        // 270.
        for (int e = 0; e < 10; ++e) {
            blob.Head(2, u"Holiday", k2024 + e * 30 * kDay, k2024 + (e * 30 + 1) * kDay).Int32(-1).Int64(0);
            blob.Int32(4).Int32(1);
            for (int i = 0; i < 7; ++i) {
                blob.Int32(0);
            }
            blob.Int32(e % 12 + 1).Int32(e + 1).Int32(0).Int32(0);
        }
        blob.Hours(8, 40, 160, 1920);
        AddNamed(builder, 1000000 + std::uint64_t(c), 100, "Calendar " + std::to_string(c))
            .Add(100, V::Binary(blob.GetBytes()));
    }
    for (int l = 0; l < kLocations; ++l) {
        std::vector<std::pair<V, V>> samples;
        // 51 samples from 0 to 5000 in steps of 100. The work places below end at 19 * 250 + 24 *
        // 10 + 10 = 5000 at the latest, so they stay within the sampled range; a longer spread of
        // places needs more samples here.
        for (int s = 0; s <= 50; ++s) {
            samples.emplace_back(V::Double(s * 100.0), V::List({V::Double(s * 100.0), V::Double(l * 50.0),
                                                                V::Double(5), V::Double(5)}));
        }
        AddNamed(builder, 2000000 + std::uint64_t(l), 23, "Section " + std::to_string(l))
            .Add(217, V::Ref(0))
            .Add(216, V::Ref(6))
            .Add(316, V::Double(10))
            .Add(317, V::Map(std::move(samples)))
            .Add(318, V::Bool(false))
            .Add(319, V::Int32(0));
    }
    for (int m = 0; m < kMaterials; ++m) {
        // Materials form a chain, each pointing at the next, which is a record added later. The
        // last one keeps an empty list, since id 3000020 would name no record.
        std::vector<V> destinations;
        if (m + 1 < kMaterials) {
            destinations.push_back(V::Ref(3000000 + std::uint64_t(m + 1)));
        }
        AddNamed(builder, 3000000 + std::uint64_t(m), 48, "Material " + std::to_string(m))
            .Add(210, V::Ref(4))
            .Add(408, V::Map({{V::Ref(5), V::Double(1.8)}}))
            .Add(405, V::List(std::move(destinations)))
            .Add(400, V::List({}))
            .Add(201, V::Ref(2))
            .Add(404, V::Int32(0));
    }
    // Rounds up, so that a partly filled last group still gets its record: 1,000 work sites make
    // 20 groups and 1,001 make 21. Without it the last work sites would refer to a group id that
    // is never written.
    const int groups = (workSites + kSitesPerGroup - 1) / kSitesPerGroup;
    for (int g = 0; g < groups; ++g) {
        AddNamed(builder, 4000000 + std::uint64_t(g), 9, "Group " + std::to_string(g))
            .Add(206, V::Ref(0))
            .Add(211, V::String(""))
            .Add(223, V::Ref(2))
            .Add(207, V::Bool(false))
            .Add(233, V::Bool(false));
    }
    // Each work place takes two ids: placeId for the place itself and placeId + 1 for the record
    // with its location and range. The counter runs on across work sites, so 4,000 of them use
    // 200,000 ids.
    std::uint64_t placeId = 10000000;
    for (int w = 0; w < workSites; ++w) {
        const std::uint64_t siteId = 5000000 + std::uint64_t(w);
        const std::uint64_t location = 2000000 + std::uint64_t(w % kLocations);
        std::vector<V> places;
        for (int p = 0; p < kWorkPlaces; ++p) {
            // The 25 places of 10 each fill a stretch of 250 without gaps, and the next work site
            // on the same location takes the next stretch. Work site 45 lies on location 5 from
            // 250 to 500. After 20 stretches, that is 800 work sites, the pattern starts again at
            // 0.
            const double from = (w / kLocations % 20) * 250.0 + p * 10.0;
            builder.AddRecord(placeId + 1, 1)
                .Add(205, V::Ref(location))
                .Add(206, V::Double(from))
                .Add(208, V::Double(from + 10.0));
            // One day per place, one after the other: work site 45 starts on day 45 and its last
            // place ends on day 70. The start day wraps after 200 work sites, which keeps all
            // dates within the first 224 days.
            builder.AddRecord(placeId, 1)
                .Add(209, V::Time(k2024 + (w % 200 + p) * kDay))
                .Add(210, V::Time(k2024 + (w % 200 + p + 1) * kDay))
                .Add(200, V::Ref(placeId + 1))
                .Add(306, V::Double(100.0 + p))
                .Add(307, V::Double(100.0 + p))
                .Add(300, V::Double(100.0 + p));
            places.push_back(V::Ref(placeId));
            placeId += 2;
        }
        // Even work sites get class code 5 and odd ones 2, and only the odd ones carry the extra
        // field 405 below.
        const bool cut = w % 2 == 0;
        LegacyRecord& site = AddNamed(builder, siteId, cut ? 5 : 2, "Work site " + std::to_string(w))
                                 .Add(217, V::Ref(4000000 + std::uint64_t(w / kSitesPerGroup)))
                                 .Add(229, V::Bool(true))
                                 .Add(205, V::Ref(1000000 + std::uint64_t(w % kCalendars)))
                                 .Add(200, V::List(std::move(places)))
                                 .Add(318, V::Double(1.0))
                                 .Add(228, V::Map({}))
                                 .Add(202, V::Ref(2))
                                 .Add(213, V::String(""))
                                 .Add(216, V::Ref(3))
                                 .Add(402, V::Ref(3000000 + std::uint64_t(w % kMaterials)))
                                 .Add(404, V::Bool(true));
        if (!cut) {
            site.Add(405, V::Int32(1));
        }
        // Each work site follows the one two before it, within its group.
        for (int back = 1; back <= 2; ++back) {
            // Keeps a dependency from reaching into the group before. The first work site of a
            // group gets none, the second one and the others two: work site 51 follows 50 but not
            // 49. A full group of 50 thus has 97 dependencies.
            if (w % kSitesPerGroup < back) {
                continue;
            }
            // The id is unique for each pair of work site and step back: w = 1 uses 6000003, w = 2
            // uses 6000005 and 6000006.
            AddNamed(builder, 6000000 + std::uint64_t(w) * 2 + std::uint64_t(back), 28, "")
                .Add(201, V::Ref(siteId - std::uint64_t(back)))
                .Add(202, V::Ref(siteId))
                .Add(203, V::Int32(1))
                .Add(206, V::Int32(0))
                .Add(207, V::Int32(2))
                .Add(209, V::Bool(back == 2))
                .Add(210, V::Bool(true))
                .Add(211, V::Bool(false));
        }
    }
    // A note on every tenth work site, in the map and the Gantt view.
    builder.AddRecord(7, 1).Add(204, V::Bool(true)).Add(200, V::Double(100)).Add(201, V::Double(200));
    builder.AddRecord(8, 1).Add(200, V::UInt32(0xFFFFC0)).Add(217, V::Ref(1));
    for (int n = 0; n < workSites / 10; ++n) {
        AddNamed(builder, 7000000 + std::uint64_t(n), 132, "Note")
            .Add(200, V::String("Check the culvert at " + std::to_string(n * 10) + " & report <soon>"))
            .Add(201, V::Map({{V::Int32(1), V::Ref(7)}, {V::Int32(4), V::Ref(7)}}))
            .Add(202, V::Ref(8))
            .Add(203, V::Ref(0))
            .Add(204, V::String(""))
            .Add(205, V::Bool(n % 2 == 0))
            .Add(206, V::Time(k2024 + n * kDay))
            .Add(207, V::Time(k2024 + (n + 1) * kDay));
    }
    return builder.MakeFile();
}

// Owns a generated archive file on disk and deletes it when destroyed. Copying is disabled because
// the destructor of a copy would delete the file while the original still names it. An empty path
// means that nothing has been written yet.
struct Archive {
    Archive() = default;
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;
    ~Archive()
    {
        if (!path.empty()) {
            std::filesystem::remove(path);
        }
    }
    std::string path;
    std::string file;
    std::size_t bodySize = 0;
    /// The fastest inflate of the body alone in this run, for the ratio of the reads.
    double inflateSeconds = 0;
};

// Builds the archive for a size on the first request and returns the same one afterwards, so the
// benchmarks of one size share the file and the measured inflate time. References stay valid when
// another size is added, because std::map does not move its elements. The static map deletes the
// files at normal process exit.
const Archive& GetArchive(int workSites)
{
    static std::map<int, Archive> archives;
    Archive& archive = archives[workSites];
    if (archive.path.empty()) {
        archive.file = MakeRoadArchive(workSites);
        archive.path = (std::filesystem::temp_directory_path() /
                        ("bench_legacy." + std::to_string(getpid()) + "." + std::to_string(workSites) + ".mw5"))
                           .string();
        // The temporary stream closes at the end of this statement, so the file is flushed before
        // a benchmark opens it.
        std::ofstream(archive.path, std::ios::binary) << archive.file;
        uLongf size = 0;
        // The body's length, for the report: inflate once into nothing.
        z_stream stream{};
        inflateInit(&stream);
        // The zlib stream begins after 33 bytes of header, an offset that BM_InflateBodyAlone
        // repeats; both must follow the format that MakeFile writes. The const_cast only satisfies
        // zlib's pointer type, as inflate does not write to its input.
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(archive.file.data() + 33));
        stream.avail_in = static_cast<uInt>(archive.file.size() - 33);
        std::vector<unsigned char> out(1 << 16);
        int result = Z_OK;
        // The loop ends at Z_STREAM_END, or at an error. The output buffer is reused, and only the
        // filled part counts: a body of 150,000 bytes adds 65536, 65536 and 18928.
        while (result == Z_OK) {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            result = inflate(&stream, Z_NO_FLUSH);
            size += static_cast<uLongf>(out.size() - stream.avail_out);
        }
        inflateEnd(&stream);
        archive.bodySize = size;
    }
    return archive;
}

/// Reads the file and inflates its body into a 4096-byte buffer, as the reader's
/// decompressor does, without looking at the bytes.
void BM_InflateBodyAlone(benchmark::State& state)
{
    // The cast is needed to store inflateSeconds in the shared entry. It is well defined because
    // the map holds the archives as non-const objects.
    Archive& archive = const_cast<Archive&>(GetArchive(static_cast<int>(state.range(0))));
    double best = 1e9;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::ifstream file(archive.path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        z_stream stream{};
        inflateInit(&stream);
        stream.next_in = reinterpret_cast<Bytef*>(bytes.data() + 33);
        stream.avail_in = static_cast<uInt>(bytes.size() - 33);
        std::vector<unsigned char> out(4096);
        int result = Z_OK;
        while (result == Z_OK) {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            result = inflate(&stream, Z_NO_FLUSH);
            benchmark::DoNotOptimize(out.data());
        }
        inflateEnd(&stream);
        // Keeps the fastest iteration, so a disturbed one does not raise the yardstick. The time
        // includes reading the file, as the reader has to do that too.
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    archive.inflateSeconds = best;
    state.counters["body_MB"] = double(archive.bodySize) / 1e6;
}

void BM_OpenReadSnapshot(benchmark::State& state)
{
    const Archive& archive = GetArchive(static_cast<int>(state.range(0)));
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        importexport::MarlowenInputArchive reader(archive.path);
        reader.Open();
        std::unique_ptr<serialization::Snapshot> snapshot = reader.ReadSnapshot(0);
        benchmark::DoNotOptimize(snapshot.get());
        // Stops the clock before the counter and the release of the snapshot, so `seconds` covers
        // construction, Open and ReadSnapshot only.
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["records"] = double(snapshot->GetObjects().size());
        // Freeing the records is no part of reading them.
        state.PauseTiming();
        snapshot.reset();
        state.ResumeTiming();
    }
    // Zero means that the inflate benchmark has not run for this size, and the ratio is then left
    // out. Otherwise it is the mean read over the fastest inflate: three reads of 1.8 s in total
    // against 0.25 s give 2.4.
    if (archive.inflateSeconds > 0) {
        state.counters["x_inflate"] = seconds / double(state.iterations()) / archive.inflateSeconds;
    }
}

/// The whole import as the document runs it: read, convert, commit, check.
void BM_ImportAndCommit(benchmark::State& state)
{
    const Archive& archive = GetArchive(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto manager = std::make_unique<serialization::StateManager>(domain::Project::GetStaticClassId(), 1);
        {
            // The inner block ends the transaction before the manager it works on is checked and,
            // further down, destroyed.
            serialization::Transaction transaction(manager->GetTransactionManager());
            importexport::MarlowenInputArchive reader(archive.path);
            reader.Import(*manager, nullptr);
            transaction.Commit("Open document");
        }
        manager->GetObjectManager().CheckObjects();
        state.counters["objects"] = double(manager->GetObjectManager().GetObjects().size());
        // Destroying the imported project is kept out of the measured time, while CheckObjects
        // above is part of it.
        state.PauseTiming();
        manager.reset();
        state.ResumeTiming();
    }
}

// Order and size matter: this must run before BM_OpenReadSnapshot, with the same argument, to
// supply its `x_inflate`. A filter that selects only the later one drops that counter.
BENCHMARK(BM_InflateBodyAlone)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenReadSnapshot)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(3);
// The two sizes give the figures for the growth from 1,000 to 4,000 work sites; the ratio itself
// is not computed here.
BENCHMARK(BM_ImportAndCommit)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    utils::SetLogLevel(int(utils::Severity::Error));
    presentation::RegisterClasses();
    // Takes the benchmark options, such as the filter, out of the command line, so it has to come
    // before the run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
