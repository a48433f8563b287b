#pragma once

#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QDialog>
#include <QPointF>

#include "domain/tasks/TaskTypes.h"
#include "gui/services/DialogBase.h"

class QDialogButtonBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace mw::domain {
class Location;
}

namespace mw::gui {

class GraphicalView;
class LocationAxis;
class NumberEdit;
class ObjectComboBox;

/// The "Split Tasks by Station" dialog: the tasks grouped under their locations, each with
/// its quantity and the quantities left and right of the split station of its location.
/// The station of a single task follows its station or either quantity cell. Ok cuts every
/// ticked, shown task at its station in one step "Split tasks by station". Nothing changes
/// before Ok. GUI thread only.
class SplitByStationDialog : public DialogBase<QDialog> {
    Q_OBJECT

public:
    enum Column { kNameColumn, kQuantityColumn, kStationColumn, kLeftColumn, kRightColumn };

    /// Every task ticked, the location and station preset from one of them. The tasks are
    /// not owned; each is expected to have a location.
    SplitByStationDialog(const domain::TaskSet& tasks, QWidget* parent);
    /// The must-haul tasks that the view shows, its selected ones ticked, with the location
    /// and station under `scenePosition` on the view's location axis preset. The view is the
    /// parent and must outlive the dialog.
    SplitByStationDialog(GraphicalView& view, const QPointF& scenePosition);
    ~SplitByStationDialog() override;

    /// Recomputes which rows show and their stations and quantities from the location and
    /// station fields; what was typed into single rows is lost.
    void Update() override;
    /// Each task that Ok splits, with its station in the project's length unit: ticked, shown
    /// rows under a ticked location whose station cell holds a length.
    std::unordered_map<domain::Task*, double> GetSplitStations() const;

    QTreeWidget& GetTree() const { return *m_tree; }
    ObjectComboBox& GetLocationBox() const { return *m_locationBox; }
    NumberEdit& GetStationEdit() const { return *m_stationEdit; }
    QDialogButtonBox& GetButtons() const { return *m_buttons; }

public Q_SLOTS:
    /// Splits, then closes accepted; a failure or a cancel of the progress takes every split
    /// of this Ok back and leaves the dialog open.
    void accept() override;
    /// Tick every row, hidden ones included.
    void SelectAll();
    /// Untick every row, hidden ones included.
    void ClearSelection();

private:
    SplitByStationDialog(const domain::TaskSet& tasks, LocationAxis* axis, QWidget* parent);

    void GroupTasksByLocation(const domain::TaskSet& tasks);
    void OnItemChanged(QTreeWidgetItem* item, int column);
    void OnItemDoubleClicked(QTreeWidgetItem* item, int column);
    /// The task rows follow their location rows' ticks, and Ok follows the split stations.
    void UpdateEnabling();
    /// The split stations in row order.
    std::vector<std::pair<domain::Task*, double>> CollectSplitStations() const;
    /// The station field's text in the project's length unit, when it reads as a length.
    std::optional<double> GetStationFieldValue() const;
    /// Shows the station in the field, rounded to the project's decimals, selected.
    void PresetStation(const domain::Location& location, double station);
    void SetTicks(Qt::CheckState state);

    std::unordered_map<const domain::Location*, domain::TaskSet> m_tasksByLocation;
    QTreeWidget* m_tree = nullptr;
    LocationAxis* m_axis = nullptr;
    ObjectComboBox* m_locationBox = nullptr;
    NumberEdit* m_stationEdit = nullptr;
    bool m_updating = false;
    QDialogButtonBox* m_buttons = nullptr;
};

}  // namespace mw::gui
