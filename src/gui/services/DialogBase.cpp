#include "gui/services/DialogBase.h"

#include "domain/project/Project.h"
#include "gui/foundation/Global.h"
#include "serialization/StateManager.h"

namespace mw::gui {

QString detail::GetShortClassName(const std::type_info& type)
{
    const QString name = QString::fromStdString(boost::core::demangle(type.name()));
    return name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
}

std::unique_ptr<Transaction> detail::MakeDialogTransaction()
{
    // The same check as StartTransaction's, so that both fail alike without a project.
    ASSERT(GetProject());
    return std::make_unique<Transaction>(GetProject()->GetManager().GetTransactionManager(), TransactionFlags::None);
}

}  // namespace mw::gui
