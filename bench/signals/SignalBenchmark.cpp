// Connections at the scale of a large document: every restore connects each object to a few
// of its subjects' signals, and closing ends them all. Counters give the heap blocks (from
// the program's counting operator new) and bytes (from the allocator's statistics) that one
// connection holds.

#include <cstddef>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include "AllocationCounter.h"
#include "signals/Signal.h"

namespace {

using mw::signals::Observer;
using mw::signals::Signal;

/// Shaped like a haul: it destroys itself when one of its subjects changes.
struct Follower : Observer {
    void OnChanged() { ++calls; }
    int calls = 0;
};

/// How a connection names its callable.
enum Form : int { kMemberFunction = 0, kLambda = 1 };

constexpr int kSignalsPerFollower = 2;

/// `count` followers, each connected to two of `count / 4` signals, as hauls are to the
/// property signals of their tasks.
struct Network {
    explicit Network(std::size_t count) : signals(count / 4 + 1), followers(count)
    {
        for (auto& follower : followers) {
            follower = std::make_unique<Follower>();
        }
    }

    void Connect(Form form)
    {
        for (std::size_t i = 0; i < followers.size(); ++i) {
            Follower& follower = *followers[i];
            for (int k = 0; k < kSignalsPerFollower; ++k) {
                const Signal<void()>& signal = signals[(i * kSignalsPerFollower + k) % signals.size()];
                if (form == kMemberFunction) {
                    signal.Connect(follower, &Follower::OnChanged);
                } else {
                    signal.Connect(follower, [&follower] { follower.OnChanged(); });
                }
            }
        }
    }

    std::size_t GetConnections() const { return followers.size() * kSignalsPerFollower; }

    std::vector<Signal<void()>> signals;
    std::vector<std::unique_ptr<Follower>> followers;
};

double AllocatedBytes()
{
    return static_cast<double>(mallinfo2().uordblks);
}

/// Connecting every follower; counters: heap blocks and bytes per connection.
void BM_SignalConnect(benchmark::State& state)
{
    const auto form = static_cast<Form>(state.range(0));
    const auto count = static_cast<std::size_t>(state.range(1));
    double blocks = 0;
    double bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto network = std::make_unique<Network>(count);
        const std::size_t allocations = mw::bench::GetAllocationCount();
        const double before = AllocatedBytes();
        state.ResumeTiming();
        network->Connect(form);
        state.PauseTiming();
        blocks = static_cast<double>(mw::bench::GetAllocationCount() - allocations) / static_cast<double>(network->GetConnections());
        bytes = (AllocatedBytes() - before) / static_cast<double>(network->GetConnections());
        network.reset();
        state.ResumeTiming();
    }
    state.counters["blocks_per_connection"] = blocks;
    state.counters["B_per_connection"] = bytes;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count * kSignalsPerFollower));
}
BENCHMARK(BM_SignalConnect)
    ->ArgsProduct({{kMemberFunction, kLambda}, {1000, 100000}})
    ->Unit(benchmark::kMillisecond);

/// Destroying every follower, which ends its connections, as closing a document does.
void BM_SignalDisconnect(benchmark::State& state)
{
    const auto form = static_cast<Form>(state.range(0));
    const auto count = static_cast<std::size_t>(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        Network network(count);
        network.Connect(form);
        state.ResumeTiming();
        network.followers.clear();
        state.PauseTiming();
        network.signals.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count * kSignalsPerFollower));
}
BENCHMARK(BM_SignalDisconnect)
    ->ArgsProduct({{kMemberFunction, kLambda}, {1000, 100000}})
    ->Unit(benchmark::kMillisecond);

/// Destroying the signals first: each ends its connections from its side.
void BM_SignalDestroy(benchmark::State& state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Network network(count);
        network.Connect(kMemberFunction);
        state.ResumeTiming();
        network.signals.clear();
        state.PauseTiming();
        network.followers.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count * kSignalsPerFollower));
}
BENCHMARK(BM_SignalDestroy)->Arg(100000)->Unit(benchmark::kMillisecond);

/// One emission of a signal with `observers` connections.
void BM_SignalEmit(benchmark::State& state)
{
    const auto form = static_cast<Form>(state.range(0));
    const auto observers = static_cast<std::size_t>(state.range(1));
    Signal<void()> signal;
    std::vector<Follower> followers(observers);
    for (Follower& follower : followers) {
        if (form == kMemberFunction) {
            signal.Connect(follower, &Follower::OnChanged);
        } else {
            signal.Connect(follower, [&follower] { follower.OnChanged(); });
        }
    }
    for (auto _ : state) {
        signal.Emit();
    }
    benchmark::DoNotOptimize(followers.front().calls);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * observers));
}
BENCHMARK(BM_SignalEmit)->ArgsProduct({{kMemberFunction, kLambda}, {1, 2, 16, 256}});

/// Every follower connecting to one signal, as all hauls follow the destruction of the one
/// material they carry; then all of them go. Counter: bytes the signal holds per connection.
void BM_SignalConnectShared(benchmark::State& state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    double bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Follower> followers(count);
        auto signal = std::make_unique<Signal<void()>>();
        const double before = AllocatedBytes();
        state.ResumeTiming();
        for (Follower& follower : followers) {
            signal->Connect(follower, &Follower::OnChanged);
        }
        state.PauseTiming();
        bytes = (AllocatedBytes() - before) / static_cast<double>(count);
        state.ResumeTiming();
        followers.clear();
    }
    state.counters["B_per_connection"] = bytes;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}
BENCHMARK(BM_SignalConnectShared)->Arg(50000)->Unit(benchmark::kMillisecond);

/// What a restore does to objects that are already connected: end all connections, then
/// connect again to the same signals.
void BM_SignalSuspendReconnect(benchmark::State& state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    Network network(count);
    network.Connect(kMemberFunction);
    for (auto _ : state) {
        for (auto& follower : network.followers) {
            follower->SuspendAll();
        }
        network.Connect(kMemberFunction);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * network.GetConnections()));
}
BENCHMARK(BM_SignalSuspendReconnect)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
