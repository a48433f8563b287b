#pragma once

#include <QDialog>

#include "gui/foundation/DialogBase.h"

namespace mw::gui {

class GraphicalView;

/// Stand-in: the "Split Tasks by Station" dialog for the tasks of a view at the stations
/// that its horizontal location axis gives for a scene coordinate. It keeps the view and the
/// coordinate and splits nothing yet: the task list, the station and the step "Split tasks
/// by station" come with the task dialogs.
class SplitByStationDialog : public DialogBase<QDialog> {
    Q_OBJECT

public:
    /// The view is not owned.
    SplitByStationDialog(GraphicalView& view, const double& coordinate);

    GraphicalView& GetView() const { return m_view; }
    double GetCoordinate() const { return m_coordinate; }

private:
    GraphicalView& m_view;
    double m_coordinate;
};

}  // namespace mw::gui
