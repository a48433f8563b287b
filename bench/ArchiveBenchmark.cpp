// The project archive through gzip, against what compression and parsing alone cost on
// the same bytes: writing (text made here, blocks compressed in parallel) should take at
// most 0.6 of gzip alone, reading within 3x of gunzip plus a bare Expat pass. Hostile files
// are refused within a small multiple of what they inflate to before their bound, in time
// and memory (rss_growth_MB), and leave no field ids behind (ids_left): a refusal's peer is
// gunzip and Expat over the same file up to the element it is refused at.

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>

#include <benchmark/benchmark.h>
#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/iostreams/device/array.hpp>
#include <boost/iostreams/device/back_inserter.hpp>
#include <boost/iostreams/filter/gzip.hpp>
#include <boost/iostreams/filtering_stream.hpp>
#include <expat.h>

#include "common/GunzipExpat.h"
#include "serialization/ObjectFactory.h"
#include "serialization/Snapshot.h"
#include "serialization/SnapshotTestAccess.h"
#include "serialization/StateObject.h"
#include "serialization/StringConversion.h"
#include "serialization/XmlInputArchive.h"
#include "serialization/XmlOutputArchive.h"
#include "serialization/XmlReadLimits.h"
#include "utils/ParallelGzipWriter.h"

namespace {

using namespace mw::serialization;
namespace io = boost::iostreams;
namespace pt = boost::posix_time;
using Access = SnapshotTestAccess;

class BenchTask : public StateObject {
public:
    static inline const ClassIdType kClassId = UuidFromString("b3e1c0de-5a17-4c2e-9f00-00000000ac01");
    using StateObject::StateObject;
    const char* GetClassName() const override { return "mw::bench::Task"; }
    ClassIdType GetClassId() const override { return kClassId; }
    VersionType GetClassVersion() const override { return 1; }
    bool IsKindOf(const ClassIdType& classId) const override
    {
        return classId == kClassId || StateObject::IsKindOf(classId);
    }
};

template <class T>
void AddValue(Snapshot& snapshot, SnapshotObject& object, const std::string& id, SnapshotField::Type type, T value)
{
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    Access::AddField(snapshot, object, id, type, sizeof(T), bytes);
}

/// 100k objects of 20 fields each: texts, doubles, dates, ints, references, a colour, a
/// duration and two containers (5 element fields), as a large road project has them.
std::unique_ptr<Snapshot> MakeProject()
{
    constexpr std::size_t kObjects = 100000;
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> station(0.0, 30000.0);
    auto snapshot = Access::MakeRoot();
    std::vector<ObjectIdType> ids(kObjects);
    for (auto& id : ids) {
        for (auto& byte : id.data) {
            byte = std::uint8_t(random());
        }
    }
    const pt::ptime start(boost::gregorian::date(2024, 3, 5));
    auto date = [&] { return ToTicks(start + pt::seconds(std::int64_t(random() % 100000000))); };
    for (std::size_t i = 0; i < kObjects; ++i) {
        const pt::ptime created = start + pt::seconds(std::int64_t(i));
        SnapshotObject& o = Access::AddObject(*snapshot, BenchTask::kClassId, ids[i], 1, created, created);
        Access::AddField(*snapshot, o, "_dynamic", SnapshotField::FT_CONTAINER, 0, nullptr);
        const std::string name = "Excavation cut " + std::to_string(i) + " & fill";
        Access::AddField(*snapshot, o, "name", SnapshotField::FT_STRING, name.size(), name.data());
        const std::string notes = "Station km " + std::to_string(i % 30) + " <north side>";
        Access::AddField(*snapshot, o, "notes", SnapshotField::FT_STRING, notes.size(), notes.data());
        for (const char* field : {"startStation", "endStation", "amount", "productionRate", "offset"}) {
            AddValue(*snapshot, o, field, SnapshotField::FT_DOUBLE, station(random));
        }
        for (const char* field : {"startTime", "finishTime", "actualStart"}) {
            AddValue(*snapshot, o, field, SnapshotField::FT_DATE, date());
        }
        AddValue(*snapshot, o, "id", SnapshotField::FT_INT32, std::int32_t(i));
        AddValue(*snapshot, o, "priority", SnapshotField::FT_INT32, std::int32_t(random() % 10));
        AddValue(*snapshot, o, "critical", SnapshotField::FT_BOOL, std::uint8_t(random() % 2));
        AddValue(*snapshot, o, "parent", SnapshotField::FT_UUID, ids[random() % kObjects]);
        AddValue(*snapshot, o, "calendar", SnapshotField::FT_UUID, ids[random() % kObjects]);
        AddValue(*snapshot, o, "color", SnapshotField::FT_COLOR, std::uint32_t(random()));
        AddValue(*snapshot, o, "lag", SnapshotField::FT_DURATION, std::int64_t(random() % 1000) * 3600000000LL);
        Access::AddField(*snapshot, o, "points", SnapshotField::FT_CONTAINER, 3, nullptr);
        for (int p = 0; p < 3; ++p) {
            AddValue(*snapshot, o, MakeSubfieldId("points", std::size_t(p)), SnapshotField::FT_DOUBLE, station(random));
        }
        Access::AddField(*snapshot, o, "predecessors", SnapshotField::FT_CONTAINER, 2, nullptr);
        for (int p = 0; p < 2; ++p) {
            AddValue(*snapshot, o, MakeSubfieldId("predecessors", std::size_t(p)), SnapshotField::FT_UUID,
                     ids[random() % kObjects]);
        }
    }
    return snapshot;
}

struct Data {
    std::unique_ptr<Snapshot> snapshot;
    std::string xml;
    std::string compressed;
};

const Data& GetData()
{
    static Data data;
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterClasses();
        ObjectFactory::Instance().Register<BenchTask>(BenchTask::kClassId);
        data.snapshot = MakeProject();
        std::ostringstream plain;
        XmlOutputArchive(plain, "Marlowen", "0.1.0").WriteSnapshot(*data.snapshot);
        data.xml = plain.str();
        io::filtering_ostream gzip;
        gzip.push(io::gzip_compressor());
        gzip.push(io::back_inserter(data.compressed));
        gzip.write(data.xml.data(), std::streamsize(data.xml.size()));
    });
    return data;
}

void SetCounters(benchmark::State& state, const Data& data)
{
    state.counters["xml_MB"] = double(data.xml.size()) / 1e6;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(data.xml.size()));
}

/// One gzip member of what `write` puts into the stream, compressed in parallel blocks.
template <class Write>
std::string ParallelGzip(const Data& data, Write write)
{
    std::string compressed;
    compressed.reserve(data.compressed.size());
    mw::utils::ParallelGzipWriter gzip([&](const char* bytes, std::size_t size) { compressed.append(bytes, size); });
    std::ostream stream(&gzip);
    write(stream);
    gzip.Finish();
    return compressed;
}

/// The archive as a save writes it: the text made on this thread, its blocks compressed
/// on the others into one gzip member.
void BM_WriteThroughGzip(benchmark::State& state)
{
    const Data& data = GetData();
    for (auto _ : state) {
        const std::string compressed = ParallelGzip(data, [&](std::ostream& stream) {
            XmlOutputArchive(stream, "Marlowen", "0.1.0").WriteSnapshot(*data.snapshot);
        });
        benchmark::DoNotOptimize(compressed.data());
    }
    SetCounters(state, data);
}

/// The parallel compression alone, on the same bytes.
void BM_ParallelGzipAlone(benchmark::State& state)
{
    const Data& data = GetData();
    for (auto _ : state) {
        const std::string compressed = ParallelGzip(
            data, [&](std::ostream& stream) { stream.write(data.xml.data(), std::streamsize(data.xml.size())); });
        benchmark::DoNotOptimize(compressed.data());
    }
    SetCounters(state, data);
}

void BM_GzipAlone(benchmark::State& state)
{
    const Data& data = GetData();
    for (auto _ : state) {
        std::string compressed;
        compressed.reserve(data.compressed.size());
        {
            io::filtering_ostream gzip;
            gzip.push(io::gzip_compressor());
            gzip.push(io::back_inserter(compressed));
            gzip.write(data.xml.data(), std::streamsize(data.xml.size()));
        }
        benchmark::DoNotOptimize(compressed.data());
    }
    SetCounters(state, data);
}

void BM_WritePlain(benchmark::State& state)
{
    const Data& data = GetData();
    for (auto _ : state) {
        std::string xml;
        xml.reserve(data.xml.size());
        {
            io::filtering_ostream plain;
            plain.push(io::back_inserter(xml));
            XmlOutputArchive(plain, "Marlowen", "0.1.0").WriteSnapshot(*data.snapshot);
        }
        benchmark::DoNotOptimize(xml.data());
    }
    SetCounters(state, data);
}

void BM_ReadThroughGzip(benchmark::State& state)
{
    const Data& data = GetData();
    for (auto _ : state) {
        io::filtering_istream gunzip;
        gunzip.push(io::gzip_decompressor());
        gunzip.push(io::array_source(data.compressed.data(), data.compressed.size()));
        std::unique_ptr<Snapshot> snapshot = XmlInputArchive(gunzip).ReadSnapshot(data.compressed.size());
        benchmark::DoNotOptimize(snapshot.get());
        state.PauseTiming();  // freeing the snapshot is not reading
        snapshot.reset();
        state.ResumeTiming();
    }
    SetCounters(state, data);
}

/// Gunzip and Expat without handlers, over the same bytes, in blocks of `state.range(0)`.
void BM_GunzipBareExpat(benchmark::State& state)
{
    const Data& data = GetData();
    const auto blockSize = std::size_t(state.range(0));
    for (auto _ : state) {
        if (!mw::bench::GunzipAndParse(data.compressed.data(), data.compressed.size(), blockSize)) {
            state.SkipWithError("parse error");
            break;
        }
    }
    SetCounters(state, data);
}

/// A file of about 1 MB of gzip whose one object holds a container of empty elements
/// (`range(0)` 0, each element a field id of its own) or distinct field names (1).
const std::string& GetHostileFile(int kind)
{
    static std::string files[2];
    static std::once_flag once[2];
    std::call_once(once[kind], [kind] {
        std::string& file = files[kind];
        io::filtering_ostream gzip;
        gzip.push(io::gzip_compressor(io::gzip_params(9)));
        gzip.push(io::back_inserter(file));
        gzip << "<Archive libraryVersion=\"1\"><o classId=\"" << UuidToString(BenchTask::kClassId)
             << "\" objectId=\"5b3a000f-0674-57e0-8456-d15af1877117\">";
        if (kind == 0) {
            gzip << "<c type=\"container\">";
            std::string block;
            for (int i = 0; i < 4096; ++i) {
                block += "<e/>";
            }
            while (file.size() < 1000000) {
                for (int k = 0; k < 256; ++k) {
                    gzip.write(block.data(), std::streamsize(block.size()));
                }
                gzip.strict_sync();
            }
        } else {
            for (int i = 0; file.size() < 1000000; ++i) {
                gzip << "<n" << i << "/>";
                if (i % 10000 == 0) {
                    gzip.strict_sync();
                }
            }
        }
    });
    return files[kind];
}

long PeakRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

/// Refusing a hostile file under its own limits, as the document's open does.
void BM_RefuseHostileFile(benchmark::State& state)
{
    const std::string& file = GetHostileFile(int(state.range(0)));
    const std::size_t idsBefore = detail::CountFieldIds();
    const long peakBefore = PeakRssKiB();
    for (auto _ : state) {
        io::filtering_istream gunzip;
        gunzip.push(io::gzip_decompressor());
        gunzip.push(io::array_source(file.data(), file.size()));
        XmlInputArchive reader(gunzip, XmlReadLimits::ForFile(file.size(), true));
        try {
            reader.ReadSnapshot(file.size());
            state.SkipWithError("the hostile file was read");
            break;
        } catch (const std::exception&) {
        }
    }
    state.counters["file_MB"] = double(file.size()) / double(1 << 20);
    // The first row's growth is the refusal's peak; later rows reuse what it freed.
    state.counters["rss_growth_MB"] = double(PeakRssKiB() - peakBefore) / 1024.0;
    state.counters["ids_left"] = double(detail::CountFieldIds() - idsBefore);
}

/// The floor of a refusal: gunzip and Expat over the same hostile file, with a handler that
/// only counts the elements, up to the element at which the reader refuses it (its new field
/// id too many for the container's elements, its field name too many for distinct names),
/// or over the whole file (`whole` 1).
void BM_GunzipBareExpatOfHostileFile(benchmark::State& state)
{
    const int kind = int(state.range(0));
    const std::string& file = GetHostileFile(kind);
    const XmlReadLimits limits = XmlReadLimits::ForFile(file.size(), true);
    // The archive, object and container elements come first; the names have no container.
    const std::uint64_t refusedAt = kind == 0 ? limits.maxFieldIds + 3 : limits.maxFieldNames + 2;
    const bool whole = state.range(1) != 0;
    const std::uint64_t bound = whole ? std::numeric_limits<std::uint64_t>::max() : refusedAt;
    struct Count {
        XML_Parser parser;
        std::uint64_t elements;
        std::uint64_t bound;
    };
    std::uint64_t elements = 0;
    for (auto _ : state) {
        io::filtering_istream gunzip;
        gunzip.push(io::gzip_decompressor());
        gunzip.push(io::array_source(file.data(), file.size()));
        XML_Parser parser = XML_ParserCreate(nullptr);
        Count count{parser, 0, bound};
        XML_SetUserData(parser, &count);
        XML_SetStartElementHandler(parser, [](void* data, const char*, const char**) {
            auto& counted = *static_cast<Count*>(data);
            if (++counted.elements == counted.bound) {
                XML_StopParser(counted.parser, XML_FALSE);
            }
        });
        constexpr int kBlock = 65536;
        bool last = false;
        while (!last && count.elements < bound) {
            void* block = XML_GetBuffer(parser, kBlock);
            gunzip.read(static_cast<char*>(block), kBlock);
            const auto read = gunzip.gcount();
            last = gunzip.peek() == std::istream::traits_type::eof();
            // Stopped at the bound, the parser reports it as an error.
            XML_ParseBuffer(parser, int(read), last);
        }
        XML_ParserFree(parser);
        elements = count.elements;
        if (elements < std::min(bound, refusedAt)) {
            state.SkipWithError("the hostile file ended before its bound");
            break;
        }
    }
    state.counters["file_MB"] = double(file.size()) / double(1 << 20);
    state.counters["elements"] = double(elements);
}

BENCHMARK(BM_WriteThroughGzip)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GzipAlone)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ParallelGzipAlone)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WritePlain)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadThroughGzip)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GunzipBareExpat)->Arg(1024)->Arg(65536)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RefuseHostileFile)->ArgName("names")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GunzipBareExpatOfHostileFile)
    ->ArgNames({"names", "whole"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
