// Work-time calendar hot paths: the queries one scheduling pass makes, and the table build
// that runs after every change of a calendar's generators.

#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "date/Calendar.h"
#include "date/ExceptionGenerator.h"
#include "date/WorkWeekGenerator.h"

namespace {

using mw::date::Calendar;
using mw::date::Date;
using mw::date::ExceptionGenerator;
using mw::date::TimeDuration;

// The loops cycle through this many queries: a million calls make 244 full rounds and 576 calls
// more.
constexpr int kInputs = 4096;
constexpr std::int64_t kMillionCalls = 1'000'000;

/// A small deterministic generator, so that every run queries the same dates.
class Lcg {
public:
    // One step of a linear congruential generator, modulo 2^64 through unsigned overflow. The
    // shift by 33 keeps the upper 31 bits, because the low bits of such a generator repeat after
    // short periods; results are thus below 2^31.
    std::uint32_t Next()
    {
        m_state = m_state * 6'364'136'223'846'793'005ULL + 1'442'695'040'888'963'407ULL;
        return static_cast<std::uint32_t>(m_state >> 33);
    }

private:
    // A fixed start value: each new generator yields the same sequence, so both query benchmarks
    // get identical queries.
    std::uint64_t m_state = 42;
};

/// Monday to Friday 08:00-16:00 with 100 single holidays on work days of 2024..2028.
void MakeHolidayCalendar(Calendar& calendar)
{
    auto week = std::make_unique<mw::date::WorkWeekGenerator>();
    for (auto day : {mw::date::MON, mw::date::TUE, mw::date::WED, mw::date::THU, mw::date::FRI}) {
        week->AddWorkTimeSpan(day, 8 * 3600, 16 * 3600);
    }
    week->SetNonWorkDay(mw::date::SAT);
    week->SetNonWorkDay(mw::date::SUN);
    calendar.ResetGenerators(std::move(week));
    Date day(2024, 1, 2);
    for (int holiday = 0; holiday < 100; ++holiday) {
        // Weekends are already free, so a holiday there would add nothing to the work days. The
        // first date, 2 January 2024, is a Tuesday; 18 days later is Saturday the 20th, which
        // moves on to Monday the 22nd.
        while (day.GetWeekDay() == mw::date::SAT || day.GetWeekDay() == mw::date::SUN) {
            day.AddDays(1);
        }
        auto exception = std::make_unique<ExceptionGenerator>();
        exception->SetBegin(day);
        exception->SetOccurrences(1);
        calendar.SetGenerator(std::move(exception), -1);
        day.AddDays(18);
    }
}

struct Query {
    Date start;
    Date finish;
    TimeDuration work;
};

std::vector<Query> MakeQueries()
{
    Lcg random;
    std::vector<Query> queries;
    queries.reserve(kInputs);
    const Date first(2024, 1, 1);
    for (int i = 0; i < kInputs; ++i) {
        Date start = first;
        // Starts spread over 1825 days, that is 157,680,000 seconds, which is still below the
        // generator's 2^31. The draws for start, finish and work must keep their order and number,
        // or all later queries change and timings no longer compare.
        start += mw::date::Seconds(static_cast<long long>(random.Next() % (5 * 365 * 86'400)));
        Date finish = start;
        // The added time is zero or more and under 90 days, so finish is never before start.
        finish += mw::date::Seconds(static_cast<long long>(random.Next() % (90 * 86'400)));
        // Up to 23,999 minutes, just under 400 hours or fifty days of eight hours.
        queries.push_back({start, finish, mw::date::Minutes(static_cast<double>(random.Next() % (400 * 60)))});
    }
    return queries;
}

void BM_AddWorkTime(benchmark::State& state)
{
    Calendar calendar;
    MakeHolidayCalendar(calendar);
    const auto queries = MakeQueries();
    calendar.IsWorkDay(queries.front().start);  // the table is built outside the loop
    std::size_t i = 0;
    for (auto _ : state) {
        const Query& query = queries[i++ % queries.size()];
        benchmark::DoNotOptimize(calendar.AddWorkTime(query.start, query.work, mw::date::START));
    }
}
// The fixed count gives each run the same mix of queries, where a count chosen by the library
// could end at another place in the cycle.
BENCHMARK(BM_AddWorkTime)->Iterations(kMillionCalls);

void BM_GetWorkTimeBetween(benchmark::State& state)
{
    Calendar calendar;
    MakeHolidayCalendar(calendar);
    const auto queries = MakeQueries();
    // Without this query the first timed call would also pay for building the table.
    calendar.IsWorkDay(queries.front().start);
    std::size_t i = 0;
    for (auto _ : state) {
        const Query& query = queries[i++ % queries.size()];
        benchmark::DoNotOptimize(calendar.GetWorkTimeBetween(query.start, query.finish));
    }
}
BENCHMARK(BM_GetWorkTimeBetween)->Iterations(kMillionCalls);

/// The office week with 30 exceptions of the usual kinds: fixed and movable yearly holidays,
/// a monthly short day, a works holiday and single days off or extra.
void MakeOfficeCalendar(Calendar& calendar)
{
    using namespace mw::date;
    calendar.ResetGenerators(WorkWeekGenerator::MakeOfficeWeek());
    const auto add = [&calendar](std::unique_ptr<ExceptionGenerator> exception) {
        calendar.SetGenerator(std::move(exception), -1);
    };
    // Ten fixed days, five movable ones, the short Friday, the shutdown and thirteen single days
    // make up the 30 exceptions.
    const std::pair<Month, int> fixedDays[] = {{January, 1},  {January, 6},   {May, 1},      {June, 24},
                                               {December, 6}, {December, 24}, {December, 25}, {December, 26},
                                               {December, 31}, {November, 1}};
    for (const auto& [month, day] : fixedDays) {
        auto exception = std::make_unique<ExceptionGenerator>();
        exception->SetYearly(month, day);
        add(std::move(exception));
    }
    // The middle number is the weekday's ordinal within the month, not a date: {January, 3, MON}
    // is the third Monday of January.
    const std::tuple<Month, int, WeekDay> movableDays[] = {
        {January, 3, MON}, {May, 5, MON}, {September, 1, MON}, {November, 4, THU}, {October, 2, MON}};
    for (const auto& [month, ordinal, weekDay] : movableDays) {
        auto exception = std::make_unique<ExceptionGenerator>();
        exception->SetYearly(month, ordinal, weekDay);
        add(std::move(exception));
    }
    auto shortFriday = std::make_unique<ExceptionGenerator>();
    shortFriday->SetMonthly(1, 5, FRI);
    shortFriday->SetNonWorking();
    shortFriday->AddWorkTimeSpan(8 * 3600, 12 * 3600);
    add(std::move(shortFriday));
    auto summerShutdown = std::make_unique<ExceptionGenerator>();
    summerShutdown->SetBegin(Date(2024, 7, 15));
    summerShutdown->SetEnd(Date(2024, 8, 5));
    add(std::move(summerShutdown));
    // The dates run from 3 January (i = 0) to 14 December (i = 11) and then 15 January (i = 12),
    // so the day stays within 3 to 15 and exists in every month. For i = 0, 3, 6, 9 and 12 the day
    // becomes a full work day; the other eight are days off.
    for (int i = 0; i < 13; ++i) {
        auto single = std::make_unique<ExceptionGenerator>();
        single->SetBegin(Date(2025, 1 + i % 12, 3 + i));
        single->SetOccurrences(1);
        if (i % 3 == 0) {
            single->SetFullWorkDay();
        }
        add(std::move(single));
    }
}

// Each pass times the copy of the generators together with the table build. The source is filled
// once, outside the loop, and only read there.
void BM_BuildOfficeWeekWith30Exceptions(benchmark::State& state)
{
    Calendar source;
    MakeOfficeCalendar(source);
    Calendar calendar;
    for (auto _ : state) {
        calendar.CopyGenerators(source);  // empties the table
        // The query is what sets off the build; without it the loop would time only the copy.
        benchmark::DoNotOptimize(calendar.IsWorkDay(Date(2024, 3, 4)));
    }
    state.counters["generators"] = static_cast<double>(source.GetGenerators().size());
}
BENCHMARK(BM_BuildOfficeWeekWith30Exceptions)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
