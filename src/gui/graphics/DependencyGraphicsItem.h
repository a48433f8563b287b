#pragma once

#include <cstddef>
#include <optional>

#include <QColor>
#include <QPainterPath>
#include <QTransform>

#include "gui/graphics/GraphicsItem.h"

namespace mw::domain {
class Dependency;
}

namespace mw::gui {

class GraphicalView;
class TaskItem;

/// One dependency drawn as a rounded red polyline with an arrow head from a predecessor task
/// item to a successor task item: dotted when soft, dashed for a pair of tasks whose
/// materials depend on each other, solid when hard. Follows both task items while they are
/// dragged; without a successor the line ends at the mouse (the line being drawn).
class DependencyGraphicsItem : public GraphicsItem {
public:
    /// `type` is a domain::DependencyType, `hardness` a domain::DependencyHardness; none of
    /// the pointers is owned, `dependency` is null for the line being drawn and for a
    /// material pair. Without `follow` the line does not follow the task items' Moved
    /// signals: its view refreshes it when they move.
    DependencyGraphicsItem(GraphicalView& view, TaskItem* predecessor, TaskItem* successor, int type, int hardness,
                           const domain::Dependency* dependency, QGraphicsItem* parent, bool follow = true);
    /// The line of a dependency between the view's task items of its two tasks.
    DependencyGraphicsItem(GraphicalView& view, const domain::Dependency& dependency, QGraphicsItem* parent);
    ~DependencyGraphicsItem() override;

    void SetType(int type) { m_type = type; }
    int GetType() const { return m_type; }
    int GetHardness() const { return m_hardness; }
    /// Null makes the line end at the mouse; recomputes the geometry.
    void SetSuccessor(TaskItem* successor);
    TaskItem* GetPredecessor() const { return m_predecessor; }
    TaskItem* GetSuccessor() const { return m_successor; }
    const domain::Dependency* GetDependency() const { return m_dependency; }
    /// Device pixels of the last geometry.
    const QPainterPath& GetLinePath() const { return m_linePath; }
    const QPainterPath& GetArrowPath() const { return m_arrowPath; }
    /// The tooltip that hovering shows.
    QString MakeToolTipText() const;

    using GraphicsItem::UpdateGeometry;
    void UpdateGeometry(const QTransform& transform) override;
    QRectF GetRect() const override;
    /// While both task items keep theirs.
    bool KeepsGeometryUnder(const QTransform& last, const QTransform& transform) const override;
    /// The hit-test band, stroked at the first call after a change of the transform.
    QPainterPath shape() const override;
    /// Outside the bounding rectangle without stroking the band.
    bool contains(const QPointF& point) const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void OnGeometryKept(const QTransform& last, const QTransform& transform) override;

private:
    void Follow(TaskItem* item);

    GraphicalView& m_view;
    const domain::Dependency* m_dependency;
    TaskItem* m_predecessor;
    TaskItem* m_successor;
    QColor m_color{Qt::red};
    int m_type;
    QPainterPath m_linePath;
    QPainterPath m_arrowPath;
    mutable std::optional<QPainterPath> m_shape;
    QTransform m_transform;
    /// The task items' geometry revisions that the line was laid out between.
    std::size_t m_predecessorRevision = 0;
    std::size_t m_successorRevision = 0;
    QRectF m_rect;
    int m_hardness;
};

}  // namespace mw::gui
