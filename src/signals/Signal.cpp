#include "signals/Signal.h"

#include "utils/Exception.h"

namespace mw::signals {

namespace {

/// Above this many connections a signal keeps an index by observer; below it a scan of
/// the flat list is cheaper than the index's buckets.
constexpr std::size_t kIndexThreshold = 8;

}  // namespace

struct SignalBase::Emission {
    int depth = 0;
    bool alive = true;
    std::unordered_map<const Observer*, std::shared_ptr<Slot>> detached;
};

struct SignalBase::State {
    struct Connection {
        /// Null for an ended connection that is not compacted away yet.
        const Observer* observer;
        std::shared_ptr<Slot> slot;
    };

    std::size_t GetLive() const noexcept { return connections.size() - removed; }

    std::size_t Find(const Observer& observer) const
    {
        if (index) {
            const auto it = index->find(&observer);
            return it != index->end() ? it->second : npos;
        }
        for (std::size_t i = 0; i < connections.size(); ++i) {
            if (connections[i].observer == &observer) {
                return i;
            }
        }
        return npos;
    }

    void RebuildIndex()
    {
        if (GetLive() <= kIndexThreshold) {
            index.reset();
            return;
        }
        if (!index) {
            index = std::make_unique<std::unordered_map<const Observer*, std::size_t>>();
        }
        index->clear();
        index->reserve(connections.size());
        for (std::size_t i = 0; i < connections.size(); ++i) {
            if (connections[i].observer != nullptr) {
                index->emplace(connections[i].observer, i);
            }
        }
    }

    /// After a compaction: the index holds exactly the live observers already, only their
    /// positions moved, so its entries are updated in place instead of being made anew.
    void RenumberIndex()
    {
        if (GetLive() <= kIndexThreshold || !index || index->size() != GetLive()) {
            RebuildIndex();
            return;
        }
        for (std::size_t i = 0; i < connections.size(); ++i) {
            (*index)[connections[i].observer] = i;
        }
    }

    /// Drops ended connections at the end at once, and the others when they are the
    /// majority, so that a disconnection costs little whatever its position.
    void Compact()
    {
        while (!connections.empty() && connections.back().observer == nullptr) {
            connections.pop_back();
            --removed;
        }
        if (removed > kIndexThreshold && removed * 2 > connections.size()) {
            std::erase_if(connections, [](const Connection& connection) { return connection.observer == nullptr; });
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
    observer.m_signals.insert(signal);
}

void SignalBase::RemoveFromObserver(const Observer& observer, SignalBase* signal)
{
    observer.m_signals.erase(signal);
}

void SignalBase::Add(const Observer& observer, std::shared_ptr<Slot> slot) const
{
    State& state = GetState();
    ASSERT_MSG(state.Find(observer) == State::npos, "m_observers.find(&observer) == m_observers.end()");
    if (state.connections.capacity() == 0) {
        // Most connected signals have one or two observers.
        state.connections.reserve(2);
    }
    state.connections.push_back(State::Connection{&observer, std::move(slot)});
    if (state.index) {
        state.index->emplace(&observer, state.connections.size() - 1);
    } else if (state.GetLive() > kIndexThreshold) {
        state.RebuildIndex();
    }
    AddToObserver(observer, const_cast<SignalBase*>(this));
}

std::shared_ptr<SignalBase::Slot> SignalBase::TakeDetached(const Observer& observer) const
{
    if (!m_state || !m_state->emission) {
        return nullptr;
    }
    auto& detached = m_state->emission->detached;
    const auto it = detached.find(&observer);
    if (it == detached.end()) {
        return nullptr;
    }
    std::shared_ptr<Slot> slot = std::move(it->second);
    detached.erase(it);
    return slot;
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
    std::shared_ptr<Slot> slot = std::move(state.connections[position].slot);
    state.connections[position].observer = nullptr;
    ++state.removed;
    if (state.index) {
        state.index->erase(&observer);
    }
    RemoveFromObserver(observer, this);
    if (state.emission) {
        slot->Clear();
        state.emission->detached[&observer] = std::move(slot);
    }
    state.Compact();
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
    state.index.reset();
    auto* self = const_cast<SignalBase*>(this);
    for (State::Connection& connection : connections) {
        if (connection.observer == nullptr) {
            continue;
        }
        RemoveFromObserver(*connection.observer, self);
        if (state.emission) {
            connection.slot->Clear();
            state.emission->detached[connection.observer] = std::move(connection.slot);
        }
    }
    ASSERT_MSG(m_state->GetLive() == 0, "m_container.empty()");
}

bool SignalBase::IsConnected(const Observer& observer) const
{
    return m_state && m_state->Find(observer) != State::npos;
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

bool SignalBase::CollectSlots(std::vector<std::shared_ptr<Slot>>& slots) const
{
    if (!m_state || m_state->blocked || m_state->GetLive() == 0) {
        return false;
    }
    slots.reserve(m_state->GetLive());
    for (const State::Connection& connection : m_state->connections) {
        if (connection.observer != nullptr) {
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

Observer::~Observer()
{
    DisconnectAll();
}

void Observer::DisconnectAll()
{
    // Taken out rather than copied: each Disconnect would only erase its entry again.
    std::unordered_set<SignalBase*> signals;
    signals.swap(m_signals);
    for (SignalBase* signal : signals) {
        signal->Disconnect(*this);
    }
}

}  // namespace mw::signals
