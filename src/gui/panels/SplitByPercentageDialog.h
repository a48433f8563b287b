#pragma once

#include <QDialog>

#include "domain/tasks/TaskTypes.h"
#include "gui/services/DialogBase.h"

namespace mw::gui {

/// Stand-in: the "Split Tasks by Percentage" dialog over the tasks of which a share of the
/// quantity goes to new tasks. It keeps the tasks and splits nothing yet.
class SplitByPercentageDialog : public DialogBase<QDialog> {
    Q_OBJECT

public:
    /// The tasks are not owned.
    SplitByPercentageDialog(const domain::TaskSet& tasks, QWidget* parent);

    const domain::TaskSet& GetTasks() const { return m_tasks; }

private:
    domain::TaskSet m_tasks;
};

}  // namespace mw::gui
