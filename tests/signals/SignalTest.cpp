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
