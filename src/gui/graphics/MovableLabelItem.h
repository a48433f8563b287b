#pragma once

#include <optional>

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QPainterPath>
#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>

#include "gui/graphics/GraphicsItem.h"

namespace mw::domain {
class Object;
}

namespace mw::gui {

class GraphicalView;

/// A text written along the path of another item at a fraction of the path's length, which
/// the user can drag along the path; the fraction is stored in a double property of an
/// object with the step "Move label". Never widens the view's contents.
class MovableLabelItem : public GraphicsItem {
    Q_OBJECT

public:
    /// Neither the view, the target nor the object is owned. The position is the object's
    /// double property `propertyName`, else `defaultPosition`. Without `follow` a label of a
    /// task item does not follow its Moved signal: its view refreshes it when the item moves.
    MovableLabelItem(GraphicalView& view, GraphicsItem* target, const QString& text, bool hinting,
                     const domain::Object* object, const QString& propertyName, const QStringList& toolTipProperties,
                     double defaultPosition, bool follow = true);
    ~MovableLabelItem() override;

    double GetPosition() const { return m_position; }
    const QString& GetText() const { return m_text; }
    const QFont& GetFont() const { return m_font; }
    const QColor& GetColor() const { return m_color; }

    QRectF GetSceneRect() const override;
    using GraphicsItem::UpdateGeometry;
    void UpdateGeometry(const QTransform& transform) override;
    QRectF GetRect() const override;
    std::optional<DrawnExtent> GetDrawnExtent() const override;
    bool KeepsGeometryUnder(const QTransform& last, const QTransform& transform) const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    bool MayShowIn(const QTransform& transform, const QRectF& widgetRect) const override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

private:
    GraphicalView& m_view;
    GraphicsItem* m_target;
    /// The target's geometry revision that the text was laid out along.
    std::size_t m_targetRevision = 0;
    const domain::Object* m_object;
    QString m_propertyName;
    QPainterPath m_path;
    QRectF m_rect;
    QString m_text;
    QFont m_font;
    QColor m_color;
    bool m_pressed = false;
    bool m_moved = false;
    double m_position;
    QCursor m_cursor;
    /// The text's bounds in its font, measured once: the geometry follows every zoom step.
    QRect m_textBounds;
    /// Made at the first hover, like the task items' tooltips.
    QStringList m_toolTipProperties;
    std::optional<QString> m_toolTip;
};

/// Writes (or, without a painter, only measures) the text along the path mapped by the
/// transform, centred at `percent` of its length (on the nearest quarter pixel), 2 pixels
/// above it at the path's angle there (to a thousandth of a degree) and never upside down;
/// on raster devices from the pictures of RotatedTextCache.
/// The text's outline in the path's coordinates, about the exact centre rather than the
/// quarter pixel (within an eighth of a pixel of the text), so that it moves with the path
/// under any scroll of the view. An empty path fails the internal check
/// "path.elementCount() > 0". `textBounds`, when given, are the text's bounds in the font,
/// measured beforehand.
QPolygonF DrawText(QPainter* painter, const QPainterPath& path, const QFont& font, const QColor& color,
                   const QTransform& transform, const QString& text, double percent,
                   const QRect* textBounds = nullptr);

}  // namespace mw::gui
