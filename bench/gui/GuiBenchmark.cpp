// The hot paths of the GUI's cell values, each beside the baseline it is measured against:
//   AbbreviatedNumberText     240,000 abbreviated number texts, against QLocaleToString
//                             (the locale's text of the same numbers alone; limit 3x);
//   SortObjectItemRows        20,000 ObjectItem cells sorted as a table column sorts them
//                             (SortColumnCells), against SortNamesWithOneCollator (their
//                             names sorted with one collator; limit 3x);
//   CollatorSortObjects       20,000 automatically named calendars sorted by one Collator,
//                             against NaturalCompareOnPreparedNames (the same names, fetched
//                             beforehand, sorted with NaturalCompare; limit 1.5x). Its counter
//                             name_fetches_per_object shows that each name is made once.
// The program runs on Qt's offscreen platform with a main window and a new document.

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QApplication>
#include <QCollator>
#include <QLocale>
#include <QVariant>

#include <benchmark/benchmark.h>

#include "common/WindowBenchmarkMain.h"

#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "gui/document/Document.h"
#include "gui/foundation/Collator.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/ValueText.h"
#include "gui/shell/MainWindow.h"
#include "presentation/RegisterClasses.h"
#include "utils/StringConversion.h"

namespace mw::gui {
namespace {

constexpr int kNumberCount = 240'000;
constexpr int kObjectCount = 20'000;

/// Cell numbers of every magnitude that grids show, from fractions to millions.
const std::vector<double>& GetNumbers()
{
    static const std::vector<double> numbers = [] {
        std::mt19937 random(7);
        std::uniform_real_distribution<double> exponent(-2.0, 7.0);
        std::vector<double> values(kNumberCount);
        for (double& value : values) {
            value = std::pow(10.0, exponent(random));
        }
        return values;
    }();
    return numbers;
}

/// A project of calendars named "Cut <n>" with mixed case and numbers out of order; `fetches`
/// counts the calls of the name generator once names are automatic.
struct Plan {
    std::vector<const domain::Object*> objects;
    long long fetches = 0;
};

Plan& GetPlan()
{
    static Plan plan = [] {
        Plan made;
        domain::Project& project = *GetProject();
        Transaction transaction = StartTransaction(TransactionFlags::None);
        std::mt19937 random(11);
        // Calendars: plain named objects, without the status upkeep of tasks or the map
        // layers that locations join.
        for (int i = 0; i < kObjectCount; ++i) {
            domain::Calendar* calendar = domain::CreateCalendar(project);
            const int number = static_cast<int>(random() % 100'000);
            calendar->name.Set((i % 2 ? "cut " : "Cut ") + std::to_string(number));
            made.objects.push_back(calendar);
        }
        transaction.Commit(QStringLiteral("Plan"));
        return made;
    }();
    return plan;
}

void QLocaleToString(benchmark::State& state)
{
    QLocale locale(QLocale::English, QLocale::UnitedStates);
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    for (auto _ : state) {
        for (const double value : GetNumbers()) {
            benchmark::DoNotOptimize(locale.toString(value, 'f', 2));
        }
    }
    state.SetItemsProcessed(state.iterations() * kNumberCount);
}
BENCHMARK(QLocaleToString)->Unit(benchmark::kMillisecond);

void AbbreviatedNumberText(benchmark::State& state)
{
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    for (auto _ : state) {
        for (const double value : GetNumbers()) {
            benchmark::DoNotOptimize(ToString(value, locale, 2, true));
        }
    }
    state.SetItemsProcessed(state.iterations() * kNumberCount);
}
BENCHMARK(AbbreviatedNumberText)->Unit(benchmark::kMillisecond);

void SortNamesWithOneCollator(benchmark::State& state)
{
    std::vector<QString> names;
    for (const domain::Object* object : GetPlan().objects) {
        names.push_back(QString::fromStdString(object->GetName()));
    }
    const Collator collator;
    for (auto _ : state) {
        std::vector<QString> sorted = names;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [&collator](const QString& a, const QString& b) { return collator.Compare(a, b) < 0; });
        benchmark::DoNotOptimize(sorted.data());
    }
}
BENCHMARK(SortNamesWithOneCollator)->Unit(benchmark::kMillisecond);

void SortObjectItemRows(benchmark::State& state)
{
    std::vector<QVariant> cells;
    for (const domain::Object* object : GetPlan().objects) {
        cells.push_back(MakeObjectItemVariant(object));
    }
    for (auto _ : state) {
        std::vector<QVariant> sorted = cells;
        SortColumnCells(sorted);
        benchmark::DoNotOptimize(sorted.data());
    }
}
BENCHMARK(SortObjectItemRows)->Unit(benchmark::kMillisecond);

/// Switches the plan's calendars to generated names for the scope; the generator counts calls.
class AutomaticNames {
public:
    AutomaticNames()
    {
        Plan& plan = GetPlan();
        GetProject()->SetNameGenerator([&plan](const domain::Object& object) {
            ++plan.fetches;
            return "Calendar " + std::to_string(object.id());
        });
        Transaction transaction = StartTransaction(TransactionFlags::None);
        for (const domain::Object* object : plan.objects) {
            const_cast<domain::Object*>(object)->autoname.Set(true);
        }
        transaction.Commit(QStringLiteral("Automatic names"));
    }
    AutomaticNames(const AutomaticNames&) = delete;
    AutomaticNames& operator=(const AutomaticNames&) = delete;
};

void NaturalCompareOnPreparedNames(benchmark::State& state)
{
    const AutomaticNames automatic;
    std::vector<std::string> names;
    for (const domain::Object* object : GetPlan().objects) {
        names.push_back(object->GetName());
    }
    for (auto _ : state) {
        std::vector<std::string> sorted = names;
        std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
            return utils::NaturalCompare(a.c_str(), b.c_str(), true) < 0;
        });
        benchmark::DoNotOptimize(sorted.data());
    }
}
BENCHMARK(NaturalCompareOnPreparedNames)->Unit(benchmark::kMillisecond);

void CollatorSortObjects(benchmark::State& state)
{
    const AutomaticNames automatic;
    Plan& plan = GetPlan();
    long long fetches = 0;
    for (auto _ : state) {
        std::vector<const domain::Object*> sorted = plan.objects;
        const long long before = plan.fetches;
        // One collator per sort, as a list does.
        const Collator collator;
        collator.Sort(sorted);
        fetches += plan.fetches - before;
        benchmark::DoNotOptimize(sorted.data());
    }
    state.counters["name_fetches_per_object"] =
        static_cast<double>(fetches) / static_cast<double>(state.iterations() * kObjectCount);
}
BENCHMARK(CollatorSortObjects)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mw::gui

int main(int argc, char** argv)
{
    return mw::bench::RunWindowBenchmarks(argc, argv);
}
