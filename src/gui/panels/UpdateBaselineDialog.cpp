/*
 * Keeps the selection for GetSelection and gives the kernel dialog the shared notice and Close
 * button.
 */
#include "gui/panels/UpdateBaselineDialog.h"

#include "gui/panels/StandInDialog.h"

namespace mw::gui {

UpdateBaselineDialog::UpdateBaselineDialog(const ObjectSet& selection, QWidget* parent)
    : KernelDialogBase<QDialog>(tr("Update Baseline"), parent), m_selection(selection)
{
    AddStandInContent(*this);
}

}  // namespace mw::gui
