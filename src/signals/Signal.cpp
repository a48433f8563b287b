#include "signals/Signal.h"

#include <cstdint>

#include "utils/Exception.h"

namespace mw::signals {

namespace {

/// Above this many connections a signal keeps an index by observer; below it a scan of
/// the flat list is cheaper than the index's buckets.
constexpr std::size_t kIndexThreshold = 8;
/// The same for the signals an observer lists.
constexpr std::size_t kObserverIndexThreshold = 16;

/// The low bit of a connection's key marks a suspended connection (observers are aligned).
constexpr std::uintptr_t kSuspendedBit = 1;
static_assert(alignof(Observer) > 1);

}  // namespace

struct SignalBase::Emission {
    int depth = 0;
    bool alive = true;
    std::unordered_map<const Observer*, std::shared_ptr<Slot>> detached;
};

struct SignalBase::State {
    struct Connection {
        /// The observer's address, with kSuspendedBit for a suspended connection; 0 for an
        /// ended connection that is not compacted away yet.
        std::uintptr_t key;
        std::shared_ptr<Slot> slot;

        const Observer* GetObserver() const noexcept
        {
            return reinterpret_cast<const Observer*>(key & ~kSuspendedBit);
        }
        bool IsEnded() const noexcept { return key == 0; }
        bool IsSuspended() const noexcept { return (key & kSuspendedBit) != 0; }
    };

    static std::uintptr_t KeyOf(const Observer& observer) noexcept
    {
        return reinterpret_cast<std::uintptr_t>(&observer);
    }

    /// Connections that take part in emissions.
    std::size_t GetLive() const noexcept { return connections.size() - removed - suspended; }
    /// Connections and place-holders: what the index holds.
    std::size_t GetOccupied() const noexcept { return connections.size() - removed; }

    /// The position of the observer's connection or place-holder, or npos.
    std::size_t Find(const Observer& observer) const
    {
        if (index) {
            const auto it = index->find(&observer);
            return it != index->end() ? it->second : npos;
        }
        for (std::size_t i = 0; i < connections.size(); ++i) {
            if (!connections[i].IsEnded() && connections[i].GetObserver() == &observer) {
                return i;
            }
        }
        return npos;
    }

    void RebuildIndex()
    {
        if (GetOccupied() <= kIndexThreshold) {
            index.reset();
            return;
        }
        if (!index) {
            index = std::make_unique<std::unordered_map<const Observer*, std::size_t>>();
        }
        index->clear();
        index->reserve(connections.size());
        for (std::size_t i = 0; i < connections.size(); ++i) {
            if (!connections[i].IsEnded()) {
                index->emplace(connections[i].GetObserver(), i);
            }
        }
    }

    /// After a compaction: the index holds exactly the remaining observers already, only
    /// their positions moved, so its entries are updated in place instead of being made anew.
    void RenumberIndex()
    {
        if (GetOccupied() <= kIndexThreshold || !index || index->size() != GetOccupied()) {
            RebuildIndex();
            return;
        }
        for (std::size_t i = 0; i < connections.size(); ++i) {
            (*index)[connections[i].GetObserver()] = i;
        }
    }

    /// Ends the connection or place-holder at `position`, returning its slot.
    std::shared_ptr<Slot> End(std::size_t position)
    {
        Connection& connection = connections[position];
        if (connection.IsSuspended()) {
            --suspended;
        }
        connection.key = 0;
        ++removed;
        return std::move(connection.slot);
    }

    /// Drops ended connections at the end at once, and the others when they are the
    /// majority, so that a disconnection costs little whatever its position.
    void Compact()
    {
        while (!connections.empty() && connections.back().IsEnded()) {
            connections.pop_back();
            --removed;
        }
        if (removed > kIndexThreshold && removed * 2 > connections.size()) {
            std::erase_if(connections, [](const Connection& connection) { return connection.IsEnded(); });
            removed = 0;
            RenumberIndex();
        }
        if (connections.empty()) {
            connections.shrink_to_fit();
        }
    }

    static constexpr std::size_t npos = std::size_t(-1);

    std::vector<Connection> connections;
    std::size_t removed = 0;
    std::size_t suspended = 0;
    std::unique_ptr<std::unordered_map<const Observer*, std::size_t>> index;
    std::shared_ptr<Emission> emission;
    bool blocked = false;
};

SignalBase::SignalBase() noexcept = default;

SignalBase::~SignalBase()
{
    if (!m_state) {
        return;
    }
    try {
        DisconnectAll();
    } catch (...) {
        // DisconnectAll only fails its internal check on a broken table; a destructor
        // must not throw.
    }
    if (m_state->emission) {
        m_state->emission->alive = false;
    }
}

SignalBase::State& SignalBase::GetState() const
{
    if (!m_state) {
        m_state = std::make_unique<State>();
    }
    return *m_state;
}

void SignalBase::AddToObserver(const Observer& observer, SignalBase* signal)
{
    observer.m_signals.Insert(signal);
}

void SignalBase::RemoveFromObserver(const Observer& observer, SignalBase* signal, bool suspended)
{
    if (observer.m_signals.Erase(signal) && suspended) {
        --observer.m_signals.suspended;
    }
}

void SignalBase::Add(const Observer& observer, std::shared_ptr<Slot> slot, bool listed) const
{
    State& state = GetState();
    const std::size_t existing = state.Find(observer);
    if (listed) {
        // The place-holder gives way to the new connection at the end.
        ASSERT(existing != State::npos && state.connections[existing].IsSuspended());
        state.End(existing);
        --observer.m_signals.suspended;
    } else {
        ASSERT_MSG(existing == State::npos, "m_observers.find(&observer) == m_observers.end()");
    }
    if (state.connections.capacity() == 0) {
        // Most connected signals have one or two observers.
        state.connections.reserve(2);
    }
    state.connections.push_back(State::Connection{State::KeyOf(observer), std::move(slot)});
    if (state.index) {
        state.index->insert_or_assign(&observer, state.connections.size() - 1);
    } else if (state.GetOccupied() > kIndexThreshold) {
        state.RebuildIndex();
    }
    if (!listed) {
        AddToObserver(observer, const_cast<SignalBase*>(this));
    }
    if (listed) {
        state.Compact();
    }
}

std::shared_ptr<SignalBase::Slot> SignalBase::TakeReusable(const Observer& observer, bool& listed) const
{
    listed = false;
    if (!m_state) {
        return nullptr;
    }
    if (m_state->emission) {
        auto& detached = m_state->emission->detached;
        if (const auto it = detached.find(&observer); it != detached.end()) {
            // Reconnected before its turn in a running emission: it keeps its place there.
            std::shared_ptr<Slot> slot = std::move(it->second);
            detached.erase(it);
            return slot;
        }
    }
    const std::size_t position = m_state->Find(observer);
    if (position == State::npos || !m_state->connections[position].IsSuspended()) {
        return nullptr;
    }
    // Left in place until Add: a failure before it leaves the place-holder as it was.
    listed = true;
    return m_state->connections[position].slot;
}

void SignalBase::Disconnect(const Observer& observer)
{
    if (!m_state) {
        return;
    }
    State& state = *m_state;
    const std::size_t position = state.Find(observer);
    if (position == State::npos) {
        return;
    }
    const bool suspended = state.connections[position].IsSuspended();
    std::shared_ptr<Slot> slot = state.End(position);
    if (state.index) {
        state.index->erase(&observer);
    }
    RemoveFromObserver(observer, this, suspended);
    // A place-holder takes no part in a running emission: nothing to keep for it there.
    if (state.emission && !suspended) {
        slot->Clear();
        state.emission->detached[&observer] = std::move(slot);
    }
    state.Compact();
}

void SignalBase::Suspend(const Observer& observer)
{
    State& state = GetState();
    const std::size_t position = state.Find(observer);
    if (position == State::npos) {
        return;
    }
    State::Connection& connection = state.connections[position];
    if (connection.IsSuspended() || state.emission) {
        // A place-holder not reused since the last suspension goes; a running emission
        // must see a real disconnection (a reconnection keeps its place there).
        Disconnect(observer);
        return;
    }
    connection.key |= kSuspendedBit;
    connection.slot->Clear();
    ++state.suspended;
    ++observer.m_signals.suspended;
}

void SignalBase::DisconnectAll() const
{
    if (!m_state) {
        return;
    }
    // All connections end at once: one pass instead of a search and a compaction each.
    State& state = *m_state;
    std::vector<State::Connection> connections = std::move(state.connections);
    state.connections.clear();
    state.removed = 0;
    state.suspended = 0;
    state.index.reset();
    auto* self = const_cast<SignalBase*>(this);
    for (State::Connection& connection : connections) {
        if (connection.IsEnded()) {
            continue;
        }
        const bool suspended = connection.IsSuspended();
        RemoveFromObserver(*connection.GetObserver(), self, suspended);
        if (state.emission && !suspended) {
            connection.slot->Clear();
            state.emission->detached[connection.GetObserver()] = std::move(connection.slot);
        }
    }
    ASSERT_MSG(m_state->GetLive() == 0, "m_container.empty()");
}

bool SignalBase::IsConnected(const Observer& observer) const
{
    if (!m_state) {
        return false;
    }
    const std::size_t position = m_state->Find(observer);
    return position != State::npos && !m_state->connections[position].IsSuspended();
}

std::vector<const Observer*> SignalBase::GetObservers() const
{
    std::vector<const Observer*> observers;
    if (!m_state) {
        return observers;
    }
    observers.reserve(m_state->GetLive());
    for (const State::Connection& connection : m_state->connections) {
        if (!connection.IsEnded() && !connection.IsSuspended()) {
            observers.push_back(connection.GetObserver());
        }
    }
    return observers;
}

std::size_t SignalBase::GetConnectionCount() const noexcept
{
    return m_state ? m_state->GetLive() : 0;
}

void SignalBase::Block()
{
    GetState().blocked = true;
}

void SignalBase::Unblock() noexcept
{
    if (m_state) {
        m_state->blocked = false;
    }
}

bool SignalBase::IsBlocked() const noexcept
{
    return m_state && m_state->blocked;
}

bool SignalBase::CollectSlots(SlotList& slots) const
{
    if (!m_state || m_state->blocked || m_state->GetLive() == 0) {
        return false;
    }
    slots.reserve(m_state->GetLive());
    for (const State::Connection& connection : m_state->connections) {
        if (!connection.IsEnded() && !connection.IsSuspended()) {
            slots.push_back(connection.slot);
        }
    }
    return true;
}

SignalBase::EmissionGuard::EmissionGuard(const SignalBase& signal) : m_signal(&signal)
{
    State& state = signal.GetState();
    if (!state.emission) {
        state.emission = std::make_shared<Emission>();
    }
    m_emission = state.emission;
    ++m_emission->depth;
}

SignalBase::EmissionGuard::~EmissionGuard()
{
    if (--m_emission->depth == 0 && m_emission->alive) {
        m_signal->m_state->emission.reset();
    }
}

void Observer::SignalList::Insert(SignalBase* signal)
{
    list.push_back(signal);
    if (index) {
        index->emplace(signal, list.size() - 1);
    } else if (list.size() > kObserverIndexThreshold) {
        index = std::make_unique<std::unordered_map<SignalBase*, std::size_t>>();
        index->reserve(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            index->emplace(list[i], i);
        }
    }
}

bool Observer::SignalList::Erase(SignalBase* signal)
{
    std::size_t position = 0;
    if (index) {
        const auto it = index->find(signal);
        if (it == index->end()) {
            return false;
        }
        position = it->second;
    } else {
        while (position < list.size() && list[position] != signal) {
            ++position;
        }
        if (position == list.size()) {
            return false;
        }
    }
    // The order of an observer's signals means nothing: the last one fills the gap.
    SignalBase* const last = list.back();
    list[position] = last;
    list.pop_back();
    if (index) {
        (*index)[last] = position;
        index->erase(signal);
        if (list.size() <= kObserverIndexThreshold / 2) {
            index.reset();
        }
    }
    return true;
}

Observer::~Observer()
{
    DisconnectAll();
}

void Observer::DisconnectAll()
{
    // Taken out rather than copied: each Disconnect would only erase its entry again.
    std::vector<SignalBase*> signals;
    signals.swap(m_signals.list);
    m_signals.index.reset();
    m_signals.suspended = 0;
    for (SignalBase* signal : signals) {
        signal->Disconnect(*this);
    }
}

void Observer::SuspendAll()
{
    // From the end: a place-holder that goes is replaced by the last entry, which has had
    // its turn already.
    for (std::size_t i = m_signals.list.size(); i-- > 0;) {
        if (i < m_signals.list.size()) {
            m_signals.list[i]->Suspend(*this);
        }
    }
}

}  // namespace mw::signals
