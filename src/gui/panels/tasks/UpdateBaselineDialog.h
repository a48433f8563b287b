#pragma once

#include <QDialog>

#include "domain/tasks/TaskTypes.h"
#include "gui/foundation/ViewTypes.h"
#include "gui/services/DialogBase.h"

class QCheckBox;
class QRadioButton;

namespace mw::gui {

class ObjectComboBox;

/// The "Update Baseline" kernel dialog: copies the current start and finish of all tasks,
/// of the tasks a baseline holds or of the selected tasks into the baseline, optionally
/// dropping the others. A project without a baseline gets one, which Cancel takes back.
class UpdateBaselineDialog : public KernelDialogBase<QDialog> {
    Q_OBJECT

public:
    /// The objects are not owned; the tasks and the last baseline among them count.
    UpdateBaselineDialog(const ObjectSet& selection, QWidget* parent);
    ~UpdateBaselineDialog() override;

    /// Enables the choices for the baseline in the box and falls back to all tasks when the
    /// checked one is disabled.
    void Update() override;

    ObjectComboBox& GetBaselineBox() const { return *m_baselineBox; }
    QRadioButton& GetAllTasksButton() const { return *m_allTasksButton; }
    QRadioButton& GetExistingTasksButton() const { return *m_existingTasksButton; }
    QRadioButton& GetSelectedTasksButton() const { return *m_selectedTasksButton; }
    QCheckBox& GetRemoveOthersBox() const { return *m_removeOthersBox; }

public Q_SLOTS:
    void accept() override;

private:
    domain::TaskSet m_selectedTasks;
    ObjectComboBox* m_baselineBox;
    QRadioButton* m_allTasksButton;
    QRadioButton* m_existingTasksButton;
    QRadioButton* m_selectedTasksButton;
    QCheckBox* m_removeOthersBox;
};

}  // namespace mw::gui
