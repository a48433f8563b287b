#pragma once

#include "domain/tasks/TaskTypes.h"
#include "gui/tables/KernelTableWidget.h"

namespace mw::domain {
class Task;
}

namespace mw::gui {

/// The table of a task's actual records (start and end station, amount, start and finish
/// time), one per row, with an empty last row for a new record. Every edit writes the whole
/// list back to the task in one step ("Edit actuals", "Delete actual"). Sum tasks show no
/// records and cannot be edited. Does not take ownership of the task.
class ActualsWidget : public KernelTableWidget {
    Q_OBJECT

public:
    ActualsWidget(domain::Task* task, QWidget* parent);

protected:
    void Update() override;
    void OnDeletePressed() override;
    void OnItemChanged(int row, int column) override;
    bool CanInsert() const override;

private:
    domain::Task* m_task;
    /// The task's records as the last update read them.
    domain::TaskActualList m_actuals;
};

}  // namespace mw::gui
