#pragma once

#include <QDialog>

#include "domain/tasks/TaskTypes.h"
#include "gui/services/DialogBase.h"

namespace mw::gui {

/// Stand-in: the "Split Tasks in Intervals" dialog, a kernel dialog over the tasks to cut
/// into station intervals or fixed quantities. It keeps the tasks and splits nothing yet,
/// so it can only be cancelled.
class SplitInIntervalsDialog : public KernelDialogBase<QDialog> {
    Q_OBJECT

public:
    /// The tasks are not owned.
    SplitInIntervalsDialog(const domain::TaskSet& tasks, QWidget* parent);

    const domain::TaskSet& GetTasks() const { return m_tasks; }

private:
    domain::TaskSet m_tasks;
};

}  // namespace mw::gui
