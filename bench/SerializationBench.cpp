/*
 * Times four pieces of snapshot work with Google Benchmark: turning fields into text, parsing that
 * text back, building a whole snapshot and copying one. FieldMix supplies generated field values
 * to all of them except the plain double benchmark, which draws its own. MakeProject repeats one
 * such mix over many objects for the build and copy runs. Throughput is reported in fields, or in
 * doubles for the plain double benchmark.
 */
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "serialization/Snapshot.h"
#include "serialization/StringConversion.h"
#include "serialization/SnapshotTestAccess.h"

namespace {

using namespace mw::serialization;
using Access = SnapshotTestAccess;

/// The kind of fields a project archive holds: mostly doubles and ints, some texts,
/// dates, references and colours.
struct FieldMix {
    std::vector<std::string> storage;
    std::vector<SnapshotField> fields;

    explicit FieldMix(std::size_t count)
    {
        // The fixed seed gives each run with the same standard library the same values, so timings
        // stay comparable.
        std::mt19937_64 random(7);
        std::uniform_real_distribution<double> station(0.0, 30000.0);
        // Reserving up front keeps push_back from reallocating. A reallocation would move the
        // strings, and with them the bytes of short ones held inside the string object, so
        // addresses already passed to fields would go stale.
        storage.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            std::string bytes;
            SnapshotField::Type type{};
            // Three of every eight fields are doubles and each other type gets one. A count of 50
            // gives six full rounds plus two more doubles: 20 doubles and 6 of each other type.
            switch (i % 8) {
            case 0:
            case 1:
            case 2: {
                const double value = station(random);
                // The explicit length matters because the raw bytes may contain zeros, which would
                // end a C string early.
                bytes.assign(reinterpret_cast<const char*>(&value), 8);
                type = SnapshotField::FT_DOUBLE;
                break;
            }
            case 3: {
                const std::int32_t value = std::int32_t(random() % 100000);
                bytes.assign(reinterpret_cast<const char*>(&value), 4);
                type = SnapshotField::FT_INT32;
                break;
            }
            case 4:
                bytes = "Excavation cut " + std::to_string(i);
                type = SnapshotField::FT_STRING;
                break;
            case 5: {
                const std::int64_t ticks =
                    ToTicks(boost::posix_time::ptime(boost::gregorian::date(2024, 3, 5)) +
                            boost::posix_time::seconds(std::int64_t(random() % 100000000)));
                bytes.assign(reinterpret_cast<const char*>(&ticks), 8);
                type = SnapshotField::FT_DATE;
                break;
            }
            case 6: {
                unsigned char id[16];
                for (auto& b : id) {
                    b = static_cast<unsigned char>(random());
                }
                bytes.assign(reinterpret_cast<const char*>(id), 16);
                type = SnapshotField::FT_UUID;
                break;
            }
            default:
                bytes = "\x01";
                type = SnapshotField::FT_BOOL;
                break;
            }
            storage.push_back(std::move(bytes));
            // Reads from storage.back() because bytes has just been moved from.
            fields.emplace_back("f" + std::to_string(i), type, storage.back().data(), storage.back().size());
        }
    }
};

void BM_AppendText(benchmark::State& state)
{
    const FieldMix mix(4096);
    std::string out;
    for (auto _ : state) {
        for (const SnapshotField& field : mix.fields) {
            // Without the clear, the text of all fields would pile up in one growing string.
            out.clear();
            AppendText(out, field);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(std::int64_t(state.iterations() * mix.fields.size()));
}
BENCHMARK(BM_AppendText);

void BM_AppendDouble(benchmark::State& state)
{
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> station(0.0, 30000.0);
    std::vector<double> values(4096);
    for (double& v : values) {
        v = station(random);
    }
    std::string out;
    for (auto _ : state) {
        for (const double v : values) {
            out.clear();
            AppendDouble(out, v);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(std::int64_t(state.iterations() * values.size()));
}
BENCHMARK(BM_AppendDouble);

void BM_CopyParsedBuffer(benchmark::State& state)
{
    const FieldMix mix(4096);
    std::vector<std::string> texts;
    for (const SnapshotField& field : mix.fields) {
        // Parsing input comes from ToText on the same fields, so texts[i] must stay paired with
        // the type of mix.fields[i].
        texts.push_back(ToText(field));
    }
    std::vector<SnapshotField::DataType> buffer;
    for (auto _ : state) {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            benchmark::DoNotOptimize(CopyParsedBuffer(buffer, texts[i], mix.fields[i].GetType()));
        }
    }
    state.SetItemsProcessed(std::int64_t(state.iterations() * texts.size()));
}
BENCHMARK(BM_CopyParsedBuffer);

/// `objects` objects of 50 fields each, like the tasks of a large project.
std::unique_ptr<Snapshot> MakeProject(int objects)
{
    auto snapshot = Access::MakeRoot();
    const FieldMix mix(50);
    ClassIdType classId{};
    classId.data[0] = 1;
    for (int n = 0; n < objects; ++n) {
        ObjectIdType id{};
        std::memcpy(id.data, &n, sizeof(n));
        // Keeps the id of object 0 from being all zeros, since its counter bytes are; the counter
        // in the first bytes makes the ids distinct.
        id.data[15] = 1;
        SnapshotObject& object = Access::AddObject(*snapshot, classId, id, 1, DateType(boost::gregorian::date(2024, 1, 1)),
                                                   DateType(boost::gregorian::date(2024, 1, 1)));
        for (const SnapshotField& field : mix.fields) {
            Access::AddField(*snapshot, object, field.GetId(), field.GetType(), field.GetDataSize(), field.GetData());
        }
    }
    return snapshot;
}

void BM_BuildSnapshot(benchmark::State& state)
{
    for (auto _ : state) {
        // The timed part includes generating the field mix and destroying the snapshot at the end
        // of the iteration.
        auto snapshot = MakeProject(int(state.range(0)));
        benchmark::DoNotOptimize(snapshot.get());
    }
    // With 40000 objects of 50 fields, one iteration counts as 2,000,000 items.
    state.SetItemsProcessed(std::int64_t(state.iterations() * state.range(0) * 50));
}
BENCHMARK(BM_BuildSnapshot)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_CopySnapshot(benchmark::State& state)
{
    const auto project = MakeProject(int(state.range(0)));
    for (auto _ : state) {
        // The copy is destroyed inside the loop, so its teardown is timed too, while building the
        // source is not.
        const Snapshot copy(*project);
        benchmark::DoNotOptimize(&copy);
    }
    state.SetItemsProcessed(std::int64_t(state.iterations() * state.range(0) * 50));
}
BENCHMARK(BM_CopySnapshot)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
