#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "signals/Signal.h"

using mw::signals::Observer;
using mw::signals::ScopedBlock;
using mw::signals::Signal;

namespace {

struct Recorder : Observer {
    explicit Recorder(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}
    void OnChanged() { m_log.push_back(m_name); }
    std::string m_name;
    std::vector<std::string>& m_log;
};

}  // namespace

TEST(SignalTest, CallsObserversInConnectionOrder)
{
    std::vector<std::string> log;
    Recorder a("A", log), b("B", log), c("C", log);
    Signal<void()> signal;
    signal.Connect(b, &Recorder::OnChanged);
    signal.Connect(a, &Recorder::OnChanged);
    signal.Connect(c, &Recorder::OnChanged);
    signal.Disconnect(a);
    signal.Connect(a, &Recorder::OnChanged);
    signal.Emit();
    signal.Emit();
    EXPECT_EQ(log, (std::vector<std::string>{"B", "C", "A", "B", "C", "A"}));
}

TEST(SignalTest, PassesArguments)
{
    Signal<void(int, const std::string&)> signal;
    Observer observer;
    std::string got;
    signal.Connect(observer, [&](int n, const std::string& s) { got = std::to_string(n) + s; });
    signal.Emit(4, "x");
    EXPECT_EQ(got, "4x");
}

TEST(SignalTest, ChangesDuringEmission)
{
    std::vector<std::string> log;
    Signal<void()> signal;
    Observer a;
    auto b = std::make_unique<Recorder>("B", log);
    auto c = std::make_unique<Recorder>("C", log);
    Recorder d("D", log), e("E", log), late("late", log);

    // A disconnects B, destroys C, reconnects D with a new function before D's turn,
    // and connects a newcomer, which waits for the next emission.
    signal.Connect(a, [&] {
        log.push_back("A");
        signal.Disconnect(*b);
        c.reset();
        signal.Disconnect(d);
        signal.Connect(d, [&] { log.push_back("D2"); });
        if (!signal.IsConnected(late)) {
            signal.Connect(late, &Recorder::OnChanged);
        }
    });
    signal.Connect(*b, &Recorder::OnChanged);
    signal.Connect(*c, &Recorder::OnChanged);
    signal.Connect(d, &Recorder::OnChanged);
    signal.Connect(e, &Recorder::OnChanged);

    signal.Emit();
    EXPECT_EQ(log, (std::vector<std::string>{"A", "D2", "E"}));
    EXPECT_FALSE(signal.IsConnected(*b));
    EXPECT_EQ(signal.GetConnectionCount(), 4u);  // A, D, E, late

    // Before this emission the order is A, E, D, late; A moves D to the end again,
    // but within the emission D keeps its place.
    log.clear();
    signal.Emit();
    EXPECT_EQ(log, (std::vector<std::string>{"A", "E", "D2", "late"}));
}

TEST(SignalTest, BlockingDoesNotNest)
{
    std::vector<std::string> log;
    Recorder a("A", log);
    Signal<void()> signal;
    signal.Connect(a, &Recorder::OnChanged);
    signal.Block();
    {
        ScopedBlock block(signal);
        signal.Emit();
    }
    EXPECT_FALSE(signal.IsBlocked());
    signal.Emit();
    EXPECT_EQ(log, (std::vector<std::string>{"A"}));
}

TEST(SignalTest, DestroyingEitherSideEndsConnections)
{
    Observer observer;
    {
        Signal<void()> first, second;
        first.Connect(observer, [] {});
        second.Connect(observer, [] {});
        EXPECT_EQ(observer.GetSignalCount(), 2u);
        second.DisconnectAll();
        EXPECT_EQ(observer.GetSignalCount(), 1u);
    }
    EXPECT_EQ(observer.GetSignalCount(), 0u);

    Signal<void()> signal;
    {
        Observer temporary;
        signal.Connect(temporary, [] {});
        Observer copy(temporary);
        EXPECT_EQ(copy.GetSignalCount(), 0u);
    }
    EXPECT_EQ(signal.GetConnectionCount(), 0u);
}

TEST(SignalTest, SecondConnectOfSameObserverFailsCheck)
{
    Signal<void()> signal;
    Observer observer;
    signal.Connect(observer, [] {});
    try {
        signal.Connect(observer, [] {});
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "m_observers.find(&observer) == m_observers.end()");
    }
}

TEST(SignalTest, ExceptionLeavesEmitAndNextEmissionStartsAfresh)
{
    std::vector<std::string> log;
    Signal<void()> signal;
    Observer thrower;
    Recorder after("after", log);
    bool fail = true;
    signal.Connect(thrower, [&] {
        if (fail) {
            throw std::logic_error("boom");
        }
    });
    signal.Connect(after, &Recorder::OnChanged);
    EXPECT_THROW(signal.Emit(), std::logic_error);
    EXPECT_TRUE(log.empty());
    fail = false;
    signal.Emit();
    EXPECT_EQ(log, (std::vector<std::string>{"after"}));
}

TEST(SignalTest, ReentrantEmissionAndSignalDestroyedFromCallback)
{
    std::vector<std::string> log;
    Signal<void(int)> signal;
    Observer a;
    Recorder b("B", log);
    signal.Connect(a, [&](int depth) {
        log.push_back("A" + std::to_string(depth));
        if (depth == 0) {
            signal.Emit(1);
        }
    });
    signal.Connect(b, [&](int depth) { log.push_back("B" + std::to_string(depth)); });
    signal.Emit(0);
    EXPECT_EQ(log, (std::vector<std::string>{"A0", "A1", "B1", "B0"}));

    auto owned = std::make_unique<Signal<void()>>();
    Observer killer, survivor;
    bool survivorCalled = false;
    owned->Connect(killer, [&] { owned.reset(); });
    owned->Connect(survivor, [&] { survivorCalled = true; });
    owned->Emit();
    EXPECT_FALSE(survivorCalled);
    EXPECT_EQ(killer.GetSignalCount(), 0u);
    EXPECT_EQ(survivor.GetSignalCount(), 0u);
}

TEST(SignalTest, OrderAndLookupHoldForSmallAndLargeTables)
{
    // Large tables index their observers and compact ended connections; the order seen by
    // emissions must not depend on that.
    for (const int count : {3, 40}) {
        SCOPED_TRACE(count);
        std::vector<int> log;
        std::vector<std::unique_ptr<Observer>> observers;
        Signal<void()> signal;
        const auto connect = [&](int i) { signal.Connect(*observers[i], [&log, i] { log.push_back(i); }); };
        // The driver drops every even observer and reconnects the last even one before its
        // turn: that one keeps its place in this emission only.
        const int lastEven = (count - 1) / 2 * 2;
        Observer driver;
        signal.Connect(driver, [&] {
            log.push_back(-1);
            for (int i = 0; i < count; i += 2) {
                signal.Disconnect(*observers[i]);
            }
            if (!signal.IsConnected(*observers[lastEven])) {
                connect(lastEven);
            }
        });
        for (int i = 0; i < count; ++i) {
            observers.push_back(std::make_unique<Observer>());
            connect(i);
        }
        signal.Emit();
        std::vector<int> expected{-1};
        for (int i = 1; i < count; i += 2) {
            expected.push_back(i);
            if (i + 1 == lastEven) {
                expected.push_back(lastEven);
            }
        }
        EXPECT_EQ(log, expected);

        log.clear();
        observers[1].reset();
        signal.Emit();
        expected = {-1};
        for (int i = 3; i < count; i += 2) {
            expected.push_back(i);
        }
        expected.push_back(lastEven);
        EXPECT_EQ(log, expected);
        EXPECT_EQ(signal.GetConnectionCount(), expected.size());
        for (int i = 0; i < count; ++i) {
            const bool connected = std::find(expected.begin(), expected.end(), i) != expected.end();
            EXPECT_EQ(observers[i] && signal.IsConnected(*observers[i]), connected) << i;
        }
    }
}

TEST(SignalTest, DisconnectAllDuringEmission)
{
    // The first observer ends every connection and reconnects one later observer before its
    // turn: only that one is still called in this emission, with its new function, and the
    // others' tables no longer list the signal.
    for (const int count : {3, 40}) {
        SCOPED_TRACE(count);
        std::vector<int> log;
        std::vector<std::unique_ptr<Observer>> observers;
        Signal<void()> signal;
        const int again = count - 2;
        Observer driver;
        signal.Connect(driver, [&] {
            log.push_back(-1);
            signal.DisconnectAll();
            signal.Connect(*observers[again], [&log] { log.push_back(100); });
        });
        for (int i = 0; i < count; ++i) {
            observers.push_back(std::make_unique<Observer>());
            signal.Connect(*observers[i], [&log, i] { log.push_back(i); });
        }
        signal.Emit();
        EXPECT_EQ(log, (std::vector<int>{-1, 100}));
        EXPECT_EQ(signal.GetConnectionCount(), 1u);
        EXPECT_EQ(driver.GetSignalCount(), 0u);
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(observers[i]->GetSignalCount(), i == again ? 1u : 0u) << i;
            EXPECT_EQ(signal.IsConnected(*observers[i]), i == again) << i;
        }

        // The table works as usual afterwards.
        log.clear();
        signal.Connect(*observers[0], [&log] { log.push_back(0); });
        signal.Emit();
        EXPECT_EQ(log, (std::vector<int>{100, 0}));
    }
}

TEST(SignalTest, SuspendAllActsAsDisconnectAll)
{
    // The same script once with each way to end an observer's connections: emissions,
    // counts and orders must not tell them apart, also within an emission and for large
    // tables.
    using End = void (Observer::*)();
    for (const End end : {&Observer::DisconnectAll, &Observer::SuspendAll}) {
        for (const int count : {3, 40}) {
            SCOPED_TRACE(testing::Message() << (end == &Observer::SuspendAll ? "suspend " : "disconnect ") << count);
            std::vector<int> log;
            std::vector<std::unique_ptr<Observer>> observers;
            Signal<void()> signal;
            auto other = std::make_unique<Signal<void()>>();
            Observer moving;
            for (int i = 0; i < count; ++i) {
                observers.push_back(std::make_unique<Observer>());
                signal.Connect(*observers[i], [&log, i] { log.push_back(i); });
                if (i == 0) {
                    signal.Connect(moving, [&log] { log.push_back(100); });
                }
            }
            other->Connect(moving, [&log] { log.push_back(200); });

            (moving.*end)();
            signal.Emit();
            other->Emit();
            EXPECT_EQ(log.size(), static_cast<std::size_t>(count));
            EXPECT_FALSE(signal.IsConnected(moving));
            EXPECT_EQ(signal.GetConnectionCount(), static_cast<std::size_t>(count));
            EXPECT_EQ(other->GetConnectionCount(), 0u);
            EXPECT_EQ(moving.GetSignalCount(), 0u);

            // Connected again: at the end, with the new function; the other signal stays
            // without it.
            log.clear();
            signal.Connect(moving, [&log] { log.push_back(101); });
            signal.Emit();
            other->Emit();
            EXPECT_EQ(log.back(), 101);
            EXPECT_EQ(log.size(), static_cast<std::size_t>(count) + 1);
            EXPECT_EQ(moving.GetSignalCount(), 1u);
            EXPECT_EQ(signal.GetConnectionCount(), static_cast<std::size_t>(count) + 1);

            // Ended from within an emission and connected again before its turn: it keeps
            // its place there; the driver, ended and connected again after its turn, waits
            // for the next emission.
            Observer driver;
            signal.Disconnect(moving);
            signal.Connect(driver, [&] {
                log.push_back(-1);
                (moving.*end)();
                signal.Connect(moving, [&log] { log.push_back(102); });
                (driver.*end)();
                signal.Connect(driver, [&log] { log.push_back(-2); });
            });
            signal.Connect(moving, [&log] { log.push_back(103); });
            log.clear();
            signal.Emit();
            std::vector<int> expected;
            for (int i = 0; i < count; ++i) {
                expected.push_back(i);
            }
            expected.push_back(-1);
            expected.push_back(102);
            EXPECT_EQ(log, expected);
            log.clear();
            signal.Emit();
            expected.pop_back();
            expected.back() = 102;
            expected.push_back(-2);
            EXPECT_EQ(log, expected);
            signal.Disconnect(driver);

            // A signal that goes while the observer's connection to it is ended leaves
            // nothing behind that a later ending or the observer's destruction touches.
            other->Connect(moving, [&log] { log.push_back(201); });
            (moving.*end)();
            other.reset();
            (moving.*end)();
            moving.DisconnectAll();
            EXPECT_EQ(moving.GetSignalCount(), 0u);
            EXPECT_EQ(signal.GetConnectionCount(), static_cast<std::size_t>(count));
            observers.clear();
            EXPECT_EQ(signal.GetConnectionCount(), 0u);
        }
    }
}

namespace {

/// A callback that ends its own connection, connects its observer again with the next step
/// and only then reads its captures: it must still see its own.
struct Steps {
    Signal<void()> signal;
    Observer observer;
    std::vector<int> log;
};

/// Small and trivially copyable.
struct PlainStep {
    void operator()() const
    {
        steps->signal.Disconnect(steps->observer);
        steps->signal.Connect(steps->observer, PlainStep{steps, step + 1});
        steps->log.push_back(step);
    }
    Steps* steps;
    int step;
};

/// Holds a string: not trivially copyable.
struct OwningStep {
    void operator()() const
    {
        steps->signal.Disconnect(steps->observer);
        steps->signal.Connect(steps->observer, OwningStep{steps, std::to_string(std::stoi(step) + 1)});
        steps->log.push_back(std::stoi(step));
    }
    Steps* steps;
    std::string step;
};

}  // namespace

TEST(SignalTest, CallbackReplacingItsOwnConnectionKeepsItsCaptures)
{
    for (const bool owning : {false, true}) {
        SCOPED_TRACE(owning ? "owning" : "plain");
        Steps steps;
        if (owning) {
            // Long enough not to fit in the string's own buffer.
            steps.signal.Connect(steps.observer, OwningStep{&steps, "0000000000000000000000000"});
        } else {
            steps.signal.Connect(steps.observer, PlainStep{&steps, 0});
        }
        steps.signal.Emit();
        steps.signal.Emit();
        steps.signal.Emit();
        EXPECT_EQ(steps.log, (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(steps.signal.GetConnectionCount(), 1u);
    }
}

TEST(SignalTest, EndedConnectionsReleaseTheirCaptures)
{
    // What a callable captured goes when its connection ends, not when the signal goes,
    // also for a connection ended by its own callback during an emission.
    using End = void (*)(Signal<void()>&, Observer&);
    const std::vector<std::pair<const char*, End>> ends{
        {"Disconnect", [](Signal<void()>& signal, Observer& observer) { signal.Disconnect(observer); }},
        {"DisconnectAll", [](Signal<void()>& signal, Observer&) { signal.DisconnectAll(); }},
        {"Observer::DisconnectAll", [](Signal<void()>&, Observer& observer) { observer.DisconnectAll(); }},
        {"SuspendAll", [](Signal<void()>&, Observer& observer) { observer.SuspendAll(); }},
    };
    for (const auto& [name, end] : ends) {
        for (const bool fromCallback : {false, true}) {
            SCOPED_TRACE(testing::Message() << name << (fromCallback ? " from the callback" : ""));
            Signal<void()> signal;
            Observer observer;
            auto captured = std::make_shared<int>(0);
            const std::weak_ptr<int> watch = captured;
            if (fromCallback) {
                signal.Connect(observer, [&signal, &observer, end, captured] {
                    end(signal, observer);
                    // Still alive while this call runs.
                    ++*captured;
                });
            } else {
                signal.Connect(observer, [captured] { ++*captured; });
            }
            captured.reset();
            EXPECT_FALSE(watch.expired());
            if (fromCallback) {
                signal.Emit();
            } else {
                end(signal, observer);
            }
            EXPECT_TRUE(watch.expired());
            EXPECT_FALSE(signal.IsConnected(observer));
            signal.Emit();
        }
    }
}

namespace {

struct Counter : Observer {
    void Count() { ++m_count; }
    void Peek() const { ++m_peeks; }
    int m_count = 0;
    mutable int m_peeks = 0;
};

}  // namespace

TEST(SignalTest, MemberFunctionsIgnoreArgumentsAndEndLikeOtherCallables)
{
    Signal<void(int, const std::string&)> signal;
    Counter first, second, third;
    std::vector<int> log;
    Observer driver;
    signal.Connect(first, &Counter::Count);
    // Disconnects the second counter before its turn and the third after connecting it
    // again: only the new function of the third is called.
    signal.Connect(driver, [&](int value, const std::string& text) {
        log.push_back(value + static_cast<int>(text.size()));
        signal.Disconnect(second);
        signal.Disconnect(third);
        signal.Connect(third, [&log](int, const std::string&) { log.push_back(-1); });
    });
    signal.Connect(second, &Counter::Count);
    signal.Connect(static_cast<const Counter&>(third), &Counter::Peek);
    signal.Emit(4, "ab");
    EXPECT_EQ(first.m_count, 1);
    EXPECT_EQ(second.m_count, 0);
    EXPECT_EQ(third.m_peeks, 0);
    EXPECT_EQ(log, (std::vector<int>{6, -1}));
    EXPECT_FALSE(signal.IsConnected(second));

    // An empty function is a connection that is never called.
    signal.DisconnectAll();
    signal.Connect(second, Signal<void(int, const std::string&)>::Function{});
    signal.Connect(third, &Counter::Peek);
    signal.Emit(1, "");
    EXPECT_TRUE(signal.IsConnected(second));
    EXPECT_EQ(signal.GetConnectionCount(), 2u);
    EXPECT_EQ(third.m_peeks, 1);
}

TEST(SignalTest, ReconnectionTakesTheOldTurnOnlyInEmissionsBegunBeforeIt)
{
    // A connects C again (twice) before C's turn and then emits once more: the nested
    // emission, begun after the reconnection, calls C once at the end; the outer one calls
    // C's newest function at C's old place.
    std::vector<std::string> log;
    Signal<void(int)> signal;
    Observer a, b, c;
    signal.Connect(a, [&](int depth) {
        log.push_back("A" + std::to_string(depth));
        if (depth == 0) {
            signal.Disconnect(c);
            signal.Connect(c, [&](int d) { log.push_back("C2-" + std::to_string(d)); });
            signal.Disconnect(c);
            signal.Connect(c, [&](int d) { log.push_back("C3-" + std::to_string(d)); });
            signal.Emit(1);
        }
    });
    signal.Connect(c, [&](int d) { log.push_back("C1-" + std::to_string(d)); });
    signal.Connect(b, [&](int d) { log.push_back("B" + std::to_string(d)); });
    signal.Emit(0);
    EXPECT_EQ(log, (std::vector<std::string>{"A0", "A1", "B1", "C3-1", "C3-0", "B0"}));
    EXPECT_EQ(signal.GetConnectionCount(), 3u);
    log.clear();
    signal.Disconnect(a);
    signal.Emit(2);
    EXPECT_EQ(log, (std::vector<std::string>{"B2", "C3-2"}));
}

TEST(SignalTest, ReconnectionLeadsNowhereOnceItsEmissionEnded)
{
    // X's first connection stays behind as an ended entry after the emission that connected
    // X again. Once that new connection is gone too, a later emission that connects Y must
    // not call Y through X's old entry.
    std::vector<std::string> log;
    Signal<void()> signal;
    Observer driver, x, y, z;
    int round = 0;
    signal.Connect(driver, [&] {
        log.push_back("D");
        if (round == 0) {
            signal.Disconnect(x);
            signal.Connect(x, [&] { log.push_back("X2"); });
        } else if (!signal.IsConnected(y)) {
            signal.Connect(y, [&] { log.push_back("Y"); });
        }
    });
    signal.Connect(x, [&] { log.push_back("X1"); });
    signal.Connect(z, [&] { log.push_back("Z"); });
    signal.Emit();
    EXPECT_EQ(log, (std::vector<std::string>{"D", "X2", "Z"}));
    signal.Disconnect(x);
    round = 1;
    log.clear();
    signal.Emit();
    EXPECT_EQ(log, (std::vector<std::string>{"D", "Z"}));
    log.clear();
    signal.Emit();
    EXPECT_EQ(log, (std::vector<std::string>{"D", "Z", "Y"}));
}

TEST(SignalTest, MassDisconnectionDuringEmissionKeepsTheRemainingTurns)
{
    // A driver in the middle of a large table ends most connections on both sides of it:
    // the emission still calls each remaining observer after it once, in order.
    constexpr int count = 40;
    constexpr int driverAt = 20;
    constexpr int kept = 36;
    std::vector<int> log;
    std::vector<std::unique_ptr<Observer>> observers;
    Signal<void()> signal;
    Observer driver;
    for (int i = 0; i < count; ++i) {
        if (i == driverAt) {
            signal.Connect(driver, [&] {
                log.push_back(-1);
                for (int j = 0; j < kept; ++j) {
                    signal.Disconnect(*observers[j]);
                }
            });
        }
        observers.push_back(std::make_unique<Observer>());
        signal.Connect(*observers[i], [&log, i] { log.push_back(i); });
    }
    signal.Emit();
    std::vector<int> expected;
    for (int i = 0; i < driverAt; ++i) {
        expected.push_back(i);
    }
    expected.push_back(-1);
    for (int i = kept; i < count; ++i) {
        expected.push_back(i);
    }
    EXPECT_EQ(log, expected);
    EXPECT_EQ(signal.GetConnectionCount(), static_cast<std::size_t>(count - kept + 1));

    log.clear();
    signal.Emit();
    expected = {-1};
    for (int i = kept; i < count; ++i) {
        expected.push_back(i);
    }
    EXPECT_EQ(log, expected);
}

TEST(SignalTest, EmissionBegunAfterADisconnectionWaitsForTheNextOneAfterTheReconnection)
{
    // A disconnects C and emits again; B connects C anew within that nested emission. The
    // nested emission began without C, so only the outer one, which began with C, calls the
    // new function at C's place.
    std::vector<std::string> log;
    Signal<void(int)> signal;
    Observer a, b, c;
    signal.Connect(a, [&](int depth) {
        log.push_back("A" + std::to_string(depth));
        if (depth == 0) {
            signal.Disconnect(c);
            signal.Emit(1);
        }
    });
    signal.Connect(b, [&](int depth) {
        log.push_back("B" + std::to_string(depth));
        if (!signal.IsConnected(c)) {
            signal.Connect(c, [&](int d) { log.push_back("C2-" + std::to_string(d)); });
        }
    });
    signal.Connect(c, [&](int d) { log.push_back("C1-" + std::to_string(d)); });
    signal.Emit(0);
    EXPECT_EQ(log, (std::vector<std::string>{"A0", "A1", "B1", "B0", "C2-0"}));
}

TEST(SignalTest, ObserversAreListedInEmissionOrder)
{
    // What an emission would call, whether the signal's table is indexed or not: a
    // reconnection at the end, suspended and ended connections left out.
    for (const int count : {4, 20}) {
        SCOPED_TRACE(count);
        std::vector<std::unique_ptr<Observer>> observers;
        std::vector<const Observer*> called;
        Signal<void()> signal;
        EXPECT_TRUE(signal.GetObservers().empty());
        for (int i = 0; i < count; ++i) {
            observers.push_back(std::make_unique<Observer>());
            const Observer* observer = observers.back().get();
            signal.Connect(*observer, [&called, observer] { called.push_back(observer); });
        }
        const auto reconnect = [&](const Observer& observer) {
            signal.Disconnect(observer);
            signal.Connect(observer, [&called, &observer] { called.push_back(&observer); });
        };
        reconnect(*observers[0]);
        observers[1]->SuspendAll();
        signal.Disconnect(*observers[2]);
        observers[3].reset();

        signal.Emit();
        EXPECT_EQ(signal.GetObservers(), called);
        EXPECT_EQ(signal.GetObservers().size(), static_cast<std::size_t>(count) - 3);
        EXPECT_EQ(signal.GetObservers().back(), observers[0].get());
    }
}

TEST(SignalTest, LongTableAgreesWithAPlainListThroughEveryChange)
{
    // A long table is filled without lookups and indexed on the first one; from then on every
    // connection, suspension, reconnection, compaction and destruction must keep the index
    // in step. A plain list of observer numbers is the reference after every step. Some
    // observers are connected to many other signals as well, so that their own list of
    // signals is indexed too.
    constexpr int kObservers = 40;
    constexpr int kSideSignals = 20;
    std::vector<Signal<void()>> side(kSideSignals);
    std::vector<std::unique_ptr<Observer>> observers(kObservers);
    const auto make = [&](int i) {
        observers[i] = std::make_unique<Observer>();
        if (i % 5 == 0) {
            for (const Signal<void()>& signal : side) {
                signal.Connect(*observers[i], [] {});
            }
        }
    };
    for (int i = 0; i < kObservers; ++i) {
        make(i);
    }
    Signal<void()> signal;
    std::vector<int> log;
    std::vector<int> expected;
    const auto connected = [&](int i) { return std::find(expected.begin(), expected.end(), i) != expected.end(); };
    const auto connect = [&](int i) {
        signal.Connect(*observers[i], [&log, i] { log.push_back(i); });
        expected.push_back(i);
    };
    const auto check = [&](int step) {
        log.clear();
        signal.Emit();
        ASSERT_EQ(log, expected) << "step " << step;
        ASSERT_EQ(signal.GetConnectionCount(), expected.size()) << "step " << step;
        for (int i = 0; i < kObservers; ++i) {
            ASSERT_EQ(signal.IsConnected(*observers[i]), connected(i)) << "step " << step << ", observer " << i;
            const std::size_t sideCount = i % 5 == 0 ? kSideSignals : 0;
            ASSERT_EQ(observers[i]->GetSignalCount(), sideCount + (connected(i) ? 1 : 0))
                << "step " << step << ", observer " << i;
        }
    };

    // Filled in a shuffled order, with no lookup in between.
    for (int k = 0; k < 30; ++k) {
        connect((k * 7) % kObservers);
    }
    check(-1);
    unsigned seed = 12345;
    const auto next = [&seed](unsigned range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    for (int step = 0; step < 400; ++step) {
        const int i = static_cast<int>(next(kObservers));
        switch (next(5)) {
        case 0:
        case 1:
            if (!connected(i)) {
                connect(i);
            }
            break;
        case 2:
            signal.Disconnect(*observers[i]);
            std::erase(expected, i);
            break;
        case 3:
            // Suspended, and half of the time connected again to this signal only: the
            // place-holder here is reused, those of the side signals are dropped by the
            // next suspension.
            observers[i]->SuspendAll();
            std::erase(expected, i);
            if (next(2) == 0) {
                connect(i);
            }
            observers[i]->SuspendAll();
            std::erase(expected, i);
            if (i % 5 == 0) {
                for (const Signal<void()>& other : side) {
                    other.Connect(*observers[i], [] {});
                }
            }
            if (next(2) == 0) {
                connect(i);
            }
            break;
        default:
            // A new observer may take the freed address.
            observers[i].reset();
            std::erase(expected, i);
            make(i);
            break;
        }
        check(step);
    }
}

TEST(SignalTest, ObserverDisconnectAllEndsEachConnectionAndLeavesTheOthersInOrder)
{
    // Small and indexed signal tables, and observers that list few or many signals, some
    // of them through a place-holder: the one observer that disconnects all leaves every
    // table, the others keep their turns, and it may connect anew afterwards.
    struct Case {
        int others;
        int signalCount;
    };
    for (const Case& c : {Case{2, 3}, Case{20, 3}, Case{2, 24}, Case{20, 24}}) {
        SCOPED_TRACE(testing::Message() << c.others << " others, " << c.signalCount << " signals");
        std::vector<std::pair<int, int>> log;
        std::vector<std::unique_ptr<Signal<void()>>> signals;
        std::vector<std::unique_ptr<Observer>> others;
        Observer leaving;
        for (int i = 0; i < c.others; ++i) {
            others.push_back(std::make_unique<Observer>());
        }
        for (int s = 0; s < c.signalCount; ++s) {
            signals.push_back(std::make_unique<Signal<void()>>());
            Signal<void()>& signal = *signals.back();
            for (int i = 0; i < c.others; ++i) {
                // The leaving observer sits among the others.
                if (i == c.others / 2) {
                    signal.Connect(leaving, [&log, s] { log.emplace_back(s, -1); });
                }
                signal.Connect(*others[i], [&log, s, i] { log.emplace_back(s, i); });
            }
        }
        // The first signal holds a place-holder of the leaving observer rather than a connection.
        leaving.SuspendAll();
        signals[0]->Connect(leaving, [&log] { log.emplace_back(0, -2); });
        leaving.SuspendAll();
        for (std::size_t s = 1; s < signals.size(); ++s) {
            signals[s]->Connect(leaving, [&log, s] { log.emplace_back(static_cast<int>(s), -1); });
        }
        ASSERT_EQ(leaving.GetSignalCount(), static_cast<std::size_t>(c.signalCount - 1));

        leaving.DisconnectAll();
        EXPECT_EQ(leaving.GetSignalCount(), 0u);
        std::vector<std::pair<int, int>> expected;
        for (int s = 0; s < c.signalCount; ++s) {
            EXPECT_FALSE(signals[s]->IsConnected(leaving)) << s;
            EXPECT_EQ(signals[s]->GetConnectionCount(), static_cast<std::size_t>(c.others)) << s;
            signals[s]->Emit();
            for (int i = 0; i < c.others; ++i) {
                expected.emplace_back(s, i);
            }
        }
        EXPECT_EQ(log, expected);

        // Connected anew, it is listed and called again, last; dropping a signal then
        // removes it from the observer's list.
        log.clear();
        signals[1]->Connect(leaving, [&log] { log.emplace_back(1, -1); });
        EXPECT_EQ(leaving.GetSignalCount(), 1u);
        signals[1]->Emit();
        expected.clear();
        for (int i = 0; i < c.others; ++i) {
            expected.emplace_back(1, i);
        }
        expected.emplace_back(1, -1);
        EXPECT_EQ(log, expected);
        signals[1].reset();
        EXPECT_EQ(leaving.GetSignalCount(), 0u);
    }
}

TEST(SignalTest, SignalSideDisconnectionsKeepTheObserversListExact)
{
    // The observer's list of signals is indexed once it is long; the signals that end a
    // connection from their side must leave it listing exactly the others, or its own
    // DisconnectAll would miss some of them.
    for (const int count : {5, 40}) {
        SCOPED_TRACE(count);
        std::vector<std::unique_ptr<Signal<void()>>> signals;
        Observer observer;
        for (int s = 0; s < count; ++s) {
            signals.push_back(std::make_unique<Signal<void()>>());
            signals.back()->Connect(observer, [] {});
        }
        std::vector<bool> connected(count, true);
        std::size_t left = count;
        // Every third one first, the first and the last among them, then some from the end.
        for (int s = 0; s < count; s += 3) {
            signals[s]->Disconnect(observer);
            connected[s] = false;
            EXPECT_EQ(observer.GetSignalCount(), --left);
        }
        for (int s = count - 2; s > count / 2; s -= 2) {
            if (connected[s]) {
                signals[s]->DisconnectAll();
                connected[s] = false;
                EXPECT_EQ(observer.GetSignalCount(), --left);
            }
        }
        for (int s = 0; s < count; ++s) {
            EXPECT_EQ(signals[s]->IsConnected(observer), connected[s]) << s;
        }
        observer.DisconnectAll();
        EXPECT_EQ(observer.GetSignalCount(), 0u);
        for (int s = 0; s < count; ++s) {
            EXPECT_FALSE(signals[s]->IsConnected(observer)) << s;
            EXPECT_EQ(signals[s]->GetConnectionCount(), 0u) << s;
        }
    }
}

TEST(SignalTest, ObserversLeavingInTheirConnectionOrderKeepTheTableExact)
{
    // A model torn down in the order it was made: observers leave from the front of the
    // table, now and then one moves to the back and a place-holder waits at the front.
    // Compactions renumber what is left; a plain list is the reference after every step.
    for (const int count : {5, 12, 200}) {
        SCOPED_TRACE(count);
        std::vector<std::unique_ptr<Observer>> observers;
        Signal<void()> signal;
        std::vector<int> log;
        std::vector<int> expected;
        const auto connect = [&](int i) {
            signal.Connect(*observers[i], [&log, i] { log.push_back(i); });
            expected.push_back(i);
        };
        for (int i = 0; i < count; ++i) {
            observers.push_back(std::make_unique<Observer>());
            connect(i);
        }
        for (int step = 0; !expected.empty(); ++step) {
            const int first = expected.front();
            if (step % 5 == 2) {
                // Suspended and connected again: the place-holder gives way to a connection
                // at the back.
                observers[first]->SuspendAll();
                std::erase(expected, first);
                connect(first);
            } else if (step % 7 == 3 && expected.size() > 1) {
                const int second = expected[1];
                signal.Disconnect(*observers[second]);
                std::erase(expected, second);
                connect(second);
                observers[first].reset();
                std::erase(expected, first);
            } else {
                observers[first].reset();
                std::erase(expected, first);
            }
            log.clear();
            signal.Emit();
            ASSERT_EQ(log, expected) << "step " << step;
            ASSERT_EQ(signal.GetConnectionCount(), expected.size()) << "step " << step;
            for (int i = 0; i < count; ++i) {
                const bool connected = std::find(expected.begin(), expected.end(), i) != expected.end();
                ASSERT_EQ(observers[i] && signal.IsConnected(*observers[i]), connected)
                    << "step " << step << ", observer " << i;
            }
        }
    }
}
