#pragma once

#include <memory>

#include <QBrush>
#include <QPainterPath>
#include <QPen>
#include <QPointF>

#include "gui/graphics/GraphicalView.h"
#include "gui/graphics/GraphicsItem.h"
#include "gui/graphics/InputHandler.h"

namespace mw::domain {
class HaulChecker;
class Task;
}

namespace mw::gui {

class HaulItem;

/// The haul mode: a press on a task that can send material, a drag to a task that can take
/// it, and the release opens the new-haul dialog with both tasks. While it lasts the possible
/// sources, then the possible destinations, stay opaque and every other item fades; an arrow
/// follows the pointer from the source. One gesture, or Escape, ends the mode.
class HaulInputHandler : public InputHandler {
    Q_OBJECT

public:
    /// Where a haul would end: a task (null for none) and the scene point of its arrow end.
    struct HaulEnd {
        const domain::Task* task = nullptr;
        QPointF point;
    };

    explicit HaulInputHandler(GraphicalView& view);
    ~HaulInputHandler() override;

    bool LButtonDown(const Event& event) override;
    bool LButtonUp(const Event& event) override;
    bool MouseMove(const Event& event) override;
    bool KeyDown(const Event& event) override;
    std::optional<QCursor> GetCursor() const override;

    /// The mode is offered in a view with a scene where at least one item stands for a task.
    static bool IsAvailable(const GraphicalView& view);
    /// The topmost item at the event's point decides: a task whose material can send (no
    /// source yet) or take from the source; an unsuitable task on top hides those below.
    static HaulEnd FindHaulEnd(GraphicalView& view, const Event& event, const domain::Task* source);

    const domain::Task* GetSource() const { return m_source; }
    HaulItem* GetItem() const { return m_item.get(); }
    /// The tooltip text for a pointer over `end`.
    QString MakeToolTipText(const HaulEnd& end) const;

private:
    /// The items of the objects stay opaque, all others fade; an empty set makes all opaque.
    void Highlight(const GraphicalView::ObjectPointerSet& objects);

    const domain::Task* m_source = nullptr;
    QPointF m_sourcePoint;
    std::unique_ptr<HaulItem> m_item;
    std::unique_ptr<domain::HaulChecker> m_checker;
};

/// The arrow of the haul mode, one pixel wide with a dot at the start and a head at the end
/// at every zoom.
class HaulItem : public GraphicsItem {
public:
    /// On the view's scene widget, without parent item.
    explicit HaulItem(GraphicalView& view);
    ~HaulItem() override;

    void SetEnds(const QPointF& start, const QPointF& end);
    const QPointF& GetStart() const { return m_start; }
    const QPointF& GetEnd() const { return m_end; }
    /// Scene coordinates.
    const QPainterPath& GetLinePath() const { return m_linePath; }

    QPointF GetCenter() const override;
    using GraphicsItem::UpdateGeometry;
    void UpdateGeometry(const QTransform& transform) override;
    QRectF GetRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QPen m_pen{Qt::black, 1, Qt::SolidLine};
    QBrush m_brush{Qt::black, Qt::SolidPattern};
    QPointF m_start;
    QPointF m_end;
    QPainterPath m_linePath;
    QPainterPath m_arrowPath;
    QPainterPath m_dotPath;
    QPainterPath m_shape;
};

}  // namespace mw::gui
