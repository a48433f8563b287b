/*
 * Keeps the task set for GetTasks and gives the kernel dialog the shared notice and Close button.
 */
#include "gui/panels/SplitInIntervalsDialog.h"

#include "gui/panels/StandInDialog.h"

namespace mw::gui {

SplitInIntervalsDialog::SplitInIntervalsDialog(const domain::TaskSet& tasks, QWidget* parent)
    : KernelDialogBase<QDialog>(tr("Split Tasks in Intervals"), parent), m_tasks(tasks)
{
    AddStandInContent(*this);
}

}  // namespace mw::gui
