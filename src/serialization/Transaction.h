#pragma once

#include <memory>
#include <string>

#include "serialization/DiffStats.h"
#include "signals/Signal.h"

namespace mw::serialization {

class HistoryManager;
class Snapshot;

/// Counts the open transactions of one state manager, holds the transaction requirement and
/// announces the collected changes once, when the outermost transaction ends.
class TransactionManager {
public:
    using ChangesSignal = signals::Signal<void(const DiffStats&)>;

    explicit TransactionManager(HistoryManager& historyManager);
    TransactionManager(const TransactionManager&) = delete;
    TransactionManager& operator=(const TransactionManager&) = delete;
    ~TransactionManager();

    void BeginTransaction() noexcept;
    /// Collects `diffStats`; when no transaction is open any more, emits and clears them.
    void EndTransaction(const DiffStats& diffStats);
    void EndTransaction(DiffStats&& diffStats);

    HistoryManager& GetHistoryManager() const noexcept { return m_historyManager; }
    int GetTransactionCount() const noexcept { return m_transactionCount; }
    bool IsTransactionRequired() const noexcept { return m_transactionRequired; }
    void SetTransactionRequired(bool required) noexcept { m_transactionRequired = required; }

    ChangesSignal& GetChangesSignal() const noexcept { return m_changesSignal; }

private:
    void EmitIfOutermost();

    mutable ChangesSignal m_changesSignal;
    HistoryManager& m_historyManager;
    int m_transactionCount = 0;
    bool m_transactionRequired = false;
    std::unique_ptr<DiffStats> m_diffStats;
};

/// The unit of change: everything done while it is open becomes one history step on
/// Commit, and is undone by Rollback or by destruction without a commit. Transactions nest;
/// the outermost commit names the step.
///
/// Every path ends the transaction: a commit that fails is rolled back, and the count of
/// open transactions is given back whether Commit or Rollback succeed or not.
class Transaction {
public:
    explicit Transaction(TransactionManager& manager);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    /// Rolls back an active transaction; never throws (failures are logged).
    virtual ~Transaction();

    /// Fails "m_active" when already ended. When the history commit fails, the changes are
    /// rolled back and the error passes on.
    virtual void Commit(const std::string& message);
    void Rollback();

    bool IsActive() const noexcept { return m_active; }

private:
    /// Undoes everything since the constructor and destroys the "tmp" step; returns what the
    /// undoing created, destroyed and changed.
    DiffStats UndoChanges();
    /// Takes a "tmp" step that could not be finished out of the tree; the head moves to
    /// its parent when it pointed into it.
    void DropTmpSnapshot() noexcept;

    bool m_active = true;
    TransactionManager& m_manager;
    std::unique_ptr<Snapshot> m_tmpSnapshot;
};

}  // namespace mw::serialization
