#pragma once

#include <memory>
#include <string>

#include "serialization/Transaction.h"

class QString;

namespace mw::gui {

class WaitCursor;

/// How a GUI transaction shows itself; only bit 0 is tested.
enum class TransactionFlags : unsigned {
    None = 0,
    /// The transaction shows the busy cursor for as long as it exists.
    WaitCursor = 1,
};

constexpr TransactionFlags operator|(TransactionFlags a, TransactionFlags b) noexcept
{
    return static_cast<TransactionFlags>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

/// The unit of change of the user interface: a persistent transaction that may show the
/// busy cursor while it lives and commits under a Qt string. Destroyed without a commit,
/// it takes every change back. GUI thread only.
class Transaction : public serialization::Transaction {
public:
    Transaction(serialization::TransactionManager& manager, TransactionFlags flags);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    /// Ends the busy cursor first, then rolls back when not committed.
    ~Transaction() override;

    /// Commits under `message` as UTF-8 (the text the undo history shows).
    void Commit(const QString& message);
    void Commit(const std::string& message) override;

private:
    std::unique_ptr<WaitCursor> m_waitCursor;
};

}  // namespace mw::gui
