#pragma once

#include <QWidget>

#include "gui/foundation/KernelWidgetBase.h"
#include "gui/panels/locations/PointsTableWidget.h"
#include "signals/Signal.h"

class QAction;

namespace mw::domain {
class Location;
}

namespace mw::gui {

/// The outline points of a location. Any point edit makes the outline custom; "Remove all"
/// empties it or, for a custom outline of a location with a centerline, asks whether to go
/// back to the outline generated from the centerline. Follows every change of the outline.
/// "Remove all" edits inside the object dialog's transaction; the table's edits are each one
/// step. Does not take ownership.
class LocationPolygonWidget : public KernelWidgetBase<QWidget>, public signals::Observer {
    Q_OBJECT

public:
    class Impl;

    LocationPolygonWidget(domain::Location& location, QWidget* parent);

    /// The state of "Remove all", and a rebuild of the table.
    void Update() override;

    QAction& GetRemoveAllAction() const { return *m_removeAllAction; }
    Impl& GetTable() const { return *m_table; }

private:
    void OnRemoveAll();

    domain::Location* m_location;
    QAction* m_removeAllAction;
    Impl* m_table;
};

/// The point table of the location's outline.
class LocationPolygonWidget::Impl : public PointsTableWidget {
    Q_OBJECT

public:
    Impl(domain::Location& location, QWidget* parent);

protected:
    const std::vector<geometry::Point>& GetPoints() const override;
    void SetPoint(int index, double x, double y) override;
    void AddPoint(double x, double y) override;
    void InsertPoint(int index, double x, double y) override;
    void RemovePoint(int index) override;
    Messages GetMessages() const override;

private:
    domain::Location* m_location;
};

}  // namespace mw::gui
