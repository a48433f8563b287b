/*
 * Binds the shared point table to a drawn polygon by forwarding each point operation to it, while
 * transactions and row handling stay in the base class.
 */
#include "gui/panels/locations/PolygonPointsWidget.h"

#include "presentation/graphics/Polygon.h"

namespace mw::gui {

PolygonPointsWidget::PolygonPointsWidget(presentation::Polygon& polygon, QWidget* parent)
    : PointsTableWidget(parent), m_polygon(&polygon)
{
}

const std::vector<geometry::Point>& PolygonPointsWidget::GetPoints() const
{
    return m_polygon->points.Get();
}

void PolygonPointsWidget::SetPoint(int index, double x, double y)
{
    m_polygon->SetPoint(index, x, y);
}

void PolygonPointsWidget::AddPoint(double x, double y)
{
    m_polygon->AddPoint(x, y);
}

void PolygonPointsWidget::InsertPoint(int index, double x, double y)
{
    m_polygon->InsertPoint(index, x, y);
}

void PolygonPointsWidget::RemovePoint(int index)
{
    m_polygon->RemovePoint(index);
}

// The order is that of the Messages fields: edit, insert, remove. A point appended through the
// entry row is committed under the first text.
PointsTableWidget::Messages PolygonPointsWidget::GetMessages() const
{
    return {tr("Edit point"), tr("Insert point"), tr("Delete point")};
}

}  // namespace mw::gui
