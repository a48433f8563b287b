#pragma once

#include <QDialog>

#include "domain/tasks/TaskTypes.h"
#include "gui/services/DialogBase.h"

class QRadioButton;
class QSpinBox;

namespace mw::gui {

/// The "Split Tasks in Intervals" dialog, a kernel dialog that cuts each of its tasks at
/// every multiple of a station interval, or into pieces of a fixed quantity where the
/// tasks' materials share one unit.
class SplitInIntervalsDialog : public KernelDialogBase<QDialog> {
    Q_OBJECT

public:
    /// The tasks are not owned.
    SplitInIntervalsDialog(const domain::TaskSet& tasks, QWidget* parent);

public Q_SLOTS:
    /// Splits every task, then closes accepted; a failure or a cancel of the progress
    /// takes back this run's splits and leaves the dialog open.
    void accept() override;

private:
    void OnIntervalsToggled(bool on);

    domain::TaskSet m_tasks;
    QRadioButton* m_intervalsButton;
    QRadioButton* m_quantitiesButton;
    QSpinBox* m_intervalBox;
    QSpinBox* m_quantityBox;
};

}  // namespace mw::gui
