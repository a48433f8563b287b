/*
 * Keeps the task set for GetTasks and fills the dialog with the shared notice and Close button.
 */
#include "gui/panels/SplitByPercentageDialog.h"

#include "gui/panels/StandInDialog.h"

namespace mw::gui {

SplitByPercentageDialog::SplitByPercentageDialog(const domain::TaskSet& tasks, QWidget* parent)
    : DialogBase<QDialog>(tr("Split Tasks by Percentage"), parent), m_tasks(tasks)
{
    AddStandInContent(*this);
}

}  // namespace mw::gui
