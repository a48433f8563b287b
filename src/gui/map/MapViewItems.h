#pragma once

#include <QColor>
#include <QFont>
#include <QLineF>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include "gui/graphics/GraphicsObjectItem.h"

namespace mw::domain {
class Intersection;
class Task;
}

namespace mw::gui {

class GraphicalView;

/// A dashed band with arrow heads between the two stations an intersection links (a round
/// start for a one-way intersection); without intersection the preview line of a drawing.
/// Never movable and never written back. GUI thread only.
class MapViewIntersection : public GraphicsObjectItem {
public:
    /// The intersection may be null (the preview); it is not owned.
    MapViewIntersection(domain::Intersection* intersection, SceneWidget* sceneWidget, QGraphicsItem* parent);
    ~MapViewIntersection() override;

    domain::Intersection* GetIntersection() const { return m_intersection; }
    void SetLine(const QLineF& line);
    const QLineF& GetLine() const { return m_line; }

    void UpdateGeometry(const QTransform& viewTransform) override;
    using GraphicsItem::UpdateGeometry;
    QRectF GetRect() const override;
    int GetPointCount() const override;
    QPointF GetPoint(int index) const override;
    void MovePoint(int index, const QPointF& delta, const QPoint& screenDelta) override;
    void CommitMove() const override;

    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

private:
    domain::Intersection* m_intersection = nullptr;
    QLineF m_line;
    bool m_roundStart = false;
    QPainterPath m_path;
    QPainterPath m_hitPath;
};

/// The label box of a task beside a station of its location, with a pointer to the station.
/// Where the planner drops it is stored in the task relative to the centre line's direction
/// ("MapView/angle", "MapView/distance"), so a rebuild puts it back. Its size is in pixels:
/// it adds nothing to the view's contents. GUI thread only.
class MapViewTask : public GraphicsObjectItem {
    Q_OBJECT

public:
    /// The task and the view are not owned.
    MapViewTask(domain::Task& task, double station, GraphicalView& view, QGraphicsItem* parent);
    ~MapViewTask() override;

    domain::Task& GetTask() const { return *m_task; }
    const QPointF& GetAnchor() const { return m_anchor; }
    /// The box centre in scene coordinates.
    const QPointF& GetBoxCenter() const { return m_boxCenter; }
    const QString& GetText() const { return m_text; }

    QRectF GetSceneRect() const override;
    void UpdateGeometry(const QTransform& viewTransform) override;
    using GraphicsItem::UpdateGeometry;
    QRectF GetRect() const override;
    int GetPointCount() const override;
    QPointF GetPoint(int index) const override;
    void MovePoint(int index, const QPointF& delta, const QPoint& screenDelta) override;
    void Move(const QPointF& delta, const QPoint& screenDelta) override;
    void CommitMove() const override;

    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

private:
    domain::Task* m_task = nullptr;
    double m_angle = 0.0;
    double m_distance = 0.0;
    double m_direction = 0.0;
    QString m_text;
    QFont m_font;
    QColor m_fontColor;
    QSizeF m_size;
    QPointF m_anchor;
    QPointF m_boxCenter;
    /// The box in scene coordinates for the current view transform.
    QRectF m_sceneBox;
};

}  // namespace mw::gui
