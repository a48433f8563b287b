#pragma once

#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>

#include "geometry/Point.h"
#include "gui/graphics/PolygonGraphicsItem.h"

namespace mw::domain {
class Location;
class Task;
}

namespace mw::gui {

class GraphicalView;

/// A location on the map: its outline filled by the status of the tasks on it, its centre
/// line dashed with the label along its first segment, the station under the pointer in
/// the tooltip. When selected, its centre-line points (and those of a custom outline) can
/// be dragged and deleted; each edit is one step. The item copies what it draws when it is
/// built and is rebuilt with the scene. GUI thread only.
class MapViewLocation : public PolygonGraphicsItem {
    Q_OBJECT

public:
    using TaskStations = std::unordered_map<const domain::Task*, std::set<double>>;

    /// `tasks` are the location's tasks that pass the view's filter. The location and the
    /// view are not owned.
    MapViewLocation(domain::Location& location, const std::unordered_set<const domain::Task*>& tasks,
                    GraphicalView& view, QGraphicsItem* parent = nullptr);
    ~MapViewLocation() override;

    domain::Location* GetLocation() const { return m_location; }
    /// The label drawn along the centre line (or at the centre without one).
    const QString& GetLabel() const { return m_label; }
    /// The stations of each task in progress here, where the view puts the task's box.
    const TaskStations& GetTaskStations() const { return m_taskStations; }
    const std::vector<std::pair<QPolygonF, QBrush>>& GetStatusPolygons() const { return m_statusPolygons; }
    const QBrush& GetFillBrush() const { return m_brush; }
    const std::map<double, geometry::Point>& GetCenterline() const { return m_centerline; }
    /// A point or insertion index as a position in the centre line (internal check
    /// "IsCenterlineIndex(index)" with a custom outline).
    int MakeCenterlineIndex(int index) const;
    bool IsCenterlineIndex(int index, bool insertion) const;
    void UpdateCenter();

    /// Colours in the order of their RGBA values.
    struct RgbaLess {
        bool operator()(const QColor& a, const QColor& b) const { return a.rgba() < b.rgba(); }
    };
    using ColorSet = std::set<QColor, RgbaLess>;

    /// Diagonal stripes of 5 pixels per colour, in the set's order; one colour is solid,
    /// none no fill.
    static QBrush MakeStripedBrush(const ColorSet& colors);

    QPointF GetCenter() const override;
    void UpdateGeometry(const QTransform& viewTransform) override;
    using GraphicsItem::UpdateGeometry;
    int GetPointCount() const override;
    QPointF GetPoint(int index) const override;
    void MovePoint(int index, const QPointF& delta, const QPoint& screenDelta) override;
    void CommitMove() const override;
    void RemovePoint(int index) override;

    /// Hit inside the outline only: neighbouring locations share their edges.
    bool contains(const QPointF& point) const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

private:
    void IndexCenterline();
    void MakeStatusPolygons(const std::unordered_set<const domain::Task*>& tasks);
    const geometry::Point& CenterlinePoint(int position) const;
    geometry::Point& CenterlinePoint(int position);
    /// The station nearest to the scene point along the copied centre line.
    double GetStationAt(const QPointF& point) const;

    domain::Location* m_location = nullptr;
    std::map<double, geometry::Point> m_centerline;
    /// The entries of m_centerline in station order, for lookups by position.
    std::vector<std::map<double, geometry::Point>::iterator> m_centerlineEntries;
    bool m_customPolygon = false;
    QString m_label;
    QColor m_fontColor;
    QFont m_font;
    std::vector<std::pair<QPolygonF, QBrush>> m_statusPolygons;
    QPointF m_center;
    QString m_toolTip;
    TaskStations m_taskStations;
};

/// The location item at a scene point: the topmost item there when it is one, else the
/// nearest outline within 30 scene units (the upper of equals). `ignoredItem` is hidden
/// during the search. Null when there is none.
MapViewLocation* FindLocationItemAt(GraphicalView& view, const QPointF& point, QGraphicsItem* ignoredItem = nullptr);

}  // namespace mw::gui
