#include "gui/foundation/Transaction.h"

#include <QString>

#include "gui/foundation/WaitCursor.h"

namespace mw::gui {

Transaction::Transaction(serialization::TransactionManager& manager, TransactionFlags flags)
    : serialization::Transaction(manager)
{
    // A failing cursor leaves the constructor; the base destructor rolls back what it began.
    if ((static_cast<unsigned>(flags) & 1U) != 0) {
        m_waitCursor = std::make_unique<WaitCursor>(false);
    }
}

Transaction::~Transaction()
{
    m_waitCursor.reset();
}

void Transaction::Commit(const QString& message)
{
    Commit(message.toStdString());
}

void Transaction::Commit(const std::string& message)
{
    serialization::Transaction::Commit(message);
}

}  // namespace mw::gui
