#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <boost/multi_index/hashed_index.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/sequenced_index.hpp>
#include <boost/multi_index_container.hpp>

#include "utils/Exception.h"

namespace mw::signals {

class Observer;

/// What an observer sees of the signals it is connected to.
class SignalBase {
public:
    virtual ~SignalBase() = default;
    virtual void Disconnect(const Observer& observer) = 0;
    virtual void Block() = 0;
    virtual void Unblock() = 0;

protected:
    static void AddToObserver(const Observer& observer, SignalBase* signal);
    static void RemoveFromObserver(const Observer& observer, SignalBase* signal);
};

/// Base of everything that connects to signals. Destroying an observer ends all its
/// connections; copies start without connections.
class Observer {
public:
    Observer() = default;
    Observer(const Observer&) {}
    Observer& operator=(const Observer&) { return *this; }
    virtual ~Observer();

    /// Disconnects this observer from every signal it is connected to.
    void DisconnectAll();

    std::size_t GetSignalCount() const { return m_signals.size(); }

private:
    friend class SignalBase;
    mutable std::unordered_set<SignalBase*> m_signals;
};

template <class T>
class Signal;

/// A typed signal. Observers are called in the order they connected; an observer
/// disconnected or destroyed during an emission is not called after that, and one
/// connected during an emission takes part from the next emission on.
template <class... Args>
class Signal<void(Args...)> : public SignalBase {
public:
    using Function = std::function<void(Args...)>;

    Signal() = default;
    /// Connections belong to one signal object; a copy starts empty.
    Signal(const Signal&) : Signal() {}
    Signal& operator=(const Signal&) { return *this; }

    ~Signal() override
    {
        try {
            DisconnectAll();
        } catch (...) {
            // DisconnectAll only fails its internal check on a broken table; a
            // destructor must not throw.
        }
        if (m_emission) {
            m_emission->alive = false;
        }
    }

    void Connect(const Observer& observer, const Function& function) const
    {
        auto& observers = GetTable().template get<1>();
        ASSERT_MSG(observers.find(&observer) == observers.end(), "m_observers.find(&observer) == m_observers.end()");
        std::shared_ptr<Slot> slot;
        if (m_emission) {
            // Reconnected before its turn in a running emission: keep its place there.
            auto detached = m_emission->detached.find(&observer);
            if (detached != m_emission->detached.end()) {
                slot = std::move(detached->second);
                m_emission->detached.erase(detached);
                ASSERT(!slot->function);
                slot->function = function;
            }
        }
        if (!slot) {
            slot = std::make_shared<Slot>(Slot{function});
        }
        m_table->push_back(Connection{&observer, std::move(slot)});
        AddToObserver(observer, const_cast<Signal*>(this));
    }

    /// Connects a member function of an object that is its own observer.
    template <class Object, class Base>
    void Connect(Object& object, void (Base::*method)()) const
    {
        Connect(static_cast<const Observer&>(object), [&object, method] { (object.*method)(); });
    }

    template <class Object, class Base>
    void Connect(const Object& object, void (Base::*method)() const) const
    {
        Connect(static_cast<const Observer&>(object), [&object, method] { (object.*method)(); });
    }

    void Disconnect(const Observer& observer) override { DisconnectImpl(observer); }

    void DisconnectAll() const
    {
        if (!m_table) {
            return;
        }
        auto& observers = m_table->template get<1>();
        while (!observers.empty()) {
            DisconnectImpl(*observers.begin()->observer);
        }
        ASSERT_MSG(m_table->empty(), "m_container.empty()");
    }

    bool IsConnected(const Observer& observer) const
    {
        return m_table && m_table->template get<1>().count(&observer) != 0;
    }
    std::size_t GetConnectionCount() const { return m_table ? m_table->size() : 0; }

    void Block() override { m_blocked = true; }
    void Unblock() override { m_blocked = false; }
    bool IsBlocked() const { return m_blocked; }

    void Emit(Args... args) const
    {
        if (m_blocked || !m_table || m_table->empty()) {
            return;
        }
        std::vector<std::shared_ptr<Slot>> snapshot;
        snapshot.reserve(m_table->size());
        for (const auto& connection : *m_table) {
            snapshot.push_back(connection.slot);
        }
        EmissionGuard guard(*this);
        for (const auto& slot : snapshot) {
            if (slot->function) {
                Function function = slot->function;
                function(args...);
            }
        }
    }

private:
    struct Slot {
        Function function;
    };

    struct Connection {
        const Observer* observer;
        std::shared_ptr<Slot> slot;
    };

    using Container = boost::multi_index_container<
        Connection,
        boost::multi_index::indexed_by<
            boost::multi_index::sequenced<>,
            boost::multi_index::hashed_unique<
                boost::multi_index::member<Connection, const Observer*, &Connection::observer>>>>;

    /// State shared by the emissions running on this signal (an observer may emit the
    /// same signal again). It outlives the signal when the signal is destroyed from a
    /// callback, so the running emissions end without touching freed memory.
    struct Emission {
        int depth = 0;
        bool alive = true;
        std::unordered_map<const Observer*, std::shared_ptr<Slot>> detached;
    };

    class EmissionGuard {
    public:
        explicit EmissionGuard(const Signal& signal)
        {
            if (!signal.m_emission) {
                signal.m_emission = std::make_shared<Emission>();
            }
            m_emission = signal.m_emission;
            m_owner = &signal;
            ++m_emission->depth;
        }
        EmissionGuard(const EmissionGuard&) = delete;
        EmissionGuard& operator=(const EmissionGuard&) = delete;
        ~EmissionGuard()
        {
            if (--m_emission->depth == 0 && m_emission->alive) {
                m_owner->m_emission.reset();
            }
        }

    private:
        std::shared_ptr<Emission> m_emission;
        const Signal* m_owner = nullptr;
    };

    void DisconnectImpl(const Observer& observer) const
    {
        if (!m_table) {
            return;
        }
        auto& observers = m_table->template get<1>();
        auto it = observers.find(&observer);
        if (it == observers.end()) {
            return;
        }
        std::shared_ptr<Slot> slot = it->slot;
        RemoveFromObserver(observer, const_cast<Signal*>(this));
        observers.erase(it);
        if (m_emission) {
            slot->function = nullptr;
            m_emission->detached[&observer] = std::move(slot);
        }
    }

    /// The connection table, made on the first Connect: most signals (one per property of
    /// every object) are never connected, and an empty hashed table still costs its buckets.
    Container& GetTable() const
    {
        if (!m_table) {
            m_table = std::make_unique<Container>();
        }
        return *m_table;
    }

    mutable std::unique_ptr<Container> m_table;
    mutable std::shared_ptr<Emission> m_emission;
    bool m_blocked = false;
};

/// Blocks a signal for the length of a scope. Blocking does not nest: the end of the
/// scope unblocks the signal even when it was blocked before.
class ScopedBlock {
public:
    explicit ScopedBlock(SignalBase& signal) : m_signal(signal) { m_signal.Block(); }
    ScopedBlock(const ScopedBlock&) = delete;
    ScopedBlock& operator=(const ScopedBlock&) = delete;
    ~ScopedBlock() { m_signal.Unblock(); }

private:
    SignalBase& m_signal;
};

}  // namespace mw::signals
