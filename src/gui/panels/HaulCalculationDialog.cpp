/*
 * Builds a titled dialog on the kernel dialog base and has AddStandInContent fill it.
 */
#include "gui/panels/HaulCalculationDialog.h"

#include "gui/panels/StandInDialog.h"

namespace mw::gui {

HaulCalculationDialog::HaulCalculationDialog(QWidget* parent) : KernelDialogBase<QDialog>(tr("Calculate Hauls"), parent)
{
    AddStandInContent(*this);
}

}  // namespace mw::gui
