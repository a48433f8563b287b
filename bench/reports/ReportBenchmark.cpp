// Report runs over a large generated project: 20000 task-like records over three years,
// each split into the months (or weeks) it spans by the work time of a calendar with
// holidays, grouped by resource and time bucket.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/uuid/string_generator.hpp>

#include "common/WorkCalendar.h"
#include "date/Date.h"
#include "date/ExceptionGenerator.h"
#include "date/WorkWeekGenerator.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/Resource.h"
#include "presentation/RegisterClasses.h"
#include "presentation/reports/Report.h"
#include "presentation/views/Settings.h"
#include "serialization/StateManager.h"
#include "serialization/Transaction.h"

namespace {

using namespace mw;
using presentation::Report;

// Record i goes to resource i % 300, so 20000 records give the first 200 resources 67 records each
// and the other 100 resources 66.
constexpr int kResources = 300;

/// The timing and quantity columns of a task, without the scheduling that a task brings.
class Work : public domain::Object {
public:
    explicit Work(domain::Object& parent) : Object(parent) {}
    static const ClassIdType& GetStaticClassId()
    {
        // Parsed once, on the first call. The reports select their objects by this id, so
        // GetClassId and the classId set in GetDocument must both come from here.
        static const ClassIdType id = boost::uuids::string_generator{}("3f0e5c2a-8d41-4b7e-9a6c-1d2e3f4a5b6c");
        return id;
    }
    const char* GetClassName() const override { return "Work"; }
    ClassIdType GetClassId() const override { return GetStaticClassId(); }
    VersionType GetClassVersion() const override { return 1; }

    // The quoted names are the keys by which the reports address these values in columns, groupBy
    // and sortBy; a renamed property must be renamed in those lists too.
    domain::ValueProperty<date::Date, "startTime"> startTime{this};
    domain::ValueProperty<date::Date, "finishTime"> finishTime{this};
    domain::ValueProperty<domain::Calendar*, "calendar"> calendar{this};
    domain::ValueProperty<domain::Object*, "resource"> resource{this};
    domain::ValueProperty<double, "quantity"> quantity{this, 0.0};
    domain::ValueProperty<double, "crew"> crew{this, 1.0};
};


// The two report pointers are set once while the document is built, and nothing here deletes them.
// They are used only while the manager beside them is alive.
struct Document {
    std::unique_ptr<serialization::StateManager> manager;
    Report* crosstab = nullptr;
    Report* grouped = nullptr;
};

// Builds the document on the first call for a count and returns the cached one afterwards, so
// repeated runs of a benchmark and both benchmarks share one project. A set manager marks an entry
// as built. The returned reference stays valid because a std::map does not move its elements.
Document& GetDocument(int count)
{
    static std::map<int, Document> documents;
    Document& document = documents[count];
    if (document.manager) {
        return document;
    }
    presentation::RegisterClasses();
    document.manager = std::make_unique<serialization::StateManager>(domain::Project::GetStaticClassId(), 0);
    // One transaction spans all objects and report settings below, up to the single commit at the
    // end.
    serialization::Transaction transaction(document.manager->GetTransactionManager());
    auto* project = new domain::Project(*document.manager);
    project->NotifyCreated();
    project->startTime.Set(date::Date(2024, 1, 1));
    project->autoFinishTime.Set(false);
    project->finishTime.Set(date::Date(2026, 12, 31));
    auto* settings = new presentation::Settings(*project);
    settings->NotifyCreated();
    domain::Calendar* calendar = bench::MakeWorkCalendar(*project);
    std::vector<domain::Resource*> resources;
    for (int i = 0; i < kResources; ++i) {
        auto* resource = new domain::Resource(*project);
        resource->NotifyCreated();
        // Counting from 1000 keeps every name at four digits, so text order equals creation order.
        resource->name.Set("Resource " + std::to_string(1000 + i));
        resources.push_back(resource);
    }
    for (int i = 0; i < count; ++i) {
        auto* work = new Work(*project);
        work->NotifyCreated();
        // Steps of 37 hours wrapped at 1000 days: record 1 starts 37 hours after record 0, and
        // record 649 wraps to 13 hours after it. 37 and 24000 share no factor, so no start repeats
        // within 24000 records.
        date::Date start = date::Date(2024, 1, 1, 7) + date::Hours(static_cast<double>((i * 37) % (1000 * 24)));
        work->startTime.Set(start);
        // Spans last 10 to 69 days of 24 hours, so even the latest start ends in early December
        // 2026, inside the project.
        work->finishTime.Set(start + date::Hours(static_cast<double>(24 * (10 + i % 60))));
        work->calendar.Set(calendar);
        work->resource.Set(resources[static_cast<std::size_t>(i % kResources)]);
        work->quantity.Set(100.0 + i % 17);
        // 300 is a multiple of 3 and of 60, so all records of one resource have the same crew and
        // the same span length.
        work->crew.Set(1.0 + i % 3);
    }

    const auto makeReport = [&](const Report::ColumnList& columns, const char* interval) {
        auto* report = new Report(*settings);
        report->NotifyCreated();
        report->classId.Set(Work::GetStaticClassId());
        report->onlySummaries.Set(false);
        report->columns.Set(columns);
        report->groupBy.Set({"resource", "startTime"});
        report->SetGroupInterval("startTime", {std::string(interval)});
        return report;
    };
    document.crosstab = makeReport({"resource", "startTime", "quantity"}, "MONTH");
    document.crosstab->SetAggregate("quantity", Report::SUM);
    document.crosstab->crosstab.Set(true);
    document.crosstab->grandTotals.Set(true);

    document.grouped = makeReport({"resource", "startTime", "crew", "quantity"}, "WEEK");
    document.grouped->SetAggregate("crew", Report::SUM);
    document.grouped->SetAggregate("quantity", Report::AVERAGE);
    // Weights the average by crew: quantities 100 at crew 1 and 104 at crew 3 give 103, not 102.
    document.grouped->SetAggregateWeightColumn("quantity", "crew");
    document.grouped->sortBy.Set({"resource", "startTime", "quantity"});
    transaction.Commit("generated");
    return document;
}

void BM_CrosstabByResourceAndMonth(benchmark::State& state)
{
    const Document& document = GetDocument(static_cast<int>(state.range(0)));
    std::size_t rows = 0;
    for (auto _ : state) {
        // The result lives for one iteration, so releasing it is timed along with building it.
        const auto root = document.crosstab->MakeRows();
        rows = root->children.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_CrosstabByResourceAndMonth)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_GroupedByResourceAndWeek(benchmark::State& state)
{
    const Document& document = GetDocument(static_cast<int>(state.range(0)));
    std::size_t groups = 0;
    for (auto _ : state) {
        const auto root = document.grouped->MakeRows();
        // Counts the root's direct children only, nothing nested deeper.
        groups = root->children.size();
        benchmark::DoNotOptimize(groups);
    }
    state.counters["groups"] = static_cast<double>(groups);
}
BENCHMARK(BM_GroupedByResourceAndWeek)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
