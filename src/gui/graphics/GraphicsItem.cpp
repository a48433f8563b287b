#include "gui/graphics/GraphicsItem.h"

#include <cmath>

#include <QGraphicsOpacityEffect>

#include "gui/foundation/ExceptionBarrier.h"
#include "gui/views/SceneWidget.h"

namespace mw::gui {

GraphicsItem::GraphicsItem(SceneWidget* sceneWidget, QGraphicsItem* parent)
    : QGraphicsObject(parent), m_sceneWidget(sceneWidget)
{
    if (m_sceneWidget != nullptr) {
        connect(m_sceneWidget, &SceneWidget::TransformationChanged, this,
                [this] { RunBehindBarrier([this] { OnTransformationChanged(); }); });
    }
}

GraphicsItem::~GraphicsItem() = default;

QRectF GraphicsItem::GetSceneRect() const
{
    const_cast<GraphicsItem*>(this)->EnsureGeometry();
    return sceneBoundingRect();
}

QPointF GraphicsItem::GetCenter() const
{
    return boundingRect().center();
}

QPainterPath GraphicsItem::GetShape() const
{
    return QPainterPath();
}

bool GraphicsItem::IsGeometryFixed() const
{
    return false;
}

const QTransform& GraphicsItem::GetViewTransform() const
{
    static const QTransform identity;
    return m_sceneWidget != nullptr ? m_sceneWidget->GetTransform() : identity;
}

void GraphicsItem::UpdateMarginSize()
{
    if (m_margin == 0) {
        m_marginSize = QSizeF(0.0, 0.0);
        return;
    }
    const QRectF inScene = GetViewTransform().inverted().mapRect(QRectF(0.0, 0.0, m_margin, m_margin));
    m_marginSize = sceneTransform().inverted().mapRect(inScene).size();
}

void GraphicsItem::UpdateGeometry()
{
    if (!IsGeometryFixed()) {
        prepareGeometryChange();
    }
    m_geometryStale = false;
    m_geometryTransform = GetViewTransform();
    UpdateMarginSize();
    UpdateGeometry(m_geometryTransform);
    m_itemRect = GetRect();
    update();
}

void GraphicsItem::EnsureGeometry()
{
    if (m_geometryStale) {
        UpdateGeometry();
    }
}

void GraphicsItem::OnTransformationChanged()
{
    if (!m_geometryDeferred || m_sceneWidget == nullptr || isSelected() ||
        MayShowIn(GetViewTransform(), QRectF(m_sceneWidget->rect()))) {
        UpdateGeometry();
    } else {
        m_geometryStale = true;
    }
}

bool GraphicsItem::MayShowIn(const QTransform& transform, const QRectF& widgetRect) const
{
    // Beyond this many pixels of the item's device rect no drawn part reaches, whatever the
    // rounding to pixels; the item's own size bounds its offsets from the scene points.
    constexpr double kSlack = 64.0;
    if (m_geometryTransform.type() > QTransform::TxScale || transform.type() > QTransform::TxScale) {
        return true;
    }
    bool invertible = false;
    const QTransform back = m_geometryTransform.inverted(&invertible);
    if (!invertible) {
        return true;
    }
    const QRectF last = m_geometryTransform.mapRect(sceneBoundingRect());
    const QTransform step = back * transform;
    const double reach = last.width() + last.height() + kSlack;
    const double dx = reach * std::abs(1.0 - std::abs(step.m11())) + kSlack;
    const double dy = reach * std::abs(1.0 - std::abs(step.m22())) + kSlack;
    return step.mapRect(last).adjusted(-dx, -dy, dx, dy).intersects(widgetRect);
}

void GraphicsItem::SetMargin(int pixels)
{
    if (pixels == m_margin) {
        return;
    }
    m_margin = pixels;
    UpdateMarginSize();
}

void GraphicsItem::SetOpacity(double opacity)
{
    if (opacity < 1.0) {
        auto* effect = new QGraphicsOpacityEffect;
        effect->setOpacity(opacity);
        setGraphicsEffect(effect);
    } else {
        setGraphicsEffect(nullptr);
    }
}

QRectF GraphicsItem::boundingRect() const
{
    return m_itemRect.adjusted(-m_marginSize.width(), -m_marginSize.height(), m_marginSize.width(),
                               m_marginSize.height());
}

void GraphicsItem::mousePressEvent(QGraphicsSceneMouseEvent*) {}

void GraphicsItem::mouseMoveEvent(QGraphicsSceneMouseEvent*) {}

void GraphicsItem::mouseReleaseEvent(QGraphicsSceneMouseEvent*) {}

void GraphicsItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent*) {}

QVariant GraphicsItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemSceneHasChanged) {
        UpdateGeometry();
    }
    return QGraphicsObject::itemChange(change, value);
}

}  // namespace mw::gui
