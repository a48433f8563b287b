#include "utils/Progress.h"

#include <cstdint>
#include <exception>
#include <locale>
#include <mutex>
#include <sstream>
#include <unordered_set>
#include <vector>

#include "utils/Exception.h"
#include "utils/Log.h"

namespace mw::utils {
namespace {

struct Level {
    std::uint64_t current = 0;
    std::uint64_t total = 0;
};

/// Scopes run on the GUI thread and on workers at the same time; each thread keeps
/// the levels of its own operation.
thread_local std::vector<Level> t_levels;

/// Reports hold the mutex while they call the observers, so an observer that
/// unregisters waits until no report is calling it. Recursive, because an observer
/// may open scopes or register observers from within OnReport.
struct Observers {
    std::recursive_mutex mutex;
    std::unordered_set<ProgressObserver*> set;
};

Observers& GetObservers()
{
    static Observers observers;
    return observers;
}

double CombineLevels(const std::vector<Level>& levels)
{
    double scale = 1.0;
    double fraction = 0.0;
    for (const Level& level : levels) {
        if (level.total == 0) {
            continue;
        }
        const auto total = static_cast<double>(level.total);
        fraction += static_cast<double>(level.current) * scale / total;
        scale /= total;
    }
    return fraction;
}

std::string FormatPercent(double fraction)
{
    // Written as a default stream writes a double, whatever the global locale.
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream << fraction * 100;
    return stream.str();
}

/// Calls `call` on every observer registered now; the caller holds the observers' mutex.
template <class Call>
void CallObservers(const Observers& observers, Call&& call)
{
    // A copy, since an observer may unregister itself or others from within the call.
    const std::vector<ProgressObserver*> targets(observers.set.begin(), observers.set.end());
    for (ProgressObserver* observer : targets) {
        if (observers.set.count(observer) != 0) {
            call(*observer);
        }
    }
}

void Report()
{
    auto& observers = GetObservers();
    std::unique_lock lock(observers.mutex);
    if (observers.set.empty()) {
        return;
    }
    const double fraction = CombineLevels(t_levels);
    CallObservers(observers, [fraction](ProgressObserver& observer) { observer.OnReport(fraction); });
    lock.unlock();
    MW_LOG(Severity::Debug) << "Progress: " << FormatPercent(fraction) << "%";
}

void AdvanceAndReport(std::uint64_t steps)
{
    ASSERT_MSG(!t_levels.empty(), "no progress scope open on this thread");
    Level& level = t_levels.back();
    const std::uint64_t next = level.current + steps;
    if (next > level.total) {
        level.total *= 2;
    }
    level.current = next;
    Report();
}

}  // namespace

ProgressObserver::ProgressObserver()
{
    Register();
}

ProgressObserver::ProgressObserver(DeferRegistration) {}

ProgressObserver::~ProgressObserver()
{
    Unregister();
}

void ProgressObserver::Register()
{
    auto& observers = GetObservers();
    std::lock_guard lock(observers.mutex);
    observers.set.insert(this);
}

void ProgressObserver::Unregister()
{
    auto& observers = GetObservers();
    std::lock_guard lock(observers.mutex);
    observers.set.erase(this);
}

void ReportBusy(bool busy)
{
    auto& observers = GetObservers();
    const std::lock_guard lock(observers.mutex);
    CallObservers(observers, [busy](ProgressObserver& observer) { observer.OnBusy(busy); });
}

ProgressScope::ProgressScope(std::size_t total)
{
    t_levels.push_back({0, total});
    try {
        AdvanceAndReport(0);
    } catch (...) {
        // No destructor runs for a scope whose constructor throws: close its level here.
        t_levels.pop_back();
        throw;
    }
}

ProgressScope::~ProgressScope()
{
    if (t_levels.empty()) {
        return;
    }
    // The level ends complete, also after an overrun: the operation is done.
    Level& level = t_levels.back();
    level.current = level.total;
    try {
        Report();
    } catch (const std::exception& e) {
        MW_LOG(Severity::Error) << "Progress report failed: " << e.what();
    }
    t_levels.pop_back();
}

void ProgressScope::Advance(std::size_t steps)
{
    AdvanceAndReport(steps);
}

}  // namespace mw::utils
