#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/container/small_vector.hpp>

#include "utils/Exception.h"

namespace mw::signals {

class Observer;

/// What an observer sees of the signals it is connected to, and everything of a signal
/// that does not depend on its arguments. A signal that was never connected or blocked
/// is one null pointer: most signals (one per property of every object) never are.
class SignalBase {
public:
    SignalBase(const SignalBase&) = delete;
    SignalBase& operator=(const SignalBase&) = delete;

    void Disconnect(const Observer& observer);
    void DisconnectAll() const;
    bool IsConnected(const Observer& observer) const;
    std::size_t GetConnectionCount() const noexcept;
    /// The observers of the connections that take part in emissions, in connection order.
    std::vector<const Observer*> GetObservers() const;

    void Block();
    void Unblock() noexcept;
    bool IsBlocked() const noexcept;

protected:
    /// The callable of one connection; the typed signal derives the real one.
    struct Slot {
        virtual ~Slot() = default;
        /// Drops the callable (and what it captured) of a connection that ended.
        virtual void Clear() noexcept = 0;
    };
    struct State;
    /// The slots of one emission: most signals have one or two observers, whose slots need
    /// no allocation.
    using SlotList = boost::container::small_vector<std::shared_ptr<Slot>, 4>;
    /// What the emissions running on one signal share; it outlives a signal destroyed from
    /// a callback, so that those emissions end without touching freed memory.
    struct Emission;

    SignalBase() noexcept;
    ~SignalBase();

    /// Adds a connection at the end; fails the internal check when `observer` is connected.
    /// `listed` when the observer still lists this signal (a suspended connection).
    void Add(const Observer& observer, std::shared_ptr<Slot> slot, bool listed) const;
    /// A slot to use again for a new connection of `observer`, or null: the one it held
    /// before its disconnection in the running emission (which keeps its place there), or
    /// that of its suspended connection (`listed` is then set).
    std::shared_ptr<Slot> TakeReusable(const Observer& observer, bool& listed) const;
    /// The slots to call, in connection order; empty when blocked or unconnected.
    bool CollectSlots(SlotList& slots) const;

    /// Marks one emission as running for the length of a scope (emissions may nest).
    class EmissionGuard {
    public:
        explicit EmissionGuard(const SignalBase& signal);
        EmissionGuard(const EmissionGuard&) = delete;
        EmissionGuard& operator=(const EmissionGuard&) = delete;
        ~EmissionGuard();

    private:
        std::shared_ptr<Emission> m_emission;
        const SignalBase* m_signal;
    };

private:
    friend class EmissionGuard;
    friend class Observer;
    static void AddToObserver(const Observer& observer, SignalBase* signal);
    static void RemoveFromObserver(const Observer& observer, SignalBase* signal, bool suspended);
    /// Observer::SuspendAll for one signal.
    void Suspend(const Observer& observer);
    State& GetState() const;

    mutable std::unique_ptr<State> m_state;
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
    /// Ends every connection as DisconnectAll does, for an observer that is about to
    /// connect again to most of the same signals: each connection leaves a place-holder
    /// that its next connection to that signal reuses (at the end of the signal's order,
    /// like any new connection) without allocating. Place-holders not reused by the next
    /// SuspendAll, and all of them at DisconnectAll, are dropped.
    void SuspendAll();

    /// The signals this observer is connected to.
    std::size_t GetSignalCount() const { return m_signals.list.size() - m_signals.suspended; }

private:
    friend class SignalBase;
    /// The signals of the observer's connections and place-holders, unordered; indexed
    /// when there are many.
    struct SignalList {
        void Insert(SignalBase* signal);
        /// False when the signal is not listed.
        bool Erase(SignalBase* signal);

        std::vector<SignalBase*> list;
        std::unique_ptr<std::unordered_map<SignalBase*, std::size_t>> index;
        std::size_t suspended = 0;
    };
    mutable SignalList m_signals;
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
    ~Signal() = default;

    void Connect(const Observer& observer, const Function& function) const
    {
        bool listed = false;
        std::shared_ptr<Slot> slot = TakeReusable(observer, listed);
        if (slot) {
            static_cast<TypedSlot&>(*slot).function = function;
        } else {
            slot = std::make_shared<TypedSlot>(function);
        }
        Add(observer, std::move(slot), listed);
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

    void Emit(Args... args) const
    {
        SlotList slots;
        if (!CollectSlots(slots)) {
            return;
        }
        EmissionGuard guard(*this);
        for (const auto& slot : slots) {
            const auto& typed = static_cast<const TypedSlot&>(*slot);
            if (typed.function) {
                // A copy: the observer may disconnect itself, which clears the slot.
                Function function = typed.function;
                function(args...);
            }
        }
    }

private:
    struct TypedSlot final : Slot {
        explicit TypedSlot(Function f) : function(std::move(f)) {}
        void Clear() noexcept override { function = nullptr; }
        Function function;
    };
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
