#pragma once

#include <QDialog>

#include "gui/services/DialogBase.h"

class QComboBox;
class QRadioButton;

namespace mw::presentation {
class RouteCriterion;
}

namespace mw::gui {

class NumberEdit;
class ObjectComboBox;
class RouteCriterionRoadClassWidget;

/// The "Route Criterion" dialog: a route criterion of a haul filter by a location or
/// intersection on the route (with direction and, for a location, station), or by the road
/// classes the route uses. Every control writes its property at once inside the dialog's
/// transaction and the controls are then read back from the criterion; OK keeps the changes,
/// Cancel undoes them all. Does not take ownership.
class RouteCriterionDialog : public KernelDialogBase<QDialog> {
    Q_OBJECT

public:
    RouteCriterionDialog(presentation::RouteCriterion& criterion, QWidget* parent);

    /// Shows the criterion.
    void Update() override;

    ObjectComboBox& GetObjectBox() const { return *m_objectBox; }
    QComboBox& GetDirectionBox() const { return *m_directionBox; }
    NumberEdit& GetStationEdit() const { return *m_stationEdit; }
    QRadioButton& GetRouteButton() const { return *m_routeButton; }
    QRadioButton& GetRoadClassButton() const { return *m_roadClassButton; }
    RouteCriterionRoadClassWidget& GetRoadClassWidget() const { return *m_roadClassWidget; }

private:
    /// Runs the property write behind the barrier of event delivery, then shows the criterion.
    template <class Write>
    void Change(Write&& write);

    presentation::RouteCriterion* m_criterion;
    ObjectComboBox* m_objectBox;
    QComboBox* m_directionBox;
    NumberEdit* m_stationEdit;
    QRadioButton* m_routeButton;
    QRadioButton* m_roadClassButton;
    RouteCriterionRoadClassWidget* m_roadClassWidget;
};

}  // namespace mw::gui
