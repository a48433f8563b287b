#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <boost/date_time/posix_time/ptime.hpp>

#include "serialization/Types.h"

namespace mw::serialization {

class HistoryManager;
class ObjectManager;
class Snapshot;
class TransactionManager;

/// The home of one document's objects: the object manager, the history and the
/// transactions, the change-log mode and the clock of creation and modification stamps.
class StateManager {
public:
    /// Log mode 1 writes the change log, 0 nothing. With an initial snapshot the history
    /// loads it at once; when that fails all objects are destroyed and the error passes on.
    StateManager(const ClassIdType& rootClassId, const Snapshot* initial, std::uint8_t logMode);
    StateManager(const ClassIdType& rootClassId, std::uint8_t logMode);
    StateManager(const Snapshot* initial, std::uint8_t logMode);
    explicit StateManager(std::uint8_t logMode);
    StateManager(const StateManager&) = delete;
    StateManager& operator=(const StateManager&) = delete;
    /// Clears the transaction requirement and destroys every object first; never throws.
    ~StateManager();

    ObjectManager& GetObjectManager() noexcept { return *m_objectManager; }
    const ObjectManager& GetObjectManager() const noexcept { return *m_objectManager; }
    HistoryManager& GetHistoryManager() noexcept { return *m_historyManager; }
    const HistoryManager& GetHistoryManager() const noexcept { return *m_historyManager; }
    TransactionManager& GetTransactionManager() noexcept { return *m_transactionManager; }
    const TransactionManager& GetTransactionManager() const noexcept { return *m_transactionManager; }

    std::uint8_t GetLogMode() const noexcept { return m_logMode; }

    /// The fixed time when one is set, else the current UTC time in whole seconds.
    boost::posix_time::ptime GetCurrentTime() const;
    void SetCurrentTime(const std::optional<boost::posix_time::ptime>& time) { m_fixedTime = time; }

    bool IsTransactionRequired() const noexcept;
    void SetTransactionRequired(bool required) noexcept;

private:
    void DestroyAllObjects() noexcept;

    std::unique_ptr<ObjectManager> m_objectManager;
    std::unique_ptr<HistoryManager> m_historyManager;
    std::unique_ptr<TransactionManager> m_transactionManager;
    std::uint8_t m_logMode;
    std::optional<boost::posix_time::ptime> m_fixedTime;
};

}  // namespace mw::serialization
