#pragma once

#include <QDialog>

#include "domain/tasks/TaskTypes.h"
#include "gui/services/DialogBase.h"

namespace mw::gui {

class GraphicalView;

/// Stand-in: the "Split Tasks by Station" dialog, either for given tasks or for the tasks
/// of a view at the stations that its horizontal location axis gives for a scene
/// coordinate. It keeps what it was given and splits nothing yet: the task list, the
/// station and the step "Split tasks by station" come with the task dialogs.
class SplitByStationDialog : public DialogBase<QDialog> {
    Q_OBJECT

public:
    /// The view is not owned.
    SplitByStationDialog(GraphicalView& view, const double& coordinate);
    /// The tasks are not owned.
    SplitByStationDialog(const domain::TaskSet& tasks, QWidget* parent);

    /// Only for the dialog made on a view.
    GraphicalView& GetView() const;
    double GetCoordinate() const { return m_coordinate; }
    const domain::TaskSet& GetTasks() const { return m_tasks; }

private:
    GraphicalView* m_view = nullptr;
    double m_coordinate = 0.0;
    domain::TaskSet m_tasks;
};

}  // namespace mw::gui
