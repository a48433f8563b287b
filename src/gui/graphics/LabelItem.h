#pragma once

#include <QGraphicsItem>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include "gui/graphics/GraphicsItem.h"

namespace mw::gui {

class SceneWidget;

/// A short rich-text label beside a scene point, on the side that faces the middle of the
/// scene widget so that it stays visible, or centred on the point. Never hit by the mouse.
class LabelItem : public GraphicsItem {
public:
    /// The scene widget is not owned. `text` is rich text: names in it must be escaped.
    LabelItem(const QString& text, const QPointF& anchor, SceneWidget* sceneWidget, bool framed, bool centred);
    ~LabelItem() override;

    void SetText(const QString& text);
    void SetAnchor(const QPointF& anchor, bool centred);
    const QString& GetText() const { return m_text; }
    const QPointF& GetAnchor() const { return m_anchor; }
    /// Device pixels of the last geometry.
    const QRectF& GetBox() const { return m_box; }

    using GraphicsItem::UpdateGeometry;
    void UpdateGeometry(const QTransform& transform) override;
    QRectF GetRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QPointF m_anchor;
    QSizeF m_size;
    QRectF m_box;
    QPainterPath m_path;
    QString m_text;
    bool m_framed;
    bool m_centred;
};

/// A cross-hair through a point, one device pixel wide: a horizontal line across x 0..1 and
/// a vertical one across y -1..1. Neither selectable nor hit by the mouse.
class CrossItem : public QGraphicsItem {
public:
    CrossItem(bool vertical, bool horizontal);

    void SetPosition(const QPointF& position);
    const QPointF& GetPosition() const { return m_position; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QPointF m_position;
    QPen m_pen;
    bool m_vertical;
    bool m_horizontal;
};

}  // namespace mw::gui
