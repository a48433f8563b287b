#pragma once

#include "gui/panels/locations/PointsTableWidget.h"

namespace mw::presentation {
class Polygon;
}

namespace mw::gui {

/// The corner points of a drawn polygon ("Edit point", "Insert point", "Delete point"); the
/// polygon keeps at least three. Does not take ownership.
class PolygonPointsWidget : public PointsTableWidget {
    Q_OBJECT

public:
    PolygonPointsWidget(presentation::Polygon& polygon, QWidget* parent);

protected:
    const std::vector<geometry::Point>& GetPoints() const override;
    void SetPoint(int index, double x, double y) override;
    void AddPoint(double x, double y) override;
    void InsertPoint(int index, double x, double y) override;
    void RemovePoint(int index) override;
    Messages GetMessages() const override;

private:
    presentation::Polygon* m_polygon;
};

}  // namespace mw::gui
