#pragma once

#include <memory>
#include <vector>

#include <QPointF>
#include <QPointer>
#include <QPolygonF>
#include <QRectF>

#include "geometry/Point.h"
#include "gui/graphics/GraphicsItem.h"
#include "gui/graphics/GraphicsObjectItem.h"
#include "gui/graphics/InputHandler.h"
#include "gui/services/ScopedStatusMessage.h"

namespace mw::domain {
class Object;
}

namespace mw::gui {

class SceneWidget;

/// The base of the modes that create an object from a press and a release: the press makes
/// a preview, dragging reshapes it, the release (or Enter) creates the object in one step
/// "New <class>", selects it alone and ends the mode. A right press, Escape, Backspace or
/// Delete ends the mode without an object.
class DualPointInputHandler : public InputHandler {
    Q_OBJECT

public:
    ~DualPointInputHandler() override;

    bool LButtonDown(const Event& event) override;
    bool LButtonUp(const Event& event) override;
    bool RButtonDown(const Event& event) override;
    bool MouseMove(const Event& event) override;
    bool KeyDown(const Event& event) override;
    std::optional<QCursor> GetCursor() const override;

    /// The preview, null until the press.
    GraphicsObjectItem* GetItem() const { return m_item.data(); }

protected:
    /// An empty hint selects the two-point hint.
    DualPointInputHandler(GraphicalView& view, const QString& actionId, const QString& hint);

    /// The preview of a press at `start`; null refuses the press.
    virtual std::unique_ptr<GraphicsObjectItem> MakeItem(SceneWidget& widget, const QPointF& start) = 0;
    virtual void MoveItem(GraphicsObjectItem& item, const QPointF& start, const QPointF& current) = 0;
    /// Creates the object inside the open transaction, or returns null to create nothing.
    virtual domain::Object* MakeObject(const GraphicsObjectItem& item, const QPointF& start, const QPointF& end) = 0;

private:
    void Finish();

    /// Owned; a guarded pointer, since a scene that is cleared first takes the item with it.
    QPointer<GraphicsObjectItem> m_item;
    QPointF m_startPos;
    QPointF m_endPos;
    ScopedStatusMessage m_statusMessage;
};

/// The base of the modes that create an object from clicked points: a polyline preview
/// grows with each click; a click back on the first point, a double click or Enter creates
/// the object ("New <class>"), Backspace takes the last point back, a right click or
/// Escape ends the mode without an object.
class MultiPointInputHandler : public InputHandler {
public:
    /// The preview polyline, with a square on its first point that fills red while the
    /// pointer would close the figure.
    class Item : public GraphicsItem {
    public:
        explicit Item(SceneWidget* sceneWidget);

        void UpdateGeometry(const QTransform& viewTransform) override;
        QRectF GetRect() const override;
        void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
        using GraphicsItem::UpdateGeometry;

        bool m_closing = false;
        QPolygonF m_polygon;
        QRectF m_boundingRect;
        /// Device pixels.
        QRectF m_marker;
    };

    ~MultiPointInputHandler() override;

    bool LButtonUp(const Event& event) override;
    bool LButtonDblClk(const Event& event) override;
    bool RButtonUp(const Event& event) override;
    bool MouseMove(const Event& event) override;
    bool KeyDown(const Event& event) override;
    std::optional<QCursor> GetCursor() const override;

    const std::vector<geometry::Point>& GetPoints() const { return m_points; }
    Item* GetItem() const { return m_item.data(); }

protected:
    MultiPointInputHandler(GraphicalView& view, const QString& actionId);

    /// Creates the object inside the open transaction, or returns null to create nothing.
    virtual domain::Object* MakeObject(const std::vector<geometry::Point>& points) = 0;

private:
    /// Within 5 pixels (Manhattan) of the first point.
    bool IsNearFirstPoint(const QPoint& pos) const;
    void Finish();

    QPointer<Item> m_item;
    std::vector<geometry::Point> m_points;
    ScopedStatusMessage m_statusMessage;
};

}  // namespace mw::gui
