#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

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
    struct Slot;
    /// How a slot calls and drops its callable; the typed signal adds the call.
    struct SlotOps {
        /// Drops what the callable holds; null when it holds nothing to drop.
        void (*clear)(Slot& slot) noexcept;
    };
    /// The callable of one connection, kept in the signal's table. Small callables that are
    /// trivially copyable (an object and its member function, a lambda capturing a few
    /// pointers) are held in place; others in a counted block of their own. Either way the
    /// slot itself is plain bytes that the table may move.
    struct Slot {
        static constexpr std::size_t kInlineSize = 3 * sizeof(void*);

        /// Drops the callable (and what it captured) of a connection that ended.
        void Clear() noexcept
        {
            if (const SlotOps* const cleared = std::exchange(ops, nullptr); cleared && cleared->clear) {
                cleared->clear(*this);
            }
        }

        /// Null when there is nothing to call.
        const SlotOps* ops = nullptr;
        alignas(void*) unsigned char storage[kInlineSize];
    };
    struct State;
    /// What the emissions running on one signal share. It lives in the outermost emission
    /// and outlives a signal destroyed from a callback, so that those emissions end without
    /// touching freed memory.
    struct Emission {
        /// Where an observer's connection ended during the emissions.
        struct Detached {
            std::size_t position;
            /// The emissions begun by then.
            std::size_t begun;
        };
        int depth = 0;
        /// Numbers the emissions as they begin.
        std::size_t begun = 0;
        bool alive = true;
        /// Observers disconnected during the emissions: connected again, they keep their
        /// place in the emissions that had begun before the disconnection.
        std::unordered_map<const Observer*, Detached> detached;
        /// Ended connections that lead to the observer's next one.
        std::vector<std::size_t> forwarded;
    };

    SignalBase() noexcept;
    ~SignalBase();

    /// Adds a connection with `slot` at the end, reusing the observer's place-holder; fails
    /// the internal check when `observer` is connected. The table takes the slot over, also
    /// when this fails (it is then cleared).
    void Add(const Observer& observer, Slot& slot) const;
    /// False when an emission has nothing to call: blocked or unconnected.
    bool HasTurns() const noexcept;

    /// One emission, from the first connection to the last one made before it began.
    /// Emissions may nest.
    class EmissionGuard {
    public:
        explicit EmissionGuard(const SignalBase& signal);
        EmissionGuard(const EmissionGuard&) = delete;
        EmissionGuard& operator=(const EmissionGuard&) = delete;
        ~EmissionGuard();

        /// The slot whose turn is next, or null at the end or once the signal is gone. Only
        /// valid until the table changes: the caller takes what it needs before calling.
        const Slot* Next() noexcept;

    private:
        /// The outermost emission's; nested ones use that of the outermost.
        Emission m_own;
        Emission* m_emission;
        const SignalBase* m_signal;
        std::size_t m_next = 0;
        std::size_t m_end;
        /// This emission's number among those running.
        std::size_t m_number;
    };

private:
    friend class EmissionGuard;
    friend class Observer;
    static void AddToObserver(const Observer& observer, SignalBase* signal);
    static void RemoveFromObserver(const Observer& observer, SignalBase* signal, bool suspended);
    /// Disconnect; `listed` false when the observer has dropped its list of signals already.
    void EndConnection(const Observer& observer, bool listed);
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
        bool Contains(const SignalBase* signal) const;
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

    /// Connects any callable that takes the signal's arguments.
    template <class Callable>
        requires(!std::is_same_v<std::remove_cvref_t<Callable>, Function> &&
                 !std::is_member_pointer_v<std::decay_t<Callable>> &&
                 std::is_invocable_v<std::decay_t<Callable>&, Args...>)
    void Connect(const Observer& observer, Callable&& function) const
    {
        ConnectCallable(observer, std::forward<Callable>(function));
    }

    void Connect(const Observer& observer, const Function& function) const
    {
        if (function) {
            ConnectCallable(observer, function);
        } else {
            // An empty function is a connection that is never called.
            ConnectCallable(observer, [](const Args&...) {});
        }
    }

    /// Connects a member function of an object that is its own observer.
    template <class Object, class Base>
    void Connect(Object& object, void (Base::*method)()) const
    {
        ConnectCallable(static_cast<const Observer&>(object), MemberCall<Object, void (Base::*)()>{&object, method});
    }

    template <class Object, class Base>
    void Connect(const Object& object, void (Base::*method)() const) const
    {
        ConnectCallable(static_cast<const Observer&>(object),
                        MemberCall<const Object, void (Base::*)() const>{&object, method});
    }

    void Emit(Args... args) const
    {
        if (!HasTurns()) {
            return;
        }
        EmissionGuard emission(*this);
        while (const Slot* const slot = emission.Next()) {
            static_cast<const CallOps*>(slot->ops)->call(*slot, args...);
        }
    }

private:
    /// `call` takes what it needs from the slot before the callable runs: the callable may
    /// change the table, which moves or reuses the slot.
    struct CallOps : SlotOps {
        void (*call)(const Slot& slot, Args... args);
    };

    /// The member function form: no allocation, and the same slot for every object type.
    template <class Object, class Method>
    struct MemberCall {
        void operator()(const Args&...) const { (object->*method)(); }
        Object* object;
        Method method;
    };

    /// A callable held in the slot itself, called as a copy.
    template <class Callable>
    struct InPlace {
        static void Call(const Slot& slot, Args... args)
        {
            Callable callable = *std::launder(reinterpret_cast<const Callable*>(slot.storage));
            callable(std::forward<Args>(args)...);
        }
        static constexpr CallOps kOps{{nullptr}, &Call};
    };

    /// A callable in a counted block of its own, which a running call holds: ending the
    /// connection from the callback leaves the callable alive until the call returns.
    template <class Callable>
    struct Boxed {
        /// Not atomic: a signal and its observers are used by one thread at a time.
        struct Box {
            std::uint32_t refs;
            Callable callable;
        };
        static Box* Get(const Slot& slot) noexcept { return *std::launder(reinterpret_cast<Box* const*>(slot.storage)); }
        static void Release(Box* box) noexcept
        {
            if (--box->refs == 0) {
                delete box;
            }
        }
        static void Call(const Slot& slot, Args... args)
        {
            Box* const box = Get(slot);
            ++box->refs;
            struct Hold {
                ~Hold() { Release(box); }
                Box* box;
            } hold{box};
            box->callable(std::forward<Args>(args)...);
        }
        static void Clear(Slot& slot) noexcept { Release(Get(slot)); }
        static constexpr CallOps kOps{{&Clear}, &Call};
    };

    template <class Callable>
    static constexpr bool kInPlace = sizeof(Callable) <= Slot::kInlineSize && alignof(Callable) <= alignof(void*) &&
                                     std::is_trivially_copyable_v<Callable>;

    template <class Callable>
    void ConnectCallable(const Observer& observer, Callable&& function) const
    {
        using Stored = std::decay_t<Callable>;
        Slot slot;
        if constexpr (kInPlace<Stored>) {
            ::new (static_cast<void*>(slot.storage)) Stored(std::forward<Callable>(function));
            slot.ops = &InPlace<Stored>::kOps;
        } else {
            using Box = typename Boxed<Stored>::Box;
            Box* const box = new Box{1, Stored(std::forward<Callable>(function))};
            ::new (static_cast<void*>(slot.storage)) Box*(box);
            slot.ops = &Boxed<Stored>::kOps;
        }
        Add(observer, slot);
    }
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
