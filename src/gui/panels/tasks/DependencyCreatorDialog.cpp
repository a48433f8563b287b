#include "gui/panels/tasks/DependencyCreatorDialog.h"

#include "gui/panels/StandInDialog.h"

namespace mw::gui {

DependencyCreatorDialog::DependencyCreatorDialog(QWidget* parent) : KernelDialogBase<QDialog>(tr("Dependency Creator"), parent)
{
    AddStandInContent(*this);
}

}  // namespace mw::gui
