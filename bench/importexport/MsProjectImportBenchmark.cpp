// Reading Microsoft Project XML files of road-project size. The file is generated here: a
// plan of tasks in summary tasks of 50, two links per task of every type and both lag signs
// (never closing a loop), five calendars with work weeks and exceptions of every kind, and
// resources and assignments as the format carries them (which the reader passes over).
//
// Rows, at 5,000 and 20,000 tasks:
//   BM_ExpatPass            a bare Expat parse of the same bytes that only counts the
//                           elements, the yardstick;
//   BM_MsProjectImport      the import into a new project inside an open transaction;
//   BM_MsProjectImportCommit the commit of that transaction alone (the first schedule);
//   BM_MsProjectImportFlat  the import of the same plan without summary tasks, at smaller
//                           sizes: every new top-level task makes the root task rescan all
//                           its children (hauls, calendar and actual dates), so this row grows
//                           quadratically until the model's roll-ups are batched;
//   BM_MsProjectImportManyPredecessors  one task that follows 8,000 others, each linked once.
// The import rows report `x_expat`, their time over the Expat pass of the same file.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include <benchmark/benchmark.h>
#include <expat.h>

#include "domain/RegisterClasses.h"
#include "domain/project/Project.h"
#include "importexport/msproject/MsProjectReader.h"
#include "serialization/StateManager.h"
#include "serialization/Transaction.h"

namespace {

using namespace mw;

constexpr int kTasksPerSumTask = 50;
constexpr int kResources = 200;

void AppendCalendars(std::string& xml)
{
    xml += "\t<Calendars>\n";
    for (int uid = 1; uid <= 5; ++uid) {
        xml += "\t\t<Calendar>\n\t\t\t<UID>" + std::to_string(uid) + "</UID>\n\t\t\t<Name>Calendar " +
               std::to_string(uid) + "</Name>\n\t\t\t<IsBaseCalendar>1</IsBaseCalendar>\n\t\t\t<WeekDays>\n";
        for (int day = 1; day <= 7; ++day) {
            const bool working = day != 1 && day != 7;
            xml += "\t\t\t\t<WeekDay>\n\t\t\t\t\t<DayType>" + std::to_string(day) + "</DayType>\n\t\t\t\t\t<DayWorking>" +
                   (working ? "1" : "0") + "</DayWorking>\n";
            if (working) {
                xml += "\t\t\t\t\t<WorkingTimes>\n"
                       "\t\t\t\t\t\t<WorkingTime><FromTime>07:00:00</FromTime><ToTime>11:00:00</ToTime></WorkingTime>\n"
                       "\t\t\t\t\t\t<WorkingTime><FromTime>11:30:00</FromTime><ToTime>15:30:00</ToTime></WorkingTime>\n"
                       "\t\t\t\t\t</WorkingTimes>\n";
            }
            xml += "\t\t\t\t</WeekDay>\n";
        }
        xml += "\t\t\t</WeekDays>\n\t\t\t<WorkWeeks>\n\t\t\t\t<WorkWeek>\n\t\t\t\t\t<Name>Summer</Name>\n"
               "\t\t\t\t\t<TimePeriod><FromDate>2025-06-01T00:00:00</FromDate><ToDate>2025-08-31T23:59:59</ToDate>"
               "</TimePeriod>\n\t\t\t\t\t<WeekDays><WeekDay><DayType>7</DayType><DayWorking>1</DayWorking>"
               "<WorkingTimes><WorkingTime><FromTime>08:00:00</FromTime><ToTime>12:00:00</ToTime></WorkingTime>"
               "</WorkingTimes></WeekDay></WeekDays>\n\t\t\t\t</WorkWeek>\n\t\t\t</WorkWeeks>\n\t\t\t<Exceptions>\n";
        const char* rules[] = {
            "<Type>1</Type><Period>1</Period>",
            "<Type>2</Type><Month>11</Month><MonthDay>25</MonthDay>",
            "<Type>3</Type><Month>5</Month><MonthItem>4</MonthItem><MonthPosition>4</MonthPosition>",
            "<Type>4</Type><Period>3</Period><MonthDay>15</MonthDay>",
            "<Type>5</Type><Period>1</Period><MonthItem>8</MonthItem><MonthPosition>0</MonthPosition>",
            "<Type>6</Type><Period>2</Period><DaysOfWeek>34</DaysOfWeek>",
        };
        int index = 0;
        for (const char* rule : rules) {
            xml += "\t\t\t\t<Exception>\n\t\t\t\t\t<EnteredByOccurrences>1</EnteredByOccurrences>\n"
                   "\t\t\t\t\t<TimePeriod><FromDate>2025-0" +
                   std::to_string(1 + index) + "-01T00:00:00</FromDate><ToDate>2027-12-31T23:59:00</ToDate>"
                   "</TimePeriod>\n\t\t\t\t\t<Occurrences>6</Occurrences>\n\t\t\t\t\t<Name>Rule " +
                   std::to_string(index) + "</Name>\n\t\t\t\t\t" + rule + "\n\t\t\t\t\t<DayWorking>0</DayWorking>\n"
                   "\t\t\t\t</Exception>\n";
            ++index;
        }
        xml += "\t\t\t</Exceptions>\n\t\t</Calendar>\n";
    }
    xml += "\t</Calendars>\n";
}

void AppendTask(std::string& xml, int uid, int level, bool summary)
{
    const int day = 1 + uid % 28;
    const std::string date = std::string("2025-03-") + (day < 10 ? "0" : "") + std::to_string(day);
    xml += "\t\t<Task>\n\t\t\t<UID>" + std::to_string(uid) + "</UID>\n\t\t\t<ID>" + std::to_string(uid) +
           "</ID>\n\t\t\t<Name>Task " + std::to_string(uid) + "</Name>\n\t\t\t<Manual>" + (uid % 17 == 0 ? "1" : "0") +
           "</Manual>\n\t\t\t<WBS>1." + std::to_string(uid) + "</WBS>\n\t\t\t<OutlineLevel>" + std::to_string(level) +
           "</OutlineLevel>\n\t\t\t<Start>" + date + "T07:00:00</Start>\n\t\t\t<Finish>" + date +
           "T15:30:00</Finish>\n\t\t\t<Duration>PT8H0M0S</Duration>\n\t\t\t<Milestone>0</Milestone>\n\t\t\t<Summary>" +
           (summary ? "1" : "0") + "</Summary>\n\t\t\t<ConstraintType>" + std::to_string(uid % 3 == 0 ? 4 : 0) +
           "</ConstraintType>\n\t\t\t<ConstraintDate>" + date + "T07:00:00</ConstraintDate>\n\t\t\t<CalendarUID>" +
           std::to_string(1 + uid % 5) + "</CalendarUID>\n\t\t\t<Notes>Work package " + std::to_string(uid) +
           " &amp; its quantities</Notes>\n";
}

void AppendLink(std::string& xml, int predecessor, int type, int lag)
{
    xml += "\t\t\t<PredecessorLink>\n\t\t\t\t<PredecessorUID>" + std::to_string(predecessor) +
           "</PredecessorUID>\n\t\t\t\t<Type>" + std::to_string(type) +
           "</Type>\n\t\t\t\t<CrossProject>0</CrossProject>\n\t\t\t\t<LinkLag>" + std::to_string(lag) +
           "</LinkLag>\n\t\t\t\t<LagFormat>7</LagFormat>\n\t\t\t</PredecessorLink>\n";
}

/// The file's text: `count` leaf tasks under sum tasks of 50 (or all at the top level when
/// `flat`), two links into each leaf task after the first.
std::string MakeFile(int count, bool flat)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                      "<Project xmlns=\"http://schemas.microsoft.com/project\">\n"
                      "\t<Title>Ring road</Title>\n\t<StartDate>2025-03-03T07:00:00</StartDate>\n"
                      "\t<CalendarUID>1</CalendarUID>\n\t<MinutesPerDay>480</MinutesPerDay>\n"
                      "\t<MinutesPerWeek>2400</MinutesPerWeek>\n\t<DaysPerMonth>20</DaysPerMonth>\n";
    AppendCalendars(xml);
    xml += "\t<Tasks>\n";
    AppendTask(xml, 0, 0, true);
    xml += "\t\t</Task>\n";
    int uid = 1;
    int leaves = 0;
    int previousLeaf = 0;
    while (leaves < count) {
        int sumTask = 0;
        if (!flat) {
            sumTask = uid++;
            AppendTask(xml, sumTask, 1, true);
            xml += "\t\t</Task>\n";
        }
        for (int i = 0; i < kTasksPerSumTask && leaves < count; ++i, ++leaves) {
            const int self = uid++;
            AppendTask(xml, self, flat ? 1 : 2, false);
            if (previousLeaf != 0) {
                AppendLink(xml, previousLeaf, 1, (leaves % 5 - 2) * 600);
                // Every type, from a task further back (read before, so never a loop). Not
                // from the sum task above this one, whose own children it would follow.
                const int from = std::max(1, previousLeaf - 60);
                if (from != sumTask) {
                    AppendLink(xml, from, leaves % 4, (leaves % 3 - 1) * 2400);
                }
            }
            xml += "\t\t</Task>\n";
            previousLeaf = self;
        }
    }
    xml += "\t</Tasks>\n\t<Resources>\n";
    for (int r = 1; r <= kResources; ++r) {
        xml += "\t\t<Resource><UID>" + std::to_string(1000 + r) + "</UID><ID>" + std::to_string(r) +
               "</ID><Name>Excavator " + std::to_string(r) + "</Name><Type>1</Type><MaxUnits>1</MaxUnits>"
               "<CalendarUID>" + std::to_string(1000 + r) + "</CalendarUID></Resource>\n";
    }
    xml += "\t</Resources>\n\t<Assignments>\n";
    for (int t = 1; t < uid; t += 2) {
        xml += "\t\t<Assignment><UID>" + std::to_string(t) + "</UID><TaskUID>" + std::to_string(t) +
               "</TaskUID><ResourceUID>" + std::to_string(1001 + t % kResources) +
               "</ResourceUID><Units>1</Units></Assignment>\n";
    }
    xml += "\t</Assignments>\n</Project>\n";
    return xml;
}

/// `count` top-level tasks and one more that follows each of them (finish to start).
std::string MakeManyPredecessorsFile(int count)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                      "<Project xmlns=\"http://schemas.microsoft.com/project\">\n\t<Title>Junction</Title>\n";
    AppendCalendars(xml);
    xml += "\t<Tasks>\n";
    for (int uid = 1; uid <= count; ++uid) {
        AppendTask(xml, uid, 1, false);
        xml += "\t\t</Task>\n";
    }
    AppendTask(xml, count + 1, 1, false);
    for (int uid = 1; uid <= count; ++uid) {
        AppendLink(xml, uid, 1, 0);
    }
    xml += "\t\t</Task>\n\t</Tasks>\n</Project>\n";
    return xml;
}

struct File {
    std::string path;
    std::string text;
    double expatSeconds = 0;
};

/// One file per size and shape, written once under the temporary folder and removed at exit.
enum class Shape { Outline, Flat, ManyPredecessors };

const File& GetFile(int count, Shape shape = Shape::Outline)
{
    static std::map<std::pair<int, Shape>, File> files;
    File& file = files[{count, shape}];
    if (file.path.empty()) {
        file.text = shape == Shape::ManyPredecessors ? MakeManyPredecessorsFile(count)
                                                     : MakeFile(count, shape == Shape::Flat);
        const char* suffixes[] = {"", "-flat", "-links"};
        file.path = (std::filesystem::temp_directory_path() /
                     ("msproject-import-" + std::to_string(::getpid()) + "-" + std::to_string(count) +
                      suffixes[static_cast<int>(shape)] + ".xml"))
                        .string();
        std::ofstream(file.path, std::ios::binary) << file.text;
        static const bool removedAtExit = std::atexit([] {
            for (const auto& [key, each] : files) {
                std::remove(each.path.c_str());
            }
        }) == 0;
        (void)removedAtExit;
    }
    return file;
}

double ExpatPass(const std::string& text)
{
    const auto start = std::chrono::steady_clock::now();
    XML_Parser parser = XML_ParserCreate(nullptr);
    std::size_t elements = 0;
    XML_SetUserData(parser, &elements);
    XML_SetStartElementHandler(parser, [](void* data, const XML_Char*, const XML_Char**) {
        ++*static_cast<std::size_t*>(data);
    });
    const XML_Status status = XML_Parse(parser, text.data(), static_cast<int>(text.size()), XML_TRUE);
    XML_ParserFree(parser);
    benchmark::DoNotOptimize(elements);
    if (status != XML_STATUS_OK) {
        throw std::runtime_error("the generated file is not well-formed");
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ExpatPass(benchmark::State& state)
{
    const File& file = GetFile(static_cast<int>(state.range(0)));
    double best = 1e9;
    for (auto _ : state) {
        best = std::min(best, ExpatPass(file.text));
    }
    const_cast<File&>(file).expatSeconds = best;
    state.counters["MB"] = static_cast<double>(file.text.size()) / 1e6;
}
BENCHMARK(BM_ExpatPass)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(5);

/// A new project in an open transaction on a state manager of its own.
struct Target {
    Target()
    {
        domain::RegisterClasses();
        manager = std::make_unique<serialization::StateManager>(domain::Project::GetStaticClassId(), 0);
        manager->SetTransactionRequired(true);
        transaction = std::make_unique<serialization::Transaction>(manager->GetTransactionManager());
        project = new domain::Project(*manager);
        project->NotifyCreated();
    }

    std::unique_ptr<serialization::StateManager> manager;
    std::unique_ptr<serialization::Transaction> transaction;
    domain::Project* project = nullptr;
};

void RunImport(benchmark::State& state, const File& file)
{
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<Target>();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        importexport::MsProjectReader reader({file.path}, *target->project);
        reader.Import();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
    const double expat = file.expatSeconds > 0 ? file.expatSeconds : ExpatPass(file.text);
    state.counters["x_expat"] = seconds / static_cast<double>(state.iterations()) / expat;
    state.counters["tasks"] = static_cast<double>(state.range(0));
}

void BM_MsProjectImport(benchmark::State& state)
{
    RunImport(state, GetFile(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_MsProjectImport)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MsProjectImportFlat(benchmark::State& state)
{
    RunImport(state, GetFile(static_cast<int>(state.range(0)), Shape::Flat));
}
BENCHMARK(BM_MsProjectImportFlat)->Arg(1250)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MsProjectImportManyPredecessors(benchmark::State& state)
{
    RunImport(state, GetFile(static_cast<int>(state.range(0)), Shape::ManyPredecessors));
}
BENCHMARK(BM_MsProjectImportManyPredecessors)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MsProjectImportCommit(benchmark::State& state)
{
    const File& file = GetFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<Target>();
        importexport::MsProjectReader reader({file.path}, *target->project);
        reader.Import();
        state.ResumeTiming();
        target->transaction->Commit("Open document");
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MsProjectImportCommit)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
