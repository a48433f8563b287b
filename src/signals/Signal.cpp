#include "signals/Signal.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include <boost/unordered/unordered_flat_map.hpp>

#include "signals/CallHook.h"
#include "utils/Exception.h"

namespace mw::signals {

namespace {

/// Above this many connections a signal indexes its observers once they are looked up; below
/// it a scan of the flat list is cheaper than the index's buckets.
constexpr std::size_t kIndexThreshold = 8;
/// The lookups that scan a long table before it is indexed: a scan costs a small part of
/// making the index, so a table that is looked up once or twice (one edit after a file
/// is opened) is not indexed for that.
constexpr std::uint8_t kScansBeforeIndex = 4;
/// The same for the signals an observer lists.
constexpr std::size_t kObserverIndexThreshold = 16;

/// The low bit of a connection's key marks a suspended connection (observers are aligned).
constexpr std::uintptr_t kSuspendedBit = 1;
static_assert(alignof(Observer) > 1);

std::atomic<CallHook> g_callHook{nullptr};

}  // namespace

CallHook SetCallHook(CallHook hook) noexcept
{
    return g_callHook.exchange(hook);
}

struct SignalBase::State {
    /// Flat: a long table is indexed once and its observers then leave one by one, which
    /// costs a node each in a node-based map.
    using ObserverIndex = boost::unordered_flat_map<const Observer*, std::size_t>;

    struct Connection {
        /// The observer's address, with kSuspendedBit for a suspended connection; 0 for an
        /// ended connection that is not compacted away yet.
        std::uintptr_t key;
        /// Cleared once the connection ends or is suspended. An ended connection keeps in
        /// its storage where its observer's next connection made during the running
        /// emissions is.
        Slot slot;

        const Observer* GetObserver() const noexcept
        {
            return reinterpret_cast<const Observer*>(key & ~kSuspendedBit);
        }
        bool IsEnded() const noexcept { return key == 0; }
        bool IsSuspended() const noexcept { return (key & kSuspendedBit) != 0; }
        /// The next connection's position plus one (0 when none), and the emissions begun
        /// when this one ended: only those follow it.
        struct Forward {
            std::size_t next;
            std::size_t begun;
        };
        Forward GetForward() const noexcept
        {
            Forward forward;
            std::memcpy(&forward, slot.storage, sizeof(forward));
            return forward;
        }
        void SetForward(Forward forward) noexcept { std::memcpy(slot.storage, &forward, sizeof(forward)); }
    };
    static_assert(sizeof(Connection::Forward) <= Slot::kInlineSize);
    static_assert(std::is_trivially_copyable_v<Connection>);

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State()
    {
        for (Connection& connection : connections) {
            connection.slot.Clear();
        }
    }

    static std::uintptr_t KeyOf(const Observer& observer) noexcept
    {
        return reinterpret_cast<std::uintptr_t>(&observer);
    }

    /// Connections that take part in emissions.
    std::size_t GetLive() const noexcept { return connections.size() - removed - suspended; }
    /// Connections and place-holders: what the index holds.
    std::size_t GetOccupied() const noexcept { return connections.size() - removed; }

    /// The position of the observer's connection or place-holder, or npos. A long table is
    /// indexed after a few lookups: connecting needs none, so a table that is only filled
    /// (every haul following the material it carries) never pays for an index.
    std::size_t Find(const Observer& observer) { return Find(observer, false); }

    /// Find, also dropping the observer from the index: one search of the index for both.
    std::size_t FindAndUnindex(const Observer& observer) { return Find(observer, true); }

    /// Find, with the observer's entry dropped from the index when `unindex`.
    std::size_t Find(const Observer& observer, bool unindex)
    {
        // Observers tend to leave in the order they connected (a model torn down in the order
        // it was made): the first connection is looked at before any scan or index, so that a
        // long table drained from the front is never indexed for that.
        while (front < connections.size() && connections[front].IsEnded()) {
            ++front;
        }
        if (front < connections.size() && connections[front].GetObserver() == &observer) {
            if (unindex && index) {
                index->erase(&observer);
            }
            return front;
        }
        if (!index && GetOccupied() > kIndexThreshold) {
            if (scans < kScansBeforeIndex) {
                ++scans;
            } else {
                RebuildIndex();
            }
        }
        if (index) {
            const auto it = index->find(&observer);
            if (it == index->end()) {
                return npos;
            }
            const std::size_t position = it->second;
            if (unindex) {
                index->erase(it);
            }
            return position;
        }
        for (std::size_t i = front + 1; i < connections.size(); ++i) {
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
            index = std::make_unique<ObserverIndex>();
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
    /// A table without one stays so until a lookup.
    void RenumberIndex()
    {
        if (!index) {
            return;
        }
        if (GetOccupied() <= kIndexThreshold || index->size() != GetOccupied()) {
            RebuildIndex();
            return;
        }
        for (std::size_t i = 0; i < connections.size(); ++i) {
            (*index)[connections[i].GetObserver()] = i;
        }
    }

    /// Ends the connection or place-holder at `position`, returning its slot for the caller
    /// to clear once the table is consistent again (dropping a callable may run any code).
    Slot End(std::size_t position) noexcept
    {
        Connection& connection = connections[position];
        if (connection.IsSuspended()) {
            --suspended;
        }
        connection.key = 0;
        const Slot slot = connection.slot;
        connection.slot.ops = nullptr;
        connection.SetForward({0, 0});
        ++removed;
        return slot;
    }

    /// Drops ended connections at the end at once, and the others when they are the
    /// majority, so that a disconnection costs little whatever its position. Positions stay
    /// while an emission runs: it ends with this.
    void Compact()
    {
        if (emission) {
            return;
        }
        while (!connections.empty() && connections.back().IsEnded()) {
            connections.pop_back();
            --removed;
        }
        front = static_cast<std::uint32_t>(std::min<std::size_t>(front, connections.size()));
        if (removed * 2 > connections.size()) {
            std::erase_if(connections, [](const Connection& connection) { return connection.IsEnded(); });
            removed = 0;
            front = 0;
            RenumberIndex();
        }
        if (connections.empty()) {
            connections.shrink_to_fit();
        }
    }

    static constexpr std::size_t npos = std::size_t(-1);

    std::vector<Connection> connections;
    /// Narrow, so that the state of a connected signal fits a smaller heap block.
    std::uint32_t removed = 0;
    std::uint32_t suspended = 0;
    /// Every connection and place-holder by observer once made; null until a lookup needs it.
    std::unique_ptr<ObserverIndex> index;
    /// The running emissions' shared part, or null.
    Emission* emission = nullptr;
    bool blocked = false;
    /// The lookups that scanned a long table, up to kScansBeforeIndex; beside `blocked`, so
    /// that the state keeps its size.
    std::uint8_t scans = 0;
    /// Every connection before this position has ended; it only moves back when the table
    /// is compacted.
    std::uint32_t front = 0;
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

void SignalBase::Add(const Observer& observer, Slot& slot) const
{
    // Until the table holds it, the slot is cleared on any failure.
    struct Pending {
        ~Pending()
        {
            if (slot) {
                slot->Clear();
            }
        }
        Slot* slot;
    } pending{&slot};

    State& state = GetState();
    // The observer lists every signal where it has a connection or place-holder: one that
    // does not list this one has neither here, and its short list answers that sooner than
    // a search of this table.
    const std::size_t existing = observer.m_signals.Contains(this) ? state.Find(observer) : State::npos;
    const bool listed = existing != State::npos && state.connections[existing].IsSuspended();
    ASSERT_MSG(existing == State::npos || listed, "m_observers.find(&observer) == m_observers.end()");
    state.connections.push_back(State::Connection{State::KeyOf(observer), slot});
    pending.slot = nullptr;
    const std::size_t position = state.connections.size() - 1;
    if (listed) {
        // The place-holder gives way to the new connection at the end; it holds no callable.
        state.End(existing);
        --observer.m_signals.suspended;
    }
    if (state.index) {
        state.index->insert_or_assign(&observer, position);
    }
    if (!listed) {
        AddToObserver(observer, const_cast<SignalBase*>(this));
    }
    if (state.emission) {
        auto& detached = state.emission->detached;
        if (const auto it = detached.find(&observer); it != detached.end()) {
            // Connected again during the emissions: the new connection takes the old one's
            // turn in those that have not passed it.
            state.connections[it->second.position].SetForward({position + 1, it->second.begun});
            state.emission->forwarded.push_back(it->second.position);
            detached.erase(it);
        }
    }
    if (listed) {
        state.Compact();
    }
}

void SignalBase::Disconnect(const Observer& observer)
{
    EndConnection(observer, true);
}

void SignalBase::EndConnection(const Observer& observer, bool listed)
{
    if (!m_state) {
        return;
    }
    State& state = *m_state;
    // Unindexed also when this lookup was the one that indexed the table: an entry left
    // behind would make the next compaction find the index stale and make it anew.
    const std::size_t position = state.FindAndUnindex(observer);
    if (position == State::npos) {
        return;
    }
    const bool suspended = state.connections[position].IsSuspended();
    Slot slot = state.End(position);
    if (listed) {
        RemoveFromObserver(observer, this, suspended);
    }
    // A place-holder takes no part in a running emission: nothing to keep for it there.
    if (state.emission && !suspended) {
        state.emission->detached[&observer] = {position, state.emission->begun};
    }
    state.Compact();
    slot.Clear();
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
    Slot slot = std::exchange(connection.slot, Slot{});
    ++state.suspended;
    ++observer.m_signals.suspended;
    slot.Clear();
}

void SignalBase::DisconnectAll() const
{
    if (!m_state) {
        return;
    }
    State& state = *m_state;
    auto* self = const_cast<SignalBase*>(this);
    if (state.emission) {
        // The running emissions need the positions: every connection ends in place, and is
        // kept for a reconnection of its observer.
        const std::size_t count = state.connections.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (state.connections[i].IsEnded()) {
                continue;
            }
            const Observer& observer = *state.connections[i].GetObserver();
            const bool suspended = state.connections[i].IsSuspended();
            Slot slot = state.End(i);
            if (state.index) {
                state.index->erase(&observer);
            }
            RemoveFromObserver(observer, self, suspended);
            if (!suspended) {
                state.emission->detached[&observer] = {i, state.emission->begun};
            }
            slot.Clear();
        }
    } else {
        // All connections end at once: one pass instead of a search and a compaction each.
        std::vector<State::Connection> connections = std::move(state.connections);
        state.connections.clear();
        state.front = 0;
        state.removed = 0;
        state.suspended = 0;
        state.index.reset();
        for (State::Connection& connection : connections) {
            if (!connection.IsEnded()) {
                RemoveFromObserver(*connection.GetObserver(), self, connection.IsSuspended());
            }
        }
        for (State::Connection& connection : connections) {
            connection.slot.Clear();
        }
    }
    ASSERT_MSG(m_state->GetLive() == 0, "m_container.empty()");
}

bool SignalBase::IsConnected(const Observer& observer) const
{
    if (!m_state || !observer.m_signals.Contains(this)) {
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

bool SignalBase::HasTurns() const noexcept
{
    return m_state && !m_state->blocked && m_state->GetLive() != 0;
}

SignalBase::EmissionGuard::EmissionGuard(const SignalBase& signal) :
    m_signal(&signal), m_end(signal.GetState().connections.size())
{
    State& state = *signal.m_state;
    if (!state.emission) {
        state.emission = &m_own;
    }
    m_emission = state.emission;
    ++m_emission->depth;
    m_number = m_emission->begun++;
}

SignalBase::EmissionGuard::~EmissionGuard()
{
    // The outermost guard ends last, so its part outlives the nested emissions' use of it.
    if (--m_emission->depth != 0 || !m_emission->alive) {
        return;
    }
    State& state = *m_signal->m_state;
    for (const std::size_t position : m_emission->forwarded) {
        if (position < state.connections.size() && state.connections[position].IsEnded()) {
            state.connections[position].SetForward({0, 0});
        }
    }
    state.emission = nullptr;
    state.Compact();
}

const SignalBase::Slot* SignalBase::EmissionGuard::Next() noexcept
{
    while (m_emission->alive && m_next < m_end) {
        const auto& connections = m_signal->m_state->connections;
        const State::Connection* connection = &connections[m_next++];
        // A connection that ended after this emission began leads to its observer's next
        // one, if any; that one was made later still, so this emission does not reach it.
        while (connection->IsEnded()) {
            const State::Connection::Forward forward = connection->GetForward();
            if (forward.next == 0 || forward.begun <= m_number || forward.next > connections.size()) {
                break;
            }
            connection = &connections[forward.next - 1];
        }
        if (!connection->IsEnded() && !connection->IsSuspended() && connection->slot.ops) {
            if (const CallHook hook = g_callHook.load(std::memory_order_relaxed)) {
                hook(*connection->GetObserver());
            }
            return &connection->slot;
        }
    }
    return nullptr;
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

bool Observer::SignalList::Contains(const SignalBase* signal) const
{
    if (index) {
        return index->count(const_cast<SignalBase*>(signal)) != 0;
    }
    return std::find(list.begin(), list.end(), signal) != list.end();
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
        index->erase(it);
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
        if (last != signal) {
            index->find(last)->second = position;
        }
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
    // The list is empty already: the signals need not look for themselves in it.
    for (SignalBase* signal : signals) {
        signal->EndConnection(*this, false);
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
