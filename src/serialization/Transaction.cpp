#include "serialization/Transaction.h"

#include <utility>

#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"
#include "utils/Exception.h"
#include "utils/Log.h"

namespace mw::serialization {

namespace {

/// Clears the transaction requirement for the length of a commit or rollback, so that
/// restores and pre-commit listeners may change objects, and puts it back afterwards.
class RequirementPause {
public:
    explicit RequirementPause(TransactionManager& manager)
        : m_manager(manager), m_saved(manager.IsTransactionRequired())
    {
        m_manager.SetTransactionRequired(false);
    }
    RequirementPause(const RequirementPause&) = delete;
    RequirementPause& operator=(const RequirementPause&) = delete;
    ~RequirementPause() { m_manager.SetTransactionRequired(m_saved); }

private:
    TransactionManager& m_manager;
    bool m_saved;
};

bool IsInSubtree(const Snapshot& snapshot, const Snapshot& root)
{
    for (const Snapshot* s = &snapshot; s != nullptr; s = s->GetParent()) {
        if (s == &root) {
            return true;
        }
    }
    return false;
}

}  // namespace

TransactionManager::TransactionManager(HistoryManager& historyManager)
    : m_historyManager(historyManager), m_diffStats(std::make_unique<DiffStats>())
{
}

TransactionManager::~TransactionManager() = default;

void TransactionManager::BeginTransaction() noexcept
{
    ++m_transactionCount;
}

void TransactionManager::EndTransaction(const DiffStats& diffStats)
{
    ASSERT(m_transactionCount > 0);
    --m_transactionCount;
    m_diffStats->Merge(diffStats);
    EmitIfOutermost();
}

void TransactionManager::EndTransaction(DiffStats&& diffStats)
{
    ASSERT(m_transactionCount > 0);
    --m_transactionCount;
    if (m_diffStats->IsEmpty()) {
        // Nothing collected yet (every outermost transaction): the changes are taken over.
        *m_diffStats = std::move(diffStats);
    } else {
        m_diffStats->Merge(diffStats);
    }
    EmitIfOutermost();
}

void TransactionManager::EmitIfOutermost()
{
    if (m_transactionCount == 0) {
        // Cleared before the emission, so that a throwing observer leaves nothing stale.
        const DiffStats collected = std::move(*m_diffStats);
        m_diffStats->Clear();
        m_changesSignal.Emit(collected);
    }
}

Transaction::Transaction(TransactionManager& manager) : m_manager(manager)
{
    m_manager.BeginTransaction();
    HistoryManager& history = m_manager.GetHistoryManager();
    try {
        history.Commit({}, HistoryManager::Amend);
        history.Commit("tmp", HistoryManager::AllowEmpty);
        m_tmpSnapshot.reset(&history.GetHead());
        ASSERT(m_tmpSnapshot->IsEmpty());
    } catch (...) {
        // No destructor runs for a failed constructor: give the count back here.
        m_active = false;
        DropTmpSnapshot();
        m_manager.EndTransaction({});
        throw;
    }
}

Transaction::~Transaction()
{
    try {
        if (!m_active && m_manager.GetHistoryManager().IsChangesPending()) {
            MW_LOG(utils::Severity::Error)
                << "m_active || !m_manager.GetHistoryManager().IsChangesPending(): changes after the transaction ended";
        }
        if (m_active) {
            Rollback();
        }
    } catch (const std::exception& exception) {
        MW_LOG(utils::Severity::Error) << "transaction rollback failed: " << exception.what();
    }
    DropTmpSnapshot();
}

void Transaction::Commit(const std::string& message)
{
    ASSERT(m_active);
    m_active = false;
    RequirementPause pause(m_manager);
    HistoryManager& history = m_manager.GetHistoryManager();
    DiffStats diffStats;
    try {
        ASSERT(m_tmpSnapshot);
        history.MergeInto(*m_tmpSnapshot, history.GetHead());
        diffStats = history.Commit(message, HistoryManager::AllowEmpty | HistoryManager::Amend);
        if (m_tmpSnapshot->IsEmpty()) {
            // Nothing changed: no step is left behind.
            ASSERT(&history.GetHead() == m_tmpSnapshot.get());
            history.SetHead(*m_tmpSnapshot->GetParent());
            m_tmpSnapshot.reset();
        } else {
            // The tree owns the step from now on.
            static_cast<void>(m_tmpSnapshot.release());
        }
    } catch (...) {
        // A commit that fails is rolled back, and the transaction ends all the same.
        DiffStats undone;
        try {
            undone = UndoChanges();
        } catch (const std::exception& exception) {
            MW_LOG(utils::Severity::Error) << "rollback of a failed commit failed: " << exception.what();
        }
        DropTmpSnapshot();
        m_manager.EndTransaction(std::move(undone));
        throw;
    }
    m_manager.EndTransaction(std::move(diffStats));
}

void Transaction::Rollback()
{
    ASSERT(m_active);
    m_active = false;
    RequirementPause pause(m_manager);
    DiffStats diffStats;
    try {
        ASSERT(m_tmpSnapshot);
        diffStats = UndoChanges();
    } catch (...) {
        DropTmpSnapshot();
        m_manager.EndTransaction({});
        throw;
    }
    // What the rollback undid joins the announcement, so that no listener keeps what it destroyed.
    m_manager.EndTransaction(std::move(diffStats));
}

DiffStats Transaction::UndoChanges()
{
    HistoryManager& history = m_manager.GetHistoryManager();
    if (!m_tmpSnapshot) {
        return history.IsChangesPending() ? history.ResetPendingChanges() : DiffStats();
    }
    // Only what the transaction changed goes back, not the whole step before it.
    DiffStats diffStats = history.RollBack(*m_tmpSnapshot);
    m_tmpSnapshot.reset();
    return diffStats;
}

void Transaction::DropTmpSnapshot() noexcept
{
    if (!m_tmpSnapshot) {
        return;
    }
    HistoryManager& history = m_manager.GetHistoryManager();
    // The head must never point into the subtree that goes.
    if (IsInSubtree(history.GetHead(), *m_tmpSnapshot)) {
        if (&history.GetHead() != m_tmpSnapshot.get()) {
            MW_LOG(utils::Severity::Error) << "&m_manager.GetHistoryManager().GetHead() == m_tmpSnapshot.get(): "
                                              "an unfinished transaction step is dropped";
        }
        try {
            if (Snapshot* parent = m_tmpSnapshot->GetParent()) {
                history.SetHead(*parent);
            }
        } catch (const std::exception& exception) {
            MW_LOG(utils::Severity::Error) << "dropping a transaction step: " << exception.what();
        }
    }
    m_tmpSnapshot.reset();
}

}  // namespace mw::serialization
